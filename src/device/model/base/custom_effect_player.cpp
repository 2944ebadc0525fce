/*
 * Plays a list of light steps as a loop, one pass per call, writing colours and alphas into the
 * caller's buffer. A pass first moves on past steps whose time is over, then lets the current
 * step's mode paint the keys. All memory between passes is in the CustomPlayerState, so each
 * running effect needs its own. Breath, wave and cycle advance by counted passes and thus depend
 * on how often the caller comes, while flashing and step changes follow nowMs.
 */
#include "device/model/base/custom_effect_player.h"

#include "device/model/base/counter_step.h"
#include "device/model/keyboard/keyboard_light_modes.h"

#include <algorithm>
#include <array>

namespace kx::model {
namespace {

enum : std::uint8_t { kBreath = 0, kStatic = 1, kFlash = 2, kWave = 4, kCycle = 5 };
constexpr std::array<int, 5> kBreathTicks = {8, 6, 4, 2, 1};
constexpr std::array<int, 5> kCycleTicks = {10, 8, 5, 3, 1};
constexpr std::uint8_t kWheelPeriod = 192;
constexpr std::uint8_t kFlashAdvance = 14;
constexpr int kPositionSpacing = 12;

// A speed beyond the table falls back to its first entry, the slowest: breathing at speed 0 moves
// one phase every 8 passes, at speed 4 on every pass.
int Ticks(const std::array<int, 5>& row, std::uint8_t speed) {
    return speed < row.size() ? row[speed] : row[0];
}

void FillKeys(PreviewBuffer out, Rgb c, std::uint8_t alpha) {
    // Entries from kFirstLamp on keep what they held, and a shorter buffer ends the loop early.
    for (std::size_t p = 0; p < kFirstLamp && p < out.size(); ++p)
        out[p] = {c.red, c.green, c.blue, alpha};
}

// True when the pass counter reached the step's threshold (and restarts it).
bool Due(CustomPlayerState& st, int threshold) {
    if (++st.counter < threshold)
        return false;
    st.counter = 0;
    return true;
}

} // namespace

void RestartPlayer(CustomPlayerState& st) {
    st = {};
}

std::size_t PlayCustomEffect(CustomPlayerState& st, const std::vector<LightEffectStep>& steps,
                             std::uint64_t nowMs, PreviewBuffer out) {
    if (steps.empty()) {
        PreviewOff(out);
        return 0;
    }
    // The index check also catches a step list that became shorter between passes. The reset seeds
    // the random generator again, so the breath colours repeat their sequence.
    if (!st.started || st.step >= steps.size()) {
        st = {};
        st.started = true;
        st.stepStartMs = nowMs;
    }
    // Each step lasts its time; a step without time passes at once (but never
    // more than one lap per pass, so an effect of zero times cannot spin).
    for (std::size_t hops = 0; hops < steps.size(); ++hops) {
        const std::uint64_t time = static_cast<std::uint64_t>(std::max(steps[st.step].time, 0));
        if (nowMs - st.stepStartMs < time)
            break;
        // Adding the step's time instead of taking nowMs carries the overrun along: a 500 ms step
        // left at 520 ms gives the next one a start 20 ms ago, so the loop does not drift.
        st.stepStartMs += time;
        st.step = (st.step + 1) % steps.size();
        st.counter = 0;
        st.phase = 0;
        st.breathPicked = false;
    }
    const LightEffectStep& e = steps[st.step];
    const Rgb own{e.red, e.green, e.blue};
    const std::uint8_t b = BrightnessAlpha(e.brightness);
    switch (e.mode) {
    case kBreath: {
        if (Due(st, Ticks(kBreathTicks, e.speed))) {
            // The phase runs 0 to 127, and its return to 0 releases the colour for the next
            // breath.
            st.phase = st.phase >= 127 ? 0 : static_cast<std::uint8_t>(st.phase + 1);
            if (st.phase == 0)
                st.breathPicked = false;
        }
        // Each breath in multicolour takes its colour as the breathing mode does.
        if (e.multicolor && !st.breathPicked) {
            st.breathPicked = true;
            st.breathColor = RandomBreathColor(st.random);
        }
        FillKeys(out, e.multicolor ? st.breathColor : own,
                 static_cast<std::uint8_t>(BreathLevel(st.phase) * b / 256));
        break;
    }
    case kStatic:
        FillKeys(out, own, b);
        break;
    case kFlash:
        if (nowMs - st.lastBlinkMs >= FlashPeriodMs(e.speed)) {
            st.blinkOn = !st.blinkOn;
            st.lastBlinkMs = nowMs;
            if (e.multicolor)
                st.colorIndex =
                    static_cast<std::uint8_t>((st.colorIndex + kFlashAdvance) % kWheelPeriod);
        }
        FillKeys(out, e.multicolor ? WheelColor(st.colorIndex) : own, st.blinkOn ? b : 0);
        break;
    case kWave: {
        const std::uint8_t period = e.multicolor ? kWheelPeriod : kWaveSteps;
        if (Due(st, Ticks(kBreathTicks, e.speed)))
            st.phase = Step(e.direction, period, st.phase);
        for (std::size_t p = 0; p < kFirstLamp && p < out.size(); ++p) {
            // Neighbouring keys lie 12 apart on the curve, so the 192-wide wheel repeats every 16
            // keys. With phase 10, key 20 gets (10 + 240) % 192 = 58.
            const auto at = static_cast<std::uint8_t>(
                (st.phase + kPositionSpacing * static_cast<int>(p)) % period);
            out[p] =
                e.multicolor
                    ? PerKeyColor{WheelColor(at).red, WheelColor(at).green, WheelColor(at).blue, b}
                    : PerKeyColor{e.red, e.green, e.blue,
                                  static_cast<std::uint8_t>(WaveCurve()[at] * b / 256)};
        }
        break;
    }
    case kCycle:
        if (Due(st, Ticks(kCycleTicks, e.speed)))
            st.colorIndex = static_cast<std::uint8_t>((st.colorIndex + 1) % kWheelPeriod);
        FillKeys(out, WheelColor(st.colorIndex), b);
        break;
    default:
        PreviewOff(out);
        break;
    }
    return st.step;
}

} // namespace kx::model
