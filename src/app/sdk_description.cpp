/*
 * Describe turns one device into the controller record an SDK client reads, plus two lookup lists
 * that lead from the client's numbers back to the page's. It walks the lights first, filling the
 * LED list, colours, boxes and d.lights in step, so one index means the same light in all four.
 * For a matrix zone MatrixOf then turns the boxes into cells holding those same indexes. The modes
 * follow, with d.familyModes growing alongside c.modes from the Direct entry on.
 */
#include "app/sdk_description.h"

#include "device/model/base/corvanta_usb_device.h"
#include "device/model/base/device_key_button.h"
#include "platform/installed_version.h"
#include "profile/light_setting.h"

#include <algorithm>
#include <map>

namespace kx::sdk {
namespace {

struct Family {
    std::uint32_t deviceType;
    DeviceType type;
    const char* zone;
    ZoneType zoneType;
};
constexpr Family kFamilies[] = {
    {1, DeviceType::Keyboard, "Keyboard", ZoneType::Matrix},
    {2, DeviceType::Mouse, "Ring", ZoneType::Linear},
    {3, DeviceType::Mousemat, "Rim", ZoneType::Linear},
    {7, DeviceType::Headset, "Lamps", ZoneType::Linear},
};

const Family& FamilyOf(std::uint32_t deviceType) {
    for (const Family& f : kFamilies)
        if (f.deviceType == deviceType)
            return f;
    // An unlisted device type is described as the mouse family, with one linear zone, so callers
    // get a valid entry for any number.
    return kFamilies[1];
}

constexpr std::uint32_t kLevelMax = 4; // speed and brightness

ModeData DirectMode() {
    ModeData m;
    m.name = "Direct";
    m.flags = modeflag::kPerLedColour;
    m.colourMode = static_cast<std::uint32_t>(ColourMode::PerLed);
    return m;
}

// Speed, brightness, direction and colour come from the device's one light record, so each family
// mode shows the same current values, whichever of them is active.
ModeData FamilyMode(const std::string& name, int value, const LightSetting& light) {
    ModeData m;
    m.name = name;
    m.value = value;
    m.flags = modeflag::kSpeed | modeflag::kBrightness | modeflag::kDirectionLR |
              modeflag::kModeSpecificColour | modeflag::kRandomColour | modeflag::kManualSave;
    m.speedMax = m.brightnessMax = kLevelMax;
    // Equal minimum and maximum mean exactly one colour, matching the single entry put into
    // colours below.
    m.coloursMin = m.coloursMax = 1;
    m.speed = light.speed;
    m.brightness = light.brightness;
    // The page's direction 1 runs the effect forwards, to the right.
    m.direction = static_cast<std::uint32_t>(light.direction ? Direction::Right : Direction::Left);
    m.colourMode = static_cast<std::uint32_t>(light.multicolor ? ColourMode::Random
                                                               : ColourMode::ModeSpecific);
    m.colours = {{light.red, light.green, light.blue}};
    return m;
}

// The serial is whatever follows the last '#': "a#b#c" gives "c", and a path without '#' gives an
// empty string.
std::string SerialOf(const std::string& path) {
    const auto hash = path.rfind('#');
    return hash == std::string::npos ? std::string() : path.substr(hash + 1);
}

} // namespace

Matrix MatrixOf(const std::vector<QRect>& boxes) {
    Matrix m;
    if (boxes.empty())
        return m;
    int pitch = 0, height = 0, left = boxes[0].left();
    for (const QRect& b : boxes) {
        // The smallest width is taken as the column pitch, so wide keys do not stretch the grid.
        // Zero counts as not yet set, and the max below keeps the later division from dividing by
        // zero.
        pitch = pitch ? std::min(pitch, b.width()) : b.width();
        height = height ? std::min(height, b.height()) : b.height();
        left = std::min(left, b.left());
    }
    pitch = std::max(1, pitch);
    std::map<int, std::uint32_t> rows; // top edge -> row
    for (const QRect& b : boxes) {
        // A box joins a row whose top edge lies within half the smallest height. With height 20,
        // tops 0, 8 and 24 give rows at 0 and 24: 8 searches from -2 and finds 0, while 24
        // searches from 14, finds nothing and opens a new row.
        const auto near = rows.lower_bound(b.top() - height / 2);
        if (near == rows.end() || near->first > b.top() + height / 2)
            rows.emplace(b.top(), 0);
    }
    std::uint32_t r = 0;
    // Numbers are given only once all rows are known, because boxes may arrive in any vertical
    // order and the map sorts by top edge.
    for (auto& [top, row] : rows)
        row = r++;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> places;
    for (const QRect& b : boxes) {
        const std::uint32_t row = rows.lower_bound(b.top() - height / 2)->second;
        // Adding half a pitch rounds to the nearest column: with pitch 20, an offset of 49 lands
        // in column 2 and 50 in column 3. A wide box takes only the cell of its left edge.
        const auto column = static_cast<std::uint32_t>((b.left() - left + pitch / 2) / pitch);
        places.emplace_back(row, column);
        m.width = std::max(m.width, column + 1);
    }
    m.height = static_cast<std::uint32_t>(rows.size());
    m.cells.assign(std::size_t{m.height} * m.width, kNoLed);
    for (std::size_t i = 0; i < places.size(); ++i) {
        auto [row, column] = places[i];
        // Two boxes in one cell: the later one moves right, into a free one.
        while (column < m.width && m.cells[row * m.width + column] != kNoLed)
            ++column;
        if (column < m.width)
            m.cells[row * m.width + column] = static_cast<std::uint32_t>(i);
    }
    return m;
}

Described Describe(model::CCorvantaUSBDevice& device, const api::DeviceView& view,
                   const std::function<QString(const QString&)>& label) {
    Described d;
    Controller& c = d.controller;
    const Family& family = FamilyOf(device.GetDeviceType());
    c.type = family.type;
    c.name = view.name.isEmpty() ? view.type.toStdString() : view.name.toStdString();
    c.vendor = kVendor;
    c.description =
        std::string(kVendor) + " " + view.type.toStdString() + ", " + view.link.toStdString();
    c.version = BuildVersionText();
    c.serial = SerialOf(device.GetIdentity().path);
    c.location = "HID: " + device.GetIdentity().path;

    std::vector<QRect> boxes;
    const std::vector<PerKeyColor> preview = device.PreviewColors();
    for (int i = 0; i < device.GetLightCount(); ++i) {
        model::CDeviceKeyButtonUI* button = device.LightButton(i);
        if (!button || !device.LightReachesDevice(i))
            continue;
        // Skipped lights make LED numbers and page lights differ: if light 1 is skipped, LED 1 is
        // light 2, and d.lights[1] holds 2.
        d.lights.push_back(i);
        const QString text = button->GetText().trimmed();
        c.leds.push_back({text.isEmpty() ? "LED " + std::to_string(i) : text.toStdString(),
                          static_cast<std::uint32_t>(i)});
        boxes.push_back(button->GetFloatPos());
        // The preview is indexed by the page's light number, not by the LED number.
        const PerKeyColor& p = preview[static_cast<std::size_t>(i)];
        c.colours.push_back({p.red, p.green, p.blue});
    }
    Zone zone{family.zone, family.zoneType, static_cast<std::uint32_t>(d.lights.size()), 0, 0, {}};
    if (zone.type == ZoneType::Matrix) {
        const Matrix m = MatrixOf(boxes);
        zone.height = m.height;
        zone.width = m.width;
        zone.matrix = m.cells;
    }
    c.zones = {zone};

    const LightSetting light = device.GetLightSettingRecord();
    c.modes = {DirectMode()};
    d.familyModes = {kNoFamilyMode};
    const std::vector<LightModeEntry> modes = device.GetLightModes();
    for (std::size_t k = 0; k < modes.size(); ++k) {
        if (!modes[k].visible)
            continue;
        // The size before the push is the number this mode is about to get. With family modes 0
        // and 2 visible and 1 hidden, mode 2 becomes SDK mode 2, after Direct and mode 0.
        if (k == light.mode)
            c.activeMode = static_cast<std::int32_t>(c.modes.size());
        c.modes.push_back(FamilyMode(label(QString::fromStdString(modes[k].name)).toStdString(),
                                     modes[k].value, light));
        d.familyModes.push_back(static_cast<int>(k));
    }
    // This comes last so that outside control wins over the mode stored in the light record.
    if (device.IsExternallyDriven())
        c.activeMode = kDirectModeIndex;
    return d;
}

} // namespace kx::sdk
