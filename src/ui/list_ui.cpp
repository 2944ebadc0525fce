/*
 * Shows rows that can be selected, clicked and activated, and paints them in colours and images
 * set once on the list. The list is a scrolling column that owns the selection: m_curSel holds the
 * current index and a flag in each row's CListElementState marks it as selected. The two row
 * classes pass mouse events and background painting to that shared state, which reaches the list
 * through m_owner. A press on a row calls back into the list to select, and the release sends the
 * item click.
 */
#include "ui/list_ui.h"

#include "ui/render_engine.h"
#include "ui/ui_attr.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kx::ui {
namespace {

// The cast goes sideways from the control to its row state. It gives null for a plain control
// placed in the list, and for a null pointer, so callers must test the result.
CListElementState* RowState(CControlUI* c) {
    return dynamic_cast<CListElementState*>(c);
}

} // namespace

CListUI::CListUI(QWidget* parent) : CVerticalLayoutUI(parent) {
    // Arrow keys reach the list only while it has the focus; RowPress also moves the focus here.
    setFocusPolicy(Qt::ClickFocus);
    EnableScrollBar(true);
}

QString CListUI::GetClass() const {
    return QStringLiteral("ListUI");
}

void* CListUI::GetInterface(const QString& name) {
    return name == QStringLiteral("List") ? this : CVerticalLayoutUI::GetInterface(name);
}

void CListUI::SetAttribute(const QString& name, const QString& value) {
    // The tables map item attributes to fields of m_info, which rows read while painting, so a
    // changed value shows with the update() below.
    static const QHash<QString, quint32 TListInfoUI::*> colours = {
        {"itemtextcolor", &TListInfoUI::textColor},
        {"itemhottextcolor", &TListInfoUI::hotTextColor},
        {"itemselectedtextcolor", &TListInfoUI::selectedTextColor},
        {"itemdisabledtextcolor", &TListInfoUI::disabledTextColor},
        {"itembkcolor", &TListInfoUI::bkColor},
        {"itemhotbkcolor", &TListInfoUI::hotBkColor},
        {"itemselectedbkcolor", &TListInfoUI::selectedBkColor},
        {"itemlinecolor", &TListInfoUI::lineColor},
    };
    static const QHash<QString, QString TListInfoUI::*> images = {
        {"itemimage", &TListInfoUI::image},
        {"itemhotimage", &TListInfoUI::hotImage},
        {"itemselectedimage", &TListInfoUI::selectedImage},
    };
    if (const auto it = colours.constFind(name); it != colours.constEnd())
        m_info.*(*it) = attr::ParseColor(value);
    else if (const auto im = images.constFind(name); im != images.constEnd())
        m_info.*(*im) = value;
    else if (name == QStringLiteral("itemfont"))
        m_info.font = attr::ParseInt(value, -1);
    else if (name == QStringLiteral("itemalign"))
        m_info.align = attr::ParseAlign(value, m_info.align);
    else if (name == QStringLiteral("itemtextpadding"))
        m_info.textPadding = attr::ParseMargins(value);
    else if (name == QStringLiteral("itemheight"))
        m_itemHeight = attr::ParseInt(value, m_itemHeight);
    else if (name == QStringLiteral("multiselect"))
        m_multiSelect = attr::ParseBool(value);
    CVerticalLayoutUI::SetAttribute(name, value);
    update();
}

bool CListUI::AddAt(CControlUI* control, int index) {
    if (!CVerticalLayoutUI::AddAt(control, index))
        return false;
    if (CListElementState* row = RowState(control))
        row->m_owner = this;
    // The list's item height is only a default: a row with its own fixed height keeps it. It is
    // applied on adding, so a later "itemheight" does not resize rows already present.
    if (control->GetFixedHeight() == 0 && m_itemHeight > 0)
        control->SetFixedHeight(m_itemHeight);
    // Keeps the selection on the same row: with row 2 current, an insertion at 1 makes it 3. With
    // no selection, -1 stays as it is.
    if (m_curSel >= index)
        ++m_curSel;
    return true;
}

bool CListUI::Remove(CControlUI* control, bool doNotDestroy) {
    // Looked up before the removal, while the control still has an index.
    const int index = GetItemIndex(control);
    if (!CVerticalLayoutUI::Remove(control, doNotDestroy))
        return false;
    if (CListElementState* row = RowState(control))
        row->m_owner = nullptr;
    // Removing the current row leaves no current row, and no neighbour is chosen in its place.
    // Rows further down move up by one.
    if (index == m_curSel)
        m_curSel = -1;
    else if (index < m_curSel)
        --m_curSel;
    return true;
}

void CListUI::RemoveAll() {
    CVerticalLayoutUI::RemoveAll();
    m_curSel = -1;
}

