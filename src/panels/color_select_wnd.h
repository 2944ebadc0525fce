// CColorSelectWnd: the modal colour picker. The user picks one colour from
// the palette, the twenty presets, the twenty saved colours or the red, green
// and blue edits; presets and saved colours are kept in the user's
// "color_option_info.config" (seeded from the default data). The modal
// result is 1 for OK, 0 for cancel; GetCurrentColor then holds the colour.
//
// The user file is never lost: one that cannot be read (no permission, a FIFO,
// a device, too large) is left as it is and never written; one that is not
// JSON, or whose content a save would have to drop (a member of the wrong
// kind), is kept as "color_option_info.config.bak" before it is rewritten.
#pragma once

#include "ui/window_impl_base.h"

#include <json/json.h>

#include <filesystem>
#include <functional>

namespace kx::panels {

inline constexpr const char* kColorOptionFileName = "color_option_info.config";
inline constexpr int kColorSlots = 20;

// Holds the root of "color_option_info.config" to its format: objects where
// the format has objects, lists where it has lists, list entries null or
// objects, "color" and "UserData" texts, the selections whole numbers. Each
// value of another kind is replaced or dropped and counted in *repaired.
void ConformColorOptions(Json::Value& root, int* repaired);

class CColorSelectWnd : public ui::WindowImplBase {
public:
    explicit CColorSelectWnd(ui::CResourceContext* context) : WindowImplBase(context) {}

    QString GetSkinFile() override { return QStringLiteral("XML\\PalletDialog.xml"); }
    QString GetWindowClassName() const override { return QStringLiteral("ColorSelectWnd"); }
    void Notify(ui::TNotifyUI& msg) override;
    void OnClick(ui::TNotifyUI& msg) override;

    // 48, 72, 96, 120, 144, 168 or 192; anything else is 96 (with a debug line).
    void SetWindowDpi(int dpi);
    void SetCurrentColor(quint32 argb);
    void EnableSevenColor(bool enable);
    quint32 GetCurrentColor() const { return m_result; }
    bool SevenColor() const { return m_sevenColor; }
    bool Opened() const { return m_opened; }

    static std::filesystem::path UserFile();
    static std::filesystem::path DefaultFile();

private:
    // The stored presets and saved colours, on the first "windowinit".
    void Open();
    void CommitColor();
    void ShowComponents();
    void SavePresets();
    void SaveSlots();
    // Re-reads the user file, holds it to the file's format (a damaged one is
    // kept as ".bak" first), lets `change` update it and writes it; false when
    // nothing was written.
    static bool UpdateUserFile(const std::function<void(Json::Value& root)>& change);
    void TakeEdits();
    ui::CControlUI* Find(const QString& name);

    quint32 m_current = 0xFFFFFFFF;
    quint32 m_result = 0xFFFFFFFF;
    int m_preset = 4;
    int m_slot = -1;
    bool m_sevenColor = false;
    bool m_opened = false;
};

} // namespace kx::panels
