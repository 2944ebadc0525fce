#include "device/model/keyboard/keyboard_settings.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace kx::model {
namespace {

using Field = std::uint16_t KeyboardSystemSettings::*;

// Options and checks that set one value: the name (or prefix), whether the
// option's index is the value, and whether the device keeps it.
struct Row {
    const char* name;
    bool indexed;
    Field field;
    bool writeRecord;
};

constexpr Row kRows[] = {
    {settings_control::kWinLock, false, &KeyboardSystemSettings::winFlag, true},
    {settings_control::kWFlag, false, &KeyboardSystemSettings::wFlag, true},
    {settings_control::kKey6, false, &KeyboardSystemSettings::key6Flag, true},
    {settings_control::kCloseApp, false, &KeyboardSystemSettings::closeApp, false},
    {settings_control::kRepeatDelay, true, &KeyboardSystemSettings::repeatDelay, false},
};

std::optional<int> IndexAfter(std::string_view name, std::string_view prefix, int count) {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    const std::string_view digits = name.substr(prefix.size());
    int index = -1;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (ec != std::errc() || end != digits.data() + digits.size() || index < 0 || index >= count)
        return std::nullopt;
    return index;
}

std::uint16_t Flag(std::uint16_t v) {
    return v ? 1 : 0;
}

// An option index the panel does not have shows (and now means) the first option.
std::uint16_t Offered(std::uint16_t v, int count) {
    return v < count ? v : 0;
}

} // namespace

std::optional<SettingChange> ApplySettingInput(const KeyboardSystemSettings& current,
                                               const SettingInput& in) {
    SettingChange change{current, false};
    KeyboardSystemSettings& s = change.settings;
    if (in.name == settings_control::kRepeatRate) {
        s.repeat = static_cast<std::uint16_t>(std::clamp(in.value, 0, 0xFFFF));
        return change;
    }
    if (IndexAfter(in.name, settings_control::kSleep, kSleepOptions)) {
        s.sleep =
            static_cast<std::uint16_t>(in.firstSelectedSleep >= 0 ? in.firstSelectedSleep : 0);
        change.writeRecord = true;
        return change;
    }
    if (auto i = IndexAfter(in.name, settings_control::kReportRate, kReportRateOptions)) {
        // Each link keeps its own rate.
        (in.wireless ? s.pollingRate24G : s.pollingRate) = static_cast<std::uint16_t>(*i);
        change.writeRecord = true;
        return change;
    }
    for (const Row& row : kRows) {
        if (row.indexed) {
            auto i = IndexAfter(in.name, row.name, kRepeatDelayOptions);
            if (!i)
                continue;
            s.*row.field = static_cast<std::uint16_t>(*i);
        } else if (in.name == row.name) {
            s.*row.field = in.selected ? 1 : 0;
        } else {
            continue;
        }
        change.writeRecord = row.writeRecord;
        return change;
    }
    return std::nullopt;
}

KeyboardSystemSettings ClampSettings(KeyboardSystemSettings s) {
    // The report rates and the sleep time stay as they are: the record keeps
    // the keyboard's own bytes for a value the panel does not offer.
    s.repeatDelay = Offered(s.repeatDelay, kRepeatDelayOptions);
    s.key6Flag = Flag(s.key6Flag);
    s.wFlag = Flag(s.wFlag);
    s.winFlag = Flag(s.winFlag);
    s.closeApp = Flag(s.closeApp);
    return s;
}

} // namespace kx::model
