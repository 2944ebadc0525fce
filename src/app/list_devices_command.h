#pragma once

#include "platform/hid/hid_backend.h"

#include <iosfwd>

namespace kx {

// Prints "<index> <vid>:<pid> mi=<MI> col=<COL> type=<type> role=<role> <path>" per
// claimed entry after one discovery pass; returns the exit code.
int RunListDevices(const hid::HidSystem& system, std::ostream& out);

} // namespace kx
