// CContainerUI: a control holding an ordered list of child controls. The
// plain container gives every child its whole inner rectangle (the inset
// removed); the layouts derive from it and place children in a row or column.
#pragma once

#include "ui/control_ui.h"

#include <vector>

namespace kx::ui {

class CScrollOverlay;

class CContainerUI : public CControlUI {
public:
    explicit CContainerUI(QWidget* parent = nullptr);
    ~CContainerUI() override;

    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    // Children. The container owns them; Remove destroys the child (deferred,
    // so a child may remove itself from inside its own handler) unless
    // doNotDestroy, which hands it back unparented.
    virtual bool Add(CControlUI* control);
    virtual bool AddAt(CControlUI* control, int index);
    virtual bool Remove(CControlUI* control, bool doNotDestroy = false);
    virtual void RemoveAll();
    CControlUI* GetItemAt(int index) const;
    int GetItemIndex(CControlUI* control) const;
    bool SetItemIndex(CControlUI* control, int index);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    CControlUI* FindSubControl(const QString& name) const;

    QMargins GetInset() const { return m_inset; }
    void SetInset(const QMargins& inset);
    int GetChildPadding() const { return m_childPadding; }
    void SetChildPadding(int padding);

    // Vertical scrolling (attribute vscrollbar): when the children need more
    // height than there is, they keep their size and the view scrolls.
    void EnableScrollBar(bool vertical);
    bool IsScrollEnabled() const { return m_vscroll; }
    int GetScrollPos() const { return m_scrollPos; }
    int GetScrollRange() const { return m_scrollRange; }
    void SetScrollPos(int pos);
    void HomeUp() { SetScrollPos(0); }
    void EndDown() { SetScrollPos(m_scrollRange); }
    void EnsureVisible(CControlUI* child);

    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void SetAttribute(const QString& name, const QString& value) override;
    void OnLanguageChanged() override;

    // Lays the children out now; RequestLayout does it on the next event-loop turn.
    void Relayout();
    void RequestLayout();
    // Forgets the laid-out sizes of this subtree so the next pass redoes it (DPI change).
    void InvalidateLayout();
    // Applies a child's own visibility (containers may hide children, e.g. tabs).
    virtual void SyncChildVisibility(CControlUI* child);
    // Gives a child its rectangle and lays out its own children when it is a container.
    void PlaceChild(CControlUI* child, const QRect& rc);

protected:
    // Places the non-float children inside inner (window DPI already applied
    // to inner); sets the scroll range when scrolling.
    virtual void LayoutChildren(const QRect& inner);
    void PlaceFloat(CControlUI* child, const QRect& inner);
    // The child's rectangle inside cell: padding removed, fixed size kept.
    QRect CellRect(CControlUI* child, const QRect& cell) const;
    void SetScrollRange(int range);
    // Children taking part in the flow (visible and not float).
    std::vector<CControlUI*> FlowItems() const;

    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    std::vector<CControlUI*> m_items;

private:
    friend class CControlUI;
    void ForgetChild(CControlUI* child);
    void Detach(CControlUI* child);

    QMargins m_inset;
    int m_childPadding = 0;
    bool m_layoutPending = false;
    QSize m_laidOutSize{-1, -1};
    bool m_vscroll = false;
    int m_scrollPos = 0;
    int m_scrollRange = 0;
    CScrollOverlay* m_scrollBar = nullptr;
};

} // namespace kx::ui
