// kestrelix-vdev: presents emulated devices on the virtual HID bus until killed.
#include "console.h"
#include "firmware_console.h"
#include "gadget/gadget_bridge.h"

#include "platform/hid/vhid_wire.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <string>
#include <unistd.h>

using namespace kx::emu;

namespace {

// OnSignal writes one byte to the write end, and Serve polls the read end. Nothing ever reads the
// byte, so the pipe stays readable once a signal has come, and a signal during startup still ends
// the first poll in Serve at once.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write() are allowed, so the
// real shutdown is left to main after Serve returns.
void OnSignal(int) {
    const char c = 1;
    (void)!write(g_signalPipe[1], &c, 1);
}

void Usage(std::ostream& out) {
    out << "usage: kestrelix-vdev [--bus DIR | --gadget] [--trace] DEVICE...\n"
           "  DEVICE: keyboard, keyboard-receiver, mouse, mouse-receiver, mousepad, headset\n"
           "  --bus DIR  bus folder (default $KESTRELIX_VHID_DIR or "
           "$XDG_RUNTIME_DIR/kestrelix-vhid)\n"
           "  --gadget   present each device as a USB gadget on a free UDC (configfs; root)\n"
           "             instead of on the bus; the firmware is served on /dev/hidgN\n"
           "  --trace    print every request and reply of the command collections\n"
           "Runs until killed; type 'help' on standard input for commands.\n";
}

// Models keep their command-line order and may repeat: "mouse mouse" gives two devices, told apart
// by their index in the serial.
struct Options {
    std::string bus = kx::vhid::DefaultBusDir();
    std::vector<DeviceModel> models;
    bool trace = false;
    bool gadget = false;
};

// 0 to run, else the exit code.
int ParseArgs(int argc, char** argv, Options& opt) {
    // Flags and device names may come in any order. A "--bus" with nothing after it fails the i +
    // 1 test, falls through to the end of the chain and is reported as an unknown argument.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            Usage(std::cout);
            // Zero already means "run", so help returns -1, which main turns into exit code 0.
            return -1;
        }
        if (a == "--bus" && i + 1 < argc) {
            opt.bus = argv[++i];
        } else if (a == "--gadget") {
            opt.gadget = true;
        } else if (a == "--trace") {
            opt.trace = true;
        } else if (auto model = ModelByName(a)) {
            opt.models.push_back(*model);
        } else {
            std::cerr << "kestrelix-vdev: unknown argument '" << a << "'\n";
            Usage(std::cerr);
            return 2;
        }
    }
    if (opt.models.empty()) {
        Usage(std::cerr);
        return 2;
    }
    return 0;
}

