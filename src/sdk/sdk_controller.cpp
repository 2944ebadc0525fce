/*
 * Serialises a controller into the block sent to a client, leaving out fields that the given
 * protocol version does not have. EncodeController writes the fields in wire order through one
 * ByteWriter, handing modes and zones to the helpers. Nothing in the block names its fields, so
 * the order of the calls is the format, and a change to it shifts all that follows.
 */
#include "sdk/sdk_controller.h"

#include "sdk/byte_reader.h"

namespace kx::sdk {
namespace {

// The field order and the version 3 conditions must stay in step with ReadUpdateMode, which reads
// the same layout back from a client.
void WriteMode(ByteWriter& w, const ModeData& m, std::uint32_t version) {
    w.String(m.name);
    w.I32(m.value);
    w.U32(m.flags);
    w.U32(m.speedMin);
    w.U32(m.speedMax);
    if (version >= 3) {
        w.U32(m.brightnessMin);
        w.U32(m.brightnessMax);
    }
    w.U32(m.coloursMin);
    w.U32(m.coloursMax);
    w.U32(m.speed);
    if (version >= 3)
        w.U32(m.brightness);
    w.U32(m.direction);
    w.U32(m.colourMode);
    w.Colours(m.colours);
}

void WriteZone(ByteWriter& w, const Zone& z, std::uint32_t version) {
    w.String(z.name);
    w.I32(static_cast<std::int32_t>(z.type));
    w.U32(z.ledCount); // minimum, maximum and count: no zone is resized
    w.U32(z.ledCount);
    w.U32(z.ledCount);
    // A matrix whose cell count disagrees with height × width is sent as no matrix, so a client
    // never gets dimensions that its cells do not fill.
    const bool matrix = z.type == ZoneType::Matrix && !z.matrix.empty() &&
                        z.matrix.size() == std::size_t{z.height} * z.width;
    if (!matrix) {
        w.U16(0);
    } else {
        // The length is in bytes: 8 for height and width plus 4 per cell, so 6 × 22 cells give 8 +
        // 528 = 536. The 16-bit field holds at most 16381 cells.
        w.U16(static_cast<std::uint16_t>(8 + 4 * z.matrix.size()));
        w.U32(z.height);
        w.U32(z.width);
        for (std::uint32_t cell : z.matrix)
            w.U32(cell);
    }
    if (version >= 4)
        w.U16(0); // no segments
}

} // namespace

std::vector<std::uint8_t> EncodeController(const Controller& c, std::uint32_t version) {
    ByteWriter w;
    w.U32(0); // the size, known at the end
    w.I32(static_cast<std::int32_t>(c.type));
    w.String(c.name);
    if (version >= 1)
        w.String(c.vendor);
    w.String(c.description);
    w.String(c.version);
    w.String(c.serial);
    w.String(c.location);
    w.U16(static_cast<std::uint16_t>(c.modes.size()));
    w.I32(c.activeMode);
    for (const ModeData& m : c.modes)
        WriteMode(w, m, version);
    w.U16(static_cast<std::uint16_t>(c.zones.size()));
    for (const Zone& z : c.zones)
        WriteZone(w, z, version);
    w.U16(static_cast<std::uint16_t>(c.leds.size()));
    for (const Led& l : c.leds) {
        w.String(l.name);
        w.U32(l.value);
    }
    w.Colours(c.colours);
    // The size counts its own four bytes. It has to be patched before Take, which moves the buffer
    // out of the writer.
    w.PatchU32(0, static_cast<std::uint32_t>(w.Size()));
    return w.Take();
}

} // namespace kx::sdk
