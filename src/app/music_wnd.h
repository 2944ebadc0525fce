// The music presets window: four named colours on a 0..9 scale, one of them
// selected, edited on a copy that the caller takes back when it closes with 1.
// While it is open it also shows the live spectrum.
#pragma once

#include "profile/music_presets.h"
#include "ui/window_impl_base.h"

#include <cstdint>
#include <span>

namespace kx {

class MusicWnd : public ui::WindowImplBase {
public:
    explicit MusicWnd(ui::CResourceContext* context) : WindowImplBase(context) {}
    QString GetSkinFile() override { return QStringLiteral("XML\\music.xml"); }
    QString GetWindowClassName() const override { return QStringLiteral("MusicWnd"); }
    void Notify(ui::TNotifyUI& msg) override;
    void OnClick(ui::TNotifyUI& msg) override;
    // The language changed while the window was open.
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

    // Shows them at once when the window is already built.
    void SetPresets(const MusicPresets& presets);
    const MusicPresets& Presets() const { return m_presets; }
    bool Built() const { return m_built; }
    // The live levels for the spectrum view (500 values, 0..8192).
    void ShowLevels(std::span<const std::int32_t> levels);
    // The name an emptied name edit stands for.
    static QString DefaultName(int preset);

private:
    // False, with the debug line, when the layout lacks one of the controls.
    bool ShowPresets();
    void ShowSliders();
    void TakeSlider(ui::CControlUI* slider);
    void TakeName(ui::CControlUI* edit);
    int Selected() const; // the preset whose option is selected, else 0

    MusicPresets m_presets;
    bool m_controls = false;
    bool m_built = false; // "windowinit" has run
};

} // namespace kx
