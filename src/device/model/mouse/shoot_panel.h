// What the mouse page needs from its recoil pattern panel: the folders its
// pattern files live in, and the gun and bullet it shows first.
#pragma once

#include <filesystem>

namespace kx::model {

class IShootPanel {
public:
    virtual void SetShootFolder(const std::filesystem::path& folder) = 0;
    virtual void SetShootDefaultFolder(const std::filesystem::path& folder) = 0;
    virtual void InitShootPanel() = 0;
    virtual void SelectGun(int gun) = 0;
    virtual void SelectBullet(int bullet) = 0;

protected:
    ~IShootPanel() = default;
};

inline constexpr const char* kShootPanelInterface = "ShootControl";
inline constexpr const char* kShootPanelName = "ShootControlItem";

// DownloadShootData: a pattern file is no pattern the mouse can keep; nothing was sent.
inline constexpr int kShootPatternRefused = -1;

} // namespace kx::model
