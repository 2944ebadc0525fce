// CVoice6533ControlUI: the headset's equaliser and microphone panel: the
// thirteen equaliser types, the ten band sliders beside a curve of them, the
// user preset editor (combo, name edit, save and delete), and the microphone
// and monitoring checks and levels.
#pragma once

#include "device/model/headset/headset_panels.h"
#include "ui/layouts.h"

namespace kx::ui {
class CComboUI;
class COptionUI;
class CSliderUI;
} // namespace kx::ui

namespace kx::panels {

class CVoice6533ControlUI : public ui::CHorizontalLayoutUI, public model::IVoicePanel {
public:
    static constexpr int kEqTypes = 13;
    static constexpr int kBands = 10;

    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    void SelectEqType(int type) override;
    int GetEqType() const override { return m_eqType; }
    void SetBand(int band, int value) override;
    int GetBand(int band) const override;
    void EnableUserPresetEditor(bool enable) override;
    void SetMicCheck(bool on) override;
    void SetMonitorCheck(bool on) override;
    bool GetMicCheck() const override;
    bool GetMonitorCheck() const override;
    void SetMicLevel(int level) override;
    void SetMonitorLevel(int level) override;
    int GetMicLevel() const override;
    int GetMonitorLevel() const override;
    void SetPresetName(const QString& name) override;
    QString GetPresetName() const override;
    void AddUserPreset(const QString& name) override;
    int SelectedUserPreset() const override;
    int UserPresetCount() const override;
    void RemoveUserPreset(int index) override;
    void RemoveAllUserPresets() override;
    QString UserPresetName(int index) const override;
    void SelectUserPreset(int index) override;

private:
    ui::CControlUI* Part(const QString& name) const;
    ui::CSliderUI* Slider(const QString& name) const;
    ui::COptionUI* Check(const QString& name) const;
    ui::CComboUI* Combo() const;
    void UpdateCurve();

    int m_eqType = 0;
};

} // namespace kx::panels
