/*
 * Implements a combo box: a face showing the selected item's text and a popup list to pick from.
 * The combo owns the items and the selection; the popup holds only the indices of the offered
 * items, its scroll position and the hot row, and asks the combo for the rest. A pick travels from
 * the popup's mouse or key handler through Choose to SelectItem, which notifies. Changes to the
 * items go the other way, through ItemsChanged to Refresh. In the popup a row is a position among
 * the offered items and an item is an index in the combo; with item 1 hidden, row 1 is item 2.
 */
#include "ui/combo_ui.h"

#include "ui/list_ui.h"
#include "ui/paint_manager.h"
#include "ui/popup_place.h"
#include "ui/render_engine.h"
#include "ui/ui_attr.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>

namespace kx::ui {
namespace {

constexpr int kArrowBox = 20;      // width of the face's mark area, layout units
constexpr int kScrollBarWidth = 8; // layout units
constexpr int kMinThumb = 16;      // layout units

} // namespace

CComboUI::CComboUI(QWidget* parent) : CContainerUI(parent) {
    setFocusPolicy(Qt::ClickFocus);
}

CComboUI::~CComboUI() {
    // The popup is a child widget that calls back into its owner, for one when it is hidden. It
    // has to go while the combo is still whole, not later when QWidget's destructor deletes the
    // children.
    delete m_drop.data();
}

QString CComboUI::GetClass() const {
    return QStringLiteral("ComboUI");
}

void* CComboUI::GetInterface(const QString& name) {
    return name == QStringLiteral("Combo") ? this : CContainerUI::GetInterface(name);
}

void CComboUI::SetAttribute(const QString& name, const QString& value) {
    static const QHash<QString, QString Look::*> images = {
        {"normalimage", &Look::normalImage}, {"hotimage", &Look::hotImage},
        {"pushedimage", &Look::pushedImage}, {"disabledimage", &Look::disabledImage},
        {"arrowimage", &Look::arrowImage},
    };
    static const QHash<QString, quint32 Look::*> colours = {
        {"textcolor", &Look::textColor},
        {"disabledtextcolor", &Look::disabledTextColor},
        {"dropboxbkcolor", &Look::dropBkColor},
        {"dropboxbordercolor", &Look::dropBorderColor},
        {"itemtextcolor", &Look::itemTextColor},
        {"itemhotbkcolor", &Look::itemHotBkColor},
        {"itemselectedbkcolor", &Look::itemSelectedBkColor},
        {"itemselectedtextcolor", &Look::itemSelectedTextColor},
        {"itemdisabledtextcolor", &Look::itemDisabledTextColor},
    };
    if (const auto it = images.constFind(name); it != images.constEnd())
        m_look.*(*it) = value;
    else if (const auto ct = colours.constFind(name); ct != colours.constEnd())
        m_look.*(*ct) = attr::ParseColor(value);
    else if (name == QStringLiteral("textpadding"))
        m_look.textPadding = attr::ParseMargins(value);
    else if (name == QStringLiteral("itemheight"))
        m_look.itemHeight = std::max(1, attr::ParseInt(value, 24));
    else if (name == QStringLiteral("dropboxsize")) {
        const QSize size = attr::ParseSize(value);
        m_look.dropWidth = std::max(0, size.width());
        m_look.dropHeight = std::max(1, size.height());
    } else if (name == QStringLiteral("itemfont"))
        m_look.itemFont = attr::ParseInt(value, -1);
    else if (name == QStringLiteral("selectedid") || name == QStringLiteral("cursel")) {
        const int index = attr::ParseInt(value, -1);
        // SelectItem refuses an index that has no item yet. With no items, "3" is kept as pending
        // and AddAt applies it once the fourth item arrives; a value that could be applied at once
        // clears the pending one.
        m_pendingSel = SelectItem(index, false) ? -1 : index; // items may come later
    }
    // Names handled above are passed on to the base class too.
    CContainerUI::SetAttribute(name, value);
    update();
}

bool CComboUI::SelectItem(int index, bool sendNotify) {
    if (index < -1 || index >= GetCount())
        return false;
    // Selecting the current item again succeeds but sends no notification. Index -1 is valid and
    // clears the selection.
    if (index == m_curSel)
        return true;
    const int old = m_curSel;
    m_curSel = index;
    update();
    if (m_drop)
        m_drop->update();
    if (sendNotify)
        SendNotify(notify::kItemSelect, static_cast<uintptr_t>(index), old);
    return true;
}

QString CComboUI::GetText() const {
    return GetItemText(m_curSel);
}

QString CComboUI::GetItemText(int index) const {
    CControlUI* item = GetItemAt(index);
    return item ? item->GetText() : QString();
}

int CComboUI::AddString(const QString& text) {
    auto* item = new CListLabelElementUI;
    item->SetText(text);
    return Add(item) ? GetCount() - 1 : -1;
}

// Offered means shown as a row. A disabled item is still offered, but it is not choosable, so
// pointer and keys pass over it.
bool CComboUI::IsItemOffered(int index) const {
    CControlUI* item = GetItemAt(index);
    return item && item->IsVisible();
}

bool CComboUI::IsItemChoosable(int index) const {
    CControlUI* item = GetItemAt(index);
    return item && item->IsVisible() && item->IsEnabled();
}

std::vector<int> CComboUI::OfferedItems() const {
    std::vector<int> out;
    for (int i = 0; i < GetCount(); ++i)
        if (IsItemOffered(i))
            out.push_back(i);
    return out;
}

int CComboUI::NextChoosableItem(int from, int step) const {
    if (step == 0)
        return -1;
    // The search starts one step beyond from, which may therefore lie outside the items: -1 with
    // step 1 finds the first choosable item and GetCount() with step -1 the last.
    for (int i = from + step; i >= 0 && i < GetCount(); i += step)
        if (IsItemChoosable(i))
            return i;
    return -1;
}

bool CComboUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index))
        return false;
    // The selection follows its item, not its number: with item 2 selected, an insertion at 1
    // makes it 3.
    if (m_curSel >= index)
        ++m_curSel;
    // A pending selection replaces the current one as soon as its item exists, and does so without
    // a notification.
    if (m_pendingSel >= 0 && m_pendingSel < GetCount()) {
        m_curSel = m_pendingSel;
        m_pendingSel = -1;
    }
    ItemsChanged();
    return true;
}

