/*
 * Edits a working copy of the music presets, each a name and a colour of three components, with
 * one tab and one name edit per preset and a single set of sliders shared by all. SetPresets fills
 * the copy; it is shown at once if the window is built, otherwise when the window-init
 * notification arrives. After that, notifications from tabs, sliders and edits write into the
 * copy, provided the controls were all found. Closing gives 1 for OK and 0 for the close button;
 * the copy is not rolled back on 0, so the result has to be looked at.
 */
#include "app/music_wnd.h"

#include "app/window_messages.h"
#include "panels/audio_record_ui.h"
#include "platform/debug_out.h"
#include "ui/kx_ui.h"

#include <array>

namespace kx {
namespace {

// The order matters: a slider's position here is also the index of its component in a preset's
// colour.
constexpr const char* kSliders[] = {"audio_r_slider", "audio_g_slider", "audio_b_slider"};
const std::array<QString, kMusicPresets> kDefaultNames = {
    QStringLiteral("第一组"), QStringLiteral("第二组"), QStringLiteral("第三组"),
    QStringLiteral("第四组")};

// Presets count from 0 and control names from 1: preset 0 with "audio_edit_name" gives
// "audio_edit_name1".
QString Indexed(const char* stem, int preset) {
    return QString::fromLatin1(stem) + QString::number(preset + 1);
}

// The number after `stem` in a control name, 1-based; 0 when it is not one.
int IndexIn(const QString& name, const char* stem) {
    // "audio_select_tab3" gives 3. A name with another stem, no number or one out of range gives
    // 0, so callers can use the result as a test and subtract 1 for the preset.
    const QString s = QString::fromLatin1(stem);
    if (!name.startsWith(s))
        return 0;
    const int n = name.mid(s.size()).toInt();
    return n >= 1 && n <= kMusicPresets ? n : 0;
}

} // namespace

// An index out of range is clamped, so -1 gives the first name.
QString MusicWnd::DefaultName(int preset) {
    return kDefaultNames[static_cast<std::size_t>(std::clamp(preset, 0, kMusicPresets - 1))];
}

void MusicWnd::Notify(ui::TNotifyUI& msg) {
    const QString name = msg.pSender ? msg.pSender->GetName() : QString();
    if (msg.sType == ui::notify::kWindowInit) {
        m_built = true;
        // Only now can the controls be looked up; the result decides whether later notifications
        // may touch the presets.
        m_controls = ShowPresets();
    } else if (!m_controls) {
        // Without its controls the window neither reads nor writes presets.
    } else if (msg.sType == ui::notify::kSelectChanged && IndexIn(name, "audio_select_tab")) {
        m_presets.selected = static_cast<std::uint8_t>(IndexIn(name, "audio_select_tab") - 1);
        ShowSliders();
    } else if ((msg.sType == ui::notify::kValueChanged ||
                msg.sType == ui::notify::kMoveValueChanged) &&
               name.startsWith(QLatin1String("audio_")) &&
               name.endsWith(QLatin1String("_slider"))) {
        // The name test is broad; TakeSlider compares the exact names and ignores other sliders.
        TakeSlider(msg.pSender);
    } else if (msg.sType == ui::notify::kKillFocus && IndexIn(name, "audio_edit_name")) {
        TakeName(msg.pSender);
    }
    // Every notification goes on to the base class, handled above or not.
    WindowImplBase::Notify(msg);
}

void MusicWnd::OnClick(ui::TNotifyUI& msg) {
    const QString name = msg.pSender ? msg.pSender->GetName() : QString();
    if (name == QLatin1String("okbtn")) {
        // An edit that still has the focus has not handed its name over yet.
        for (int i = 0; i < kMusicPresets; ++i)
            if (ui::CControlUI* edit = m_pm.FindControl(Indexed("audio_edit_name", i)))
                TakeName(edit);
        Close(1);
    } else if (name == QLatin1String("closebtn")) {
        Close(0);
    } else {
        WindowImplBase::OnClick(msg);
    }
}

intptr_t MusicWnd::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam, bool& handled) {
    if (msg == mainmsg::kLanguageChanged) {
        // Its texts come from the language files; only their widths changed.
        handled = true;
        m_pm.NeedUpdate();
        if (GetHWND())
            GetHWND()->update();
        return 0;
    }
    return WindowImplBase::HandleMessage(msg, wParam, lParam, handled);
}

