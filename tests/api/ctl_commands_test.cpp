// kestrelixctl against the running window: each command changes the emulated
// device as the page's control would, a refused one changes nothing and says
// why, and watch follows what the devices do themselves.
#include "device_api_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

} // namespace
} // namespace kx::test
