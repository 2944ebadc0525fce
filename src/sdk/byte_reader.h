// Reading and writing the protocol's little-endian fields. The reader never
// reads past its bytes: a field that does not fit fails it, and every later
// read then fails too.
#pragma once

#include "sdk/sdk_protocol.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kx::sdk {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool Ok() const { return m_ok; }
    std::size_t Left() const { return m_ok ? m_bytes.size() - m_pos : 0; }
    std::uint16_t U16();
    std::uint32_t U32();
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    // A length-prefixed string; the length counts the terminating zero.
    std::string String();
    Rgb Colour();
    // A 16-bit count and that many colours, the count checked against what is left.
    std::vector<Rgb> Colours();

private:
    bool Take(std::size_t n);

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

class ByteWriter {
public:
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void String(const std::string& s);
    void Colour(const Rgb& c);
    void Colours(const std::vector<Rgb>& colours);
    // Overwrites a 32-bit field written before (a size known only at the end).
    void PatchU32(std::size_t at, std::uint32_t v);
    std::size_t Size() const { return m_bytes.size(); }
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace kx::sdk
