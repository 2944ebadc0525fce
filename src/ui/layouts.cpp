/*
 * Places the children of rows, columns and tab pages. Row and column share LayoutLine, which first
 * sums up fixed sizes, paddings and minimums and then places the children one after another; Axis
 * lets the same arithmetic serve both directions. The tab layout places nothing itself but keeps
 * m_curSel pointing at the same page while pages come and go, and shows or hides the pages to
 * match. An index chosen before its page exists waits in m_pendingSel until AddAt can honour it.
 */
#include "ui/layouts.h"

#include "ui/ui_attr.h"

#include <algorithm>

namespace kx::ui {
namespace {

// One axis of a linear layout; the cross axis is derived by swapping.
struct Axis {
    bool vertical;
    int Main(QSize s) const { return vertical ? s.height() : s.width(); }
    int Cross(QSize s) const { return vertical ? s.width() : s.height(); }
    int PadBefore(const QMargins& m) const { return vertical ? m.top() : m.left(); }
    int PadAfter(const QMargins& m) const { return vertical ? m.bottom() : m.right(); }
    int CrossBefore(const QMargins& m) const { return vertical ? m.left() : m.top(); }
    int CrossAfter(const QMargins& m) const { return vertical ? m.right() : m.bottom(); }
    // Turns axis terms back into x and y: Make(10, 0, 50, 200) is 200 wide and 50 high at y = 10
    // for a column, 50 wide and 200 high at x = 10 for a row.
    QRect Make(int main, int cross, int mainLen, int crossLen) const {
        return vertical ? QRect(cross, main, crossLen, mainLen)
                        : QRect(main, cross, mainLen, crossLen);
    }
};

// An upper limit of 0 or less means none, and the lower limit wins a conflict: Bound(50, 80, 60)
// is 80.
int Bound(int v, int lo, int hi) {
    v = std::max(v, lo);
    return hi > 0 ? std::min(v, std::max(hi, lo)) : v;
}

} // namespace

// Shared by the row and the column: sizes along the axis, then placement.
static void LayoutLine(CContainerUI& c, const std::vector<CControlUI*>& items, const QRect& inner,
                       const Axis& ax, bool scroll, int scrollPos, int* range) {
    const int gap = c.Scale(c.GetChildPadding());
    // There is one gap fewer than there are items; the max keeps an empty layout from counting -1
    // gaps.
    int fixedTotal = gap * std::max(0, static_cast<int>(items.size()) - 1);
    int stretchCount = 0;
    int stretchMin = 0;
    for (CControlUI* item : items) {
        const QMargins pad = item->GetPadding();
        fixedTotal += c.Scale(ax.PadBefore(pad) + ax.PadAfter(pad));
        const int fixed = ax.Main(QSize(item->GetFixedWidth(), item->GetFixedHeight()));
        if (fixed > 0) {
            fixedTotal += c.Scale(fixed);
        } else {
            // No fixed size along the axis makes a child stretch; only its minimum counts towards
            // overflow.
            ++stretchCount;
            stretchMin += c.Scale(ax.Main(QSize(item->GetMinWidth(), item->GetMinHeight())));
        }
    }
    const int avail = ax.Main(inner.size());
    // Overflow starts when even the minimums do not fit: fixed parts of 250 and minimums of 100 in
    // a space of 300 give a range of 50.
    const bool overflow = scroll && fixedTotal + stretchMin > avail;
    *range = overflow ? fixedTotal + stretchMin - avail : 0;
    const int spare = std::max(0, avail - fixedTotal);
    // The scroll offset moves the starting point back, so all the children shift together.
    int pos = (ax.vertical ? inner.top() : inner.left()) - (overflow ? scrollPos : 0);
    int stretchSeen = 0;
    for (CControlUI* item : items) {
        const QMargins pad = item->GetPadding();
        const QSize fixed(item->GetFixedWidth(), item->GetFixedHeight());
        const QSize lo(item->GetMinWidth(), item->GetMinHeight());
        const QSize hi(item->GetMaxWidth(), item->GetMaxHeight());
        int len = c.Scale(ax.Main(fixed));
        if (ax.Main(fixed) <= 0) {
            ++stretchSeen;
            // The division's remainder goes to the last stretching child: 100 shared by three
            // gives 33, 33 and 34.
            const int share = stretchCount ? spare / stretchCount : 0;
            const int extra = stretchSeen == stretchCount ? spare - share * stretchCount : 0;
            len = overflow ? c.Scale(ax.Main(lo)) : share + extra;
            // When overflowing, a stretching child gets just its minimum, so one without a minimum
            // shrinks to 0.
            len = Bound(len, c.Scale(ax.Main(lo)), c.Scale(ax.Main(hi)));
        }
        const int crossStart =
            (ax.vertical ? inner.left() : inner.top()) + c.Scale(ax.CrossBefore(pad));
        int crossLen = ax.Cross(inner.size()) - c.Scale(ax.CrossBefore(pad) + ax.CrossAfter(pad));
        if (ax.Cross(fixed) > 0)
            crossLen = c.Scale(ax.Cross(fixed));
        // Across the axis the limits apply to a fixed size too; along it they bound only
        // stretching children.
        crossLen = Bound(crossLen, c.Scale(ax.Cross(lo)), c.Scale(ax.Cross(hi)));
        pos += c.Scale(ax.PadBefore(pad));
        c.PlaceChild(item, ax.Make(pos, crossStart, len, crossLen));
        pos += len + c.Scale(ax.PadAfter(pad)) + gap;
    }
}

QString CVerticalLayoutUI::GetClass() const {
    return QStringLiteral("VerticalLayoutUI");
}

void* CVerticalLayoutUI::GetInterface(const QString& name) {
    return name == QStringLiteral("VerticalLayout") ? this : CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::LayoutChildren(const QRect& inner) {
    int range = 0;
    // The children are placed with the present scroll position before the new range is reported.
    LayoutLine(*this, FlowItems(), inner, Axis{true}, IsScrollEnabled(), GetScrollPos(), &range);
    SetScrollRange(range);
}

QString CHorizontalLayoutUI::GetClass() const {
    return QStringLiteral("HorizontalLayoutUI");
}

void* CHorizontalLayoutUI::GetInterface(const QString& name) {
    return name == QStringLiteral("HorizontalLayout") ? this : CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::LayoutChildren(const QRect& inner) {
    int range = 0;
    // A row never scrolls: with scroll off, LayoutLine yields a range of 0.
    LayoutLine(*this, FlowItems(), inner, Axis{false}, false, 0, &range);
    SetScrollRange(0);
}

QString CTabLayoutUI::GetClass() const {
    return QStringLiteral("TabLayoutUI");
}

void* CTabLayoutUI::GetInterface(const QString& name) {
    return name == QStringLiteral("TabLayout") ? this : CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::SelectItem(int index, bool sendNotify) {
    if (index < 0 || index >= GetCount())
        return false;
    const int old = m_curSel;
    m_curSel = index;
    // Runs even when the index is unchanged; only the notification depends on a change.
    ShowSelected();
    if (sendNotify && old != index)
        SendNotify(QStringLiteral("tabselect"), static_cast<uintptr_t>(index), old);
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* page, bool sendNotify) {
    return SelectItem(GetItemIndex(page), sendNotify);
}

void CTabLayoutUI::ShowSelected() {
    for (CControlUI* item : m_items)
        SyncChildVisibility(item);
    RequestLayout();
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index))
        return false;
    // With "selectedid" 2 on an empty layout, the first page is shown until the third arrives,
    // then the wait ends. No notification is sent for these changes.
    if (m_pendingSel >= 0 && m_pendingSel < GetCount()) {
        m_curSel = m_pendingSel; // "selectedid" given before its page existed
        m_pendingSel = -1;
    } else if (m_curSel < 0) {
        m_curSel = 0;
    } else if (index <= m_curSel) {
        ++m_curSel; // the shown page stays shown
    }
    ShowSelected();
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* control, bool doNotDestroy) {
    // The index must be read before the page leaves the list.
    const int index = GetItemIndex(control);
    if (!CContainerUI::Remove(control, doNotDestroy))
        return false;
    // Removing the shown page lets the following one take its index; if it was the last, the page
    // before it is shown. With pages 0 to 2 and 2 shown, removing 2 gives 1.
    if (index < m_curSel || m_curSel >= GetCount())
        --m_curSel;
    if (m_curSel < 0 && GetCount() > 0)
        m_curSel = 0;
    ShowSelected();
    return true;
}

void CTabLayoutUI::RemoveAll() {
    CContainerUI::RemoveAll();
    m_curSel = -1;
}

void CTabLayoutUI::SyncChildVisibility(CControlUI* child) {
    // Being selected is not enough, the page's own visibility must allow it too. The qualified
    // call runs QWidget's setVisible directly, past any override in the control.
    child->QWidget::setVisible(child->IsVisible() && GetItemIndex(child) == m_curSel);
}

void CTabLayoutUI::SetAttribute(const QString& name, const QString& value) {
    if (name == QStringLiteral("selectedid")) {
        const int index = attr::ParseInt(value);
        // Success also cancels an index that was still waiting.
        m_pendingSel = SelectItem(index, false) ? -1 : index;
    }
    CContainerUI::SetAttribute(name, value);
}

} // namespace kx::ui
