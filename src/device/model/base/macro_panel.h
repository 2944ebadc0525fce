// What a device page needs from its macro editor: the device's folder, where
// the macro library lives, and the list loaded from it.
#pragma once

#include <filesystem>

namespace kx::model {

class IMacroPanel {
public:
    virtual void SetMacroFolder(const std::filesystem::path& folder) = 0;
    virtual void LoadMacroList() = 0;

protected:
    ~IMacroPanel() = default;
};

inline constexpr const char* kMacroPanelInterface = "MacroControl";
inline constexpr const char* kMacroPanelName = "MacroControlItem";

} // namespace kx::model