bool CComboUI::Remove(CControlUI* control, bool doNotDestroy) {
    // The index must be taken before the removal, after which the control can no longer be found
    // among the items.
    const int index = GetItemIndex(control);
    if (!CContainerUI::Remove(control, doNotDestroy))
        return false;
    // Removing the selected item leaves nothing selected; removing an earlier one moves the index
    // down by one so it still names the same item.
    if (index == m_curSel)
        m_curSel = -1;
    else if (index < m_curSel)
        --m_curSel;
    update();
    ItemsChanged();
    return true;
}

void CComboUI::RemoveAll() {
    CContainerUI::RemoveAll();
    m_curSel = -1;
    update();
    ItemsChanged();
}

void CComboUI::SyncChildVisibility(CControlUI* child) {
    // The qualified call goes straight to QWidget, past any override, so only the widget is hidden
    // here. Whether the item is offered is asked of its own IsVisible().
    child->QWidget::setVisible(false); // items live in the drop-down
    ItemsChanged();
}

void CComboUI::ItemsChanged() {
    if (m_drop)
        m_drop->Refresh();
}

void CComboUI::ShowDropDown(bool show) {
    if (!show) {
        if (m_drop)
            m_drop->close();
        return;
    }
    // A closed popup is deleted only when control returns to the event loop, so m_drop can still
    // be set for a moment after closing. No second popup is made until then.
    if (m_drop || OfferedItems().empty() || !isEnabled())
        return;
    m_drop = new CComboDropBox(this);
    m_drop->show();
    m_drop->setFocus();
    update();
    SendNotify(notify::kDropDown);
}

bool CComboUI::IsDropped() const {
    // Existence alone is not enough, as a closed popup may still be waiting for its deletion.
    return m_drop && m_drop->isVisible();
}

CComboDropBox* CComboUI::GetDropBox() const {
    return m_drop.data();
}

