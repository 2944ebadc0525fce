/*
 * Keeps an ordered list of child controls and sets their geometry. Changes to the list, inset or
 * padding go through RequestLayout, which posts a single event; Relayout then has LayoutChildren
 * place the flowing items, places the floating ones itself and updates the scroll thumb.
 * PlaceChild goes down into nested containers, where m_laidOutSize tells whether the current size
 * was laid out already, so a resize event and a direct call do not repeat the work. The scroll
 * position is kept within the range that the layout sets.
 */
#include "ui/container_ui.h"

#include "ui/paint_manager.h"
#include "ui/ui_attr.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace kx::ui {

// The scroll thumb, drawn over the container's right edge. Not a control, so
// lookups by name never see it.
class CScrollOverlay : public QWidget {
public:
    explicit CScrollOverlay(CContainerUI* owner) : QWidget(owner), m_owner(owner) {
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }
    // Called at the end of Relayout, once the scroll range is known. With nothing to scroll the
    // thumb is hidden.
    void Place() {
        const int range = m_owner->GetScrollRange();
        const int w = m_owner->Scale(6);
        setVisible(range > 0);
        setGeometry(m_owner->width() - w, 0, w, m_owner->height());
        raise();
        update();
    }

protected:
    QRect Thumb() const {
        const int range = m_owner->GetScrollRange();
        const int h = height();
        // The thumb's share of the track is the visible share of the content: height 200 and range
        // 300 give 200 * 200 / 500 = 80. At position 150 it then stands at (200 - 80) * 150 / 300
        // = 60. Long content still leaves a thumb of 16 units to grab.
        const int thumb = std::max(h * h / std::max(1, h + range), m_owner->Scale(16));
        const int y = range > 0 ? (h - thumb) * m_owner->GetScrollPos() / range : 0;
        return QRect(0, y, width(), thumb);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, m_drag ? 150 : 90));
        p.drawRoundedRect(QRectF(Thumb()), width() / 2.0, width() / 2.0);
    }
    void mousePressEvent(QMouseEvent* e) override {
        m_drag = true;
        // Remembers where on the thumb it was gripped, so it does not jump under the pointer. A
        // press beside the thumb grips it by the middle, and the move below brings it there at
        // once.
        m_grab = e->position().y() - Thumb().top();
        if (!Thumb().contains(e->position().toPoint()))
            m_grab = Thumb().height() / 2;
        mouseMoveEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!m_drag)
            return;
        const int travel = std::max(1, height() - Thumb().height());
        const double top = e->position().y() - m_grab;
        // Reverses the sum in Thumb(): a top of 60 on a travel of 120 with range 300 gives
        // position 150. SetScrollPos clamps a drag beyond the ends.
        m_owner->SetScrollPos(qRound(top * m_owner->GetScrollRange() / travel));
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        m_drag = false;
        update();
    }

private:
    CContainerUI* m_owner;
    bool m_drag = false;
    double m_grab = 0;
};

CContainerUI::CContainerUI(QWidget* parent) : CControlUI(parent) {}

CContainerUI::~CContainerUI() {
    // Children die after this object in QWidget's destructor; they must not call back.
    for (CControlUI* item : m_items)
        item->m_parent = nullptr;
}

QString CContainerUI::GetClass() const {
    return QStringLiteral("ContainerUI");
}

void* CContainerUI::GetInterface(const QString& name) {
    return name == QStringLiteral("Container") ? this : CControlUI::GetInterface(name);
}

bool CContainerUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CContainerUI::AddAt(CControlUI* control, int index) {
    // A control already in this container is refused, not moved; SetItemIndex does that. All
    // checks come before the old parent is touched, so a refused control stays where it was.
    if (!control || control == this || index < 0 || index > GetCount() ||
        GetItemIndex(control) >= 0)
        return false;
    // Taken out of its former container without being destroyed. Remove is virtual, so a combo
    // also corrects its selection here.
    if (auto* old = dynamic_cast<CContainerUI*>(control->GetParent()))
        old->Remove(control, true);
    control->setParent(this);
    m_items.insert(m_items.begin() + index, control);
    control->SetManager(GetManager(), this, IsInited());
    // Has to follow setParent, because Qt hides a widget when its parent changes.
    SyncChildVisibility(control);
    if (m_scrollBar)
        m_scrollBar->raise();
    RequestLayout();
    return true;
}

void CContainerUI::Detach(CControlUI* child) {
    if (CPaintManagerUI* pm = GetManager()) {
        pm->ReapObjects(child);
        // findChildren searches the whole subtree but leaves out the child itself, hence the
        // separate call above.
        for (CControlUI* c : child->findChildren<CControlUI*>())
            pm->ReapObjects(c);
    }
    child->m_parent = nullptr;
    // A widget without a parent is a window of its own, so it must not stay visible.
    child->hide();
    child->setParent(nullptr);
}

bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy) {
    const auto it = std::find(m_items.begin(), m_items.end(), control);
    if (it == m_items.end())
        return false;
    m_items.erase(it);
    Detach(control);
    if (!doNotDestroy)
        control->deleteLater();
    RequestLayout();
    return true;
}

void CContainerUI::RemoveAll() {
    // The list is emptied before any child is detached, so code that runs meanwhile finds no
    // half-removed items.
    const std::vector<CControlUI*> items = std::move(m_items);
    m_items.clear();
    for (CControlUI* item : items) {
        Detach(item);
        item->deleteLater();
    }
    m_scrollPos = 0;
    RequestLayout();
}

void CContainerUI::ForgetChild(CControlUI* child) {
    // Only drops the pointer; the child is neither detached nor deleted. An unknown child changes
    // nothing in the list.
    m_items.erase(std::remove(m_items.begin(), m_items.end(), child), m_items.end());
    RequestLayout();
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    return index >= 0 && index < GetCount() ? m_items[index] : nullptr;
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
    const auto it = std::find(m_items.begin(), m_items.end(), control);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
    const int from = GetItemIndex(control);
    if (from < 0 || index < 0 || index >= GetCount())
        return false;
    m_items.erase(m_items.begin() + from);
    // The index counts after the removal: moving A to 2 in A B C D gives B C A D.
    m_items.insert(m_items.begin() + index, control);
    RequestLayout();
    return true;
}

CControlUI* CContainerUI::FindSubControl(const QString& name) const {
    return findChild<CControlUI*>(name);
}

void CContainerUI::SetInset(const QMargins& inset) {
    m_inset = inset;
    RequestLayout();
}

void CContainerUI::SetChildPadding(int padding) {
    m_childPadding = std::max(0, padding);
    RequestLayout();
}

void CContainerUI::EnableScrollBar(bool vertical) {
    m_vscroll = vertical;
    // Made on first use and kept when scrolling is switched off again.
    if (vertical && !m_scrollBar)
        m_scrollBar = new CScrollOverlay(this);
    RequestLayout();
}

void CContainerUI::SetScrollPos(int pos) {
    pos = std::clamp(pos, 0, m_scrollRange);
    if (pos == m_scrollPos)
        return;
    m_scrollPos = pos;
    // Lays out at once instead of posting a request, so the children keep up with a drag.
    Relayout();
}

void CContainerUI::SetScrollRange(int range) {
    m_scrollRange = std::max(0, range);
    // Shrinking the range from 300 to 100 pulls a position of 150 back to 100. No layout is
    // requested, as LayoutChildren calls this in the middle of one.
    m_scrollPos = std::clamp(m_scrollPos, 0, m_scrollRange);
}

void CContainerUI::EnsureVisible(CControlUI* child) {
    if (GetItemIndex(child) < 0 || m_scrollRange == 0)
        return;
    const QRect inner = rect().marginsRemoved(m_inset * DpiScale());
    const QRect r = child->geometry();
    // Works on the geometry of the last layout. A child ending 40 pixels below the inner area
    // moves the position on by 40; one that begins above it is aligned to the top.
    if (r.top() < inner.top())
        SetScrollPos(m_scrollPos - (inner.top() - r.top()));
    else if (r.bottom() > inner.bottom())
        SetScrollPos(m_scrollPos + (r.bottom() - inner.bottom()));
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    CControlUI::SetManager(manager, parent, init);
    for (CControlUI* item : m_items)
        item->SetManager(manager, this, init);
}

void CContainerUI::SetAttribute(const QString& name, const QString& value) {
    if (name == QStringLiteral("inset"))
        SetInset(attr::ParseMargins(value));
    else if (name == QStringLiteral("childpadding"))
        SetChildPadding(attr::ParseInt(value));
    else if (name == QStringLiteral("vscrollbar"))
        EnableScrollBar(attr::ParseBool(value));
    CControlUI::SetAttribute(name, value);
}

void CContainerUI::OnLanguageChanged() {
    CControlUI::OnLanguageChanged();
    for (CControlUI* item : m_items)
        item->OnLanguageChanged();
}

void CContainerUI::SyncChildVisibility(CControlUI* child) {
    // Calls QWidget's version directly, past any override in the control, to bring the widget in
    // line with the control's own flag.
    child->QWidget::setVisible(child->IsVisible());
}

std::vector<CControlUI*> CContainerUI::FlowItems() const {
    std::vector<CControlUI*> out;
    for (CControlUI* item : m_items) {
        if (item->IsVisible() && !item->IsFloat())
            out.push_back(item);
    }
    return out;
}

void CContainerUI::Relayout() {
    // Cleared first, so that a request made during this layout posts a new event and is not lost.
    m_layoutPending = false;
    const QRect inner =
        rect().marginsRemoved(QMargins(Scale(m_inset.left()), Scale(m_inset.top()),
                                       Scale(m_inset.right()), Scale(m_inset.bottom())));
    LayoutChildren(inner);
    for (CControlUI* item : m_items) {
        if (item->IsVisible() && item->IsFloat())
            PlaceFloat(item, rect());
    }
    if (m_scrollBar)
        m_scrollBar->Place();
    m_laidOutSize = size();
}

