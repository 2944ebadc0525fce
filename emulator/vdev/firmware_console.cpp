/*
 * Gives the emulated devices their firmware and provides the console commands that act on it.
 * InstallFirmware decides which devices share a memory and sets the firmware; the table from
 * FirmwareCommands ties each command name to one of the Run functions. These parse their words,
 * return false to have the usage printed, and walk the devices from SelectDevices, passing over
 * those the command does not fit. Apart from count and dump, a command that reaches no fitting
 * device prints a line saying so and still counts as successful.
 */
#include "firmware_console.h"

#include "device/protocol/frame_format.h"
#include "device/protocol/mousepad_defs.h"
#include "firmware/firmware_factory.h"
#include "firmware/headset/headset_model.h"
#include "firmware/keyboard/keyboard_events.h"
#include "firmware/keyboard/keyboard_typing.h"
#include "firmware/mouse/mouse_model.h"

#include <cstdio>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>

namespace kx::emu {
namespace {

// Null when the device has no firmware or one that is not a DeviceFirmware; callers that take any
// device test for it.
DeviceFirmware* FirmwareOf(VirtualDevice& d) {
    return dynamic_cast<DeviceFirmware*>(d.GetFirmware());
}

// The returned sink keeps a reference to `out`, so the stream must outlive every firmware that
// traces to it.
TraceSink TracePrinter(std::ostream& out) {
    static std::mutex mutex; // the bus thread and the console share the terminal
    return [&out](const std::string& device, TraceKind kind, const proto::Frame& frame) {
        // Indexed by the numeric value of TraceKind, so the titles must stay in the order of that
        // enum.
        static const char* const kTitles[] = {"request", "reply", "reply (stale)"};
        const auto lines = proto::FormatFrame(frame.data());
        // The whole block is put together before the lock is taken: frames from different threads
        // do not mix, and the lock covers just the output.
        std::ostringstream block;
        block << "[" << device << "] " << kTitles[static_cast<int>(kind)] << "\n"
              << lines[0] << "\n"
              << lines[1] << "\n";
        std::lock_guard lock(mutex);
        out << block.str() << std::flush;
    };
}

// The whole text must be a number: "12" passes, while "12ms" and an empty word give nothing.
// Negative values do pass, so callers that need a range check it themselves. In base 16 strtol
// also accepts a leading 0x.
std::optional<long> Number(const std::string& text, int base) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, base);
    if (text.empty() || *end != '\0')
        return std::nullopt;
    return value;
}

// Splits an optional leading device selector off `args`: it is there when the
// first word is not one of `keywords`.
std::vector<VirtualDevice*> TakeSelector(ConsoleContext& ctx, std::vector<std::string>& args,
                                         std::initializer_list<const char*> keywords) {
    // "2 stale 3" gives selector "2" and leaves "stale 3" in args; "stale 3" alone leaves the
    // selector empty, which addresses all devices. A first word that is no keyword is always taken
    // as a selector.
    std::string selector;
    if (!args.empty()) {
        bool keyword = false;
        for (const char* k : keywords)
            keyword = keyword || args[0] == k;
        if (!keyword) {
            selector = args[0];
            args.erase(args.begin());
        }
    }
    return SelectDevices(ctx, selector);
}

// The mask keeps the text at two digits, which with the terminator fit the buffer.
std::string HexByte(int value) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", value & 0xFF);
    return hex;
}

// Each part starts with a space, because the caller prints "faults:" right before it. A plan with
// a status fault and a delay reads like " status 05=ff after 2 delay 50ms".
std::string Describe(const FaultPlan& f) {
    std::ostringstream s;
    for (const auto& [command, fault] : f.status) {
        s << " status " << HexByte(command) << "=" << HexByte(fault.status);
        if (fault.skip > 0)
            s << " after " << fault.skip;
    }
    if (f.silent)
        s << " silent " << (*f.silent == kAnyCommand ? "all" : HexByte(*f.silent));
    if (f.staleReplies > 0)
        s << " stale " << f.staleReplies;
    if (f.delay.count() > 0)
        s << " delay " << f.delay.count() << "ms";
    // Zero is a real setting here, unlike for the counts above; a negative value means that no
    // drop is planned.
    if (f.dropAfter >= 0)
        s << " drop after " << f.dropAfter;
    return s.str().empty() ? " none" : s.str();
}