// Reads commands until quit or a signal; standard input closing only stops the reading.
void Serve(ConsoleContext& ctx, const std::vector<ConsoleCommand>& commands) {
    // Once cleared, poll is given only the signal pipe. Otherwise a closed standard input would be
    // reported as ready forever and the loop would spin.
    bool stdinOpen = true;
    std::string pending;
    while (!ctx.quit) {
        pollfd fds[2] = {{g_signalPipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        // No timeout, so the loop sleeps until there is input or a signal. When a signal
        // interrupts poll, revents are still the zeros set above, so the pass does nothing and the
        // next poll finds the byte in the pipe.
        if (poll(fds, stdinOpen ? 2 : 1, -1) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN)
            return;
        // POLLHUP counts as ready too, because the read that then returns 0 is what marks the
        // input as closed.
        if (!stdinOpen || !(fds[1].revents & (POLLIN | POLLHUP)))
            continue;
        char buf[512];
        const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            stdinOpen = false;
            continue;
        }
        pending.append(buf, static_cast<size_t>(n));
        // A read may hold several lines or part of one: after "help\nqu", "help" runs and "qu"
        // waits for the rest. Lines behind a command that sets quit are not run, nor is a last
        // line without its newline.
        for (size_t nl; !ctx.quit && (nl = pending.find('\n')) != std::string::npos;) {
            RunConsoleLine(ctx, commands, pending.substr(0, nl));
            pending.erase(0, nl + 1);
        }
    }
}

// A bus folder of our own: the gadgets' firmware talks to them through it, and
// nobody else is to see those devices.
std::string PrivateBus() {
    // mkdtemp replaces the X's in place, so this must be a writable array; the returned string
    // copies it before it goes out of scope. An empty result means failure.
    char dir[] = "/tmp/kestrelix-gadget.XXXXXX";
    return mkdtemp(dir) ? dir : "";
}

// Every device as a gadget; false (with the reason printed) when one cannot be.
bool StartGadgets(std::vector<std::unique_ptr<VirtualDevice>>& devices,
                  std::vector<std::unique_ptr<gadget::GadgetBridge>>& bridges) {
    // Stops at the first failure. Bridges already started stay in the vector, and main takes them
    // down by clearing it.
    for (size_t i = 0; i < devices.size(); ++i) {
        VirtualDevice& d = *devices[i];
        const std::string name = "kestrelix-" + std::to_string(getpid()) + "-" + std::to_string(i);
        std::string error;
        auto g = gadget::ConfigfsGadget::Create(d.Model(), name, d.Serial(), error);
        auto bridge = g ? std::make_unique<gadget::GadgetBridge>(d, std::move(g)) : nullptr;
        if (!bridge || !bridge->Start(error)) {
            std::cerr << "kestrelix-vdev: cannot present " << InfoOf(d.Model()).name
                      << " as a USB gadget: " << error << "\n";
            return false;
        }
        bridges.push_back(std::move(bridge));
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    if (int rc = ParseArgs(argc, argv, opt))
        return rc < 0 ? 0 : rc;
    // The pipe must exist before the handlers are installed, since OnSignal writes to it.
    if (pipe2(g_signalPipe, O_CLOEXEC) != 0)
        return 1;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);
    // With SIGPIPE ignored, writing to a peer that has gone fails with an error instead of killing
    // the process.
    std::signal(SIGPIPE, SIG_IGN);

    // In gadget mode the private folder replaces whatever --bus gave.
    if (opt.gadget && (opt.bus = PrivateBus()).empty()) {
        std::cerr << "kestrelix-vdev: cannot make a private bus folder\n";
        return 1;
    }
    // Declared before the devices because each of them keeps a reference to the bus and uses it in
    // its destructor.
    BusServer bus(opt.bus);
    if (!bus.Ok()) {
        std::cerr << "kestrelix-vdev: cannot use bus folder " << opt.bus << "\n";
        return 1;
    }
    std::vector<std::unique_ptr<VirtualDevice>> devices;
    for (size_t i = 0; i < opt.models.size(); ++i) {
        // The process id keeps serials apart between emulators sharing a bus.
        auto d = std::make_unique<VirtualDevice>(
            bus, opt.models[i], std::to_string(getpid()) + "_" + std::to_string(i));
        if (!d->Ok()) {
            std::cerr << "kestrelix-vdev: cannot publish " << InfoOf(opt.models[i]).name << "\n";
            return 1;
        }
        devices.push_back(std::move(d));
    }
    ConsoleContext ctx{bus, devices, std::cout};
    // Comes after the loop because it takes the whole list: a receiver can be named before the
    // keyboard it relays to. It also precedes StartGadgets, so the firmware is in place when a
    // bridge starts.
    InstallFirmware(devices, opt.trace ? &std::cout : nullptr);
    std::vector<ConsoleCommand> commands = BaseCommands();
    for (ConsoleCommand& c : FirmwareCommands())
        commands.push_back(std::move(c));
    std::vector<std::unique_ptr<gadget::GadgetBridge>> bridges;
    const bool ok = !opt.gadget || StartGadgets(devices, bridges);
    if (ok) {
        std::cout << "kestrelix-vdev: " << devices.size() << " device(s) "
                  << (opt.gadget ? "as USB gadgets" : "on " + bus.BusDir()) << std::endl;
        Serve(ctx, commands);
    }
    // The order matters: bridges were built on the devices, so they go first, and rmdir removes
    // only an empty folder, so the devices must be gone before it. A failed gadget start takes
    // this same path and then exits with 1.
    bridges.clear(); // unbinds and removes the gadgets
    devices.clear(); // unplugs: removes the socket files
    if (opt.gadget)
        rmdir(opt.bus.c_str());
    return ok ? 0 : 1;
}