int CComboUI::ItemHeightPx() const {
    // The popup divides by this height, so it must stay at least 1 after scaling as well.
    return std::max(1, Scale(m_look.itemHeight));
}

QRect CComboUI::DropRect() const {
    const QRect face(PopupPoint(this, QPoint(0, 0)), size());
    QScreen* on = QGuiApplication::screenAt(face.center());
    // The centre of the face may lie on no screen, for instance when the window is partly moved
    // off; the widget's own screen is used then.
    if (!on)
        on = screen();
    // The list is never asked to be narrower than the face; a dropWidth of 0 means the width of
    // the face.
    const int width = std::max(face.width(), m_look.dropWidth > 0 ? Scale(m_look.dropWidth) : 0);
    return PlaceList(face, on ? on->availableGeometry() : QRect(),
                     static_cast<int>(OfferedItems().size()), ItemHeightPx(),
                     std::max(Scale(m_look.dropHeight), ItemHeightPx()), width);
}

QRect CComboUI::PlaceList(const QRect& face, const QRect& area, int rows, int rowHeight,
                          int maxHeight, int width) {
    const int row = std::max(1, rowHeight);
    const int frame = 2; // the border, one pixel each side
    // Ten rows of 24 pixels need 242 with the border. With maxHeight 150, wanted is 152; if 176
    // pixels are free below, the list opens downwards and is cut to six whole rows, 146 pixels in
    // all.
    const int content = std::max(1, rows) * row + frame;
    // What the layout asks for, never less than one row.
    const int wanted = std::min(content, std::max(maxHeight, row) + frame);
    // Without a known area the list goes below the face with no further fitting.
    if (area.isEmpty())
        return QRect(face.left(), face.bottom() + 1, width, wanted);

    width = std::min(width, area.width());
    const int below = area.bottom() - face.bottom(); // room under the face
    const int above = face.top() - area.top();       // room over it
    // The list opens upwards only when it does not fit below and there is more room above. With
    // 152 wanted, 60 below and 200 above, it goes up.
    const bool down = wanted <= below || below >= above;
    int room = std::max(0, down ? below : above);
    if (room < row + frame) // the face at the edge: one row at least, moved onto the area
        room = std::min(row + frame, area.height());
    int height = std::min(wanted, room);
    if (height < content) // cut: whole rows, so the last one shown is not cut in half
        height = std::max(std::min(row, height - frame), ((height - frame) / row) * row) + frame;
    QRect r(face.left(), down ? face.bottom() + 1 : face.top() - height, width, height);
    // Moved onto the area, never cut by it.
    if (r.right() > area.right())
        r.moveRight(area.right());
    // The left edge is checked after the right one, and the top after the bottom, so the top left
    // corner has the last word.
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

QRect CComboUI::GetArrowRect() const {
    const int w = std::min(width(), Scale(kArrowBox));
    return QRect(width() - w, 0, w, height());
}

void CComboUI::PaintStatusImage(QPainter& p) {
    const QString* image = &m_look.normalImage;
    // The first state that applies and has an image wins: disabled, open, then hot. A state
    // without an image falls through to the next.
    if (!isEnabled() && !m_look.disabledImage.isEmpty())
        image = &m_look.disabledImage;
    else if (IsDropped() && !m_look.pushedImage.isEmpty())
        image = &m_look.pushedImage;
    else if (IsHot() && !m_look.hotImage.isEmpty())
        image = &m_look.hotImage;
    DrawImage(p, *image);
}

void CComboUI::PaintArrow(QPainter& p, quint32 colour) {
    const QRect box = GetArrowRect();
    if (!m_look.arrowImage.isEmpty()) {
        // An image with its own dest is placed in the whole face, else in the mark's area.
        const bool placed = attr::ParseImage(m_look.arrowImage).dest.isValid();
        // If the image cannot be drawn, the chevron below takes its place.
        if (DrawImage(p, m_look.arrowImage, placed ? QRect() : box))
            return;
    }
    // A chevron in the text's colour, pointing up while the list is open.
    const double half = std::max(3.0, 4.0 * DpiScale());
    const double rise = half / 2;
    const QPointF c = QRectF(box).center();
    // Screen y grows downwards, so with dir at 1 the middle point is lower than both ends and the
    // mark points down.
    const double dir = IsDropped() ? -1.0 : 1.0;
    QPainterPath mark;
    mark.moveTo(c.x() - half, c.y() - dir * rise);
    mark.lineTo(c.x(), c.y() + dir * rise);
    mark.lineTo(c.x() + half, c.y() - dir * rise);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(attr::ToQColor(colour), std::max(1.5, 1.5 * DpiScale()));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
    p.restore();
}

void CComboUI::PaintText(QPainter& p) {
    const QMargins pad = m_look.textPadding;
    QRect r = rect().adjusted(Scale(pad.left()), Scale(pad.top()), -Scale(pad.right()),
                              -Scale(pad.bottom()));
    r.setRight(std::min(r.right(), GetArrowRect().left() - 1)); // the text stops before the mark
    CPaintManagerUI* pm = GetManager();
    quint32 colour = isEnabled() ? m_look.textColor : m_look.disabledTextColor;
    // A colour of 0 means none was set; the manager's default is used, or opaque white without a
    // manager.
    if (!colour)
        colour = pm ? (isEnabled() ? pm->GetDefaultTextColor() : pm->GetDefaultDisabledColor())
                    : 0xFFFFFFFF;
    CRenderEngine::DrawText(p, GetManager(), r, GetText(), colour, ResolveFont(GetFont()),
                            Qt::AlignLeft | Qt::AlignVCenter, true);
    PaintArrow(p, colour);
}

void CComboUI::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    ShowDropDown(!IsDropped());
}