// Applies one fault switch; false when its words are wrong.
bool ApplyFault(DeviceFirmware& fw, const std::vector<std::string>& a) {
    // No words at all is a valid call that changes nothing, which is how RunFault only shows the
    // faults.
    const std::string kind = a.empty() ? "" : a[0];
    if (kind.empty())
        return true;
    if (kind == "clear" && a.size() == 1) {
        fw.ClearFaults();
        return true;
    }
    if (kind == "status" && (a.size() == 3 || a.size() == 4)) {
        const auto command = Number(a[1], 16), status = Number(a[2], 16);
        // The skip count may be left out and is then 0; a word that is there but is no number
        // leaves skip empty and fails the check below.
        const auto skip = a.size() == 4 ? Number(a[3], 10) : std::optional<long>(0);
        // Only the status values ff and fe are accepted, so "status 05 fe 2" is valid and "status
        // 05 01" is not.
        if (!command || !status || !skip || (*status != 0xFF && *status != 0xFE))
            return false;
        fw.SetStatusFault(static_cast<uint8_t>(*command), static_cast<uint8_t>(*status),
                          static_cast<int>(*skip));
        return true;
    }
    if (kind == "silent" && a.size() <= 2) {
        // "silent" without a second word means every command.
        const std::string what = a.size() == 2 ? a[1] : "all";
        if (what == "off")
            fw.SetSilent(std::nullopt);
        else if (what == "all")
            fw.SetSilent(kAnyCommand);
        else if (auto command = Number(what, 16))
            fw.SetSilent(static_cast<int>(*command & 0xFF));
        else
            return false;
        return true;
    }
    // What gets here is stale, delay, drop or a wrong line. The default of 1 serves only "stale",
    // as the other two insist on their number; a "status" or "clear" with the wrong number of
    // words ends in one of the false returns.
    const auto value = a.size() == 2 ? Number(a[1], 10) : std::optional<long>(1);
    if (!value || a.size() > 2)
        return false;
    if (kind == "stale")
        fw.SetStaleReplies(static_cast<int>(*value));
    else if (kind == "delay" && a.size() == 2)
        fw.SetReplyDelay(std::chrono::milliseconds(*value));
    else if (kind == "drop" && a.size() == 2)
        fw.SetDropAfter(static_cast<int>(*value));
    else
        return false;
    return true;
}

// Takes its own copy of the words, because TakeSelector removes the selector from them.
bool RunFault(ConsoleContext& ctx, std::vector<std::string> args) {
    const auto devices =
        TakeSelector(ctx, args, {"status", "silent", "stale", "delay", "drop", "clear"});
    bool any = false;
    for (VirtualDevice* d : devices) {
        DeviceFirmware* fw = FirmwareOf(*d);
        if (!fw)
            continue;
        // The outcome depends on the words alone, so a wrong line fails at the first device with
        // firmware, before any device has been changed.
        if (!ApplyFault(*fw, args))
            return false;
        // Printed after the change, so the line shows the plan now in force, including switches
        // set by earlier commands.
        ctx.out << fw->Name() << " faults:" << Describe(fw->Faults()) << "\n";
        any = true;
    }
    if (!any)
        ctx.out << "no device with firmware\n";
    return true;
}

