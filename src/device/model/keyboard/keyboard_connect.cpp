// The keyboard and its device: opening the command collection, reading the
// keyboard after it connects, the onboard profile record, the profile files,
// the key table and the power status.
#include "device/model/keyboard/corvanta_keyboard_device.h"

#include "device/model/base/light_words.h"
#include "device/model/base/profile_panel.h"
#include "device/model/keyboard/keyboard_settings.h"

#include "device/model/base/macro_list.h"
#include "device/model/base/preview_schedule.h"
#include "device/model/keyboard/key_table.h"
#include "device/model/keyboard/keyboard_live_frame.h"
#include "platform/app_paths.h"
#include "platform/debug_out.h"
#include "profile/text_utils.h"
#include "ui/window_impl_base.h"

#include <QTimer>
#include <thread>

namespace kx::model {
namespace {

constexpr auto kFailedWritePause = std::chrono::milliseconds(200);
// As the selector entry's own retry after a link that did not answer.
constexpr int kConnectRetryMs = 3000;

} // namespace

// Any link other than kLinkWireless takes the wired handle. The link type and the open flag are
// set only after Open succeeds, so a failed attempt leaves both as they were.
bool CCorvantaKeyboardDevice::OpenCommand(const std::string& path, int link) {
    CHidDevice& handle =
        link == proto::kLinkWireless ? m_command->WirelessDevice() : m_command->WiredDevice();
    if (!handle.Open(path, true, true, true, false))
        return false;
    m_command->SetLinkType(link);
    m_command->SetOpen(true);
    return true;
}

// Clears the open flag before the handles go, so code that tests IsOpen() is turned away first.
// Both handles are closed, whichever link was in use.
void CCorvantaKeyboardDevice::CloseCommand() {
    m_command->SetOpen(false);
    m_command->WiredDevice().Close();
    m_command->WirelessDevice().Close();
}

// --- Connecting -------------------------------------------------------------------

CCorvantaKeyboardDevice::DeviceTables CCorvantaKeyboardDevice::ReadKeyTables() {
    // Two flags describe the outcome: `read` says the information block was answered, `usable`
    // that its key count can be worked with as well. Nothing is stored in the members the rest of
    // the class uses; that is left to TakeKeyTables.
    DeviceTables tables;
    if (!m_command->IsOpen())
        return tables;
    CReportTransport& t = *m_command;
    t.StartConfig();
    // A block that was not read must never be taken (and written back) as zeros.
    if (t.ReadDeviceInfo(tables.info.data()) != proto::kResultOk) {
        // The early way out has to end the configuration too, as StartConfig has already run.
        t.EndConfig(1);
        return tables;
    }
    tables.read = true;
    const int slotCount = tables.info[proto::kInfoKeyCount];
    // A key count whose table would not fit one block is not believed.
    tables.usable = slotCount <= kMaxKeySlots && t.SetBlockSize(slotCount * 3) == proto::kResultOk;
    // The block size is set by now, 312 bytes for 104 slots. A count above 170 never gets as far
    // as SetBlockSize, because the && stops at the first test.
    if (tables.usable) {
        t.ReadKeyDefaults(tables.defaults.data());
        t.ReadLedIndexes(tables.leds.data());
    }
    t.EndConfig(1);
    return tables;
}

// Stores what ReadKeyTables brought back and rebuilds the position maps. m_info is replaced even
// when the tables are not usable, while the defaults, LEDs and maps then stay as they were. False
// means no new maps.
bool CCorvantaKeyboardDevice::TakeKeyTables(const DeviceTables& tables) {
    if (!tables.read)
        return false;
    m_info = tables.info;
    const int slotCount = KeySlotCount();
    if (!tables.usable) {
        DebugOut::Line("keyboard reports " + std::to_string(slotCount) +
                       " key slotCount: tables not read");
        return false;
    }
    m_deviceDefaults = tables.defaults;
    m_deviceLeds = tables.leds;
    // Built before the lock is taken, so the event threads wait only for the copy.
    const KeyMaps maps = BuildKeyMaps(m_deviceDefaults, m_deviceLeds, slotCount);
    std::lock_guard lock(m_previewLock); // the event threads look slots up
    m_maps = maps;
    m_frameSlots = -1; // the last frame was laid out by the old maps
    return true;
}

// Runs the connecting steps in order: key tables, profile file, onboard record, FinishConnecting.
// The profile has to be loaded before the record is read, because TakeProfileRecord weighs the
// record against the profile's light setting and writes the outcome into that profile. Only an
// unanswered information block stops the sequence; unusable key tables do not.
void CCorvantaKeyboardDevice::OnConnected() {
    OnDevice<DeviceTables>([this] { return ReadKeyTables(); },
                           [this](DeviceTables tables) {
                               if (!tables.read)
                                   return RetryConnect();
                               TakeKeyTables(tables);
                               LoadProfile();
                               ReadProfileRecord([this] { FinishConnecting(); });
                           });
}

// Tries again after three seconds, and OnConnected comes back here for as long as the information
// block stays unanswered. The chain ends if the command collection is closed when the timer fires.
// With `this` as the context object, Qt drops the call if the device object is destroyed first.
void CCorvantaKeyboardDevice::RetryConnect() {
    DebugOut::Line("keyboard information not read: connecting again");
    QTimer::singleShot(kConnectRetryMs, this, [this] {
        if (m_command->IsOpen())
            OnConnected();
    });
}

// Called once the record read has been dealt with, whether or not it brought a record, so a failed
// read does not keep the keyboard from becoming ready.
void CCorvantaKeyboardDevice::FinishConnecting() {
    RefreshPage();
    StartPreviewThread();
    NoteReady();
    if (m_command->IsOpen() && m_info[proto::kInfoLinkState] == 0) {
        m_info[proto::kInfoLinkState] = 1;
        // The block is captured as a copy, so later changes to m_info do not reach this write.
        OnDevice([this, info = m_info] { m_command->WriteDeviceInfo(info.data()); });
    }
    // Sent after the change above, so an open keyboard that reported 0 is announced to the window
    // as 1.
    if (m_mainWindow)
        m_mainWindow->SendMessage(devmsg::kLinkStateHint, m_info[proto::kInfoLinkState]);
}

void CCorvantaKeyboardDevice::OnRefreshRequest() {
    // The exchange clears the flag while reading it, so one reload request leads to one reload
    // even when refreshes follow each other closely.
    if (s_reloadDue.exchange(false)) {
        if (auto* profiles = dynamic_cast<IProfilePanel*>(m_profileItem.data())) {
            profiles->LoadProfileList();
            // The name has to be in place before LoadProfile, which builds the profile's file path
            // from it.
            SetProfileName(profiles->GetCurrentProfileUUID());
        }
        LoadProfile();
    }
    ReadProfileRecord([this] { RefreshPage(); });
}

// --- The onboard profile record ------------------------------------------------------

KeyboardRecord CCorvantaKeyboardDevice::Record() const {
    // Hands out a copy, so WriteProfileRecord can change it and store it again without holding the
    // lock in between.
    std::lock_guard lock(m_recordLock);
    return m_record;
}

// With the command collection closed the stored record stands in and counts as a good read. An
// empty result means the keyboard was asked and did not answer in full.
std::optional<KeyboardRecord> CCorvantaKeyboardDevice::ReadRecordFromDevice() {
    if (!m_command->IsOpen())
        return Record();
    // Only a whole, answered record may replace what the user has: a failed
    // read would otherwise be saved as mode 0, colour 0.
    std::uint8_t index = 0;
    KeyboardRecord read{};
    // One byte gives the current profile's index, and the record lies at index × stride, so index
    // 2 is read two strides in. The || stops at the first failure, so an index that was not read
    // is never used as an offset.
    if (m_command->ReadProfileData(&index, 1, proto::kProfileCurrentIndex) != proto::kResultOk ||
        m_command->ReadProfileData(read.data(), static_cast<int>(read.size()),
                                   index * static_cast<int>(proto::kKeyboardProfileStride)) !=
            proto::kResultOk)
        return std::nullopt;
    return read;
}

void CCorvantaKeyboardDevice::ReadProfileRecord(std::function<void()> then) {
    m_command->SetSynchronised(false);
    // If the count is 7 here and WriteProfileRecord makes it 8 before the answer arrives, the
    // answer is dropped. `then` still runs in that case, so connecting or refreshing can finish.
    const unsigned writes = m_recordWrites;
    OnDevice<std::optional<KeyboardRecord>>(
        [this] { return ReadRecordFromDevice(); },
        [this, then, writes](std::optional<KeyboardRecord> read) {
            // A record written after this read was asked for is newer than what it found.
            if (writes == m_recordWrites)
                TakeProfileRecord(read);
            if (then)
                then();
        });
}

// Settles three cases, and their order matters. A change the keyboard has not taken wins over
// anything read and is sent again; a failed read changes nothing; otherwise the record is taken
// into m_record, the light, m_system and the profile file.
void CCorvantaKeyboardDevice::TakeProfileRecord(const std::optional<KeyboardRecord>& read) {
    if (m_profile.RecordUnsent()) {
        // The keyboard still holds what it had before the user's change.
        DebugOut::Line(
            "keyboard: the profile holds a change the keyboard did not take: sent again");
        WriteProfileRecord();
        return;
    }
    if (!read) {
        DebugOut::Line("profile record not read: the profile is kept as it was");
        return;
    }
    KeyboardRecord rec = *read;
    // Cleared before the record is parsed and stored, since WriteProfileRecord starts from the
    // stored copy.
    rec[record::kAlwaysZero] = 0;
    // The light setting as it was before this record. The custom effect test below needs its mode,
    // which TakeOverLight replaces further down.
    const LightSetting current = GetLightSettingRecord();
    RecordReading reading = ReadRecord(rec, m_lightNames.modes, current, m_system);
    // The keyboard holds a custom effect as the mode it is sent as: which
    // effect it was is the profile's to say.
    if (IsCustomEffect(current.mode) && !reading.modeKept &&
        ModeValueAt(m_lightNames.modes, kKeyboardEffectSentAs) == rec[record::kMode])
        reading.light.mode = current.mode;
    {
        std::lock_guard lock(m_recordLock);
        m_record = rec;
    }
    m_profileIndex = reading.profileIndex;
    // `true` makes custom colour mode fetch its colours from the keyboard instead of loading the
    // profile's.
    TakeOverLight(reading.light, true);
    m_system = reading.system;
    m_profile.WriteSystemSettings(m_system);
    m_profile.WriteLightInfo(reading.light);
    m_profile.SaveDevice();
}

// Lays the current light and system settings over a copy of the stored record, keeps the result as
// m_record and sends it. With the command collection closed m_record still changes, and the
// no-reply result goes both to the profile and to `done`.
void CCorvantaKeyboardDevice::WriteProfileRecord(ResultFn done) {
    // Raised before anything else, so a read still under way finds another count and drops its
    // answer, even when this record cannot be sent.
    ++m_recordWrites;
    KeyboardRecord rec = Record();
    LightSetting light = GetLightSettingRecord();
    if (IsCustomEffect(light.mode))
        light.mode = kKeyboardEffectSentAs; // the program plays the effect, not the keyboard
    WriteRecord(rec, 0, light, m_lightNames.modes, m_system);
    {
        std::lock_guard lock(m_recordLock);
        m_record = rec;
    }
    if (!m_command->IsOpen()) {
        KeepRecordResult(m_profile, proto::kResultNoReply);
        return Answer(done, proto::kResultNoReply);
    }
    // `rec` is captured by value: the job sends this record even if m_record changes before it
    // runs.
    OnDevice<int>(
        [this, rec] {
            m_command->StartConfig();
            const int result =
                m_command->WriteProfileData(rec.data(), static_cast<int>(rec.size()), 0);
            m_command->EndConfig(1);
            return result;
        },
        RecordReported(m_profile, std::move(done)));
}

// --- Light state ----------------------------------------------------------------------

void CCorvantaKeyboardDevice::TakeOverLight(const LightSetting& light, bool fromDevice) {
    // Makes `light` the current setting and restarts the preview only where needed: a new speed or
    // colour within the same mode lets the running effect go on. `fromDevice` decides whether
    // custom colours come from the keyboard or from the profile. m_previewLock and m_effectLock
    // are taken one after the other, never nested.
    bool prepared = false;
    {
        std::lock_guard lock(m_previewLock);
        const std::uint8_t previous = m_previewMode.load();
        m_light = light;
        m_previewMode = light.mode;
        m_previewSpeed = light.speed;
        // Custom colour mode is prepared again even if it is already showing, because `prepared`
        // is also what gets its colours loaded below: a new group comes with an unchanged mode.
        if (light.mode != previous || light.mode == lightmode::kCustomColors) {
            ResetPreviewState();
            PrepareMode(light.mode, m_lightState, m_reactive);
            prepared = true;
        }
    }
    if (prepared) {
        std::lock_guard lock(m_effectLock);
        RestartPlayer(m_player);
    }
    // Stays outside the locked blocks above, since LoadCustomColors takes m_previewLock itself.
    if (prepared && light.mode == lightmode::kCustomColors) {
        if (fromDevice)
            ReadCustomColorsFromDevice();
        else
            LoadCustomColors();
    }
    RequestPreviewPass();
    NoteLightInputs();
}

// Puts the loaded profile's lighting into effect: audio light, main light, overlays, light
// configuration and effect steps. It reads from m_profile, so LoadProfile and RestoreDefaults call
// it after LoadDevice. The lists are read before a lock is taken and moved in under it, which
// keeps file data handling out of the locked part. The result is always 1.
int CCorvantaKeyboardDevice::ApplyLightSettings() {
    KeepAudio(m_profile.ReadAudioLightInfo());
    const std::array<int, 3> audio = AudioWords(m_audio);
    CCorvantaUSBDevice::SetAudioLight(audio[0], audio[1], audio[2]);
    TakeOverLight(m_profile.ReadLightInfo(), false);
    std::vector<LightSetting> list = m_profile.ReadLightList();
    {
        std::lock_guard lock(m_previewLock);
        RestartOverlays(m_overlays, std::move(list));
    }
    RequestPreviewPass();
    if (!m_profile.GetLightConfigPath().empty())
        m_profile.LoadLightConfig(m_profile.GetLightConfigPath());
    std::vector<LightEffectStep> steps = m_profile.ReadLightEffect();
    {
        std::lock_guard lock(m_effectLock);
        m_effectSteps = std::move(steps);
        RestartPlayer(m_player);
    }
    PaintLightButtons();
    return 1;
}

// --- Per-key colours (mode 19) ---------------------------------------------------------

void CCorvantaKeyboardDevice::SendColorGroup(int group, const ColorTable& table, ResultFn done) {
    // Table, group and length are copied into the job, so painting that goes on after this call
    // does not alter what is sent.
    OnDevice<int>(
        [this, table, group, length = ColorTableLength(KeySlotCount())] {
            const int result = m_command->WriteCustomColors(table.data(), length, group,
                                                            static_cast<int>(kColorTableBytes));
            m_command->EndConfig(1);
            // The pause sits inside the job, after EndConfig, so a failure is reported only once
            // 200 ms have passed.
            if (result != proto::kResultOk)
                std::this_thread::sleep_for(kFailedWritePause);
            return result;
        },
        Reported("custom colours", std::move(done)));
}

// Sends the preview's colours to `group`, but only while custom colour mode is showing; otherwise
// `done` gets no reply and nothing is sent. The table is built under m_previewLock, so colours and
// maps belong together, and the lock is released before the job is handed on.
void CCorvantaKeyboardDevice::WriteCustomGroup(int group, ResultFn done) {
    if (m_previewMode.load() != lightmode::kCustomColors || !m_command->IsOpen())
        return Answer(done, proto::kResultNoReply);
    ColorTable table;
    {
        std::lock_guard lock(m_previewLock);
        table = CustomColorTable(m_previewColors, m_maps, KeySlotCount());
    }
    SendColorGroup(group, table, std::move(done));
}

// Unlike WriteCustomGroup, this takes the colours from the profile, lays them out through
// LiveFrame and does not require custom colour mode to be showing.
void CCorvantaKeyboardDevice::WriteScaledCustomGroup(ResultFn done) {
    if (!m_command->IsOpen())
        return Answer(done, proto::kResultNoReply);
    const int group = GetLightSettingRecord().customGroup;
    const std::vector<PerKeyColor> colors = m_profile.ReadProfileColors(group, GetLightCount());
    SendColorGroup(group, LiveFrame(colors, m_maps, KeySlotCount()), std::move(done));
}

// Takes the keyboard's colours for the current group into the preview and the profile, then writes
// the group again from the preview. Group and slot count are fixed when the read is asked for, so
// choosing another group meanwhile does not send the answer to the wrong one.
void CCorvantaKeyboardDevice::ReadCustomColorsFromDevice() {
    const int group = GetLightSettingRecord().customGroup;
    const int slotCount = KeySlotCount();
    OnDevice<std::optional<ColorTable>>(
        [this, group, length = ColorTableLength(slotCount)]() -> std::optional<ColorTable> {
            ColorTable table{};
            if (!m_command->IsOpen() ||
                m_command->ReadCustomColors(table.data(), length, group,
                                            static_cast<int>(kColorTableBytes)) != proto::kResultOk)
                return std::nullopt;
            return table;
        },
        [this, group, slotCount](std::optional<ColorTable> table) {
            if (!table) {
                DebugOut::Line("keyboard: custom colours not read: the profile's are kept");
                return;
            }
            {
                std::lock_guard lock(m_previewLock);
                TakeCustomColorTable(*table, m_maps, slotCount, m_previewColors);
            }
            // The record's reading saved the profile before these came back.
            m_profile.WriteProfileColors(PreviewColors(), group);
            m_profile.SaveDevice();
            WriteCustomGroup(group);
        });
}

// Fills the preview from the profile's current group, shows that group on the panel and sends it.
// Darkening keys without an LED touches the preview alone here; the profile's colours are not
// rewritten.
void CCorvantaKeyboardDevice::LoadCustomColors() {
    const int group = GetLightSettingRecord().customGroup;
    const std::vector<PerKeyColor> colors = m_profile.ReadProfileColors(group, GetLightCount());
    {
        std::lock_guard lock(m_previewLock);
        // The shorter list sets the count: 100 stored colours replace positions 0 to 99, and the
        // positions after them keep what they had.
        std::copy_n(colors.begin(), std::min(colors.size(), m_previewColors.size()),
                    m_previewColors.begin());
        DarkenKeysWithoutLed(m_maps, KeySlotCount(), m_previewColors);
        // Raised after the colours are in place, with release order: a thread that loads the new
        // number with acquire order also sees those colours.
        m_previewVersion.fetch_add(1, std::memory_order_release);
    }
    if (ILightPanel* panel = LightPanel())
        panel->SelectCustomMode(group);
    WriteCustomGroup(group);
}

// Makes `group` the current one in the panel, the light setting, the stored record and the
// profile; no write to the keyboard is asked for here. A group out of range is ignored. The two
// locks are held in turn, and the setting is copied out so that the profile is saved with neither
// held.
void CCorvantaKeyboardDevice::SelectCustomGroup(int group) {
    if (group < 0 || group >= kMaxColorGroups)
        return;
    if (ILightPanel* panel = LightPanel())
        panel->SelectCustomMode(group);
    LightSetting light;
    {
        std::lock_guard lock(m_previewLock);
        m_light.customGroup = static_cast<std::uint8_t>(group);
        light = m_light;
    }
    {
        std::lock_guard lock(m_recordLock);
        m_record[record::kCustomGroup] = static_cast<std::uint8_t>(group);
    }
    m_profile.WriteLightInfo(light);
    m_profile.WriteColorGroupIndex(group);
    m_profile.SaveDevice();
}

// Gives one key the light setting's colour, in custom colour mode only. The preview is changed and
// copied under the lock; the copy goes to the profile, and WriteCustomGroup builds the keyboard's
// table from the preview.
void CCorvantaKeyboardDevice::PaintKey(int position) {
    if (m_previewMode.load() != lightmode::kCustomColors || position < 0 ||
        position >= static_cast<int>(kLightPositions))
        return;
    std::vector<PerKeyColor> colors;
    int group = 0;
    {
        std::lock_guard lock(m_previewLock);
        // The test above uses a fixed limit; this one checks the list's real length, under the
        // lock, before it is indexed.
        if (position >= static_cast<int>(m_previewColors.size()))
            return;
        PerKeyColor& c = m_previewColors[static_cast<std::size_t>(position)];
        c.red = m_light.red;
        c.green = m_light.green;
        c.blue = m_light.blue;
        m_previewVersion.fetch_add(1, std::memory_order_release);
        colors = m_previewColors;
        // Counts only while there is no light panel. A panel's own answer replaces it, and a
        // negative one ends the call before anything is saved or sent.
        group = m_light.customGroup;
    }
    // The group the panel shows is the one painted; with none chosen the key
    // only changes in the picture.
    if (ILightPanel* panel = LightPanel())
        group = panel->GetCustomMode();
    if (group < 0)
        return;
    m_profile.WriteProfileColors(colors, group);
    m_profile.SaveDevice();
    WriteCustomGroup(group);
}

// Paints the keys in one colour and leaves the lamps, from kFirstLamp on, as they were. A negative
// `group` leaves the profile alone, though the preview still changes.
void CCorvantaKeyboardDevice::FillCustomColors(std::uint8_t red, std::uint8_t green,
                                               std::uint8_t blue, int group) {
    std::vector<PerKeyColor> colors;
    {
        std::lock_guard lock(m_previewLock);
        const std::size_t keys =
            std::min<std::size_t>(m_previewColors.size(), kFirstLamp); // keys 0..125
        for (std::size_t p = 0; p < keys; ++p) {
            m_previewColors[p].red = red;
            m_previewColors[p].green = green;
            m_previewColors[p].blue = blue;
        }
        m_previewVersion.fetch_add(1, std::memory_order_release);
        colors = m_previewColors;
    }
    WriteCustomGroup(GetLightSettingRecord().customGroup);
    if (group < 0)
        return;
    m_profile.WriteProfileColors(colors, group);
    m_profile.SaveDevice();
}

// The base class takes the words first, and the profile then gets the setting that came of them.
// SaveDevice is not called here, unlike in SelectCustomGroup.
void CCorvantaKeyboardDevice::SetLightSetting(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2,
                                              std::uint16_t w3) {
    CCorvantaUSBDevice::SetLightSetting(w0, w1, w2, w3);
    m_profile.WriteLightInfo(GetLightSettingRecord());
}

void CCorvantaKeyboardDevice::SetAudioLight(int a, int b, int c) {
    CCorvantaUSBDevice::SetAudioLight(a, b, c);
    KeepAudio(AudioFromWords(a, b, c));
    m_profile.WriteAudioLightInfo(m_audio);
}

// This getter also writes: the base class's values are taken into m_audio and into the profile
// before they are returned.
std::array<int, 3> CCorvantaKeyboardDevice::GetAudioLight() {
    const std::array<int, 3> values = CCorvantaUSBDevice::GetAudioLight();
    KeepAudio(AudioFromWords(values[0], values[1], values[2]));
    m_profile.WriteAudioLightInfo(m_audio);
    return values;
}

// The profile's device slot is 0 for each kind; only the light effect lookup depends on `kind`.
void CCorvantaKeyboardDevice::SetDeviceKind(int kind) {
    CCorvantaUSBDevice::SetDeviceKind(kind);
    m_profile.SetDeviceSlot(0);
    m_profile.SetLightEffectLookup(kind, kKeyboardBuiltInModes);
}

// --- Profile files ---------------------------------------------------------------------

void CCorvantaKeyboardDevice::SetProfileFiles() {
    // Without a data folder only the template path is set. A profile name that IsPlainName refuses
    // is never joined to the folder; a name such as "Game" becomes Game.Json in it.
    const std::filesystem::path folder = DataFolder();
    m_profile.SetDefaultPath(DefaultTemplatePath());
    if (folder.empty())
        return;
    if (paths::IsPlainName(m_profileName + ".Json"))
        m_profile.SetProfilePath(folder / (m_profileName + ".Json"));
    m_profile.SetLightConfigPath(folder / (m_lightConfigName + ".config"));
}

std::string CCorvantaKeyboardDevice::GetProfileName() {
    return FileBaseName(m_profile.GetProfilePath());
}

bool CCorvantaKeyboardDevice::SaveProfile() {
    // Without a profile file the factory template stands in and nothing is due.
    return m_profile.GetProfilePath().empty() || m_profile.SaveDevice();
}

// SetProfileFiles runs first because the test below looks at the path it sets. Keys, lighting and
// system settings are read only after LoadDevice, from the profile it loaded. The result is always
// 1.
int CCorvantaKeyboardDevice::LoadProfile() {
    SetProfileFiles();
    // Until the profile list names a profile, the factory template stands in
    // (read only: nothing is saved without a profile file).
    const bool named = !m_profileName.empty() && !m_profile.GetProfilePath().empty();
    m_profile.LoadDevice(named ? m_profile.GetProfilePath() : DefaultTemplatePath());
    m_assignments = m_profile.ReadKeyList();
    ApplyLightSettings();
    // A profile from elsewhere may hold values the panel does not offer.
    m_system = ClampSettings(m_profile.ReadSystemSettings());
    return 1;
}

// Follows the steps of LoadProfile but loads the template even when a profile is named, then
// saves, so the named profile's file takes on the template's values. SetProfileFiles still has to
// run, as it sets the path that SaveProfile writes to.
void CCorvantaKeyboardDevice::RestoreDefaults() {
    SetProfileFiles();
    m_profile.LoadDevice(DefaultTemplatePath());
    m_assignments = m_profile.ReadKeyList();
    ApplyLightSettings();
    // A profile from elsewhere may hold values the panel does not offer.
    m_system = ClampSettings(m_profile.ReadSystemSettings());
    SaveProfile();
    RefreshPage();
}

// --- Key table and macros --------------------------------------------------------------

void CCorvantaKeyboardDevice::WriteKeyTable(int page, const std::vector<KeyListEntry>& keys,
                                            ResultFn done) {
    if (!m_command->IsOpen())
        return Answer(done, proto::kResultNoReply);
    // The job works on copies of the keys, defaults, slot map and macro count made at the call, so
    // later edits cannot mix into a table being built. Only the slot count is read afresh, and it
    // sets the block size, the table length and the slot limit alike: 104 slots give 312 bytes.
    OnDevice<int>(
        [this, page, keys, defaults = m_deviceDefaults, slotOf = m_maps.slotOf,
         macroCount = MacroCount(DataFolder())] {
            CReportTransport& t = *m_command;
            // The key count as the keyboard says it now.
            std::array<std::uint8_t, proto::kInfoSize> info{};
            if (const int read = t.ReadDeviceInfo(info.data()); read != proto::kResultOk)
                return read;
            const int slotCount = info[proto::kInfoKeyCount];
            // Checked before the count sizes anything: 170 slots make 510 bytes, which still fits
            // a block of 512.
            if (slotCount <= 0 || slotCount > kMaxKeySlots)
                return proto::kResultNoReply;
            if (const int sized = t.SetBlockSize(slotCount * 3); sized != proto::kResultOk)
                return sized;
            const std::vector<std::uint8_t> table =
                AssembleKeyTable(std::span(defaults).first(std::size_t(slotCount) * 3), slotOf,
                                 slotCount, keys, macroCount);
            // The configuration starts only once the table is complete, so the early returns above
            // have none to end.
            t.StartConfig();
            const int result = t.WriteKeyMap(table.data(), page);
            t.EndConfig(1);
            return result;
        },
        Reported("key table", std::move(done)));
}

void CCorvantaKeyboardDevice::WriteKeyTableFromAssignments(ResultFn done) {
    WriteKeyTable(0, m_assignments, std::move(done));
}

// Uses the same keys, slot map and macro folder as WriteKeyTableFromAssignments, so the places in
// this list are the numbers in that table. That holds while KeySlotCount() equals the count the
// keyboard reports at the write.
std::vector<int> CCorvantaKeyboardDevice::GetUsedMacros() {
    return UsedMacros(m_assignments, m_maps.slotOf, KeySlotCount(), MacroCount(DataFolder()));
}

// The order matters: the names are loaded first because their count decides which macros are gone,
// and the assignments are repaired before the captions and the editor are updated. With three
// names left, a key on macro 3 returns to its default while macros 0 to 2 stay. The profile is
// saved only if a key changed.
void CCorvantaKeyboardDevice::OnMacroListChanged() {
    LoadNameLists();
    IKeySetPanel* panel = KeySetPanel();
    if (panel)
        panel->FillMacroList(m_macroNames);
    if (ResetMissingMacros(m_assignments, static_cast<int>(m_macroNames.size()))) {
        m_profile.WriteKeyList(m_assignments);
        m_profile.SaveDevice();
    }
    ShowKeyCaptions(); // macro names are part of the captions
    // The key being edited shows its code against the new list.
    const int selected = GetSelectionValue(0);
    if (panel && panel->IsEditorShown() && selected >= 0 &&
        static_cast<std::size_t>(selected) < m_assignments.size())
        panel->SetEntry(m_assignments[static_cast<std::size_t>(selected)]);
}

// --- Link and power ----------------------------------------------------------------------

bool CCorvantaKeyboardDevice::IsLinkUp() {
    // The && order means the link is queried only on an open wireless connection; a wired keyboard
    // gives false here.
    return m_command->IsOpen() && m_command->IsWireless() && m_command->QueryWirelessLink();
}

void CCorvantaKeyboardDevice::RefreshPowerStatus() {
    // PowerReadDue() is asked only while the command collection is open. After that, a link that
    // is down or a failed read leaves m_power and the view as they were.
    if (!m_command->IsOpen() || !PowerReadDue())
        return;
    using Block = std::array<std::uint8_t, kPowerBlockSize>;
    OnDevice<std::optional<Block>>(
        [this]() -> std::optional<Block> {
            Block block{};
            if (!m_command->QueryWirelessLink() ||
                m_command->ReadPowerStatus(block.data(), kPowerBlockSize, 0) != proto::kResultOk)
                return std::nullopt;
            // Set after the read, which fills the whole block and would overwrite it: 1 for a
            // wireless link, 0 for a wired one.
            block[proto::kPowerOnWireless] = m_command->IsWireless() ? 1 : 0;
            return block;
        },
        [this](std::optional<Block> block) {
            if (!block)
                return;
            std::copy(block->begin(), block->end(), m_power);
            if (auto* view = dynamic_cast<IPowerView*>(m_powerView.data()))
                view->ShowPowerStatus(m_power);
        });
}

} // namespace kx::model
