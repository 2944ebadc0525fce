#include "device/model/base/light_cells.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace kx::model {
namespace {

// x * a / 255 on the two bytes in 0x00FF00FF, then on the other two: the
// rounding the raster painter blends with.
inline quint32 ByteMul(quint32 x, quint32 a) {
    quint32 t = (x & 0xFF00FFu) * a;
    t = ((t + ((t >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
    x = ((x >> 8) & 0xFF00FFu) * a;
    x = (x + ((x >> 8) & 0xFF00FFu) + 0x800080u) & 0xFF00FF00u;
    return x | t;
}

// The shape's level times the light's alpha, rounded as a tint rounds it.
inline quint32 Mul255(quint32 x, quint32 y) {
    const quint32 t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// Four pixels at a time: each 32-bit lane two 16-bit halves, as the
// painter's own vector blend splits them.
using Lanes16 = quint16 __attribute__((vector_size(16)));
using Lanes32 = quint32 __attribute__((vector_size(16)));

inline Lanes16 Mul(Lanes16 x, Lanes16 a) {
    const Lanes16 t = x * a;
    return (t + (t >> 8) + 0x80) >> 8;
}

// The tint of each level plus what shows through it.
void Blend(quint32* to, const quint32* alpha2, const quint32* through, int width, QRgb colour) {
    const quint32 rb = colour & 0xFF00FFu;
    const quint32 ga = ((colour >> 8) & 0xFFu) | 0xFF0000u;
    const Lanes32 rb4 = {rb, rb, rb, rb};
    const Lanes32 ga4 = {ga, ga, ga, ga};
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        Lanes32 a, t;
        std::memcpy(&a, alpha2 + x, sizeof a);
        std::memcpy(&t, through + x, sizeof t);
        const Lanes32 lo = reinterpret_cast<Lanes32>(
            Mul(reinterpret_cast<Lanes16>(rb4), reinterpret_cast<Lanes16>(a)));
        const Lanes32 hi = reinterpret_cast<Lanes32>(
            Mul(reinterpret_cast<Lanes16>(ga4), reinterpret_cast<Lanes16>(a)));
        const Lanes32 d = (lo | (hi << 8)) + t;
        std::memcpy(to + x, &d, sizeof d);
    }
    for (; x < width; ++x)
        to[x] = ByteMul(colour | 0xFF000000u, alpha2[x] & 0xFFu) + through[x];
}

// Runs are long inside a key: filled four pixels a store.
void Fill(quint32* to, int length, quint32 pixel) {
    const Lanes32 four = {pixel, pixel, pixel, pixel};
    int x = 0;
    for (; x + 4 <= length; x += 4)
        std::memcpy(to + x, &four, sizeof four);
    for (; x < length; ++x)
        to[x] = pixel;
}

} // namespace

bool LightCells::Build(const QImage& shape, QPoint at, const QImage& under, const QImage& over) {
    Clear();
    m_rect = QRect(at, shape.size()) & under.rect();
    QHash<quint64, quint16> pairs;
    for (int y = m_rect.top(); y <= m_rect.bottom(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(shape.constScanLine(y - at.y()));
        const QRgb* below = reinterpret_cast<const QRgb*>(under.constScanLine(y));
        const QRgb* above =
            over.isNull() ? nullptr : reinterpret_cast<const QRgb*>(over.constScanLine(y));
        for (int x = m_rect.left(); x <= m_rect.right(); ++x) {
            const quint8 level = static_cast<quint8>(from[x - at.x()] >> 24);
            const quint64 key = quint64(level) << 32 | below[x];
            auto pair = pairs.constFind(key);
            if (pair == pairs.constEnd()) {
                if (m_level.size() > 0xFFFF) {
                    Clear();
                    return false;
                }
                pair = pairs.insert(key, static_cast<quint16>(m_level.size()));
                m_level.push_back(level);
                m_under.push_back(below[x]);
            }
            const auto row = static_cast<quint16>(y - m_rect.top());
            const auto column = static_cast<quint16>(x - m_rect.left());
            if (!m_runs.empty() && m_runs.back().row == row && m_runs.back().pair == *pair)
                ++m_runs.back().length;
            else
                m_runs.push_back({row, column, 1, *pair});
            if (above && above[x] != 0)
                m_over.push_back({row, column, *pair, above[x]});
        }
    }
    m_shown = m_under; // the frame starts as the layers without a light
    return true;
}

void LightCells::Clear() {
    m_rect = QRect();
    m_alpha = -1;
    m_runs.clear();
    m_shown.clear();
    m_level.clear();
    m_under.clear();
    m_over.clear();
}

void LightCells::Prepare(int alpha) {
    m_alpha = alpha;
    m_alpha2.resize(m_level.size());
    m_through.resize(m_level.size());
    for (std::size_t i = 0; i < m_level.size(); ++i) {
        const quint32 a = Mul255(m_level[i], static_cast<quint32>(alpha));
        m_alpha2[i] = a | (a << 16);
        m_through[i] = ByteMul(m_under[i], 255 - a);
    }
}

void LightCells::Prefetch(const QImage& frame) const {
    constexpr int kLine = 64;
    const uchar* bits = frame.constBits();
    const qsizetype line = frame.bytesPerLine();
    for (int y = m_rect.top(); y <= m_rect.bottom(); ++y) {
        const uchar* from = bits + y * line + m_rect.left() * 4;
        for (int x = 0; x < m_rect.width() * 4; x += kLine)
            __builtin_prefetch(from + x, 1);
        __builtin_prefetch(from + m_rect.width() * 4 - 1, 1);
    }
}

void LightCells::Paint(QImage& frame, QRgb colour, int alpha, bool on) {
    if (m_rect.isEmpty())
        return;
    alpha = std::clamp(alpha, 0, 255);
    const quint32* blended = m_under.data();
    if (on) {
        if (alpha != m_alpha)
            Prepare(alpha);
        m_blended.resize(m_level.size());
        Blend(m_blended.data(), m_alpha2.data(), m_through.data(), static_cast<int>(m_level.size()),
              colour);
        blended = m_blended.data();
    }
    uchar* bits = frame.bits();
    const qsizetype line = frame.bytesPerLine();
    auto at = [&](int row, int column) {
        return reinterpret_cast<quint32*>(bits + (m_rect.top() + row) * line) + m_rect.left() +
               column;
    };
    m_changed.resize(m_shown.size());
    for (std::size_t pair = 0; pair < m_shown.size(); ++pair) {
        m_changed[pair] = m_shown[pair] != blended[pair];
        m_shown[pair] = blended[pair];
    }
    for (const Run& run : m_runs)
        if (m_changed[run.pair])
            Fill(at(run.row, run.column), run.length, blended[run.pair]);
    for (const Over& o : m_over)
        *at(o.row, o.column) = o.pixel + ByteMul(blended[o.pair], 255 - (o.pixel >> 24));
}

} // namespace kx::model
