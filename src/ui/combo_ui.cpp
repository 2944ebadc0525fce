/*
 * Shows one chosen item on the combo's face and offers all items in a pop-up that draws the rows
 * itself. The items stay hidden children of the combo; the pop-up holds only a hot row and a
 * scroll offset, and reads texts, look and selection from its owner whenever it paints.
 * ShowDropDown opens it, and a choice closes it first and then runs SelectItem on the owner, which
 * repaints and notifies. Adding or removing an item shifts the selected index, so that it stays
 * with the same item.
 */
#include "ui/combo_ui.h"

#include "ui/list_ui.h"
#include "ui/paint_manager.h"
#include "ui/render_engine.h"
#include "ui/ui_attr.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace kx::ui {

CComboUI::CComboUI(QWidget* parent) : CContainerUI(parent) {
    setFocusPolicy(Qt::ClickFocus);
}

CComboUI::~CComboUI() {
    // The pop-up is a child widget and would otherwise die only in QWidget's destructor, after the
    // combo's own members are gone. A null pointer is fine for delete.
    delete m_drop.data();
}

QString CComboUI::GetClass() const {
    return QStringLiteral("ComboUI");
}

void* CComboUI::GetInterface(const QString& name) {
    return name == QStringLiteral("Combo") ? this : CContainerUI::GetInterface(name);
}

void CComboUI::SetAttribute(const QString& name, const QString& value) {
    // Maps each attribute name to the Look member it sets, so a plain image or colour needs just a
    // table row.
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
    };
    if (const auto it = images.constFind(name); it != images.constEnd())
        m_look.*(*it) = value;
    else if (const auto ct = colours.constFind(name); ct != colours.constEnd())
        m_look.*(*ct) = attr::ParseColor(value);
    else if (name == QStringLiteral("textpadding"))
        m_look.textPadding = attr::ParseMargins(value);
    else if (name == QStringLiteral("itemheight"))
        m_look.itemHeight = std::max(1, attr::ParseInt(value, 24));
    else if (name == QStringLiteral("dropboxsize"))
        m_look.dropHeight = std::max(1, attr::ParseSize(value).height());
    else if (name == QStringLiteral("itemfont"))
        m_look.itemFont = attr::ParseInt(value, -1);
    else if (name == QStringLiteral("selectedid") || name == QStringLiteral("cursel")) {
        const int index = attr::ParseInt(value, -1);
        // On an empty combo index 2 is refused and kept as pending until AddAt has brought the
        // count to 3. A selection that succeeds at once drops an older pending one.
        m_pendingSel = SelectItem(index, false) ? -1 : index; // items may come later
    }
    CContainerUI::SetAttribute(name, value);
    update();
}

bool CComboUI::SelectItem(int index, bool sendNotify) {
    // -1 is accepted as "no selection". Choosing the current item again succeeds too, but without
    // a notification.
    if (index < -1 || index >= GetCount())
        return false;
    if (index == m_curSel)
        return true;
    const int old = m_curSel;
    m_curSel = index;
    update();
    // An open list marks the selected row, so it has to be repainted along with the face.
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

bool CComboUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index))
        return false;
    // An item put at or before the selected one pushes it down: with 2 selected, an insert at 0
    // makes it 3. With nothing selected, -1 is below every valid index and stays.
    if (m_curSel >= index)
        ++m_curSel;
    // The pending index is applied silently, as soon as an item with that index exists, and only
    // once.
    if (m_pendingSel >= 0 && m_pendingSel < GetCount()) {
        m_curSel = m_pendingSel;
        m_pendingSel = -1;
    }
    return true;
}

bool CComboUI::Remove(CControlUI* control, bool doNotDestroy) {
    // Has to be looked up before the base class takes the item out of the list.
    const int index = GetItemIndex(control);
    if (!CContainerUI::Remove(control, doNotDestroy))
        return false;
    // With 3 selected, removing item 1 makes it 2, and removing item 3 itself clears the
    // selection. No notification is sent in either case.
    if (index == m_curSel)
        m_curSel = -1;
    else if (index < m_curSel)
        --m_curSel;
    update();
    return true;
}

void CComboUI::RemoveAll() {
    CContainerUI::RemoveAll();
    m_curSel = -1;
    update();
}

void CComboUI::SyncChildVisibility(CControlUI* child) {
    // Overrides the container's rule, which would show each visible child; AddAt of the base class
    // calls this for every item added.
    child->QWidget::setVisible(false); // items live in the drop-down
}

