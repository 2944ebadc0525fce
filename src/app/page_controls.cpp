/*
 * Reads and changes a device's settings through the controls of its page, which are looked up by
 * name. Reading goes from a setting's row to its controls and turns their state into a value.
 * Writing first checks the request against what reading reports, then sets the control and hands
 * the device a matching notification through Deliver. The DPI stages follow the same pattern, with
 * numbered control names in place of the table. Nothing is cached, so every call sees the page as
 * it stands, and a refusal is returned before a control is touched.
 */
#include "app/page_controls.h"

#include "app/bus_values.h"
#include "device/model/base/corvanta_usb_device.h"
#include "ui/kx_ui.h"

#include <QDateTime>

namespace kx::api {
namespace {

// Keyboard and mouse settings; a page offers those whose controls it holds.
constexpr SettingRow kSettingRows[] = {
    {"report-rate", SettingKind::Choice, "polling_rate_option_"},
    {"sleep", SettingKind::Choice, "dormancy_set_option_", "system_sleep_"},
    {"repeat-delay", SettingKind::Choice, "repeat_delay_check_"},
    {"repeat-rate", SettingKind::Level, "repeat_rate_slider"},
    {"win-lock", SettingKind::Switch, "winlockflag_option"},
    {"wasd-swap", SettingKind::Switch, "wflag_option"},
    {"six-key-rollover", SettingKind::Switch, "6flag_option"},
    {"exit-on-close", SettingKind::Switch, "closeProgram_check"},
    {"pointer-speed", SettingKind::Level, "pointer_speed_slider"},
    {"double-click", SettingKind::Level, "double_click_slider"},
    {"pointer-precision", SettingKind::Switch, "pointer_precision_check"},
    {"scroll-lines", SettingKind::Level, "scroll_speed_slider"},
    {"scroll-page", SettingKind::Switch, "scrolls_page_check"},
};
// Upper bound for the numbered options of one group: indexes 0 to 15 are tried, and a later one
// would not be offered.
constexpr int kMaxChoices = 16;

// The match is exact and case-sensitive. Null means an unknown name, which SetSetting must test
// before it uses the row.
const SettingRow* RowOf(const QString& name) {
    for (const SettingRow& row : kSettingRows)
        if (name == QLatin1String(row.name))
            return &row;
    return nullptr;
}

QString Stage(int stage) {
    return QString::number(stage);
}

} // namespace

// The search is rooted at the device's own control. Null is an ordinary result: it is how a page
// shows that it lacks a setting.
ui::CControlUI* PageControls::Find(const QString& name) const {
    return m_pm.FindSubControlByName(&m_device, name);
}

// The position in the list equals the number in the control's name, because collecting stops at
// the first gap instead of skipping it.
QList<ui::CControlUI*> PageControls::Choices(const SettingRow& row) const {
    QList<ui::CControlUI*> out;
    for (int i = 0; i < kMaxChoices; ++i) {
        ui::CControlUI* c = Find(QLatin1String(row.control) + QString::number(i));
        // A hidden option ends the group just as a missing one does: with 0, 1 and 3 visible and 2
        // hidden, only 0 and 1 are offered.
        if (!c || !c->IsVisible())
            break;
        out << c;
    }
    return out;
}

// Runs parallel to Choices: names[i] belongs to the control at i. ValueOf and SetSetting rely on
// that to go from one to the other, so no entry may be dropped here.
QStringList PageControls::ChoiceNames(const SettingRow& row) const {
    QStringList names;
    for (ui::CControlUI* c : Choices(row)) {
        QString text = c->GetTextRaw();
        // With the prefix "system_sleep_", a text "system_sleep_5" becomes "5"; a text without the
        // prefix is kept whole.
        if (text.startsWith(QLatin1String(row.textPrefix)))
            text.remove(0, static_cast<int>(qstrlen(row.textPrefix)));
        names << text;
    }
    return names;
}

// An invalid QVariant means the page lacks the control. A choice differs: it yields a string even
// when no option is selected or the group is missing, so callers must also check that ChoiceNames
// is not empty.
QVariant PageControls::ValueOf(const SettingRow& row) const {
    switch (row.kind) {
    case SettingKind::Choice: {
        const QList<ui::CControlUI*> choices = Choices(row);
        const QStringList names = ChoiceNames(row);
        for (int i = 0; i < choices.size(); ++i)
            if (auto* o = dynamic_cast<ui::COptionUI*>(choices[i]); o && o->IsSelected())
                return names[i];
        return QString();
    }
    case SettingKind::Switch: {
        auto* o = dynamic_cast<ui::COptionUI*>(Find(QLatin1String(row.control)));
        return o ? QVariant(o->IsSelected()) : QVariant();
    }
    case SettingKind::Level: {
        auto* s = dynamic_cast<ui::CProgressUI*>(Find(QLatin1String(row.control)));
        return s ? QVariant(s->GetValue()) : QVariant();
    }
    }
    return {};
}

QVariantMap PageControls::Settings() const {
    QVariantMap out;
    for (const SettingRow& row : kSettingRows)
        if (const QVariant v = ValueOf(row);
            v.isValid() && !(row.kind == SettingKind::Choice && ChoiceNames(row).isEmpty()))
            out.insert(QLatin1String(row.name), v);
    return out;
}

// The values a script may pass, as text: "125|500|1000" for a choice with those names, "on|off"
// for a switch, "0-31" for a slider with those limits. SetSetting also uses the keys as the list
// of what the page supports and quotes the values in its refusals.
QMap<QString, QString> PageControls::DescribeSettings() const {
    QMap<QString, QString> out;
    for (const SettingRow& row : kSettingRows) {
        if (!ValueOf(row).isValid())
            continue;
        if (row.kind == SettingKind::Choice) {
            if (const QStringList names = ChoiceNames(row); !names.isEmpty())
                out.insert(QLatin1String(row.name), names.join(QLatin1Char('|')));
        } else if (row.kind == SettingKind::Switch) {
            out.insert(QLatin1String(row.name), QStringLiteral("on|off"));
        } else if (auto* s = dynamic_cast<ui::CProgressUI*>(Find(QLatin1String(row.control)))) {
            out.insert(QLatin1String(row.name),
                       QStringLiteral("%1-%2").arg(s->GetMinValue()).arg(s->GetMaxValue()));
        }
    }
    return out;
}

// Calls the device's handler directly, so it has run by the time this returns. The control must
// already hold its new state, since the message carries only the sender and the type, not the
// value.
void PageControls::Deliver(ui::CControlUI* control, const char* type) {
    ui::TNotifyUI msg;
    msg.sType = QString::fromLatin1(type);
    msg.pSender = control;
    msg.dwTimestamp = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch());
    m_device.OnSystemSettingNotify(msg);
}