void CComboUI::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool alt = event->modifiers() & Qt::AltModifier;
    int to = -1;
    // Alt+Down has to be tested before plain Down, which changes the selection without opening the
    // list.
    if ((key == Qt::Key_Down && alt) || key == Qt::Key_F4 || key == Qt::Key_Space ||
        key == Qt::Key_Return || key == Qt::Key_Enter) {
        ShowDropDown(true);
        return;
    }
    if (key == Qt::Key_Up)
        to = NextChoosableItem(m_curSel, -1);
    else if (key == Qt::Key_Down)
        to = NextChoosableItem(m_curSel, 1);
    else if (key == Qt::Key_Home)
        to = NextChoosableItem(-1, 1);
    else if (key == Qt::Key_End)
        to = NextChoosableItem(GetCount(), -1);
    else {
        CContainerUI::keyPressEvent(event);
        return;
    }
    // With nothing to move to, the result is -1. It must not reach SelectItem, where -1 would
    // clear the selection.
    if (to >= 0)
        SelectItem(to);
}

// --- The drop-down list ---------------------------------------------------------------

CComboDropBox::CComboDropBox(CComboUI* owner) : QWidget(owner, Qt::Popup), m_owner(owner) {
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    // The items and the geometry come first because the scroll range used further down is computed
    // from both.
    m_items = owner->OfferedItems();
    setGeometry(owner->DropRect());
    // Open with the selected row in the middle of the view.
    const int sel = RowOf(owner->GetCurSel());
    // A selected item that is disabled is scrolled to but does not become the hot row.
    if (sel >= 0 && owner->IsItemChoosable(owner->GetCurSel()))
        m_hotRow = sel;
    // For rows of 24 in a view of 144, row 10 asks for 240 - 60 = 180. SetScrollPos clamps that to
    // the range, which is 144 for twelve rows.
    if (sel >= 0)
        SetScrollPos(sel * RowHeight() - (ViewRect().height() - RowHeight()) / 2);
}

void CComboDropBox::Refresh() {
    // The hot item is remembered by its index in the combo before the rows are rebuilt, as its row
    // may change when others are hidden or shown. The mark is dropped if the item can no longer be
    // chosen.
    const int hot = HotItem();
    m_items = m_owner->OfferedItems();
    if (m_items.empty()) { // nothing left to offer
        close();
        return;
    }
    m_hotRow = hot >= 0 && m_owner->IsItemChoosable(hot) ? RowOf(hot) : -1;
    // Setting the same position again clamps it, since the list may have become shorter.
    SetScrollPos(m_scroll);
    update();
}

