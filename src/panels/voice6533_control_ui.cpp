#include "panels/voice6533_control_ui.h"

#include "panels/eq_curve_ui.h"
#include "ui/kx_ui.h"

namespace kx::panels {
namespace {

const QString kMicCheck = QStringLiteral("6533_MicIn_option");
const QString kMicSlider = QStringLiteral("6533_MicIn_slider");
const QString kMonitorCheck = QStringLiteral("6533_MicMoniter_option");
const QString kMonitorSlider = QStringLiteral("6533_MicMoniter_slider");
const QString kPresetEditor = QStringLiteral("custom_eq_option_layout");
const QString kPresetCombo = QStringLiteral("custom_eq_name_combo");
const QString kPresetEdit = QStringLiteral("custom_eq_name_edit");
const QString kCurve = QStringLiteral("6533_eq_curve");
constexpr int kPresetItemHeight = 30;

QString BandSlider(int band) {
    return QStringLiteral("6533_eq_hz_slider_%1").arg(band);
}

} // namespace

QString CVoice6533ControlUI::GetClass() const {
    return QStringLiteral("Voice6533ControlUI");
}

void* CVoice6533ControlUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Voice6533Control"))
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

ui::CControlUI* CVoice6533ControlUI::Part(const QString& name) const {
    ui::CPaintManagerUI* pm = GetManager();
    return pm ? pm->FindSubControlByName(const_cast<CVoice6533ControlUI*>(this), name) : nullptr;
}

ui::CSliderUI* CVoice6533ControlUI::Slider(const QString& name) const {
    return dynamic_cast<ui::CSliderUI*>(Part(name));
}

ui::COptionUI* CVoice6533ControlUI::Check(const QString& name) const {
    return dynamic_cast<ui::COptionUI*>(Part(name));
}

ui::CComboUI* CVoice6533ControlUI::Combo() const {
    return dynamic_cast<ui::CComboUI*>(Part(kPresetCombo));
}

void CVoice6533ControlUI::SelectEqType(int type) {
    for (int t = 1; t <= kEqTypes; ++t)
        if (ui::COptionUI* o = Check(QStringLiteral("6533_eq_option_%1").arg(t)))
            o->Selected(false, false);
    m_eqType = type >= 1 && type <= kEqTypes ? type : 0;
    if (m_eqType != 0)
        if (ui::COptionUI* o = Check(QStringLiteral("6533_eq_option_%1").arg(m_eqType)))
            o->Selected(true, false);
}

void CVoice6533ControlUI::SetBand(int band, int value) {
    if (ui::CSliderUI* s = Slider(BandSlider(band)))
        s->SetValue(value);
    UpdateCurve();
}

int CVoice6533ControlUI::GetBand(int band) const {
    const ui::CSliderUI* s = Slider(BandSlider(band));
    return s ? s->GetValue() : -1;
}

void CVoice6533ControlUI::UpdateCurve() {
    auto* curve = dynamic_cast<CEqCurveUI*>(Part(kCurve));
    if (!curve)
        return;
    std::array<int, CEqCurveUI::kBands> values{};
    for (int i = 0; i < kBands; ++i)
        values[static_cast<std::size_t>(i)] = std::max(GetBand(i), CEqCurveUI::kMin);
    curve->SetValues(values);
}

void CVoice6533ControlUI::EnableUserPresetEditor(bool enable) {
    if (ui::CControlUI* editor = Part(kPresetEditor))
        editor->SetEnabled(enable);
}

void CVoice6533ControlUI::SetMicCheck(bool on) {
    if (ui::COptionUI* o = Check(kMicCheck))
        o->Selected(on, false);
}

void CVoice6533ControlUI::SetMonitorCheck(bool on) {
    if (ui::COptionUI* o = Check(kMonitorCheck))
        o->Selected(on, false);
}

bool CVoice6533ControlUI::GetMicCheck() const {
    const ui::COptionUI* o = Check(kMicCheck);
    return o && o->IsSelected();
}

bool CVoice6533ControlUI::GetMonitorCheck() const {
    const ui::COptionUI* o = Check(kMonitorCheck);
    return o && o->IsSelected();
}

void CVoice6533ControlUI::SetMicLevel(int level) {
    if (ui::CSliderUI* s = Slider(kMicSlider))
        s->SetValue(level);
}

void CVoice6533ControlUI::SetMonitorLevel(int level) {
    if (ui::CSliderUI* s = Slider(kMonitorSlider))
        s->SetValue(level);
}

int CVoice6533ControlUI::GetMicLevel() const {
    const ui::CSliderUI* s = Slider(kMicSlider);
    return s ? s->GetValue() : -1;
}

int CVoice6533ControlUI::GetMonitorLevel() const {
    const ui::CSliderUI* s = Slider(kMonitorSlider);
    return s ? s->GetValue() : -1;
}

void CVoice6533ControlUI::SetPresetName(const QString& name) {
    if (ui::CControlUI* edit = Part(kPresetEdit))
        edit->SetText(name);
}

QString CVoice6533ControlUI::GetPresetName() const {
    const ui::CControlUI* edit = Part(kPresetEdit);
    return edit ? edit->GetText() : QString();
}

void CVoice6533ControlUI::AddUserPreset(const QString& name) {
    ui::CComboUI* combo = Combo();
    if (!combo)
        return;
    auto* item = new ui::CListLabelElementUI();
    item->SetFixedHeight(kPresetItemHeight);
    item->SetText(name);
    item->SetUserData(name);
    combo->Add(item);
}

int CVoice6533ControlUI::SelectedUserPreset() const {
    const ui::CComboUI* combo = Combo();
    return combo ? combo->GetCurSel() : -1;
}

int CVoice6533ControlUI::UserPresetCount() const {
    const ui::CComboUI* combo = Combo();
    return combo ? combo->GetCount() : 0;
}

void CVoice6533ControlUI::RemoveUserPreset(int index) {
    ui::CComboUI* combo = Combo();
    if (!combo || index < 0 || index >= combo->GetCount())
        return;
    combo->SelectItem(-1, false);
    combo->Remove(combo->GetItemAt(index));
}

void CVoice6533ControlUI::RemoveAllUserPresets() {
    if (ui::CComboUI* combo = Combo()) {
        combo->SelectItem(-1, false);
        combo->RemoveAll();
    }
}

QString CVoice6533ControlUI::UserPresetName(int index) const {
    const ui::CComboUI* combo = Combo();
    return combo && index >= 0 && index < combo->GetCount() ? combo->GetItemText(index) : QString();
}

void CVoice6533ControlUI::SelectUserPreset(int index) {
    if (ui::CComboUI* combo = Combo())
        combo->SelectItem(index >= 0 && index < combo->GetCount() ? index : -1, false);
    SetPresetName({});
}

} // namespace kx::panels
