// The OpenRGB SDK wire protocol as this program serves it: the packet header,
// the packet ids and the bodies a client sends, each read with every length
// checked against the packet it came in. Little-endian throughout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kx::sdk {

inline constexpr std::array<std::uint8_t, 4> kMagic{'O', 'R', 'G', 'B'};
inline constexpr std::size_t kHeaderSize = 16;
// The newest protocol version served; every older one is served to a client
// that asks for it.
inline constexpr std::uint32_t kServedVersion = 4;
inline constexpr std::uint16_t kDefaultPort = 6742;
inline constexpr std::size_t kMaxClients = 8;
// The largest body a client may send: a colour update for 16383 LEDs fits;
// anything larger is no packet of this protocol.
inline constexpr std::uint32_t kMaxBodySize = 65536;
inline constexpr std::size_t kColourSize = 4;       // red, green, blue, padding
inline constexpr std::uint32_t kNoLed = 0xFFFFFFFF; // an empty matrix cell

enum class PacketId : std::uint32_t {
    RequestControllerCount = 0,
    RequestControllerData = 1,
    RequestProtocolVersion = 40,
    SetClientName = 50,
    DeviceListUpdated = 100,
    RequestProfileList = 150,
    SaveProfile = 151,
    LoadProfile = 152,
    DeleteProfile = 153,
    RequestPluginList = 200,
    ResizeZone = 1000,
    UpdateLeds = 1050,
    UpdateZoneLeds = 1051,
    UpdateSingleLed = 1052,
    SetCustomMode = 1100,
    UpdateMode = 1101,
    SaveMode = 1102,
};

// Mode flags, colour modes, directions, zone and device types of the protocol.
namespace modeflag {
inline constexpr std::uint32_t kSpeed = 1u << 0;
inline constexpr std::uint32_t kDirectionLR = 1u << 1;
inline constexpr std::uint32_t kBrightness = 1u << 4;
inline constexpr std::uint32_t kPerLedColour = 1u << 5;
inline constexpr std::uint32_t kModeSpecificColour = 1u << 6;
inline constexpr std::uint32_t kRandomColour = 1u << 7;
inline constexpr std::uint32_t kManualSave = 1u << 8;
} // namespace modeflag
enum class ColourMode : std::uint32_t { None = 0, PerLed = 1, ModeSpecific = 2, Random = 3 };
enum class Direction : std::uint32_t { Left = 0, Right = 1 };
enum class ZoneType : std::int32_t { Single = 0, Linear = 1, Matrix = 2 };
enum class DeviceType : std::int32_t { Keyboard = 5, Mouse = 6, Mousemat = 7, Headset = 8 };

struct Header {
    std::uint32_t device = 0;
    std::uint32_t id = 0;
    std::uint32_t size = 0;
};

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// One mode as the protocol carries it (the brightness fields from version 3).
struct ModeData {
    std::string name;
    std::int32_t value = 0;
    std::uint32_t flags = 0;
    std::uint32_t speedMin = 0, speedMax = 0;
    std::uint32_t brightnessMin = 0, brightnessMax = 0;
    std::uint32_t coloursMin = 0, coloursMax = 0;
    std::uint32_t speed = 0;
    std::uint32_t brightness = 0;
    std::uint32_t direction = 0;
    std::uint32_t colourMode = 0;
    std::vector<Rgb> colours;
    bool operator==(const ModeData&) const = default;
};

// What the header says, or nothing when it is not one of this protocol's
// (wrong magic, or a body larger than kMaxBodySize).
std::optional<Header> ReadHeader(std::span<const std::uint8_t, kHeaderSize> bytes);
std::array<std::uint8_t, kHeaderSize> WriteHeader(const Header& header);
// Whether `id` is a packet a client may send at all.
bool IsClientPacket(std::uint32_t id);

// Bodies a client sends; nothing when the body does not hold what it declares.
struct LedColours {
    std::vector<Rgb> colours;
};
struct ZoneColours {
    std::uint32_t zone = 0;
    std::vector<Rgb> colours;
};
struct SingleLed {
    std::uint32_t led = 0;
    Rgb colour;
};
struct ModeChange {
    std::uint32_t index = 0;
    ModeData mode;
};
std::optional<std::uint32_t> ReadVersionRequest(std::span<const std::uint8_t> body);
// The version a controller-data request asks for: 0 for an empty body.
std::optional<std::uint32_t> ReadControllerDataRequest(std::span<const std::uint8_t> body);
std::optional<std::string> ReadClientName(std::span<const std::uint8_t> body);
std::optional<LedColours> ReadUpdateLeds(std::span<const std::uint8_t> body);
std::optional<ZoneColours> ReadUpdateZoneLeds(std::span<const std::uint8_t> body);
std::optional<SingleLed> ReadUpdateSingleLed(std::span<const std::uint8_t> body);
std::optional<ModeChange> ReadUpdateMode(std::span<const std::uint8_t> body, std::uint32_t version);

} // namespace kx::sdk
