/*
 * Turns little-endian wire fields into values and back. On the reading side the field readers pass
 * through Take, which checks the room left before a byte is touched and latches failure, so a
 * caller may read a whole body and ask Ok once at the end. On the writing side fields are appended
 * to one growing vector, and a size unknown at the start is written as a placeholder and patched
 * later.
 */
#include "sdk/byte_reader.h"

#include <algorithm>
#include <limits>

namespace kx::sdk {

// Checks room without moving m_pos; the caller advances after reading. As m_pos never passes the
// end, the subtraction cannot wrap, whereas m_pos + n might.
bool ByteReader::Take(std::size_t n) {
    if (!m_ok || n > m_bytes.size() - m_pos)
        return m_ok = false;
    return true;
}

std::uint16_t ByteReader::U16() {
    if (!Take(2))
        return 0;
    const std::uint16_t v = static_cast<std::uint16_t>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
    m_pos += 2;
    return v;
}

std::uint32_t ByteReader::U32() {
    if (!Take(4))
        return 0;
    std::uint32_t v = 0;
    // Goes from the last byte down, so bytes 78 56 34 12 give 0x12345678.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | m_bytes[m_pos + static_cast<std::size_t>(i)];
    m_pos += 4;
    return v;
}

std::string ByteReader::String() {
    const std::uint16_t length = U16();
    if (!Take(length))
        return {};
    const auto* begin = m_bytes.data() + m_pos;
    m_pos += length;
    // The text ends at its first zero, whatever the length says.
    return std::string(begin, std::find(begin, begin + length, std::uint8_t{0}));
}

Rgb ByteReader::Colour() {
    if (!Take(kColourSize))
        return {};
    const Rgb c{m_bytes[m_pos], m_bytes[m_pos + 1], m_bytes[m_pos + 2]};
    m_pos += kColourSize;
    return c;
}

std::vector<Rgb> ByteReader::Colours() {
    const std::uint16_t count = U16();
    // Checked before anything is reserved: a count is only as good as the bytes behind it.
    if (!Take(std::size_t{count} * kColourSize))
        return {};
    std::vector<Rgb> out;
    out.reserve(count);
    // Colour repeats the room check, which cannot fail here because the whole run was checked
    // above and m_pos has not moved since.
    for (std::uint16_t i = 0; i < count; ++i)
        out.push_back(Colour());
    return out;
}

void ByteWriter::U16(std::uint16_t v) {
    m_bytes.push_back(static_cast<std::uint8_t>(v));
    m_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ByteWriter::String(const std::string& s) {
    // Leaves room for the terminating zero in the 16-bit length: text is cut at 65534 bytes,
    // giving a length of 65535.
    const std::size_t length =
        std::min<std::size_t>(s.size(), std::numeric_limits<std::uint16_t>::max() - 1);
    U16(static_cast<std::uint16_t>(length + 1));
    m_bytes.insert(m_bytes.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(length));
    m_bytes.push_back(0);
}

void ByteWriter::Colour(const Rgb& c) {
    m_bytes.insert(m_bytes.end(), {c.red, c.green, c.blue, 0});
}

void ByteWriter::Colours(const std::vector<Rgb>& colours) {
    const std::size_t count =
        std::min<std::size_t>(colours.size(), std::numeric_limits<std::uint16_t>::max());
    U16(static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i)
        Colour(colours[i]);
}

// Replaces bytes in place and never grows the buffer; positions past the end are skipped.
void ByteWriter::PatchU32(std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4 && at + i < m_bytes.size(); ++i)
        m_bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace kx::sdk
