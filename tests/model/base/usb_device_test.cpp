// The device base as a page: binding its buttons, the function tabs, the
// notification filter, the preview push and the light setting words.
#include "device/model/base/corvanta_usb_device.h"
#include "device/model/base/device_key_button.h"
#include "device/model/base/select_panel.h"
#include "ui/kx_ui.h"

#include <gtest/gtest.h>

namespace kx::model {
namespace {

// A page of the base class built from layout text, in a window of its own.
class DevicePageTest : public ::testing::Test {
protected:
    // Teaches the factory the three control classes and ties the paint manager to the host window.
    // This has to happen before Build, because the layout text names these classes by their tags.
    DevicePageTest() {
        auto reg = [this](const char* name, ui::CControlFactory::Creator create) {
            // The factory name is made from the tag, with C before it and UI after it, so
            // CorvantaUSBDevice is registered as CCorvantaUSBDeviceUI even though the class itself
            // has no UI at the end.
            m_ctx.Factory().RegistControl(QStringLiteral("C%1UI").arg(name), std::move(create));
        };
        reg("CorvantaUSBDevice", [] { return new CCorvantaUSBDevice(); });
        reg("DeviceKeyButton", [] { return new CDeviceKeyButtonUI(); });
        reg("SelectPanel", [] { return new CSelectPanelUI(); });
        m_pm.Init(&m_host);
    }

    // Puts the given children inside a page and returns it bound. The button "outside" is a
    // sibling of the page, so a test can send a notification that is not the page's own.
    CCorvantaUSBDevice* Build(const QString& children, int keys = 170, int lights = 170) {
        ui::CDialogBuilder builder;
        auto* root = builder.Create(
            QStringLiteral("<VerticalLayout><CorvantaUSBDevice name=\"page\">%1</CorvantaUSBDevice>"
                           "<Button name=\"outside\"/></VerticalLayout>")
                .arg(children),
            nullptr, &m_pm);
        m_pm.AttachDialog(root);
        auto* page = m_pm.Find<CCorvantaUSBDevice>("page");
        // The layout path and both counts come before BuildPage, because binding uses them:
        // without a path nothing is bound, and numbers beyond a count are skipped.
        page->SetLayoutPath("page.xml");
        page->SetKeyCount(keys);
        page->SetLightCount(lights);
        page->BuildPage();
        return page;
    }

