#include "device/model/base/light_cells.h"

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

// One row of lit pixels: the tint of each level plus what shows through it.
void LitRow(quint32* to, const quint32* alpha2, const quint32* through, int width, QRgb colour) {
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

} // namespace

void LightCells::Build(const QImage& shape, QPoint at, const QImage& under, const QImage& over) {
    m_rect = QRect(at, shape.size()) & under.rect();
    m_alpha = -1;
    const int count = static_cast<int>(m_rect.width() * m_rect.height());
    m_level.assign(count, 0);
    m_under.assign(count, 0);
    m_over.clear();
    int i = 0;
    for (int y = m_rect.top(); y <= m_rect.bottom(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(shape.constScanLine(y - at.y()));
        const QRgb* below = reinterpret_cast<const QRgb*>(under.constScanLine(y));
        const QRgb* above =
            over.isNull() ? nullptr : reinterpret_cast<const QRgb*>(over.constScanLine(y));
        for (int x = m_rect.left(); x <= m_rect.right(); ++x, ++i) {
            m_level[i] = static_cast<quint8>(from[x - at.x()] >> 24);
            m_under[i] = below[x];
            if (above && above[x] != 0)
                m_over.push_back({i, above[x]});
        }
    }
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

void LightCells::Paint(QImage& frame, QRgb colour, int alpha, bool on) {
    if (m_rect.isEmpty())
        return;
    alpha = std::clamp(alpha, 0, 255);
    const int width = m_rect.width();
    if (on && alpha != m_alpha)
        Prepare(alpha);
    for (int row = 0; row < m_rect.height(); ++row) {
        quint32* to =
            reinterpret_cast<quint32*>(frame.scanLine(m_rect.top() + row)) + m_rect.left();
        const std::size_t at = static_cast<std::size_t>(row) * width;
        if (on)
            LitRow(to, m_alpha2.data() + at, m_through.data() + at, width, colour);
        else
            std::memcpy(to, m_under.data() + at, sizeof(quint32) * width);
    }
    for (const Over& o : m_over) {
        quint32* to = reinterpret_cast<quint32*>(frame.scanLine(m_rect.top() + o.index / width)) +
                      m_rect.left() + o.index % width;
        *to = o.pixel + ByteMul(*to, 255 - (o.pixel >> 24));
    }
}

} // namespace kx::model
