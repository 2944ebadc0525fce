// CShootControlUI: the mouse page's recoil pattern panel. Four guns of 30
// bullets, each gun a pattern file in the mouse's folder; one bullet at a time
// is shown in the editor and written back when an edit loses the focus. The
// files are read and written inside each operation, nothing of them is kept.
// A picture per gun shows the path the pattern pulls the cursor along.
#pragma once

#include "device/model/mouse/shoot_panel.h"
#include "profile/shoot_data.h"
#include "ui/layouts.h"

#include <QHash>
#include <QPointer>

namespace kx::panels {

class CShootControlUI : public ui::CHorizontalLayoutUI, public model::IShootPanel {
public:
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    // "hides": a control of the page that gives the panel its width while the
    // panel is shown.
    void SetAttribute(const QString& name, const QString& value) override;

    // --- What the mouse page asks -----------------------------------------------
    void SetShootFolder(const std::filesystem::path& folder) override { m_folder = folder; }
    void SetShootDefaultFolder(const std::filesystem::path& folder) override {
        m_defaultFolder = folder;
    }
    // Every gun's file a pattern: one that gives none is the factory's again.
    void InitShootPanel() override;
    void SelectGun(int gun) override;
    void SelectBullet(int bullet) override;

    // --- What the main window asks ------------------------------------------------
    void PreviousBullet() { SelectBullet(m_bullet - 1); }
    void NextBullet() { SelectBullet(m_bullet + 1); }
    void ShowBullet();
    // The editor into the current bullet of the current gun's file; the edits
    // show the values as clamped to what the mouse is sent.
    bool SaveBullet();
    shoot::CopyResult ResetGun(int gun);
    // Refused or failed imports leave the gun's file as it was.
    shoot::CopyResult ImportGun(const std::filesystem::path& path);
    shoot::CopyResult ExportGun(const std::filesystem::path& path) const;
    void UpdateXDirectionText();
    void UpdateYDirectionText();

    int CurrentGun() const { return m_gun; }
    int CurrentBullet() const { return m_bullet; }
    std::filesystem::path GunFile(int gun) const;
    // The bullet as the editor shows it now.
    shoot::Bullet EditorBullet() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowHidden(bool shown);
    ui::CControlUI* Child(const QString& name) const;
    template <class T> T* Find(const QString& name) const { return dynamic_cast<T*>(Child(name)); }
    void SelectOnly(const QString& prefix, int count, int selected);
    void SetCheck(const char* name, bool selected);
    void ShowPath(const std::vector<shoot::Bullet>& bullets);

    std::filesystem::path m_folder;
    std::filesystem::path m_defaultFolder;
    int m_gun = 0;
    int m_bullet = -1;
    QString m_hides;
    mutable QHash<QString, QPointer<ui::CControlUI>> m_controls;
};

} // namespace kx::panels
