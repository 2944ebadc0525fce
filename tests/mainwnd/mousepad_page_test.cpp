// The pad page in the main window with the emulated pad: the page shows when
// the pad arrives, its lighting panel's changes reach the pad's memory, the
// phone on its charging surface follows the power timer and the pad's own
// profile button is read back.
#include "main_wnd_fixture.h"

#include "device/model/mousepad/corvanta_mouse_pad_device.h"
#include "device/protocol/mousepad_defs.h"
#include "panels/light_control_ui.h"

namespace kx::test {
namespace {

using emu::DeviceModel;
using namespace proto::pad;

class PadPageWndTest : public MainWndTest {
protected:
    PadPageWndTest() {
        m_pad = Emulate(DeviceModel::MousePad);
        EXPECT_TRUE(WaitUntil([this] {
            return PadEntry() && PadEntry()->IsShown() && PadEntry()->IsEntrySelected() && Pad() &&
                   Pad()->PreviewRunning() && !Pad()->CommandsPending();
        }));
    }
    panels::CDeviceOptionUI* PadEntry() const {
        return m_wnd->Entry(m_wnd->EntryOfPage(kPageMousePad));
    }
    model::CCorvantaMousePadDevice* Pad() const {
        panels::CDeviceOptionUI* e = PadEntry();
        return e ? dynamic_cast<model::CCorvantaMousePadDevice*>(e->GetDevice()) : nullptr;
    }
    template <class T = ui::CControlUI> T* Control(const char* name) const {
        return dynamic_cast<T*>(
            m_wnd->GetPaintManager().FindSubControlByName(Pad(), QString::fromLatin1(name)));
    }
    void Notify(const char* name, const char* type) {
        ui::CControlUI* c = Control(name);
        ASSERT_NE(c, nullptr) << name;
        m_wnd->GetPaintManager().SendNotify(c, QString::fromLatin1(type));
        EXPECT_TRUE(Pad()->WaitForCommands());
    }
    Record Stored(int profile) const {
        const auto area = m_pad.core->Area(emu::MemoryArea::Profile);
        Record r{};
        std::copy_n(area.begin() + profile * static_cast<long>(proto::pad::kRecordStride), r.size(),
                    r.begin());
        return r;
    }
    QString PhoneShown() const {
        ui::CControlUI* label = Control("mousepad_phone_type");
        return label ? label->GetTextRaw() : QString();
    }

    EmulatedDevice m_pad;
};

TEST_F(PadPageWndTest, LightingPanelChangesReachThePadsMemory) {
    ASSERT_NE(Pad(), nullptr);
    EXPECT_EQ(m_wnd->SelectedDevice(), Pad());
    EXPECT_TRUE(Pad()->IsVisible());
    ASSERT_NE(m_wnd->LightPanelOf(Pad()), nullptr);
    auto* modes = Control<ui::CComboUI>("light_combo_modeSelect");
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->GetCount(), 9 + 2) << "the pad's modes and its two shipped effects";

    ASSERT_TRUE(modes->SelectItem(4, false));
    Notify("light_combo_modeSelect", "itemselect");
    EXPECT_EQ(Stored(0)[rec::kMode], 4);
    auto* speed = Control<ui::CSliderUI>("deng_speed_slider");
    ASSERT_NE(speed, nullptr);
    speed->SetValue(1);
    Notify("deng_speed_slider", "valuechanged");
    EXPECT_EQ(Stored(0)[rec::kSpeed], 3);
    EXPECT_EQ(Stored(0)[rec::kMode], 4) << "the mode stays as chosen";
    EXPECT_EQ(Pad()->KeptRecord().bytes[rec::kMode], 4);
    EXPECT_EQ(Pad()->Profile().ReadLightInfo().speed, 1) << "the profile keeps the change";
    // The bytes the program never sets are the pad's own.
    EXPECT_EQ(Stored(0)[rec::kKeptFirst], 0xB0 + rec::kKeptFirst);
}

TEST_F(PadPageWndTest, PhoneOnTheChargingSurfaceFollowsThePowerTimer) {
    // The emulated pad starts with an iPhone on it; the first power read shows it.
    ASSERT_TRUE(WaitUntil([this] { return PhoneShown() == "Phone_type_iphone"; }));
    ASSERT_TRUE(m_pad.core->SetPowerByte(proto::kPowerPhoneKind, kPhoneSamsung));
    EXPECT_TRUE(WaitUntil([this] { return PhoneShown() == "Phone_type_samsung"; }, 8000));
}

TEST_F(PadPageWndTest, PadsOwnProfileButtonIsReadBack) {
    ASSERT_TRUE(WaitUntil([this] { return Pad()->EventThreadRunning(); }));
    const std::optional<std::uint16_t> code = m_pad.core->SelectProfile(2, std::nullopt);
    ASSERT_EQ(code, kEventRefresh);
    ASSERT_TRUE(m_pad.firmware->SendEvent(*code));
    ASSERT_TRUE(WaitUntil([this] { return Pad()->KeptRecord().bytes[rec::kIndex] == 2; }));
    EXPECT_EQ(Pad()->KeptRecord().bytes[rec::kMode], Stored(2)[rec::kMode]);
    // A change on the page now goes to the profile the pad shows.
    auto* modes = Control<ui::CComboUI>("light_combo_modeSelect");
    ASSERT_TRUE(modes->SelectItem(1, false));
    Notify("light_combo_modeSelect", "itemselect");
    EXPECT_EQ(Stored(2)[rec::kMode], 1);
    EXPECT_NE(Stored(0)[rec::kMode], 1);
}

} // namespace
} // namespace kx::test
