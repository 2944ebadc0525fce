// libFuzzer entry for what an SDK client sends: the input is a stream of
// packets, each header read as the server reads it and its body cut from what
// follows, handled by one session against a keyboard (a matrix zone) and a
// two-zone lamp. What reaches the host must fit the device addressed, and
// every answer must be one whole packet of the protocol.
#include "fuzz_support.h"
#include "sdk/sdk_session.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace {

using namespace kx::sdk;

Controller Device(DeviceType type, std::vector<Zone> zones) {
    Controller c;
    c.type = type;
    c.name = "fuzz";
    ModeData direct, wave;
    direct.name = "Direct";
    wave.name = "Wave";
    wave.flags = modeflag::kSpeed | modeflag::kBrightness | modeflag::kModeSpecificColour;
    wave.speedMax = 4;
    wave.brightnessMax = 4;
    wave.coloursMin = wave.coloursMax = 1;
    wave.colours.resize(1);
    c.modes = {direct, wave};
    std::uint32_t leds = 0;
    for (const Zone& z : zones)
        leds += z.ledCount;
    c.zones = std::move(zones);
    c.leds.resize(leds);
    c.colours.resize(leds);
    return c;
}

DeviceList Devices() {
    Zone keys{"Keys", ZoneType::Matrix, 4, 2, 3, {0, 1, kNoLed, 2, kNoLed, 3}};
    return {1,
            {Device(DeviceType::Keyboard, {keys}),
             Device(DeviceType::Mousemat, {{"Rim", ZoneType::Linear, 5, 0, 0, {}},
                                           {"Logo", ZoneType::Single, 1, 0, 0, {}}})}};
}

class CheckingHost : public IServerHost {
public:
    explicit CheckingHost(const DeviceList& devices) : m_devices(devices) {}
    void TakeColours(std::uint64_t, std::uint32_t device, const std::vector<Rgb>& c) override {
        kx::fuzz::Check(device < m_devices.controllers.size() &&
                        c.size() == m_devices.controllers[device].leds.size());
    }
    void TakeMode(std::uint64_t, std::uint32_t device, std::uint32_t mode, const ModeData&,
                  bool) override {
        kx::fuzz::Check(device < m_devices.controllers.size() &&
                        mode < m_devices.controllers[device].modes.size());
    }

private:
    const DeviceList& m_devices;
};

// Every answer is a header the protocol reads back and exactly its body.
void CheckAnswers(const std::vector<std::uint8_t>& out) {
    std::size_t at = 0;
    while (at < out.size()) {
        kx::fuzz::Check(out.size() - at >= kHeaderSize);
        const auto header =
            ReadHeader(std::span<const std::uint8_t, kHeaderSize>(out.data() + at, kHeaderSize));
        kx::fuzz::Check(header.has_value() && out.size() - at - kHeaderSize >= header->size);
        at += kHeaderSize + header->size;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DeviceList devices = Devices();
    const DeviceList shown = devices;
    CheckingHost host(shown);
    Session session;
    std::span<const std::uint8_t> rest(data, size);
    while (rest.size() >= kHeaderSize) {
        const auto header = ReadHeader(rest.first<kHeaderSize>());
        if (!header || !IsClientPacket(header->id))
            break;
        rest = rest.subspan(kHeaderSize);
        const std::size_t n = std::min<std::size_t>(header->size, rest.size());
        std::vector<std::uint8_t> out;
        const bool kept = session.Handle(*header, rest.first(n), devices, host, out);
        rest = rest.subspan(n);
        CheckAnswers(out);
        kx::fuzz::Check(session.Version() <= kServedVersion);
        for (std::size_t i = 0; i < devices.controllers.size(); ++i)
            kx::fuzz::Check(devices.controllers[i].colours.size() ==
                                shown.controllers[i].colours.size() &&
                            static_cast<std::size_t>(devices.controllers[i].activeMode) <
                                shown.controllers[i].modes.size());
        if (!kept)
            break;
    }
    return 0;
}
