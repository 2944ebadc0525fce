// What a device page hands its power view: the 6-byte power status block.
// The power view control of the page implements this.
#pragma once

#include <cstdint>
#include <iterator>

namespace kx::model {

inline constexpr int kPowerBlockSize = 6;

// How the phone on a mouse pad's charging surface (power block byte 5) is
// shown: its text id and image; a kind the pad does not name shows no phone.
struct PhoneLook {
    const char* textId;
    const char* image;
};
inline PhoneLook PhoneLookOf(std::uint8_t kind) {
    static constexpr PhoneLook kLooks[] = {
        {"Phone_type_no_device", "file='power/Phone_type_no_device.png'"},
        {"Phone_type_iphone", "file='power/Phone_type_iphone.png'"},
        {"Phone_type_samsung", "file='power/Phone_type_samsung.png'"},
        {"Phone_type_other", "file='power/Phone_type_other.png'"},
    };
    return kLooks[kind < std::size(kLooks) ? kind : 0];
}

class IPowerView {
public:
    virtual void ShowPowerStatus(const std::uint8_t (&block)[kPowerBlockSize]) = 0;
    virtual void SetHasPowerView(bool has) { (void)has; }

protected:
    ~IPowerView() = default;
};

} // namespace kx::model
