// CMenuWnd: a pop-up menu from a menu layout:
//   <Menu bkcolor=".." textcolor=".." hotbkcolor=".." hottextcolor=".." bordercolor=".."
//         itemheight="28" font="0">
//     <MenuElement name="about_menu" text="about_text"/>   (text may be a text id)
//     <MenuElement name="sub" text="More"> <MenuElement .../> </MenuElement>
//     <MenuElement line="true"/>                          (a separator)
//   </Menu>
// Elements take enabled="false" and visible="false" (a hidden element is not
// offered; a sub-menu none of whose items is shown neither). The menu opens
// inside the available area of the screen at its point, and scrolls when it is
// taller than that area. Choosing an item calls
// the callback with its name and sends "menu" to the owner window's notifiers
// with the chosen element as sender (GetName() is the item name). The menu
// object deletes itself when the menu closes.
#pragma once

#include "ui/control_ui.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <vector>

class QMenu;

namespace kx::ui {

class CPaintManagerUI;
struct XmlNode;

namespace menualign {
inline constexpr unsigned kLeft = 1u << 1;   // the menu's left edge at the point
inline constexpr unsigned kTop = 1u << 2;    // its top edge at the point
inline constexpr unsigned kRight = 1u << 3;  // its right edge at the point
inline constexpr unsigned kBottom = 1u << 4; // its bottom edge at the point
} // namespace menualign

// One item of a menu: carries the name and text of a MenuElement.
class CMenuElementUI : public CControlUI {
public:
    using CControlUI::CControlUI;
    QString GetClass() const override { return QStringLiteral("MenuElementUI"); }
    void* GetInterface(const QString& name) override;
};

class CMenuWnd : public QObject {
public:
    using Callback = std::function<void(const QString& itemName)>;

    CMenuWnd();
    ~CMenuWnd() override;

    // Builds the menu (file relative to the skin folder, or XML text) and
    // shows it at the screen point. False when the menu cannot be built.
    bool Init(CPaintManagerUI* owner, const QString& menuXml, QPoint point,
              unsigned align = menualign::kLeft | menualign::kTop, Callback callback = {});
    void DestroyMenu();
    QMenu* GetMenu() const;
    // Chooses an item as a click would (false when there is no such enabled item).
    bool ChooseItem(const QString& name);

    // The point where a menu of the given size goes for an alignment.
    static QPoint AlignedTopLeft(QPoint point, QSize size, unsigned align);
    // The available area (work area) of the screen at a point, or of the
    // window's screen when no screen is there.
    static QRect AvailableAreaAt(QPoint point, QWidget* window);
    // A top-left corner moved so that the size lies inside the area (never cut:
    // a menu taller than the area is limited to it and scrolls).
    static QPoint FitTopLeft(QPoint topLeft, QSize size, const QRect& area);

private:
    void Build(const XmlNode& node, QMenu* menu);
    void Chosen(CMenuElementUI* element);

    CPaintManagerUI* m_owner = nullptr;
    QPointer<QMenu> m_menu; // a child of the owner's window, which may go first
    Callback m_callback;
    std::vector<CMenuElementUI*> m_elements;
};

} // namespace kx::ui
