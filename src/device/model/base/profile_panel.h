// What a device page needs from its profile panel: the panel keeps the
// family's profile list and names the profile the device works on.
#pragma once

#include <filesystem>
#include <string>

namespace kx::model {

class IProfilePanel {
public:
    virtual void SetDeviceType(int type) = 0;
    virtual void InitProfileFolder(const std::filesystem::path& folder,
                                   const std::filesystem::path& templatePath) = 0;
    // Reads (or creates) the list and shows it; the tabs follow the device type.
    virtual void LoadProfileList() = 0;
    virtual void SelectTab(int tab) = 0;
    // The selected profile's file identifier; empty when none is usable.
    virtual std::string GetCurrentProfileUUID() const = 0;

protected:
    ~IProfilePanel() = default;
};

inline constexpr const char* kProfilePanelInterface = "DeviceProfile";

} // namespace kx::model
