#include "panels/shoot_control_ui.h"

#include "device/model/base/key_code_form.h"
#include "device/protocol/shoot_defs.h"
#include "panels/shoot_path_ui.h"
#include "profile/json_helpers.h"
#include "ui/kx_ui.h"

#include <QHideEvent>
#include <QShowEvent>
#include <algorithm>

namespace kx::panels {
namespace {

namespace sd = proto::shoot;

const QString kGunOption = QStringLiteral("shoot_gun_op_");
const QString kBulletOption = QStringLiteral("bullet_op_");
const QString kPathView = QStringLiteral("shoot_path_view_");
const QString kPictures = QStringLiteral("shoot_image_display_switch");
const QString kIndexLabel = QStringLiteral("bullet_select_index");
const QString kXEdit = QStringLiteral("bullet_x_eidt");
const QString kYEdit = QStringLiteral("bullet_y_eidt");
const QString kDelayEdit = QStringLiteral("bullet_delay_eidt");
constexpr const char* kXCheck = "bullet_x_check";
constexpr const char* kYCheck = "bullet_y_check";

// The language keys a direction check shows: selected, cleared.
struct DirectionTexts {
    const char* check;
    const char* selected;
    const char* cleared;
};
constexpr DirectionTexts kXTexts{kXCheck, "mouse_move_to_left_text", "mouse_move_to_right_text"};
constexpr DirectionTexts kYTexts{kYCheck, "mouse_move_to_up_text", "mouse_move_to_down_text"};

} // namespace

QString CShootControlUI::GetClass() const {
    return QString::fromLatin1(model::kShootPanelInterface);
}

void* CShootControlUI::GetInterface(const QString& name) {
    if (name == QLatin1String(model::kShootPanelInterface))
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

void CShootControlUI::SetAttribute(const QString& name, const QString& value) {
    if (name == QLatin1String("hides"))
        m_hides = value;
    else
        CHorizontalLayoutUI::SetAttribute(name, value);
}

void CShootControlUI::ShowHidden(bool shown) {
    if (m_hides.isEmpty() || !GetManager())
        return;
    if (ui::CControlUI* other = GetManager()->FindControl(m_hides))
        other->SetVisible(shown);
}

// Only the page's own switches count: minimising the window changes nothing.
void CShootControlUI::showEvent(QShowEvent* event) {
    CHorizontalLayoutUI::showEvent(event);
    if (!event->spontaneous())
        ShowHidden(false);
}

void CShootControlUI::hideEvent(QHideEvent* event) {
    CHorizontalLayoutUI::hideEvent(event);
    if (!event->spontaneous())
        ShowHidden(true);
}

ui::CControlUI* CShootControlUI::Child(const QString& name) const {
    QPointer<ui::CControlUI>& cached = m_controls[name];
    if (!cached && GetManager())
        cached = GetManager()->FindSubControlByName(const_cast<CShootControlUI*>(this), name);
    return cached.data();
}

std::filesystem::path CShootControlUI::GunFile(int gun) const {
    return m_folder / shoot::ShootFileName(gun);
}

void CShootControlUI::InitShootPanel() {
    // Without a folder the files would be looked for wherever the program runs.
    if (!m_folder.empty())
        shoot::RepairPatternFiles(m_defaultFolder, m_folder);
}

void CShootControlUI::SelectOnly(const QString& prefix, int count, int selected) {
    for (int i = 0; i < count; ++i)
        if (auto* option = Find<ui::COptionUI>(prefix + QString::number(i)))
            option->Selected(i == selected, false);
}

void CShootControlUI::SelectGun(int gun) {
    m_gun = std::clamp(gun, 0, sd::kGuns - 1);
    SelectOnly(kGunOption, sd::kGuns, m_gun);
    if (auto* pictures = Find<ui::CTabLayoutUI>(kPictures))
        pictures->SelectItem(m_gun, false);
}

void CShootControlUI::SelectBullet(int bullet) {
    m_bullet = std::clamp(bullet, 0, sd::kBullets - 1);
    SelectOnly(kBulletOption, sd::kBullets, m_bullet);
    if (ui::CControlUI* label = Child(kIndexLabel))
        label->SetText(QString::number(m_bullet + 1));
    ShowBullet();
}

void CShootControlUI::SetCheck(const char* name, bool selected) {
    if (auto* check = Find<ui::COptionUI>(QString::fromLatin1(name)))
        check->Selected(selected, false);
}

void CShootControlUI::UpdateXDirectionText() {
    auto* check = Find<ui::COptionUI>(QString::fromLatin1(kXTexts.check));
    if (check)
        check->SetText(
            QString::fromLatin1(check->IsSelected() ? kXTexts.selected : kXTexts.cleared));
}

void CShootControlUI::UpdateYDirectionText() {
    auto* check = Find<ui::COptionUI>(QString::fromLatin1(kYTexts.check));
    if (check)
        check->SetText(
            QString::fromLatin1(check->IsSelected() ? kYTexts.selected : kYTexts.cleared));
}

void CShootControlUI::ShowPath(const std::vector<shoot::Bullet>& bullets) {
    if (auto* view = Find<CShootPathUI>(kPathView + QString::number(m_gun)))
        view->SetPath(shoot::BulletPath(bullets), m_bullet);
}

void CShootControlUI::ShowBullet() {
    if (m_bullet < 0)
        return;
    const Json::Value root = m_folder.empty() ? Json::Value() : json::ParseJsonFile(GunFile(m_gun));
    const shoot::Bullet b = shoot::ReadBullet(root, m_bullet);
    SetCheck(kXCheck, b.left);
    SetCheck(kYCheck, b.up);
    UpdateXDirectionText();
    UpdateYDirectionText();
    const std::pair<const QString&, int> edits[] = {
        {kXEdit, b.x}, {kYEdit, b.y}, {kDelayEdit, b.delay}};
    for (const auto& [name, value] : edits)
        if (ui::CControlUI* edit = Child(name))
            edit->SetText(QString::number(value));
    ShowPath(shoot::ReadBullets(root));
}

shoot::Bullet CShootControlUI::EditorBullet() const {
    auto number = [this](const QString& name) {
        ui::CControlUI* edit = Child(name);
        return edit ? model::EditNumber(edit->GetText().toStdString()) : 0;
    };
    auto selected = [this](const char* name) {
        auto* check = Find<ui::COptionUI>(QString::fromLatin1(name));
        return check && check->IsSelected();
    };
    return {selected(kXCheck), selected(kYCheck), number(kXEdit), number(kYEdit),
            number(kDelayEdit)};
}

bool CShootControlUI::SaveBullet() {
    if (m_bullet < 0 || m_folder.empty())
        return false;
    shoot::Bullet b = EditorBullet();
    b.x = shoot::ClampDistance(b.x);
    b.y = shoot::ClampDistance(b.y);
    b.delay = shoot::ClampDelay(b.delay);
    // The edits show what the mouse will get, not what was typed past its range.
    const std::pair<const QString&, int> edits[] = {
        {kXEdit, b.x}, {kYEdit, b.y}, {kDelayEdit, b.delay}};
    for (const auto& [name, value] : edits)
        if (ui::CControlUI* edit = Child(name); edit && edit->GetText() != QString::number(value))
            edit->SetText(QString::number(value));
    const bool saved = shoot::SaveBulletToFile(GunFile(m_gun), m_bullet, b);
    ShowPath(shoot::ReadBullets(json::ParseJsonFile(GunFile(m_gun))));
    return saved;
}

shoot::CopyResult CShootControlUI::ResetGun(int gun) {
    if (m_folder.empty())
        return shoot::CopyResult::Failed;
    const shoot::CopyResult result =
        shoot::ResetPatternFile(m_defaultFolder, m_folder, std::clamp(gun, 0, sd::kGuns - 1));
    SelectBullet(m_bullet);
    return result;
}

shoot::CopyResult CShootControlUI::ImportGun(const std::filesystem::path& path) {
    if (path.empty() || m_folder.empty())
        return shoot::CopyResult::Failed;
    const shoot::CopyResult result = shoot::CopyPatternFile(path, GunFile(m_gun));
    SelectBullet(m_bullet);
    return result;
}

shoot::CopyResult CShootControlUI::ExportGun(const std::filesystem::path& path) const {
    if (path.empty() || m_folder.empty())
        return shoot::CopyResult::Failed;
    return shoot::CopyPatternFile(GunFile(m_gun), path);
}

} // namespace kx::panels
