// What the headset page needs from its two audio panels: the voice changer
// and the equaliser with the microphone and monitoring controls.
#pragma once

#include <QString>

namespace kx::model {

class IMagicPanel {
public:
    virtual void EnableVoices(bool enable) = 0;
    // The enable check (without notification) and the voices' enabled state together.
    virtual void SetVoiceChanger(bool on) = 0;
    virtual bool GetVoiceChanger() const = 0;
    // Selects voice 1 to 4; any other n selects none (and is kept as 0).
    virtual void SelectVoice(int n) = 0;
    virtual int GetVoice() const = 0;

protected:
    ~IMagicPanel() = default;
};

class IVoicePanel {
public:
    // Type 1 to 13; any other selects none (kept as 0).
    virtual void SelectEqType(int type) = 0;
    virtual int GetEqType() const = 0;
    virtual void SetBand(int band, int value) = 0;
    virtual int GetBand(int band) const = 0; // -1 without the slider
    virtual void EnableUserPresetEditor(bool enable) = 0;
    // Checks without notification.
    virtual void SetMicCheck(bool on) = 0;
    virtual void SetMonitorCheck(bool on) = 0;
    virtual bool GetMicCheck() const = 0;
    virtual bool GetMonitorCheck() const = 0;
    virtual void SetMicLevel(int level) = 0;
    virtual void SetMonitorLevel(int level) = 0;
    virtual int GetMicLevel() const = 0;     // -1 without the slider
    virtual int GetMonitorLevel() const = 0; // -1 without the slider
    virtual void SetPresetName(const QString& name) = 0;
    virtual QString GetPresetName() const = 0;
    virtual void AddUserPreset(const QString& name) = 0;
    virtual int SelectedUserPreset() const = 0; // -1 for none
    virtual int UserPresetCount() const = 0;
    virtual void RemoveUserPreset(int index) = 0;
    virtual void RemoveAllUserPresets() = 0;
    virtual QString UserPresetName(int index) const = 0;
    // Selects item i without notification (-1: none) and empties the name edit.
    virtual void SelectUserPreset(int index) = 0;

protected:
    ~IVoicePanel() = default;
};

} // namespace kx::model
