// The shoot image the mouse keeps its four recoil patterns in: the pattern
// files of the mouse's folder packed in the macro memory image format, gun 0
// first. Pure: files in, bytes out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kx::model {

enum class ShootImageResult {
    Ok,
    BadPattern, // a pattern file is there but is no pattern the mouse can keep
    NoMemory,   // the image could not be allocated
};

struct ShootImage {
    ShootImageResult result = ShootImageResult::Ok;
    int gun = -1; // the file refused, for BadPattern
    std::vector<std::uint8_t> bytes;
};

// A gun whose file is missing, empty or no JSON adds no events; a gap the
// editor left (a null event) goes out as four zero bytes.
ShootImage MakeShootImage(const std::filesystem::path& folder);

} // namespace kx::model