void CComboUI::ShowDropDown(bool show) {
    if (!show) {
        if (m_drop)
            m_drop->close();
        return;
    }
    // m_drop stays set until Qt has deleted a closed pop-up, so no second one is created in that
    // short time. An empty combo never opens.
    if (m_drop || GetCount() == 0 || !isEnabled())
        return;
    m_drop = new CComboDropBox(this);
    m_drop->show();
    m_drop->setFocus();
    SendNotify(notify::kDropDown);
}

bool CComboUI::IsDropped() const {
    // The pointer alone is not enough, because a closed pop-up lives on until its deferred
    // deletion.
    return m_drop && m_drop->isVisible();
}

CComboDropBox* CComboUI::GetDropBox() const {
    return m_drop.data();
}

void CComboUI::PaintStatusImage(QPainter& p) {
    const QString* image = &m_look.normalImage;
    // A state whose image is not set falls through to the next test and ends at the normal image.
    // Disabled goes before pushed, and pushed before hot.
    if (!isEnabled() && !m_look.disabledImage.isEmpty())
        image = &m_look.disabledImage;
    else if (IsDropped() && !m_look.pushedImage.isEmpty())
        image = &m_look.pushedImage;
    else if (IsHot() && !m_look.hotImage.isEmpty())
        image = &m_look.hotImage;
    DrawImage(p, *image);
    if (!m_look.arrowImage.isEmpty()) {
        // The arrow takes a square at the right end: on a face of 120 by 24 it starts at x = 96.
        const int side = height();
        DrawImage(p, m_look.arrowImage, QRect(width() - side, 0, side, side));
    }
}

void CComboUI::PaintText(QPainter& p) {
    const QMargins pad = m_look.textPadding;
    const QRect r = rect().adjusted(Scale(pad.left()), Scale(pad.top()), -Scale(pad.right()),
                                    -Scale(pad.bottom()));
    CPaintManagerUI* pm = GetManager();
    quint32 colour = isEnabled() ? m_look.textColor : m_look.disabledTextColor;
    // Colour 0 means "not set" and gives way to the manager's default, or to white when there is
    // no manager.
    if (!colour)
        colour = pm ? (isEnabled() ? pm->GetDefaultTextColor() : pm->GetDefaultDisabledColor())
                    : 0xFFFFFFFF;
    CRenderEngine::DrawText(p, GetManager(), r, GetText(), colour, ResolveFont(GetFont()),
                            Qt::AlignLeft | Qt::AlignVCenter, true);
}

void CComboUI::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    ShowDropDown(!IsDropped());
}

void CComboUI::keyPressEvent(QKeyEvent* event) {
    // With nothing selected, Down picks item 0 and Up does nothing here. At either end of the list
    // the key goes on to the base class.
    if (event->key() == Qt::Key_Up && m_curSel > 0)
        SelectItem(m_curSel - 1);
    else if (event->key() == Qt::Key_Down && m_curSel + 1 < GetCount())
        SelectItem(m_curSel + 1);
    else if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)
        ShowDropDown(true);
    else
        CContainerUI::keyPressEvent(event);
}

CComboDropBox::CComboDropBox(CComboUI* owner) : QWidget(owner, Qt::Popup), m_owner(owner) {
    // The pop-up deletes itself after closing, and the owner's QPointer then turns null.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, moves would arrive only while a button is held and the hot row would not
    // follow the pointer.
    setMouseTracking(true);
    const int rows = owner->GetCount();
    // The 2 extra pixels are the one-pixel border at top and bottom; rows are drawn and hit only
    // inside it.
    const int h = std::min(rows * RowHeight(), owner->Scale(owner->GetLook().dropHeight)) + 2;
    setGeometry(QRect(owner->mapToGlobal(QPoint(0, owner->height())), QSize(owner->width(), h)));
    // Open with the selected row in view.
    const int sel = std::max(0, owner->GetCurSel());
    // Centres the top edge of the selected row. With 20 rows of 24 pixels and 200 visible, row 10
    // gives 240 - 100 = 140, within the limit of 480 - 200 = 280.
    m_scroll =
        std::clamp(sel * RowHeight() - (h - 2) / 2, 0, std::max(0, rows * RowHeight() - (h - 2)));
}

int CComboDropBox::RowHeight() const {
    return std::max(1, m_owner->Scale(m_owner->GetLook().itemHeight));
}

QRect CComboDropBox::RowRect(int index) const {
    return QRect(1, 1 + index * RowHeight() - m_scroll, width() - 2, RowHeight());
}

