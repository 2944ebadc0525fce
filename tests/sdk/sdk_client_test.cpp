// The program with the four emulated devices and its SDK server on loopback,
// driven by the npm client openrgb-sdk as a third-party tool drives it.
#include "../mainwnd/main_wnd_fixture.h"

#include "app/sdk_bridge.h"
#include "device/protocol/protocol_defs.h"
#include "firmware/keyboard/keyboard_core.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace kx::test {
namespace {

using Clock = std::chrono::steady_clock;

// The client package, installed beside the build once; empty with the reason when it cannot be.
std::string ClientPackage(std::string* why) {
    const std::string dir = KX_NPM_DIR;
    if (std::filesystem::exists(dir + "/node_modules/openrgb-sdk/package.json"))
        return dir;
    QProcess npm;
    npm.start(QStringLiteral("npm"),
              {QStringLiteral("install"), QStringLiteral("--no-audit"), QStringLiteral("--no-fund"),
               QStringLiteral("--prefix"), QString::fromStdString(dir),
               QStringLiteral("openrgb-sdk@0.6.0")});
    if (!npm.waitForFinished(120000) || npm.exitCode() != 0) {
        *why = "npm cannot install openrgb-sdk: " + npm.readAllStandardError().toStdString() +
               npm.errorString().toStdString();
        return {};
    }
    return dir;
}

class SdkClientTest : public MainWndTest {
protected:
    void SetUp() override {
        m_package = ClientPackage(&m_why);
        if (m_package.empty())
            GTEST_SKIP() << m_why;
        m_kb = Emulate(emu::DeviceModel::Keyboard);
        m_mouse = Emulate(emu::DeviceModel::Mouse);
        m_pad = Emulate(emu::DeviceModel::MousePad);
        m_headset = Emulate(emu::DeviceModel::Headset);
        m_kb.firmware->SetTrace(
            [this](const std::string&, emu::TraceKind kind, const proto::Frame& f) {
                if (kind == emu::TraceKind::Request &&
                    f[proto::kOffCommand] == proto::kCmdStreamLiveColors &&
                    f[proto::kOffOffsetLow] == 0 && f[proto::kOffOffsetHigh] == 0) {
                    std::lock_guard lock(m_mutex);
                    m_frames.push_back(Clock::now());
                }
            });
        ASSERT_TRUE(WaitUntil([this] { return m_wnd->ConnectedDevices().size() == 4; }, 20000));
        sdk::ServerOptions o;
        o.port = 0;
        std::string why;
        ASSERT_TRUE(m_wnd->StartSdkServer(o, &why)) << why;
    }

