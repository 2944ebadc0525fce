/*
 * Picks a check by the first command-line word, hands it only the arguments after that word and
 * returns its result as the exit status; a missing or unknown word gets the usage text and 2.
 */
#include "kernel_check.h"

#include <iostream>
#include <string_view>

namespace kx::kernel_check {

int Usage() {
    std::cerr << "usage: kx-kernel-check load EXCHANGES EVENTS FIRST_CODE\n"
                 "       kx-kernel-check evdev VID PID KEYS\n"
                 "       kx-kernel-check record VID PID ROWS\n";
    return 2;
}

} // namespace kx::kernel_check

int main(int argc, char** argv) {
    using namespace kx::kernel_check;
    const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    const std::string_view what = argc > 1 ? argv[1] : "";
    if (what == "load")
        return RunLoad(args);
    if (what == "evdev")
        return RunEvdev(args);
    if (what == "record")
        return RunRecord(args);
    return Usage();
}
