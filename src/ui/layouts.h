// Row, column and page layouts.
//
// Vertical/horizontal: children follow one another along the main axis with
// childpadding between them; a child with a fixed size along the axis keeps
// it, the others share what is left equally (bounded by their min/max). Across
// the axis a child fills the layout unless it has a fixed size.
// Tab: every child fills the layout; only the selected one is shown.
#pragma once

#include "ui/container_ui.h"

namespace kx::ui {

class CVerticalLayoutUI : public CContainerUI {
public:
    using CContainerUI::CContainerUI;
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

protected:
    void LayoutChildren(const QRect& inner) override;
};

class CHorizontalLayoutUI : public CContainerUI {
public:
    using CContainerUI::CContainerUI;
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

protected:
    void LayoutChildren(const QRect& inner) override;
};

class CTabLayoutUI : public CContainerUI {
public:
    using CContainerUI::CContainerUI;
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    // Shows page index; sends "tabselect" (wParam new, lParam old) when
    // sendNotify and the page changed. False for an index out of range.
    bool SelectItem(int index, bool sendNotify = true);
    bool SelectItem(CControlUI* page, bool sendNotify = true);
    int GetCurSel() const { return m_curSel; }

    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    void RemoveAll() override;
    void SyncChildVisibility(CControlUI* child) override;
    void SetAttribute(const QString& name, const QString& value) override;

private:
    void ShowSelected();
    int m_curSel = -1;
    int m_pendingSel = -1;
};

} // namespace kx::ui
