// CLightControlUI: the lighting panel of a device page. It shows one light
// setting and one music-light setting in its named child controls and lays
// itself out for the device type and mode (light_layout_table). It keeps no
// lighting logic: the main window reads the changed value back, builds the
// new setting and hands it to the device.
#pragma once

#include "device/model/base/light_panel.h"
#include "ui/layouts.h"

#include <QHash>
#include <QPointer>
#include <optional>

namespace kx::panels {

// Colour components as the panel's edits and colour controls carry them.
inline constexpr quint32 kOpaque = 0xFF000000u;
inline quint32 ArgbOf(int red, int green, int blue) {
    return kOpaque | static_cast<quint32>(red) << 16 | static_cast<quint32>(green) << 8 |
           static_cast<quint32>(blue);
}
inline std::uint8_t RedOf(quint32 argb) {
    return static_cast<std::uint8_t>(argb >> 16);
}
inline std::uint8_t GreenOf(quint32 argb) {
    return static_cast<std::uint8_t>(argb >> 8);
}
inline std::uint8_t BlueOf(quint32 argb) {
    return static_cast<std::uint8_t>(argb);
}

// The component an edit holds: its leading digits, 255 at most; an edit
// above 255 is rewritten "255", an empty one (or one without digits) "0".
int TakeComponent(ui::CControlUI* edit);

class CLightControlUI : public ui::CHorizontalLayoutUI, public model::ILightPanel {
public:
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    // --- What the device page asks ------------------------------------------------
    void SetPanelDeviceType(int type) override;
    int GetPanelDeviceType() const { return m_deviceType; }
    void FillModeList(const std::vector<LightModeEntry>& modes, int brightnessMax,
                      int speedMax) override;
    void SetLightInfo(const LightSetting& light) override;
    bool SetAudioLightInfo(const AudioLightSetting& audio) override;
    void SelectCustomMode(int group) override;
    int GetCustomMode() const override;
    void SelectMode(int mode) override;
    void SetSameModeFlag(bool set) override;

    // --- Single controls ------------------------------------------------------------
    int GetMode() const; // -1 without the combo
    void SelectZZCCMode(int index);
    int GetZZCCMode() const;
    void SetBrightness(int value);
    int GetBrightness() const;
    void SetSpeed(int value);
    int GetSpeed() const;
    // component 0 red, 1 green, 2 blue.
    void SetColorText(int component, const QString& text);
    QString GetColorText(int component) const;
    void ShowColorTexts(quint32 argb);
    // Also shows the colour on the colour button.
    void SetPaletteColor(quint32 argb);
    quint32 GetPaletteColor() const; // opaque black without the palette
    void SetColorButton(quint32 argb);
    quint32 GetPresetColor(int n) const; // 0 when missing
    void SetMulticolor(bool on);
    bool GetMulticolor() const;
    // 1 selects "deng_FXL_check", 0 "deng_FXR_check".
    void SetDirection(int direction);
    void ShowSameMode(bool show);
    void UpdateLayout(int type, int mode);
    int GetTabPage() const;

    // --- Music light ------------------------------------------------------------------
    // The stored setting with the panel's mode, seven-colour flag and colour
    // type; with takeColor the audio colour button's colour becomes the
    // colour of that type. Empty when a control is missing.
    std::optional<AudioLightSetting> GetAudioLightInfo(bool takeColor);
    const AudioLightSetting& StoredAudio() const { return m_audio; }
    quint32 GetAudioPresetColor(int n) const;
    quint32 GetAudioPaletteColor() const;
    QString GetAudioColorText(int component) const;

private:
    ui::CControlUI* Child(const QString& name) const;
    template <class T> T* Find(const char* name) const {
        return dynamic_cast<T*>(Child(QString::fromLatin1(name)));
    }
    void SelectIn(const char* comboName, int index);
    int SelectionOf(const char* comboName) const;
    void SetShown(const char* name, bool shown);
    void SetEnabledNamed(const char* name, bool enabled);

    int m_deviceType = 0;
    bool m_sameModeFlag = false;
    AudioLightSetting m_audio;
    mutable QHash<QString, QPointer<ui::CControlUI>> m_controls;
};

} // namespace kx::panels
