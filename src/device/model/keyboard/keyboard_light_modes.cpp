// Preview steps of the keyboard's modes. The device renders the real effect;
// for the modes it describes only in a line the preview imitates it within
// the same frame (colour buffer, column map, levels, wheel, curves, phase).
//
// Modes designed here (step = one run of the preview thread's threshold):
// | mode | step                                                                   |
// |------|------------------------------------------------------------------------|
// | 5    | phase += 1 (192 multicolour, 96 fixed, by direction); key k of the key   |
// |      | order shows wheel[phase + 5k] at B, or the fixed colour at B × wave[...] |
// | 9    | every key's colour index += 1 (by direction, period 192); wheel at B    |
// | 11   | phase += 1 (192); row r of the column map shows wheel[phase + 24r] at B |
// | 12   | the front column (starting at 9) lights (level 255), all keys fade, the |
// |      | front moves one column and turns back at columns 0 and 22               |
// | 13   | twenty frames of six keys, sixteen frames of key pairs (both lit at 255)|
// |      | then a ripple from position 52 until every level is 0, then again       |
// | 14   | every key's pulse phase += 1 (192, staggered 8 per column); the curve  |
// |      | is the breath curve stretched to 192; a new pulse takes a random colour |
// | 15   | fronts from columns 0 and 22 light (255) and move one column inwards;   |
// |      | after they cross they start again at the ends; all keys fade           |
// | 21   | the key at the phase of the key order gets level 254 after all fade     |
// | 22   | every key's phase += 1 (192, start 37 × column + 71 × row); it shines on |
// |      | the first 128 entries (breath curve) and is dark on the rest; a new    |
// |      | cycle takes a random colour                                            |
// | 24   | all levels fall by 5 and colour phases rise by 3, then the 12 keys of   |
// |      | frame phase (0..51) get level 255 and colour phase 0                    |
// | 25   | the step of mode 7; a press also lights the key's map neighbours        |
// Faded keys show wheel[colour index] with multicolour, else the fixed colour,
// at B × level / 256 (B the brightness level's alpha).
#include "device/model/keyboard/keyboard_light_modes.h"

#include "device/model/base/counter_step.h"
#include "device/model/base/reactive_fade.h"

#include <algorithm>
#include <vector>