int CComboDropBox::RowHeight() const {
    return m_owner->ItemHeightPx();
}

int CComboDropBox::RowOf(int item) const {
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

int CComboDropBox::HotItem() const {
    return m_hotRow >= 0 && m_hotRow < static_cast<int>(m_items.size())
               ? m_items[static_cast<std::size_t>(m_hotRow)]
               : -1;
}

int CComboDropBox::GetScrollRange() const {
    const int content = static_cast<int>(m_items.size()) * RowHeight();
    // The 2 is the border, one pixel at the top and one at the bottom. A range of 0 also means
    // that there is no scroll bar.
    return std::max(0, content - (height() - 2));
}

void CComboDropBox::SetScrollPos(int pos) {
    const int clamped = std::clamp(pos, 0, GetScrollRange());
    if (clamped != m_scroll) {
        m_scroll = clamped;
        update();
    }
}

QRect CComboDropBox::ScrollBarRect() const {
    if (GetScrollRange() == 0)
        return {};
    const int w = std::max(4, m_owner->Scale(kScrollBarWidth));
    return QRect(width() - 1 - w, 1, w, height() - 2);
}

QRect CComboDropBox::ThumbRect() const {
    const QRect track = ScrollBarRect();
    if (track.isEmpty())
        return {};
    const int content = static_cast<int>(m_items.size()) * RowHeight();
    const int view = height() - 2;
    // The thumb takes the same share of the track as the view takes of the content: 144 of 288
    // pixels on a track of 144 gives 72. The lower bound is itself limited to the track, as
    // std::clamp needs its bounds in order.
    const int h = std::clamp(track.height() * view / std::max(1, content),
                             std::min(track.height(), m_owner->Scale(kMinThumb)), track.height());
    const int travel = track.height() - h;
    const int range = GetScrollRange();
    // With a travel of 72 and a range of 144, scroll position 72 puts the thumb 36 pixels down the
    // track.
    const int y = track.top() + (range > 0 ? travel * m_scroll / range : 0);
    return QRect(track.left(), y, track.width(), h);
}

QRect CComboDropBox::ViewRect() const {
    QRect view = rect().adjusted(1, 1, -1, -1);
    const QRect bar = ScrollBarRect();
    if (!bar.isEmpty())
        view.setRight(bar.left() - 1);
    return view;
}

int CComboDropBox::RowsInView() const {
    // At least 1, so that the page keys still move in a very low view.
    return std::max(1, ViewRect().height() / RowHeight());
}

// Takes an item index, not a row, and gives an empty rectangle for an item that is not offered.
QRect CComboDropBox::RowRect(int index) const {
    const int row = RowOf(index);
    if (row < 0)
        return {};
    const QRect view = ViewRect();
    return QRect(view.left(), view.top() + row * RowHeight() - m_scroll, view.width(), RowHeight());
}

int CComboDropBox::RowAt(QPoint pos) const {
    const QRect view = ViewRect();
    if (!view.contains(pos))
        return -1;
    // The scroll offset is added before dividing, and the row found is turned into an item index.
    // Space below the last row gives -1.
    const int row = (pos.y() - view.top() + m_scroll) / RowHeight();
    return row < static_cast<int>(m_items.size()) ? m_items[static_cast<std::size_t>(row)] : -1;
}

void CComboDropBox::EnsureRowVisible(int row) {
    if (row < 0)
        return;
    const int top = row * RowHeight();
    const int view = ViewRect().height();
    // Scrolls by the least amount that brings the row fully into view, to the top edge or to the
    // bottom edge.
    if (top < m_scroll)
        SetScrollPos(top);
    else if (top + RowHeight() > m_scroll + view)
        SetScrollPos(top + RowHeight() - view);
}

void CComboDropBox::SetHotRow(int row, bool scrollTo) {
    if (row != m_hotRow) {
        m_hotRow = row;
        update();
    }
    if (scrollTo)
        EnsureRowVisible(row);
}

int CComboDropBox::StepRow(int steps) const {
    const int count = static_cast<int>(m_items.size());
    auto choosable = [&](int row) {
        return m_owner->IsItemChoosable(m_items[static_cast<std::size_t>(row)]);
    };
    const int dir = steps > 0 ? 1 : -1;
    int row = m_hotRow;
    if (row < 0) // nothing pointed at yet: start before the first (or after the last) row
        row = dir > 0 ? -1 : count;
    int found = m_hotRow;
    // Only choosable rows count as steps. From row 1 with row 2 disabled, two steps down reach row
    // 4. If the rows run out, the last choosable one passed is the result, or the current hot row
    // if there was none.
    for (int left = std::abs(steps), r = row + dir; left > 0 && r >= 0 && r < count; r += dir) {
        if (choosable(r)) {
            found = r;
            --left;
        }
    }
    return found;
}

void CComboDropBox::Choose(int item) {
    // The list is closed before the selection changes, so whoever is notified finds the combo
    // already closed. After close() only the local pointer and the argument are used, not the
    // popup's members.
    QPointer<CComboUI> owner(m_owner);
    close();
    if (owner && item >= 0 && owner->IsItemChoosable(item))
        owner->SelectItem(item, true);
}

void CComboDropBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const CComboUI::Look& look = m_owner->GetLook();
    p.fillRect(rect(), attr::ToQColor(look.dropBkColor));
    CPaintManagerUI* pm = m_owner->GetManager();
    const quint32 text =
        look.itemTextColor ? look.itemTextColor : (pm ? pm->GetDefaultTextColor() : 0xFFFFFFFF);
    const quint32 disabled = look.itemDisabledTextColor
                                 ? look.itemDisabledTextColor
                                 : (pm ? pm->GetDefaultDisabledColor() : 0xFF808080);
    const QFont font =
        m_owner->ResolveFont(look.itemFont >= 0 ? look.itemFont : m_owner->GetFont());
    const QMargins pad = look.textPadding;
    const QRect view = ViewRect();
    // Rows scrolled halfway out are still drawn whole; the clip keeps them off the border and the
    // scroll bar.
    p.setClipRect(view);
    const int first = m_scroll / RowHeight();
    const int last =
        std::min(static_cast<int>(m_items.size()) - 1, (m_scroll + view.height()) / RowHeight());
    for (int row = first; row <= last; ++row) {
        const int item = m_items[static_cast<std::size_t>(row)];
        const QRect r = RowRect(item);
        const bool selected = item == m_owner->GetCurSel();
        const bool choosable = m_owner->IsItemChoosable(item);
        // The selected background takes precedence over the hot one, but a disabled item keeps the
        // disabled text colour even when selected.
        if (selected)
            CRenderEngine::DrawColor(p, r, look.itemSelectedBkColor);
        else if (row == m_hotRow && choosable)
            CRenderEngine::DrawColor(p, r, look.itemHotBkColor);
        quint32 colour = selected && look.itemSelectedTextColor ? look.itemSelectedTextColor : text;
        if (!choosable)
            colour = disabled;
        const QRect tr = r.adjusted(m_owner->Scale(pad.left()), 0, -m_owner->Scale(pad.right()), 0);
        CRenderEngine::DrawText(p, m_owner->GetManager(), tr, m_owner->GetItemText(item), colour,
                                font, Qt::AlignLeft | Qt::AlignVCenter, true);
    }
    p.setClipping(false);
    const QRect thumb = ThumbRect();
    if (!thumb.isEmpty()) {
        QColor c = attr::ToQColor(text);
        c.setAlpha(m_thumbGrab >= 0 ? 0xB0 : 0x70);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const QRectF t = QRectF(thumb).adjusted(1.5, 1, -1.5, -1);
        p.drawRoundedRect(t, t.width() / 2, t.width() / 2);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    CRenderEngine::DrawBorder(p, rect(), 1, look.dropBorderColor);
}

void CComboDropBox::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_owner->update(); // the face's mark points down again
}

