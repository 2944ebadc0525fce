// The seven pictures of the music rhythm mode. Every step takes the stored
// levels and clears them, so a step without a new delivery draws silence.
#include "device/model/keyboard/keyboard_music.h"

#include "device/model/base/counter_step.h"
#include "device/model/base/reactive_fade.h"
#include "device/model/keyboard/keyboard_wave.h"

#include <algorithm>
#include <numeric>

namespace kx::model {
namespace {

constexpr std::uint8_t kWheelPeriod = 192;
constexpr std::uint8_t kFull = 255;
constexpr std::uint8_t kShown = 9;   // a level above this shows the foreground
constexpr std::uint8_t kQuiet = 10;  // a neighbour below this lets a cell fade
constexpr std::uint8_t kDrained = 5; // sub-mode 4's gate
constexpr int kMusicMode = 29;
constexpr int kColumns = static_cast<int>(kKeyColumns);
constexpr int kRows = static_cast<int>(kKeyRows);
constexpr int kLeftHalfEnd = 8; // sub-mode 1: columns 0..8 mirror 9..22

using Bands = std::array<std::int32_t, kMusicBands>;

std::uint8_t Wrap(int v) {
    return static_cast<std::uint8_t>(((v % kWheelPeriod) + kWheelPeriod) % kWheelPeriod);
}

int MeanG(const Bands& l) {
    std::int64_t sum = 0;
    for (std::int32_t v : l)
        sum += MusicG(v);
    return static_cast<int>(sum / static_cast<std::int64_t>(kMusicBands));
}

// Sums of consecutive levels in groups of the given sizes, each divided by 3.
template <std::size_t N>
std::array<std::int64_t, N> Groups(const Bands& l, const std::array<int, N>& sizes) {
    std::array<std::int64_t, N> g{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < N; ++i) {
        for (int k = 0; k < sizes[i] && at < l.size(); ++k)
            g[i] += l[at++];
        g[i] /= 3;
    }
    return g;
}

// One step's drawing on the colour buffer and the reactive levels.
class Canvas {
public:
    Canvas(Levels& levels, PreviewBuffer out, const LightSetting& s, const AudioLightSetting& a)
        : m_levels(levels), m_out(out), m_a(a), m_b(BrightnessAlpha(s.brightness)) {}

