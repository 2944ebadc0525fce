// The shipped custom light effects as a user meets them: each family's
// lighting panel lists its effects after its own modes, a click in the open
// mode list picks one, the preview plays it, the device's record carries the
// mode a custom effect is sent as, and the profile keeps the effect through a
// reconnect. A record the device refuses is told, kept unsent and sent when
// the device connects again.
#include "main_wnd_fixture.h"

#include "app/msg_wnd.h"
#include "profile/json_helpers.h"
#include "profile/light_config.h"
#include "support/user_input.h"

#include <qpa/qwindowsysteminterface.h>

#include <ostream>
#include <string>

namespace kx::test {
namespace {

using emu::DeviceModel;

struct FamilyCase {
    const char* name;
    DeviceModel model;
    int page;
    int kind; // the family's row in the shipped name lists
    // The mode whose device value a custom effect is sent as.
    int sentAs;
};

std::string CaseName(const ::testing::TestParamInfo<FamilyCase>& info) {
    return info.param.name;
}

void PrintTo(const FamilyCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr std::size_t kModeByte = 1; // of every family's onboard record
constexpr std::size_t kPadStride = 64;

class CustomLightEffectTest : public MainWndTest, public ::testing::WithParamInterface<FamilyCase> {
protected:
    void SetUp() override {
        m_dev = Emulate(GetParam().model);
        ASSERT_TRUE(WaitUntil(
            [this] {
                panels::CDeviceOptionUI* e = FamilyEntry();
                return e && e->IsShown() && e->IsEntrySelected() && Device() &&
                       Device()->PreviewRunning() && !Device()->CommandsPending();
            },
            10000))
            << "the device did not connect";
        m_wnd->ShowWindow(true);
        ASSERT_TRUE(WaitUntil([this] { return m_wnd->GetHWND()->isVisible(); }));
        Finish();
    }
    panels::CDeviceOptionUI* FamilyEntry() const {
        return m_wnd->Entry(m_wnd->EntryOfPage(GetParam().page));
    }
    model::CCorvantaUSBDevice* Device() const {
        panels::CDeviceOptionUI* e = FamilyEntry();
        return e ? e->GetDevice() : nullptr;
    }
    void Finish() const { EXPECT_TRUE(Device()->WaitForCommands()); }
    ui::CComboUI* Modes() const {
        return dynamic_cast<ui::CComboUI*>(m_wnd->GetPaintManager().FindSubControlByName(
            Device(), QStringLiteral("light_combo_modeSelect")));
    }
    int ItemNamed(const std::string& name) const {
        for (int i = 0; i < Modes()->GetCount(); ++i)
            if (Modes()->GetItemText(i).toStdString() == name)
                return i;
        return -1;
    }
    // Opens the mode list with a click, turns the wheel over it until the item
    // shows, and clicks the item.
    ::testing::AssertionResult Choose(int item) {
        ui::CComboUI* combo = Modes();
        if (::testing::AssertionResult clicked = ClickLikeAUser(combo); !clicked)
            return clicked;
        QCoreApplication::processEvents();
        ui::CComboDropBox* drop = combo->GetDropBox();
        if (!combo->IsDropped() || !drop)
            return ::testing::AssertionFailure() << "the mode list did not open";
        const QRect view = drop->rect().adjusted(1, 1, -1, -1);
        const bool down = drop->RowRect(item).top() > view.top();
        for (int turns = 0; turns < combo->GetCount() && !view.contains(drop->RowRect(item));
             ++turns) {
            const QPoint at = view.center();
            QWindowSystemInterface::handleWheelEvent(drop->windowHandle(), at,
                                                     drop->mapToGlobal(at), QPoint(),
                                                     QPoint(0, down ? -120 : 120));
            QWindowSystemInterface::flushWindowSystemEvents();
            QCoreApplication::processEvents();
        }
        if (!view.contains(drop->RowRect(item)))
            return ::testing::AssertionFailure() << "item " << item << " never came into view";
        QTest::mouseClick(drop->windowHandle(), Qt::LeftButton, {}, drop->RowRect(item).center());
        QCoreApplication::processEvents();
        if (combo->IsDropped())
            return ::testing::AssertionFailure() << "the list stayed open";
        return ::testing::AssertionSuccess();
    }
    std::uint8_t RecordMode() const {
        const std::vector<std::uint8_t> area = m_dev.core->Area(emu::MemoryArea::Profile);
        // The pad and the headset write to their current profile, named by byte 0.
        const bool pad =
            GetParam().model == DeviceModel::MousePad || GetParam().model == DeviceModel::Headset;
        const std::size_t at = pad ? area.at(0) * kPadStride : 0;
        return area.at(at + kModeByte);
    }
    Json::Value LightOnDisk() const {
        const Json::Value root =
            json::ParseJsonFile(Device()->DataFolder() / (Device()->GetProfileName() + ".Json"));
        return root["Device"][0];
    }
    // The device value of the mode a custom effect is sent as, from the shipped list.
    std::uint8_t SentValue() const {
        const Json::Value names =
            json::ParseJsonFile(paths::DefaultDataFolder() / std::string(kDefaultLightFileName));
        return static_cast<std::uint8_t>(
            names["DefaultLightName"][GetParam().kind][GetParam().sentAs]["value"].asInt());
    }
    // The first shipped effect of the family whose colours the preview shows as they are.
    struct Effect {
        std::string name;
        std::vector<LightEffectStep> steps;
    };
    Effect ShippedEffect() const {
        const std::filesystem::path shipped = paths::DefaultDataFolder();
        const Json::Value config = json::ParseJsonFile(shipped / std::string(kLightConfigName));
        for (const CustomEffect& e : CustomEffectsOf(config, GetParam().kind)) {
            const auto file = EffectFilePath(shipped, e.guid);
            std::vector<LightEffectStep> steps = file ? ReadEffectFile(*file) : decltype(steps)();
            if (!steps.empty() && steps.front().multicolor == 0)
                return {e.name, steps};
        }
        return {};
    }
    // Some light of the preview shows a fixed colour of the effect's steps.
    bool PreviewPlays(const Effect& effect) const {
        for (const PerKeyColor& c : Device()->PreviewColors())
            for (const LightEffectStep& s : effect.steps)
                if (c.alpha > 0 && s.multicolor == 0 && c.red == s.red && c.green == s.green &&
                    c.blue == s.blue)
                    return true;
        return false;
    }
    // Unplugged and plugged in again, until the connect has read the record.
    void Reconnect() {
        m_dev.device->Unplug();
        ASSERT_TRUE(WaitUntil([this] { return !FamilyEntry()->IsShown(); }));
        const std::uint64_t reads = m_dev.firmware->RequestCount(proto::kCmdReadProfileData);
        ASSERT_TRUE(m_dev.device->Replug());
        ASSERT_TRUE(WaitUntil(
            [&] {
                return m_dev.firmware->RequestCount(proto::kCmdReadProfileData) > reads &&
                       FamilyEntry()->IsShown() && Device()->PreviewRunning() &&
                       !Device()->CommandsPending();
            },
            10000));
        Finish();
    }
    // A visible mode of the family's own whose device value is not the one a
    // custom effect is sent as.
    int OtherBuiltInMode(const Effect& effect) const {
        const Json::Value row = json::ParseJsonFile(
            paths::DefaultDataFolder() /
            std::string(kDefaultLightFileName))["DefaultLightName"][GetParam().kind];
        for (Json::ArrayIndex i = 0; i < row.size(); ++i)
            if (row[i]["visible"].asBool() && row[i]["value"].asInt() != SentValue() &&
                Modes()->GetItemText(static_cast<int>(i)).toStdString() != effect.name)
                return static_cast<int>(i);
        return -1;
    }

    EmulatedDevice m_dev;
};

TEST_P(CustomLightEffectTest, APickedEffectPlaysReachesTheDeviceAndStaysInTheProfile) {
    const Effect effect = ShippedEffect();
    ASSERT_FALSE(effect.name.empty()) << "the shipped data has no effect for this family";
    const int item = ItemNamed(effect.name);
    ASSERT_GE(item, 0) << "the lighting panel lists no \"" << effect.name << "\"";
    ASSERT_TRUE(Modes()->GetItemAt(item)->IsVisible());

    // From a mode the device holds under another value, so that the record must change.
    const int other = OtherBuiltInMode(effect);
    ASSERT_GE(other, 0);
    ASSERT_TRUE(Choose(other));
    Finish();
    ASSERT_NE(RecordMode(), SentValue());
    ASSERT_FALSE(PreviewPlays(effect));

    ASSERT_TRUE(Choose(item));
    Finish();
    EXPECT_EQ(Modes()->GetCurSel(), item);
    EXPECT_EQ(Device()->GetLightSettingRecord().mode, item);
    EXPECT_TRUE(WaitUntil([&] { return PreviewPlays(effect); })) << "the preview plays it";
    EXPECT_EQ(RecordMode(), SentValue()) << "the device's record";
    EXPECT_EQ(LightOnDisk()["LightInfo"]["SelectItem"].asInt(), item) << "the saved profile";
    EXPECT_FALSE(LightOnDisk().isMember("RecordUnsent"));

    Reconnect();
    EXPECT_EQ(LightOnDisk()["LightInfo"]["SelectItem"].asInt(), item)
        << "the device's record did not replace the effect";
    EXPECT_EQ(Device()->GetLightSettingRecord().mode, item);
    EXPECT_EQ(Modes()->GetCurSel(), item) << "the panel shows the effect again";
    EXPECT_EQ(RecordMode(), SentValue());
    EXPECT_TRUE(WaitUntil([&] { return PreviewPlays(effect); })) << "and plays it again";
}

TEST_P(CustomLightEffectTest, AnEffectTheDeviceRefusesIsToldAndSentOnTheNextConnect) {
    const Effect effect = ShippedEffect();
    const int item = ItemNamed(effect.name);
    ASSERT_GE(item, 0) << "the lighting panel lists no \"" << effect.name << "\"";
    const int other = OtherBuiltInMode(effect);
    ASSERT_GE(other, 0);
    ASSERT_TRUE(Choose(other));
    Finish();
    const std::uint8_t before = RecordMode();
    ASSERT_NE(before, SentValue());

    m_dev.firmware->SetStatusFault(proto::kCmdWriteProfileData, 0xFF);
    ASSERT_TRUE(Choose(item));
    Finish();
    EXPECT_EQ(RecordMode(), before) << "the device kept its record";
    ASSERT_TRUE(WaitUntil([this] { return m_wnd->OpenNotice() != nullptr; }))
        << "no failure was shown";
    CMsgWnd* notice = m_wnd->OpenNotice();
    ui::CControlUI* text = notice->GetPaintManager().FindControl("MessageText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), m_wnd->GetPaintManager().GetText(QString::fromLatin1(
                                   model::CCorvantaUSBDevice::kWriteFailedText)));
    EXPECT_EQ(LightOnDisk()["LightInfo"]["SelectItem"].asInt(), item)
        << "the profile keeps the user's choice";
    EXPECT_TRUE(json::ToBool(LightOnDisk()["RecordUnsent"]));
    EXPECT_TRUE(WaitUntil([&] { return PreviewPlays(effect); }));
    ASSERT_TRUE(ClickLikeAUser(notice->GetPaintManager().FindControl("confirm_btn")));
    ASSERT_TRUE(WaitUntil([this] { return m_wnd->OpenNotice() == nullptr; }));

    m_dev.firmware->ClearFaults();
    Reconnect();
    ASSERT_TRUE(WaitUntil([&] { return RecordMode() == SentValue(); }))
        << "sent when the device connected again";
    EXPECT_EQ(LightOnDisk()["LightInfo"]["SelectItem"].asInt(), item);
    EXPECT_FALSE(LightOnDisk().isMember("RecordUnsent"));
    EXPECT_EQ(Modes()->GetCurSel(), item);
}

INSTANTIATE_TEST_SUITE_P(
    Families, CustomLightEffectTest,
    ::testing::Values(
        FamilyCase{"Keyboard", DeviceModel::Keyboard, kPageKeyboard, kKindKeyboard, 0},
        FamilyCase{"Mouse", DeviceModel::Mouse, kPageMouse, kKindMouse, 0},
        FamilyCase{"MousePad", DeviceModel::MousePad, kPageMousePad, kKindMousePad, 5},
        FamilyCase{"Headset", DeviceModel::Headset, kPageHeadset, kKindHeadset, 5}),
    CaseName);

} // namespace
} // namespace kx::test
