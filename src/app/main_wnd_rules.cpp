// The main window's automatic profiles: while a rule's program is in use each
// connected device it names takes the rule's profile, through the profile
// combo's switch (coalesced as the combo's is); otherwise each device is on
// the profile the user chose by hand. A hand switch while a rule holds wins
// until the programs in use change.
#include "app/main_wnd.h"

#include "app/auto_profiles.h"
#include "app/rules_wnd.h"
#include "device/model/base/corvanta_usb_device.h"
#include "panels/device_option_ui.h"
#include "panels/device_profile_ui.h"
#include "platform/debug_out.h"
#include "ui/kx_ui.h"

#include <QTimer>
#include <algorithm>

namespace kx {
namespace {

// Moves connected devices to the profile of the rule that holds, or back to the one chosen by
// hand. ApplyProfileRules finds the target, selects it in the panel and marks the switch as
// pending; when the timer fires, RunRuleSwitches has SwitchProfile load and write it. The entries
// of m_ruleStates, one per device, link these steps with NoteHandSwitch, which records the user's
// own choice. StartAutoProfiles has to run first: without m_autoProfiles no rule is applied and no
// rules window opens.
constexpr int kRuleSwitchMs = 400; // as the combo's own switch

struct PageFamily {
    int page;
    const char* family;
};
// Read in both directions: FamilyOf goes from page to name, FamilyProfiles from name to page.
constexpr PageFamily kPageFamilies[] = {{kPageKeyboard, "keyboard"},
                                        {kPageMouse, "mouse"},
                                        {kPageMousePad, "mousepad"},
                                        {kPageHeadset, "headset"}};

std::string FamilyOf(const model::CCorvantaUSBDevice& device) {
    for (const PageFamily& p : kPageFamilies)
        if (p.page == device.GetPageIndex())
            return p.family;
    // A page that is not in the table gives an empty family name.
    return {};
}

// Leaves the comparison to ProfileExists, so names match here by the same test the rules use. Each
// name is tried alone against a made-up rule that holds only the wanted profile; the first match
// wins, and -1 means none.
int IndexOfName(const std::vector<std::string>& names, const std::string& wanted) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (AutoProfiles::ProfileExists({"", RuleMatch::Program, "", 0, wanted}, {names[i]}))
            return static_cast<int>(i);
    return -1;
}

} // namespace

// Has to be called before StartAutoProfiles, which hands the kind to AutoProfiles; later calls
// change only the stored value.
void CMainWnd::SetProgramWatchKind(desktop::WatchKind kind) {
    m_watchKind = kind;
}

AutoProfiles* CMainWnd::AutomaticProfiles() const {
    return m_autoProfiles.get();
}

void CMainWnd::StartAutoProfiles() {
    m_autoProfiles = std::make_unique<AutoProfiles>(ProfileRulesPath(), m_watchKind);
    m_ruleSwitch = std::make_unique<QTimer>();
    m_ruleSwitch->setSingleShot(true);
    m_ruleSwitch->setInterval(kRuleSwitchMs);
    QObject::connect(m_ruleSwitch.get(), &QTimer::timeout, [this] { RunRuleSwitches(); });
    m_autoProfiles->SetOnChange([this](bool programs) {
        // Only a change of the programs in use ends the hold of hand switches. Other changes apply
        // the rules again but leave those devices alone.
        if (programs)
            for (auto& [device, state] : m_ruleStates)
                state.handWins = false;
        ApplyProfileRules();
    });
    if (const char* watch = m_autoProfiles->WatchName())
        DebugOut::Line(std::string("automatic profiles: ") + watch);
}

// Gives -1 for a device without a state, and also while a hand switch wins, although activeRule
// still holds the rule.
int CMainWnd::ActiveRuleOf(const model::CCorvantaUSBDevice* device) const {
    const auto it = m_ruleStates.find(device);
    return it == m_ruleStates.end() || it->second.handWins ? -1 : it->second.activeRule;
}

void CMainWnd::ApplyProfileRules() {
    if (!m_autoProfiles)
        return;
    for (int entry : ConnectedDevices()) {
        model::CCorvantaUSBDevice* device = Entry(entry)->GetDevice();
        panels::CDeviceProfileUI* panel = ProfilePanelOf(device);
        if (!panel)
            continue;
        RuleState& state = m_ruleStates[device];
        // On first sight the current profile counts as the hand choice. It must be noted before a
        // rule changes the selection, or there would be nothing to return to.
        if (state.handUuid.empty())
            state.handUuid = panel->GetCurrentProfileUUID();
        const std::vector<std::string> names = panel->GetProfileNames();
        // Brought up to date even while the hand switch wins, because NoteHandSwitch relies on it.
        state.activeRule =
            m_autoProfiles->ActiveRule(FamilyOf(*device), device->GetIdentity().productId, names);
        if (state.handWins)
            continue;
        int target = -1;
        if (state.activeRule >= 0) {
            target = IndexOfName(names, m_autoProfiles->Rules()[state.activeRule].profile);
        } else {
            // The hand choice is compared with the file name without its extension: "abc.json"
            // matches a handUuid of "abc". The loop stops at the first match.
            for (int i = 0; i < static_cast<int>(names.size()) && target < 0; ++i)
                if (panel->GetProfileFilePath(i).stem().string() == state.handUuid)
                    target = i;
        }
        // If the profile is no longer there, target is -1 and the device stays as it is.
        if (target < 0 || target == panel->GetSelectedProfile())
            continue;
        // Changes only the panel's selection; the device follows when the timer fires.
        panel->SelectProfile(target, false);
        state.switchPending = true;
        m_ruleSwitch->start(); // several changes within the interval switch once
    }
    if (RulesWnd* open = RulesWindow())
        open->Refresh();
}

