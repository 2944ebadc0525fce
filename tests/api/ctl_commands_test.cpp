// kestrelixctl against the running window: each command changes the emulated
// device as the page's control would, a refused one changes nothing and says
// why, and watch follows what the devices do themselves.
#include "device_api_fixture.h"
#include "profile/profile_rules.h"
#include "support/private_bus.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <optional>
#include <utility>

namespace kx::test {
namespace {

namespace rec = model::record;
namespace mrec = proto::mouse::rec;

struct CtlRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class CtlCommandsTest : public DeviceApiTest {
protected:
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        return env;
    }
    // Runs the command while the window keeps answering the bus.
    CtlRun Ctl(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(Environment());
        p.start(QStringLiteral(KX_CTL), args);
        EXPECT_TRUE(p.waitForStarted(5000));
        EXPECT_TRUE(WaitUntil([&] { return p.state() == QProcess::NotRunning; }, 15000))
            << args.join(' ').toStdString();
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    int ModeNamed(const char* name) const {
        const std::vector<LightModeEntry> modes = DeviceAt(KeyboardPlace())->GetLightModes();
        for (const LightModeEntry& m : modes)
            if (m.name == std::string("light_mode_") + name)
                return m.value & 0xFF;
        return -1;
    }
    int StageDpi(int stage) const {
        const std::vector<std::uint8_t> r = MouseRecord();
        const std::size_t at = mrec::kStages + stage * mrec::kStageSize + mrec::kStageXLow;
        return model::DpiOfPosition(Mouse()->Scale(), r[at] | (r[at + 1] << 8));
    }
};

TEST_F(CtlCommandsTest, EachCommandReachesTheDeviceAsThePageWould) {
    ASSERT_EQ(m_wnd->ProfilePanelOf(DeviceAt(KeyboardPlace()))->AddProfile(), ProfileResult::Ok);
    const struct {
        QStringList args;
        std::function<bool()> done;
    } cases[] = {
        {{"light", "set", "keyboard", "mode=breathing"},
         [&] { return KeyboardRecord()[rec::kMode] == ModeNamed("breathing"); }},
        {{"light", "set", "Keyboard", "brightness=1", "speed=3"},
         [&] { return KeyboardRecord()[rec::kBrightness] == 1; }},
        {{"light", "set", QString::number(KeyboardPlace()), "color=#102030"},
         [&] {
             const auto r = KeyboardRecord();
             return r[rec::kRed] == 0x10 && r[rec::kGreen] == 0x20 && r[rec::kBlue] == 0x30 &&
                    r[rec::kMulticolor] == 0;
         }},
        {{"settings", "set", "keyboard", "win-lock", "on"},
         [&] { return KeyboardRecord()[rec::kWinLock] == 1; }},
        {{"settings", "set", "keyboard", "report-rate", "1000Hz"},
         [&] { return KeyboardRecord()[rec::kPollingRate] == 3; }},
        {{"dpi", "set", "mouse", "2", "1600"}, [&] { return StageDpi(2) == 1600; }},
        {{"dpi", "active", "mouse", "2"}, [&] { return MouseRecord()[mrec::kActiveStage] == 2; }},
        {{"profile", "select", "keyboard", "1"},
         [&] { return Properties(KeyboardPlace()).value("ProfileIndex").toInt() == 1; }},
    };
    for (const auto& c : cases) {
        const CtlRun run = Ctl(c.args);
        EXPECT_EQ(run.exitCode, 0)
            << c.args.join(' ').toStdString() << ": " << run.err.toStdString();
        Settle();
        EXPECT_TRUE(c.done()) << c.args.join(' ').toStdString();
    }
    // What the page shows afterwards, as the command reads it.
    const CtlRun dpi = Ctl({"--json", "dpi", "get", "mouse"});
    const QJsonObject o = QJsonDocument::fromJson(dpi.out.toUtf8()).object();
    EXPECT_FALSE(o.isEmpty()) << dpi.out.toStdString();
    EXPECT_NE(dpi.out.indexOf("1600"), -1) << dpi.out.toStdString();
}

TEST_F(CtlCommandsTest, RefusedCommandsSayWhyAndChangeNothing) {
    Settle();
    const std::vector<std::uint8_t> kb = KeyboardRecord();
    const std::vector<std::uint8_t> mouse = MouseRecord();
    const std::string kbProfile = Read(ProfileFile(KeyboardPlace()));
    const std::string mouseProfile = Read(ProfileFile(MousePlace()));
    const struct {
        QStringList args;
        int exit;
        const char* says; // part of the message
    } cases[] = {
        {{"light", "set", "keyboard", "mode=99"}, 1, "mode"},
        {{"light", "set", "keyboard", "mode=sparkle"}, 1, "sparkle"},
        {{"light", "set", "keyboard", "speed=9"}, 1, "speed"},
        {{"light", "set", "keyboard", "color=#12"}, 1, "color"},
        {{"dpi", "set", "mouse", "7", "800"}, 1, "stage"},
        {{"dpi", "set", "mouse", "1", "99999"}, 1, "DPI"},
        {{"dpi", "get", "keyboard"}, 1, "DPI"},
        {{"settings", "set", "keyboard", "sleep", "2min"}, 1, "sleep"},
        {{"settings", "set", "mouse", "win-lock", "on"}, 1, "win-lock"},
        {{"profile", "select", "keyboard", "9"}, 1, "9"},
        {{"info", "42"}, 1, "42"},
        {{"info", "toaster"}, 1, "toaster"},
        {{"light", "set", "keyboard"}, 2, "usage"},
        {{"light", "set", "keyboard", "brightness"}, 2, "brightness"},
        {{"frobnicate"}, 2, "frobnicate"},
    };
    for (const auto& c : cases) {
        const CtlRun run = Ctl(c.args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, c.exit) << what << ": " << run.out.toStdString();
        EXPECT_NE(run.err.indexOf(QLatin1String(c.says), 0, Qt::CaseInsensitive), -1)
            << what << ": " << run.err.toStdString();
    }
    Settle();
    EXPECT_EQ(KeyboardRecord(), kb);
    EXPECT_EQ(MouseRecord(), mouse);
    EXPECT_EQ(Read(ProfileFile(KeyboardPlace())), kbProfile);
    EXPECT_EQ(Read(ProfileFile(MousePlace())), mouseProfile);
}

TEST_F(CtlCommandsTest, ListAsJsonNamesTheDevices) {
    const CtlRun run = Ctl({"--json", "list"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    QStringList types;
    for (const QJsonValue& d : doc.array())
        types << d.toObject().value("type").toString();
    EXPECT_TRUE(types.contains("keyboard") && types.contains("mouse")) << run.out.toStdString();
    const CtlRun text = Ctl({"list"});
    EXPECT_NE(text.out.indexOf("keyboard"), -1);
    EXPECT_NE(text.out.indexOf("wired"), -1);
}

// The rules through kestrelixctl; a rule for this very program (running while
// the test does) holds at once, as the device's ActiveRule says.
TEST_F(CtlCommandsTest, RulesAreListedAddedAndRemovedAndTheActiveOneIsAProperty) {
    ASSERT_EQ(m_wnd->ProfilePanelOf(DeviceAt(KeyboardPlace()))->AddProfile(), ProfileResult::Ok);
    EXPECT_EQ(Properties(KeyboardPlace()).value("ActiveRule").toInt(), -1);
    unsetenv("DISPLAY"); // the running programs, not a focus, are what this test can hold
    const QString self =
        QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").filename().string());
    for (const QStringList& args :
         {QStringList{"rules", "add", "--class", "Painter", "mouse", "profile1"},
          QStringList{"rules", "add", self, "keyboard", "profile2"}}) {
        const CtlRun run = Ctl(args);
        EXPECT_EQ(run.exitCode, 0) << args.join(' ').toStdString() << ": " << run.err.toStdString();
    }
    ASSERT_TRUE(WaitUntil([&] {
        const QVariantMap p = Properties(KeyboardPlace());
        return p.value("ActiveRule").toInt() == 1 && p.value("ProfileIndex").toInt() == 1;
    })) << "the keyboard follows its rule";
    EXPECT_EQ(Properties(MousePlace()).value("ActiveRule").toInt(), -1);

    const CtlRun text = Ctl({"rules", "list"});
    EXPECT_NE(text.out.indexOf("Painter"), -1) << text.out.toStdString();
    EXPECT_NE(text.out.indexOf("class"), -1);
    const CtlRun json = Ctl({"--json", "rules", "list"});
    const QJsonArray rules = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(rules.size(), 2) << json.out.toStdString();
    EXPECT_EQ(rules[1].toObject().value("program").toString(), self);
    EXPECT_EQ(rules[1].toObject().value("profile").toString(), "profile2");

    const struct {
        QStringList args;
        int exit;
        const char* says;
    } refused[] = {
        {{"rules", "add", "x", "toaster", "profile1"}, 1, "toaster"},
        {{"rules", "remove", "5"}, 1, "rule 5"},
        {{"rules", "remove", "five"}, 2, "INDEX"},
        {{"rules", "add", "x"}, 2, "PROGRAM DEVICE PROFILE"},
    };
    for (const auto& c : refused) {
        const CtlRun run = Ctl(c.args);
        EXPECT_EQ(run.exitCode, c.exit) << c.args.join(' ').toStdString();
        EXPECT_NE(run.err.indexOf(QLatin1String(c.says)), -1) << run.err.toStdString();
    }
    EXPECT_EQ(ReadProfileRules(ProfileRulesPath()).rules.size(), 2u) << "refusals change nothing";

    EXPECT_EQ(Ctl({"rules", "remove", "1"}).exitCode, 0);
    ASSERT_TRUE(WaitUntil([&] {
        const QVariantMap p = Properties(KeyboardPlace());
        return p.value("ActiveRule").toInt() == -1 && p.value("ProfileIndex").toInt() == 0;
    })) << "without its rule the keyboard is back on the chosen profile";
    const std::vector<ProfileRule> left = ReadProfileRules(ProfileRulesPath()).rules;
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].program, "Painter");
}

TEST_F(CtlCommandsTest, WatchPrintsWhatTheDevicesDoThemselves) {
    QProcess watch;
    watch.setProcessEnvironment(Environment());
    watch.start(QStringLiteral(KX_CTL), {"watch"});
    ASSERT_TRUE(watch.waitForStarted(5000));
    QString seen;
    const auto saw = [&](const QString& line) {
        seen += QString::fromUtf8(watch.readAllStandardOutput());
        return seen.contains(line);
    };
    // Give it time to subscribe: a change made by the command itself shows it listens.
    int level = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            level = level == 1 ? 2 : 1;
            Device(KeyboardPlace(), "SetLight", {QVariantMap{{"brightness", level}}});
            return saw("keyboard Brightness");
        },
        8000))
        << seen.toStdString();

    const std::optional<std::uint16_t> event = m_kb.core->SelectProfile(2, std::nullopt);
    ASSERT_TRUE(event);
    m_kb.firmware->SendEvent(*event);
    EXPECT_TRUE(WaitUntil([&] { return saw("keyboard OnboardProfile 2"); }, 5000))
        << seen.toStdString();
    m_mouse.core->SetPowerByte(proto::kPowerCharge, 42);
    DeviceAt(MousePlace())->SetWindowHidden(false);
    DeviceAt(MousePlace())->RefreshPowerStatus(); // as the power timer does
    EXPECT_TRUE(WaitUntil([&] { return saw("mouse Battery 42"); }, 5000)) << seen.toStdString();
    watch.kill();
    watch.waitForFinished(2000);
}