    static std::uint8_t At(int c, int r) {
        if (c < 0 || c >= kColumns || r < 0 || r >= kRows)
            return kNoPosition;
        return KeyColumns()[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
    }
    // The gate: a neighbour that is no position or has a level below `below`.
    bool Quiet(int c, int r, std::uint8_t below = kQuiet) const {
        const std::uint8_t p = At(c, r);
        return p >= kLightPositions || m_levels[p] < below;
    }
    std::uint8_t Level(std::uint8_t p) const { return p < kLightPositions ? m_levels[p] : 0; }

    Rgb Fg(std::uint8_t wheelEntry) const {
        return m_a.sevenColor ? WheelColor(wheelEntry) : Rgb{m_a.fgRed, m_a.fgGreen, m_a.fgBlue};
    }
    Rgb Bg() const { return {m_a.bkRed, m_a.bkGreen, m_a.bkBlue}; }

    void Lit(std::uint8_t p, Rgb fg) {
        m_levels[p] = kFull;
        Put(p, fg, Scale(kFull));
    }
    // A cell that is not lit: it fades when its gate allows, then shows the
    // foreground while its level is above 9, else the background.
    void Unlit(std::uint8_t p, bool fade, Rgb fg) {
        if (fade)
            m_levels[p] = FadeLevel(m_levels[p], kMusicMode);
        Show(p, fg);
    }
    void Show(std::uint8_t p, Rgb fg) {
        if (m_levels[p] > kShown)
            Put(p, fg, Scale(m_levels[p]));
        else
            Put(p, Bg(), m_b);
    }
    bool ShowsFg(std::uint8_t p, bool lit) const { return lit || m_levels[p] > kShown; }
    void Put(std::size_t p, Rgb c, std::uint8_t alpha) {
        if (p < m_out.size())
            m_out[p] = {c.red, c.green, c.blue, alpha};
    }
    std::uint8_t Scale(std::uint8_t level) const {
        return static_cast<std::uint8_t>(m_b * level / 256);
    }
    Levels& levels() { return m_levels; }
    PreviewBuffer out() { return m_out; }

private:
    Levels& m_levels;
    PreviewBuffer m_out;
    const AudioLightSetting& m_a;
    std::uint8_t m_b;
};

// Visits the mapped cells (positions below the lamps) row by row or column by column.
template <typename F> void EachCellByColumn(F f) {
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            if (const std::uint8_t p = Canvas::At(c, r); p < kFirstLamp)
                f(c, r, p);
}
template <typename F> void EachCellByRow(F f) {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (const std::uint8_t p = Canvas::At(c, r); p < kFirstLamp)
                f(c, r, p);
}

int ColumnHeight(std::int64_t level) {
    return (MusicU(level) + 100) * kRows / 600;
}

void RisingColumns(KeyboardMusicState& m, const Bands& l, std::uint8_t phase, std::uint8_t dir,
                   Canvas& cv) { // 0
    EachCellByColumn([&](int c, int r, std::uint8_t p) {
        const Rgb fg = cv.Fg(Wrap(phase + 10 * (c + 1)));
        if (r >= ColumnHeight(l[static_cast<std::size_t>(c)]))
            cv.Lit(p, fg);
        else
            cv.Unlit(p, r == 0 || cv.Quiet(c, r - 1), fg);
    });
    if (++m.stepCounter > 30) {
        m.stepCounter = 0;
        m.q = Step(dir, 25, m.q);
    }
}

void MirroredBars(KeyboardMusicState& m, const Bands& l, std::uint8_t phase, std::uint8_t dir,
                  Canvas& cv) { // 1
    m.q = Step(dir, 25, m.q);
    EachCellByRow([&](int c, int r, std::uint8_t p) {
        const Rgb fg = cv.Fg(Wrap(phase + 7 * (c + 1)));
        bool lit, fade;
        if (c <= kLeftHalfEnd) {
            const std::size_t k = (m.q + 3u * static_cast<unsigned>(r + 1)) % kMusicBands;
            lit = c >= 2 + MusicG(l[k]) / 50;
            fade = c == 0 || cv.Quiet(c - 1, r);
        } else {
            lit = c <= 21 - (2 + MusicG(l[static_cast<std::size_t>(r + 1)]) / 50);
            fade = c >= 21 || cv.Quiet(c + 1, r);
        }
        lit ? cv.Lit(p, fg) : cv.Unlit(p, fade, fg);
    });
}

void BeatRipples(KeyboardLightState& st, const LightSetting& s, Canvas& cv) { // 2
    LightRippleCells(st, cv.levels(), s.multicolor != 0);
    MoveRipples(st.ripples);
    for (std::size_t p = 0; p < kLightPositions; ++p) {
        const auto pos = static_cast<std::uint8_t>(p);
        cv.levels()[p] = FadeLevel(cv.levels()[p], kMusicMode);
        st.colorIndex[p] = Wrap(st.colorIndex[p] + 9);
        cv.Show(pos, cv.Fg(st.colorIndex[p]));
    }
}

void Rings(const Bands& l, std::uint8_t& phase, std::uint8_t dir, Canvas& cv) { // 3
    const int m = std::clamp(MeanG(l) * 20 / 600, 0, 20);
    phase = Step(dir, kWheelPeriod, phase, static_cast<std::uint8_t>(m));
    for (std::size_t p = 0; p < kLightPositions; ++p) {
        const std::uint8_t t = RingOf(static_cast<std::uint8_t>(p));
        if (t == kNoRing)
            continue;
        std::uint8_t& level = cv.levels()[p];
        if (t < 20 - m) {
            // Rings keep their wheel colours whatever the seven-colour flag says.
            level = kFull;
            cv.Put(p, WheelColor(Wrap(phase + 9 * (t + 1))), cv.Scale(level));
        } else {
            level = FadeLevel(level, 0);
            const PerKeyColor kept = p < cv.out().size() ? cv.out()[p] : PerKeyColor{};
            cv.Put(p, {kept.red, kept.green, kept.blue}, cv.Scale(level));
        }
    }
}

void DrainingColumns(KeyboardMusicState& m, KeyboardLightState& st, const Bands& l, Canvas& cv) {
    for (int c = 0; c < kColumns; ++c) {
        const std::size_t k = (m.q + static_cast<unsigned>(c) + 1) % kMusicBands;
        const int h = ColumnHeight(l[k]);
        bool& flag = m.columnFlags[static_cast<std::size_t>(c)];
        for (int r = 0; r < kRows; ++r) {
            if (cv.Level(Canvas::At(c, kRows - 1)) < kQuiet)
                flag = false;
            const std::uint8_t p = Canvas::At(c, r);
            if (p >= kFirstLamp)
                continue;
            cv.Unlit(p, r == 0 || cv.Quiet(c, r - 1, kDrained), cv.Fg(st.colorIndex[p]));
            if (r >= h && !flag) {
                cv.levels()[p] = kFull; // shown from the next step
                flag = true;
            }
        }
    }
    if (++m.stepCounter > 10)
        m.stepCounter = 0;
}

void HorizontalBars(KeyboardMusicState& m, const Bands& l, std::uint8_t phase, std::uint8_t dir,
                    Canvas& cv) { // 5
    const auto groups = Groups(l, std::array<int, 6>{2, 3, 3, 4, 5, 7});
    EachCellByRow([&](int c, int r, std::uint8_t p) {
        const int n = 23 - (MusicG(groups[static_cast<std::size_t>(5 - r)]) * 23 + 2300) / 600;
        const Rgb fg = cv.Fg(Wrap(phase + 3 * (c + 1)));
        if (c <= n)
            cv.Lit(p, fg);
        else
            cv.Unlit(p, c >= 21 || cv.Quiet(c + 1, r), fg);
    });
    m.q = Step(dir, 8, m.q);
}

void SplitBars(KeyboardMusicState& m, const Bands& l, std::uint8_t phase, std::uint8_t dir,
               Canvas& cv) { // 6
    const auto groups = Groups(l, std::array<int, 6>{2, 2, 3, 4, 5, 5});
    for (int r = 0; r < kRows; ++r) {
        const int n = MusicG(groups[static_cast<std::size_t>(r)]) * 23 / 600;
        const bool odd = r % 2 == 1;
        std::uint8_t entry = phase;
        for (int c = 0; c < kColumns; ++c) {
            const std::uint8_t p = Canvas::At(c, r);
            if (p >= kFirstLamp)
                continue;
            const bool lit = odd ? c <= 23 - n : c >= n;
            const bool fade =
                odd ? (c >= 21 || cv.Quiet(c + 1, r)) : (c <= 1 || cv.Quiet(c - 1, r));
            if (!lit && fade)
                cv.levels()[p] = FadeLevel(cv.levels()[p], kMusicMode);
            if (cv.ShowsFg(p, lit))
                entry = Wrap(entry + 2);
            lit ? cv.Lit(p, cv.Fg(entry)) : cv.Show(p, cv.Fg(entry));
        }
    }
    m.q = Step(dir, 25, m.q);
}

} // namespace

int MusicG(std::int64_t level) {
    const std::int64_t part = level * 600 / 2000;
    return part > 600 ? 500 : static_cast<int>(600 - part);
}

int MusicU(std::int64_t level) {
    return static_cast<int>(600 - level * 600 / 2000);
}

void ResetMusicInputs(KeyboardMusicState& m) {
    m.levels.fill(0);
    m.columnFlags.fill(true);
}

bool TakeMusicLevels(KeyboardMusicState& m, const int* values, int count, bool beatMode) {
    m.levels.fill(0);
    const auto n = static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(kMusicBands)));
    if (values)
        std::copy_n(values, n, m.levels.begin());
    if (!beatMode)
        return false;
    const Bands taken = m.levels;
    m.levels.fill(0);
    m.beatSum += static_cast<std::uint32_t>(std::max(0, 25 - MeanG(taken) * 25 / 600));
    if (m.beatSum < kBeatThreshold)
        return false;
    m.beatSum = 0;
    return true;
}

