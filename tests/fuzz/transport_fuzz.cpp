// libFuzzer entry for device replies: the input is the stream of reports a
// device answers with (see fuzz_backend.h), read by each read command of the
// transport, and the profile record read that way goes through the record
// reader the keyboard uses. The first byte picks the link.
#include "descriptors.h"
#include "device/model/keyboard/keyboard_record.h"
#include "device/protocol/report_transport.h"
#include "fuzz_backend.h"
#include "fuzz_support.h"
#include "profile/default_light_names.h"

#include <array>
#include <cstdint>
#include <memory>

namespace {

namespace d = kx::emu::descriptors;

// Members are destroyed in reverse order, so the transport goes before the system it was built on,
// and the feed handed to the backend goes last.
struct Link {
    kx::fuzz::ReplyFeed feed;
    kx::hid::HidSystem system;
    std::unique_ptr<kx::CReportTransport> transport;
    Link() {
        system.Add(
            std::make_unique<kx::fuzz::FeedBackend>(d::VendorCommands(d::kCommandReportId), feed));
        transport = std::make_unique<kx::CReportTransport>(system);
        kx::fuzz::Check(
            transport->WiredDevice().Open(kx::fuzz::kFuzzPath, true, true, true, false));
        kx::fuzz::Check(
            transport->WirelessDevice().Open(kx::fuzz::kFuzzPath, true, true, true, false));
        transport->SetOpen(true);
    }
};

// The light list is loaded on the first call and kept, so later inputs don't read the JSON file
// again.
const std::vector<kx::LightModeEntry>& Modes() {
    static const std::vector<kx::LightModeEntry> modes = [] {
        kx::LightNameLists lists;
        kx::LoadLightNames(
            std::filesystem::path(KX_FUZZ_DATA_DIR) / "DefaultData/default_light.json", 0, lists);
        return lists.modes;
    }();
    return modes;
}

// The index byte comes from the device's reply and is used unclamped: a reply of 2 reads the
// record at twice the stride, 255 at 255 times. If either read fails, nothing is parsed.
void ReadRecord(kx::CReportTransport& t) {
    std::uint8_t index = 0;
    kx::model::KeyboardRecord rec{};
    if (t.ReadProfileData(&index, 1, kx::proto::kProfileCurrentIndex) != kx::proto::kResultOk ||
        t.ReadProfileData(rec.data(), static_cast<int>(rec.size()),
                          index * static_cast<int>(kx::proto::kKeyboardProfileStride)) !=
            kx::proto::kResultOk)
        return;
    const kx::model::RecordReading reading = kx::model::ReadRecord(rec, Modes(), {}, {});
    // Writes what was just parsed back into the same buffer, so the writer also runs on values a
    // device chose.
    kx::model::WriteRecord(rec, 0, reading.light, Modes(), reading.system);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // Built and opened once per process; each run replaces just the feed, so transport state can
    // carry over between inputs.
    static Link link;
    // The selector byte is left out of the replies, so a one-byte input gives an empty feed.
    link.feed = {data + 1, size - 1, {}};
    kx::CReportTransport& t = *link.transport;
    t.SetLinkType(data[0] & 1 ? kx::proto::kLinkWireless : kx::proto::kLinkWired);
    std::array<std::uint8_t, 1024> block{};
    t.ReadDeviceInfo(block.data());
    ReadRecord(t);
    t.ReadPowerStatus(block.data(), 64, 0);
    t.ReadKeyDefaults(block.data());
    // The high four bits of the selector give 0 to 15 here, independent of the link bit: 0x31
    // means wireless and 3.
    t.ReadCustomColors(block.data(), 126, data[0] >> 4, 126);
    t.ReadLedIndexes(block.data());
    t.StartConfig();
    t.TakeLightControl();
    return 0;
}
