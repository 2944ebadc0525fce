// The screen cast backend on a real Wayland desktop: sway headless with the
// desktop portal, PipeWire and WirePlumber on a private bus, its output filled
// by swaybg. Also the frame sampling on its own and the choice of backend.
#include "colour_source.h"
#include "platform/debug_out.h"
#include "platform/screen/pipewire_frames.h"
#include "platform/screen/portal_screencast.h"
#include "support/portal_desktop.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <spa/param/video/raw.h>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>

namespace kx::audio {
namespace {

class Received {
public:
    void Add(const ScreenColours& c) {
        std::lock_guard lock(m_mutex);
        m_last = c;
        ++m_count;
        m_changed.notify_all();
    }
    // True once the last pass reported `want` within `ms`.
    bool Shows(const ScreenColours& want, int ms) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms),
                                  [&] { return m_count > 0 && m_last == want; });
    }
    ScreenColours Last() {
        std::lock_guard lock(m_mutex);
        return m_last;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    ScreenColours m_last{};
    int m_count = 0;
};

std::string Text(const ScreenColours& c) {
    std::string s;
    for (int v : c)
        s += std::to_string(v) + " ";
    return s;
}

// Each layout a cast may carry, a frame of one colour with a padded stride:
// the colour back with deviation 0.
TEST(ScreenCastFrames, EachLayoutGivesItsColourWithoutDeviation) {
    struct Case {
        uint32_t format;
        uint8_t bytes[4]; // one pixel in memory order
    };
    const Case cases[] = {
        {SPA_VIDEO_FORMAT_BGRx, {0x30, 0x20, 0x10, 0}},
        {SPA_VIDEO_FORMAT_BGRA, {0x30, 0x20, 0x10, 9}},
        {SPA_VIDEO_FORMAT_RGBx, {0x10, 0x20, 0x30, 0}},
        {SPA_VIDEO_FORMAT_RGBA, {0x10, 0x20, 0x30, 9}},
        {SPA_VIDEO_FORMAT_xRGB, {0, 0x10, 0x20, 0x30}},
        {SPA_VIDEO_FORMAT_ARGB, {9, 0x10, 0x20, 0x30}},
        {SPA_VIDEO_FORMAT_xBGR, {0, 0x30, 0x20, 0x10}},
        {SPA_VIDEO_FORMAT_ABGR, {9, 0x30, 0x20, 0x10}},
    };
    const int width = 64, height = 40, stride = width * 4 + 16;
    for (const Case& c : cases) {
        std::vector<uint8_t> frame(static_cast<size_t>(stride) * height, 0xEE);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                std::memcpy(&frame[static_cast<size_t>(y) * stride + x * 4], c.bytes, 4);
        ScreenColours got{};
        ASSERT_TRUE(SampleFrame(frame.data(), frame.size(), width, height, stride,
                                LayoutOfVideoFormat(c.format), got))
            << c.format;
        EXPECT_EQ(got, (ScreenColours{0x10, 0x20, 0x30, 0, 0, 0})) << c.format << ": " << Text(got);
    }
}

// A frame shorter than its size says, an unknown layout or a stride below the
// width are refused rather than read past their end.
TEST(ScreenCastFrames, FramesThatDoNotHoldTheGridAreRefused) {
    std::vector<uint8_t> frame(64 * 4 * 40, 0);
    ScreenColours got{};
    const PixelLayout bgrx = LayoutOfVideoFormat(SPA_VIDEO_FORMAT_BGRx);
    EXPECT_TRUE(SampleFrame(frame.data(), frame.size(), 64, 40, 256, bgrx, got));
    EXPECT_FALSE(SampleFrame(frame.data(), frame.size() / 2, 64, 40, 256, bgrx, got));
    EXPECT_FALSE(SampleFrame(frame.data(), frame.size(), 64, 40, 100, bgrx, got));
    EXPECT_FALSE(SampleFrame(frame.data(), frame.size(), 64, 40, 256,
                             LayoutOfVideoFormat(SPA_VIDEO_FORMAT_I420), got));
    EXPECT_FALSE(SampleFrame(nullptr, 0, 64, 40, 256, bgrx, got));
}

// The session decides the backend, and the debug output names it.
TEST(ScreenSourceChoice, TheSessionTypeChoosesTheBackend) {
    struct Case {
        const char* type;
        const char* display;
        SessionKind kind;
    };
    const Case cases[] = {{"wayland", nullptr, SessionKind::Wayland},
                          {"x11", "wayland-0", SessionKind::X11},
                          {nullptr, "wayland-0", SessionKind::Wayland},
                          {"", "", SessionKind::X11},
                          {nullptr, nullptr, SessionKind::X11}};
    for (const Case& c : cases)
        EXPECT_EQ(SessionFrom(c.type, c.display), c.kind)
            << (c.type ? c.type : "-") << " " << (c.display ? c.display : "-");
    std::vector<std::string> lines;
    DebugOut::SetCapture([&](std::string_view l) { lines.emplace_back(l); });
    EXPECT_STREQ(MakeScreenSource(
                     SessionKind::Wayland, [](const ScreenColours&) {}, "/nonexistent")
                     ->Name(),
                 "screencast portal");
    EXPECT_STREQ(MakeScreenSource(
                     SessionKind::X11, [](const ScreenColours&) {}, "")
                     ->Name(),
                 "x11");
    DebugOut::SetCapture(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"screen sampler: screencast portal backend",
                                               "screen sampler: x11 backend"}));
}