// Takes the names from the first device of the family that has a profile panel; without one the
// list is empty.
static std::vector<std::string> FamilyProfiles(const CMainWnd& wnd, const std::string& family) {
    for (const PageFamily& p : kPageFamilies)
        if (family == p.family)
            for (model::CCorvantaUSBDevice* device : wnd.Family(p.page))
                if (panels::CDeviceProfileUI* panel = wnd.ProfilePanelOf(device))
                    return panel->GetProfileNames();
    return {};
}

void CMainWnd::OnLinkToProgram(ui::TNotifyUI&, int) {
    OpenRulesForSelected();
}

void CMainWnd::OpenRulesForSelected() {
    // A new rule starts from the device shown and its profile.
    model::CCorvantaUSBDevice* device = SelectedDevice();
    panels::CDeviceProfileUI* panel = ProfilePanelOf(device);
    const std::vector<std::string> names =
        panel ? panel->GetProfileNames() : std::vector<std::string>{};
    // Without a panel the index is -1, and the window then opens with an empty profile name.
    const int selected = panel ? panel->GetSelectedProfile() : -1;
    OpenRulesWindow(device ? FamilyOf(*device) : std::string("keyboard"),
                    selected >= 0 && selected < static_cast<int>(names.size())
                        ? names[static_cast<std::size_t>(selected)]
                        : std::string());
}

void CMainWnd::OpenRulesWindow(const std::string& family, const std::string& profile) {
    if (!m_autoProfiles)
        return;
    // A window already open is only brought forward, and the family and profile passed in are not
    // used.
    if (RulesWnd* open = RulesWindow()) {
        open->BringToFront();
        return;
    }
    RulesWnd::Setup setup;
    // A borrowed pointer: m_autoProfiles must outlive the rules window.
    setup.rules = m_autoProfiles.get();
    setup.profilesOf = [this](const std::string& f) { return FamilyProfiles(*this, f); };
    // Holds one entry per device, so a rule that holds for two devices is listed twice.
    setup.activeRules = [this] {
        std::vector<int> active;
        for (const auto& [device, state] : m_ruleStates)
            if (ActiveRuleOf(device) >= 0)
                active.push_back(state.activeRule);
        return active;
    };
    setup.pickFile = [this] {
        if (m_pickFile)
            return m_pickFile(false);
        return ui::PickFile(m_rulesWnd ? m_rulesWnd->GetHWND() : GetHWND(),
                            ui::FileDialogMode::Open, QString(), &m_fileDialog);
    };
    setup.family = family;
    setup.profile = profile;
    m_rulesWnd = std::make_unique<RulesWnd>(GetPaintManager().GetResourceContext(), setup);
    if (!m_rulesWnd->Create(GetHWND(), QStringLiteral("  "), ui::wndstyle::kTool)) {
        m_rulesWnd.reset();
        return;
    }
    m_rulesWnd->GetPaintManager().SetDPI(GetPaintManager().GetDPI());
    m_rulesWnd->CenterWindow();
    m_rulesWnd->ShowWindow(true);
}

RulesWnd* CMainWnd::RulesWindow() const {
    return m_rulesWnd && m_rulesWnd->IsWindow() ? m_rulesWnd.get() : nullptr;
}

void CMainWnd::CloseRulesWindow() {
    if (RulesWnd* open = RulesWindow())
        open->Close(0);
}

void CMainWnd::RunRuleSwitches() {
    // Asked again when the timer fires, so a device that left during the interval is not written
    // to.
    const QList<int> connected = ConnectedDevices();
    for (int entry : connected) {
        model::CCorvantaUSBDevice* device = Entry(entry)->GetDevice();
        // Uses find, because indexing would create a state for a device that has none.
        auto it = m_ruleStates.find(device);
        if (it == m_ruleStates.end() || !it->second.switchPending)
            continue;
        it->second.switchPending = false;
        if (panels::CDeviceProfileUI* panel = ProfilePanelOf(device))
            SwitchProfile(device, panel);
    }
}

void CMainWnd::NoteHandSwitch(model::CCorvantaUSBDevice* device) {
    panels::CDeviceProfileUI* panel = ProfilePanelOf(device);
    if (!m_autoProfiles || !device || !panel)
        return;
    RuleState& state = m_ruleStates[device];
    state.handUuid = panel->GetCurrentProfileUUID();
    // Drops a rule's switch that is still waiting, which would otherwise run after the user's own.
    state.switchPending = false;
    // With rule 2 active, ApplyProfileRules now skips the device until the programs change. With
    // no rule active (-1), the choice is only remembered and the next rule may still take the
    // device.
    if (state.activeRule >= 0)
        state.handWins = true;
}

} // namespace kx
