// A progress ring: a disc in the background colour, a pie of the value in the
// foreground colour starting at the bottom and turning clockwise, and a white
// centre that leaves a ring.
#pragma once

#include "ui/slider_ui.h"

namespace kx::panels {

class CCircleProgressUI : public ui::CProgressUI {
public:
    QString GetClass() const override { return QStringLiteral("CircleProgressUI"); }
    void* GetInterface(const QString& name) override;
    void PaintStatusImage(QPainter& p) override;
    void PaintBkColor(QPainter&) override {} // the disc is the background

    // The pie's sweep in whole degrees: (value − min) / (max − min) × 360,
    // 0 for an empty or inverted range.
    static int SweepDegrees(int minimum, int maximum, int value);
    static constexpr int kStartDegrees = 90; // clockwise from the positive x axis
    static constexpr int kRingInset = 10;
};

} // namespace kx::panels
