// CMagicControlUI: the headset's voice changer panel: the enable check and
// the four voices, enabled only while the voice changer is on.
#pragma once

#include "device/model/headset/headset_panels.h"
#include "ui/layouts.h"

namespace kx::panels {

class CMagicControlUI : public ui::CHorizontalLayoutUI, public model::IMagicPanel {
public:
    static constexpr int kVoices = 4;

    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    void EnableVoices(bool enable) override;
    void SetVoiceChanger(bool on) override;
    bool GetVoiceChanger() const override;
    void SelectVoice(int n) override;
    int GetVoice() const override { return m_voice; }

private:
    ui::CControlUI* Part(const QString& name) const;
    int m_voice = 0;
};

} // namespace kx::panels