void CComboDropBox::DragThumbTo(int y) {
    const QRect track = ScrollBarRect();
    const QRect thumb = ThumbRect();
    const int travel = track.height() - thumb.height();
    if (travel <= 0)
        return;
    // m_thumbGrab is where in the thumb the press landed, so the thumb does not jump under the
    // pointer. The next line reverses ThumbRect: 36 pixels of a travel of 72 give 72 of a range of
    // 144.
    const int top = std::clamp(y - m_thumbGrab, track.top(), track.top() + travel);
    SetScrollPos((top - track.top()) * GetScrollRange() / travel);
}

void CComboDropBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // A value of 0 or more also serves as the sign that a drag is under way; rows do not react
    // until the release sets it to -1.
    if (m_thumbGrab >= 0) {
        DragThumbTo(pos.y());
        return;
    }
    const int item = RowAt(pos);
    if (item >= 0 && m_owner->IsItemChoosable(item)) {
        SetHotRow(RowOf(item), false);
        // Moving onto a choosable row with the button held turns the opening press into a
        // press-drag-release pick.
        if (event->buttons() & Qt::LeftButton)
            m_draggedIn = true;
    }
}

void CComboDropBox::mousePressEvent(QMouseEvent* event) {
    // Any new press ends the opening gesture, so its release is treated as an ordinary click.
    m_openingPress = false;
    const QPoint pos = event->position().toPoint();
    if (!rect().contains(pos)) {
        // A press on the combo's face closes the list; it must not reach the
        // combo again and open it anew.
        const QPoint onOwner = m_owner->mapFromGlobal(event->globalPosition().toPoint());
        if (m_owner->rect().contains(onOwner))
            setAttribute(Qt::WA_NoMouseReplay);
        close();
        return;
    }
    const QRect bar = ScrollBarRect();
    if (event->button() == Qt::LeftButton && bar.contains(pos)) {
        const QRect thumb = ThumbRect();
        if (thumb.contains(pos)) {
            m_thumbGrab = pos.y() - thumb.top();
            update();
        } else {
            // A press on the track turns a page towards it.
            const int page = RowsInView() * RowHeight();
            SetScrollPos(m_scroll + (pos.y() < thumb.top() ? -page : page));
        }
    }
}

