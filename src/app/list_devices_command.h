#pragma once

#include "platform/hid/hid_backend.h"

#include <iosfwd>

namespace kx {

// Prints "<index> <vid>:<pid> mi=<MI> col=<COL> type=<type> role=<role> <path>" per
// claimed entry after one discovery pass; returns the exit code. A supported
// device the user may not open is named on `err`, with how to grant access,
// and makes the exit code 1.
int RunListDevices(const hid::HidSystem& system, std::ostream& out, std::ostream& err);

} // namespace kx