// Serves both sleep and wake. Only receivers are addressed, since the state belongs to the device
// paired behind them; a wired keyboard or mouse is passed over even when it is selected.
bool RunSleep(ConsoleContext& ctx, const std::vector<std::string>& args, bool awake) {
    if (args.size() > 1)
        return false;
    bool any = false;
    for (VirtualDevice* d : SelectDevices(ctx, args.empty() ? "" : args[0])) {
        if (d->Model() != DeviceModel::KeyboardReceiver && d->Model() != DeviceModel::MouseReceiver)
            continue;
        KeyboardCoreOf(FirmwareOf(*d))->SetAwake(awake);
        ctx.out << "device behind " << InfoOf(d->Model()).name
                << (awake ? " is awake\n" : " sleeps\n");
        any = true;
    }
    if (!any)
        ctx.out << "no receiver\n";
    return true;
}

void PrintBytes(std::ostream& out, const std::vector<uint8_t>& bytes) {
    // Room for the offset and colon, sixteen times a space and two digits, and the terminator.
    char line[8 + 16 * 3 + 2];
    // Twenty bytes give two lines: "0000:" with sixteen values and "0010:" with four.
    for (size_t at = 0; at < bytes.size(); at += 16) {
        int n = std::snprintf(line, sizeof line, "%04zx:", at);
        for (size_t i = at; i < bytes.size() && i < at + 16; ++i)
            n += std::snprintf(line + n, sizeof line - n, " %02x", bytes[i]);
        out << line << "\n";
    }
}

struct DumpArea {
    const char* name;
    MemoryArea area;
};
// The names are the words the dump command accepts; its usage text lists the same ones and has to
// be kept in step.
constexpr DumpArea kDumpAreas[] = {
    {"info", MemoryArea::Info},       {"defaults", MemoryArea::KeyDefaults},
    {"keymap", MemoryArea::KeyMap},   {"leds", MemoryArea::LedIndexes},
    {"profile", MemoryArea::Profile}, {"colors", MemoryArea::Colors},
    {"frame", MemoryArea::Frame},     {"macro", MemoryArea::Macro},
    {"shoot", MemoryArea::Shoot},     {"power", MemoryArea::Power},
};

// Works on a copy of the words and takes them off from the front: first the area, then the group
// for colors, so that what is left can only be the selector.
bool RunDump(ConsoleContext& ctx, std::vector<std::string> args) {
    if (args.empty())
        return false;
    const DumpArea* area = nullptr;
    for (const DumpArea& a : kDumpAreas)
        area = args[0] == a.name ? &a : area;
    if (!area)
        return false;
    args.erase(args.begin());
    long group = 0;
    // Colors are held in groups, so this area needs a number from 0 to kColorGroups - 1 before the
    // selector: "colors 2 1" shows group 2 of device 1. The other areas pass group 0.
    if (area->area == MemoryArea::Colors) {
        const auto g = args.empty() ? std::nullopt : Number(args[0], 10);
        if (!g || *g < 0 || *g >= kColorGroups)
            return false;
        group = *g;
        args.erase(args.begin());
    }
    if (args.size() > 1)
        return false;
    for (VirtualDevice* d : SelectDevices(ctx, args.empty() ? "" : args[0])) {
        // Devices without a KeyboardCore have no such memory and are passed over in silence.
        auto core = KeyboardCoreOf(FirmwareOf(*d));
        if (!core)
            continue;
        ctx.out << InfoOf(d->Model()).name << " " << area->name << ":\n";
        PrintBytes(ctx.out, core->Area(area->area, static_cast<int>(group)));
        // The info dump also shows the state that the core keeps outside the block: configuration
        // mode, who controls the lights, and whether it is awake.
        if (area->area == MemoryArea::Info)
            ctx.out << "configuring " << (core->InConfig() ? "yes" : "no") << ", light control "
                    << (core->LightControl() ? "program" : "keyboard") << ", "
                    << (core->Awake() ? "awake" : "asleep") << "\n";
    }
    return true;
}