// Changes only the row's flag and repaints it; m_curSel is left to the caller. Controls without
// row state are passed over.
void CListUI::SetRowSelected(int index, bool selected) {
    CControlUI* c = GetItemAt(index);
    if (CListElementState* row = RowState(c)) {
        row->m_selected = selected;
        c->update();
    }
}

// An index of -1 is valid and clears the selection.
bool CListUI::SelectItem(int index, bool sendNotify) {
    if (index < -1 || index >= GetCount())
        return false;
    // Choosing the current row again does nothing, unless several rows are selected: then the
    // selection shrinks to this one.
    if (index == m_curSel && (!m_multiSelect || GetSelectedItems().size() <= 1))
        return true;
    // Walking all the rows also clears flags that multiple selection has set.
    for (int i = 0; i < GetCount(); ++i)
        SetRowSelected(i, i == index);
    const int old = m_curSel;
    m_curSel = index;
    if (index >= 0) {
        Relayout(); // row positions must be current to scroll to one
        EnsureVisible(GetItemAt(index));
    }
    // The new index travels as an unsigned value, so -1 arrives with all bits set and the receiver
    // has to cast it back to a signed type.
    if (sendNotify)
        SendNotify(notify::kItemSelect, static_cast<uintptr_t>(index), old);
    return true;
}

bool CListUI::SelectMultiItem(int index, bool sendNotify) {
    if (!m_multiSelect)
        return SelectItem(index, sendNotify);
    CListElementState* row = RowState(GetItemAt(index));
    if (!row)
        return false;
    // Toggles this row and leaves the others alone.
    SetRowSelected(index, !row->m_selected);
    const int old = m_curSel;
    // Reads the flag after the toggle. With rows 1, 3 and 5 selected, switching off 5 makes 1
    // current; switching off the only one gives -1. The notification still carries the toggled
    // row.
    m_curSel = row->m_selected ? index : (GetSelectedItems().empty() ? -1 : GetSelectedItems()[0]);
    if (sendNotify)
        SendNotify(notify::kItemSelect, static_cast<uintptr_t>(index), old);
    return true;
}

// The indices come out in ascending order, and SelectMultiItem relies on this when it takes the
// first.
std::vector<int> CListUI::GetSelectedItems() const {
    std::vector<int> out;
    for (int i = 0; i < GetCount(); ++i) {
        if (CListElementState* row = RowState(GetItemAt(i)); row && row->m_selected)
            out.push_back(i);
    }
    return out;
}

void CListUI::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up && m_curSel > 0)
        SelectItem(m_curSel - 1);
    else if (event->key() == Qt::Key_Down && m_curSel + 1 < GetCount())
        SelectItem(m_curSel + 1);
    else
        CVerticalLayoutUI::keyPressEvent(event);
}

void CListElementState::RowPress(CControlUI* row, QMouseEvent* event) {
    // An ignored event goes on to the parent widget, as for a row that belongs to no list.
    if (!m_owner || !row->isEnabled() || event->button() == Qt::MiddleButton) {
        event->ignore();
        return;
    }
    // Asked for on every press, because a row's index shifts as others are added or removed.
    const int index = m_owner->GetItemIndex(row);
    if (event->button() == Qt::RightButton) {
        // A right press leaves the selection alone and asks for a menu only if the row's "menu"
        // attribute is true.
        if (attr::ParseBool(row->GetAttribute(QStringLiteral("menu"))))
            row->SendNotify(notify::kMenu, 0, index);
        return;
    }
    m_pressed = true;
    // Ctrl toggles a row only in a multiselect list; otherwise the press selects this row alone.
    if (m_owner->IsMultiSelect() && (event->modifiers() & Qt::ControlModifier))
        m_owner->SelectMultiItem(index);
    else
        m_owner->SelectItem(index);
    m_owner->setFocus(Qt::MouseFocusReason);
}

void CListElementState::RowRelease(CControlUI* row, QMouseEvent* event) {
    if (!m_pressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Cleared before the notification and also when the pointer has left the row, so a press ends
    // with its release and yields at most one click.
    m_pressed = false;
    if (row->rect().contains(event->position().toPoint()))
        row->SendNotify(notify::kItemClick);
}

void CListElementState::RowDoubleClick(CControlUI* row, QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && row->isEnabled() && m_owner) {
        // Qt sends a double click in place of the second press, so the flag is set here for the
        // release that follows. The whole sequence is item click, item activate, item click.
        m_pressed = true;
        row->SendNotify(notify::kItemActivate);
        return;
    }
    event->ignore();
}

