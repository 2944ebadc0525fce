/*
 * Shows a modal message box and turns the way it was closed into 1 or 0. ShowMessage creates the
 * window on its stack, lets Prepare fill in texts, scale and buttons, then blocks in the modal
 * loop until OnClick or the owner closes it. Preparing comes after creation because it looks up
 * controls, and before centring.
 */
#include "app/msg_wnd.h"

#include "platform/debug_out.h"

namespace kx {

// 120 comes back as 120, while 110 is logged and becomes 96; values are not rounded to the nearest
// accepted one.
int AcceptedMessageDpi(int dpi) {
    for (int accepted : {48, 72, 96, 120, 144, 168, 192})
        if (dpi == accepted)
            return dpi;
    DebugOut::Line("MSG_WND DPI SET ERROR");
    return 96;
}

void CMsgWnd::InitWindow() {
    m_close = GetPaintManager().FindControl("closebtn");
}

void CMsgWnd::OnClick(ui::TNotifyUI& msg) {
    if (!msg.pSender)
        return;
    const QString name = msg.pSender->GetName();
    if (msg.pSender == m_close || name.compare("cancel_btn", Qt::CaseInsensitive) == 0)
        Close(0);
    else if (name.compare("confirm_btn", Qt::CaseInsensitive) == 0)
        Close(1);
    else
        WindowImplBase::OnClick(msg);
}

// Empty ids and missing controls leave the layout's own text in place.
void CMsgWnd::Prepare(const QString& titleId, const QString& textId, int dpi, MsgButtons buttons) {
    ui::CPaintManagerUI& pm = GetPaintManager();
    if (ui::CControlUI* title = pm.FindControl("MessageTitle"); title && !titleId.isEmpty())
        title->SetText(titleId);
    if (ui::CControlUI* text = pm.FindControl("MessageText"); text && !textId.isEmpty())
        text->SetText(textId);
    // Only this window takes the scale: its owner keeps the one it was fitted to.
    if (dpi != pm.GetDPI())
        pm.SetDPI(AcceptedMessageDpi(dpi));
    ui::CControlUI* confirm = pm.FindControl("confirm_btn");
    ui::CControlUI* cancel = pm.FindControl("cancel_btn");
    // Buttons change only when the layout has both. A notice hides the cancel button, but the
    // close button still ends it with 0.
    if (buttons != MsgButtons::AsLayout && confirm && cancel) {
        confirm->SetVisible(true);
        cancel->SetVisible(buttons == MsgButtons::Question);
    }
}

int CMsgWnd::ShowMessage(ui::CResourceContext* context, QWidget* owner, const QString& titleId,
                         const QString& textId, int dpi, MsgButtons buttons, CMsgWnd** shown) {
    CMsgWnd wnd(context);
    if (!wnd.Create(owner, "msgwnd", ui::wndstyle::kTool))
        return 0;
    wnd.Prepare(titleId, textId, dpi, buttons);
    wnd.CenterWindow();
    // Cleared again after the loop, so the owner never keeps a pointer to the destroyed window.
    if (shown)
        *shown = &wnd;
    const int result = wnd.ShowModal();
    if (shown)
        *shown = nullptr;
    // Any other close code counts as 0, as does a window that could not be created.
    return result == 1 ? 1 : 0;
}

} // namespace kx
