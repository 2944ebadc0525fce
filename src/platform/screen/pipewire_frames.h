// The frames of a screen cast, taken from PipeWire on the caller's thread and
// sampled on the same grid as the X11 backend.
#pragma once

#include "platform/screen/screen_source.h"

#include <chrono>
#include <cstdint>
#include <stop_token>
#include <string>

namespace kx::audio {

// The pixel layouts a screen cast may carry: where red, green and blue sit in
// each 4-byte pixel. Index -1 for a layout we do not read.
struct PixelLayout {
    int red = -1, green = -1, blue = -1;
};
PixelLayout LayoutOfVideoFormat(uint32_t spaVideoFormat);

// Statistics of one frame of `width` x `height` pixels, `stride` bytes a row.
// False (and nothing reported) when the grid does not fit in `size` bytes.
bool SampleFrame(const uint8_t* data, size_t size, int width, int height, int stride,
                 PixelLayout layout, ScreenColours& out);

// Connects to the PipeWire remote `fd` (taken over), follows node `node` and
// reports each frame at most once per `interval`, until `stop` or the stream
// ends. Returns why it ended, empty for a stop.
std::string FollowScreenCast(int fd, uint32_t node, std::stop_token stop,
                             std::chrono::milliseconds interval,
                             const ScreenSource::ColoursFn& onColours);

} // namespace kx::audio
