/*
 * Parses and builds packet headers and decodes client bodies into plain structs. The body readers
 * with several fields run a ByteReader through them without checking in between, then let Finished
 * turn a failed read into nothing. Checks here concern form only: whether an index names an
 * existing LED, zone or mode is not looked at.
 */
#include "sdk/sdk_protocol.h"

#include "sdk/byte_reader.h"

#include <algorithm>

namespace kx::sdk {
namespace {

// The ids accepted from a client. DeviceListUpdated is absent because it travels from server to
// client, so receiving it ends the connection.
constexpr PacketId kClientPackets[] = {
    PacketId::RequestControllerCount,
    PacketId::RequestControllerData,
    PacketId::RequestProtocolVersion,
    PacketId::SetClientName,
    PacketId::RequestProfileList,
    PacketId::SaveProfile,
    PacketId::LoadProfile,
    PacketId::DeleteProfile,
    PacketId::RequestPluginList,
    PacketId::ResizeZone,
    PacketId::UpdateLeds,
    PacketId::UpdateZoneLeds,
    PacketId::UpdateSingleLed,
    PacketId::SetCustomMode,
    PacketId::UpdateMode,
    PacketId::SaveMode,
};

// Needs four readable bytes at p. The casts come before the shifts because a byte promotes to
// signed int, where shifting 0x80 or more by 24 would reach the sign bit.
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The 32-bit size some bodies start with. Clients disagree on whether it
// counts itself, so it is only held to the packet it came in.
bool SizeFieldFits(ByteReader& r, std::size_t bodySize) {
    // Ok is needed as well: on a body shorter than four bytes U32 returns 0, which would pass the
    // comparison. The && makes sure the read happens first.
    return r.U32() <= bodySize && r.Ok();
}

// Bytes left over after the last field are not an error; only a field that did not fit is.
template <class T> std::optional<T> Finished(const ByteReader& r, T value) {
    return r.Ok() ? std::optional<T>(std::move(value)) : std::nullopt;
}

} // namespace

// Layout: magic at 0, device at 4, id at 8, body size at 12.
std::optional<Header> ReadHeader(std::span<const std::uint8_t, kHeaderSize> bytes) {
    if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        return std::nullopt;
    Header h{Le32(&bytes[4]), Le32(&bytes[8]), Le32(&bytes[12])};
    // Refused here, before the connection allocates a body of the declared size.
    if (h.size > kMaxBodySize)
        return std::nullopt;
    return h;
}

std::array<std::uint8_t, kHeaderSize> WriteHeader(const Header& header) {
    std::array<std::uint8_t, kHeaderSize> out{};
    std::copy(kMagic.begin(), kMagic.end(), out.begin());
    const std::uint32_t fields[] = {header.device, header.id, header.size};
    // Byte i of field f lands at 4 + 4f + i, so the third byte of the id (f = 1, i = 2) is at
    // offset 10.
    for (std::size_t f = 0; f < 3; ++f)
        for (std::size_t i = 0; i < 4; ++i)
            out[4 + 4 * f + i] = static_cast<std::uint8_t>(fields[f] >> (8 * i));
    return out;
}

bool IsClientPacket(std::uint32_t id) {
    return std::any_of(std::begin(kClientPackets), std::end(kClientPackets),
                       [id](PacketId p) { return static_cast<std::uint32_t>(p) == id; });
}

std::optional<std::uint32_t> ReadVersionRequest(std::span<const std::uint8_t> body) {
    // The length is checked exactly because Le32 has no bounds check of its own.
    if (body.size() != 4)
        return std::nullopt;
    return Le32(body.data());
}

std::optional<std::uint32_t> ReadControllerDataRequest(std::span<const std::uint8_t> body) {
    if (body.empty())
        return 0u;
    return ReadVersionRequest(body);
}

// Stops at the first zero, or takes the whole body when there is none, so an unterminated name is
// accepted and an empty body gives an empty name.
std::optional<std::string> ReadClientName(std::span<const std::uint8_t> body) {
    const auto end = std::find(body.begin(), body.end(), std::uint8_t{0});
    return std::string(body.begin(), end);
}

std::optional<LedColours> ReadUpdateLeds(std::span<const std::uint8_t> body) {
    ByteReader r(body);
    if (!SizeFieldFits(r, body.size()))
        return std::nullopt;
    LedColours out{r.Colours()};
    return Finished(r, std::move(out));
}

std::optional<ZoneColours> ReadUpdateZoneLeds(std::span<const std::uint8_t> body) {
    ByteReader r(body);
    if (!SizeFieldFits(r, body.size()))
        return std::nullopt;
    ZoneColours out;
    out.zone = r.U32();
    out.colours = r.Colours();
    return Finished(r, std::move(out));
}

// Unlike the other LED updates, this body has no leading size: four bytes of index, then four of
// colour.
std::optional<SingleLed> ReadUpdateSingleLed(std::span<const std::uint8_t> body) {
    ByteReader r(body);
    SingleLed out;
    out.led = r.U32();
    out.colour = r.Colour();
    return Finished(r, out);
}

std::optional<ModeChange> ReadUpdateMode(std::span<const std::uint8_t> body,
                                         std::uint32_t version) {
    ByteReader r(body);
    if (!SizeFieldFits(r, body.size()))
        return std::nullopt;
    ModeChange out;
    out.index = r.U32();
    ModeData& m = out.mode;
    m.name = r.String();
    m.value = r.I32();
    m.flags = r.U32();
    m.speedMin = r.U32();
    m.speedMax = r.U32();
    // `version` must be the one the client encodes with. If it were wrong, these eight bytes would
    // be read as colour limits, or the limits as brightness, and all later fields would shift.
    if (version >= 3) {
        m.brightnessMin = r.U32();
        m.brightnessMax = r.U32();
    }
    m.coloursMin = r.U32();
    m.coloursMax = r.U32();
    m.speed = r.U32();
    if (version >= 3)
        m.brightness = r.U32();
    m.direction = r.U32();
    m.colourMode = r.U32();
    m.colours = r.Colours();
    return Finished(r, std::move(out));
}

} // namespace kx::sdk
