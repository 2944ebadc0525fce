// What the Wayland tests share: the compositor the program runs on, and
// finding what a window shows in the compositor's own picture of its output.
#pragma once

#include "support/weston.h"

#include <QImage>
#include <QSize>
#include <QWidget>
#include <optional>
#include <string>

namespace kx::test {

extern WestonServer* g_weston;

// Empty when the tests can run on the compositor, else why not.
std::string WaylandSkipReason();

// The output's size: KX_WAYLAND_OUTPUT ("WIDTHxHEIGHT"), 1600 x 1000 unless set.
inline QSize OutputSize() {
    const QString wanted = qEnvironmentVariable("KX_WAYLAND_OUTPUT", QStringLiteral("1600x1000"));
    const QStringList sides = wanted.split(QLatin1Char('x'));
    const QSize size = sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize();
    return size.isValid() ? size : QSize(1600, 1000);
}

// Where the output shows `part` wholly (its top-left corner on the output),
// or nothing. A point matches when its colour is within a few steps (the
// picture is the compositor's, not ours); `share` of the sampled points must match,
// so that a preview animating beneath leaves the window still found.
inline std::optional<QPoint> FindOnOutput(const QImage& output, const QImage& part,
                                          double share = 0.9) {
    const QImage out = output.convertToFormat(QImage::Format_RGB32);
    const QImage img = part.convertToFormat(QImage::Format_RGB32);
    if (img.width() > out.width() || img.height() > out.height() || img.isNull())
        return std::nullopt;
    std::vector<QPoint> samples;
    for (int y = 1; y < 24; ++y)
        for (int x = 1; x < 24; ++x)
            samples.emplace_back(x * (img.width() - 1) / 24, y * (img.height() - 1) / 24);
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b)) <=
               6;
    };
    const int allowed = static_cast<int>(samples.size() * (1.0 - share));
    for (int oy = 0; oy + img.height() <= out.height(); ++oy)
        for (int ox = 0; ox + img.width() <= out.width(); ++ox) {
            int misses = 0;
            for (const QPoint& p : samples) {
                if (!near(out.pixel(ox + p.x(), oy + p.y()), img.pixel(p)) && ++misses > allowed)
                    break;
            }
            if (misses <= allowed)
                return QPoint(ox, oy);
        }
    return std::nullopt;
}

// Lets the window's last frame reach the compositor, then takes the output's picture.
QImage OutputPicture();

// Where the output shows what the widget (a whole window) draws now.
std::optional<QPoint> WhereShown(QWidget* window);

} // namespace kx::test
