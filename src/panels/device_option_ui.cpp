#include "panels/device_option_ui.h"

#include "device/model/base/corvanta_usb_device.h"
#include "platform/debug_out.h"
#include "ui/kx_ui.h"

#include <QMouseEvent>
#include <QSignalBlocker>

namespace kx::panels {
namespace {

// Delays in milliseconds. The first-run values apply once after connecting and the longer ones to
// the repeats: power is read after 50 ms, then every 5000 ms while the device asks for polling.
constexpr int kConnectMs = 500;
constexpr int kFirstPushMs = 5;
constexpr int kFirstPowerMs = 50;
constexpr int kResumePushMs = 1;
constexpr int kPowerMs = 5000;
constexpr int kRetryMs = 3000;
constexpr int kFirstWatchMs = 2000;
constexpr int kWatchMs = 3000;

const QString kSelectOption = QStringLiteral("device_select");
const QString kSyncOption = QStringLiteral("synchro_device_select");
const QString kNameLabel = QStringLiteral("device_select_name");

// Derives the set from the normal icon by cutting a fixed number of characters, so the path must
// end in "_device_normal.png". "common/device_ico/kb_device_normal.png" gives the stem
// "common/device_ico/kb". The braces follow the field order of EntryIcons.
EntryIcons IconSet(const QString& normal) {
    const QString stem = normal.left(normal.size() - int(qstrlen("_device_normal.png")));
    return {stem + "_device_synchro_selected.png", stem + "_device_synchro_normal.png",
            stem + "_device_selected.png", normal};
}

} // namespace

// The role matters for type 3 alone. When the result is false, neither output has been written.
bool IconsOf(int deviceType, int role, EntryIcons* icons, QString* nameKey) {
    struct Row {
        const char* icon;
        const char* name;
    };
    // Starting value for types without a case, 0 among them.
    Row row{"common/device_ico/unknow_device_normal.png", "unknow_device_name_text"};
    switch (deviceType) {
    case 1:
        row = {"common/device_ico/kb_device_normal.png", "kb_device_name_text"};
        break;
    case 2:
        row = {"common/device_ico/ms_device_normal.png", "ms_device_name_text"};
        break;
    case 3:
        if (role == 0)
            row = {"common/device_ico/hard_mp_device_normal.png", "hard_mp_device_name_text"};
        else if (role == 1)
            row = {"common/device_ico/soft_mp_device_normal.png", "soft_mp_device_name_text"};
        else
            return false; // a pad of another kind keeps its icons and name
        break;
    case 4:
    case 7:
        row = {"common/device_ico/hd_device_normal.png", "hd_device_name_text"};
        break;
    case 5:
        row = {"common/device_ico/hub_device_normal.png", "hub_device_name_text"};
        break;
    default:
        break;
    }
    *icons = IconSet(QString::fromLatin1(row.icon));
    *nameKey = QString::fromLatin1(row.name);
    return true;
}

// Starts with the unknown-device set, so ApplyIconPair has images to use before SetEntryType is
// called.
CDeviceOptionUI::CDeviceOptionUI()
    : m_icons(IconSet(QStringLiteral("common/device_ico/unknow_device_normal.png"))) {}

CDeviceOptionUI::~CDeviceOptionUI() {
    // Another entry may have taken over the device; its link must not be cleared here.
    if (model::CCorvantaUSBDevice* device = GetDevice();
        device && device->GetDeviceOption() == this)
        device->SetDeviceOption(nullptr);
}

QString CDeviceOptionUI::GetClass() const {
    return QStringLiteral("DeviceOption");
}

void* CDeviceOptionUI::GetInterface(const QString& name) {
    // The pointer passes through void*, so the caller must cast it back to CDeviceOptionUI and not
    // to a base class.
    if (name == QLatin1String("DeviceOption"))
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

// Looked up on each call rather than cached. The result is null while the entry has no manager or
// no such child, and callers allow for that.
ui::COptionUI* CDeviceOptionUI::SelectOption() const {
    ui::CPaintManagerUI* pm = GetManager();
    return pm ? dynamic_cast<ui::COptionUI*>(
                    pm->FindSubControlByName(const_cast<CDeviceOptionUI*>(this), kSelectOption))
              : nullptr;
}

ui::COptionUI* CDeviceOptionUI::SyncOption() const {
    ui::CPaintManagerUI* pm = GetManager();
    return pm ? dynamic_cast<ui::COptionUI*>(
                    pm->FindSubControlByName(const_cast<CDeviceOptionUI*>(this), kSyncOption))
              : nullptr;
}

// Type and role are recorded even when IconsOf declines; icons and tooltip then stay as they were.
void CDeviceOptionUI::SetEntryType(int type, int role) {
    m_type = type;
    m_role = role;
    QString nameKey;
    EntryIcons icons;
    if (!IconsOf(type, role, &icons, &nameKey))
        return;
    m_icons = icons;
    if (ui::COptionUI* option = SelectOption()) {
        option->SetNormalImage(icons.normal);
        option->SetSelectedImage(icons.selected);
        option->SetToolTip(nameKey);
    }
}

void CDeviceOptionUI::BindTab(const QString& name, int index) {
    m_tabName = name;
    m_tabIndex = index;
}

// Without a select option the entry reports -1, even if BindTab has stored an index.
int CDeviceOptionUI::GetBoundTabIndex() const {
    return SelectOption() ? m_tabIndex : -1;
}

void CDeviceOptionUI::SetPowerTab(const QString& name, int index) {
    m_powerName = name;
    // A negative index changes the name but keeps the earlier index.
    if (index >= 0)
        m_powerIndex = index;
}

void CDeviceOptionUI::SetOptionGroup(const QString& name) {
    if (ui::COptionUI* option = SelectOption())
        option->SetGroup(name);
}

void CDeviceOptionUI::SetNameText(const QString& text) {
    if (ui::CPaintManagerUI* pm = GetManager())
        if (ui::CControlUI* label = pm->FindSubControlByName(this, kNameLabel))
            label->SetText(text);
}

// Links both sides: the entry drives the device, and the device can reach its entry.
void CDeviceOptionUI::SetDevice(model::CCorvantaUSBDevice* device) {
    m_device = device;
    if (device)
        device->SetDeviceOption(this);
}

// Null if none was set, if the device has been destroyed or if the control is of another class.
model::CCorvantaUSBDevice* CDeviceOptionUI::GetDevice() const {
    return dynamic_cast<model::CCorvantaUSBDevice*>(m_device.data());
}

void CDeviceOptionUI::SetVisible(bool visible) {
    // Remembers what was asked for this entry itself; the link handling compares against it to
    // tell whether the main window needs a message.
    m_shown = visible;
    CHorizontalLayoutUI::SetVisible(visible);
}

void CDeviceOptionUI::SelectEntry(bool select) {
    if (ui::COptionUI* option = SelectOption())
        option->Selected(select, true);
}

bool CDeviceOptionUI::IsEntrySelected() const {
    const ui::COptionUI* option = SelectOption();
    return option && option->IsSelected();
}

void CDeviceOptionUI::ApplyIconPair(bool synchronised) {
    if (ui::COptionUI* option = SelectOption()) {
        option->SetNormalImage(synchronised ? m_icons.synchroNormal : m_icons.normal);
        option->SetSelectedImage(synchronised ? m_icons.synchroSelected : m_icons.selected);
    }
}

void CDeviceOptionUI::ShowSyncOption(bool show) {
    ui::COptionUI* sync = SyncOption();
    if (sync)
        sync->SetVisible(show);
    // The icons follow the option's selected state, not whether it is visible.
    ApplyIconPair(sync && sync->IsSelected());
}

void CDeviceOptionUI::SetSynchronised(bool on) {
    if (ui::COptionUI* sync = SyncOption())
        sync->Selected(on, true);
    ApplyIconPair(on);
}

bool CDeviceOptionUI::IsSynchronised() const {
    const ui::COptionUI* sync = SyncOption();
    return sync && sync->IsSelected();
}

void CDeviceOptionUI::StartConnectionTimer() {
    if (ui::CPaintManagerUI* pm = GetManager())
        pm->SetTimer(this, model::timer::kConnect, kConnectMs);
}

// A closed transport sets no timer, which also ends the watch, because TakeLinkState renews it
// through here.
void CDeviceOptionUI::StartLinkWatch(int ms) {
    if (ui::CPaintManagerUI* pm = GetManager(); pm && TransportOpen())
        pm->SetTimer(this, model::timer::kLinkWatch, ms);
}

bool CDeviceOptionUI::Activate() {
    if (!CHorizontalLayoutUI::Activate())
        return false;
    // The entry itself is the sender, not the select option inside it.
    if (ui::CPaintManagerUI* pm = GetManager())
        pm->SendNotify(this, ui::notify::kSelectChanged);
    return true;
}

void CDeviceOptionUI::mousePressEvent(QMouseEvent* event) {
    event->setAccepted(event->button() == Qt::LeftButton);
}

void CDeviceOptionUI::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    ui::COptionUI* option = SelectOption();
    if (option && option->IsVisible() && option->IsEnabled() && !option->IsSelected())
        option->Selected(true, true);
}

void CDeviceOptionUI::DoEvent(ui::TEventUI& event) {
    if (event.Type == ui::UiEvent::Timer) {
        const int id = static_cast<int>(event.wParam);
        // The range test relies on the entry's timer ids being consecutive, from kLivePush to
        // kLinkWatch. Other timers go to the base class.
        if (id >= model::timer::kLivePush && id <= model::timer::kLinkWatch) {
            RunTimer(id);
            return;
        }
    }
    CHorizontalLayoutUI::DoEvent(event);
}

bool CDeviceOptionUI::TransportOpen() const {
    model::CCorvantaUSBDevice* device = GetDevice();
    return device && device->CommandTransport().IsOpen();
}

bool CDeviceOptionUI::Wireless() const {
    model::CCorvantaUSBDevice* device = GetDevice();
    return device && device->CommandTransport().IsWireless();
}

void CDeviceOptionUI::SendShow(bool show) {
    model::CCorvantaUSBDevice* device = GetDevice();
    if (device && device->GetMainWindow())
        device->GetMainWindow()->SendMessage(
            kMsgShowEntry, static_cast<uintptr_t>(device->GetPageIndex()), show ? 1 : 0);
}

void CDeviceOptionUI::RunTimer(int id) {
    ui::CPaintManagerUI* pm = GetManager();
    if (!pm)
        return;
    // Must come before the switch: stopping the timer afterwards would cancel the one a branch has
    // just set. It also means a timer without a device ends here.
    pm->KillTimer(this, id);
    model::CCorvantaUSBDevice* device = GetDevice();
    if (!device)
        return;
    switch (id) {
    case model::timer::kLivePush: {
        // The push repaints the keys whose colour changed; the rest of the
        // picture has not changed and is not drawn again.
        device->PushPreview();
        // A period of 0 or less lets the push rest until ResumePush starts it again.
        const int period = device->PushPeriodMs(IsEntrySelected() && device->IsWindowShown());
        if (TransportOpen() && period > 0)
            pm->SetTimer(this, id, period);
        break;
    }
    case model::timer::kConnect:
        Connect();
        break;
    case model::timer::kRefresh:
        device->OnRefreshRequest();
        break;
    case model::timer::kSpare1:
        device->SpareHook1();
        break;
    case model::timer::kSpare2:
        device->SpareHook2();
        break;
    case model::timer::kPower:
        device->RefreshPowerStatus();
        if (device->PollsPowerStatus())
            pm->SetTimer(this, id, kPowerMs);
        break;
    case model::timer::kLinkWatch:
        WatchLink();
        break;
    default:
        break;
    }
}

void CDeviceOptionUI::ResumePush() {
    ui::CPaintManagerUI* pm = GetManager();
    // A push already waiting keeps its own time; setting it again would replace its period.
    if (pm && GetDevice() && TransportOpen() && !pm->HasTimer(this, model::timer::kLivePush))
        pm->SetTimer(this, model::timer::kLivePush, kResumePushMs);
}

void CDeviceOptionUI::Connect() {
    if (Wireless() && TransportOpen()) {
        // The receiver is asked on the device's worker; the answer comes back here.
        GetDevice()->CheckLink([entry = QPointer<CDeviceOptionUI>(this)](bool up) {
            // The entry may be destroyed while the check is under way; the QPointer is then null
            // and the answer is dropped.
            if (entry)
                entry->ConnectWithLink(up);
        });
        return;
    }
    FinishConnect();
}

void CDeviceOptionUI::ConnectWithLink(bool up) {
    ui::CPaintManagerUI* pm = GetManager();
    // Time has passed since the check was asked for, so the device and the manager are tested
    // again.
    if (!GetDevice() || !pm)
        return;
    if (!up) {
        // Counts 0 to 19 and wraps: (19 + 1) % 20 is 0. A completed connection also resets it.
        m_linkFailures = (m_linkFailures + 1) % kLinkFailureCycle;
        // The main window is told first, so its clean-up of a selected entry runs.
        if (m_shown) {
            SendShow(false);
            SetVisible(false);
        }
        // The retry runs Connect from the start, link check included, until the link is up.
        pm->SetTimer(this, model::timer::kConnect, kRetryMs);
        return;
    }
    SendShow(true);
    FinishConnect();
}

// Needs a device and a manager; RunTimer and ConnectWithLink have tested both before control gets
// here.
void CDeviceOptionUI::FinishConnect() {
    model::CCorvantaUSBDevice* device = GetDevice();
    ui::CPaintManagerUI* pm = GetManager();
    device->OnConnected();
    m_linkFailures = 0;
    // Set even with a closed transport: one push runs, and RunTimer then doesn't renew it.
    pm->SetTimer(this, model::timer::kLivePush, kFirstPushMs);
    if (device->PollsPowerStatus() && TransportOpen())
        pm->SetTimer(this, model::timer::kPower, kFirstPowerMs);
    if (Wireless())
        StartLinkWatch(kFirstWatchMs);
}

// Sets no timer of its own. The next check is timed from TakeLinkState, after the answer, so a
// slow answer doesn't pile up checks. Over a transport that isn't wireless the watch ends.
void CDeviceOptionUI::WatchLink() {
    model::CCorvantaUSBDevice* device = GetDevice();
    if (Wireless()) {
        device->CheckLink([entry = QPointer<CDeviceOptionUI>(this)](bool up) {
            if (entry)
                entry->TakeLinkState(up);
        });
    } else if (TransportOpen()) {
        DebugOut::Line("2.4gcesvdfherhue  12312423");
    }
}

void CDeviceOptionUI::TakeLinkState(bool up) {
    model::CCorvantaUSBDevice* device = GetDevice();
    if (!device)
        return;
    if (up) {
        // Messages go out on a change of state. This method doesn't alter m_shown; until
        // SetVisible does, the same answer sends the message again 3000 ms later.
        if (!m_shown) {
            SendShow(true);
            if (device->HasPowerView())
                device->RefreshPowerStatus();
            DebugOut::Line("2.4gcesvdfherhue  12312423 123342341");
        }
    } else if (m_shown) {
        SendShow(false);
        DebugOut::Line("2.4gcesvdfherhue");
    }
    StartLinkWatch(kWatchMs);
}

} // namespace kx::panels
