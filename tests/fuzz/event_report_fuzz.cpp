// libFuzzer entry for event reports: the first byte picks one of the emulated
// devices' collections, the rest are input reports unpacked into the opened
// collection's table (64 bytes each), and every value read, as well as every
// 16-bit pair of the input, goes through the keyboard event decoder.
#include "descriptors.h"
#include "device/access/hid_device.h"
#include "device/model/base/device_events.h"
#include "fuzz_backend.h"
#include "fuzz_support.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

namespace d = kx::emu::descriptors;

struct Device {
    kx::fuzz::ReplyFeed feed;
    kx::hid::HidSystem system;
    std::unique_ptr<kx::CHidDevice> device;
    explicit Device(std::vector<std::uint8_t> descriptor) {
        system.Add(std::make_unique<kx::fuzz::FeedBackend>(std::move(descriptor), feed));
        device = std::make_unique<kx::CHidDevice>(system);
        kx::fuzz::Check(device->Open(kx::fuzz::kFuzzPath, true, true, true, false));
    }
};

std::vector<std::unique_ptr<Device>>& Devices() {
    static std::vector<std::unique_ptr<Device>> all = [] {
        std::vector<std::unique_ptr<Device>> v;
        for (auto descriptor :
             {d::ConsumerEvents(d::kEventReportId), d::VendorCommands(d::kCommandReportId),
              d::HeadsetCollection(), d::KeyboardBitmap(2), d::SystemControl(1), d::BootKeyboard(),
              d::BootMouse()})
            v.push_back(std::make_unique<Device>(std::move(descriptor)));
        return v;
    }();
    return all;
}

void Decode(std::uint16_t code) {
    const kx::model::DeviceEvent e = kx::model::DecodeKeyboardEvent(code);
    kx::fuzz::Check(e.profile < 16 && e.mark < 16);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    auto& devices = Devices();
    kx::CHidDevice& dev = *devices[data[0] % devices.size()]->device;
    for (std::size_t at = 1; at < size; at += 64) {
        const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(64, size - at));
        std::vector<std::uint8_t> report(data + at, data + at + length); // exact size for ASan
        for (int t = 0; t < kx::hid::kReportTypeCount; ++t) {
            const auto type = static_cast<kx::hid::ReportType>(t);
            dev.UnpackReport(report.data(), length, type);
            for (const kx::HidDataEntry& e : dev.DataTable(type))
                if (e.isSet && !e.isButton)
                    Decode(static_cast<std::uint16_t>(e.value));
        }
    }
    for (std::size_t i = 1; i + 1 < size; i += 2)
        Decode(static_cast<std::uint16_t>(data[i] | data[i + 1] << 8));
    return 0;
}
