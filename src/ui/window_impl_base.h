// WindowImplBase: a frameless top-level window built from a layout file.
//
// Life: Create builds the layout, attaches it, calls InitWindow, and on the
// next event-loop turn sends "windowinit". Close(code) asks HandleMessage
// (kWmClose; handled = keep the window), hides the window, ends ShowModal with
// the code, destroys the window's widgets later and then calls OnFinalMessage
// (where a heap-allocated window may delete itself).
//
// The layout's <Window> gives size, caption (drag band), sizebox (resize
// borders), mininfo and maxinfo. Clicks on controls named "closebtn",
// "minbtn", "maxbtn" and "restorebtn" do what they say unless a handler of
// the window's notify pump took them first; of "maxbtn" and "restorebtn" the
// one that fits the window's state is shown.
#pragma once

#include "ui/dialog_builder.h"
#include "ui/notify_pump.h"
#include "ui/paint_manager.h"

#include <QObject>
#include <QPointer>

class QEventLoop;

namespace kx::ui {

class CWindowHost;

namespace wndstyle {
inline constexpr unsigned kVisible = 1u << 0;    // show at once
inline constexpr unsigned kTool = 1u << 1;       // no task-bar entry
inline constexpr unsigned kTopMost = 1u << 2;    // stays above others
inline constexpr unsigned kNoActivate = 1u << 3; // showing does not take the focus
} // namespace wndstyle

// False where the platform has no stacking of windows to change (offscreen,
// minimal): raising there only earns a warning from Qt.
bool PlatformRaisesWindows();

class WindowImplBase : public INotifyUI, public IDialogBuilderCallback, public CNotifyPump {
public:
    explicit WindowImplBase(CResourceContext* context);
    ~WindowImplBase() override;
    WindowImplBase(const WindowImplBase&) = delete;
    WindowImplBase& operator=(const WindowImplBase&) = delete;

    // What a window says about itself.
    virtual QString GetSkinFile() = 0;
    virtual QString GetWindowClassName() const = 0;
    virtual void InitWindow() {}
    // Notifications of this window's controls: the notify pump, then OnClick.
    void Notify(TNotifyUI& msg) override;
    virtual void OnClick(TNotifyUI& msg);
    // Window events (msg::kWm...) and the program's own messages; set handled
    // to stop the library's own handling.
    virtual intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam, bool& handled);
    virtual void OnFinalMessage() {}
    CControlUI* CreateControl(const QString& className) override;

    // False when the window exists already or the layout cannot be built.
    // cx, cy = 0: the layout's size. Positions and sizes are layout units.
    bool Create(QWidget* parent, const QString& title, unsigned style = 0, int x = 0, int y = 0,
                int cx = 0, int cy = 0);
    // Why the last Create failed (the layout's error); empty otherwise.
    QString GetCreateError() const { return m_createError; }
    void ShowWindow(bool show = true, bool takeFocus = true);
    // Puts the shown window above the others and gives it the focus.
    void BringToFront();
    // Shows the window modal and returns the code given to Close (-1 when not created).
    int ShowModal();
    void Close(int code = 1);
    void CenterWindow();
    // Maximises a normal window and restores a maximised one.
    void ToggleMaximized();
    bool IsWindow() const { return m_host && !m_closing; }
    void SetIcon(const QString& image);

    // The window's widget (null before Create and after the close finished).
    QWidget* GetHWND() const;
    CPaintManagerUI& GetPaintManager() { return m_pm; }

    // Runs HandleMessage now (UI thread only).
    intptr_t SendMessage(unsigned msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    // Queues HandleMessage to the window's thread; callable from any thread
    // while the window object exists. Dropped if the window object goes first.
    bool PostMessage(unsigned msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    // The object queued calls for this window are posted to (see ui_thread.h).
    QObject* GetCallTarget() { return &m_mailbox; }

protected:
    CPaintManagerUI m_pm;

private:
    friend class CWindowHost;
    void OnHostCloseRequest(bool* accept);
    void OnHostDestroyed();
    void OnHostStateChanged();
    void SendWindowInit();

    CWindowHost* m_host = nullptr;
    QObject m_mailbox;
    QEventLoop* m_loop = nullptr;
    bool m_closing = false;
    bool m_destroying = false;
    bool m_initSent = false;
    int m_closeCode = 0;
    QString m_createError;
};

} // namespace kx::ui
