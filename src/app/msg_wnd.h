// The program's own message box: a title and a text given as text ids, one
// button (a notice) or two (a question); modal; 1 when confirmed, else 0.
#pragma once

#include "ui/window_impl_base.h"

namespace kx {

enum class MsgButtons { Notice = 0, Question = 1, AsLayout = 2 };

// One of the accepted DPI values, else 96 (with a debug line).
int AcceptedMessageDpi(int dpi);

class CMsgWnd : public ui::WindowImplBase {
public:
    explicit CMsgWnd(ui::CResourceContext* context) : WindowImplBase(context) {}

    QString GetSkinFile() override { return QStringLiteral("XML_MSG"); }
    QString GetWindowClassName() const override { return QStringLiteral("MsgWnd"); }
    void InitWindow() override;
    void OnClick(ui::TNotifyUI& msg) override;

    // Fills the window before it is shown (exposed so tests can drive it).
    void Prepare(const QString& titleId, const QString& textId, int dpi, MsgButtons buttons);

    // Shows the message modal over `owner`; 1 when the user confirmed, else 0.
    // `shown`, when given, points at the window while it is open, so that its
    // owner can close it (with 0) when what it asks about goes away.
    static int ShowMessage(ui::CResourceContext* context, QWidget* owner, const QString& titleId,
                           const QString& textId, int dpi, MsgButtons buttons,
                           CMsgWnd** shown = nullptr);

private:
    ui::CControlUI* m_close = nullptr;
};

} // namespace kx
