// The main window's device pages: building them, binding the collections
// discovery announces, the wired and 2.4 GHz switch, and the selector entries.
#include "app/main_wnd.h"

#include "app/hook_dispatch.h"
#include "app/main_wnd_parts.h"
#include "app/msg_wnd.h"
#include "device/model/base/corvanta_usb_device.h"
#include "device/model/sync/light_sync.h"
#include "panels/device_option_ui.h"
#include "panels/light_control_ui.h"
#include "panels/mp_device_power_ui.h"
#include "platform/app_paths.h"
#include "platform/debug_out.h"
#include "profile/light_config.h"
#include "ui/kx_ui.h"

#include <QThread>
#include <utility>

namespace kx {
namespace {

// Ties the devices that discovery reports to pages that are built once and reused. An arrival runs
// from OnDeviceArrived through ApplyArrival, which builds a missing page and then lets Attach open
// a handle; a removal runs through ApplyRemoval to Detach, which closes handles and hides the
// selector entry while the page stays. A wired device and its receiver share one page and one
// transport, and SwitchConnection moves that transport between them. Whether an entry is shown is
// the state that counts as connected, so selection, the hint and synchronised lighting are all
// worked out again from the entries.
const QString kSelectLayout = QStringLiteral("device_select_layout");
const QString kDeviceSwitch = QStringLiteral("device_switch");
const QString kPowerLayout = QStringLiteral("XML\\CustomControlXML\\MpDevicePower.xml");
// Delay of the connect timer set once a switch to the receiver has finished its link queries.
constexpr int kSwitchedConnectMs = 2000;

bool IsReceiver(int type) {
    return type == kTypeKeyboardReceiver || type == kTypeMouseReceiver;
}

// The page (family) of a device type, or -1 for types without one.
int PageOfType(int type) {
    // A receiver maps to the same page as its wired form, which lets both connections end up on
    // one page. Arrivals and removals of a type that gives -1 are dropped.
    switch (type) {
    case kTypeKeyboard:
    case kTypeKeyboardReceiver:
        return kPageKeyboard;
    case kTypeMouse:
    case kTypeMouseReceiver:
        return kPageMouse;
    case kTypeMousePad:
        return kPageMousePad;
    case kTypeHeadset:
        return kPageHeadset;
    default:
        return -1;
    }
}

// The identity the page of a collection carries: its product's command row,
// for a receiver the wired partner's.
DeviceIdentity PageIdentityOf(const DeviceIdentity& e) {
    // The lookup asks for the command role whatever role the entry has, so a device's secondary
    // interface resolves to the same page as its command interface.
    const int row = SupportedRowOf(e.vendorId, e.productId, e.deviceType, kRoleCommand);
    // The empty identity stands for a product that is not in the supported table; looking its row
    // up again is then expected to give nothing to build.
    if (row < 0)
        return {};
    DeviceIdentity id = SupportedDevices()[static_cast<std::size_t>(row)];
    // Here the partner number is a row of SupportedDevices, whereas in an entry of m_known it is
    // an index into m_known. The two must not be mixed.
    if (IsReceiver(id.deviceType) && id.hasPartner && id.partner < kSupportedDeviceCount)
        id = SupportedDevices()[id.partner];
    // A page's identity names the product, not one plugged-in interface. The path to open comes
    // from the m_known entry in Attach.
    id.path.clear();
    return id;
}

// Debug lines written when a family's page gains or loses its device.
struct PageLines {
    int page;
    const char* added;
    const char* removed;
};

constexpr PageLines kPageLines[] = {
    {kPageKeyboard, "添加一个键盘设备", "删除一个键盘设备"},
    {kPageMouse, "添加一个鼠标设备", "删除一个鼠标设备"},
    {kPageMousePad, "添加一个鼠标垫设备", "删除一个鼠标垫设备"},
};

// Null for a family without a row, such as the headset; the callers then write no debug line.
const PageLines* LinesOf(int page) {
    for (const PageLines& l : kPageLines)
        if (l.page == page)
            return &l;
    return nullptr;
}

const char* AddedLine(int page) {
    const PageLines* l = LinesOf(page);
    return l ? l->added : nullptr;
}

const char* RemovedLine(int page) {
    const PageLines* l = LinesOf(page);
    return l ? l->removed : nullptr;
}

} // namespace

// --- Pages --------------------------------------------------------------------------

bool CMainWnd::CreatePage(int page, int supportedRow) {
    if (page < 0 || page >= kPageCount || supportedRow < 0 || supportedRow >= kSupportedDeviceCount)
        return false;
    const DevicePageRow& row = DevicePages()[static_cast<std::size_t>(page)];
    const DeviceLayoutRow& layout = DeviceLayouts()[static_cast<std::size_t>(page)];
    ui::CPaintManagerUI& pm = GetPaintManager();
    auto* selectLayout = pm.Find<ui::CContainerUI>(kSelectLayout);
    auto* deviceSwitch = pm.Find<ui::CTabLayoutUI>(kDeviceSwitch);
    auto* powerSwitch = pm.Find<ui::CTabLayoutUI>(kPowerSwitch);
    if (!selectLayout || !deviceSwitch || !powerSwitch)
        return false;

    ui::CDialogBuilder builder;
    auto* view = dynamic_cast<panels::CMpDevicePowerUI*>(builder.Create(kPowerLayout, this, &pm));
    auto* entry = dynamic_cast<panels::CDeviceOptionUI*>(
        builder.Create(QString::fromLatin1(row.optionLayout), this, &pm));
    auto* device = dynamic_cast<model::CCorvantaUSBDevice*>(
        builder.Create(QString::fromLatin1(layout.deviceLayout), this, &pm));
    if (!view || !entry || !device) {
        const QString failed = !view    ? kPowerLayout
                               : !entry ? QString::fromLatin1(row.optionLayout)
                                        : QString::fromLatin1(layout.deviceLayout);
        DebugOut::Line("device page not built: " + failed.toStdString() + ": " +
                       builder.GetLastError().toStdString());
        // Once a run: each arrival of the device would try again.
        if (!std::exchange(m_pageFailureTold[static_cast<std::size_t>(page)], true)) {
            QString text = pm.GetText(QStringLiteral("page_load_failed_text"));
            TellUser(text.replace(QStringLiteral("%s"), QString(failed).replace('\\', '/')));
        }
        delete view;
        delete entry;
        delete device;
        return false;
    }
    powerSwitch->Add(view);
    view->SetDeviceType(row.deviceType, row.role);
    view->SetOnCharge([this, device](int percent, std::uint8_t state) {
        OnChargeReported(device, percent, state);
    });
    m_powerViews.push_back(view);

    device->SetHidSystem(m_hid);
    device->SetMainWindow(this);
    device->SetMessageSink([this](const QString& textId) { TellUser(textId); });
    device->SetLightInputsSink([this] { UpdateLightInputs(); });
    // A device connecting while a rule holds takes the rule's profile.
    device->SetReadySink([this] { ApplyProfileRules(); });
    device->SetLayoutPath(QString::fromLatin1(layout.deviceLayout));
    device->SetKeyCount(layout.keyCount);
    device->SetLightCount(layout.lightCount);
    device->SetPageIndex(page);
    device->SetHasPowerView(layout.hasPowerView != 0);
    device->SetProfileName({});
    device->SetFamilyName(row.family);
    device->SetPowerView(view);
    device->SetIdentity(SupportedDevices()[static_cast<std::size_t>(supportedRow)]);
    device->SetDeviceKind(row.deviceKind);
    device->SetLightConfigName(layout.lightConfigName);
    // The page lists the custom light effects of the family's folder: the
    // shipped ones are put there first, beside whatever the user has.
    if (const std::filesystem::path folder = device->DataFolder();
        !folder.empty() && !InstallLightConfig(folder, paths::DefaultDataFolder()))
        DebugOut::Line("custom light effects not installed in " + folder.string());
    deviceSwitch->Add(device);
    device->BuildPage();
    device->SetSoftwareLightControl(m_lightControl);
    m_families[static_cast<std::size_t>(page)].push_back(device);
    m_lightSync->SetDevices(m_families);

    selectLayout->Add(entry);
    entry->ShowSyncOption(false);
    entry->SetOptionGroup(QString::fromLatin1(row.tabHeader));
    entry->BindTab(kDeviceSwitch, deviceSwitch->GetItemIndex(device));
    entry->SetPowerTab(QString::fromLatin1(row.powerSwitch), powerSwitch->GetItemIndex(view));
    entry->SetEntryType(row.deviceType, row.role);
    panels::EntryIcons icons;
    QString nameKey;
    if (panels::IconsOf(row.deviceType, row.role, &icons, &nameKey))
        entry->SetNameText(nameKey);
    entry->SetDevice(device);
    entry->SetSelectPanel(device->GetSelectPanel());
    entry->SetVisible(false);
    ShowDeviceSettingsButtons(device);
    return true;
}

int CMainWnd::EntryCount() const {
    auto* layout = m_pm.Find<ui::CContainerUI>(kSelectLayout);
    return layout ? layout->GetCount() : 0;
}

// Null when the layout is absent or the item is not a device entry, so the result has to be tested
// even inside a loop bounded by EntryCount.
panels::CDeviceOptionUI* CMainWnd::Entry(int i) const {
    auto* layout = m_pm.Find<ui::CContainerUI>(kSelectLayout);
    return layout ? dynamic_cast<panels::CDeviceOptionUI*>(layout->GetItemAt(i)) : nullptr;
}

int CMainWnd::EntryOfPage(int pageIndex) const {
    for (int i = 0; i < EntryCount(); ++i)
        if (panels::CDeviceOptionUI* e = Entry(i))
            if (e->GetDevice() && e->GetDevice()->GetPageIndex() == pageIndex)
                return i;
    return -1;
}

// Compares page identities, not m_known entries. If a wired keyboard has built its page and its
// receiver arrives later, the receiver resolves to the wired identity, the page is found and no
// second one is built.
bool CMainWnd::PageExists(int knownIndex) const {
    if (knownIndex < 0 || knownIndex >= m_known.Size())
        return false;
    const DeviceIdentity identity = PageIdentityOf(m_known.Entry(knownIndex));
    for (int i = 0; i < EntryCount(); ++i)
        if (panels::CDeviceOptionUI* e = Entry(i))
            if (e->GetDevice() && e->GetDevice()->GetIdentity() == identity)
                return true;
    return false;
}

// Counts shown entries, not open transports: a receiver whose handle is open but whose entry is
// still hidden does not count.
int CMainWnd::ConnectedEntries() const {
    int n = 0;
    for (int i = 0; i < EntryCount(); ++i)
        if (panels::CDeviceOptionUI* e = Entry(i); e && e->IsShown())
            ++n;
    return n;
}

model::CCorvantaUSBDevice* CMainWnd::SelectedDevice() const {
    // Both tests are needed. HideEntry hides an entry without clearing its selection, so the
    // selected mark alone could still point at a device that has gone.
    for (int i = 0; i < EntryCount(); ++i)
        if (panels::CDeviceOptionUI* e = Entry(i); e && e->IsShown() && e->IsEntrySelected())
            return e->GetDevice();
    return nullptr;
}

model::CCorvantaUSBDevice* CMainWnd::KeyboardPage() const {
    const auto& kb = m_families[kPageKeyboard];
    return kb.empty() ? nullptr : kb.front();
}

model::CCorvantaUSBDevice* CMainWnd::FindPage(int page, const DeviceIdentity& identity) const {
    // PageOfType gives -1 for types without a page, and Attach and Detach pass that on unchecked;
    // it is caught here.
    if (page < 0 || page >= kPageCount)
        return nullptr;
    for (model::CCorvantaUSBDevice* d : m_families[static_cast<std::size_t>(page)])
        if (d->GetIdentity() == identity)
            return d;
    return nullptr;
}

void CMainWnd::ShowEntry(int i, bool visible, bool select) {
    panels::CDeviceOptionUI* entry = Entry(i);
    if (!entry)
        return;
    // Visibility changes before UpdateConnectedState runs at the end, because that method counts
    // the shown entries.
    entry->SetVisible(visible);
    if (select) {
        ui::CPaintManagerUI& pm = GetPaintManager();
        if (auto* tab = pm.Find<ui::CTabLayoutUI>(entry->GetBoundTabName()))
            tab->SelectItem(entry->GetBoundTabIndex(), false);
        if (auto* power = pm.Find<ui::CTabLayoutUI>(kPowerSwitch)) {
            // A negative power tab index means the entry has no power view, so the whole switch is
            // hidden instead of showing another device's.
            power->SetVisible(entry->GetPowerTabIndex() >= 0);
            if (entry->GetPowerTabIndex() >= 0)
                power->SelectItem(entry->GetPowerTabIndex(), false);
        }
        entry->SelectEntry(true);
        entry->ResumePush();
    }
    UpdateConnectedState();
}

void CMainWnd::UpdateConnectedState() {
    ui::CPaintManagerUI& pm = GetPaintManager();
    const int connected = ConnectedEntries();
    if (ui::CControlUI* hint = pm.FindControl(kNoDeviceHint))
        hint->SetVisible(connected == 0);
    if (connected == 0) {
        if (auto* tab = pm.Find<ui::CTabLayoutUI>(kDeviceSwitch))
            tab->SelectItem(0, false);
        if (auto* power = pm.Find<ui::CTabLayoutUI>(kPowerSwitch))
            power->SelectItem(0, false);
    }
    // The lighting panels offer "same mode" while two or more devices are here.
    for (auto& family : m_families)
        for (model::CCorvantaUSBDevice* d : family)
            if (panels::CLightControlUI* panel = LightPanelOf(d))
                panel->SetSameModeFlag(connected >= 2);
    // Synchronised lighting needs two connected devices and two that take part.
    if (connected < 2)
        for (auto& family : m_families)
            for (model::CCorvantaUSBDevice* d : family)
                d->CommandTransport().SetSynchronised(false);
    RefreshSyncMarks();
}

void CMainWnd::HideEntry(int i) {
    panels::CDeviceOptionUI* entry = Entry(i);
    if (!entry)
        return;
    // Stays -1 unless the entry being hidden is the selected one; only then is a replacement
    // looked for.
    int other = -1;
    if (entry->IsShown() && entry->IsEntrySelected()) {
        CloseChildWindows();
        // The device's recording ends with it; nothing else could stop it.
        StopMacroRecording(true);
        // The search starts at the front of the bar and takes the first other shown entry. Entry i
        // must be excluded by index because it is still shown at this point.
        for (int j = 0; j < EntryCount() && other < 0; ++j)
            if (panels::CDeviceOptionUI* e = Entry(j); j != i && e && e->IsShown())
                other = j;
    }
    // Hidden before the replacement is shown, so the count in UpdateConnectedState is already
    // right: of two devices one is left, and same mode and synchronised lighting go off. Both
    // branches below end in that update.
    entry->SetVisible(false);
    if (other >= 0)
        ShowEntry(other, true, true);
    else
        UpdateConnectedState();
}

void CMainWnd::OnShowEntryMessage(int pageIndex, bool show) {
    const int i = EntryOfPage(pageIndex);
    panels::CDeviceOptionUI* entry = Entry(i);
    if (!entry)
        return;
    if (!show) {
        DebugOut::Line("2.4gcesvdfherhue 1");
        HideEntry(i);
    } else if (!entry->IsShown()) {
        // An entry already shown is left alone. The count is taken before the entry appears, so it
        // covers only the others: the first device gives 0 and is selected, a second gives 1 and
        // does not take the selection away.
        ShowEntry(i, true, ConnectedEntries() == 0);
    }
}

// --- Arrival and removal --------------------------------------------------------------

void CMainWnd::OnDeviceArrived(int index) {
    if (!m_awake) {
        // Only the direction (true for arrival) and the index are kept, in the order the events
        // came. No handle is opened or closed until they are applied.
        m_whileAsleep.emplace_back(true, index);
        return;
    }
    ApplyArrival(index);
}

void CMainWnd::OnDeviceRemoved(int index) {
    if (!m_awake) {
        m_whileAsleep.emplace_back(false, index);
        return;
    }
    ApplyRemoval(index);
}

void CMainWnd::ApplyArrival(int index) {
    if (index < 0 || index >= m_known.Size())
        return;
    const DeviceIdentity e = m_known.Entry(index);
    const int page = PageOfType(e.deviceType);
    if (page < 0)
        return;
    if (const char* line = AddedLine(page))
        DebugOut::Line(line);
    if (!PageExists(index)) {
        const DeviceIdentity id = PageIdentityOf(e);
        CreatePage(page, SupportedRowOf(id.vendorId, id.productId, id.deviceType, kRoleCommand));
    }
    Attach(index);
    UpdateLightInputs();
    if (!m_startInTray || m_firstPassDone)
        ComeToFront();
}

void CMainWnd::Attach(int index) {
    const DeviceIdentity e = m_known.Entry(index);
    const int page = PageOfType(e.deviceType);
    model::CCorvantaUSBDevice* device = FindPage(page, PageIdentityOf(e));
    if (!device)
        return;
    if (e.role == kRoleSecondary) {
        device->SetEventInterface(e.path, e.deviceType);
        return;
    }
    if (e.hasPartner && e.partner < m_known.Size()) {
        const DeviceIdentity other = m_known.Entry(e.partner);
        if (!other.IsFree() && other.partner == index) {
            // The other connection form is up: a wired arrival takes over from it.
            if (e.deviceType == kTypeKeyboard || e.deviceType == kTypeMouse)
                SwitchConnection(index, e.partner);
            return;
        }
    }
    CReportTransport& t = device->CommandTransport();
    if (t.IsOpen())
        return;
    const bool receiver = IsReceiver(e.deviceType);
    {
        std::lock_guard lock(t.ExchangeLock());
        CHidDevice& handle = receiver ? t.WirelessDevice() : t.WiredDevice();
        if (handle.Open(e.path, true, true, true, false)) {
            t.SetOpen(true);
            t.SetLinkType(receiver ? proto::kLinkWireless : proto::kLinkWired);
        }
    }
    const int i = EntryOfPage(device->GetPageIndex());
    panels::CDeviceOptionUI* entry = Entry(i);
    if (!entry)
        return;
    // The headset's one collection carries its events beside the commands.
    if (e.deviceType == kTypeHeadset)
        device->SetEventInterface(e.path, e.deviceType);
    if (!receiver)
        ShowEntry(i, true, ConnectedEntries() == 0);
    // The entry of a receiver connection shows itself once the link answers.
    entry->StartConnectionTimer();
}

void CMainWnd::SwitchConnection(int wiredIndex, int receiverIndex) {
    const DeviceIdentity wired = m_known.Entry(wiredIndex);
    const DeviceIdentity receiver = m_known.Entry(receiverIndex);
    const int page = PageOfType(wired.deviceType);
    model::CCorvantaUSBDevice* device = FindPage(page, PageIdentityOf(wired));
    if (!device)
        return;
    CReportTransport& t = device->CommandTransport();
    // The direction comes from the link in use, not from the arguments. Attach calls this when the
    // cable arrives on a wireless page, which goes wired; Detach calls it when the cable leaves a
    // wired page, which goes wireless.
    const bool toWireless = !t.IsWireless();
    bool opened = false;
    // Closing first releases an exchange the worker waits in, so the lock
    // below is not held for a reply's time-out.
    t.SetOpen(false);
    if (toWireless)
        t.WiredDevice().Close();
    {
        std::lock_guard lock(t.ExchangeLock());
        if (toWireless) {
            opened = t.WirelessDevice().Open(receiver.path, true, true, true, false);
        } else {
            // The wireless handle is not closed on this way; Detach closes it when the receiver
            // leaves while the page runs wired.
            opened = t.WiredDevice().Open(wired.path, true, true, true, false);
        }
        // On failure the transport stays closed, as set above, and keeps its former link type.
        if (opened) {
            t.SetLinkType(toWireless ? proto::kLinkWireless : proto::kLinkWired);
            t.SetOpen(true);
        }
    }
    if (!opened)
        return;
    panels::CDeviceOptionUI* entry = Entry(EntryOfPage(device->GetPageIndex()));
    if (toWireless) {
        // The receiver needs a moment to find the device; the waiting happens
        // on the device's worker, the window carries on.
        const bool power = device->GetPowerView() != nullptr;
        // The first function runs on the worker, the second afterwards for the window. The
        // transport is captured by reference, so the device must outlive the queued work.
        device->OnDevice(
            [&t, power] {
                if (!power)
                    return;
                bool up = false;
                // Stops at the first answer. If all n attempts fail, the worker sleeps n times but
                // writes the failure line n - 1 times, because the last failure is not followed by
                // another try.
                for (int n = 0; n < proto::kLinkQueryAttempts && !up; ++n) {
                    up = t.QueryWirelessLink();
                    if (!up) {
                        QThread::msleep(proto::kLinkQueryIntervalMs);
                        if (n + 1 < proto::kLinkQueryAttempts)
                            DebugOut::Line("获取2.4G模式失败");
                    }
                }
                DebugOut::Line("获取2");
            },
            [this, device, power] {
                if (power)
                    device->RefreshPowerStatus();
                // Runs whether or not the link answered. The entry is looked up again, since the
                // wait may have been long.
                if (panels::CDeviceOptionUI* e = Entry(EntryOfPage(device->GetPageIndex()))) {
                    // StartConfig goes back to the worker, which keeps its work off the window's
                    // thread.
                    device->OnDevice([&t = device->CommandTransport()] { t.StartConfig(); });
                    GetPaintManager().SetTimer(e, model::timer::kConnect, kSwitchedConnectMs);
                    device->OnConnected();
                    CloseChildWindows();
                }
            });
    } else {
        if (entry) {
            entry->StartConnectionTimer();
            SendMessage(mainmsg::kShowEntry, static_cast<uintptr_t>(device->GetPageIndex()), 1);
            CloseChildWindows();
        }
        if (device->GetPowerView())
            device->RefreshPowerStatus();
    }
}

void CMainWnd::ApplyRemoval(int index) {
    if (index < 0 || index >= m_known.Size())
        return;
    const DeviceIdentity e = m_known.Entry(index);
    const int page = PageOfType(e.deviceType);
    if (page < 0)
        return;
    if (const char* line = RemovedLine(page))
        DebugOut::Line(line);
    if (e.role == kRoleCommand && page == kPageKeyboard)
        DebugOut::Line("键盘设备丢失");
    if (e.role == kRoleCommand && page == kPageMouse)
        DebugOut::Line("鼠标设备丢失");
    Detach(index);
    UpdateLightInputs();
}

void CMainWnd::Detach(int index) {
    const DeviceIdentity e = m_known.Entry(index);
    const int page = PageOfType(e.deviceType);
    model::CCorvantaUSBDevice* device = FindPage(page, PageIdentityOf(e));
    if (!device)
        return;
    if (e.role == kRoleSecondary) {
        device->CloseEventInterface(e.deviceType);
        return;
    }
    CReportTransport& t = device->CommandTransport();
    const bool receiver = IsReceiver(e.deviceType);
    if (e.hasPartner && e.partner < m_known.Size()) {
        const DeviceIdentity other = m_known.Entry(e.partner);
        if (!other.IsFree() && other.partner == index) {
            if (!receiver) {
                SwitchConnection(index, e.partner);
                return;
            }
            // The receiver left while the page runs wired: only its own handle goes.
            if (!t.IsWireless()) {
                t.WirelessDevice().Close();
                return;
            }
        }
    }
    // Closing releases an exchange in flight; the worker's next ones find the
    // transport closed and end at once.
    t.SetOpen(false);
    t.WiredDevice().Close();
    t.WirelessDevice().Close();
    if (e.deviceType == kTypeHeadset)
        device->CloseEventInterface(e.deviceType);
    HideEntry(EntryOfPage(device->GetPageIndex()));
}

void CMainWnd::OnFirstPassDone() {
    m_firstPassDone = true;
    // The window opens on the first device of the bar, whichever arrived first.
    for (int i = 0; i < EntryCount(); ++i)
        if (panels::CDeviceOptionUI* e = Entry(i); e && e->IsShown()) {
            ShowEntry(i, true, true);
            break;
        }
    if (m_startInTray)
        StayInTray();
    else
        ComeToFront();
    if (m_firstShown)
        m_firstShown();
}

// --- Front, hint, tray ----------------------------------------------------------------

void CMainWnd::UpdateNoDeviceHint() {
    model::CCorvantaUSBDevice* kb = KeyboardPage();
    if (ConnectedEntries() == 0 || !kb || !kb->CommandTransport().IsOpen())
        return ShowNoDeviceHint(ConnectedEntries() == 0);
    // The keyboard's link state decides; it is asked on the keyboard's worker.
    kb->OnDevice<int>(
        [&t = kb->CommandTransport()] {
            std::uint8_t info[proto::kInfoSize] = {};
            return t.ReadDeviceInfo(info) == proto::kResultOk ? info[proto::kInfoLinkState] : 0;
        },
        [this](int linkState) { ShowNoDeviceHint(linkState > 1); });
}

void CMainWnd::ShowNoDeviceHint(bool show) {
    if (ui::CControlUI* hint = GetPaintManager().FindControl(kNoDeviceHint))
        hint->SetVisible(show);
}

// The no-device page says why a device that is present was not opened: the
// line under its title shows the hint (whole in the tooltip when it is cut).
void CMainWnd::OnAccessDenied(const hid::AccessProblem& problem) {
    const hid::AccessText& words = hid::AccessTextOf(problem.cause);
    const QString id = QString::fromLatin1(words.id);
    QString wording = GetPaintManager().GetText(id);
    if (wording == id)
        wording = QString::fromLatin1(words.english);
    const QString text =
        QString::fromStdString(hid::FillText(wording.toStdString(), hid::AccessHintArgs(problem)));
    if (ui::CControlUI* title = GetPaintManager().FindControl(kNoDeviceHint))
        title->SetToolTip(text);
    if (ui::CControlUI* detail = GetPaintManager().FindControl(kNoDeviceDetail)) {
        detail->SetText(text);
        detail->SetToolTip(text);
    }
}

void CMainWnd::SetWindowHiddenOnDevices(bool hidden) {
    // Only mice and keyboards get SetWindowHidden; every family gets SetWindowShown below, with
    // the opposite value.
    for (int page : {kPageMouse, kPageKeyboard})
        for (model::CCorvantaUSBDevice* d : m_families[static_cast<std::size_t>(page)])
            d->SetWindowHidden(hidden);
    for (auto& family : m_families)
        for (model::CCorvantaUSBDevice* d : family)
            d->SetWindowShown(!hidden);
    if (!hidden)
        ResumePushes();
}

void CMainWnd::ResumePushes() {
    for (int i = 0; i < EntryCount(); ++i)
        if (panels::CDeviceOptionUI* e = Entry(i))
            e->ResumePush();
}

void CMainWnd::ComeToFront() {
    UpdateNoDeviceHint();
    SetWindowHiddenOnDevices(false);
    ShowWindow(true);
    if (QWidget* w = GetHWND()) {
        // Out of the task bar, back to the state it had (maximised stays maximised).
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        BringToFront();
    }
}

void CMainWnd::OnLinkStateHint(int value) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    if (device && device->GetDeviceType() == kTypeKeyboard)
        value = device->DeviceInfo()[proto::kInfoLinkState];
    const bool show = !device || !device->CommandTransport().IsOpen() || (value != 0 && value != 1);
    if (ui::CControlUI* hint = GetPaintManager().FindControl(kNoDeviceHint))
        hint->SetVisible(show);
}

} // namespace kx