void CContainerUI::RequestLayout() {
    // Several changes in a row, such as ten added items, lead to one layout.
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void CContainerUI::InvalidateLayout() {
    // No widget has this size, so the next PlaceChild lays the container out again even if its
    // geometry stays the same. Nothing is posted from here.
    m_laidOutSize = QSize(-1, -1);
    for (CControlUI* item : m_items) {
        if (auto* c = dynamic_cast<CContainerUI*>(item))
            c->InvalidateLayout();
    }
}

void CContainerUI::LayoutChildren(const QRect& inner) {
    SetScrollRange(0);
    // Every flowing item gets the same full area, so several of them lie on top of each other.
    for (CControlUI* item : FlowItems())
        PlaceChild(item, CellRect(item, inner));
}

QRect CContainerUI::CellRect(CControlUI* child, const QRect& cell) const {
    const QMargins pad = child->GetPadding();
    QRect r = cell.adjusted(Scale(pad.left()), Scale(pad.top()), -Scale(pad.right()),
                            -Scale(pad.bottom()));
    // A fixed size replaces what the padding left over, while the top left corner stays. At one
    // pixel per unit, a cell 100 wide with 10 of padding on both sides gives 80, or 50 if that is
    // the fixed width.
    if (child->GetFixedWidth() > 0)
        r.setWidth(Scale(child->GetFixedWidth()));
    if (child->GetFixedHeight() > 0)
        r.setHeight(Scale(child->GetFixedHeight()));
    return r;
}

// The largest rectangle of the fitted child's proportions inside rc, centred;
// the child takes the zoom that makes its natural size that large.
static QRect FitInto(CControlUI* child, const QRect& rc, double scale) {
    constexpr double kLeastZoom = 0.5, kMostZoom = 4.0;
    const QSize fit = child->GetFitSize();
    // A natural size of 200 by 100 in an area of 300 by 300 at scale 1 gives zoom 1.5 and thus 300
    // by 150. In an area only 50 wide the zoom stops at 0.5, and the result, 100 by 50, reaches
    // beyond it. The size must not be empty, which PlaceChild checks.
    const double zoom = std::clamp(
        std::min(rc.width() / (fit.width() * scale), rc.height() / (fit.height() * scale)),
        kLeastZoom, kMostZoom);
    child->SetZoom(zoom);
    const QSize size(static_cast<int>(fit.width() * scale * zoom),
                     static_cast<int>(fit.height() * scale * zoom));
    QRect r(QPoint(0, 0), size);
    r.moveCenter(rc.center());
    return r;
}

void CContainerUI::PlaceChild(CControlUI* child, const QRect& cell) {
    const QRect rc = child->GetFitSize().isValid() && !child->GetFitSize().isEmpty()
                         ? FitInto(child, cell, DpiScale())
                         : cell;
    // Padding larger than the cell makes the size negative; it is raised to 0 here.
    const QRect r(rc.topLeft(), rc.size().expandedTo(QSize(0, 0)));
    if (child->geometry() != r)
        child->setGeometry(r);
    auto* container = dynamic_cast<CContainerUI*>(child);
    // setGeometry may already have laid the container out through resizeEvent, and the sizes then
    // match. Qt holds that event back for hidden widgets, so they need this call, as do containers
    // marked by InvalidateLayout.
    if (container && container->m_laidOutSize != container->size())
        container->Relayout();
}

void CContainerUI::PlaceFloat(CControlUI* child, const QRect& inner) {
    const QRect pos = child->GetFloatPos();
    // A fixed width or height takes precedence over the one in the float position.
    const int w = child->GetFixedWidth() > 0 ? child->GetFixedWidth() : pos.width();
    const int h = child->GetFixedHeight() > 0 ? child->GetFixedHeight() : pos.height();
    PlaceChild(child, QRect(inner.left() + Scale(pos.left()), inner.top() + Scale(pos.top()),
                            Scale(w), Scale(h)));
}

void CContainerUI::resizeEvent(QResizeEvent* event) {
    CControlUI::resizeEvent(event);
    if (size() != m_laidOutSize)
        Relayout();
}

bool CContainerUI::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        // Qt sends this event type too, and a direct Relayout may have overtaken the posted one,
        // so only an open request leads to work.
        if (m_layoutPending)
            Relayout();
        return true;
    }
    return CControlUI::event(event);
}

void CContainerUI::wheelEvent(QWheelEvent* event) {
    if (!m_vscroll || m_scrollRange == 0) {
        // An ignored wheel event goes on to the parent widget, so an outer container can scroll
        // instead.
        event->ignore();
        return;
    }
    const int steps = event->angleDelta().y() / 120;
    // One notch is 120 and moves 40 units. The event is accepted at the ends as well, so the
    // parent does not start to scroll there.
    SetScrollPos(m_scrollPos - steps * Scale(40));
    event->accept();
}

} // namespace kx::ui