void CListElementState::PaintRow(CControlUI* row, QPainter& p) {
    // The row's own background goes first and the list's item colour and image are laid over it. A
    // row outside a list stops after this step.
    CRenderEngine::DrawColor(p, row->rect(), row->GetBkColor());
    if (!m_owner)
        return;
    const TListInfoUI* info = m_owner->GetListInfo();
    quint32 colour = info->bkColor;
    const QString* image = &info->image;
    // Selected wins over hot. A state without its own colour or image falls back to the normal
    // item's, each separately.
    if (m_selected) {
        colour = info->selectedBkColor ? info->selectedBkColor : colour;
        image = info->selectedImage.isEmpty() ? image : &info->selectedImage;
    } else if (row->IsHot() && row->isEnabled()) {
        colour = info->hotBkColor ? info->hotBkColor : colour;
        image = info->hotImage.isEmpty() ? image : &info->hotImage;
    }
    CRenderEngine::DrawColor(p, row->rect(), colour);
    if (!image->isEmpty())
        row->DrawImage(p, *image);
    // The line takes the lowest pixel row inside the item: y = 29 at a height of 30.
    if (info->lineColor)
        CRenderEngine::DrawColor(p, QRect(0, row->height() - 1, row->width(), 1), info->lineColor);
}

// The first colour that is set wins, in the order disabled, selected, hot, normal, and own is the
// last resort. A selected row under the pointer takes the hot colour if the list has no selected
// one.
quint32 CListElementState::RowTextColor(const CControlUI* row, quint32 own) const {
    if (!m_owner)
        return own;
    const TListInfoUI* info = m_owner->GetListInfo();
    if (!row->isEnabled() && info->disabledTextColor)
        return info->disabledTextColor;
    if (m_selected && info->selectedTextColor)
        return info->selectedTextColor;
    if (row->IsHot() && info->hotTextColor)
        return info->hotTextColor;
    return info->textColor ? info->textColor : own;
}

QString CListContainerElementUI::GetClass() const {
    return QStringLiteral("ListContainerElementUI");
}

void* CListContainerElementUI::GetInterface(const QString& name) {
    return name == QStringLiteral("ListContainerElement") ? this
                                                          : CHorizontalLayoutUI::GetInterface(name);
}

void CListContainerElementUI::PaintBkColor(QPainter& p) {
    // The row state is not a control itself, so the row passes itself along for size, state and
    // drawing.
    PaintRow(this, p);
}

void CListContainerElementUI::mousePressEvent(QMouseEvent* event) {
    RowPress(this, event);
}

void CListContainerElementUI::mouseReleaseEvent(QMouseEvent* event) {
    RowRelease(this, event);
}

void CListContainerElementUI::mouseDoubleClickEvent(QMouseEvent* event) {
    RowDoubleClick(this, event);
}

QString CListLabelElementUI::GetClass() const {
    return QStringLiteral("ListLabelElementUI");
}

void* CListLabelElementUI::GetInterface(const QString& name) {
    return name == QStringLiteral("ListLabelElement") ? this : CLabelUI::GetInterface(name);
}

void CListLabelElementUI::PaintBkColor(QPainter& p) {
    PaintRow(this, p);
}

void CListLabelElementUI::PaintText(QPainter& p) {
    // A row that sets either attribute itself is painted wholly as a label, without the list's
    // padding, alignment and font.
    if (!m_owner || HasAttribute(QStringLiteral("align")) ||
        HasAttribute(QStringLiteral("textpadding"))) {
        CLabelUI::PaintText(p);
        return;
    }
    const TListInfoUI* info = m_owner->GetListInfo();
    const QMargins pad = info->textPadding;
    const QRect r = rect().adjusted(Scale(pad.left()), Scale(pad.top()), -Scale(pad.right()),
                                    -Scale(pad.bottom()));
    // A font index of 0 or more on the row beats the list's. The true below shortens text that is
    // too long, whatever the label's own setting.
    const int font = GetFont() >= 0 ? GetFont() : info->font;
    CRenderEngine::DrawText(p, GetManager(), r, GetText(), CurrentTextColor(), ResolveFont(font),
                            static_cast<int>(info->align), true);
}

quint32 CListLabelElementUI::CurrentTextColor() const {
    // Both painting paths ask this method, so list colours also reach rows painted as plain
    // labels. The label's colour is the fallback.
    return RowTextColor(this, CLabelUI::CurrentTextColor());
}

void CListLabelElementUI::mousePressEvent(QMouseEvent* event) {
    RowPress(this, event);
}

void CListLabelElementUI::mouseReleaseEvent(QMouseEvent* event) {
    RowRelease(this, event);
}

void CListLabelElementUI::mouseDoubleClickEvent(QMouseEvent* event) {
    RowDoubleClick(this, event);
}

} // namespace kx::ui
