/*
 * Keeps a fixed array of levels and paints them as one-pixel bars. SetLevels replaces the whole
 * array and asks for a repaint, in which BarHeight scales each level to the control's height.
 */
#include "panels/audio_record_ui.h"

#include "ui/ui_attr.h"

#include <QPainter>
#include <algorithm>

namespace kx::panels {

void* CAudioRecordUI::GetInterface(const QString& name) {
    if (name == QLatin1String("AudioRecord"))
        return this;
    return CLabelUI::GetInterface(name);
}

void CAudioRecordUI::SetAttribute(const QString& name, const QString& value) {
    if (name == QLatin1String("barcolor"))
        m_barColor = ui::attr::ParseColor(value);
    else
        CLabelUI::SetAttribute(name, value);
}

void CAudioRecordUI::SetLevels(std::span<const std::int32_t> levels) {
    // Clearing first keeps old bars from showing behind a shorter list.
    m_levels.fill(0);
    std::copy_n(levels.begin(), std::min<std::size_t>(levels.size(), m_levels.size()),
                m_levels.begin());
    Invalidate();
}

int CAudioRecordUI::BarHeight(std::int32_t level, int height) {
    const std::int64_t clamped = std::clamp<std::int64_t>(level, 0, kFullScale);
    // The product is taken in 64 bits before dividing: level 4096 at height 100 gives 50.
    return static_cast<int>(clamped * height / kFullScale);
}

void CAudioRecordUI::PaintStatusImage(QPainter& p) {
    const int w = width();
    const int h = height();
    const QColor color = QColor::fromRgba(m_barColor);
    // Stops at the right edge: 300 pixels show the first 150 levels.
    for (int i = 0; i < kLevels && 2 * i < w; ++i) {
        const int bar = BarHeight(m_levels[static_cast<std::size_t>(i)], h);
        if (bar > 0)
            p.fillRect(2 * i, h - bar, 1, bar, color);
    }
}

} // namespace kx::panels
