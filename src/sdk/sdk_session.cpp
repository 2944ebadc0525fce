/*
 * Answers one client's packets against a DeviceList and passes colour and mode changes to an
 * IServerHost. Handle dispatches on the packet id: queries append their answer to the caller's
 * output buffer, while LED and mode packets go through SetColours and SetMode, which change the
 * addressed Controller in the list and then call the host. The body is parsed before the device is
 * looked up, so a malformed packet gives false even when its device is absent. The version stored
 * by the version request decides how later mode packets are read.
 */
#include "sdk/sdk_session.h"

#include "sdk/byte_reader.h"

#include <algorithm>

namespace kx::sdk {
namespace {

// The profile and plugin lists: a size and a count of none.
std::vector<std::uint8_t> EmptyList() {
    // The size counts its own four bytes as well as the two of the count, hence 6.
    ByteWriter w;
    w.U32(6);
    w.U16(0);
    return w.Take();
}

std::vector<std::uint8_t> U32Body(std::uint32_t v) {
    ByteWriter w;
    w.U32(v);
    return w.Take();
}

// The pointer reaches into the list itself, so it holds only while the controllers are neither
// added to nor removed.
Controller* Addressed(const Header& header, DeviceList& devices) {
    return header.device < devices.controllers.size() ? &devices.controllers[header.device]
                                                      : nullptr;
}

// Where a zone's LEDs start in the controller's LED list.
std::optional<std::size_t> ZoneStart(const Controller& c, std::uint32_t zone) {
    // With zones of 10, 5 and 8 LEDs, zone 0 starts at 0 and zone 2 at 15. A zone past the end has
    // no start.
    if (zone >= c.zones.size())
        return std::nullopt;
    std::size_t start = 0;
    for (std::uint32_t z = 0; z < zone; ++z)
        start += c.zones[z].ledCount;
    return start;
}

void CopyInto(std::vector<Rgb>& to, std::size_t at, std::size_t room,
              const std::vector<Rgb>& from) {
    // The shortest of three lengths wins: 8 colours for a zone with room for 5, starting at 10 in
    // a list of 12, copy only 2. LEDs that got no colour keep the one they had.
    const std::size_t n = std::min({from.size(), room, to.size() - std::min(at, to.size())});
    std::copy_n(from.begin(), n, to.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace

void AppendPacket(std::vector<std::uint8_t>& out, std::uint32_t device, PacketId id,
                  std::span<const std::uint8_t> body) {
    // The size field covers the body alone. Appending lets several answers queue in one buffer in
    // the order they were made.
    const auto header = WriteHeader(
        {device, static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(body.size())});
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), body.begin(), body.end());
}

bool Session::Handle(const Header& header, std::span<const std::uint8_t> body, DeviceList& devices,
                     IServerHost& host, std::vector<std::uint8_t>& out) {
    const auto id = static_cast<PacketId>(header.id);
    switch (id) {
    case PacketId::RequestControllerCount:
        AppendPacket(out, 0, id, U32Body(static_cast<std::uint32_t>(devices.controllers.size())));
        return true;
    case PacketId::RequestControllerData: {
        const auto asked = ReadControllerDataRequest(body);
        if (!asked)
            return false;
        // A device that is not there gets no answer at all, yet the connection goes on. The data
        // is encoded for the lower of the version asked for and kServedVersion.
        if (const Controller* c = Addressed(header, devices))
            AppendPacket(out, header.device, id,
                         EncodeController(*c, std::min(*asked, kServedVersion)));
        return true;
    }
    case PacketId::RequestProtocolVersion: {
        const auto asked = ReadVersionRequest(body);
        if (!asked)
            return false;
        // The session keeps the lower of the two versions, but the answer names the server's own,
        // so the client can take the same minimum.
        m_version = std::min(*asked, kServedVersion);
        AppendPacket(out, 0, id, U32Body(kServedVersion));
        return true;
    }
    case PacketId::SetClientName:
        m_name = *ReadClientName(body);
        return true;
    case PacketId::RequestProfileList:
    case PacketId::RequestPluginList:
        AppendPacket(out, 0, id, EmptyList());
        return true;
    // These are accepted without an answer or an effect, so a client sending them stays connected.
    case PacketId::SaveProfile:
    case PacketId::LoadProfile:
    case PacketId::DeleteProfile:
    case PacketId::ResizeZone: // no zone of these devices can be resized
        return true;
    case PacketId::UpdateLeds:
    case PacketId::UpdateZoneLeds:
    case PacketId::UpdateSingleLed:
        return SetColours(header, body, devices, host);
    case PacketId::SetCustomMode:
    case PacketId::UpdateMode:
    case PacketId::SaveMode:
        return SetMode(header, body, devices, host);
    case PacketId::DeviceListUpdated:
        break;
    }
    return false; // not a packet a client sends
}

bool Session::SetColours(const Header& header, std::span<const std::uint8_t> body,
                         DeviceList& devices, IServerHost& host) {
    Controller* c = Addressed(header, devices);
    std::vector<Rgb> none; // a device that is not there: read, then dropped
    std::vector<Rgb>& target = c ? c->colours : none;
    switch (static_cast<PacketId>(header.id)) {
    case PacketId::UpdateLeds: {
        const auto leds = ReadUpdateLeds(body);
        if (!leds)
            return false;
        CopyInto(target, 0, target.size(), leds->colours);
        break;
    }
    case PacketId::UpdateZoneLeds: {
        const auto zone = ReadUpdateZoneLeds(body);
        if (!zone)
            return false;
        if (c)
            if (const auto start = ZoneStart(*c, zone->zone))
                CopyInto(target, *start, c->zones[zone->zone].ledCount, zone->colours);
        break;
    }
    // Handle passes only three ids here, so this is UpdateSingleLed.
    default: {
        const auto led = ReadUpdateSingleLed(body);
        if (!led)
            return false;
        if (led->led < target.size())
            target[led->led] = led->colour;
        break;
    }
    }
    if (c) {
        c->activeMode = kDirectModeIndex; // colours from a client take the device
        // The host gets the full colour list even for a partial update. As the list is changed in
        // place, setting LED 0 and then LED 1 hands over both colours the second time.
        host.TakeColours(devices.generation, header.device, c->colours);
    }
    return true;
}

bool Session::SetMode(const Header& header, std::span<const std::uint8_t> body, DeviceList& devices,
                      IServerHost& host) {
    const auto id = static_cast<PacketId>(header.id);
    ModeChange change{static_cast<std::uint32_t>(kDirectModeIndex), {}};
    if (id != PacketId::SetCustomMode) {
        // A client that never asked for a version has its mode read as version 0.
        const auto read = ReadUpdateMode(body, m_version);
        if (!read)
            return false;
        change = *read;
    }
    Controller* c = Addressed(header, devices);
    if (!c || change.index >= c->modes.size())
        return true;
    // SetCustomMode brings no mode data of its own, so the host is given what the list holds for
    // that mode.
    if (id == PacketId::SetCustomMode)
        change.mode = c->modes[change.index];
    c->activeMode = static_cast<std::int32_t>(change.index);
    host.TakeMode(devices.generation, header.device, change.index, change.mode,
                  id == PacketId::SaveMode);
    return true;
}

} // namespace kx::sdk