// Sends one event from every selected keyboard or receiver; false when none took it.
bool SendEvents(ConsoleContext& ctx, const std::string& selector, const char* what,
                const std::function<std::optional<uint16_t>(KeyboardCore&)>& codeOf) {
    bool any = false;
    for (VirtualDevice* d : SelectDevices(ctx, selector)) {
        DeviceFirmware* fw = FirmwareOf(*d);
        auto core = KeyboardCoreOf(fw);
        if (!core)
            continue;
        any = true;
        // Asked once for each device, because the answer can depend on its core, and because for
        // profile and mode the call itself also makes the change. The event goes out after that,
        // so a program that reads back on the event finds the new state.
        const std::optional<uint16_t> code = codeOf(*core);
        // An empty code means this device has no such key or profile; the others still get their
        // event.
        if (!code) {
            ctx.out << InfoOf(d->Model()).name << ": no such " << what << "\n";
            continue;
        }
        fw->SendEvent(*code);
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04x", *code);
        ctx.out << InfoOf(d->Model()).name << " sent event " << hex << "\n";
    }
    if (!any)
        ctx.out << "no keyboard or mouse\n";
    return true;
}

// press SLOT [N|MODEL] and release SLOT [N|MODEL].
bool RunKeyEvent(ConsoleContext& ctx, const std::vector<std::string>& args, bool press) {
    if (args.empty() || args.size() > 2)
        return false;
    const auto slot = Number(args[0], 10);
    // This limit is that of the byte cast below; whether the slot exists is decided for each
    // keyboard.
    if (!slot || *slot < 0 || *slot > 0xFF)
        return false;
    return SendEvents(ctx, args.size() == 2 ? args[1] : "", "key slot",
                      [&](KeyboardCore& core) -> std::optional<uint16_t> {
                          // With 90 keys, slot 89 is the last one; slot 90 prints "no such key
                          // slot" for this device only.
                          if (*slot >= core.KeyCount())
                              return std::nullopt;
                          const auto s = static_cast<uint8_t>(*slot);
                          return press ? events::KeyPress(s) : events::KeyRelease(s);
                      });
}

// For events whose code is the same for every device, so the core is not consulted; a device
// without one is still passed over by SendEvents.
bool RunPlainEvent(ConsoleContext& ctx, const std::vector<std::string>& args, uint16_t code) {
    if (args.size() > 1)
        return false;
    return SendEvents(ctx, args.empty() ? "" : args[0], "event",
                      [code](KeyboardCore&) { return std::optional<uint16_t>(code); });
}

// profile N [X]: the onboard profile switch of every keyboard.
bool RunProfile(ConsoleContext& ctx, const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2)
        return false;
    const auto profile = Number(args[0], 10);
    // Empty both when X was left out and when it is no number; the check below tells the two apart
    // by the count of words.
    const auto mark = args.size() == 2 ? Number(args[1], 10) : std::optional<long>();
    // X has to fit four bits, 0 to 15. The range of N is not checked here, as SelectProfile
    // answers for each device.
    if (!profile || (args.size() == 2 && (!mark || *mark < 0 || *mark > 0x0F)))
        return false;
    return SendEvents(ctx, "", "profile", [&](KeyboardCore& core) {
        // Narrowed to the type SelectProfile takes, with "left out" kept apart from an X of 0.
        const auto m = mark ? std::optional<uint8_t>(static_cast<uint8_t>(*mark)) : std::nullopt;
        return core.SelectProfile(static_cast<int>(*profile), m);
    });
}

// mode VALUE [N|MODEL]: the light mode switched on the keyboard (hex device value).
bool RunMode(ConsoleContext& ctx, const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2)
        return false;
    const auto value = Number(args[0], 16);
    if (!value || *value < 0 || *value > 0xFF)
        return false;
    return SendEvents(ctx, args.size() == 2 ? args[1] : "", "mode", [&](KeyboardCore& core) {
        // Always wrapped as a code, so "no such mode" is never printed; any byte from 00 to ff is
        // handed to the core.
        return std::optional<uint16_t>(core.SwitchLightMode(static_cast<uint8_t>(*value)));
    });
}

