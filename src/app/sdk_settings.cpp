#include "app/sdk_settings.h"

namespace kx {

SdkSettings ReadSdkSettings(const SettingsFile& file) {
    SdkSettings s;
    s.on = file.Value(QStringLiteral("Sdk/SdkServer")).toString().trimmed().toLower() ==
           QLatin1String("on");
    bool ok = false;
    const int port = file.Value(QStringLiteral("Sdk/SdkPort")).toInt(&ok);
    if (ok && port > 0 && port <= 65535)
        s.options.port = static_cast<std::uint16_t>(port);
    const QString address = file.Value(QStringLiteral("Sdk/SdkAddress")).toString().trimmed();
    if (!address.isEmpty())
        s.options.address = address.toStdString();
    return s;
}

} // namespace kx