int CComboDropBox::RowAt(QPoint pos) const {
    if (!rect().adjusted(1, 1, -1, -1).contains(pos))
        return -1;
    // The inverse of RowRect: with rows of 24 and a scroll of 30, y = 20 gives (20 - 1 + 30) / 24
    // = row 2, whose rectangle starts at y = 19. Space below the last row gives -1.
    const int row = (pos.y() - 1 + m_scroll) / RowHeight();
    return row < m_owner->GetCount() ? row : -1;
}

void CComboDropBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const CComboUI::Look& look = m_owner->GetLook();
    p.fillRect(rect(), attr::ToQColor(look.dropBkColor));
    CPaintManagerUI* pm = m_owner->GetManager();
    const quint32 text =
        look.itemTextColor ? look.itemTextColor : (pm ? pm->GetDefaultTextColor() : 0xFFFFFFFF);
    const QFont font =
        m_owner->ResolveFont(look.itemFont >= 0 ? look.itemFont : m_owner->GetFont());
    const QMargins pad = look.textPadding;
    // Partly scrolled rows must not paint over the border, which is drawn last with the clip
    // lifted.
    p.setClipRect(rect().adjusted(1, 1, -1, -1));
    for (int i = 0; i < m_owner->GetCount(); ++i) {
        const QRect r = RowRect(i);
        if (!r.intersects(rect()))
            continue;
        const bool selected = i == m_owner->GetCurSel();
        // Selection wins over hover, so the selected row does not change under the pointer.
        if (selected)
            CRenderEngine::DrawColor(p, r, look.itemSelectedBkColor);
        else if (i == m_hot)
            CRenderEngine::DrawColor(p, r, look.itemHotBkColor);
        // A selected text colour of 0 keeps the normal row colour.
        const quint32 colour =
            selected && look.itemSelectedTextColor ? look.itemSelectedTextColor : text;
        const QRect tr = r.adjusted(m_owner->Scale(pad.left()), 0, -m_owner->Scale(pad.right()), 0);
        CRenderEngine::DrawText(p, m_owner->GetManager(), tr, m_owner->GetItemText(i), colour, font,
                                Qt::AlignLeft | Qt::AlignVCenter, true);
    }
    p.setClipping(false);
    CRenderEngine::DrawBorder(p, rect(), 1, look.dropBorderColor);
}

void CComboDropBox::mouseMoveEvent(QMouseEvent* event) {
    const int row = RowAt(event->position().toPoint());
    // Repaints only when the pointer enters another row, not on every move.
    if (row != m_hot) {
        m_hot = row;
        update();
    }
}

void CComboDropBox::mousePressEvent(QMouseEvent* event) {
    m_openingPress = false;
    const QPoint pos = event->position().toPoint();
    if (!rect().contains(pos)) {
        // A press on the combo's face closes the list; it must not reach the
        // combo again and open it anew.
        const QPoint onOwner = m_owner->mapFromGlobal(event->globalPosition().toPoint());
        if (m_owner->rect().contains(onOwner))
            setAttribute(Qt::WA_NoMouseReplay);
        close();
    }
}

void CComboDropBox::mouseReleaseEvent(QMouseEvent* event) {
    const int row = RowAt(event->position().toPoint());
    if (row < 0) {
        // The release of the press that opened the list leaves it open: a
        // plain click opens it, a second click picks.
        const bool opening = m_openingPress;
        m_openingPress = false;
        if (!opening && !rect().contains(event->position().toPoint()))
            close();
        return;
    }
    // Closes before selecting, so that a handler of the notification finds the list no longer
    // shown. The QPointer guards against the owner going away during close().
    QPointer<CComboUI> owner(m_owner);
    close();
    if (owner)
        owner->SelectItem(row, true);
}

void CComboDropBox::wheelEvent(QWheelEvent* event) {
    const int content = m_owner->GetCount() * RowHeight();
    const int range = std::max(0, content - (height() - 2));
    // A wheel notch reports 120 and moves one row; turning away from the user is positive and
    // scrolls towards the top.
    m_scroll = std::clamp(m_scroll - event->angleDelta().y() / 120 * RowHeight(), 0, range);
    update();
}

void CComboDropBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QPointer<CComboUI> owner(m_owner);
        // Copied first, so the choice does not depend on the pop-up's state after close().
        const int row = m_hot;
        close();
        if (owner && row >= 0)
            owner->SelectItem(row, true);
    } else if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        const int step = event->key() == Qt::Key_Down ? 1 : -1;
        // The first arrow key starts from the selected row, later ones from the hot row. With 2
        // selected, Down makes row 3 hot; the selection itself changes only on Return or Enter.
        m_hot = std::clamp((m_hot < 0 ? m_owner->GetCurSel() : m_hot) + step, 0,
                           m_owner->GetCount() - 1);
        update();
    }
}

} // namespace kx::ui