// phone none|iphone|samsung|other|BYTE [N|MODEL]: what lies on the pad's charging surface.
bool RunPhone(ConsoleContext& ctx, const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2)
        return false;
    static constexpr std::pair<const char*, uint8_t> kKinds[] = {
        {"none", proto::pad::kPhoneNone},
        {"iphone", proto::pad::kPhoneIPhone},
        {"samsung", proto::pad::kPhoneSamsung},
        {"other", proto::pad::kPhoneOther},
    };
    // Names are tried first, then a plain decimal byte, which allows values that have no name
    // here.
    std::optional<long> kind;
    for (const auto& [name, value] : kKinds)
        if (args[0] == name)
            kind = value;
    if (!kind)
        kind = Number(args[0], 10);
    if (!kind || *kind < 0 || *kind > 0xFF)
        return false;
    bool any = false;
    for (VirtualDevice* d : SelectDevices(ctx, args.size() == 2 ? args[1] : "")) {
        // Only the pad is addressed, although other devices may be built on the same core and have
        // a power block too.
        if (d->Model() != DeviceModel::MousePad)
            continue;
        // Changes the byte in memory and sends no event from here; a program sees the new phone
        // when it next reads the power block.
        KeyboardCoreOf(FirmwareOf(*d))
            ->SetPowerByte(proto::kPowerPhoneKind, static_cast<uint8_t>(*kind));
        ctx.out << InfoOf(d->Model()).name << " phone kind " << *kind << "\n";
        any = true;
    }
    if (!any)
        ctx.out << "no mouse pad\n";
    return true;
}

// count CMD|all [N|MODEL]: how many requests with that command byte (or any)
// a device has had.
bool RunCount(ConsoleContext& ctx, const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2)
        return false;
    const bool all = args[0] == "all";
    // For "all" the loop runs from 0 to 0xFF, for a single command from that byte to itself, so
    // both cases share one loop.
    const auto command = all ? std::optional<long>(0) : Number(args[0], 16);
    if (!command || *command < 0 || *command > 0xFF)
        return false;
    const int last = all ? 0xFF : static_cast<int>(*command);
    for (VirtualDevice* d : SelectDevices(ctx, args.size() == 2 ? args[1] : ""))
        if (DeviceFirmware* fw = FirmwareOf(*d)) {
            uint64_t requests = 0, transfers = 0;
            // An int, because a byte would wrap from 0xFF to 0 and the loop would never end.
            for (int c = static_cast<int>(*command); c <= last; ++c) {
                requests += fw->RequestCount(static_cast<uint8_t>(c));
                transfers += fw->RequestCount(static_cast<uint8_t>(c), true);
            }
            ctx.out << "count " << InfoOf(d->Model()).name << " " << args[0] << " " << requests
                    << " requests " << transfers << " transfers\n";
        }
    // Flushed so that a script reading through a pipe gets the counts at once.
    ctx.out << std::flush;
    return true;
}

// lamps [N|MODEL]: the headset's last lamp reports and the levels they set.
bool RunLamps(ConsoleContext& ctx, const std::vector<std::string>& args) {
    if (args.size() > 1)
        return false;
    bool any = false;
    for (VirtualDevice* d : SelectDevices(ctx, args.empty() ? "" : args[0])) {
        auto* headset = dynamic_cast<HeadsetFirmware*>(FirmwareOf(*d));
        if (!headset)
            continue;
        any = true;
        const auto reports = headset->LampReports();
        ctx.out << InfoOf(d->Model()).name << " lamp reports " << headset->LampReportCount()
                << ", the last push:\n";
        // Fewer reports than one push may have arrived. With 10 kept and 4 to a push, indexes 6 to
        // 9 are shown; with 2 kept, both are, and with none the loop does not run.
        const std::size_t last = std::min(reports.size(), proto::hs::kLampReportsPerPush);
        for (std::size_t i = reports.size() - last; i < reports.size(); ++i)
            PrintBytes(ctx.out, std::vector<uint8_t>(reports[i].begin(), reports[i].end()));
        ctx.out << "levels (red green blue):";
        // The casts to int print the levels as numbers; a byte would go out as a character.
        for (const auto& lamp : headset->LampLevels())
            ctx.out << " " << int(lamp[0]) << "/" << int(lamp[1]) << "/" << int(lamp[2]);
        ctx.out << "\n";
    }
    if (!any)
        ctx.out << "no headset\n";
    ctx.out << std::flush;
    return true;
}

