#include "firmware/keyboard/keyboard_typing.h"

#include "descriptors.h"

namespace kx::emu {
namespace {

constexpr uint8_t kUsageA = 0x04;
constexpr int kLetters = 26;
constexpr uint8_t kBitmapReportId = 2;

} // namespace

bool Type(VirtualDevice& device, int keys, std::chrono::milliseconds pace) {
    namespace d = descriptors;
    VirtualCollection* boot = nullptr;
    VirtualCollection* bitmap = nullptr;
    for (VirtualCollection* c : device.Collections()) {
        if (c->Desc().reportDescriptor == d::BootKeyboard())
            boot = c;
        else if (c->Desc().reportDescriptor == d::KeyboardBitmap(kBitmapReportId))
            bitmap = c;
    }
    if (!boot || !bitmap)
        return false;
    std::chrono::milliseconds at{0};
    for (int k = 0; k < keys; ++k) {
        const auto usage = static_cast<uint8_t>(kUsageA + k % kLetters);
        for (const uint8_t key : {usage, uint8_t{0}}) {
            device.Bus().Post(
                [boot, bitmap, key] {
                    boot->SendInput(d::BootKeyboardReport(key));
                    bitmap->SendInput(d::KeyboardBitmapReport(kBitmapReportId, key));
                },
                at);
            at += pace;
        }
    }
    return true;
}

} // namespace kx::emu