// Being in `offered` proves that a switch or slider was found with the right type, and that a
// choice has at least one option. The lookups below build on this, so the check has to stay ahead
// of the switch.
Outcome PageControls::SetSetting(const QString& name, const QVariant& value) {
    const SettingRow* row = RowOf(name);
    const QMap<QString, QString> offered = DescribeSettings();
    if (!row || !offered.contains(name))
        return NotSupported(QStringLiteral("no setting '%1' on this device (%2)")
                                .arg(name, QStringList(offered.keys()).join(QStringLiteral(", "))));
    const auto bad = [&] {
        return InvalidArgument(
            QStringLiteral("%1 '%2': %3").arg(name, value.toString(), offered.value(name)));
    };
    switch (row->kind) {
    case SettingKind::Choice: {
        const QStringList names = ChoiceNames(*row);
        // Names are tried before positions, since a name can itself be a number. With the options
        // 125, 500 and 1000, the value 500 picks the second by name, while 1 matches no name and
        // picks the second by position; 3 is refused.
        int index = static_cast<int>(names.indexOf(value.toString().trimmed()));
        // An exact match wins; letter case is ignored only when there is none.
        for (int i = 0; i < names.size() && index < 0; ++i)
            if (names[i].compare(value.toString().trimmed(), Qt::CaseInsensitive) == 0)
                index = i;
        if (index < 0)
            if (const auto n = WholeNumberOf(value); n && *n >= 0 && *n < names.size())
                index = static_cast<int>(*n);
        if (index < 0)
            return bad();
        auto* option = dynamic_cast<ui::COptionUI*>(Choices(*row)[index]);
        option->Selected(true, false);
        Deliver(option, "selectchanged");
        return std::nullopt;
    }
    case SettingKind::Switch: {
        const auto on = SwitchOf(value);
        if (!on)
            return bad();
        auto* option = dynamic_cast<ui::COptionUI*>(Find(QLatin1String(row->control)));
        option->Selected(*on, false);
        Deliver(option, "selectchanged");
        return std::nullopt;
    }
    case SettingKind::Level: {
        auto* slider = dynamic_cast<ui::CProgressUI*>(Find(QLatin1String(row->control)));
        const auto n = WholeNumberOf(value);
        // Both ends of the slider's range are accepted. A value outside it is refused, not
        // clamped.
        if (!n || *n < slider->GetMinValue() || *n > slider->GetMaxValue())
            return bad();
        slider->SetValue(static_cast<int>(*n));
        Deliver(slider, "valuechanged");
        return std::nullopt;
    }
    }
    return bad();
}

