#include "panels/color_select_wnd.h"

#include "panels/light_control_ui.h"
#include "platform/app_paths.h"
#include "platform/debug_out.h"
#include "profile/json_helpers.h"
#include "profile/text_utils.h"
#include "ui/kx_ui.h"

#include <cstring>

namespace kx::panels {
namespace {

constexpr const char* kRoot = "coloroptioninfo";
constexpr const char* kPresets = "palletDialogcoloroption";
constexpr const char* kPresetSelected = "palletDialogcoloroption_selectitem";
constexpr const char* kSlots = "palletDialogcollectcoloroption";
constexpr const char* kSlotSelected = "palletDialogcollectcoloroption_selectitem";
// Opaque white is just how an unfilled slot is painted. A filled slot may be white too, so the
// user data "1" tells them apart, not the colour.
constexpr quint32 kEmptySlot = 0xFFFFFFFF;
const QString kFilled = QStringLiteral("1");
const QString kSevenColorImage = QStringLiteral("common/base1.png");
constexpr const char* kEdits[] = {"color_edit_r", "color_edit_g", "color_edit_b"};

QString PresetName(int n) {
    return QStringLiteral("color_option_%1").arg(n);
}
QString SlotName(int n) {
    return QStringLiteral("collect_color_option_%1").arg(n);
}

// Attribute form of a colour: eight hex digits, alpha first and zero-padded, so 0x00FF0010 becomes
// "#00ff0010".
QString ColorText(quint32 argb) {
    return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0'));
}

// Reads the text as base 16, so "FF00FF00" gives 0xFF00FF00. Text that isn't a hex number, the
// empty text included, gives 0 and not the white of an empty slot.
quint32 ParseColor(const Json::Value& entry) {
    bool ok = false;
    const quint32 c =
        QString::fromStdString(json::ToString(json::Member(entry, "color"))).toUInt(&ok, 16);
    return ok ? c : 0;
}

} // namespace

void ConformColorOptions(Json::Value& root, int* repaired) {
    const auto drop = [repaired](Json::Value& object, const char* key,
                                 bool (Json::Value::*is)() const) {
        const Json::Value& value = json::Member(object, key);
        if (!value.isNull() && !(value.*is)()) {
            ++*repaired;
            object.removeMember(key);
        }
    };
    const auto become = [repaired](Json::Value& value, Json::ValueType type) {
        if (value.type() != type) {
            *repaired += value.isNull() ? 0 : 1;
            value = Json::Value(type);
        }
    };
    become(root, Json::objectValue);
    Json::Value& info = json::MemberRef(root, kRoot);
    become(info, Json::objectValue);
    drop(info, kPresetSelected, &Json::Value::isIntegral);
    drop(info, kSlotSelected, &Json::Value::isIntegral);
    for (const char* key : {kPresets, kSlots}) {
        if (json::Member(info, key).isNull())
            continue;
        Json::Value& list = json::MemberRef(info, key);
        become(list, Json::arrayValue);
        for (Json::Value& entry : list) {
            if (!entry.isNull() && !entry.isObject()) {
                ++*repaired;
                entry = Json::Value();
            }
            if (entry.isObject()) {
                drop(entry, "color", &Json::Value::isString);
                drop(entry, "UserData", &Json::Value::isString);
            }
        }
    }
}

std::filesystem::path CColorSelectWnd::UserFile() {
    return paths::UserDataRoot() / kColorOptionFileName;
}

std::filesystem::path CColorSelectWnd::DefaultFile() {
    return paths::DefaultDataFolder() / kColorOptionFileName;
}

// Callers test the result for null, so a layout may leave a control out. A dynamic_cast of the
// result covers both a missing control and one of another class.
ui::CControlUI* CColorSelectWnd::Find(const QString& name) {
    return GetPaintManager().FindControl(name);
}

// A value outside the list is not rounded to its neighbour: 110 becomes 96, not 120.
void CColorSelectWnd::SetWindowDpi(int dpi) {
    for (int accepted : {48, 72, 96, 120, 144, 168, 192})
        if (dpi == accepted)
            return GetPaintManager().SetDPI(dpi);
    DebugOut::Line("SET_WND DPI SET ERROR");
    GetPaintManager().SetDPI(96);
}

// Leaves the slots, the file and m_sevenColor alone. The preview's image is cleared because it
// would cover the colour. m_current is set even when no control is found, and Open applies it
// again, so a caller may set the colour before the window is initialised.
void CColorSelectWnd::SetCurrentColor(quint32 argb) {
    if (ui::CControlUI* show = Find(QStringLiteral("color_show_btn"))) {
        show->SetBkImage(QString());
        show->SetBkColor(argb);
    }
    if (auto* palette = dynamic_cast<ui::CColorPaletteUI*>(Find(QStringLiteral("Pallet"))))
        palette->SetSelectColor(argb);
    m_current = argb;
    ShowComponents();
}

void CColorSelectWnd::EnableSevenColor(bool enable) {
    auto* seven = dynamic_cast<ui::COptionUI*>(Find(QStringLiteral("7color")));
    if (seven) {
        seven->SetEnabled(enable);
        if (!enable)
            seven->Selected(false, false);
    }
    if (ui::CControlUI* layout = Find(QStringLiteral("7color_layout")))
        layout->SetVisible(enable);
    // Enabling leaves the flag as it was; disabling must drop it, or SevenColor would go on
    // reporting a choice that can't be made.
    if (!enable)
        m_sevenColor = false;
}

// Alpha has no edit, so the text shows three of the four bytes: 0xFFFF8000 reads 255, 128, 0.
void CColorSelectWnd::ShowComponents() {
    const int parts[] = {RedOf(m_current), GreenOf(m_current), BlueOf(m_current)};
    for (int i = 0; i < 3; ++i)
        if (ui::CControlUI* edit = Find(QString::fromLatin1(kEdits[i])))
            edit->SetText(QString::number(parts[i]));
}

void CColorSelectWnd::Open() {
    m_opened = true;
    const json::ParsedFile user = json::ReadJsonFile(UserFile());
    Json::Value root = user.root;
    if (root.isNull()) {
        // Missing, empty, unreadable or not JSON: the default copy. It becomes
        // the user copy unless the user's file cannot be read (then it is left
        // alone); what could not be parsed is kept as ".bak" first.
        root = json::ParseJsonFile(DefaultFile());
        if (!root.isNull() && user.status != json::ReadStatus::Unreadable &&
            paths::EnsureUserDataRoot() && fileio::KeepBackup(UserFile(), user.bytes))
            json::WriteJsonFile(UserFile(), root);
    }
    SetCurrentColor(m_current);
    if (auto* seven = dynamic_cast<ui::COptionUI*>(Find(QStringLiteral("7color"))))
        seven->Selected(m_sevenColor, false);
    const Json::Value& info = json::Member(root, kRoot);
    // The presets keep the layout's colours; only the selection is taken.
    if (json::Member(info, kPresetSelected).isIntegral())
        m_preset = static_cast<int>(json::IntMember(info, kPresetSelected));
    const Json::Value& savedSlots = json::Member(info, kSlots);
    for (int n = 0; n < kColorSlots; ++n) {
        const Json::Value& entry = json::Element(savedSlots, n);
        ui::CControlUI* slot = Find(SlotName(n));
        if (!slot || entry.isNull())
            continue;
        const QString data =
            QString::fromStdString(json::ToString(json::Member(entry, "UserData")));
        const quint32 color = data == kFilled ? ParseColor(entry) : kEmptySlot;
        slot->SetBkColor(color);
        slot->SetAttribute(QStringLiteral("selectedbkcolor"), ColorText(color));
        slot->SetUserData(data);
        if (data == kFilled)
            slot->SetBorderSize(0);
    }
    m_slot = -1;
}

// Carries m_current to the preview and, if a slot is selected, stores it there. This also ends the
// seven-colour choice.
void CColorSelectWnd::CommitColor() {
    auto* slot = m_slot >= 0 ? dynamic_cast<ui::COptionUI*>(Find(SlotName(m_slot))) : nullptr;
    if (slot && slot->IsSelected()) {
        slot->SetBkColor(m_current);
        slot->SetAttribute(QStringLiteral("selectedbkcolor"), ColorText(m_current));
        slot->SetUserData(kFilled);
        slot->SetBorderSize(0);
        // SaveSlots reads the colours and marks back from the controls, so it must follow the
        // setters above.
        SaveSlots();
    }
    if (ui::CControlUI* show = Find(QStringLiteral("color_show_btn"))) {
        show->SetBkColor(m_current);
        show->SetBkImage(QString());
    }
    m_sevenColor = false;
    if (auto* seven = dynamic_cast<ui::COptionUI*>(Find(QStringLiteral("7color"))))
        seven->Selected(false, false);
}

bool CColorSelectWnd::UpdateUserFile(const std::function<void(Json::Value& root)>& change) {
    json::ParsedFile file = json::ReadJsonFile(UserFile());
    // A file that cannot be read is not the program's to replace.
    if (file.status == json::ReadStatus::Unreadable)
        return false;
    int repaired = file.status == json::ReadStatus::Malformed ? 1 : 0;
    Json::Value root = repaired ? Json::Value(Json::objectValue) : std::move(file.root);
    // The whole file at once, so that a later save finds nothing more to drop.
    ConformColorOptions(root, &repaired);
    if (repaired > 0 && !fileio::KeepBackup(UserFile(), file.bytes))
        return false;
    change(root);
    return json::WriteJsonFile(UserFile(), root);
}

void CColorSelectWnd::SavePresets() {
    UpdateUserFile([this](Json::Value& root) {
        Json::Value& info = json::MemberRef(root, kRoot);
        Json::Value& presets = json::MemberRef(info, kPresets);
        for (int n = 0; n < kColorSlots; ++n)
            if (ui::CControlUI* preset = Find(PresetName(n)))
                json::MemberRef(json::ElementRef(presets, static_cast<std::size_t>(n)), "color") =
                    HexWord(preset->GetBkColor());
        json::MemberRef(info, kPresetSelected) = m_preset;
    });
}

void CColorSelectWnd::SaveSlots() {
    UpdateUserFile([this](Json::Value& root) {
        Json::Value& info = json::MemberRef(root, kRoot);
        Json::Value& savedSlots = json::MemberRef(info, kSlots);
        for (int n = 0; n < kColorSlots; ++n) {
            if (ui::CControlUI* slot = Find(SlotName(n))) {
                Json::Value& entry = json::ElementRef(savedSlots, static_cast<std::size_t>(n));
                json::MemberRef(entry, "color") = HexWord(slot->GetBkColor());
                json::MemberRef(entry, "UserData") = slot->GetUserData().toStdString();
            }
        }
        json::MemberRef(info, kSlotSelected) = m_slot;
    });
}

// Losing focus in one edit rereads all three, since the colour is rebuilt from the whole set.
void CColorSelectWnd::TakeEdits() {
    int parts[3] = {};
    for (int i = 0; i < 3; ++i)
        parts[i] = TakeComponent(Find(QString::fromLatin1(kEdits[i])));
    m_current = ArgbOf(parts[0], parts[1], parts[2]);
    if (auto* palette = dynamic_cast<ui::CColorPaletteUI*>(Find(QStringLiteral("Pallet"))))
        palette->SetSelectColor(m_current);
    CommitColor();
}

void CColorSelectWnd::Notify(ui::TNotifyUI& msg) {
    const QString name = msg.pSender ? msg.pSender->GetName() : QString();
    if (msg.sType == ui::notify::kWindowInit && !m_opened) {
        Open();
    } else if (msg.sType == ui::notify::kColorChanged && name == QLatin1String("Pallet")) {
        if (auto* palette = dynamic_cast<ui::CColorPaletteUI*>(msg.pSender))
            m_current = palette->GetSelectColor();
        CommitColor();
        ShowComponents();
    } else if (msg.sType == ui::notify::kSelectChanged &&
               name.startsWith("collect_color_option_")) {
        auto* slot = dynamic_cast<ui::COptionUI*>(msg.pSender);
        // The digits after the prefix are the slot index: "collect_color_option_7" gives 7.
        m_slot = name.mid(int(std::strlen("collect_color_option_"))).toInt();
        // A filled slot hands its colour to the window. An empty one is merely remembered in
        // m_slot, and the next committed colour fills it.
        if (slot && slot->GetUserData() == kFilled) {
            SaveSlots();
            SetCurrentColor(slot->GetBkColor());
            m_sevenColor = false;
        }
    } else if (msg.sType == ui::notify::kSelectChanged && name.startsWith("color_option_")) {
        m_preset = name.mid(int(std::strlen("color_option_"))).toInt();
        SavePresets();
        // The name matched, so there is a sender; without one the name is empty.
        m_current = msg.pSender->GetBkColor();
        if (auto* palette = dynamic_cast<ui::CColorPaletteUI*>(Find(QStringLiteral("Pallet"))))
            palette->SetSelectColor(m_current);
        // Picking a preset while a saved slot is selected therefore also writes the preset's
        // colour into that slot.
        CommitColor();
        ShowComponents();
    } else if (msg.sType == ui::notify::kKillFocus && name.startsWith("color_edit_")) {
        TakeEdits();
    } else if (msg.sType == ui::notify::kSelectChanged && name == QLatin1String("7color")) {
        auto* seven = dynamic_cast<ui::COptionUI*>(msg.pSender);
        // m_current and the preview's background colour stay as they are; the image is laid over
        // them.
        m_sevenColor = seven && seven->IsSelected();
        if (ui::CControlUI* show = Find(QStringLiteral("color_show_btn")))
            show->SetBkImage(m_sevenColor ? kSevenColorImage : QString());
    } else {
        WindowImplBase::Notify(msg);
    }
}

void CColorSelectWnd::OnClick(ui::TNotifyUI& msg) {
    const QString name = msg.pSender ? msg.pSender->GetName() : QString();
    if (name == QLatin1String("okbtn")) {
        ui::CControlUI* show = Find(QStringLiteral("color_show_btn"));
        // m_result changes nowhere else, so cancelling leaves the earlier result in place.
        m_result = show ? show->GetBkColor() : m_current;
        // A layout without the palette control closes with 2 instead of 1.
        Close(Find(QStringLiteral("Pallet")) ? 1 : 2);
    } else if (name == QLatin1String("closebtn") || name == QLatin1String("laterbtn")) {
        Close(0);
    } else {
        WindowImplBase::OnClick(msg);
    }
}

} // namespace kx::panels
