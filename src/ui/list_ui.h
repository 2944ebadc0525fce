// CListUI: a scrolling column of rows with one selected row (or several with
// multiselect). Rows are CListContainerElementUI (a row of any controls) or
// CListLabelElementUI (one text). A press on a row selects it ("itemselect"
// from the list, wParam new index, lParam old index); the release sends
// "itemclick" from the row, a double click "itemactivate", a right press on a
// row with menu="true" sends "menu". Rows take the list's item look
// (itembkcolor, itemhotbkcolor, itemselectedbkcolor, itemtextcolor, ...).
#pragma once

#include "ui/label_button_ui.h"
#include "ui/layouts.h"

#include <vector>

namespace kx::ui {

class CListUI;

// The look the list gives its rows.
struct TListInfoUI {
    int font = -1;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    QMargins textPadding;
    quint32 textColor = 0;
    quint32 hotTextColor = 0;
    quint32 selectedTextColor = 0;
    quint32 disabledTextColor = 0;
    quint32 bkColor = 0;
    quint32 hotBkColor = 0;
    quint32 selectedBkColor = 0;
    QString image;
    QString hotImage;
    QString selectedImage;
    quint32 lineColor = 0; // a 1-pixel line under each row
};

class CListUI : public CVerticalLayoutUI {
public:
    explicit CListUI(QWidget* parent = nullptr);
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void SetAttribute(const QString& name, const QString& value) override;

    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    void RemoveAll() override;

    // -1 clears the selection. False for an index out of range. The list
    // scrolls to show the row.
    bool SelectItem(int index, bool sendNotify = true);
    int GetCurSel() const { return m_curSel; }
    // With multiselect: toggles one row, keeping the others.
    bool SelectMultiItem(int index, bool sendNotify = true);
    std::vector<int> GetSelectedItems() const;
    void SetMultiSelect(bool on) { m_multiSelect = on; }
    bool IsMultiSelect() const { return m_multiSelect; }

    TListInfoUI* GetListInfo() { return &m_info; }
    // Rows without their own height get this one (layout units).
    void SetItemHeight(int height) { m_itemHeight = height; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetRowSelected(int index, bool selected);
    TListInfoUI m_info;
    int m_curSel = -1;
    int m_itemHeight = 24;
    bool m_multiSelect = false;
};

// What both row kinds share: the owner, the selected state and the mouse.
class CListElementState {
public:
    CListUI* GetOwner() const { return m_owner; }
    bool IsSelected() const { return m_selected; }

protected:
    friend class CListUI;
    void RowPress(CControlUI* row, QMouseEvent* event);
    void RowRelease(CControlUI* row, QMouseEvent* event);
    void RowDoubleClick(CControlUI* row, QMouseEvent* event);
    void PaintRow(CControlUI* row, QPainter& p);
    quint32 RowTextColor(const CControlUI* row, quint32 own) const;

    CListUI* m_owner = nullptr;
    bool m_selected = false;
    bool m_pressed = false;
};

class CListContainerElementUI : public CHorizontalLayoutUI, public CListElementState {
public:
    using CHorizontalLayoutUI::CHorizontalLayoutUI;
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void PaintBkColor(QPainter& p) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class CListLabelElementUI : public CLabelUI, public CListElementState {
public:
    using CLabelUI::CLabelUI;
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void PaintBkColor(QPainter& p) override;
    void PaintText(QPainter& p) override;

protected:
    quint32 CurrentTextColor() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace kx::ui
