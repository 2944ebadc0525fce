// What the update check asks about: one target per row of the device
// information table whose device (or the program) is present, with the
// installed version and the application key the server knows it by.
#pragma once

#include "device/access/supported_devices.h"

#include <array>
#include <string>
#include <vector>

namespace kx::update {

struct UpdateTarget {
    int versionFormat = 0; // non-zero: hexadecimal ("V%04x"), 0: decimal
    int keyNumber = 0;     // -1 on the 2.4 GHz link
    int installedVersion = 0;
    std::string vendor, model, name, shortName, version;

    bool Hexadecimal() const { return versionFormat != 0; }
    bool IsApplication() const { return model == "ALL"; }
};

// The state of one device page when the check starts.
struct PageVersion {
    bool open = false;     // the page's command transport is open
    int hidVersion = 0;    // the HID version number of the handle in use
    bool wireless = false; // on its 2.4 GHz link
};

// Every table row filled in: device rows from their page, the program's row
// from its installed version (and "V" + its text as the version text). Only
// targets with a non-zero installed version are kept.
std::vector<UpdateTarget> BuildUpdateTargets(const std::array<PageVersion, kPageCount>& pages,
                                             int programVersion,
                                             const std::string& programVersionText);

// "%s_%d_%s_%s_%d" of vendor, format, model, name and key number; "NULL" for
// a target that is not present.
std::string ApplicationKey(const UpdateTarget& target);

// "V%04x" (hexadecimal) or "V%d".
std::string VersionText(int version, bool hexadecimal);
// What the row shows as installed: hexadecimal targets their number, decimal
// ones their version text.
std::string InstalledText(const UpdateTarget& target);

} // namespace kx::update
