// The power view fills itself from a power status block.
#include "main_wnd_fixture.h"

#include "panels/mp_device_power_ui.h"

namespace kx::test {
namespace {

// Hands status blocks straight to a power view and checks what its parts show, with no device
// plugged in. ShowStatus turns the bytes into the level, the supply picture, the wireless sign and
// the phone's name, and bytes missing from a short block count as zero. A second test checks the
// icons that entries and the icon table give for each family.
TEST_F(MainWndTest, PowerViewShowsLevelSupplyLinkAndThePadsPhone) {
    model::CCorvantaUSBDevice* pad = m_wnd->Family(kPageMousePad).front();
    pad->SetHasPowerView(true);
    auto* view = dynamic_cast<panels::CMpDevicePowerUI*>(pad->GetPowerView());
    ASSERT_NE(view, nullptr);
    ui::CPaintManagerUI& pm = m_wnd->GetPaintManager();
    auto part = [&](const char* name) { return pm.FindSubControlByName(view, name); };
    EXPECT_FALSE(part("device_power_Layout")->IsVisible()) << "no level before the first report";
    // isVisibleTo tells whether the part would show if the view did, so it works even when the
    // view itself is not on screen.
    EXPECT_FALSE(part("device_power_Layout")->isVisibleTo(view));
    const struct {
        std::vector<std::uint8_t> block;
        const char* value;
        const char* status;
        bool wireless;
        const char* phone;
    } cases[] = {
        {{80, 1, 0, 0, 0, 2}, "80%", "file='power/powering.png'", false, "Phone_type_samsung"},
        {{35, 0, 0, 1, 0, 1}, "35%", "file='power/powered.png'", true, "Phone_type_iphone"},
        {{5, 2, 0, 0, 0, 9}, "5%", "file='power/power.png'", false, "Phone_type_no_device"},
        {{64}, "64%", "file='power/powered.png'", false, "Phone_type_no_device"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> longer = c.block;
        // Missing bytes are first filled with zeros up to six, so the 3s added next do not pass
        // for supply, link or phone: {64} becomes {64, 0, 0, 0, 0, 0, 3, ...}.
        longer.resize(6, 0);
        longer.resize(200, 3); // a block longer than 64 bytes is cut, not read past
        for (const auto& block : {c.block, longer}) {
            view->ShowStatus(block.data(), block.size());
            EXPECT_TRUE(part("device_power_Layout")->IsVisible());
            EXPECT_EQ(part("device_power_value")->GetText(), c.value);
            EXPECT_EQ(part("device_power_status")->GetBkImage(), c.status);
            EXPECT_EQ(part("device_wuxian_logo")->IsVisible(), c.wireless);
            // The bar holds the part used up: a level of 80 gives 20.
            EXPECT_EQ(dynamic_cast<ui::CProgressUI*>(part("device_Power_progress"))->GetValue(),
                      100 - block[0]);
            if (block.size() < 64) {
                EXPECT_EQ(part("device_phone_type")->GetText(), pm.GetText(c.phone));
            }
        }
    }
}

TEST_F(MainWndTest, EntriesCarryTheirFamilysIcons) {
    const struct {
        int page;
        const char* normal;
    } cases[] = {{kPageMouse, "common/device_ico/ms_device_normal.png"},
                 {kPageKeyboard, "common/device_ico/kb_device_normal.png"},
                 {kPageMousePad, "common/device_ico/hard_mp_device_normal.png"}};
    // Entries exist from the start with their icons but stay hidden, as no device is plugged in.
    for (const auto& c : cases) {
        panels::CDeviceOptionUI* entry = m_wnd->Entry(m_wnd->EntryOfPage(c.page));
        ASSERT_NE(entry, nullptr) << c.page;
        EXPECT_EQ(entry->Icons().normal, c.normal);
        EXPECT_FALSE(entry->IsShown());
    }
    panels::EntryIcons icons;
    QString name;
    // A result of false means that there are no icons to apply.
    EXPECT_FALSE(panels::IconsOf(3, 2, &icons, &name)) << "a pad of role 2 keeps its icons";
    ASSERT_TRUE(panels::IconsOf(3, 1, &icons, &name));
    EXPECT_EQ(icons.synchroSelected, "common/device_ico/soft_mp_device_synchro_selected.png");
    ASSERT_TRUE(panels::IconsOf(7, 0, &icons, &name));
    EXPECT_EQ(name, "hd_device_name_text");
}

} // namespace
} // namespace kx::test
