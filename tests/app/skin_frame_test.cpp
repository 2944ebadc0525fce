/*
 * Clicks through the skin window built from the real skin and watches both of its outputs: the
 * change published to the observer and the SKINIMAGE values in the settings file. Built-in images
 * and the reset go to both, while colours and custom images are only published. A separate test
 * applies such changes to a bare root control, where colour and image replace each other.
 */
#include "app/skin_frame.h"

#include "support/temp_dir.h"
#include "ui/label_button_ui.h"
#include "ui/layouts.h"
#include "ui/resource_context.h"

#include <QSettings>
#include <QWidget>
#include <gtest/gtest.h>

namespace kx {
namespace {

class SkinFrameTest : public ::testing::Test {
protected:
    SkinFrameTest() {
        m_context.SetResourcePath(QStringLiteral(KX_SKIN_DIR));
        m_context.Resources().LoadResource("res.xml");
        // Registered before any click, so every published change is kept in order in m_seen.
        m_observer.Register([this](const SkinChangedParam& p) {
            m_seen.push_back(p);
            return 1;
        });
        m_frame = std::make_unique<CSkinFrame>(&m_context, m_observer, Ini());
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(m_frame->Create(nullptr, "skinframe", ui::wndstyle::kTool));
    }
    QString Ini() const { return QString::fromStdString(m_dir / "main.ini"); }
    // A key that was never written reads as an empty string, which the tests use as proof that
    // nothing was remembered.
    QString IniValue(const char* key) const {
        return QSettings(Ini(), QSettings::IniFormat).value(QString("SKINIMAGE/") + key).toString();
    }
    // Clicks the n-th control of that name, as the user would.
    void Click(const char* name, int n = 0) {
        // Several controls share one name, so n counts from zero among the matches under the root.
        // A failed assertion here leaves only this helper, not the calling test.
        ui::CPaintManagerUI& pm = m_frame->GetPaintManager();
        QList<ui::CControlUI*> all = pm.GetRoot()->findChildren<ui::CControlUI*>(name);
        ASSERT_GT(all.size(), n) << name;
        pm.SendNotify(all[n], "click");
    }

    test::TempDir m_dir;
    ui::CResourceContext m_context;
    SkinObserver m_observer;
    std::vector<SkinChangedParam> m_seen;
    // Declared last so that the window goes before the observer and context it was given.
    std::unique_ptr<CSkinFrame> m_frame;
};

TEST_F(SkinFrameTest, BuiltInImageIsPublishedAndRemembered) {
    Click("skin_image_btn", 1);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_FALSE(m_seen[0].colourFlag);
    EXPECT_EQ(m_seen[0].image, "image/skins/glacier.svg");
    EXPECT_EQ(IniValue("FLAGS"), "1");
    EXPECT_EQ(IniValue("IMAGE"), "image/skins/glacier.svg");

    // Resetting publishes the default background as an ordinary change and turns FLAGS from 1 back
    // to 0.
    Click("skin_reset");
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(m_seen[1].image, kDefaultBackground);
    EXPECT_EQ(IniValue("FLAGS"), "0");
}

TEST_F(SkinFrameTest, ColourIsPublishedButNotRemembered) {
    // This click brings up tab page 1; the colour itself is chosen by the next one.
    Click("skin_color", 0);
    EXPECT_EQ(m_frame->GetPaintManager().Find<ui::CTabLayoutUI>("skin_tab")->GetCurSel(), 1);
    Click("skin_color_btn", 1);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_TRUE(m_seen[0].colourFlag);
    EXPECT_EQ(m_seen[0].colour, 0xFF1B2233u);
    EXPECT_TRUE(IniValue("FLAGS").isEmpty());
}

TEST_F(SkinFrameTest, CustomImageIsPublishedOnlyWhenChosen) {
    // The picker stands in for the file dialog; an empty path means the user cancelled.
    m_frame->SetImagePicker([] { return QString(); });
    Click("skin_Custom");
    EXPECT_TRUE(m_seen.empty()) << "a cancelled dialog changes nothing";
    m_frame->SetImagePicker([] { return QStringLiteral("/home/u/Pictures/me.png"); });
    Click("skin_Custom");
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].image, "/home/u/Pictures/me.png");
    EXPECT_TRUE(IniValue("IMAGE").isEmpty());
}

TEST(SkinBackground, ColourClearsTheImageAndAnImageClearsTheColour) {
    ui::CResourceContext context;
    QWidget window;
    ui::CPaintManagerUI pm(&context);
    pm.Init(&window);
    // Nothing is attached yet, so there is no root to paint and the result is 0 instead of 1.
    EXPECT_EQ(ApplyBackground(pm, {true, 0xFF102030, {}}), 0) << "no root control";
    auto* root = new ui::CLabelUI;
    root->SetName("root");
    pm.AttachDialog(root);
    root->SetBkImage("image/common/main_bg.svg");
    EXPECT_EQ(ApplyBackground(pm, {true, 0xFF102030, {}}), 1);
    EXPECT_EQ(root->GetBkColor(), 0xFF102030u);
    EXPECT_TRUE(root->GetBkImage().isEmpty());
    EXPECT_EQ(ApplyBackground(pm, {false, 0, "image/skins/violet.svg"}), 1);
    // A colour of 0 means none is set, so the old one cannot remain alongside the image.
    EXPECT_EQ(root->GetBkColor(), 0u);
    EXPECT_EQ(root->GetBkImage(), "image/skins/violet.svg");
}

} // namespace
} // namespace kx