// event CODE [N|MODEL]: any event code (hex) on the notification collection.
bool RunRawEvent(ConsoleContext& ctx, const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2)
        return false;
    const auto code = Number(args[0], 16);
    // Event codes have 16 bits, so ffff is the highest; the code is sent as it is, even if no
    // firmware would produce it.
    if (!code || *code < 0 || *code > 0xFFFF)
        return false;
    bool any = false;
    // Counts a device only when SendEvent reports success; one without firmware does not get that
    // far.
    for (VirtualDevice* d : SelectDevices(ctx, args.size() == 2 ? args[1] : ""))
        if (DeviceFirmware* fw = FirmwareOf(*d); fw && fw->SendEvent(static_cast<uint16_t>(*code)))
            any = true;
    if (!any)
        ctx.out << "no device with a notification collection\n";
    return true;
}

// type KEYS [N|MODEL]: someone types on the keyboard's key collections.
bool RunType(ConsoleContext& ctx, const std::vector<std::string>& args) {
    // The time between two reports, passed on to Type; the help text of the command names the same
    // 4 ms.
    constexpr std::chrono::milliseconds kPace{4};
    if (args.empty() || args.size() > 2)
        return false;
    const auto keys = Number(args[0], 10);
    // An upper bound on one command, since the typing time grows with the number of keys. Zero is
    // allowed.
    if (!keys || *keys < 0 || *keys > 100000)
        return false;
    bool any = false;
    for (VirtualDevice* d : SelectDevices(ctx, args.size() == 2 ? args[1] : "")) {
        // Type refuses a device it cannot type on, which is then passed over.
        if (!Type(*d, static_cast<int>(*keys), kPace))
            continue;
        ctx.out << InfoOf(d->Model()).name << " types " << *keys << " keys\n";
        any = true;
    }
    if (!any)
        ctx.out << "no keyboard\n";
    return true;
}

} // namespace

void InstallFirmware(std::vector<std::unique_ptr<VirtualDevice>>& devices, std::ostream* trace) {
    // The first keyboard (mouse) and every keyboard (mouse) receiver share one
    // memory, so a setting written over the cable reads back over the air.
    struct Family {
        DeviceModel wired, receiver;
        std::shared_ptr<KeyboardCore> memory;
        // Set once the first wired device of the family has been met, so that later ones do not
        // get the shared memory.
        bool taken = false;
    };
    Family families[] = {
        {DeviceModel::Keyboard, DeviceModel::KeyboardReceiver, std::make_shared<KeyboardCore>()},
        {DeviceModel::Mouse, DeviceModel::MouseReceiver,
         std::make_shared<KeyboardCore>(MouseModel())},
    };
    for (auto& d : devices) {
        // Stays null for a second wired keyboard or mouse and for the other models; CreateFirmware
        // is then given no shared memory.
        std::shared_ptr<KeyboardCore> memory;
        for (Family& f : families) {
            // With keyboard A, keyboard B and a receiver, A and the receiver get the same memory
            // and B gets none. The position of the receiver in the list does not matter.
            if (d->Model() == f.receiver || (d->Model() == f.wired && !f.taken))
                memory = f.memory;
            // Updated after the test above, or the first wired device would already find its
            // family taken.
            f.taken = f.taken || d->Model() == f.wired;
        }
        auto firmware = CreateFirmware(*d, memory);
        // A model for which no firmware is made stays without one, and FirmwareOf gives null for
        // it later.
        if (!firmware)
            continue;
        // The sink is set before the device gets the firmware, so the first request is traced as
        // well.
        if (trace)
            firmware->SetTrace(TracePrinter(*trace));
        d->SetFirmware(std::move(firmware));
    }
}

