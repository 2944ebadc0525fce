// What the mouse page costs the CPU while it is shown: the page built from
// the skin and connected to the emulated mouse, its preview running as in
// the program. In the music mode the preview thread also streams the live
// frame (every 10 ms on the wired link); the ring is painted at most 30 times
// a second. The summary gives each mode as a share of one core (target
// below 1 %).
#include "device/access/supported_devices.h"
#include "device/model/base/device_key_button.h"
#include "device/model/base/select_panel.h"
#include "device/model/mouse/corvanta_mouse_device.h"
#include "firmware/firmware_factory.h"
#include "platform/app_paths.h"
#include "platform/hid/vhid_backend.h"
#include "ui/kx_ui.h"
#include "virtual_device.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

namespace {

using namespace kx;
using namespace kx::model;

// The emulated mouse in a process of its own, so the process CPU measured
// below is the program's alone.
struct EmulatedMouseProcess {
    pid_t pid = -1;
    int hold = -1; // closed to let the child go
    std::string commandPath;

    explicit EmulatedMouseProcess(const std::string& busDir) {
        int path[2], release[2];
        if (pipe(path) != 0 || pipe(release) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(path[0]);
            close(release[1]);
            {
                emu::BusServer bus(busDir);
                emu::VirtualDevice mouse(bus, emu::DeviceModel::Mouse, "ms");
                mouse.SetFirmware(emu::CreateFirmware(mouse));
                const std::string p = mouse.CommandCollection()->Path() + "\n";
                if (write(path[1], p.data(), p.size()) != static_cast<ssize_t>(p.size()))
                    _exit(1);
                char c;
                while (read(release[0], &c, 1) > 0) {
                }
            }
            _exit(0);
        }
        close(path[1]);
        close(release[0]);
        hold = release[1];
        char c;
        while (read(path[0], &c, 1) == 1 && c != '\n')
            commandPath += c;
        close(path[0]);
    }
    ~EmulatedMouseProcess() {
        if (hold >= 0)
            close(hold);
        if (pid > 0)
            waitpid(pid, nullptr, 0);
    }
};

struct MousePage {
    std::string dir;
    std::unique_ptr<EmulatedMouseProcess> mouse;
    hid::HidSystem system;
    ui::CResourceContext ctx;
    QWidget host;
    std::unique_ptr<ui::CPaintManagerUI> pm;
    CCorvantaMouseDevice* page = nullptr;

    MousePage() {
        std::string templ = (std::filesystem::temp_directory_path() / "kxbench.XXXXXX").string();
        dir = mkdtemp(templ.data()) ? templ : std::string();
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        mouse = std::make_unique<EmulatedMouseProcess>(dir + "/bus");
        system.Add(std::make_unique<hid::VirtualBusBackend>(dir + "/bus"));

        ctx.SetResourcePath(QString::fromStdString((paths::ProgramFolder() / "skin").string()));
        ctx.Factory().RegistControl("CCorvantaMouseDeviceUI",
                                    [] { return new CCorvantaMouseDevice(); });
        ctx.Factory().RegistControl("CDeviceKeyButtonUI", [] { return new CDeviceKeyButtonUI(); });
        ctx.Factory().RegistControl("CSelectPanelUI", [] { return new CSelectPanelUI(); });
        pm = std::make_unique<ui::CPaintManagerUI>(&ctx);
        pm->Init(&host);
        const DeviceLayoutRow& layout = DeviceLayouts()[kx::kPageMouse];
        ui::CDialogBuilder builder;
        ui::CControlUI* root = builder.Create(layout.deviceLayout, nullptr, pm.get());
        pm->AttachDialog(root);
        page = dynamic_cast<CCorvantaMouseDevice*>(root);
        if (!page)
            return;
        page->SetHidSystem(system);
        page->SetLayoutPath(layout.deviceLayout);
        page->SetKeyCount(layout.keyCount);
        page->SetLightCount(layout.lightCount);
        page->SetFamilyName("mouse");
        page->SetIdentity(SupportedDevices()[4]);
        page->SetDeviceKind(DevicePages()[kx::kPageMouse].deviceKind);
        page->BuildPage();
        host.resize(900, 520);
        host.show();
        CReportTransport& t = page->CommandTransport();
        if (mouse->commandPath.empty() ||
            !t.WiredDevice().Open(mouse->commandPath, true, true, true, false))
            page = nullptr;
        t.SetLinkType(proto::kLinkWired);
        t.SetOpen(page != nullptr);
    }
    // Connected and read; false (the run skipped) when it could not be.
    bool Connect(benchmark::State& state) {
        if (!page) {
            state.SkipWithError("mouse page not built");
            return false;
        }
        page->OnConnected();
        if (!page->WaitForCommands()) {
            state.SkipWithError("the emulated mouse did not answer");
            return false;
        }
        return true;
    }
    // `mode` at full brightness and speed, multicolour, under software control.
    void Light(std::uint8_t mode) {
        LightSetting s = page->GetLightSettingRecord();
        s.mode = mode;
        s.brightness = 4;
        s.speed = 4;
        s.multicolor = 1;
        page->Profile().WriteLightInfo(s);
        page->ApplyLightSettings();
        page->SetSoftwareLightControl(true);
    }
    ~MousePage() {
        if (page)
            page->StopThreads();
        pm.reset();
        mouse.reset();
        std::filesystem::remove_all(dir);
    }
};

// One second of the mouse page as the program runs it, range 0 the light
// mode: the preview thread stepping (and in the music mode streaming its
// frames), the push timer painting the ring, the spectrum's bands arriving
// every 10 ms. The process CPU of that second is the share of one core.
void BM_MouseLive(benchmark::State& state) {
    MousePage p;
    if (!p.Connect(state))
        return;
    p.Light(static_cast<std::uint8_t>(state.range(0)));
    QTimer push;
    QObject::connect(&push, &QTimer::timeout, [&p] { p.page->PushPreview(); });
    push.start(p.page->PushPeriodMs(true));
    QTimer music;
    const int loud[9] = {2000, 1500, 900, 300, 2400, 1800, 600, 1200, 100};
    QObject::connect(&music, &QTimer::timeout, [&p, &loud] { p.page->MusicHookA(loud, 9); });
    music.start(10);
    for (auto _ : state) {
        QEventLoop second;
        QTimer::singleShot(1000, &second, &QEventLoop::quit);
        second.exec();
    }
    state.counters["push_ms"] = p.page->PushPeriodMs(true);
}
// The whole process's CPU (every thread of the program); the emulated mouse
// answers from its own process.
BENCHMARK(BM_MouseLive)
    ->Arg(3) // static: drawn once, what the rest costs
    ->Arg(0)
    ->Arg(5)
    ->Arg(11)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The keyboard's measure applied to the mouse: one preview step and one push
// on this thread, the page connected but not on screen (so nothing is drawn).
// The summary scales it to the push rate.
void BM_MouseStepPush(benchmark::State& state) {
    MousePage p;
    if (!p.Connect(state))
        return;
    p.page->StopThreads(); // the benchmark steps the preview itself
    p.host.hide();
    const auto mode = static_cast<std::uint8_t>(state.range(0));
    p.Light(mode);
    for (auto _ : state) {
        p.page->RunPreviewStep(mode);
        p.page->PushPreview();
    }
    state.counters["push_ms"] = p.page->PushPeriodMs(true);
}
BENCHMARK(BM_MouseStepPush)->Arg(0)->Arg(5)->Unit(benchmark::kMicrosecond);

} // namespace
