// The lines `watch` prints: one per changed property, added or removed
// device; as text ("1 keyboard Battery 80") or one JSON object per line.
#pragma once

#include <QString>
#include <QVariant>

namespace kx::ctl {

struct WatchDevice {
    int index = -1;
    QString type;
    QString name;
};

QString PropertyChangeLine(const WatchDevice& device, const QString& property,
                           const QVariant& value, bool json);
// `added` false: the device was removed.
QString PresenceLine(const WatchDevice& device, bool added, bool json);

} // namespace kx::ctl