// A DRM render node: where the wlroots portal has one, it can cast.
bool HasRenderNode() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0)
            return true;
    return false;
}

constexpr const char* kNoRenderNode =
    "no DRM render node: xdg-desktop-portal-wlr 0.7 starts a cast only when the compositor "
    "offers a GPU (DMA-BUF) buffer format, and sway on the pixman renderer offers none";

class ScreenCastPortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_desktop = std::make_unique<test::PortalDesktop>("#3366cc");
        if (!m_desktop->Ready())
            GTEST_SKIP() << m_desktop->Why();
        for (const auto& [k, v] : m_desktop->Env())
            setenv(k.c_str(), v.c_str(), 1);
    }
    std::unique_ptr<test::PortalDesktop> m_desktop;
    test::TempDir m_config;
};

// The output's colour arrives with deviation 0, and a new colour on the
// output follows within a second; the restore token the portal hands back is
// kept for the user alone, and a second start with it casts again.
TEST_F(ScreenCastPortalTest, TheCastFollowsTheOutputsColourAndKeepsItsToken) {
    if (!HasRenderNode())
        GTEST_SKIP() << kNoRenderNode;
    const std::filesystem::path token = m_config / "ScreenCastToken";
    Received got;
    {
        PortalScreenCast cast([&](const ScreenColours& c) { got.Add(c); }, token);
        ASSERT_TRUE(cast.Start());
        ASSERT_TRUE(got.Shows({0x33, 0x66, 0xcc, 0, 0, 0}, 10000))
            << Text(got.Last()) << cast.LastEnd() << m_desktop->Logs();
        m_desktop->SetColour("#d04010");
        EXPECT_TRUE(got.Shows({0xd0, 0x40, 0x10, 0, 0, 0}, 1000)) << Text(got.Last());
        EXPECT_TRUE(cast.Running());
        cast.Stop();
        EXPECT_FALSE(cast.Running());
    }
    struct stat st {};
    ASSERT_EQ(stat(token.c_str(), &st), 0) << "no restore token kept";
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(token);
    const std::string first((std::istreambuf_iterator<char>(in)), {});

    m_desktop->SetColour("#20a040");
    PortalScreenCast again([&](const ScreenColours& c) { got.Add(c); }, token);
    ASSERT_TRUE(again.Start());
    EXPECT_TRUE(got.Shows({0x20, 0xa0, 0x40, 0, 0, 0}, 10000)) << again.LastEnd();
    again.Stop();
    std::ifstream in2(token);
    const std::string second((std::istreambuf_iterator<char>(in2)), {});
    EXPECT_FALSE(second.empty());
    EXPECT_NE(first, second) << "a used token is replaced by the portal's new one";
}

// Where the portal cannot cast (it answers Start with a failure), the cast
// ends by itself, says why, delivers nothing and keeps no token.
TEST_F(ScreenCastPortalTest, AStartThePortalRefusesEndsTheCast) {
    if (HasRenderNode())
        GTEST_SKIP() << "the portal casts here; the colour test covers it";
    const std::filesystem::path token = m_config / "ScreenCastToken";
    Received got;
    PortalScreenCast cast([&](const ScreenColours& c) { got.Add(c); }, token);
    ASSERT_TRUE(cast.Start());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (cast.Running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(cast.Running());
    EXPECT_EQ(cast.LastEnd(), "the screen cast did not start");
    EXPECT_NE(m_desktop->PortalLog().find("start method invoked"), std::string::npos)
        << "the portal never saw the Start" << m_desktop->Logs();
    EXPECT_FALSE(got.Shows({0x33, 0x66, 0xcc, 0, 0, 0}, 0));
    EXPECT_FALSE(std::filesystem::exists(token));
    EXPECT_TRUE(cast.Start()) << "not refused by the user: a later start asks again";
    cast.Stop();
}

// The frames of a screen cast's stream, as the portal hands them over: a
// PipeWire remote and a node, here a video source of one colour on the
// session's PipeWire, linked by WirePlumber. Its colour arrives with
// deviation 0, a new colour follows within a second, and a stop ends it.
TEST_F(ScreenCastPortalTest, TheStreamsFramesGiveItsColourAndFollowIt) {
    test::ColourSource source(0x3366cc);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!source.Node() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(source.Node(), 0u) << "the test's source did not reach PipeWire";
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string path = m_desktop->Env().at("XDG_RUNTIME_DIR") + "/pipewire-0";
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    Received got;
    std::string ended = "running";
    std::jthread follower([&](std::stop_token stop) {
        ended = FollowScreenCast(fd, source.Node(), stop, PortalScreenCast::kPassInterval,
                                 [&](const ScreenColours& c) { got.Add(c); });
    });
    EXPECT_TRUE(got.Shows({0x33, 0x66, 0xcc, 0, 0, 0}, 5000))
        << Text(got.Last()) << m_desktop->Logs();
    source.SetColour(0xd04010);
    EXPECT_TRUE(got.Shows({0xd0, 0x40, 0x10, 0, 0, 0}, 1000)) << Text(got.Last());
    follower.request_stop();
    follower.join();
    EXPECT_EQ(ended, "");
}

} // namespace
} // namespace kx::audio
