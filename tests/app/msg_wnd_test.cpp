/*
 * Runs the message box from the real skin: create the window, prepare its texts and buttons, then
 * show it modally and compare the result with the button clicked. It also checks how titles and
 * text ids are resolved, and which DPI values are accepted.
 */
#include "app/msg_wnd.h"

#include "platform/debug_out.h"
#include "ui/resource_context.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace kx {
namespace {

// The windows keep using the context through a plain pointer, so callers hold the returned owner
// in a variable declared before the window.
std::unique_ptr<ui::CResourceContext> SkinContext() {
    auto context = std::make_unique<ui::CResourceContext>();
    context->SetResourcePath(QStringLiteral(KX_SKIN_DIR));
    context->Resources().LoadResource("res.xml");
    context->Resources().LoadLanguage("lan_en.xml");
    return context;
}

struct Case {
    MsgButtons buttons;
    const char* click;
    int result;
};

// The real message box layout, driven by click notifications as a user would.
TEST(MessageBox, ButtonsAndResults) {
    auto context = SkinContext();
    const Case cases[] = {
        {MsgButtons::Notice, "confirm_btn", 1},  {MsgButtons::Notice, "closebtn", 0},
        {MsgButtons::Question, "cancel_btn", 0}, {MsgButtons::Question, "confirm_btn", 1},
        {MsgButtons::Question, "closebtn", 0},
    };
    for (const Case& c : cases) {
        CMsgWnd wnd(context.get());
        ASSERT_TRUE(wnd.Create(nullptr, "msgwnd", ui::wndstyle::kTool));
        wnd.Prepare("", "message_text_17", 96, c.buttons);
        ui::CPaintManagerUI& pm = wnd.GetPaintManager();
        EXPECT_EQ(pm.FindControl("cancel_btn")->IsVisible(), c.buttons == MsgButtons::Question);
        EXPECT_TRUE(pm.FindControl("confirm_btn")->IsVisible());
        // ShowModal blocks, so the click is queued first and delivered by the modal loop. The
        // references stay valid because ShowModal returns within the same iteration.
        QTimer::singleShot(0, [&pm, &c] { pm.SendNotify(pm.FindControl(c.click), "click"); });
        EXPECT_EQ(wnd.ShowModal(), c.result) << c.click;
    }
}

TEST(MessageBox, EmptyTitleKeepsTheLayoutsAndTextIdsAreTranslated) {
    auto context = SkinContext();
    CMsgWnd wnd(context.get());
    ASSERT_TRUE(wnd.Create(nullptr, "msgwnd", ui::wndstyle::kTool));
    // Read before Prepare, since afterwards the layout's own title could no longer be told from a
    // replaced one.
    const QString layoutTitle = wnd.GetPaintManager().FindControl("MessageTitle")->GetText();
    wnd.Prepare("", "msgbox_confirm", 96, MsgButtons::Notice);
    EXPECT_EQ(wnd.GetPaintManager().FindControl("MessageTitle")->GetText(), layoutTitle);
    EXPECT_EQ(wnd.GetPaintManager().FindControl("MessageText")->GetText(), "OK");
}

TEST(MessageBox, UnacceptedDpiFallsBackTo96WithADebugLine) {
    std::vector<std::string> lines;
    DebugOut::SetCapture([&](std::string_view l) { lines.emplace_back(l); });
    EXPECT_EQ(AcceptedMessageDpi(144), 144);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(AcceptedMessageDpi(110), 96);
    // Removed before the assertion below, which may leave the test early while the callback still
    // refers to the local vector.
    DebugOut::SetCapture(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "MSG_WND DPI SET ERROR");
}

} // namespace
} // namespace kx