    // The order of the members matters: the paint manager is given the context and the window, so
    // it is declared last, built last and destroyed first.
    ui::CResourceContext m_ctx;
    QWidget m_host;
    ui::CPaintManagerUI m_pm{&m_ctx};
};

// Each button covers one binding rule: a plain match, a prefix in capitals whose light number
// differs from its key number, numbers beyond the count, names without a number, and a fitting
// name on the wrong kind of control.
const QString kButtons = QStringLiteral("<SelectPanel name=\"panel\">"
                                        "<DeviceKeyButton name=\"key_3\" userdata=\"light_3\"/>"
                                        "<DeviceKeyButton name=\"KEY_4\" userdata=\"light_9\"/>"
                                        "<DeviceKeyButton name=\"key_200\" userdata=\"light_200\"/>"
                                        "<DeviceKeyButton name=\"plain\" userdata=\"nothing\"/>"
                                        "<Button name=\"key_5\" userdata=\"light_5\"/>"
                                        "</SelectPanel>");

TEST_F(DevicePageTest, BindsKeyAndLightButtonsOfTheSelectPanel) {
    CCorvantaUSBDevice* page = Build(kButtons);
    ASSERT_NE(page->KeyButton(3), nullptr);
    EXPECT_EQ(page->KeyButton(3)->GetName(), "key_3");
    EXPECT_EQ(page->LightButton(3), page->KeyButton(3));
    EXPECT_EQ(page->KeyButton(4)->GetName(), "KEY_4") << "the prefix ignores case";
    // Key and light numbers are read separately, the one from the name and the other from the user
    // data, so one button can be key 4 and light 9.
    EXPECT_EQ(page->LightButton(9), page->KeyButton(4));
    EXPECT_EQ(page->LightButton(4), nullptr);
    EXPECT_EQ(page->KeyButton(5), nullptr) << "not a key button";
    EXPECT_EQ(page->GetKeyCount(), 170) << "key_200 is beyond the count and ignored";
    // Binding also sets a starting look: white, full alpha and switched on.
    EXPECT_EQ(page->LightButton(3)->GetLightColor(), 0xFFFFFFu);
    EXPECT_EQ(page->LightButton(3)->GetLightAlpha(), 255);
    EXPECT_TRUE(page->LightButton(3)->IsLightOn());
    EXPECT_EQ(page->GetSelectPanel()->GetName(), "panel");
}

TEST_F(DevicePageTest, WithoutSelectPanelOrLayoutNothingIsBound) {
    // The key button is well formed but sits in an ordinary layout. Binding looks for keys inside
    // the select panel, so it is not found.
    CCorvantaUSBDevice* page = Build(
        "<VerticalLayout><DeviceKeyButton name=\"key_1\" userdata=\"light_1\"/></VerticalLayout>");
    EXPECT_EQ(page->KeyButton(1), nullptr);
    EXPECT_EQ(page->GetSelectPanel(), nullptr);
    page->PushPreview(); // still works
    // The page had 170 keys and lights from Build, so building it again without a path has to
    // reset both counts and not just leave them.
    page->SetLayoutPath("");
    page->BuildPage();
    EXPECT_EQ(page->GetKeyCount(), 0) << "a page without layout has no keys";
    EXPECT_EQ(page->GetLightCount(), 0);
}

TEST_F(DevicePageTest, PushPaintsVisibleLightsUnlessSoftwareControlIsOff) {
    CCorvantaUSBDevice* page = Build(kButtons);
    page->SetPreviewColor(3, {0x10, 0x20, 0x30, 99});
    page->SetPreviewColor(170, {1, 1, 1, 1}); // out of range: ignored
    // Reading outside the range gives a blank colour at either end, 170 as well as -1.
    EXPECT_EQ(page->GetPreviewColor(170), PerKeyColor{});
    EXPECT_EQ(page->GetPreviewColor(-1), PerKeyColor{});
    // The colour is already in the preview when control is switched off. The push then leaves the
    // button alone but keeps the preview, so the push after line control returns shows the colour
    // without setting it again.
    page->SetSoftwareLightControl(false);
    page->PushPreview();
    EXPECT_EQ(page->LightButton(3)->GetLightColor(), 0xFFFFFFu) << "nothing changes";
    page->SetSoftwareLightControl(true);
    page->PushPreview();
    EXPECT_EQ(page->LightButton(3)->GetLightColor(), 0x203010u)
        << "red + blue * 256 + green * 65536";
    EXPECT_EQ(page->LightButton(3)->GetLightAlpha(), 99);
}

TEST_F(DevicePageTest, FunctionTabSelectsBothSwitches) {
    CCorvantaUSBDevice* page =
        Build("<TabLayout "
              "name=\"device_function_switch\"><Control/><Control/><Control/><Control/></TabLayout>"
              "<TabLayout "
              "name=\"device_key_function_switch\"><Control/><Control/><Control/></TabLayout>");
    auto* function = m_pm.Find<ui::CTabLayoutUI>("device_function_switch");
    auto* keyFunction = m_pm.Find<ui::CTabLayoutUI>("device_key_function_switch");
    struct Case {
        int value;
        std::uint32_t type;
        int function, keyFunction;
    };
    // The order of the cases matters, since a switch without a new page keeps the one from the
    // case before. After {2, 1} the key switch is on 1, and values 3 and 4 leave it there; after
    // {4, 3} it is on 2, and value 5 leaves it there.
    const Case cases[] = {
        {2, 1, 0, 1}, {3, 1, 1, 1}, {4, 2, 3, 1}, {4, 3, 0, 2},
        {5, 3, 2, 2}, {1, 1, 0, 0}, {7, 2, 0, 2},
    };
    for (const Case& c : cases) {
        // The type is set first because the page chosen for value 4 depends on it.
        page->SetDeviceType(c.type);
        page->SelectFunctionTab(c.value);
        EXPECT_EQ(function->GetCurSel(), c.function) << c.value << " on type " << c.type;
        EXPECT_EQ(keyFunction->GetCurSel(), c.keyFunction) << c.value << " on type " << c.type;
        EXPECT_EQ(page->GetFunctionTab(), c.value);
    }
}

TEST_F(DevicePageTest, OnlyNotificationsFromItsOwnControlsReachThePage) {
    CCorvantaUSBDevice* page = Build(kButtons);
    // As a notifier the page is offered what other controls of the window send too, and must sort
    // out its own by itself.
    m_pm.AddNotifier(page);
    int clicks = 0;
    page->OnType(ui::notify::kClick, [&](ui::TNotifyUI&) { ++clicks; });
    m_pm.SendNotify(m_pm.FindControl("outside"), ui::notify::kClick);
    EXPECT_EQ(clicks, 0);
    m_pm.SendNotify(page->KeyButton(3), ui::notify::kClick);
    EXPECT_EQ(clicks, 1);
    // The click handler refers to the local counter, so the page stops listening before the
    // counter goes out of scope.
    m_pm.RemoveNotifier(page);
}

TEST_F(DevicePageTest, LightSettingWordsInRecordOrder) {
    CCorvantaUSBDevice* page = Build("");
    // Each word is taken apart from its lowest byte up, and the last holds two bytes only. The
    // values 1 to 14 are all different, so two exchanged fields cannot go unnoticed.
    page->SetLightSetting(0x04030201, 0x08070605, 0x0C0B0A09, 0x0E0D);
    const LightSetting s = page->GetLightSettingRecord();
    EXPECT_EQ(
        (std::array{s.mode, s.brightness, s.speed, s.direction, s.multicolor, s.red, s.green,
                    s.blue, s.spare[0], s.spare[1], s.valid, s.zzccMode, s.customGroup, s.oldMode}),
        (std::array<std::uint8_t, 14>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

TEST_F(DevicePageTest, ReactiveLevelsFadeAndThePatternLightsItsKeys) {
    CCorvantaUSBDevice* page = Build("");
    page->SetReactiveLevel(5, 150);
    page->FadeKey(5, 11);
    EXPECT_EQ(page->ReactiveLevel(5), 105);
    page->FadeKey(170, 11); // outside: ignored
    PatternRing ring{};
    ring[1] = 1;
    ring[8] = 1;
    ring[9] = 1; // only entries 0..8 light keys
    page->SetPatternRing(ring);
    // Direction 0 moves each entry one place down: 1, 8 and 9 become 0, 7 and 8. The entry that
    // was outside the lit range at 9 is now inside it, and key 1 stays dark, which shows that the
    // turned ring is used.
    page->RotatePattern(0);
    page->LightPatternKeys();
    EXPECT_EQ(page->ReactiveLevel(0), 255);
    EXPECT_EQ(page->ReactiveLevel(7), 255);
    EXPECT_EQ(page->ReactiveLevel(8), 255);
    EXPECT_EQ(page->ReactiveLevel(1), 0);
    // Clears both the levels and the ring, so that the old pattern cannot light the keys again.
    page->ClearReactiveState();
    EXPECT_EQ(page->ReactiveLevel(0), 0);
    EXPECT_EQ(page->GetPatternRing(), PatternRing{});
}

} // namespace
} // namespace kx::model
