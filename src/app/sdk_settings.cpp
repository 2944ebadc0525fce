/*
 * Converts the SDK server's settings between the file, the SdkSettings struct and the listen
 * options, replacing unusable ports with the default and setting unusable addresses aside.
 */
#include "app/sdk_settings.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace kx {
namespace {

const QString kOn = QStringLiteral("Sdk/SdkServer");
const QString kPort = QStringLiteral("Sdk/SdkPort");
const QString kAddress = QStringLiteral("Sdk/SdkAddress");

bool IsIpLiteral(const std::string& text) {
    // The IPv6 structure is large enough for either family's result, which is discarded: only the
    // parse's success counts.
    in6_addr any{};
    return ::inet_pton(AF_INET, text.c_str(), &any) == 1 ||
           ::inet_pton(AF_INET6, text.c_str(), &any) == 1;
}

} // namespace

SdkSettings ReadSdkSettings(const SettingsFile& file) {
    SdkSettings s;
    s.on = file.Value(kOn).toString().trimmed().toLower() == QLatin1String("on");
    bool ok = false;
    const int port = file.Value(kPort).toInt(&ok);
    // A missing, non-numeric or out-of-range port leaves the struct's default in place.
    if (ok && port > 0 && port <= 65535)
        s.port = port;
    s.address = file.Value(kAddress).toString().trimmed();
    return s;
}

bool WriteSdkSettings(SettingsFile& file, const SdkSettings& s) {
    return file.SetValues({{kOn, s.on ? QStringLiteral("on") : QStringLiteral("off")},
                           {kPort, s.port},
                           {kAddress, s.address}});
}

SdkListen ListenOptions(const SdkSettings& s) {
    SdkListen l;
    // The range is tested again before narrowing, since 70000 would otherwise wrap to 4464 in 16
    // bits.
    if (s.port > 0 && s.port <= 65535)
        l.options.port = static_cast<std::uint16_t>(s.port);
    const std::string address = s.address.trimmed().toStdString();
    if (IsIpLiteral(address))
        l.options.address = address;
    else if (!address.empty())
        l.refused = address;
    return l;
}

} // namespace kx
