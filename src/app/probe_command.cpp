/*
 * Runs a read-only pass over each claimed entry that has the command role and writes either a
 * block of hex lines or one error line for it. RunProbe picks the entries, ProbeOne opens the
 * device and, behind a receiver, waits for the wireless link, and ReadDevice then fills a Readout
 * step by step. The block is printed after the last step has succeeded, so a failed entry leaves
 * no partial output.
 */
#include "app/probe_command.h"

#include "device/protocol/report_transport.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

namespace kx {
namespace {

using namespace proto;

bool ViaReceiver(uint16_t deviceType) {
    return deviceType == kTypeKeyboardReceiver || deviceType == kTypeMouseReceiver;
}

std::string Hex(const uint8_t* bytes, size_t count) {
    std::string text;
    // Holds a space, two hex digits and the closing zero; the bytes 0x0a and 0xff come out as "0a
    // ff".
    char digits[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, i ? " %02x" : "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

bool LinkComesUp(CReportTransport& transport) {
    for (int attempt = 0; attempt < kLinkQueryAttempts; ++attempt) {
        // The pause falls between attempts, so the first query goes out at once and no time is
        // lost after the last one.
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(kLinkQueryIntervalMs));
        if (transport.QueryWirelessLink())
            return true;
    }
    return false;
}

struct Readout {
    uint8_t info[kInfoSize] = {};
    uint8_t defaults[kMaxBlockSize] = {};
    uint8_t leds[kMaxBlockSize] = {};
    int keys = 0;
};

// The connect sequence; the name of the failing step and its result, or null.
const char* ReadDevice(CReportTransport& t, Readout& r, int& result) {
    // A failure here returns without EndConfig, unlike a failure in the steps below, because the
    // bracket has not been opened.
    if ((result = t.StartConfig()) != kResultOk)
        return "StartConfig";
    // The order matters: the key count is known only once the device info has been read, and the
    // block size has to be set before the two block reads. The lambdas run in the loop below, not
    // here, so each sees what the earlier ones stored.
    const std::pair<const char*, std::function<int()>> steps[] = {
        {"ReadDeviceInfo", [&] { return t.ReadDeviceInfo(r.info); }},
        {"SetBlockSize",
         [&] {
             // Three bytes are counted per key, so 87 keys give a block size of 261.
             r.keys = r.info[kInfoKeyCount];
             return t.SetBlockSize(r.keys * 3);
         }},
        {"ReadKeyDefaults", [&] { return t.ReadKeyDefaults(r.defaults); }},
        {"ReadLedIndexes", [&] { return t.ReadLedIndexes(r.leds); }},
        {"EndConfig", [&] { return t.EndConfig(1); }},
    };
    for (const auto& [name, run] : steps) {
        if ((result = run()) != kResultOk) {
            // The bracket is closed even after a failure inside it.
            if (std::string_view(name) != "EndConfig")
                t.EndConfig(1);
            // The result still belongs to the step that failed, as the answer of the closing
            // EndConfig is dropped.
            return name;
        }
    }
    return nullptr;
}

bool ProbeOne(const hid::HidSystem& system, const ClaimedEntry& entry, std::ostream& out,
              std::ostream& err) {
    const bool wireless = ViaReceiver(entry.identity.deviceType);
    const char* link = wireless ? "2.4GHz" : "wired";
    CReportTransport transport(system);
    CHidDevice& handle = wireless ? transport.WirelessDevice() : transport.WiredDevice();
    if (!handle.Open(entry.identity.path, true, true, true, false)) {
        err << "entry " << entry.index << " (" << link << "): cannot open " << entry.identity.path
            << "\n";
        return false;
    }
    transport.SetLinkType(wireless ? kLinkWireless : kLinkWired);
    transport.SetOpen(true);
    if (wireless && !LinkComesUp(transport)) {
        err << "entry " << entry.index << " (" << link << "): QueryWirelessLink answered false "
            << kLinkQueryAttempts << " times\n";
        return false;
    }
    Readout r;
    int result = 0;
    if (const char* failed = ReadDevice(transport, r, result)) {
        err << "entry " << entry.index << " (" << link << "): " << failed << " returned " << result
            << "\n";
        return false;
    }
    out << "entry " << entry.index << "\n"
        << "link " << link << "\n"
        << "info " << Hex(r.info, kInfoSize) << "\n"
        << "defaults " << Hex(r.defaults, static_cast<size_t>(r.keys) * 3) << "\n"
        << "leds " << Hex(r.leds, static_cast<size_t>(r.keys)) << "\n";
    return true;
}

} // namespace

int RunProbe(const hid::HidSystem& system, const std::vector<ClaimedEntry>& claimed,
             std::ostream& out, std::ostream& err) {
    int probed = 0;
    bool allOk = true;
    for (const ClaimedEntry& entry : claimed) {
        if (entry.identity.role != kRoleCommand)
            continue;
        ++probed;
        // ProbeOne stands on the left of && so that it runs for later entries even after an
        // earlier one has failed.
        allOk = ProbeOne(system, entry, out, err) && allOk;
    }
    if (probed == 0)
        err << "no command collection claimed\n";
    return probed > 0 && allOk ? 0 : 1;
}

} // namespace kx
