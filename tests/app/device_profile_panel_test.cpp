// The profile panel built from the real skin: which function tabs each device
// type shows, and the tab selection the page asks for.
#include "app/control_creation.h"
#include "panels/device_profile_ui.h"
#include "support/temp_dir.h"

#include "ui/kx_ui.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace kx {
namespace {

// The order matters: a tab's place here is its digit's place in the strings from Visible and
// Selected. SelectTab counts from one, so SelectTab(3) selects index 2, "macro_Op_tab".
constexpr const char* kTabs[] = {"deng_Op_tab",   "key_Op_tab",       "macro_Op_tab",
                                 "system_Op_tab", "cursor_Op_tab",    "6533_voice_Op_tab",
                                 "magic_Op_tab",  "Virtual7.1_Op_tab"};

class Builder : public ui::IDialogBuilderCallback {
public:
    explicit Builder(ui::CPaintManagerUI& pm) : m_pm(pm) {}
    ui::CControlUI* CreateControl(const QString& className) override {
        return CreateProgramControl(className, this, &m_pm);
    }

private:
    ui::CPaintManagerUI& m_pm;
};

class ProfilePanelTest : public ::testing::Test {
protected:
    // The resource path is set before res.xml is loaded by its relative name, and the classes are
    // registered before a test builds a panel.
    ProfilePanelTest() {
        m_context.SetResourcePath(QStringLiteral(KX_SKIN_DIR));
        m_context.Resources().LoadResource("res.xml");
        RegisterControlClasses(m_context.Factory());
        m_pm.Init(&m_window);
    }
    // Builds the panel, attaches it and only then sets its type and profile folder. Returns null
    // when the layout fails or its root is another class.
    panels::CDeviceProfileUI* Build(int type) {
        Builder callback(m_pm);
        ui::CDialogBuilder builder;
        auto* panel = dynamic_cast<panels::CDeviceProfileUI*>(
            builder.Create("XML\\CustomControlXML\\DeviceProfile.xml", &callback, &m_pm));
        // ASSERT_NE returns without a value and cannot be used in a function with a result, hence
        // the null return that callers check.
        EXPECT_NE(panel, nullptr);
        if (!panel)
            return nullptr;
        m_pm.AttachDialog(panel);
        panel->SetDeviceType(type);
        panel->InitProfileFolder(m_dir.Path(), {});
        panel->LoadProfileList();
        return panel;
    }
    ui::COptionUI* Tab(int i) { return m_pm.Find<ui::COptionUI>(kTabs[i]); }
    // One digit for each entry of kTabs. A tab that is not found counts as 0, just like a hidden
    // one.
    std::string Visible() {
        std::string shown;
        for (int i = 0; i < 8; ++i)
            shown += Tab(i) && Tab(i)->IsVisible() ? '1' : '0';
        return shown;
    }
    std::string Selected() {
        std::string selected;
        for (int i = 0; i < 8; ++i)
            selected += Tab(i) && Tab(i)->IsSelected() ? '1' : '0';
        return selected;
    }

    // The manager takes the context's address and is given the window, so it is declared last and
    // destroyed first.
    test::TempDir m_dir;
    ui::CResourceContext m_context;
    QWidget m_window;
    ui::CPaintManagerUI m_pm{&m_context};
};

TEST_F(ProfilePanelTest, EachDeviceTypeShowsItsTabs) {
    // Type 7 reads "10000110": indexes 0, 5 and 6, which are the lighting, voice and magic tabs.
    const struct {
        int type;
        const char* visible; // in tab order, lighting first
    } cases[] = {
        {1, "11110000"}, {2, "11111000"}, {3, "10000000"}, {4, "10010000"},
        {5, "10000000"}, {6, "11111000"}, {7, "10000110"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_NE(Build(c.type), nullptr);
        EXPECT_EQ(Visible(), c.visible);
    }
}

TEST_F(ProfilePanelTest, SelectingATabSelectsOnlyItAndUnknownTabsKeepTheLast) {
    panels::CDeviceProfileUI* panel = Build(7);
    ASSERT_NE(panel, nullptr);
    panel->SelectTab(8);
    EXPECT_EQ(Selected(), "00000001");
    panel->SelectTab(0);
    EXPECT_EQ(Selected(), "00000001") << "the last tab keeps its state";
    panel->SelectTab(3);
    EXPECT_EQ(Selected(), "00100000");
    // Unlike 0, this number also clears the tab selected before.
    panel->SelectTab(9);
    EXPECT_EQ(Selected(), "00000000");
}

TEST_F(ProfilePanelTest, CountReadsTheListFileAsItStands) {
    panels::CDeviceProfileUI* panel = Build(1);
    ASSERT_NE(panel, nullptr);
    // Build has already loaded the list from an empty folder, and one profile is there from then
    // on.
    EXPECT_EQ(panel->GetProfileCount(), 1);
    ASSERT_EQ(panel->AddProfile(), ProfileResult::Ok);
    EXPECT_EQ(panel->GetProfileCount(), 2);
    const std::filesystem::path list = m_dir / kProfileListFile;
    // The panel still has its two profiles loaded, so a count of 0 shows that the number comes
    // from the disk.
    std::filesystem::remove(list);
    EXPECT_EQ(panel->GetProfileCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(list)) << "counting creates nothing";
}

} // namespace
} // namespace kx