    // Runs the client to its end, the window going on meanwhile.
    QJsonObject Client(const QStringList& args, QProcess* keep = nullptr) {
        QProcess own;
        QProcess& node = keep ? *keep : own;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NODE_PATH"),
                   QString::fromStdString(m_package + "/node_modules"));
        node.setProcessEnvironment(env);
        node.start(QStringLiteral("node"), QStringList{QStringLiteral(KX_CLIENT_SCRIPT),
                                                       QString::number(m_wnd->SdkPort())} +
                                               args);
        EXPECT_TRUE(WaitUntil([&] { return node.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
        const QList<QByteArray> lines = node.readAllStandardOutput().trimmed().split('\n');
        return QJsonDocument::fromJson(lines.last()).object();
    }

    // The keyboard's place in the client's list.
    QString KeyboardIndex() {
        const QJsonArray devices =
            Client({QStringLiteral("list")})[QStringLiteral("devices")].toArray();
        for (int i = 0; i < devices.size(); ++i)
            if (devices[i][QStringLiteral("type")].toInt() == 5)
                return QString::number(i);
        ADD_FAILURE() << "no keyboard listed";
        return QStringLiteral("0");
    }

    std::string m_package, m_why;
    EmulatedDevice m_kb, m_mouse, m_pad, m_headset;
    std::mutex m_mutex;
    std::vector<Clock::time_point> m_frames;
};

TEST_F(SdkClientTest, ListsTheFourDevicesWithTheirZonesAndLeds) {
    const QJsonArray devices =
        Client({QStringLiteral("list")})[QStringLiteral("devices")].toArray();
    ASSERT_EQ(devices.size(), 4);
    std::map<int, QJsonObject> byType;
    for (const auto& d : devices) {
        byType[d[QStringLiteral("type")].toInt()] = d.toObject();
        EXPECT_EQ(d[QStringLiteral("vendor")].toString(), QStringLiteral("Kestrelix"));
        EXPECT_EQ(d[QStringLiteral("modes")].toArray().first().toString(),
                  QStringLiteral("Direct"));
        EXPECT_GT(d[QStringLiteral("modes")].toArray().size(), 2);
        const QJsonArray zones = d[QStringLiteral("zones")].toArray();
        ASSERT_EQ(zones.size(), 1);
        EXPECT_EQ(zones[0][QStringLiteral("leds")].toInt(), d[QStringLiteral("leds")].toInt());
    }
    ASSERT_EQ(byType.size(), 4u); // keyboard, mouse, mouse mat, headset
    const QJsonObject kb = byType[5];
    const QJsonObject zone = kb[QStringLiteral("zones")].toArray()[0].toObject();
    EXPECT_EQ(zone[QStringLiteral("type")].toInt(), 2); // a matrix
    int leds = 0; // the keys of the picture the keyboard gave an LED
    for (int p = 0; p < Keyboard()->GetLightCount(); ++p)
        leds += Keyboard()->LightButton(p) && Keyboard()->LightReachesDevice(p);
    EXPECT_EQ(kb[QStringLiteral("leds")].toInt(), leds);
    EXPECT_GT(leds, 80);
    const QJsonArray matrix = zone[QStringLiteral("matrix")].toArray();
    EXPECT_EQ(matrix[0].toInt(), 6); // the picture's six rows
    EXPECT_GE(matrix[1].toInt(), 21);
    EXPECT_EQ(byType[7][QStringLiteral("zones")].toArray()[0][QStringLiteral("name")].toString(),
              QStringLiteral("Rim"));
}

TEST_F(SdkClientTest, AModeSetByTheClientReachesTheKeyboardsRecord) {
    const std::vector<LightModeEntry> modes = Keyboard()->GetLightModes();
    std::size_t wave = 1; // the first offered mode after Direct
    while (wave < modes.size() && !modes[wave].visible)
        ++wave;
    ASSERT_LT(wave, modes.size());
    const QString name = m_wnd->GetPaintManager().GetText(QString::fromStdString(modes[wave].name));
    Client({QStringLiteral("mode"), KeyboardIndex(), name});
    ASSERT_TRUE(WaitUntil([&] { return Keyboard()->GetLightSettingRecord().mode == wave; }));
    Settle();
    // The onboard record the program writes (record 0) carries the mode's value.
    const std::vector<uint8_t> profile = m_kb.core->Area(emu::MemoryArea::Profile);
    EXPECT_EQ(profile[emu::kRecordModeByte], modes[wave].value);
    const LightSetting light = Keyboard()->GetLightSettingRecord();
    EXPECT_EQ(light.speed, 3);
    EXPECT_EQ(light.brightness, 4);
    EXPECT_EQ(light.blue, 0xFF);
}

TEST_F(SdkClientTest, DirectColoursReachTheKeyboardAsLiveFramesAtItsCadence) {
    Client({QStringLiteral("stream"), KeyboardIndex(), QStringLiteral("60")});
    Settle();
    std::vector<Clock::time_point> frames;
    {
        std::lock_guard lock(m_mutex);
        frames = m_frames;
    }
    // 60 frames at 60 a second; a busy machine delays the client and merges
    // some, but the stream must not stall, nor outrun the keyboard's cadence.
    ASSERT_GE(frames.size(), 20u);
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_GE(frames[i] - frames[i - 1], std::chrono::milliseconds(9)) << i;
    const std::vector<uint8_t> frame = m_kb.core->Area(emu::MemoryArea::Frame);
    // Green and blue of the first LED, at full alpha (the frame scales by alpha / 256).
    EXPECT_EQ(frame[1], 0x40 * 255 / 256);
    EXPECT_EQ(frame[2], 0x20 * 255 / 256);
    EXPECT_TRUE(Keyboard()->IsExternallyDriven());
}

TEST_F(SdkClientTest, TheClientSeesTheListChangeWhenADeviceIsUnplugged) {
    QProcess watcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), QString::fromStdString(m_package + "/node_modules"));
    watcher.setProcessEnvironment(env);
    watcher.start(QStringLiteral("node"),
                  {QStringLiteral(KX_CLIENT_SCRIPT), QString::number(m_wnd->SdkPort()),
                   QStringLiteral("watch")});
    ASSERT_TRUE(WaitUntil([&] { return watcher.canReadLine(); }, 10000));
    m_pad.device->Unplug();
    ASSERT_TRUE(WaitUntil([&] { return watcher.state() == QProcess::NotRunning; }, 15000));
    const QJsonObject out =
        QJsonDocument::fromJson(watcher.readAllStandardOutput().trimmed().split('\n').last())
            .object();
    EXPECT_EQ(out[QStringLiteral("before")].toInt(), 4);
    EXPECT_EQ(out[QStringLiteral("after")].toInt(), 3);
    EXPECT_TRUE(out[QStringLiteral("notice")].toBool());
}

} // namespace
} // namespace kx::test
