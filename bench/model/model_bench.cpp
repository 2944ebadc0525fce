// What the keyboard preview costs the CPU: one step of the heaviest modes
// (the ripples, the scripted show, the custom effect player) with the
// per-lamp overlays, and one full push of a music mode — painting the key
// picture and streaming the live frame to the emulated keyboard. Prints the
// push as a share of one core at 100 pushes per second (target below 2 %).
#include "device/access/supported_devices.h"
#include "device/model/base/custom_effect_player.h"
#include "device/model/base/device_key_button.h"
#include "device/model/base/light_overlays.h"
#include "device/model/base/preview_schedule.h"
#include "device/model/base/select_panel.h"
#include "device/model/keyboard/corvanta_keyboard_device.h"
#include "device/model/keyboard/keyboard_light_modes.h"
#include "firmware/device_firmware.h"
#include "firmware/firmware_factory.h"
#include "platform/app_paths.h"
#include "platform/hid/vhid_backend.h"
#include "ui/kx_ui.h"
#include "virtual_device.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace {

using namespace kx;
using namespace kx::model;

constexpr double kPushPeriodNs = 10e6;    // 100 pushes per second on the wired link
constexpr int kMousePushesPerSecond = 30; // the mouse page's push, every 33 ms

LightSetting Setting(std::uint8_t mode) {
    LightSetting s;
    s.mode = mode;
    s.brightness = 4;
    s.speed = 4;
    s.direction = 1;
    s.multicolor = 1;
    return s;
}

// Every lamp has an overlay, of every type in turn: the most the pass can do.
LightOverlays FullOverlays() {
    std::vector<LightSetting> list(kLightPositions);
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i] = Setting(static_cast<std::uint8_t>(i % 5));
        list[i].valid = 1;
    }
    LightOverlays o;
    RestartOverlays(o, list);
    return o;
}

