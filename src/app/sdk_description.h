// A device as SDK clients see it: its lights as LEDs in one zone (the
// keyboard's as a matrix laid out like the key picture), "Direct" and the
// modes the lighting panel offers; and the way back from the client's LED and
// mode numbers to the page's lights and the family's modes.
#pragma once

#include "app/device_api_host.h"
#include "sdk/sdk_session.h"

#include <QRect>
#include <functional>
#include <vector>

namespace kx::model {
class CCorvantaUSBDevice;
}

namespace kx::sdk {

inline constexpr const char* kVendor = "Kestrelix";
inline constexpr int kNoFamilyMode = -1; // "Direct"

struct Described {
    Controller controller;
    std::vector<int> lights;      // the page's light of each LED
    std::vector<int> familyModes; // the family's mode of each SDK mode
};

Described Describe(model::CCorvantaUSBDevice& device, const api::DeviceView& view,
                   const std::function<QString(const QString&)>& label);

// Rows and columns of boxes laid out as a picture: a row per distinct top
// edge (half a box apart at least), a column per key pitch; each cell holds
// the box's number or kNoLed.
struct Matrix {
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::vector<std::uint32_t> cells;
};
Matrix MatrixOf(const std::vector<QRect>& boxes);

} // namespace kx::sdk
