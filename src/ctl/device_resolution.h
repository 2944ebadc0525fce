// Which device a DEVICE word on the command line means.
#pragma once

#include "ctl/device_entry.h"

namespace kx::ctl {

struct Resolution {
    const DeviceEntry* device = nullptr;
    QString error; // when no single device fits, naming the devices there are
};

// An index, then a type ("keyboard" ...: the first of it), then a name (any
// case), then a name's unique beginning.
Resolution ResolveDevice(const DeviceList& devices, const QString& word);

// The profile `word` names among `names`: an index, else a name in any case.
// -1 when none does.
int ResolveProfile(const QStringList& names, const QString& word);

} // namespace kx::ctl
