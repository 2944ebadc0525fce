/*
 * Fades the button's fore image up and down from a timer. SetPulse() starts or kills the timer,
 * DoEvent() turns its ticks into PulseStep(), and ShowFade() writes the current fade into the
 * image string.
 */
#include "panels/redio_macro_button_ui.h"

#include "ui/paint_manager.h"

namespace kx::panels {
namespace {

constexpr int kPulseMs = 50;
constexpr int kFadeStep = 20;
constexpr int kFadeLow = 80;
constexpr int kFadeHigh = 255;

} // namespace

QString CRedioMacroButtonUI::GetClass() const {
    return QStringLiteral("RedioMacroButton");
}

void* CRedioMacroButtonUI::GetInterface(const QString& name) {
    if (name == QLatin1String("RedioMacroButton"))
        return this;
    return CButtonUI::GetInterface(name);
}

void CRedioMacroButtonUI::SetAttribute(const QString& name, const QString& value) {
    if (name == QLatin1String("redioimage")) {
        m_redioImage = value;
        return;
    }
    CButtonUI::SetAttribute(name, value);
}

// The timer id is matched too, so other timers still reach the base button.
void CRedioMacroButtonUI::DoEvent(ui::TEventUI& event) {
    if (event.Type == ui::UiEvent::Timer && event.wParam == kRedioPulseTimer) {
        PulseStep();
        return;
    }
    CButtonUI::DoEvent(event);
}

void CRedioMacroButtonUI::SetPulse(bool on) {
    m_pulse = on;
    ui::CPaintManagerUI* pm = GetManager();
    if (on && pm) {
        pm->SetTimer(this, kRedioPulseTimer, kPulseMs);
        return;
    }
    if (pm)
        pm->KillTimer(this, kRedioPulseTimer);
    // Stopping returns to full fade, falling first, so the next pulse starts from the same point.
    m_fade = kFadeHigh;
    m_rising = false;
    if (!m_redioImage.isEmpty())
        ShowFade();
}

// From 255 the steps run 235, 215 down to 95, then 75 is clamped to 80 and the direction turns.
// Upwards 240 is followed by 260, clamped to 255. That is nine ticks, about 450 ms, each way.
void CRedioMacroButtonUI::PulseStep() {
    // A tick handled after the stop must not dim the image again.
    if (!m_pulse)
        return;
    if (m_rising) {
        m_fade += kFadeStep;
        if (m_fade > kFadeHigh - 1) {
            m_fade = kFadeHigh;
            m_rising = false;
        }
    } else {
        m_fade -= kFadeStep;
        if (m_fade <= kFadeLow) {
            m_fade = kFadeLow;
            m_rising = true;
        }
    }
    ShowFade();
}

void CRedioMacroButtonUI::ShowFade() {
    SetForeImage(QStringLiteral("res='%1' fade='%2'").arg(m_redioImage).arg(m_fade));
}

} // namespace kx::panels
