// CRedioMacroButtonUI: the macro editor's record button. While it pulses, its
// fore image (the "redioimage" attribute) fades between 255 and 80 in steps of
// 20 every 50 ms, so a running recording is seen at a glance.
#pragma once

#include "ui/label_button_ui.h"

namespace kx::panels {

inline constexpr int kRedioPulseTimer = 100;

class CRedioMacroButtonUI : public ui::CButtonUI {
public:
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void SetAttribute(const QString& name, const QString& value) override;
    void DoEvent(ui::TEventUI& event) override;

    void SetPulse(bool on);
    bool IsPulsing() const { return m_pulse; }
    int GetFade() const { return m_fade; }
    // One step of the pulse, as the timer runs it.
    void PulseStep();

private:
    void ShowFade();

    QString m_redioImage;
    bool m_pulse = false;
    bool m_rising = false;
    int m_fade = 255;
};

} // namespace kx::panels
