/*
 * Base for a device's page, joining its controls to the exchanges with the hardware. Exchanges run
 * in order on the command worker, and their continuations come back to the UI thread, where failed
 * writes are counted and reported. Key and light buttons are bound by the index in their names
 * into tables that must be sized beforehand. The light setting and preview tables share
 * m_previewLock. Several device operations are plain defaults that answer at once.
 */
#include "device/model/base/corvanta_usb_device.h"

#include "device/model/base/device_key_button.h"
#include "device/model/base/function_tab.h"
#include "device/model/base/light_words.h"
#include "device/model/base/power_view.h"
#include "platform/app_paths.h"
#include "platform/debug_out.h"
#include "profile/basic_profile_data.h"
#include "profile/text_utils.h"
#include "ui/paint_manager.h"

#include <QCoreApplication>
#include <chrono>
#include <cstring>
#include <thread>

namespace kx::model {
namespace {

// A function-local static, so the reference stays valid for as long as the program runs. It lets
// the constructor build both transports before a real system is set.
const hid::HidSystem& NoDevices() {
    static const hid::HidSystem none;
    return none;
}

constexpr std::uint32_t kBindRed = 0xFF;
constexpr std::uint32_t kBindWhite = 0xFFFFFF;
constexpr int kFullAlpha = 255;

bool HasPrefix(const std::optional<IndexedName>& name, const char* prefix) {
    return name && QString::fromStdString(name->prefix).compare(prefix, Qt::CaseInsensitive) == 0;
}

// Any index outside the table, negative ones included, gives null, so KeyButton and LightButton
// callers must check the result.
template <class T> T* At(const std::vector<T*>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : nullptr;
}

} // namespace

CCorvantaUSBDevice::CCorvantaUSBDevice() {
    SetHidSystem(NoDevices());
}

CCorvantaUSBDevice::~CCorvantaUSBDevice() {
    // Stopped first, because queued jobs may still use this object and its transports.
    StopCommands();
    ClearTables();
}

// --- Device exchanges -----------------------------------------------------------

void CCorvantaUSBDevice::OnDevice(std::function<void()> exchange, std::function<void()> then) {
    // Wraps an exchange without a result as one that returns true, so both kinds share one path.
    // An empty continuation is allowed.
    OnDevice<bool>(
        [exchange = std::move(exchange)] {
            exchange();
            return true;
        },
        [then = std::move(then)](bool) {
            if (then)
                then();
        });
}

bool CCorvantaUSBDevice::WaitForCommands(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_outstanding.load() > 0) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Continuations arrive through the event loop, so waiting without pumping it would never
        // bring the count down.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Sleeps only while the worker is busy. Once it is idle, only continuations are left, and
        // pumping again delivers them sooner.
        if (m_outstanding.load() > 0 && !m_commands.Idle())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void CCorvantaUSBDevice::ReportWrite(const char* what, int result, bool tell) {
    if (result == proto::kResultOk)
        return;
    // Counted whether or not the user is told, since AfterWrites compares this counter to find out
    // if anything failed.
    ++m_failedWrites;
    m_lastFailedWrite = result;
    DebugOut::Line(m_familyName + ": " + what + " not written (result " + std::to_string(result) +
                   ")");
    if (tell && m_tellUser)
        m_tellUser(QString::fromLatin1(kWriteFailedText));
}

// The text is kept as a bare pointer until the write ends, so pass a string literal.
ResultFn CCorvantaUSBDevice::Reported(const char* what, ResultFn done) {
    return [this, what, done = std::move(done)](int result) {
        ReportWrite(what, result);
        Answer(done, result);
    };
}

// The profile is held by reference until the result comes, so it must outlive the write.
ResultFn CCorvantaUSBDevice::RecordReported(CBasicProfiledata& profile, ResultFn done) {
    return [this, &profile, done = std::move(done)](int result) {
        KeepRecordResult(profile, result);
        Answer(done, result);
    };
}

void CCorvantaUSBDevice::AfterWrites(ResultFn done) {
    // A write's continuation may ask for the next one (macros, then keys):
    // a few rounds behind the queue catch those too.
    constexpr int kRounds = 3;
    ChaseWrites(m_failedWrites, kRounds, std::move(done));
}

// Queues an empty exchange that completes behind all earlier ones, then repeats from its
// continuation. With three rounds it queues at 3, 2 and 1, and only the last compares counters: if
// before was 4 and the count is now 5, the caller gets the last failed result.
void CCorvantaUSBDevice::ChaseWrites(unsigned before, int rounds, ResultFn done) {
    OnDevice([] {},
             [this, before, rounds, done = std::move(done)] {
                 if (rounds > 1)
                     return ChaseWrites(before, rounds - 1, done);
                 Answer(done, m_failedWrites == before ? proto::kResultOk : m_lastFailedWrite);
             });
}

void CCorvantaUSBDevice::KeepRecordResult(CBasicProfiledata& profile, int result) {
    const bool unsent = result != proto::kResultOk;
    // Saves only when the flag flips, so a run of successful writes does not save the profile each
    // time.
    if (profile.RecordUnsent() != unsent) {
        profile.SetRecordUnsent(unsent);
        profile.SaveDevice();
    }
    ReportWrite("profile record", result);
}

void CCorvantaUSBDevice::CommandDone() {
    // A stop forgets what was outstanding; continuations already posted then end here.
    int v = m_outstanding.load();
    // A failed exchange reloads v and the loop tests it again, so the count never drops below
    // zero.
    while (v > 0 && !m_outstanding.compare_exchange_weak(v, v - 1)) {
    }
}

void CCorvantaUSBDevice::StopCommands(int drainMs) {
    // A job still busy after the drain time may be blocked on the device. Closing both devices
    // releases it, as the join in Stop would otherwise wait for it.
    if (!m_commands.WaitIdle(std::chrono::milliseconds(drainMs)) && m_command) {
        m_command->SetOpen(false);
        m_command->WiredDevice().Close();
        m_command->WirelessDevice().Close();
    }
    m_commands.Stop();
    // Dropped jobs never reach their continuations, so nothing else would bring this count back to
    // zero.
    m_outstanding = 0;
}

void CCorvantaUSBDevice::CheckLink(std::function<void(bool up)> done) {
    OnDevice<bool>([this] { return IsLinkUp(); }, std::move(done));
}

QString CCorvantaUSBDevice::GetClass() const {
    return QStringLiteral("CorvantaUSBDevice");
}

void* CCorvantaUSBDevice::GetInterface(const QString& name) {
    if (name == QLatin1String("CorvantaUSBDevice"))
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

// Replaces both transports and keeps a pointer to the system, so the system must outlive this
// object and no exchange may be under way.
void CCorvantaUSBDevice::SetHidSystem(const hid::HidSystem& system) {
    m_system = &system;
    m_command = std::make_unique<CReportTransport>(system);
    m_notification = std::make_unique<CReportTransport>(system);
}

// --- Page binding -------------------------------------------------------------

void CCorvantaUSBDevice::ClearTables() {
    std::lock_guard lock(m_previewLock);
    m_keyButtons.clear();
    m_lightButtons.clear();
    m_previewColors.clear();
    m_perLight.clear();
}

// Binds only the first direct child of class SelectPanel. An empty layout path drops all bindings
// instead.
void CCorvantaUSBDevice::BuildPage() {
    if (m_layoutPath.isEmpty())
        return ClearTables();
    for (int i = 0; i < GetCount(); ++i) {
        ui::CControlUI* child = GetItemAt(i);
        if (child && child->GetClass() == QLatin1String("SelectPanel")) {
            m_selectPanel = child;
            return BindButtons(child);
        }
    }
}

// The control name gives the key position and the user data gives the light index, so one button
// can serve as both. SetKeyCount and SetLightCount must have run, because an index at or beyond
// the count is ignored. If two buttons carry the same index, the later one wins.
void CCorvantaUSBDevice::BindButtons(ui::CControlUI* panel) {
    auto* container = dynamic_cast<ui::CContainerUI*>(panel);
    if (!container)
        return;
    for (int i = 0; i < container->GetCount(); ++i) {
        auto* button = dynamic_cast<CDeviceKeyButtonUI*>(container->GetItemAt(i));
        if (!button || button->GetClass() != QLatin1String("DeviceKeyButton"))
            continue;
        const auto name = kx::SplitIndexedName(button->GetName().toStdString());
        if (HasPrefix(name, "key_") && name->number < GetKeyCount())
            m_keyButtons[static_cast<std::size_t>(name->number)] = button;
        const auto data = kx::SplitIndexedName(button->GetUserData().toStdString());
        if (HasPrefix(data, "light_") && data->number < GetLightCount()) {
            m_lightButtons[static_cast<std::size_t>(data->number)] = button;
            button->SetLight(kBindRed, kFullAlpha, true);
            button->SetLight(kBindWhite, kFullAlpha, true);
        }
    }
}

void CCorvantaUSBDevice::SetKeyCount(int count) {
    count = std::max(count, 0);
    // Positions that remain keep their buttons, and added ones start as null.
    if (count != GetKeyCount())
        m_keyButtons.resize(static_cast<std::size_t>(count), nullptr);
}

void CCorvantaUSBDevice::SetLightCount(int count) {
    count = std::max(count, 0);
    std::lock_guard lock(m_previewLock);
    if (count != GetLightCount()) {
        m_lightButtons.resize(static_cast<std::size_t>(count));
        m_previewColors.resize(static_cast<std::size_t>(count));
        m_perLight.resize(static_cast<std::size_t>(count));
    }
    for (auto& record : m_perLight)
        record.fill(0);
    // Unlike the key table, light bindings are dropped on every call, even when the count is
    // unchanged, so BindButtons has to run again afterwards.
    std::fill(m_lightButtons.begin(), m_lightButtons.end(), nullptr);
}

CDeviceKeyButtonUI* CCorvantaUSBDevice::KeyButton(int position) const {
    return At(m_keyButtons, position);
}

CDeviceKeyButtonUI* CCorvantaUSBDevice::LightButton(int index) const {
    return At(m_lightButtons, index);
}

void CCorvantaUSBDevice::SelectFunctionTab(int value) {
    m_functionTab = value;
    m_paintedVersion = ~std::uint64_t{0}; // what the lights show depends on the tab
    // The lookup is repeated while the pointer is null, so a call made before the page has a
    // manager still records the tab and a later one can switch the pages.
    if (!m_functionSwitch)
        m_functionSwitch = GetManager()
                               ? GetManager()->FindSubControlByName(this, "device_function_switch")
                               : nullptr;
    if (!m_keyFunctionSwitch)
        m_keyFunctionSwitch =
            GetManager() ? GetManager()->FindSubControlByName(this, "device_key_function_switch")
                         : nullptr;
    auto* function = dynamic_cast<ui::CTabLayoutUI*>(m_functionSwitch.data());
    auto* keyFunction = dynamic_cast<ui::CTabLayoutUI*>(m_keyFunctionSwitch.data());
    if (!function || !keyFunction)
        return;
    const FunctionTabPages pages = FunctionTabFor(value, static_cast<std::uint16_t>(m_deviceType));
    function->SelectItem(pages.function);
    // Without a value here the inner tab keeps its present page.
    if (pages.keyFunction)
        keyFunction->SelectItem(*pages.keyFunction);
}

// --- Settings ------------------------------------------------------------------

void CCorvantaUSBDevice::SetPowerView(ui::CControlUI* view) {
    m_powerView = view;
    // SetHasPowerView passes the flag on too, so the view and the flag can be set in either order.
    if (auto* power = dynamic_cast<IPowerView*>(view))
        power->SetHasPowerView(m_hasPowerView);
}

void CCorvantaUSBDevice::SetHasPowerView(bool has) {
    m_hasPowerView = has;
    if (auto* power = dynamic_cast<IPowerView*>(m_powerView.data()))
        power->SetHasPowerView(has);
}

void CCorvantaUSBDevice::SetWindowHidden(bool hidden) {
    if (m_hasPowerView)
        m_windowHidden = hidden;
}

// Returning true while hidden also starts a new interval, so call this only when the read will
// follow.
bool CCorvantaUSBDevice::PowerReadDue() {
    if (!m_windowHidden) {
        // Resetting the time makes the first read after the window is hidden due at once.
        m_hiddenPowerRead.reset();
        return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (m_hiddenPowerRead && now - *m_hiddenPowerRead < kHiddenPowerInterval)
        return false;
    m_hiddenPowerRead = now;
    return true;
}

void CCorvantaUSBDevice::SetIdentity(const DeviceIdentity& identity) {
    m_identity = identity;
    m_deviceType = identity.deviceType;
    m_linkRole = identity.role;
}

void CCorvantaUSBDevice::SetSoftwareLightControl(bool on) {
    m_softwareLight = on;
    // Taking control needs an exchange with the keyboard, so it is queued for the worker.
    // Switching off queues nothing here.
    if (on && m_deviceType == kTypeKeyboard)
        OnDevice([this] { m_command->TakeLightControl(); });
    NoteLightInputs();
}

void CCorvantaUSBDevice::SetLightSetting(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2,
                                         std::uint16_t w3) {
    std::uint8_t bytes[sizeof(LightSetting)];
    const std::uint32_t words[] = {w0, w1, w2};
    // Unpacks each word with its lowest byte first, whatever the host's byte order. A w0 of
    // 0x04030201 gives bytes 1, 2, 3, 4, and i = 5 takes bits 8 to 15 of w1. The two bytes of w3
    // follow at 12 and 13.
    for (std::size_t i = 0; i < 12; ++i)
        bytes[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
    bytes[12] = static_cast<std::uint8_t>(w3);
    bytes[13] = static_cast<std::uint8_t>(w3 >> 8);
    {
        // Held only for the copy, so a reader never sees half a setting and the notice below goes
        // out unlocked.
        std::lock_guard lock(m_previewLock);
        std::memcpy(&m_light, bytes, sizeof bytes);
    }
    NoteLightInputs();
}

void CCorvantaUSBDevice::NoteLightInputs() {
    // Merges bursts: the first call sets the flag and posts, and further calls return here until
    // that post runs. Three quick changes give one callback.
    if (!m_lightInputsChanged || m_lightInputsNoted.exchange(true))
        return;
    ui::PostToUiThread(this, [this] {
        // Cleared before the callback, so a change made during it posts another notice instead of
        // being lost.
        m_lightInputsNoted = false;
        if (m_lightInputsChanged)
            m_lightInputsChanged();
    });
}

void CCorvantaUSBDevice::SetLightSettingRecord(const LightSetting& light) {
    const LightWords w = WordsOf(light);
    // Goes through the word form so the locking and the change notice stay in one place.
    SetLightSetting(w.w0, w.w1, w.w2, w.w3);
}

void CCorvantaUSBDevice::SetAudioLightRecord(const AudioLightSetting& audio) {
    const std::array<int, 3> w = AudioWords(audio);
    SetAudioLight(w[0], w[1], w[2]);
}

AudioLightSetting CCorvantaUSBDevice::GetAudioLightRecord() {
    const std::array<int, 3> w = GetAudioLight();
    return AudioFromWords(w[0], w[1], w[2]);
}

LightSetting CCorvantaUSBDevice::GetLightSettingRecord() const {
    std::lock_guard lock(m_previewLock);
    return m_light;
}

void CCorvantaUSBDevice::SetAudioLight(int a, int b, int c) {
    m_audioLight = {a, b, c};
}

std::array<int, 3> CCorvantaUSBDevice::GetAudioLight() {
    return m_audioLight;
}

void CCorvantaUSBDevice::SetKeyNameMap(const std::map<int, QString>& names) {
    m_keyNames = names;
}

void CCorvantaUSBDevice::WriteKeyTable(int, const std::vector<KeyListEntry>&, ResultFn done) {
    // Nothing is queued: the caller is answered before this returns, so a chain of writes goes on
    // for devices without such a table.
    Answer(done, 0);
}

void CCorvantaUSBDevice::WriteSecondKeyTable(int, const std::vector<KeyListEntry>&, ResultFn done) {
    Answer(done, 0);
}

void CCorvantaUSBDevice::DownloadMacros(const std::vector<int>&, ResultFn done) {
    Answer(done, 0);
}

int CCorvantaUSBDevice::ApplyLightSettings() {
    return 0;
}

// --- Profile locations -----------------------------------------------------------

std::filesystem::path CCorvantaUSBDevice::DefaultTemplatePath() const {
    return paths::DefaultTemplatePath(paths::DefaultDataFolder(), m_familyName);
}

std::filesystem::path CCorvantaUSBDevice::DataFolder() const {
    // An unavailable folder comes back as an empty path, which callers must check before adding a
    // file name to it.
    return paths::DeviceFolder(m_familyName).value_or(std::filesystem::path());
}

// --- Notifications ----------------------------------------------------------------

bool CCorvantaUSBDevice::OwnsControl(const ui::CControlUI* control) const {
    // Walks up the parents, so the page itself and controls at any depth count, while null does
    // not.
    for (const ui::CControlUI* c = control; c; c = c->GetParent())
        if (c == this)
            return true;
    return false;
}

void CCorvantaUSBDevice::Notify(ui::TNotifyUI& msg) {
    // Drops messages from controls outside this page, so that several pages can receive the same
    // notifications.
    if (!msg.pSender || !OwnsControl(msg.pSender))
        return;
    DebugOut::Line("测试成功   、n");
    NotifyPump(msg);
}

ui::CControlUI* CCorvantaUSBDevice::TimerHost() {
    // DoEvent makes the same choice: it runs entry timers itself only while no device option is
    // set.
    return m_deviceOption ? m_deviceOption.data() : this;
}

void CCorvantaUSBDevice::DoEvent(ui::TEventUI& event) {
    // A timer that RunEntryTimer does not accept falls through to the base class.
    if (event.Type == ui::UiEvent::Timer && !m_deviceOption &&
        RunEntryTimer(static_cast<int>(event.wParam)))
        return;
    CHorizontalLayoutUI::DoEvent(event);
}

std::uint64_t CCorvantaUSBDevice::TickMs() {
    using namespace std::chrono;
    // Steady time with an arbitrary start: use it for differences, never as a time of day.
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace kx::model
