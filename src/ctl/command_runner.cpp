/*
 * Runs one parsed command: RunCommand finds the verb's row in kHandlers, reaches the program over
 * the bus, fetches as much as the row asks for and calls its function. What was fetched travels in
 * a Context, which the functions read to make their bus calls. Reports go to stdout and failures
 * to stderr, so JSON output stays free of messages, and the function's result is the exit status.
 */
#include "ctl/command_runner.h"

#include "ctl/device_bus.h"
#include "ctl/device_report.h"
#include "ctl/device_resolution.h"
#include "ctl/device_watch.h"

#include <QCoreApplication>
#include <array>
#include <cstdio>

namespace kx::ctl {
namespace {

// Lives on RunCommand's stack for one command. device stays null unless the verb's row says
// Needs::Device, so a function with a lesser need must not use it or call Path(). It is a bare
// pointer, so devices has to be filled before the device is resolved and left alone afterwards.
struct Context {
    const Command& command;
    DeviceBus& bus;
    DeviceList devices;
    const DeviceEntry* device = nullptr;
    const QString& Path() const { return device->path; }
};

int Fail(const QString& message) {
    std::fprintf(stderr, "kestrelixctl: %s\n", message.toUtf8().constData());
    return kExitRefused;
}

// Fits the DeviceBus calls that change something: they return an error text, empty on success.
int Done(const QString& error) {
    return error.isEmpty() ? kExitOk : Fail(error);
}

int Print(const Context& x, const Report& report) {
    const QByteArray out =
        x.command.json ? report.json.toJson(QJsonDocument::Indented) : report.text.toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return kExitOk;
}

// The formatter runs only on a good answer, so it never has to deal with the empty value that
// comes with an error.
template <typename T, typename Format>
int PrintAnswer(const Context& x, const Answer<T>& a, Format f) {
    return a.Ok() ? Print(x, f(a.value)) : Fail(a.error);
}

int List(Context& x) {
    return Print(x, ListReport(x.devices));
}
int Info(Context& x) {
    return Print(x, InfoReport(*x.device));
}
int LightGet(Context& x) {
    return Print(x, LightReport(*x.device));
}

int ProfileListing(Context& x) {
    // A device without the property gives -1, an index no profile in the list can have.
    const int current = x.device->properties.value(QStringLiteral("ProfileIndex"), -1).toInt();
    return PrintAnswer(x, x.bus.Profiles(x.Path()), [current](const QStringList& names) {
        return ProfilesReport({names, current});
    });
}

int ProfileSelect(Context& x) {
    const auto names = x.bus.Profiles(x.Path());
    if (!names.Ok())
        return Fail(names.error);
    const int index = ResolveProfile(names.value, x.command.profile);
    // A negative index means that no profile matched. The names are already at hand, so the
    // message lists them in the form 0 "Default", 1 "Work", showing both spellings the command
    // takes.
    if (index < 0) {
        QStringList known;
        for (qsizetype i = 0; i < names.value.size(); ++i)
            known << QStringLiteral("%1 \"%2\"").arg(i).arg(names.value[i]);
        return Fail(QStringLiteral("no profile \"%1\"; profiles: %2")
                        .arg(x.command.profile, known.join(QStringLiteral(", "))));
    }
    return Done(x.bus.SelectProfile(x.Path(), index));
}

int LightSet(Context& x) {
    return Done(x.bus.SetLight(x.Path(), x.command.light));
}
int LightModes(Context& x) {
    return PrintAnswer(x, x.bus.LightModes(x.Path()), LightModesReport);
}
int DpiGet(Context& x) {
    return PrintAnswer(x, x.bus.Dpi(x.Path()), DpiReport);
}

int DpiSet(Context& x) {
    bool on = true;
    if (x.command.on) {
        on = *x.command.on;
    } else {
        // Left out, the stage keeps its state; a stage the device lacks is
        // the program's to refuse.
        const auto dpi = x.bus.Dpi(x.Path());
        if (!dpi.Ok())
            return Fail(dpi.error);
        // With enabled = {true, false}, stage 1 gives false, while stage 5 is outside the list and
        // gives true, so the request still goes out. This extra read happens only when the switch
        // was left out.
        on = dpi.value.enabled.value(x.command.stage, true);
    }
    return Done(x.bus.SetDpiStage(x.Path(), x.command.stage, x.command.dpi, on));
}

int DpiActive(Context& x) {
    return Done(x.bus.SetActiveDpiStage(x.Path(), x.command.stage));
}
int SettingsGet(Context& x) {
    return PrintAnswer(x, x.bus.Settings(x.Path()), SettingsReport);
}

int SettingsSet(Context& x) {
    return Done(x.bus.SetSetting(x.Path(), x.command.setting, x.command.value));
}

int Game(Context& x) {
    const Command& c = x.command;
    const auto taken = x.bus.GameEvent(c.gameMethod, c.gameKind, c.gameMode);
    if (!taken.Ok())
        return Fail(taken.error);
    // A call can go through and still be answered with false; this is reported apart from a bus
    // error, with the values that were sent.
    if (!taken.value)
        return Fail(QStringLiteral("Kestrelix refused %1 (kind %2, mode %3)")
                        .arg(c.gameMethod)
                        .arg(c.gameKind)
                        .arg(c.gameMode));
    return kExitOk;
}

int Watch(Context& x) {
    // Must stay in this frame: the event loop below runs while the object is alive, and it ends
    // with the function.
    DeviceWatch watch(x.bus, x.command.json);
    if (QString error = watch.Start(x.devices); !error.isEmpty())
        return Fail(error);
    return QCoreApplication::exec();
}

int RulesList(Context& x) {
    return PrintAnswer(x, x.bus.Rules(), RulesReport);
}

int RulesAdd(Context& x) {
    const Command& c = x.command;
    return Done(x.bus.AddRule(c.ruleProgram, c.ruleByClass, c.ruleDevice, c.ruleProfile));
}

int RulesRemove(Context& x) {
    return Done(x.bus.RemoveRule(x.command.ruleIndex));
}

// Steps of growing cost: Program needs only a reachable program, DeviceList also reads the
// devices, and Device also picks the one named on the command line.
enum class Needs { Program, DeviceList, Device };

struct Handler {
    Verb verb;
    Needs needs;
    int (*run)(Context&);
};

// Help and Version have no row; given to RunCommand, they end in "nothing to do" before the bus is
// touched.
const std::array<Handler, 17> kHandlers = {{
    {Verb::List, Needs::DeviceList, List},
    {Verb::Info, Needs::Device, Info},
    {Verb::ProfileList, Needs::Device, ProfileListing},
    {Verb::ProfileSelect, Needs::Device, ProfileSelect},
    {Verb::LightGet, Needs::Device, LightGet},
    {Verb::LightSet, Needs::Device, LightSet},
    {Verb::LightModes, Needs::Device, LightModes},
    {Verb::DpiGet, Needs::Device, DpiGet},
    {Verb::DpiSet, Needs::Device, DpiSet},
    {Verb::DpiActive, Needs::Device, DpiActive},
    {Verb::SettingsGet, Needs::Device, SettingsGet},
    {Verb::SettingsSet, Needs::Device, SettingsSet},
    {Verb::Game, Needs::Program, Game},
    {Verb::Watch, Needs::DeviceList, Watch},
    {Verb::RulesList, Needs::Program, RulesList},
    {Verb::RulesAdd, Needs::Program, RulesAdd},
    {Verb::RulesRemove, Needs::Program, RulesRemove},
}};

} // namespace

int RunCommand(const Command& command) {
    const Handler* handler = nullptr;
    for (const Handler& h : kHandlers) {
        if (h.verb == command.verb)
            handler = &h;
    }
    if (!handler)
        return Fail(QStringLiteral("nothing to do"));
    DeviceBus bus;
    // Has to come before any other bus call: it may start the program, and Devices waits longer
    // when it did.
    if (QString error = bus.Reach(!command.noStart); !error.isEmpty())
        return Fail(error);
    Context x{command, bus, {}, nullptr};
    if (handler->needs != Needs::Program) {
        auto devices = bus.Devices();
        if (!devices.Ok())
            return Fail(devices.error);
        x.devices = devices.value;
    }
    if (handler->needs == Needs::Device) {
        // An empty or unmatched device name ends here with the resolver's message, so functions
        // marked Needs::Device can use the pointer without a test.
        const Resolution r = ResolveDevice(x.devices, command.device);
        if (!r.device)
            return Fail(r.error);
        x.device = r.device;
    }
    return handler->run(x);
}

} // namespace kx::ctl
