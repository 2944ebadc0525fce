// kx-kernel-check record: a macro recording as the program runs one where X
// RECORD sees nothing (a Wayland session): the hook is handed only the given
// product and a display that is no X server, so it reads that product's event
// nodes. Prints "ready" once recording, then the rows recorded as the input
// hook tests describe them ("keyboard_key_A:down"), after ROWS rows and a
// quiet spell in which no further row may come.
#include "kernel_check.h"

#include "app/hook_dispatch.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <iostream>

namespace kx::kernel_check {
namespace {

template <typename Pred> void Pump(Pred done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::uint16_t Id(const std::string& hex) {
    return static_cast<std::uint16_t>(std::strtoul(hex.c_str(), nullptr, 16));
}

} // namespace

// record VID PID ROWS (ids in hex)
int RunRecord(const std::vector<std::string>& args) {
    if (args.size() != 3)
        return Usage();
    const std::size_t rows = std::strtoul(args[2].c_str(), nullptr, 10);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "kx-kernel-check";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const UsbProduct product{Id(args[0]), Id(args[1])};
    CDeviceHook hook;
    hook.SetDisplay("kx-no-display:99");
    hook.SetOwnProducts({product});
    HookDispatch dispatch(hook);
    MacroRecorder recorder;
    const auto start =
        dispatch.StartRecording(recorder, *RecordingTriggerOf("macro_btn_starredio", false), "");
    const std::size_t nodes = EvdevCapture::NodesOf({product}).size();
    if (!start.installed || hook.Scope() != CaptureScope::Desktop) {
        std::cout << "no desktop capture (" << nodes << " event nodes of " << args[0] << ":"
                  << args[1] << ")\n";
        return 1;
    }
    std::cout << "ready " << nodes << " event nodes" << std::endl;
    Pump([&] { return recorder.Rows().size() >= rows; }, 30000);
    Pump([] { return false; }, 500); // a late or doubled row would come meanwhile
    dispatch.StopRecording();
    for (const MacroActionRow& row : recorder.Rows())
        std::cout << (row.event ? row.nameKey + (row.event->down ? ":down" : ":up") : row.nameKey)
                  << "\n";
    return recorder.Rows().size() == rows ? 0 : 1;
}

} // namespace kx::kernel_check
