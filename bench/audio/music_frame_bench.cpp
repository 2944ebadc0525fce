// From the music levels reaching the keyboard page (as the main window hands
// them over) to the first live frame at the emulated keyboard that shows them,
// with the page's own preview thread running mode 29 as in the program.
// Target: < 50 ms from tone onset; the spectrum side (bench_audio) adds well
// under a millisecond plus the wait for every third message.
#include "device/access/supported_devices.h"
#include "device/model/base/device_key_button.h"
#include "device/model/base/select_panel.h"
#include "device/model/keyboard/corvanta_keyboard_device.h"
#include "firmware/firmware_factory.h"
#include "platform/app_paths.h"
#include "platform/hid/vhid_backend.h"
#include "ui/kx_ui.h"
#include "virtual_device.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace kx;
using namespace kx::model;
using Clock = std::chrono::steady_clock;

// The keyboard page built from the skin and connected to the emulated keyboard.
struct Page {
    std::string dir;
    std::unique_ptr<emu::BusServer> bus;
    hid::HidSystem system;
    std::unique_ptr<emu::VirtualDevice> keyboard;
    // Shared with the firmware that the keyboard takes over, so FrameLit can still read the frame
    // memory after the move in the constructor.
    std::shared_ptr<emu::KeyboardCore> core;
    ui::CResourceContext ctx;
    QWidget host;
    std::unique_ptr<ui::CPaintManagerUI> pm;
    // Points into the control tree attached to pm. Null means the setup failed at some step, and
    // it is the one sign of failure a caller has to check.
    CCorvantaKeyboardDevice* page = nullptr;

    Page() {
        std::string templ = (std::filesystem::temp_directory_path() / "kxbench.XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside templ itself, so on success templ already holds the
        // real folder name.
        dir = mkdtemp(templ.data()) ? templ : std::string();
        // Set before the page is built, so data looked up through this variable lands in the
        // temporary folder and not in the user's own.
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        bus = std::make_unique<emu::BusServer>(dir + "/bus");
        system.Add(std::make_unique<hid::VirtualBusBackend>(dir + "/bus"));
        keyboard = std::make_unique<emu::VirtualDevice>(*bus, emu::DeviceModel::Keyboard, "kb");
        // The core has to be fetched while this pointer still owns the firmware; after the move
        // below it is empty.
        auto firmware = emu::CreateFirmware(*keyboard);
        core = emu::KeyboardCoreOf(firmware.get());
        keyboard->SetFirmware(std::move(firmware));
        ctx.SetResourcePath(QString::fromStdString((paths::ProgramFolder() / "skin").string()));
        // The three control types are registered before the builder runs, because it can only
        // create by name what the factory knows.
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
        if (!page || !core) {
            page = nullptr;
            return;
        }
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
        // The page's threads stop first, while the page, the keyboard and the bus they use still
        // exist. The keyboard then goes before the bus it was built on, and the folder that holds
        // the bus path goes last.
        if (page)
            page->StopThreads();
        pm.reset();
        keyboard.reset();
        bus.reset();
        std::filesystem::remove_all(dir);
    }
    bool FrameLit() const {
        const std::vector<std::uint8_t> f = core->Area(emu::MemoryArea::Frame);
        // Reads the frame as three-byte groups and looks for one strong in the first byte with the
        // other two at zero: 255,0,0 counts, 100,0,0 and 255,40,0 do not. Writing the bound as i +
        // 2 < size keeps an empty frame from wrapping the unsigned size.
        for (std::size_t i = 0; i + 2 < f.size(); i += 3)
            if (f[i] > 100 && f[i + 1] == 0 && f[i + 2] == 0)
                return true;
        return false;
    }
};

void BM_MusicLevelsToLiveFrame(benchmark::State& state) {
    Page p;
    if (!p.page) {
        state.SkipWithError("keyboard page not built");
        return;
    }
    p.page->OnConnected();
    p.page->WaitForCommands();
    AudioLightSetting audio;
    // FrameLit recognises pure red only, so another foreground colour here would leave the timed
    // wait running to its limit.
    audio.fgRed = 255; // rising columns in red on black
    p.page->SetAudioLightRecord(audio);
    LightSetting s = p.page->GetLightSetting();
    s.mode = 29;
    s.brightness = 4;
    p.page->Profile().WriteLightInfo(s);
    p.page->ApplyLightSettings();
    std::array<int, 500> loud{};
    // Only the first 25 of the 500 levels are loud; the rest stay at zero.
    std::fill_n(loud.begin(), 25, 4000);
    const std::array<int, 500> quiet{};
    double worstMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Silence until the frames are dark again.
        const auto darkBy = Clock::now() + std::chrono::seconds(5);
        // Kept out of the timing. A frame still lit from the previous pass would end the timed
        // wait at once, so silence is sent every 10 ms until it fades, for 5 s at the longest.
        while (p.FrameLit() && Clock::now() < darkBy) {
            p.page->MusicHookA(quiet.data(), 500);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        state.ResumeTiming();
        const auto start = Clock::now();
        p.page->MusicHookA(loud.data(), 500);
        // Yields rather than sleeps, so no sleep interval is added to the measured delay. A frame
        // that never lights up ends the pass after 2 s and shows as about 2000 in worst_ms instead
        // of hanging the run.
        while (!p.FrameLit() && Clock::now() - start < std::chrono::seconds(2))
            std::this_thread::yield();
        // Keeps the slowest pass, since an average would hide a late frame: 12, 31 and 18 ms give
        // 31.
        worstMs = std::max(worstMs,
                           std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_MusicLevelsToLiveFrame)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt reads this when the application object is built, so it must come first; the widgets then
    // need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