// Before the window is built the presets are only kept, and Notify shows them later.
void MusicWnd::SetPresets(const MusicPresets& presets) {
    m_presets = presets;
    if (m_built)
        m_controls = ShowPresets();
}

// Stops at the first missing control and returns false, which shuts the handling in Notify off.
// The sliders are all checked before any is set.
bool MusicWnd::ShowPresets() {
    for (int i = 0; i < kMusicPresets; ++i) {
        auto* tab = dynamic_cast<ui::COptionUI*>(m_pm.FindControl(Indexed("audio_select_tab", i)));
        ui::CControlUI* edit = m_pm.FindControl(Indexed("audio_edit_name", i));
        if (!tab || !edit) {
            DebugOut::Line("GetAudioLightInfo control is NULL");
            return false;
        }
        tab->Selected(i == m_presets.selected, false);
        edit->SetText(QString::fromStdString(m_presets.names[static_cast<std::size_t>(i)]));
    }
    for (const char* s : kSliders) {
        if (!dynamic_cast<ui::CSliderUI*>(m_pm.FindControl(QString::fromLatin1(s)))) {
            DebugOut::Line("GetAudioLightInfo control is NULL");
            return false;
        }
    }
    ShowSliders();
    return true;
}

// Reads the choice from the tabs themselves; if none is selected, the first preset is taken. The
// const_cast lets this const method search through the paint manager.
int MusicWnd::Selected() const {
    for (int i = 0; i < kMusicPresets; ++i) {
        auto* tab = dynamic_cast<ui::COptionUI*>(
            const_cast<ui::CPaintManagerUI&>(m_pm).FindControl(Indexed("audio_select_tab", i)));
        if (tab && tab->IsSelected())
            return i;
    }
    return 0;
}

void MusicWnd::ShowSliders() {
    const auto& colour = m_presets.colours[m_presets.selected];
    for (std::size_t c = 0; c < 3; ++c) {
        if (auto* slider = dynamic_cast<ui::CSliderUI*>(m_pm.FindControl(kSliders[c]))) {
            // Holds back the slider's Qt signals while the stored colour is put in; they are
            // released at the end of each pass.
            QSignalBlocker quiet(slider);
            slider->SetValue(colour[c]);
        }
    }
}

void MusicWnd::TakeSlider(ui::CControlUI* control) {
    auto* slider = dynamic_cast<ui::CSliderUI*>(control);
    if (!slider)
        return;
    for (std::size_t c = 0; c < 3; ++c) {
        if (slider->GetName() == QLatin1String(kSliders[c])) {
            // Clamped before the narrowing: the cast alone would turn 300 into 44.
            const int value = std::clamp(slider->GetValue(), 0, int{kPresetComponentMax});
            m_presets.colours[static_cast<std::size_t>(Selected())][c] =
                static_cast<std::uint8_t>(value);
        }
    }
}

// The edit must not be null, which both callers make sure of. An emptied name is replaced by the
// preset's default in the edit as well as in the copy, so clearing the second one brings back
// "第二组".
void MusicWnd::TakeName(ui::CControlUI* edit) {
    const int preset = IndexIn(edit->GetName(), "audio_edit_name") - 1;
    if (preset < 0)
        return;
    QString text = edit->GetText();
    if (text.isEmpty()) {
        text = DefaultName(preset);
        edit->SetText(text);
    }
    m_presets.names[static_cast<std::size_t>(preset)] = text.toStdString();
}

// Levels go straight to the view and never into the presets; without that view they are dropped.
void MusicWnd::ShowLevels(std::span<const std::int32_t> levels) {
    if (auto* view = dynamic_cast<panels::CAudioRecordUI*>(m_pm.FindControl("audio_record_view")))
        view->SetLevels(levels);
}

} // namespace kx
