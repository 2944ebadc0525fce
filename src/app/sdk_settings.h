// The SDK server's settings in the user's settings file: group [Sdk],
// SdkServer=on switches it on, SdkPort and SdkAddress move it. Off, on
// loopback and on port 6742 unless the file says otherwise.
#pragma once

#include "platform/settings_file.h"
#include "sdk/sdk_server.h"

namespace kx {

struct SdkSettings {
    bool on = false;
    sdk::ServerOptions options;
};

SdkSettings ReadSdkSettings(const SettingsFile& file);

} // namespace kx
