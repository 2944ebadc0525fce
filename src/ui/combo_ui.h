// CComboUI: shows its selected item and drops a list of its items down when
// pressed. Items are the combo's children (normally ListLabelElement, whose
// text may be a text id); they are not shown in place. Choosing an item in the
// drop-down (or Up/Down on the combo) selects it with "itemselect" (wParam new
// index, lParam old index); SelectItem(i, false) changes it silently.
#pragma once

#include "ui/container_ui.h"

#include <QPointer>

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

    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    void RemoveAll() override;
    void SyncChildVisibility(CControlUI* child) override;

    // Opens or closes the drop-down list.
    void ShowDropDown(bool show);
    bool IsDropped() const;
    CComboDropBox* GetDropBox() const;

    // The look of the face and the drop-down.
    struct Look {
        QString normalImage, hotImage, pushedImage, disabledImage, arrowImage;
        quint32 textColor = 0, disabledTextColor = 0;
        QMargins textPadding{4, 0, 4, 0};
        int itemHeight = 24;
        int dropHeight = 200;
        int itemFont = -1;
        quint32 dropBkColor = 0xFF2A2A2E, dropBorderColor = 0xFF505058;
        quint32 itemTextColor = 0, itemHotBkColor = 0xFF3A3A44, itemSelectedBkColor = 0xFF0078D7;
        quint32 itemSelectedTextColor = 0;
    };
    const Look& GetLook() const { return m_look; }

    void PaintStatusImage(QPainter& p) override;
    void PaintText(QPainter& p) override;

protected:
    void LayoutChildren(const QRect&) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_curSel = -1;
    int m_pendingSel = -1;
    Look m_look;
    QPointer<CComboDropBox> m_drop;
};

// The drop-down list (a pop-up window drawn from the combo's look).
class CComboDropBox : public QWidget {
public:
    explicit CComboDropBox(CComboUI* owner);
    int RowAt(QPoint pos) const;
    QRect RowRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int RowHeight() const;
    CComboUI* m_owner;
    bool m_openingPress = true; // opened by a press whose release is still to come
    int m_hot = -1;
    int m_scroll = 0;
};

} // namespace kx::ui
