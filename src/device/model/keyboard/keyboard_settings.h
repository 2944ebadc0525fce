// The keyboard's system settings panel: which control changes which of the
// nine values, whether the change must reach the device, and the ranges a
// value read from a profile (or an imported one) is held to.
#pragma once

#include "profile/system_settings.h"

#include <optional>
#include <string>

namespace kx::model {

inline constexpr int kReportRateOptions = 7;
inline constexpr int kSleepOptions = 5;
inline constexpr int kRepeatDelayOptions = 4;
inline constexpr int kRepeatDelayStepMs = 250;

// Control names of the panel (a prefix is followed by the option's index).
namespace settings_control {
inline constexpr const char* kReportRate = "polling_rate_option_";
inline constexpr const char* kSleep = "dormancy_set_option_";
inline constexpr const char* kRepeatDelay = "repeat_delay_check_";
inline constexpr const char* kRepeatRate = "repeat_rate_slider";
inline constexpr const char* kWinLock = "winlockflag_option";
inline constexpr const char* kWFlag = "wflag_option";
inline constexpr const char* kKey6 = "6flag_option";
inline constexpr const char* kCloseApp = "closeProgram_check";
inline constexpr const char* kDelayLabel = "repeat_delay_time_label1";
inline constexpr const char* kRepeatInput = "repeat_input_richedit";
// Says whether the repeat values reach the desktop or stay in the profile.
inline constexpr const char* kRepeatScope = "repeat_scope_label";
inline constexpr const char* kResetRepeat = "reset_repeat_btn";
} // namespace settings_control

// What the user did on the panel, as the main window hands it on.
struct SettingInput {
    std::string name;            // the control's full name
    bool selected = false;       // option and check state
    int value = 0;               // slider value
    int firstSelectedSleep = -1; // the first selected sleep option, -1 when none
    bool wireless = false;       // the keyboard is on its 2.4 GHz link
};

struct SettingChange {
    KeyboardSystemSettings settings;
    bool writeRecord = false; // the value travels in the onboard record
};

// The settings after the input; nothing when the control is not one of the panel's.
std::optional<SettingChange> ApplySettingInput(const KeyboardSystemSettings& current,
                                               const SettingInput& input);

// A repeat delay the panel does not offer becomes its first option, flags 0
// or 1; report rates and sleep times it does not offer are kept, and leave
// the keyboard's own record bytes as they are.
KeyboardSystemSettings ClampSettings(KeyboardSystemSettings settings);

} // namespace kx::model
