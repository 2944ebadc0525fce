// CComboUI: shows its selected item and drops a list of its items when
// pressed. Items are the combo's children (normally ListLabelElement, whose
// text may be a text id); they are not shown in place. An item keeps its index
// whatever its state; only shown items (visible flag) are offered in the list
// and by the keys, and only shown, enabled ones can be chosen. Choosing an
// item in the list (or Up/Down on the combo) selects it with "itemselect"
// (wParam new index, lParam old index); SelectItem(i, false) changes it
// silently, hidden items included.
//
// The list opens on the available area of the screen the combo is on: below
// the combo, or above it when there is more room there; taller than the room,
// it scrolls (wheel, keys, its scroll bar).
#pragma once

#include "ui/container_ui.h"

#include <QPointer>
#include <vector>

namespace kx::ui {

class CComboDropBox;

class CComboUI : public CContainerUI {
public:
    explicit CComboUI(QWidget* parent = nullptr);
    ~CComboUI() override;
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void SetAttribute(const QString& name, const QString& value) override;

    // -1 clears. False for an index out of range.
    bool SelectItem(int index, bool sendNotify = true);
    int GetCurSel() const { return m_curSel; }
    // The selected item's text (empty when none).
    QString GetText() const override;
    QString GetItemText(int index) const;
    // Appends a text item (a ListLabelElement); answers its index.
    int AddString(const QString& text);

    // Offered: the item exists and is shown. Choosable: offered and enabled.
    bool IsItemOffered(int index) const;
    bool IsItemChoosable(int index) const;
    // The indexes of the offered items, in order.
    std::vector<int> OfferedItems() const;
    // The first choosable item after from (step 1) or before it (step -1); -1 when none.
    int NextChoosableItem(int from, int step) const;

    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    void RemoveAll() override;
    void SyncChildVisibility(CControlUI* child) override;

    // Opens or closes the drop-down list (it does not open without an offered item).
    void ShowDropDown(bool show);
    bool IsDropped() const;
    CComboDropBox* GetDropBox() const;
    // Where the list goes when it opens now, in global coordinates: the width of
    // the combo (or of dropboxsize when wider), the height of the offered items up
    // to dropboxsize's, inside the available area of the combo's screen.
    QRect DropRect() const;
    // The placement itself: a list of `rows` rows for the face (global
    // rectangle) on the area, at most maxHeight high (rows, not the border).
    static QRect PlaceList(const QRect& face, const QRect& area, int rows, int rowHeight,
                           int maxHeight, int width);
    // Where the face draws its drop-down mark (control coordinates).
    QRect GetArrowRect() const;

    // The look of the face and the drop-down.
    struct Look {
        QString normalImage, hotImage, pushedImage, disabledImage, arrowImage;
        quint32 textColor = 0, disabledTextColor = 0;
        QMargins textPadding{4, 0, 4, 0};
        int itemHeight = 24;
        int dropWidth = 0; // 0: the combo's width
        int dropHeight = 200;
        int itemFont = -1;
        quint32 dropBkColor = 0xFF2A2A2E, dropBorderColor = 0xFF505058;
        quint32 itemTextColor = 0, itemHotBkColor = 0xFF3A3A44, itemSelectedBkColor = 0xFF0078D7;
        quint32 itemSelectedTextColor = 0, itemDisabledTextColor = 0;
    };
    const Look& GetLook() const { return m_look; }
    // Row height of the list in pixels.
    int ItemHeightPx() const;

    void PaintStatusImage(QPainter& p) override;
    void PaintText(QPainter& p) override;

protected:
    bool HasDisabledLook() const override { return !m_look.disabledImage.isEmpty(); }
    void LayoutChildren(const QRect&) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ItemsChanged();
    void PaintArrow(QPainter& p, quint32 colour);
    int m_curSel = -1;
    int m_pendingSel = -1;
    Look m_look;
    QPointer<CComboDropBox> m_drop;
};

// The drop-down list: a pop-up window drawn from the combo's look, showing the
// combo's offered items, with a scroll bar when they do not all fit.
class CComboDropBox : public QWidget {
public:
    explicit CComboDropBox(CComboUI* owner);
    // The item index under a point of the box; -1 where no offered item is.
    int RowAt(QPoint pos) const;
    // Where item index is drawn now (box coordinates); empty for an item not offered.
    QRect RowRect(int index) const;
    // The offered items, top to bottom.
    const std::vector<int>& Items() const { return m_items; }
    // The item the keys and the pointer point at (-1: none).
    int HotItem() const;
    // Scrolling in pixels: 0 shows the first row, GetScrollRange() the last.
    int GetScrollPos() const { return m_scroll; }
    int GetScrollRange() const;
    void SetScrollPos(int pos);
    // The scroll bar's track and thumb (box coordinates); empty when all rows fit.
    QRect ScrollBarRect() const;
    QRect ThumbRect() const;
    // The combo's items or their states changed: re-reads what is offered.
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int RowHeight() const;
    QRect ViewRect() const;    // where the rows are drawn
    int RowsInView() const;    // whole rows the view shows
    int RowOf(int item) const; // position of an item in m_items, -1 when absent
    void SetHotRow(int row, bool scrollTo);
    void EnsureRowVisible(int row);
    // The choosable row `steps` rows away from the hot one (towards the end when
    // steps > 0), stopping at the last choosable row on the way.
    int StepRow(int steps) const;
    void Choose(int item);
    void DragThumbTo(int y);

    CComboUI* m_owner;
    std::vector<int> m_items;
    bool m_openingPress = true; // opened by a press whose release is still to come
    bool m_draggedIn = false;   // that press was dragged onto a row
    int m_hotRow = -1;
    int m_scroll = 0;
    int m_wheelRest = 0;  // wheel angle not yet turned into rows
    int m_thumbGrab = -1; // while the thumb is dragged: where it was taken, from its top
};

} // namespace kx::ui