// The table is the one place that ties a command to its code. A new entry needs its name, its
// usage, a help line and a function that returns false on wrong words; pairs such as press and
// release share one function and differ in a flag.
std::vector<ConsoleCommand> FirmwareCommands() {
    return {
        {"fault",
         "fault [N|MODEL] [status CMD ff|fe [SKIP] | silent [CMD|all|off] | stale [COUNT] | "
         "delay MS | drop REPORTS | clear]",
         "switch a fault on (command bytes in hex); without one, show the faults",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             // RunFault takes its words by value, so the console's own list stays as it was.
             return RunFault(ctx, args);
         }},
        {"sleep", "sleep [N|MODEL]",
         "the receiver's keyboard or mouse sleeps (receiver answers 0xAA)",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             return RunSleep(ctx, args, false);
         }},
        {"wake", "wake [N|MODEL]", "the receiver's keyboard or mouse wakes up",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             return RunSleep(ctx, args, true);
         }},
        {"press", "press SLOT [N|MODEL]", "the keyboard's key slot SLOT is pressed (event 05xx)",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             return RunKeyEvent(ctx, args, true);
         }},
        {"release", "release SLOT [N|MODEL]", "the key slot is released (event 06xx)",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             return RunKeyEvent(ctx, args, false);
         }},
        {"click", "click [N|MODEL]", "a mouse button is pressed (event 0403)",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             return RunPlainEvent(ctx, args, events::kButton);
         }},
        {"refresh", "refresh [N|MODEL]", "the keyboard asks the program to re-read it (event 0401)",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             return RunPlainEvent(ctx, args, events::kRefresh);
         }},
        {"reload", "reload [N|MODEL]", "the keyboard asks for a full reload (event 0402)",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             return RunPlainEvent(ctx, args, events::kReload);
         }},
        {"profile", "profile N [X]",
         "switch the onboard profile to N (event 10XY; with X, 11XY and X kept in the record: "
         "keyboard byte 17, mouse DPI stage; the pad's button: event 0401, no X)",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             return RunProfile(ctx, args);
         }},
        {"mode", "mode VALUE [N|MODEL]",
         "the light mode is switched on the keyboard (record mode byte, hex; event 0401)",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             return RunMode(ctx, args);
         }},
        {"phone", "phone none|iphone|samsung|other|BYTE [N|MODEL]",
         "a phone is laid on the pad's charging surface (power status byte 5)",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             return RunPhone(ctx, args);
         }},
        {"lamps", "lamps [N|MODEL]",
         "show the headset's last push of lamp reports and the lamp levels they set",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             return RunLamps(ctx, args);
         }},
        {"event", "event CODE [N|MODEL]",
         "send the event code CODE (hex) on the notification collection, silently",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             return RunRawEvent(ctx, args);
         }},
        {"type", "type KEYS [N|MODEL]",
         "KEYS keystrokes on the keyboard's key collections (a report every 4 ms)",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             return RunType(ctx, args);
         }},
        {"count", "count CMD|all [N|MODEL]",
         "how many requests of command CMD (hex) arrived, and how many started a transfer",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             return RunCount(ctx, args);
         }},
        {"dump",
         "dump info|defaults|keymap|leds|profile|colors G|frame|macro|shoot|power [N|MODEL]",
         "show a memory area of the keyboard, mouse, pad or headset (behind a receiver: the paired "
         "device)",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             return RunDump(ctx, args);
         }},
    };
}

} // namespace kx::emu