// Runs `act` once, queued behind the first call the watched object receives:
// whatever the caller asks next reaches the program after it.
class AfterFirstCall : public QObject {
public:
    AfterFirstCall(QObject* watched, std::function<void()> act) : m_act(std::move(act)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // A bus call reaches an object of the UI thread as a queued meta call.
        if (event->type() == QEvent::MetaCall && m_act)
            QMetaObject::invokeMethod(this, std::exchange(m_act, {}), Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void()> m_act;
};

// A device unplugged between kestrelixctl's list and its reading of that
// device's properties: its object already gone, or still there for a moment
// but no longer showing a device. The device is left out; nothing fails. The
// window's devices are published a second time on a bus of the test's own,
// and the device goes the moment that list call arrives.
TEST_F(CtlCommandsTest, ADeviceLeavingAfterTheListIsLeftOut) {
    PrivateBus second;
    if (second.Address().empty())
        GTEST_SKIP() << second.Why();
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(second.Address()),
                                                        QStringLiteral("kx-api-race"));
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(bus.interface()->registerService(QLatin1String(kBusService)).isValid());
    QProcessEnvironment env = Environment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QString::fromStdString(second.Address()));

    const int kb = KeyboardPlace();
    const int mouse = MousePlace();
    const struct {
        QStringList args;
        int leaving;
        bool objectGone; // else the object stays until the next sync
        int exit;
        QStringList shown, notShown;
        int listed; // devices in the list printed, -1: no list
    } cases[] = {
        {{"list"}, mouse, true, 0, {"keyboard"}, {"mouse"}, 1},
        {{"list"}, mouse, false, 0, {"keyboard"}, {"mouse"}, 1},
        {{"--json", "list"}, kb, true, 0, {"\"mouse\""}, {"keyboard"}, 1},
        {{"--json", "list"}, kb, false, 0, {"\"mouse\""}, {"keyboard"}, 1},
        {{"info", "keyboard"}, mouse, true, 0, {"keyboard"}, {"mouse"}, -1},
        {{"info", "mouse"}, mouse, false, 1, {}, {"keyboard"}, -1},
    };
    for (const auto& c : cases) {
        const std::string what =
            c.args.join(' ').toStdString() + (c.objectGone ? ", object gone" : ", object left");
        std::optional<api::DeviceBus> published;
        published.emplace(*m_wnd, bus);
        ASSERT_TRUE(published->IsPublished());
        QObject* list = bus.objectRegisteredAt(QLatin1String(kDevicesPath));
        ASSERT_NE(list, nullptr);
        AfterFirstCall race(list, [&] {
            m_wnd->ShowEntry(c.leaving, false, false);
            if (c.objectGone)
                published->Sync();
        });
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KX_CTL), c.args);
        ASSERT_TRUE(p.waitForStarted(5000));
        ASSERT_TRUE(WaitUntil([&] { return p.state() == QProcess::NotRunning; }, 15000)) << what;
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_FALSE(DeviceAt(c.leaving) && m_wnd->Entry(c.leaving)->IsShown())
            << what << ": the device did not leave";
        EXPECT_EQ(p.exitCode(), c.exit) << what << ": " << err.toStdString();
        EXPECT_EQ(err.indexOf("No such object"), -1) << what << ": " << err.toStdString();
        for (const QString& text : c.shown)
            EXPECT_NE(out.indexOf(text), -1) << what << ": " << out.toStdString();
        for (const QString& text : c.notShown)
            EXPECT_EQ(out.indexOf(text), -1) << what << ": " << out.toStdString();
        if (c.listed >= 0 && c.args.contains("--json")) {
            EXPECT_EQ(QJsonDocument::fromJson(out.toUtf8()).array().size(), c.listed)
                << what << ": " << out.toStdString();
        } else if (c.listed >= 0) { // a heading, then a line per device
            EXPECT_EQ(out.trimmed().split('\n').size(), c.listed + 1)
                << what << ": " << out.toStdString();
        }
        published.reset();
        m_wnd->ShowEntry(c.leaving, true, false);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("kx-api-race"));
}

} // namespace
} // namespace kx::test
