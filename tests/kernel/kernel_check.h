// kx-kernel-check: what the real-kernel scenarios ask of the hidraw path and
// the input layer that no program of ours does on its own.
#pragma once

#include <string>
#include <vector>

namespace kx::kernel_check {

int Usage();
int RunLoad(const std::vector<std::string>& args);
int RunEvdev(const std::vector<std::string>& args);
int RunRecord(const std::vector<std::string>& args);

} // namespace kx::kernel_check
