// Plain types shared by every part of the UI layer: notifications, control
// events, and the window message numbers the program's windows exchange.
#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>

namespace kx::ui {

class CControlUI;

// One notification from a control to its window's notifiers.
struct TNotifyUI {
    QString sType;
    CControlUI* pSender = nullptr;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    quint64 dwTimestamp = 0; // milliseconds since the epoch
    QPoint ptMouse;          // pointer position in window coordinates, when known
};

class INotifyUI {
public:
    virtual void Notify(TNotifyUI& msg) = 0;

protected:
    ~INotifyUI() = default;
};

// Events a control receives through DoEvent. Pointer and keyboard input reach
// controls through the ordinary Qt event handlers; DoEvent carries what has no
// Qt event of its own.
enum class UiEvent {
    Timer,      // wParam = timer id
    MouseEnter, // the pointer came over the control
    MouseLeave, // and left it
};

struct TEventUI {
    UiEvent Type = UiEvent::Timer;
    CControlUI* pSender = nullptr;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    quint64 dwTimestamp = 0;
};

// Notification type names produced by the library's controls.
namespace notify {
inline const QString kWindowInit = QStringLiteral("windowinit");
inline const QString kWindowSize = QStringLiteral("windowsize");
inline const QString kTimer = QStringLiteral("timer");
inline const QString kClick = QStringLiteral("click");
inline const QString kSelectChanged = QStringLiteral("selectchanged");
inline const QString kTabSelect = QStringLiteral("tabselect");
inline const QString kItemSelect = QStringLiteral("itemselect");
inline const QString kItemClick = QStringLiteral("itemclick");
inline const QString kItemActivate = QStringLiteral("itemactivate");
inline const QString kValueChanged = QStringLiteral("valuechanged");
inline const QString kMoveValueChanged = QStringLiteral("movevaluechanged");
inline const QString kTextChanged = QStringLiteral("textchanged");
inline const QString kReturn = QStringLiteral("return");
inline const QString kSetFocus = QStringLiteral("setfocus");
inline const QString kKillFocus = QStringLiteral("killfocus");
inline const QString kColorChanged = QStringLiteral("colorchanged");
inline const QString kDropDown = QStringLiteral("dropdown");
inline const QString kMenu = QStringLiteral("menu");
inline const QString kMouseEnter = QStringLiteral("msenter");
inline const QString kMouseLeave = QStringLiteral("msleave");
} // namespace notify

// Window message numbers. The low ones are the window events the library
// itself passes to WindowImplBase::HandleMessage before acting on them; the
// program's own messages start at kWmUser.
namespace msg {
inline constexpr unsigned kWmDestroy = 0x0002;
inline constexpr unsigned kWmSize = 0x0005;
inline constexpr unsigned kWmActivate = 0x0006; // wParam 1 active, 0 inactive
inline constexpr unsigned kWmClose = 0x0010;    // wParam = close code; handled cancels
inline constexpr unsigned kWmShowWindow = 0x0018;
// The window was minimised, maximised or restored; wParam one of the kState values.
inline constexpr unsigned kWmWindowState = 0x0047;
inline constexpr uintptr_t kStateNormal = 0;
inline constexpr uintptr_t kStateMinimized = 1;
inline constexpr uintptr_t kStateMaximized = 2;
inline constexpr unsigned kWmUser = 0x0400;
} // namespace msg

} // namespace kx::ui