void CComboDropBox::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_thumbGrab >= 0) {
        m_thumbGrab = -1;
        update();
        return;
    }
    const bool opening = m_openingPress;
    m_openingPress = false;
    // A release over the scroll bar neither picks nor closes.
    if (ScrollBarRect().contains(pos))
        return;
    const int item = RowAt(pos);
    if (item < 0) {
        // The release of the press that opened the list leaves it open: a
        // plain click opens it, a second click picks.
        if (!opening && !rect().contains(pos))
            close();
        return;
    }
    // The opening press picks only when it was dragged onto the row.
    if (opening && !m_draggedIn)
        return;
    if (m_owner->IsItemChoosable(item))
        Choose(item);
}

void CComboDropBox::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (!event->pixelDelta().isNull()) {
        SetScrollPos(m_scroll - event->pixelDelta().y());
        return;
    }
    // Fine wheels report parts of a notch, which is 120 units. Three events of 50 add up to 150:
    // one notch is scrolled and 30 is kept. Division truncates towards zero, so the other
    // direction works alike.
    m_wheelRest += event->angleDelta().y();
    const int notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    // One notch never turns more than a view's worth of rows.
    const int rows = std::min(QApplication::wheelScrollLines(), RowsInView());
    SetScrollPos(m_scroll - notches * rows * RowHeight());
}

void CComboDropBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_F4:
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With no hot row this passes -1, which just closes the list.
        Choose(HotItem());
        return;
    case Qt::Key_Down:
        SetHotRow(StepRow(1), true);
        return;
    case Qt::Key_Up:
        SetHotRow(StepRow(-1), true);
        return;
    case Qt::Key_PageDown:
        SetHotRow(StepRow(RowsInView()), true);
        return;
    case Qt::Key_PageUp:
        SetHotRow(StepRow(-RowsInView()), true);
        return;
    case Qt::Key_Home:
        // Clearing the hot row makes StepRow start outside the list, so it finds the first
        // choosable row.
        m_hotRow = -1;
        SetHotRow(StepRow(1), true);
        // SetHotRow compares with the -1 just stored, so if no row is choosable it sees no change;
        // this repaint removes the old mark.
        update();
        return;
    case Qt::Key_End:
        m_hotRow = -1;
        SetHotRow(StepRow(-1), true);
        update();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kx::ui
