// The small windows built from the real skin show all of their content at
// both scales: nothing is cut off at the window's edge or inside it.
#include "app/about_wnd.h"
#include "app/msg_wnd.h"
#include "app/skin_frame.h"

#include "support/layout_check.h"
#include "support/temp_dir.h"
#include "ui/layouts.h"
#include "ui/resource_context.h"

#include <QCoreApplication>
#include <QRegion>
#include <gtest/gtest.h>

namespace kx {
namespace {

class WindowLayoutsTest : public ::testing::TestWithParam<int> {
protected:
    WindowLayoutsTest() {
        m_context.SetResourcePath(QStringLiteral(KX_SKIN_DIR));
        m_context.Resources().LoadResource("res.xml");
        m_context.Resources().LoadLanguage("lan_en.xml");
        m_context.SetDefaultDPI(GetParam());
    }
    static void Check(ui::WindowImplBase& wnd) {
        QWidget* w = wnd.GetHWND();
        ASSERT_NE(w, nullptr);
        w->show();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const std::vector<std::string> clipped = test::ClippedControls(w);
        EXPECT_TRUE(clipped.empty())
            << wnd.GetWindowClassName().toStdString() << ": "
            << (clipped.empty() ? "" : clipped.front()) << " (and " << clipped.size() << " in all)";
        // A rounded window is cut to its shape: no corner pixel is left to the window system.
        if (wnd.GetPaintManager().GetRoundCorner() > 0) {
            EXPECT_FALSE(w->mask().isEmpty());
            EXPECT_FALSE(w->mask().contains(QPoint(0, 0)));
            EXPECT_TRUE(w->mask().contains(w->rect().center()));
        }
    }

    test::TempDir m_dir;
    ui::CResourceContext m_context;
    SkinObserver m_observer;
};

TEST_P(WindowLayoutsTest, SkinWindowShowsAllItsChoices) {
    CSkinFrame frame(&m_context, m_observer, QString::fromStdString(m_dir / "main.ini"));
    ASSERT_TRUE(frame.Create(nullptr, "skinframe", ui::wndstyle::kTool));
    Check(frame);
    frame.GetPaintManager().Find<ui::CTabLayoutUI>("skin_tab")->SelectItem(1);
    Check(frame);
}

TEST_P(WindowLayoutsTest, MessageBoxAndAboutWindowShowAllTheirParts) {
    CMsgWnd box(&m_context);
    ASSERT_TRUE(box.Create(nullptr, "msgwnd", ui::wndstyle::kTool));
    box.Prepare("", "message_text_22", GetParam(), MsgButtons::Question);
    Check(box);
    CAboutWnd about(&m_context);
    ASSERT_TRUE(about.Create(nullptr, "  ", ui::wndstyle::kTool, 0, 0, 800, 572));
    Check(about);
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowLayoutsTest, ::testing::Values(96, 144));

} // namespace
} // namespace kx
