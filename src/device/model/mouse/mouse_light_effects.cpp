/*
 * Each step function moves one light effect on by one frame: it advances a position in
 * MouseEffectState, updates the levels and writes colour and alpha into the preview buffer. Music
 * works in two halves: MouseMusicHook stores band values, or in trigger mode turns them into
 * column masks, and MouseMusicStep then picks a visualisation by audio mode and draws from them.
 * State and levels live on between calls, so fades and moving marks depend on the steps before.
 * Nothing here takes a lock, so the caller must keep hook, press and step calls on the same state
 * apart.
 */
#include "device/model/mouse/mouse_light_effects.h"

#include "device/model/base/counter_step.h"
#include "device/model/base/preview_tables.h"

#include <algorithm>
#include <numeric>

namespace kx::model {
namespace {

constexpr int kNone = -1;
constexpr std::size_t kColumns = 7;
// The lights of each column of the ring, left to right.
constexpr int kColumnLights[kColumns][3] = {{0, 15, 13},    {1, 12, kNone}, {2, 11, kNone},
                                            {3, 10, kNone}, {4, 9, kNone},  {5, 8, kNone},
                                            {6, 14, 7}};
constexpr std::uint8_t kHues = kHueSteps;
constexpr std::uint8_t kWaveCurveSteps = 96;
constexpr std::uint8_t kHalfCurve[48] = {
    22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,  61,  65,  69,  73,
    77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129, 134, 140, 146, 152,
    158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};
constexpr std::uint8_t kReactiveDrop = 15;
constexpr std::uint8_t kFull = 255;
constexpr std::size_t kPatternLitEntries = 9;
constexpr int kDepthRange = 600;
constexpr int kLoudBand = 2000;
constexpr int kNegativeDepth = 500;
constexpr int kTriggerCounterTop = 63;
constexpr std::uint8_t kMaskBits = 0x7F;

// Mirrors the 48 rising entries into a swell of 96 steps: indexes 47 and 48 both give 255, and 95
// is back at 22. The index must stay below 96, which MouseWaveStep ensures with its modulo.
std::uint8_t WaveCurve(std::size_t i) {
    return i < 48 ? kHalfCurve[i] : kHalfCurve[kWaveCurveSteps - 1 - i];
}

// Dividing by 256 costs one at the top: 255 * 255 / 256 is 254. The product is an int, so it does
// not wrap at 255.
std::uint8_t Alpha(std::uint8_t b, int level) {
    return static_cast<std::uint8_t>(b * level / 256);
}

void Paint(PreviewBuffer out, int light, Rgb c, std::uint8_t alpha) {
    if (light < 0 || static_cast<std::size_t>(light) >= out.size())
        return; // a layout entry beyond the lights this page has
    out[static_cast<std::size_t>(light)] = {c.red, c.green, c.blue, alpha};
}

// Reads back the colour a light shows now, so that Columns and MousePatternStep can keep it while
// only the alpha changes.
Rgb Current(PreviewBuffer out, int light) {
    if (light < 0 || static_cast<std::size_t>(light) >= out.size())
        return {};
    const PerKeyColor& c = out[static_cast<std::size_t>(light)];
    return {c.red, c.green, c.blue};
}

// Gives a writable level for any light number. kNone, or a number past the end of the levels, gets
// a spare that is zeroed on each such call, so it reads as dark and a write to it reaches no real
// light. The spare is per thread, so threads do not share it.
std::uint8_t& Level(LightLevels levels, int light) {
    thread_local std::uint8_t spare = 0;
    if (light < 0 || static_cast<std::size_t>(light) >= levels.size())
        return spare = 0;
    return levels[static_cast<std::size_t>(light)];
}

Rgb Color(const LightSetting& s) {
    return {s.red, s.green, s.blue};
}

Rgb Foreground(const AudioLightSetting& a) {
    return {a.fgRed, a.fgGreen, a.fgBlue};
}

Rgb Background(const AudioLightSetting& a) {
    return {a.bkRed, a.bkGreen, a.bkBlue};
}

// The sum is an int, so it cannot wrap at 255 before the modulo brings it below kHues. The step
// must not be negative enough to take the sum below 0, as the remainder would then be negative
// too.
std::uint8_t NextHue(std::uint8_t h, int by) {
    return static_cast<std::uint8_t>((h + by) % kHues);
}

// The nine bands as depths (a louder band is shallower); the stored ones are
// used up so every sample shows once.
std::array<int, kMouseBands> TakeDepths(MouseMusic& m) {
    // Band 0 gives depth 600, 1000 gives 300 and 2000 gives 0; 2400 gives -120, so callers must
    // cope with negative depths. A step that runs before new bands arrive sees depth 600
    // everywhere, which is silence.
    std::array<int, kMouseBands> d{};
    for (std::size_t i = 0; i < kMouseBands; ++i)
        d[i] = kDepthRange - m.bands[i] * kDepthRange / kLoudBand;
    m.bands.fill(0);
    return d;
}

// A negative depth enters the mean as 500, so a band over the top of the range cannot pull the sum
// below zero.
int MeanDepth(const std::array<int, kMouseBands>& d) {
    int sum = 0;
    for (int v : d)
        sum += v < 0 ? kNegativeDepth : v;
    return sum / static_cast<int>(kMouseBands);
}

// Each bar follows one band. Silence gives t = 700 * 6 / 600 = 7, so all eight lights fade; depth
// 0 gives t = 1, so the lights from j = 2 on go to full.
void TwoBars(MouseEffectState& st, LightLevels levels, const LightSetting& s,
             const AudioLightSetting& a, PreviewBuffer out) {
    static constexpr int kBars[2][8] = {{6, 5, 4, 3, 2, 1, 0, 15}, {13, 12, 11, 10, 9, 8, 7, 14}};
    const auto d = TakeDepths(st.music);
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    st.wave = Step(s.direction, kHues, st.wave);
    std::uint8_t h = st.wave;
    // After its first move the pair of bands moves on at every tenth step, because the counter is
    // reset and raised in the same call. Position 0 reads bands 1 and 2, position 8 reads 0 and 1.
    if (st.bandCounter > 9) {
        st.bandCounter = 0;
        st.bandPosition = Step(s.direction, kMouseBands, st.bandPosition);
    }
    ++st.bandCounter;
    for (int bar = 0; bar < 2; ++bar) {
        const int t = (d[(st.bandPosition + 1 + bar) % kMouseBands] + 100) * 6 / kDepthRange;
        for (int j = 0; j < 8; ++j) {
            h = NextHue(h, 7);
            const int led = kBars[bar][j];
            std::uint8_t& level = Level(levels, led);
            // The first three lights fade at once; a later one waits until the light before it,
            // already updated in this pass, is below 10. So the bar empties in order from its
            // start.
            if (j < 3 || Level(levels, kBars[bar][j - 1]) < 10)
                level = FadeLevel(level, 11);
            const Rgb fg = a.sevenColor ? WheelColor(h) : Foreground(a);
            if (j - 1 < t) {
                if (level < 10)
                    Paint(out, led, Background(a), b);
                else
                    Paint(out, led, fg, Alpha(b, level));
            } else {
                level = kFull;
                Paint(out, led, fg, Alpha(b, kFull));
            }
        }
    }
}

void Rings(MouseEffectState& st, LightLevels levels, const LightSetting& s,
           const AudioLightSetting& a, PreviewBuffer out) {
    static constexpr int kRings[5][5] = {{14, 15, kNone, kNone, kNone},
                                         {3, 10, kNone, kNone, kNone},
                                         {2, 11, 4, 9, kNone},
                                         {1, 12, 5, 8, kNone},
                                         {0, 13, 6, 7, kNone}};
    // A larger value here means a quieter sample: mean depth 600 gives 6 and every ring shows the
    // background, 300 gives 3 and rings 0 to 2 are coloured, 0 colours all five.
    const int lit = MeanDepth(TakeDepths(st.music)) * 6 / kDepthRange;
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    st.wave = Step(s.direction, kHues, st.wave, static_cast<std::uint8_t>(lit));
    std::uint8_t h = st.wave;
    for (int r = 0; r < 5; ++r)
        for (int led : kRings[r]) {
            // The hue also advances for kNone entries, so each ring starts five hues after the one
            // before, however many lights it has.
            h = NextHue(h, 1);
            if (led == kNone)
                continue;
            if (r >= 6 - lit) {
                Paint(out, led, Background(a), b);
            } else {
                Level(levels, led) = kFull;
                Paint(out, led, a.sevenColor ? WheelColor(h) : Foreground(a), b);
            }
        }
}

void Columns(MouseEffectState& st, LightLevels levels, const LightSetting& s, PreviewBuffer out) {
    static constexpr int kMusicColumns[kColumns][3] = {
        {6, 7, 14},     {5, 8, kNone},  {4, 9, kNone}, {3, 10, kNone},
        {2, 11, kNone}, {1, 12, kNone}, {0, 13, 15}};
    // Mean depth 600 gives 8 and no column is raised; 300 gives 4 and columns 0 to 3 go to full.
    // The other columns keep the colour they last showed and fade by alpha alone.
    const int lit = MeanDepth(TakeDepths(st.music)) * 8 / kDepthRange;
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    st.wave = Step(s.direction, kHues, st.wave, static_cast<std::uint8_t>(lit));
    std::uint8_t h = st.wave;
    for (int c = 0; c < static_cast<int>(kColumns); ++c) {
        h = NextHue(h, 9);
        for (int led : kMusicColumns[c]) {
            if (led == kNone)
                continue;
            std::uint8_t& level = Level(levels, led);
            Rgb color = Current(out, led);
            if (c < 8 - lit) {
                level = kFull;
                color = WheelColor(h);
            } else {
                level = FadeLevel(level, 0);
            }
            Paint(out, led, color, Alpha(b, level));
        }
    }
}

void Triggers(MouseEffectState& st, LightLevels levels, const LightSetting& s,
              const AudioLightSetting& a, PreviewBuffer out) {
    MouseMusic& m = st.music;
    // Marks are read before the masks shift, so a new one lights its end column first and then
    // moves one column per step. An even mask's 0x01 climbs to 0x40 and is then cut off by
    // kMaskBits; an odd mask's 0x40 drops out below bit 0.
    const std::uint8_t marked = m.masks[0] | m.masks[1] | m.masks[2] | m.masks[3];
    for (std::size_t c = 0; c < kColumns; ++c)
        if (marked & (1u << c))
            for (int led : kColumnLights[c])
                Level(levels, led) = kFull;
    // Even masks run towards the last column, odd ones towards the first.
    for (std::size_t i = 0; i < kTriggerMasks; ++i)
        m.masks[i] =
            static_cast<std::uint8_t>((i % 2 == 0 ? m.masks[i] << 1 : m.masks[i] >> 1) & kMaskBits);
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    m.hue = NextHue(m.hue, 2);
    for (std::size_t led = 0; led < kMouseLights; ++led) {
        std::uint8_t& level = Level(levels, static_cast<int>(led));
        level = FadeLevel(level, 11);
        const Rgb fg =
            a.sevenColor ? WheelColor(NextHue(m.hue, static_cast<int>(led) * 12)) : Foreground(a);
        Paint(out, static_cast<int>(led), level > 2 ? fg : Background(a), b);
    }
}

} // namespace

int MouseStepThreshold(std::uint8_t mode, std::uint8_t speed) {
    static constexpr std::array<int, 5> kUsual = {8, 6, 4, 2, 1};
    static constexpr std::array<int, 5> kPattern = {16, 12, 8, 4, 2};
    constexpr std::uint8_t kMusic = 11, kCustomFirst = 12, kSlowPattern = 5;
    if (mode >= kCustomFirst)
        return 0;
    if (mode == kMusic)
        return 2;
    // A speed above 4 counts as level 0, the longest wait. Mode 5 waits twice as long as the
    // others: at speed 2 it needs 8 ticks, not 4.
    const std::size_t level = speed < kUsual.size() ? speed : 0;
    return mode == kSlowPattern ? kPattern[level] : kUsual[level];
}

void MouseWaveStep(MouseEffectState& st, const LightSetting& s, PreviewBuffer out) {
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    if (s.multicolor) {
        st.wave = Step(s.direction, kHues, st.wave);
        std::uint8_t hue = NextHue(st.wave, 1);
        for (const auto& column : kColumnLights) {
            for (int led : column)
                Paint(out, led, WheelColor(hue), b);
            hue = NextHue(hue, 7);
        }
        return;
    }
    // A single colour travels as brightness, with neighbouring columns 7 steps apart on the curve.
    // At wave 95 the first column reads index 0, the second 7 and the last 42.
    st.wave = Step(s.direction, kWaveCurveSteps, st.wave);
    std::size_t index = (st.wave + 1u) % kWaveCurveSteps;
    for (const auto& column : kColumnLights) {
        for (int led : column)
            Paint(out, led, Color(s), Alpha(b, WaveCurve(index)));
        index = (index + 7) % kWaveCurveSteps;
    }
}

void MousePatternStep(MouseEffectState& st, PatternRing& ring, LightLevels levels,
                      std::uint8_t mode, const LightSetting& s, PreviewBuffer out) {
    st.wave = Step(s.direction, kHues, st.wave);
    // Levels are used per column here, not per light: a nonzero ring entry i brings column i to
    // full. This happens before the ring turns, so the entry's present place is shown first.
    for (std::size_t i = 0; i < kPatternLitEntries && i < levels.size(); ++i)
        if (ring[i] != 0)
            levels[i] = kFull;
    RotateRing(ring, s.direction);
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    const int leading = s.direction == 0 ? static_cast<int>(kColumns) - 1 : 0;
    std::uint8_t hue = st.wave;
    for (int c = 0; c < static_cast<int>(kColumns); ++c) {
        std::uint8_t& level = Level(levels, c);
        level = FadeLevel(level, mode);
        Rgb color = s.multicolor ? WheelColor(hue) : Color(s);
        hue = NextHue(hue, 12);
        // While the leading column still has a level, columns keep the colour their first light
        // already shows; new colours come in only once it has gone dark.
        if (Level(levels, leading) > 0)
            color = Current(out, kColumnLights[c][0]);
        for (int led : kColumnLights[c])
            if (led != kNone)
                Paint(out, led, color, Alpha(b, level));
    }
}

// The hue is drawn here and kept in the state, so a light holds one colour through its whole fade.
void MouseReactivePress(MouseEffectState& st, LightLevels levels, std::minstd_rand& random) {
    std::uniform_int_distribution<int> hue(0, kHues - 1);
    for (std::size_t led = 0; led < kMouseLights && led < levels.size(); ++led) {
        levels[led] = kFull;
        st.hue[led] = static_cast<std::uint8_t>(hue(random));
    }
}

void MouseReactiveStep(const MouseEffectState& st, LightLevels levels, const LightSetting& s,
                       PreviewBuffer out) {
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    for (std::size_t led = 0; led < kMouseLights && led < levels.size(); ++led) {
        // A press fades out in 255 / 15 = 17 steps. The comparison stops the unsigned level from
        // wrapping: 10 - 15 would be stored as 251.
        levels[led] = levels[led] > kReactiveDrop ? levels[led] - kReactiveDrop : 0;
        const Rgb color = s.multicolor ? WheelColor(st.hue[led]) : Color(s);
        Paint(out, static_cast<int>(led), color, Alpha(b, levels[led]));
    }
}

void MouseMusicStep(MouseEffectState& st, LightLevels levels, const LightSetting& s,
                    const AudioLightSetting& a, PreviewBuffer out) {
    switch (a.audioMode) {
    case 0:
        return TwoBars(st, levels, s, a, out);
    case 1:
        return Rings(st, levels, s, a, out);
    case 3:
        return Columns(st, levels, s, out);
    case 5:
        return Triggers(st, levels, s, a, out);
    default:
        return; // modes without a visualisation leave the lights as they are
    }
}

void MouseMusicHook(MouseMusic& m, const int* values, int count, bool triggerMode) {
    // Null values or a negative count store nothing, and values past the ninth are ignored. With
    // fewer than nine, the remaining bands keep what they held.
    const std::size_t n = values ? std::min<std::size_t>(std::max(count, 0), kMouseBands) : 0;
    std::copy_n(values, n, m.bands.begin());
    if (!triggerMode)
        return;
    int sum = 0;
    for (int v : m.bands) {
        const int d = kDepthRange - v * kDepthRange / kLoudBand;
        sum += d < 0 ? kNegativeDepth : d;
    }
    // Silence adds 9 - 9 = 0, so no marks ever start from it. Depth 0 in every band adds 9, which
    // takes the counter from 0 past 63 on the eighth call, at 72. Louder sound thus starts marks
    // more often.
    m.counter += 9 - (sum / static_cast<int>(kMouseBands)) * 9 / kDepthRange;
    if (m.counter > kTriggerCounterTop) {
        m.counter = 0;
        // The columns of lights 13 and 7: the two ends of the ring.
        for (std::size_t i = 0; i < kTriggerMasks; ++i)
            m.masks[i] |= i % 2 == 0 ? 0x01 : 0x40;
    }
    m.bands.fill(0);
}

// The trigger hue is left where it was, so the colours run on from there after a reset.
void ResetMouseMusic(MouseMusic& m) {
    m.masks.fill(0);
    m.bands.fill(0);
    m.counters.fill(1);
    m.counter = 0;
}

} // namespace kx::model
