// Values as scripts send them: a number in whatever integer type the caller's
// binding chose (or as digits), a switch as a boolean or "on"/"off".
#pragma once

#include <QVariant>

#include <optional>

namespace kx::api {

std::optional<long long> WholeNumberOf(const QVariant& v);
std::optional<bool> SwitchOf(const QVariant& v);

} // namespace kx::api