void TakeMusicColours(KeyboardMusicState& m, const int* values, int count) {
    m.colours.fill(0);
    const auto n =
        static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(kMusicColourValues)));
    if (values)
        std::copy_n(values, n, m.colours.begin());
}

void MusicRhythmStep(KeyboardMusicState& m, KeyboardLightState& st, Levels& levels,
                     const LightSetting& s, const AudioLightSetting& a, PreviewBuffer out) {
    const Bands l = m.levels;
    m.levels.fill(0);
    Canvas cv(levels, out, s, a);
    const std::uint8_t dir = s.direction;
    const int sub = a.audioMode;
    if (sub == 0 || sub == 1 || sub == 4 || sub == 5 || sub == 6)
        st.phase = Step(dir, kWheelPeriod, st.phase);
    switch (sub) {
    case 0:
        return RisingColumns(m, l, st.phase, dir, cv);
    case 1:
        return MirroredBars(m, l, st.phase, dir, cv);
    case 2:
        return BeatRipples(st, s, cv);
    case 3:
        return Rings(l, st.phase, dir, cv);
    case 4:
        return DrainingColumns(m, st, l, cv);
    case 5:
        return HorizontalBars(m, l, st.phase, dir, cv);
    case 6:
        return SplitBars(m, l, st.phase, dir, cv);
    default:
        return;
    }
}

void MusicColorStep(const KeyboardMusicState& m, const LightSetting& s, PreviewBuffer out) {
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    for (PerKeyColor& c : out)
        c = {static_cast<std::uint8_t>(m.colours[0] & 0xFF),
             static_cast<std::uint8_t>(m.colours[1] & 0xFF),
             static_cast<std::uint8_t>(m.colours[2] & 0xFF), b};
}

} // namespace kx::model
