// Line commands kestrelix-vdev takes on standard input, as a table.
#pragma once

#include "virtual_device.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace kx::emu {

struct ConsoleContext {
    BusServer& bus;
    std::vector<std::unique_ptr<VirtualDevice>>& devices;
    std::ostream& out;
    bool quit = false;
};

struct ConsoleCommand {
    const char* name;
    const char* usage;
    const char* help;
    // False when the arguments were wrong (the usage is then printed).
    std::function<bool(ConsoleContext&, const std::vector<std::string>& args)> run;
};

// The devices a command addresses: all when `selector` is empty, else the one
// with that number (as listed) or the ones of that model name.
std::vector<VirtualDevice*> SelectDevices(ConsoleContext& ctx, const std::string& selector);

// Plugging commands; firmware commands are appended to this table by main.
std::vector<ConsoleCommand> BaseCommands();
// Runs one input line against the table; prints the outcome to ctx.out.
void RunConsoleLine(ConsoleContext& ctx, const std::vector<ConsoleCommand>& commands,
                    const std::string& line);

} // namespace kx::emu
