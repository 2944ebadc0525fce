// The SDK server's settings in the user's settings file: group [Sdk],
// SdkServer=on switches it on, SdkPort and SdkAddress move it. Off, on
// loopback and on port 6742 unless the file says otherwise. An address that
// is no IPv4 or IPv6 literal is never resolved: the server stays on loopback
// and the reason is kept for the user.
#pragma once

#include "platform/settings_file.h"
#include "sdk/sdk_server.h"

#include <QString>

namespace kx {

struct SdkSettings {
    bool on = false;
    int port = sdk::kDefaultPort;
    QString address; // as the user set it; empty: loopback
};

// What the server is to listen on, and why the address set is not used
// (empty when it is).
struct SdkListen {
    sdk::ServerOptions options;
    std::string refused;
};

// What the server does now, as the settings window shows it.
struct SdkStatus {
    bool on = false;
    bool running = false;
    std::string address;
    std::uint16_t port = 0;
    std::string refused; // the address set and not used
    std::string failed;  // why it could not listen
};

SdkSettings ReadSdkSettings(const SettingsFile& file);
// Stores the three keys; false when the file could not be written.
bool WriteSdkSettings(SettingsFile& file, const SdkSettings& settings);
SdkListen ListenOptions(const SdkSettings& settings);

} // namespace kx
