/*
 * Turns typed lines into calls on the virtual devices. RunConsoleLine splits a line into words,
 * looks the first one up in the command table and passes the rest to that command, which returns
 * false to have its usage printed. Commands that address devices hand their selector to
 * SelectDevices. The quit command only sets a flag in the context; acting on it is left to the
 * caller.
 */
#include "console.h"

#include <ostream>
#include <sstream>

namespace kx::emu {

// The pointers are borrowed from ctx.devices and must not outlive its entries. A selector that
// matches nothing gives an empty list.
std::vector<VirtualDevice*> SelectDevices(ConsoleContext& ctx, const std::string& selector) {
    std::vector<VirtualDevice*> chosen;
    for (size_t i = 0; i < ctx.devices.size(); ++i) {
        VirtualDevice* d = ctx.devices[i].get();
        // Numbers are compared as text: "1" finds device 1, "01" does not.
        if (selector.empty() || selector == std::to_string(i) ||
            selector == InfoOf(d->Model()).name)
            chosen.push_back(d);
    }
    return chosen;
}

namespace {

// Only surplus words return false. An unmatched selector is well-formed input, so it gets its own
// message and returns true, which keeps the usage from being printed as well.
bool ForDevices(ConsoleContext& ctx, const std::vector<std::string>& args,
                const std::function<void(VirtualDevice&)>& action) {
    if (args.size() > 1)
        return false;
    const auto chosen = SelectDevices(ctx, args.empty() ? "" : args[0]);
    if (chosen.empty()) {
        ctx.out << "no such device\n";
        return true;
    }
    for (VirtualDevice* d : chosen)
        action(*d);
    return true;
}

void PrintList(ConsoleContext& ctx) {
    for (size_t i = 0; i < ctx.devices.size(); ++i) {
        const VirtualDevice& d = *ctx.devices[i];
        ctx.out << i << " " << InfoOf(d.Model()).name << " "
                << (d.Present() ? "plugged" : "unplugged") << "\n";
        for (const VirtualCollection* c : d.Collections())
            ctx.out << "    " << c->Path() << "\n";
    }
}

} // namespace

std::vector<ConsoleCommand> BaseCommands() {
    return {
        {"list", "list", "show the devices and their collection paths",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             if (!args.empty())
                 return false;
             PrintList(ctx);
             return true;
         }},
        {"unplug", "unplug [N|MODEL]", "remove the device(s) from the bus",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             return ForDevices(ctx, args, [&](VirtualDevice& d) {
                 d.Unplug();
                 ctx.out << "unplugged " << InfoOf(d.Model()).name << "\n";
             });
         }},
        {"replug", "replug [N|MODEL]", "present the device(s) on the bus again",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             return ForDevices(ctx, args, [&](VirtualDevice& d) {
                 // Replug runs while the line is being put together, and its result picks the
                 // wording.
                 ctx.out << (d.Replug() ? "replugged " : "replug failed: ")
                         << InfoOf(d.Model()).name << "\n";
             });
         }},
        {"quit", "quit", "unplug everything and exit",
         [](ConsoleContext& ctx, const std::vector<std::string>& args) {
             // With surplus words the flag stays false, so a mistyped quit shows the usage and the
             // console goes on.
             ctx.quit = args.empty();
             return args.empty();
         }},
    };
}

void RunConsoleLine(ConsoleContext& ctx, const std::vector<ConsoleCommand>& commands,
                    const std::string& line) {
    std::istringstream in(line);
    std::string name;
    // A blank line is ignored without a message.
    if (!(in >> name))
        return;
    std::vector<std::string> args;
    for (std::string a; in >> a;)
        args.push_back(a);
    // Handled ahead of the table because it lists the table, which commands are not given; an
    // entry named help would never be reached.
    if (name == "help") {
        ctx.out << "commands:\n  help\n";
        for (const ConsoleCommand& c : commands)
            ctx.out << "  " << c.usage << "\n      " << c.help << "\n";
        return;
    }
    for (const ConsoleCommand& c : commands) {
        if (name == c.name) {
            if (!c.run(ctx, args))
                ctx.out << "usage: " << c.usage << "\n";
            ctx.out.flush();
            return;
        }
    }
    ctx.out << "unknown command '" << name << "' (try help)\n";
    ctx.out.flush();
}

} // namespace kx::emu