void BM_ModeStep(benchmark::State& state) {
    const auto mode = static_cast<std::uint8_t>(state.range(0));
    KeyboardLightState st;
    Levels levels{};
    std::vector<PerKeyColor> out(kLightPositions);
    LightOverlays overlays = FullOverlays();
    PrepareMode(mode, st, levels);
    const LightSetting s = Setting(mode);
    int i = 0;
    std::uint64_t now = 0;
    for (auto _ : state) {
        if (++i % 8 == 0) // a key press every few steps keeps the ripples running
            StartKeyPress(mode, st, levels, static_cast<std::uint8_t>(i % 126), 1);
        RunKeyboardStep(mode, st, levels, s, out);
        ApplyOverlays(overlays, now += 10, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ModeStep)->Arg(6)->Arg(8)->Arg(13)->Arg(24)->Arg(1);

void BM_CustomPlayerStep(benchmark::State& state) {
    std::vector<LightEffectStep> steps;
    for (std::uint8_t m : {0, 1, 2, 4, 5}) {
        LightEffectStep e;
        e.mode = m;
        e.brightness = 4;
        e.speed = 4;
        e.multicolor = 1;
        e.time = 50;
        steps.push_back(e);
    }
    CustomPlayerState st;
    std::vector<PerKeyColor> out(kLightPositions);
    LightOverlays overlays = FullOverlays();
    std::uint64_t now = 0;
    for (auto _ : state) {
        PlayCustomEffect(st, steps, now += 1, out);
        ApplyOverlays(overlays, now, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CustomPlayerStep);

// The keyboard page built from the skin, connected to the emulated keyboard
// over a private bus, in music mode 30.
struct Page {
    std::string dir;
    std::unique_ptr<emu::BusServer> bus;
    hid::HidSystem system;
    std::unique_ptr<emu::VirtualDevice> keyboard;
    ui::CResourceContext ctx;
    QWidget host;
    std::unique_ptr<ui::CPaintManagerUI> pm;
    CCorvantaKeyboardDevice* page = nullptr;

    Page() {
        std::string templ = (std::filesystem::temp_directory_path() / "kxbench.XXXXXX").string();
        dir = mkdtemp(templ.data()) ? templ : std::string();
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        bus = std::make_unique<emu::BusServer>(dir + "/bus");
        system.Add(std::make_unique<hid::VirtualBusBackend>(dir + "/bus"));
        keyboard = std::make_unique<emu::VirtualDevice>(*bus, emu::DeviceModel::Keyboard, "kb");
        keyboard->SetFirmware(emu::CreateFirmware(*keyboard));

        ctx.SetResourcePath(QString::fromStdString((paths::ProgramFolder() / "skin").string()));
        ctx.Factory().RegistControl("CCorvantaKeyboardDeviceUI",
                                    [] { return new CCorvantaKeyboardDevice(); });
        ctx.Factory().RegistControl("CDeviceKeyButtonUI", [] { return new CDeviceKeyButtonUI(); });
        ctx.Factory().RegistControl("CSelectPanelUI", [] { return new CSelectPanelUI(); });
        pm = std::make_unique<ui::CPaintManagerUI>(&ctx);
        pm->Init(&host);
        const DeviceLayoutRow& layout = DeviceLayouts()[kx::kPageKeyboard];
        ui::CDialogBuilder builder;
        ui::CControlUI* root = builder.Create(layout.deviceLayout, nullptr, pm.get());
        pm->AttachDialog(root);
        page = dynamic_cast<CCorvantaKeyboardDevice*>(root);
        if (!page)
            return;
        page->SetHidSystem(system);
        page->SetLayoutPath(layout.deviceLayout);
        page->SetKeyCount(layout.keyCount);
        page->SetLightCount(layout.lightCount);
        page->SetFamilyName("keyboard");
        page->SetIdentity(SupportedDevices()[0]);
        page->BuildPage();
        if (!page->OpenCommand(keyboard->CommandCollection()->Path(), proto::kLinkWired))
            page = nullptr;
    }
    ~Page() {
        if (page)
            page->StopThreads();
        pm.reset();
        keyboard.reset();
        bus.reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_PushPreviewStreaming(benchmark::State& state) {
    Page p;
    if (!p.page) {
        state.SkipWithError("keyboard page not built");
        return;
    }
    p.page->OnConnected();
    if (!p.page->WaitForCommands()) { // the connect reads the key tables the frame is laid out by
        state.SkipWithError("the keyboard did not connect");
        return;
    }
    p.page->StopThreads(); // the benchmark steps the preview itself
    LightSetting s = p.page->GetLightSetting();
    s.mode = lightmode::kMusicColor;
    s.brightness = 4;
    p.page->Profile().WriteLightInfo(s);
    p.page->ApplyLightSettings();
    p.page->SelectFunctionTab(1);
    for (int i = 0; i < 170; ++i)
        p.page->SetPreviewColor(i, {static_cast<std::uint8_t>(i), 128, 255, 255});
    // CPU time of this thread: the frame waits for the keyboard's replies, which
    // costs wall time but not the program's CPU. A step that changes the colours,
    // then what the preview thread and the push do with them: the live frame
    // streamed to the keyboard and the key picture painted.
    auto* firmware = dynamic_cast<emu::DeviceFirmware*>(p.keyboard->GetFirmware());
    const std::uint64_t framesBefore = firmware->RequestCount(proto::kCmdStreamLiveColors, true);
    std::int64_t iterations = 0;
    for (auto _ : state) {
        p.page->RunPreviewStep(6);
        p.page->ApplyLightOverlays();
        if (p.page->StreamLiveFrame() != proto::kResultOk) {
            state.SkipWithError("the keyboard did not take a live frame");
            return;
        }
        p.page->PushPreview();
        ++iterations;
    }
    const std::uint64_t frames =
        firmware->RequestCount(proto::kCmdStreamLiveColors, true) - framesBefore;
    if (frames != static_cast<std::uint64_t>(iterations))
        state.SkipWithError(("the keyboard got " + std::to_string(frames) + " frames of " +
                             std::to_string(iterations))
                                .c_str());
}
BENCHMARK(BM_PushPreviewStreaming)->Unit(benchmark::kMicrosecond);

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred)
                m_cpuNs[run.benchmark_name()] =
                    run.GetAdjustedCPUTime() * (run.time_unit == benchmark::kMicrosecond   ? 1e3
                                                : run.time_unit == benchmark::kMillisecond ? 1e6
                                                                                           : 1.0);
    }
    void Summary() const {
        for (const auto& [name, ns] : m_cpuNs)
            std::printf("%s: %.2f %% of the 10 ms push period\n", name.c_str(),
                        100.0 * ns / kPushPeriodNs);
        if (auto it = m_cpuNs.find("BM_PushPreviewStreaming"); it != m_cpuNs.end())
            std::printf("keyboard at 100 pushes/s (step + overlays + push + stream): %.2f %% of "
                        "one core (target < 2 %%)\n",
                        100.0 * it->second / kPushPeriodNs);
        // Each run of the mouse page is one second of the program's CPU,
        // painting included; the step and push alone are scaled to the push rate.
        for (const auto& [name, ns] : m_cpuNs)
            if (name.rfind("BM_MouseLive/", 0) == 0)
                std::printf("mouse page shown and painted, %s: %.2f %% of one core\n", name.c_str(),
                            100.0 * ns / 1e9);
            else if (name.rfind("BM_MouseStepPush/", 0) == 0)
                std::printf("mouse step + push at %d pushes/s, %s: %.3f %% of one core (target "
                            "< 1 %%)\n",
                            kMousePushesPerSecond, name.c_str(),
                            100.0 * ns * kMousePushesPerSecond / 1e9);
    }

private:
    std::map<std::string, double> m_cpuNs;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Summary();
    benchmark::Shutdown();
    return 0;
}