// --- DPI stages ----------------------------------------------------------------------

namespace {

// A stage the page has, on a device with stages.
Outcome CheckStage(const std::optional<DpiView>& view, int stage) {
    if (!view)
        return NotSupported(QStringLiteral("this device has no DPI stages"));
    if (stage < 0 || stage >= view->dpi.size())
        return InvalidArgument(
            QStringLiteral("stage %1: stages are 0 to %2").arg(stage).arg(view->dpi.size() - 1));
    return std::nullopt;
}

} // namespace

// Empty when the device reports no stages. Otherwise `dpi` and `enabled` get one entry per stage
// even where a control is missing, so a stage number indexes both directly.
std::optional<DpiView> PageControls::Dpi() const {
    const model::DpiLimits limits = m_device.GetDpiLimits();
    if (limits.stages <= 0)
        return std::nullopt;
    DpiView view;
    view.min = limits.minDpi;
    view.max = limits.maxDpi;
    for (int i = 0; i < limits.stages; ++i) {
        ui::CControlUI* edit = Find(QStringLiteral("DPI_edit_") + Stage(i));
        auto* enable =
            dynamic_cast<ui::COptionUI*>(Find(QStringLiteral("DPI_enable_check_") + Stage(i)));
        auto* select =
            dynamic_cast<ui::COptionUI*>(Find(QStringLiteral("DPI_select_check_") + Stage(i)));
        // A missing edit, or text that is not a whole number, reads as 0.
        view.dpi << (edit ? edit->GetText().trimmed().toInt() : 0);
        view.enabled << (enable && enable->IsSelected());
        // Without a selected stage, `active` keeps the default it has in DpiView.
        if (select && select->IsSelected())
            view.active = i;
    }
    return view;
}

// All checks come before the first change, so a refused call leaves both the DPI and the on/off
// state as they were.
Outcome PageControls::SetDpiStage(int stage, int dpi, bool enabled) {
    const std::optional<DpiView> view = Dpi();
    if (const Outcome refused = CheckStage(view, stage))
        return refused;
    if (dpi < view->min || dpi > view->max)
        return InvalidArgument(QStringLiteral("%1 DPI: the sensor takes %2 to %3")
                                   .arg(dpi)
                                   .arg(view->min)
                                   .arg(view->max));
    // Another stage has to be made active with SetActiveDpiStage before this one can be turned
    // off.
    if (!enabled && stage == view->active)
        return InvalidArgument(
            QStringLiteral("stage %1 is the active stage and stays on").arg(stage));
    ui::CControlUI* edit = Find(QStringLiteral("DPI_edit_") + Stage(stage));
    auto* enable =
        dynamic_cast<ui::COptionUI*>(Find(QStringLiteral("DPI_enable_check_") + Stage(stage)));
    if (!edit || !enable)
        return NotSupported(QStringLiteral("this device's page has no stage %1").arg(stage));
    edit->SetText(QString::number(dpi));
    // The edit is reported as if the user had typed the number and left the field.
    Deliver(edit, "killfocus");
    // Notified only on a real change; setting just the DPI of an enabled stage sends no second
    // message.
    if (enable->IsSelected() != enabled) {
        enable->Selected(enabled, false);
        Deliver(enable, "selectchanged");
    }
    return std::nullopt;
}

Outcome PageControls::SetActiveDpiStage(int stage) {
    const std::optional<DpiView> view = Dpi();
    if (const Outcome refused = CheckStage(view, stage))
        return refused;
    // A stage that is off must first be enabled through SetDpiStage; selecting it does not turn it
    // on.
    if (!view->enabled[stage])
        return InvalidArgument(QStringLiteral("stage %1 is off").arg(stage));
    auto* select =
        dynamic_cast<ui::COptionUI*>(Find(QStringLiteral("DPI_select_check_") + Stage(stage)));
    if (!select)
        return NotSupported(QStringLiteral("this device's page has no stage %1").arg(stage));
    select->Selected(true, false);
    Deliver(select, "selectchanged");
    return std::nullopt;
}

} // namespace kx::api