namespace kx::model {
namespace {

constexpr std::uint8_t kWheelPeriod = 192;
constexpr std::uint8_t kWavePeriod = 96;
constexpr std::uint8_t kFull = 255;
constexpr std::uint8_t kTrailLevel = 254;
constexpr std::uint8_t kHeldRise = 15;
constexpr std::uint8_t kReleasedFall = 5;
constexpr int kSparkleKeys = 6;
constexpr int kLastColumn = static_cast<int>(kKeyColumns) - 1;
constexpr std::uint8_t kMode12Start = 9;
constexpr std::size_t kBreathColors = 104;
constexpr std::size_t kRings = 12;
constexpr std::size_t kRainFrames = 52;
constexpr std::size_t kRainKeys = 12;
constexpr std::size_t kShowSixFrames = 20;
constexpr std::size_t kShowPairFrames = 16;
constexpr std::uint8_t kShowRippleAt = 52;

// Ring t around position 51.
const std::vector<std::vector<std::uint8_t>>& Rings() {
    static const std::vector<std::vector<std::uint8_t>> rings = {
        {51},
        {30, 50, 71, 72, 52, 31},
        {8, 29, 49, 70, 91, 92, 93, 73, 53, 32},
        {7, 28, 48, 69, 90, 109, 94, 74, 54, 33, 9, 62},
        {6, 27, 47, 68, 89, 110, 95, 75, 55, 34, 10, 11},
        {5, 26, 46, 67, 88, 108, 111, 112, 56, 35, 12, 125},
        {4, 25, 45, 66, 87, 113, 96, 57, 36, 13},
        {3, 24, 44, 65, 86, 114, 115, 58, 37, 15, 14},
        {2, 23, 43, 64, 85, 107, 97, 76, 59, 38, 17},
        {1, 22, 42, 63, 84, 106, 116, 98, 77, 60, 39, 18},
        {0, 21, 105, 117, 99, 78, 61, 40, 19},
        {118, 119, 41, 20},
    };
    return rings;
}

// The keys in column order (top to bottom), then the keys outside the map,
// then the lamps: 170 entries, the first 126 of them keys.
const std::array<std::uint8_t, kLightPositions>& KeyOrder() {
    static const std::array<std::uint8_t, kLightPositions> order = [] {
        std::array<std::uint8_t, kLightPositions> o{};
        std::array<bool, kLightPositions> taken{};
        std::size_t n = 0;
        for (const auto& column : KeyColumns())
            for (std::uint8_t p : column)
                if (p < kFirstLamp && !taken[p]) {
                    taken[p] = true;
                    o[n++] = p;
                }
        for (std::size_t p = 0; p < kLightPositions; ++p)
            if (!taken[p])
                o[n++] = static_cast<std::uint8_t>(p);
        return o;
    }();
    return order;
}

// Keys of the column map, the pool the sparkle and the scripted frames draw from.
const std::vector<std::uint8_t>& MappedKeys() {
    static const std::vector<std::uint8_t> keys = [] {
        std::vector<std::uint8_t> k;
        for (std::uint8_t p : KeyOrder())
            if (p < kFirstLamp && CellOf(p).column >= 0)
                k.push_back(p);
        return k;
    }();
    return keys;
}

std::uint8_t KeyAt(std::size_t i) {
    const std::vector<std::uint8_t>& keys = MappedKeys();
    return keys[i % keys.size()];
}

Rgb Fixed(const LightSetting& s) {
    return {s.red, s.green, s.blue};
}

void Put(PreviewBuffer out, std::size_t p, Rgb c, std::uint8_t alpha) {
    if (p < out.size())
        out[p] = {c.red, c.green, c.blue, alpha};
}

std::uint8_t Times(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(a * b / 256);
}

std::uint8_t Random(KeyboardLightState& st, int below) {
    return static_cast<std::uint8_t>(st.random() % static_cast<unsigned>(below));
}

std::uint8_t WrapAdd(std::uint8_t value, int amount, int period) {
    return static_cast<std::uint8_t>((value + amount) % period);
}

// Every key shows its colour (wheel[colour index] or the fixed one) at B × level.
void ShowLevels(const KeyboardLightState& st, const Levels& levels, const LightSetting& s,
                PreviewBuffer out) {
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    for (std::size_t p = 0; p < kFirstLamp; ++p)
        Put(out, p, s.multicolor ? WheelColor(st.colorIndex[p]) : Fixed(s), Times(b, levels[p]));
}

void FadeKeys(Levels& levels, int mode) {
    for (std::size_t p = 0; p < kFirstLamp; ++p)
        levels[p] = FadeLevel(levels[p], mode);
}

void LightColumn(Levels& levels, int column) {
    if (column < 0 || column > kLastColumn)
        return;
    for (std::uint8_t p : KeyColumns()[static_cast<std::size_t>(column)])
        if (p < kFirstLamp)
            levels[p] = kFull;
}

// --- Modes given in full ------------------------------------------------------------

void FlowStep(KeyboardLightState& st, const LightSetting& s, PreviewBuffer out) { // 4
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    const bool multi = s.multicolor != 0;
    st.phase = Step(s.direction, multi ? kWheelPeriod : 128, st.phase);
    for (std::size_t c = 0; c < kKeyColumns; ++c) {
        Rgb color = Fixed(s);
        std::uint8_t alpha = b;
        if (multi)
            color = WheelColor(WrapAdd(st.phase, 2 * static_cast<int>(c), kWheelPeriod));
        else
            alpha = Times(b, PulseCurve()[WrapAdd(st.phase, 7 * static_cast<int>(c), 128)]);
        for (std::uint8_t p : KeyColumns()[c])
            if (p < kFirstLamp)
                Put(out, p, color, alpha);
    }
}

void RippleStep(KeyboardLightState& st, Levels& levels, const LightSetting& s,
                PreviewBuffer out) { // 6
    LightRippleCells(st, levels, s.multicolor != 0);
    MoveRipples(st.ripples);
    FadeKeys(levels, 6);
    for (std::size_t p = 0; p < kFirstLamp; ++p)
        st.colorIndex[p] = WrapAdd(st.colorIndex[p], 7, kWheelPeriod);
    ShowLevels(st, levels, s, out);
}

void RippleLineStep(KeyboardLightState& st, Levels& levels, const LightSetting& s,
                    PreviewBuffer out) { // 8
    LightRippleCells(st, levels, s.multicolor != 0);
    MoveRipplesAlongRow(st.ripples);
    FadeKeys(levels, 8);
    ShowLevels(st, levels, s, out);
}

void SparkleStep(KeyboardLightState& st, Levels& levels, const LightSetting& s,
                 PreviewBuffer out) { // 10
    for (int i = 0; i < kSparkleKeys; ++i) {
        const std::uint8_t p = KeyAt(Random(st, static_cast<int>(MappedKeys().size())));
        levels[p] = kFull;
        st.colorIndex[p] = Random(st, kWheelPeriod);
    }
    FadeKeys(levels, 10);
    ShowLevels(st, levels, s, out);
}

void GameZoneStep(const LightSetting& s, PreviewBuffer out) { // 16
    const std::uint8_t entry = s.direction == 1   ? 25
                               : s.direction == 2 ? 70
                               : s.direction == 3 ? 95
                                                  : 174;
    for (std::size_t p = 0; p < kFirstLamp; ++p)
        Put(out, p, WheelColor(entry), BrightnessAlpha(s.brightness));
}

void RingRainbowStep(KeyboardLightState& st, const LightSetting& s, PreviewBuffer out) { // 17
    st.phase = Step(s.direction, kWheelPeriod, st.phase);
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    for (std::size_t t = 0; t < kRings; ++t)
        for (std::uint8_t p : Rings()[t])
            Put(out, p, WheelColor(WrapAdd(st.phase, 7 * static_cast<int>(t + 1), kWheelPeriod)),
                b);
}

void CustomColorsStep(const LightSetting& s, PreviewBuffer out) { // 19
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    for (std::size_t p = 0; p < kFirstLamp && p < out.size(); ++p)
        out[p].alpha = b;
}

void ReactiveStep(KeyboardLightState& st, Levels& levels, const LightSetting& s,
                  PreviewBuffer out) { // 7, 25
    for (std::size_t p = 0; p < kLightPositions; ++p) {
        std::uint8_t& level = levels[p];
        if (st.pressed[p])
            level = static_cast<std::uint8_t>(std::min<int>(kFull, level + kHeldRise));
        else
            level = level > kReleasedFall ? static_cast<std::uint8_t>(level - kReleasedFall) : 0;
    }
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    for (std::size_t p = 0; p < kLightPositions; ++p)
        Put(out, p, WheelColor(st.colorIndex[p]), Times(b, levels[p]));
}

// --- Modes designed here (see the table above) --------------------------------------

void RainbowOrderStep(KeyboardLightState& st, const LightSetting& s, PreviewBuffer out) { // 5
    const bool multi = s.multicolor != 0;
    const std::uint8_t period = multi ? kWheelPeriod : kWavePeriod;
    st.phase = Step(s.direction, period, st.phase);
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    for (std::size_t k = 0; k < kFirstLamp; ++k) {
        const std::uint8_t at = WrapAdd(st.phase, 5 * static_cast<int>(k), period);
        if (multi)
            Put(out, KeyOrder()[k], WheelColor(at), b);
        else
            Put(out, KeyOrder()[k], Fixed(s), Times(b, WaveCurve()[at]));
    }
}

void ColorCycleStep(KeyboardLightState& st, const LightSetting& s, PreviewBuffer out) { // 9
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    for (std::size_t p = 0; p < kFirstLamp; ++p) {
        st.colorIndex[p] = Step(s.direction, kWheelPeriod, st.colorIndex[p] % kWheelPeriod);
        Put(out, p, WheelColor(st.colorIndex[p]), b);
    }
}

void RowsStep(KeyboardLightState& st, const LightSetting& s, PreviewBuffer out) { // 11
    st.phase = Step(s.direction, kWheelPeriod, st.phase);
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    for (const auto& column : KeyColumns())
        for (std::size_t r = 0; r < kKeyRows; ++r)
            if (column[r] < kFirstLamp)
                Put(out, column[r],
                    WheelColor(WrapAdd(st.phase, 24 * static_cast<int>(r), kWheelPeriod)), b);
}

void SweepStep(KeyboardLightState& st, Levels& levels, const LightSetting& s,
               PreviewBuffer out) { // 12
    FadeKeys(levels, 12);
    LightColumn(levels, st.front);
    if ((st.front == kLastColumn && st.frontDir) || (st.front == 0 && !st.frontDir))
        st.frontDir = !st.frontDir;
    st.front = static_cast<std::uint8_t>(st.frontDir ? st.front + 1 : st.front - 1);
    ShowLevels(st, levels, s, out);
}

void ShowStep(KeyboardLightState& st, Levels& levels, const LightSetting& s,
              PreviewBuffer out) { // 13
    FadeKeys(levels, 13);
    const std::size_t frame = st.phase;
    if (frame < kShowSixFrames) {
        for (std::size_t k = 0; k < 6; ++k)
            levels[KeyAt(frame * 7 + k * 21)] = kFull;
        ++st.phase;
    } else if (frame < kShowSixFrames + kShowPairFrames) {
        const std::size_t g = frame - kShowSixFrames;
        levels[KeyAt(g * 4)] = kFull;
        levels[KeyAt(MappedKeys().size() - 1 - g * 4)] = kFull;
        ++st.phase;
    } else if (frame == kShowSixFrames + kShowPairFrames) {
        StartRipple(st.ripples, kShowRippleAt);
        ++st.phase;
    } else {
        LightRippleCells(st, levels, s.multicolor != 0);
        MoveRipples(st.ripples);
        if (st.ripples.Empty() && std::all_of(levels.begin(), levels.begin() + kFirstLamp,
                                              [](std::uint8_t v) { return v == 0; }))
            st.phase = 0;
    }
    ShowLevels(st, levels, s, out);
}

std::uint8_t Pulse192(std::uint8_t phase) {
    return BreathLevel(static_cast<std::uint8_t>(phase * 128 / 192));
}

void PulseStep(KeyboardLightState& st, const LightSetting& s, PreviewBuffer out,
               bool twinkle) { // 14, 22
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    for (std::size_t p = 0; p < kFirstLamp; ++p) {
        std::uint8_t& ph = st.keyPhase[p];
        ph = static_cast<std::uint8_t>(ph + 1 < kWheelPeriod ? ph + 1 : 0);
        if (ph == 0)
            st.colorIndex[p] = Random(st, kWheelPeriod);
        const std::uint8_t level = twinkle ? (ph < 128 ? BreathLevel(ph) : 0) : Pulse192(ph);
        Put(out, p, s.multicolor ? WheelColor(st.colorIndex[p]) : Fixed(s), Times(b, level));
    }
}

void ConvergeStep(KeyboardLightState& st, Levels& levels, const LightSetting& s,
                  PreviewBuffer out) { // 15
    FadeKeys(levels, 15);
    LightColumn(levels, st.front);
    LightColumn(levels, st.front2);
    if (st.front >= st.front2) {
        st.front = 0;
        st.front2 = kLastColumn;
    } else {
        ++st.front;
        --st.front2;
    }
    ShowLevels(st, levels, s, out);
}

void TrailStep(KeyboardLightState& st, Levels& levels, const LightSetting& s,
               PreviewBuffer out) { // 21
    for (std::uint8_t p : KeyOrder())
        levels[p] = FadeLevel(levels[p], 21);
    st.phase = Step(s.direction, kFirstLamp, st.phase);
    levels[KeyOrder()[st.phase]] = kTrailLevel;
    ShowLevels(st, levels, s, out);
}

void RaindropStep(KeyboardLightState& st, Levels& levels, const LightSetting& s,
                  PreviewBuffer out) { // 24
    for (std::size_t p = 0; p < kFirstLamp; ++p) {
        levels[p] = levels[p] > kReleasedFall ? static_cast<std::uint8_t>(levels[p] - 5) : 0;
        st.colorIndex[p] = WrapAdd(st.colorIndex[p], 3, kWheelPeriod);
    }
    const std::size_t frame = st.phase % kRainFrames;
    for (std::size_t k = 0; k < kRainKeys; ++k) {
        const std::uint8_t p = KeyAt(frame * 29 + k * 11);
        levels[p] = kFull;
        st.colorIndex[p] = 0;
    }
    st.phase = static_cast<std::uint8_t>((frame + 1) % kRainFrames);
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    for (std::size_t p = 0; p < kFirstLamp; ++p) {
        if (s.multicolor)
            Put(out, p, WheelColor(st.colorIndex[p]), b);
        else
            Put(out, p, Fixed(s), Times(b, levels[p]));
    }
}

bool Neighbours(std::uint8_t a, std::uint8_t b) {
    const Cell ca = CellOf(a);
    const Cell cb = CellOf(b);
    if (ca.column < 0 || cb.column < 0)
        return false;
    return std::abs(ca.column - cb.column) + std::abs(ca.row - cb.row) == 1;
}

} // namespace

bool RippleSets::Empty() const {
    auto zero = [](const auto& set) {
        return std::all_of(set.begin(), set.end(), [](std::uint8_t m) { return m == 0; });
    };
    return zero(upLeft) && zero(downLeft) && zero(upRight) && zero(downRight);
}

std::uint8_t RingOf(std::uint8_t position) {
    for (std::size_t t = 0; t < Rings().size(); ++t)
        for (std::uint8_t p : Rings()[t])
            if (p == position)
                return static_cast<std::uint8_t>(t);
    return kNoRing;
}

Cell CellOf(std::uint8_t position) {
    const ColumnMap& map = KeyColumns();
    for (std::size_t c = 0; c < kKeyColumns; ++c)
        for (std::size_t r = 0; r < kKeyRows; ++r)
            if (map[c][r] == position && position != kNoPosition)
                return {static_cast<int>(c), static_cast<int>(r)};
    return {};
}

const std::array<std::uint8_t, 128>& PulseCurve() {
    static const std::array<std::uint8_t, 128> curve = [] {
        std::array<std::uint8_t, 128> c{};
        constexpr int kTop = 24;    // 25 entries rising
        constexpr int kBottom = 88; // back to 0 here
        for (int i = 0; i <= kTop; ++i)
            c[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 * i / kTop);
        for (int i = kTop + 1; i <= kBottom; ++i)
            c[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(255 * (kBottom - i) / (kBottom - kTop));
        return c;
    }();
    return curve;
}

void CommonPreparation(KeyboardLightState& st) {
    std::uint8_t v = 0;
    for (std::uint8_t& index : st.colorIndex) {
        v = static_cast<std::uint8_t>(v + (v >= 160 && v <= 222 ? 97 : 33));
        index = v;
    }
}

void PrepareMode(std::uint8_t mode, KeyboardLightState& st, Levels& levels) {
    st.phase = 0;
    levels.fill(0);
    st.colorIndex.fill(0);
    st.keyPhase.fill(0);
    st.pressed.fill(false);
    st.ripples = {};
    st.breathPicked = false;
    switch (mode) {
    case 12:
        st.front = kMode12Start;
        st.frontDir = 1;
        break;
    case 14:
    case 22:
        for (std::size_t p = 0; p < kFirstLamp; ++p) {
            const Cell c = CellOf(static_cast<std::uint8_t>(p));
            const int col = std::max(c.column, 0);
            const int row = std::max(c.row, 0);
            st.keyPhase[p] = static_cast<std::uint8_t>(
                mode == 14 ? (8 * col) % kWheelPeriod : (37 * col + 71 * row) % kWheelPeriod);
            st.colorIndex[p] = Random(st, kWheelPeriod);
        }
        break;
    case 15:
        st.front = 0;
        st.front2 = kLastColumn;
        break;
    case 24:
        break; // the drops start from colour phase 0 everywhere
    default:
        CommonPreparation(st);
        break;
    }
}

void StartRipple(RippleSets& r, std::uint8_t position) {
    const Cell c = CellOf(position);
    if (c.column < 0)
        return;
    const auto bit = static_cast<std::uint8_t>(1u << c.row);
    const auto col = static_cast<std::size_t>(c.column);
    r.upLeft[col] |= bit;
    r.downLeft[col] |= bit;
    r.upRight[col] |= bit;
    r.downRight[col] |= bit;
}

void LightRippleCells(KeyboardLightState& st, Levels& levels, bool multicolor) {
    const RippleSets& r = st.ripples;
    for (std::size_t c = 0; c < kKeyColumns; ++c) {
        const std::uint8_t mask = r.upLeft[c] | r.downLeft[c] | r.upRight[c] | r.downRight[c];
        for (std::size_t row = 0; row < kKeyRows; ++row) {
            const std::uint8_t p = KeyColumns()[c][row];
            if (!(mask & (1u << row)) || p >= kLightPositions)
                continue;
            levels[p] = kFull;
            if (multicolor)
                st.colorIndex[p] = Random(st, kWheelPeriod);
        }
    }
}

void MoveRipples(RippleSets& r) {
    const RippleSets old = r;
    for (std::size_t c = 0; c < kKeyColumns; ++c) {
        const std::uint8_t right = c + 1 < kKeyColumns ? 1 : 0;
        const std::uint8_t left = c > 0 ? 1 : 0;
        r.upLeft[c] =
            static_cast<std::uint8_t>((old.upLeft[c] >> 1) | (right ? old.upLeft[c + 1] : 0));
        r.downLeft[c] =
            static_cast<std::uint8_t>((old.downLeft[c] << 1) | (right ? old.downLeft[c + 1] : 0));
        r.upRight[c] =
            static_cast<std::uint8_t>((old.upRight[c] >> 1) | (left ? old.upRight[c - 1] : 0));
        r.downRight[c] =
            static_cast<std::uint8_t>((old.downRight[c] << 1) | (left ? old.downRight[c - 1] : 0));
    }
}

void MoveRipplesAlongRow(RippleSets& r) {
    const RippleSets old = r;
    r.upLeft.fill(0);
    r.downRight.fill(0);
    for (std::size_t c = 0; c < kKeyColumns; ++c) {
        r.downLeft[c] = c + 1 < kKeyColumns ? old.downLeft[c + 1] : 0;
        r.upRight[c] = c > 0 ? old.upRight[c - 1] : 0;
    }
}

Rgb RandomBreathColor(std::minstd_rand& random) {
    const std::size_t pick = random() % kBreathColors;
    return WheelColor(static_cast<std::uint8_t>(pick * kHueSteps / kBreathColors));
}

void BreathingStep(KeyboardLightState& st, const LightSetting& s, PreviewBuffer out) {
    // A signed phase byte: past 127 it overflows and the next breath begins.
    st.phase = st.phase >= 127 ? 0 : static_cast<std::uint8_t>(st.phase + 1);
    if (st.phase == 0 || !st.breathPicked) {
        st.breathPicked = true;
        st.breathColor = Fixed(s);
        if (s.multicolor)
            st.breathColor = RandomBreathColor(st.random);
    }
    const std::uint8_t alpha = Times(BreathLevel(st.phase), BrightnessAlpha(s.brightness));
    for (const auto& column : KeyColumns())
        for (std::uint8_t p : column)
            if (p < kFirstLamp)
                Put(out, p, st.breathColor, alpha);
}

void StaticStep(const LightSetting& s, PreviewBuffer out) {
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    if (!s.multicolor) {
        std::fill(out.begin(), out.end(), PerKeyColor{s.red, s.green, s.blue, b});
        return;
    }
    for (std::size_t t = 0; t < kRings; ++t)
        for (std::uint8_t p : Rings()[t])
            if (p < kFirstLamp)
                Put(out, p, WheelColor(static_cast<std::uint8_t>(150 - 12 * (t + 1))), b);
}

void StartKeyPress(std::uint8_t mode, KeyboardLightState& st, Levels& levels, std::uint8_t position,
                   int phase) {
    if (position >= kLightPositions)
        return;
    constexpr int kPress = 1;
    constexpr int kRelease = 2;
    switch (mode) {
    case 6:
    case 8:
        if (phase == kPress)
            StartRipple(st.ripples, position);
        break;
    case 7:
    case 25:
        if (phase == kRelease) {
            st.pressed[position] = false;
            break;
        }
        if (phase != kPress)
            break;
        levels[position] = kFull;
        st.colorIndex[position] = Random(st, kWheelPeriod);
        st.pressed[position] = true;
        if (mode == 25)
            for (std::size_t p = 0; p < kFirstLamp; ++p)
                if (Neighbours(position, static_cast<std::uint8_t>(p))) {
                    levels[p] = kFull;
                    st.colorIndex[p] = st.colorIndex[position];
                }
        break;
    default:
        break;
    }
}

bool RunKeyboardStep(std::uint8_t mode, KeyboardLightState& st, Levels& levels,
                     const LightSetting& s, PreviewBuffer out) {
    switch (mode) {
    case 1:
        WaveStep(st.phase, s, out);
        return true;
    case 3:
        BreathingStep(st, s, out);
        return true;
    case 4:
        FlowStep(st, s, out);
        return true;
    case 5:
        RainbowOrderStep(st, s, out);
        return true;
    case 6:
        RippleStep(st, levels, s, out);
        return true;
    case 7:
    case 25:
        ReactiveStep(st, levels, s, out);
        return true;
    case 8:
        RippleLineStep(st, levels, s, out);
        return true;
    case 9:
        ColorCycleStep(st, s, out);
        return true;
    case 10:
        SparkleStep(st, levels, s, out);
        return true;
    case 11:
        RowsStep(st, s, out);
        return true;
    case 12:
        SweepStep(st, levels, s, out);
        return true;
    case 13:
        ShowStep(st, levels, s, out);
        return true;
    case 14:
        PulseStep(st, s, out, false);
        return true;
    case 15:
        ConvergeStep(st, levels, s, out);
        return true;
    case 16:
        GameZoneStep(s, out);
        return true;
    case 17:
        RingRainbowStep(st, s, out);
        return true;
    case 18:
        StaticStep(s, out);
        return true;
    case 19:
        CustomColorsStep(s, out);
        return true;
    case 21:
        TrailStep(st, levels, s, out);
        return true;
    case 22:
        PulseStep(st, s, out, true);
        return true;
    case 24:
        RaindropStep(st, levels, s, out);
        return true;
    default:
        return false;
    }
}

} // namespace kx::model
