// LightCells: the pixels of a picture's frame that one key's light covers,
// with what lies under and over each. A new colour is blended straight into
// the frame with the arithmetic the raster painter uses for a tinted image
// drawn between the two layers, so the frame shows what painting the three
// layers one after another shows, at a fraction of the cost: an animated
// picture changes every key's colour many times a second.
#pragma once

#include <QImage>
#include <QRect>

#include <vector>

namespace kx::model {

class LightCells {
public:
    // shape: the light's alpha mask at `at`, in the pixels of under and over
    // (opaque, and over premultiplied, both the frame's size). The part of the
    // shape outside the frame is left out. False when the light is too
    // large to be held so.
    bool Build(const QImage& shape, QPoint at, const QImage& under, const QImage& over);
    // What lies over and under the light and the light in colour at alpha
    // (its alpha clamped as a tint clamps it); unlit: only the two layers.
    void Paint(QImage& frame, QRgb colour, int alpha, bool on);
    // Asks for the frame's memory under the light ahead of a Paint: between
    // two frames of an animation it has left the caches, and a key's rows lie
    // apart in memory, so waiting for them one by one costs more than the blend.
    void Prefetch(const QImage& frame) const;

private:
    void Clear();
    void Prepare(int alpha);

    QRect m_rect; // in frame pixels
    // A light's shape and what lies under it repeat over a key, along its
    // rows above all: the pixels are runs of one of the few pairs of a level
    // and an under pixel, and a colour is blended once per pair.
    // A run whose blend is what the frame shows (most of the faint ones,
    // while a colour moves by little) is left alone.
    struct Run {
        quint16 row, column, length, pair;
    };
    std::vector<Run> m_runs;       // row by row, as the frame lies in memory
    std::vector<quint32> m_shown;  // per pair: what the frame shows
    std::vector<quint8> m_changed; // per pair, in this paint
    std::vector<quint8> m_level;   // per pair
    std::vector<quint32> m_under;  // per pair
    struct Over {
        quint16 row, column, pair;
        quint32 pixel;
    };
    std::vector<Over> m_over; // only where something lies over the light
    // For m_alpha, per pair: the light's alpha, twice (a | a << 16), and
    // the part of the under pixel left visible through it.
    int m_alpha = -1;
    std::vector<quint32> m_alpha2;
    std::vector<quint32> m_through;
    std::vector<quint32> m_blended; // per pair, for the colour being painted
};

} // namespace kx::model
