// The device API as another program of the session uses it: each change
// reaches the emulated device and the profile as the page's control would,
// bad arguments change nothing, and what the devices do themselves is told.
#include "device_api_fixture.h"

#include "panels/light_control_ui.h"

#include <QDBusArgument>

namespace kx::test {
namespace {

namespace rec = model::record;
namespace mrec = proto::mouse::rec;

// A reply that is not an error gives a null string, so a single comparison covers both success and
// the name of a failure.
QString ErrorOf(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
}

// Compares the listed objects and their properties with the window's own devices, then unplugs the
// mouse, and last looks at what the keyboard's object exposes.
TEST_F(DeviceApiTest, DevicesAreListedWithTheirProperties) {
    const QDBusMessage list =
        CallPath(QLatin1String(kDevicesPath), QLatin1String(kDevicesInterface), "List");
    ASSERT_EQ(list.type(), QDBusMessage::ReplyMessage) << list.errorMessage().toStdString();
    const auto paths = qdbus_cast<QList<QDBusObjectPath>>(list.arguments().at(0));
    QStringList listed;
    for (const QDBusObjectPath& p : paths)
        listed << p.path();
    EXPECT_TRUE(listed.contains(api::DevicePath(KeyboardPlace())));
    EXPECT_TRUE(listed.contains(api::DevicePath(MousePlace())));

    const QVariantMap kb = Properties(KeyboardPlace());
    EXPECT_EQ(kb.value("Type").toString(), "keyboard");
    EXPECT_EQ(kb.value("Link").toString(), "wired");
    EXPECT_TRUE(kb.value("Connected").toBool());
    // The expected values come from the device object itself, so the test does not depend on which
    // identity the emulator reports.
    EXPECT_EQ(kb.value("VendorId").toInt(), DeviceAt(KeyboardPlace())->GetIdentity().vendorId);
    EXPECT_FALSE(kb.value("Profile").toString().isEmpty());
    EXPECT_EQ(kb.value("ProfileIndex").toInt(), 0);
    EXPECT_EQ(kb.value("LightMode").toInt(),
              DeviceAt(KeyboardPlace())->GetLightSettingRecord().mode);
    EXPECT_EQ(Properties(MousePlace()).value("Type").toString(), "mouse");

    // An unplugged device's object goes, and the list says so.
    ASSERT_TRUE(m_client.connect(QString(), QLatin1String(kDevicesPath),
                                 QLatin1String(kDevicesInterface), QStringLiteral("Removed"),
                                 &m_spy, SLOT(TakePath(QDBusObjectPath))));
    // The subscription above has to come first: a signal sent before it would not be delivered
    // later, and the wait below would time out.
    m_mouse.device->Unplug();
    ASSERT_TRUE(
        WaitUntil([&] { return m_spy.Paths().contains(api::DevicePath(MousePlace())); }, 5000));
    // The Removed signal has been seen by now, so the call must find no object at that path.
    EXPECT_EQ(ErrorOf(Device(MousePlace(), "ListProfiles")),
              "org.freedesktop.DBus.Error.UnknownObject");

    // Nothing else of the program is reachable there.
    const QDBusMessage introspect =
        Call(KeyboardPlace(), "org.freedesktop.DBus.Introspectable", "Introspect");
    const QString xml = introspect.arguments().value(0).toString();
    // This also shows that the XML is there at all; the checks for absent names below would pass
    // on an empty answer.
    EXPECT_TRUE(xml.contains("SetLight"));
    // The quotes make each name match a whole attribute value: "View" is not found inside a longer
    // name that only begins with it.
    for (const char* internal : {"View", "ConnectedDevices", "deleteLater"})
        EXPECT_FALSE(xml.contains(QLatin1String("\"") + internal + "\"")) << internal;
}

// Follows one SetLight call to each place it must reach: the keyboard's record, the published
// properties, the saved profile and the light panel.
TEST_F(DeviceApiTest, LightChangesReachTheKeyboardAndItsProfile) {
    const int kb = KeyboardPlace();
    const QDBusMessage modes = Device(kb, "ListLightModes");
    ASSERT_EQ(modes.arguments().size(), 3);
    const QStringList names = modes.arguments().at(0).toStringList();
    // The position in the names is the mode's number in the API. A missing name gives -1, which
    // the next check stops before it is used as an index into the mode list.
    const int breathing = static_cast<int>(names.indexOf("breathing"));
    ASSERT_GE(breathing, 0) << names.join(",").toStdString();

    const QDBusMessage r =
        Device(kb, "SetLight",
               {QVariantMap{{"mode", "Breathing"}, {"color", "#10A0F0"}, {"brightness", 2}}});
    ASSERT_EQ(ErrorOf(r), "") << r.errorMessage().toStdString();
    // The record and the profile are read only after the queued commands are done.
    Settle();
    const std::vector<std::uint8_t> record = KeyboardRecord();
    const LightModeEntry mode = DeviceAt(kb)->GetLightModes()[breathing];
    // The record carries the low byte of the entry's value, while the saved profile and the panel
    // below carry its position in the list. The two numbers need not be equal.
    EXPECT_EQ(record[rec::kMode], mode.value & 0xFF);
    EXPECT_EQ(record[rec::kBrightness], 2);
    EXPECT_EQ(record[rec::kMulticolor], 0) << "a colour is a single colour";
    // "#10A0F0" is split into its three pairs of digits: 10 is red, A0 green and F0 blue.
    EXPECT_EQ(record[rec::kRed], 0x10);
    EXPECT_EQ(record[rec::kGreen], 0xA0);
    EXPECT_EQ(record[rec::kBlue], 0xF0);
    const QVariantMap p = Properties(kb);
    EXPECT_EQ(p.value("LightModeName").toString(), "breathing");
    EXPECT_EQ(p.value("Color").toString(), "#10A0F0");
    const LightSetting saved = Keyboard()->Profile().ReadLightInfo();
    EXPECT_EQ(saved.mode, breathing);
    EXPECT_EQ(saved.brightness, 2);
    EXPECT_EQ(saved.green, 0xA0);
    EXPECT_EQ(m_wnd->LightPanelOf(DeviceAt(kb))->GetMode(), breathing) << "the panel follows";
}

// Takes both records and both profile files before the calls and again after them; any difference
// means that a refused call left something behind.
TEST_F(DeviceApiTest, BadArgumentsChangeNothing) {
    const int kb = KeyboardPlace();
    const int mouse = MousePlace();
    // A write still under way from connecting would otherwise land after the snapshot and look
    // like the work of a refused call.
    Settle();
    const std::vector<std::uint8_t> kbBefore = KeyboardRecord();
    const std::vector<std::uint8_t> mouseBefore = MouseRecord();
    const std::string kbProfile = Read(ProfileFile(kb));
    const std::string mouseProfile = Read(ProfileFile(mouse));
    // The error is the part after the common prefix; the last row names none, as the call finds no
    // object and the API's own errors do not apply. The row with brightness 1 and speed 5 pairs a
    // good member with a bad one, so it also shows that the good one is not applied alone. The
    // rows with NotSupported ask the keyboard for things it lacks, whatever their values.
    const struct {
        int place;
        const char* method;
        QVariantList args;
        const char* error;
    } cases[] = {
        {kb, "SetLight", {QVariantMap{{"mode", 99}}}, "InvalidArgument"},
        {kb, "SetLight", {QVariantMap{{"mode", "no_such_mode"}}}, "InvalidArgument"},
        {kb, "SetLight", {QVariantMap{{"brightness", 1}, {"speed", 5}}}, "InvalidArgument"},
        {kb, "SetLight", {QVariantMap{{"color", "#12345"}}}, "InvalidArgument"},
        {kb, "SetLight", {QVariantMap{{"colour", "#123456"}}}, "InvalidArgument"},
        {kb, "SetLight", {QVariantMap{}}, "InvalidArgument"},
        {kb, "SelectProfile", {7}, "InvalidArgument"},
        {kb,
         "SetSetting",
         {"report-rate", QVariant::fromValue(QDBusVariant("3Hz"))},
         "InvalidArgument"},
        {kb,
         "SetSetting",
         {"repeat-rate", QVariant::fromValue(QDBusVariant(101))},
         "InvalidArgument"},
        {kb,
         "SetSetting",
         {"win-lock", QVariant::fromValue(QDBusVariant("maybe"))},
         "InvalidArgument"},
        {kb, "SetSetting", {"pointer-speed", QVariant::fromValue(QDBusVariant(3))}, "NotSupported"},
        {kb, "SetDpiStage", {0, 800, true}, "NotSupported"},
        {mouse, "SetDpiStage", {9, 800, true}, "InvalidArgument"},
        {mouse, "SetDpiStage", {1, 1, true}, "InvalidArgument"},
        {mouse, "SetDpiStage", {1, 1000000, true}, "InvalidArgument"},
        {mouse, "SetActiveDpiStage", {-1}, "InvalidArgument"},
        {42, "SetLight", {QVariantMap{{"mode", 1}}}, ""}, // no such object
    };
    for (const auto& c : cases) {
        const QDBusMessage r = Device(c.place, c.method, c.args);
        const std::string what = std::string(c.method) + " " +
                                 QVariant(c.args).toString().toStdString() + " on " +
                                 std::to_string(c.place);
        // Fatal, since an accepted call has already changed the state that the later rows and the
        // final comparison rely on.
        ASSERT_EQ(r.type(), QDBusMessage::ErrorMessage) << what;
        if (*c.error) {
            EXPECT_EQ(r.errorName(), QLatin1String(kErrorPrefix) + c.error) << what;
        }
        // Holds for the missing object too, so a script has a text to show in each of these cases.
        EXPECT_FALSE(r.errorMessage().isEmpty()) << what;
    }
    // The active stage stays on.
    const QDBusMessage dpi = Device(mouse, "GetDpi");
    // GetDpi answers five values. Those used in these tests are the stages' DPI list at 0, the
    // active stage at 2, and the lowest and highest DPI at 3 and 4.
    ASSERT_EQ(dpi.arguments().size(), 5);
    const int active = dpi.arguments().at(2).toInt();
    // The stage is sent its own present DPI, so switching it off is the only thing left to refuse.
    EXPECT_EQ(ErrorOf(Device(
                  mouse, "SetDpiStage",
                  {active, qdbus_cast<QList<int>>(dpi.arguments().at(0)).value(active), false})),
              QLatin1String(kErrorPrefix) + "InvalidArgument");
    // A write wrongly queued by one of the calls gets time to land, so that the comparison can
    // catch it.
    Settle();
    EXPECT_EQ(KeyboardRecord(), kbBefore);
    EXPECT_EQ(MouseRecord(), mouseBefore);
    EXPECT_EQ(Read(ProfileFile(kb)), kbProfile);
    EXPECT_EQ(Read(ProfileFile(mouse)), mouseProfile);
}

// Changes go in through the API and are checked twice, in the emulated record and in what the API
// reports afterwards.
TEST_F(DeviceApiTest, DpiStagesAndSettingsGoThroughThePageControls) {
    const int mouse = MousePlace();
    const QDBusMessage dpi = Device(mouse, "GetDpi");
    ASSERT_EQ(dpi.arguments().size(), 5) << dpi.errorMessage().toStdString();
    const int min = dpi.arguments().at(3).toInt();
    const int max = dpi.arguments().at(4).toInt();
    ASSERT_LT(min, max);
    // Stage 2 gets its DPI and is switched on before the next call makes it the active one.
    EXPECT_EQ(ErrorOf(Device(mouse, "SetDpiStage", {2, 1600, true})), "");
    EXPECT_EQ(ErrorOf(Device(mouse, "SetActiveDpiStage", {2})), "");
    Settle();
    const std::vector<std::uint8_t> record = MouseRecord();
    EXPECT_EQ(record[mrec::kActiveStage], 2);
    // Stages count from 0, so stage 2 begins after two whole stage blocks.
    const std::size_t stage = mrec::kStages + 2 * mrec::kStageSize;
    EXPECT_EQ(record[stage + mrec::kStageEnabled], 1);
    // The position takes two bytes, low byte first: 0x1F followed by 0x01 is 0x011F, or 287. It is
    // a position on the sensor's scale and not a DPI, so the next check converts it.
    const int position =
        record[stage + mrec::kStageXLow] | (record[stage + mrec::kStageXLow + 1] << 8);
    EXPECT_EQ(model::DpiOfPosition(Mouse()->Scale(), position), 1600);
    const QDBusMessage after = Device(mouse, "GetDpi");
    EXPECT_EQ(qdbus_cast<QList<int>>(after.arguments().at(0)).value(2), 1600);
    EXPECT_EQ(after.arguments().at(2).toInt(), 2);

    // A keyboard setting carried in the onboard record.
    const int kb = KeyboardPlace();
    EXPECT_EQ(
        ErrorOf(Device(kb, "SetSetting", {"win-lock", QVariant::fromValue(QDBusVariant(true))})),
        "");
    EXPECT_EQ(
        ErrorOf(Device(kb, "SetSetting", {"sleep", QVariant::fromValue(QDBusVariant("5min"))})),
        "");
    Settle();
    const std::vector<std::uint8_t> kbRecord = KeyboardRecord();
    EXPECT_EQ(kbRecord[rec::kWinLock], 1);
    // The sleep time is also stored low byte first and in seconds; "5min" must give the entry at
    // index 2 of the table.
    EXPECT_EQ(kbRecord[rec::kSleepLow] | (kbRecord[rec::kSleepHigh] << 8), model::kSleepSeconds[2]);
    const QDBusMessage settings = Device(kb, "GetSettings");
    const QVariantMap values = qdbus_cast<QVariantMap>(settings.arguments().value(0));
    // Values come back in the form they were given: a boolean for win-lock, the choice's text for
    // sleep.
    EXPECT_EQ(values.value("win-lock").toBool(), true);
    EXPECT_EQ(values.value("sleep").toString(), "5min");
    EXPECT_TRUE(values.contains("report-rate"));
}

// Covers changes from three sides: a switch asked for by the client, one made on the keyboard and
// a battery level read from the mouse.
TEST_F(DeviceApiTest, ProfileSwitchesAndWhatTheDeviceDoesAreTold) {
    const int kb = KeyboardPlace();
    panels::CDeviceProfileUI* panel = m_wnd->ProfilePanelOf(DeviceAt(kb));
    ASSERT_EQ(panel->AddProfile(), ProfileResult::Ok);
    // Whichever profile AddProfile leaves selected, starting from 0 makes the later switch to 1 a
    // change. The spy subscribes only after this has settled, because it never forgets a value it
    // has seen.
    ASSERT_EQ(ErrorOf(Device(kb, "SelectProfile", {0})), "");
    Settle();

    ASSERT_TRUE(m_client.connect(QString(), api::DevicePath(kb),
                                 QStringLiteral("org.freedesktop.DBus.Properties"),
                                 QStringLiteral("PropertiesChanged"), &m_spy,
                                 SLOT(Take(QString, QVariantMap, QStringList))));

    const QStringList profiles = Device(kb, "ListProfiles").arguments().value(0).toStringList();
    ASSERT_EQ(profiles.size(), 2);
    ASSERT_EQ(ErrorOf(Device(kb, "SelectProfile", {1})), "");
    // The index and the name are told for the same switch; the name must be the one ListProfiles
    // gave at that index.
    ASSERT_TRUE(WaitUntil([&] { return m_spy.Saw("ProfileIndex", 1); }));
    EXPECT_TRUE(m_spy.Saw("Profile", profiles[1]));
    Settle();

    // The keyboard's own profile button, and its battery.
    const std::optional<std::uint16_t> event = m_kb.core->SelectProfile(2, std::nullopt);
    // The emulator changes its own profile and hands back the event to report. Without an event
    // there is nothing to send, and the line below would read an empty optional.
    ASSERT_TRUE(event);
    m_kb.firmware->SendEvent(*event);
    // The keyboard's onboard profile is told as a property of its own, apart from ProfileIndex,
    // which follows the profile selected in the window.
    EXPECT_TRUE(WaitUntil([&] { return m_spy.Saw("OnboardProfile", 2); }, 4000));
    // The mouse's battery, read as its power timer reads it.
    PropertiesSpy mouseSpy;
    // The mouse gets a separate spy, since a spy does not keep which object a change came from.
    ASSERT_TRUE(m_client.connect(QString(), api::DevicePath(MousePlace()),
                                 QStringLiteral("org.freedesktop.DBus.Properties"),
                                 QStringLiteral("PropertiesChanged"), &mouseSpy,
                                 SLOT(Take(QString, QVariantMap, QStringList))));
    // The level is set before the refresh, so that the read finds 42.
    m_mouse.core->SetPowerByte(proto::kPowerCharge, 42);
    DeviceAt(MousePlace())->SetWindowHidden(false);
    DeviceAt(MousePlace())->RefreshPowerStatus();
    EXPECT_TRUE(WaitUntil([&] { return mouseSpy.Saw("Battery", 42); }, 4000));
}

// A call answers once the device has answered: a write the device did not
// take is an error naming why, the device keeps its record, and the same call
// goes through once the device answers again.
TEST_F(DeviceApiTest, AWriteTheDeviceDidNotTakeIsAnError) {
    const int kb = KeyboardPlace();
    const int mouse = MousePlace();
    // Scripts hear of it through the answer; the window's notice is not the test's.
    m_wnd->SetDialogs([](const QString&, MsgButtons) { return 1; }, nullptr);
    // The rows run in order on the same two devices, so each must ask for something that differs
    // from the state the rows before it left; otherwise the last check of the loop would see no
    // change.
    const struct {
        int place;
        const char* method;
        QVariantList args;
        std::uint8_t status; // 0: the device stays silent
        const char* error;
    } cases[] = {
        {kb, "SetLight", {QVariantMap{{"color", "#203040"}}}, 0xFF, "DeviceRefused"},
        {kb, "SetLight", {QVariantMap{{"brightness", 1}}}, 0, "NoReply"},
        {kb,
         "SetSetting",
         {"win-lock", QVariant::fromValue(QDBusVariant(true))},
         0xFE,
         "DeviceRefused"},
        {mouse, "SetDpiStage", {1, 1200, true}, 0xFF, "DeviceRefused"},
        {mouse, "SetActiveDpiStage", {1}, 0, "NoReply"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.method) + " on " + std::to_string(c.place);
        const EmulatedDevice& d = c.place == kb ? m_kb : m_mouse;
        // Nothing may be pending when the snapshot is taken and the fault set, or the fault could
        // hit an earlier write instead of this call's.
        Settle();
        const std::vector<std::uint8_t> before = d.core->Area(emu::MemoryArea::Profile);
        // The fault covers only the command that writes profile data. A status makes the device
        // answer with a refusal, and 0 makes it give no answer at all.
        if (c.status)
            d.firmware->SetStatusFault(proto::kCmdWriteProfileData, c.status);
        else
            d.firmware->SetSilent(proto::kCmdWriteProfileData);
        const QDBusMessage failed = Device(c.place, c.method, c.args);
        EXPECT_EQ(ErrorOf(failed), QLatin1String(kErrorPrefix) + c.error)
            << what << ": " << failed.errorMessage().toStdString();
        // The emulator's memory must be untouched both after a refusal and after silence.
        EXPECT_EQ(d.core->Area(emu::MemoryArea::Profile), before) << what;
        d.firmware->ClearFaults();
        // The same arguments go out again. If the program had kept the failed values as already
        // sent, it could answer without writing, and the record check below would fail.
        EXPECT_EQ(ErrorOf(Device(c.place, c.method, c.args)), "") << what << " once it answers";
        Settle();
        EXPECT_NE(d.core->Area(emu::MemoryArea::Profile), before) << what;
    }
}

// A profile switch the keyboard did not take keeps the new profile's own
// lighting: the next connect sends it instead of saving the keyboard's old
// record into it.
TEST_F(DeviceApiTest, AFailedProfileSwitchKeepsTheNewProfilesLighting) {
    const int kb = KeyboardPlace();
    m_wnd->SetDialogs([](const QString&, MsgButtons) { return 1; }, nullptr);
    ASSERT_EQ(m_wnd->ProfilePanelOf(DeviceAt(kb))->AddProfile(), ProfileResult::Ok);
    // The two colours differ only in green, 0x00 against 0x40, so one byte tells whose lighting is
    // in the record or the file.
    const QString colours[] = {"#FF0000", "#FF4000"};
    // Profile 1 is coloured first and profile 0 last, which leaves 0 selected and on the keyboard.
    for (int profile : {1, 0}) {
        ASSERT_EQ(ErrorOf(Device(kb, "SelectProfile", {profile})), "");
        ASSERT_EQ(ErrorOf(Device(kb, "SetLight", {QVariantMap{{"color", colours[profile]}}})), "");
    }
    Settle();
    ASSERT_EQ(KeyboardRecord()[rec::kGreen], 0x00) << "the keyboard shows profile 0";

    // From here the switch to profile 1 is refused by the keyboard, so its record still holds
    // profile 0's green of 0x00.
    m_kb.firmware->SetStatusFault(proto::kCmdWriteProfileData, 0xFF);
    EXPECT_EQ(ErrorOf(Device(kb, "SelectProfile", {1})),
              QLatin1String(kErrorPrefix) + "DeviceRefused");
    EXPECT_EQ(KeyboardRecord()[rec::kGreen], 0x00);
    m_kb.firmware->ClearFaults();

    // Counted before unplugging. A higher count later proves that the new connection has read the
    // keyboard's record, which is the moment the old lighting could end up in profile 1.
    const std::uint64_t reads = m_kb.firmware->RequestCount(proto::kCmdReadProfileData);
    m_kb.device->Unplug();
    // The window must have noticed the unplugging before the device returns, so that it goes
    // through a full new connect.
    ASSERT_TRUE(WaitUntil([&] { return !m_wnd->Entry(kb)->IsShown(); }));
    ASSERT_TRUE(m_kb.device->Replug());
    ASSERT_TRUE(WaitUntil(
        [&] { return m_kb.firmware->RequestCount(proto::kCmdReadProfileData) > reads; }, 10000));
    Settle();
    EXPECT_EQ(KeyboardRecord()[rec::kGreen], 0x40) << "profile 1's colour reached the keyboard";
    EXPECT_EQ(Keyboard()->Profile().ReadLightInfo().green, 0x40);
    CKeyboardProfiledata saved;
    // Loaded afresh from the selected profile's file, so this checks what is on disk and not what
    // the window holds in memory.
    saved.LoadDevice(ProfileFile(kb));
    EXPECT_EQ(saved.ReadLightInfo().green, 0x40) << "the profile file kept its colour";
    // After the reconnect has sent the lighting, the file must no longer mark its record as
    // unsent.
    EXPECT_FALSE(saved.RecordUnsent());
}

} // namespace
} // namespace kx::test
