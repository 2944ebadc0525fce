// What a device page hands its power view: the 6-byte power status block.
// The power view control of the page implements this.
#pragma once

#include <cstdint>

namespace kx::model {

inline constexpr int kPowerBlockSize = 6;

class IPowerView {
public:
    virtual void ShowPowerStatus(const std::uint8_t (&block)[kPowerBlockSize]) = 0;
    virtual void SetHasPowerView(bool has) { (void)has; }

protected:
    ~IPowerView() = default;
};

} // namespace kx::model
