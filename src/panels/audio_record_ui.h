// "AudioRecord": 500 levels of 0..8192 drawn as a bar graph over the
// background, one bar every two pixels from the bottom up.
#pragma once

#include "ui/label_button_ui.h"

#include <array>
#include <cstdint>
#include <span>

namespace kx::panels {

class CAudioRecordUI : public ui::CLabelUI {
public:
    static constexpr int kLevels = 500;
    static constexpr int kFullScale = 8192;

    explicit CAudioRecordUI(QWidget* parent = nullptr) : CLabelUI(parent) {}
    QString GetClass() const override { return QStringLiteral("AudioRecordUI"); }
    void* GetInterface(const QString& name) override;
    void SetAttribute(const QString& name, const QString& value) override;

    // Takes up to 500 levels (the rest read as 0) and repaints.
    void SetLevels(std::span<const std::int32_t> levels);
    const std::array<std::int32_t, kLevels>& Levels() const { return m_levels; }
    // The height in pixels of bar i for a control of `height` pixels.
    static int BarHeight(std::int32_t level, int height);

    void PaintStatusImage(QPainter& p) override;

private:
    std::array<std::int32_t, kLevels> m_levels{};
    quint32 m_barColor = 0xFF000000; // opaque black unless the layout says otherwise
};

} // namespace kx::panels
