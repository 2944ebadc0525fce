// A video source on the session's PipeWire, as a screen cast's producer is:
// BGRx frames of one colour, 30 a second, driven by its own timer on its own
// loop. Node() is its PipeWire node once it can be linked, else 0.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace kx::test {

class ColourSource {
public:
    explicit ColourSource(uint32_t rgb);
    ~ColourSource();
    ColourSource(const ColourSource&) = delete;
    ColourSource& operator=(const ColourSource&) = delete;

    uint32_t Node() const;
    void SetColour(uint32_t rgb) { m_rgb = rgb; }

    struct Loop;

private:
    std::atomic<uint32_t> m_rgb;
    std::unique_ptr<Loop> m_loop;
};

} // namespace kx::test
