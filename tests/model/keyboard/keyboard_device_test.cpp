// The keyboard page against the emulated keyboard: the connect sequence, the
// maps, the key table, the onboard profile record, events and power status.
#include "model/keyboard/keyboard_page_fixture.h"

#include "firmware/keyboard/keyboard_layout.h"
#include "profile/json_helpers.h"

#include <fstream>

namespace kx::model::test {
namespace {

using emu::DeviceModel;
constexpr int kSlots = emu::kKeyboardSlots; // 126 on the emulated keyboard

// Builds the requests a connect should make, each as command, length and offset. Device info, key
// defaults (three bytes a slot, 378 for 126 slots) and LED indexes (one byte a slot) are read
// between start and end. After that come one byte at offset 0 and the 64 bytes of the current
// profile, so profile 3 would start at 192. The device info is written back last. `chunk` is the
// most one request carries on the link.
std::vector<Request> ConnectRequests(int chunk, int profileIndex = 0) {
    std::vector<Request> r = {{proto::kCmdStartConfig, 0, 0}};
    Chunks(r, proto::kCmdReadDeviceInfo, proto::kInfoSize, chunk);
    Chunks(r, proto::kCmdReadKeyDefaults, kSlots * 3, chunk);
    Chunks(r, proto::kCmdReadLedIndexes, kSlots, chunk);
    r.push_back({proto::kCmdEndConfig, 0, 0});
    r.push_back({proto::kCmdReadProfileData, 1, 0});
    Chunks(r, proto::kCmdReadProfileData, 64, chunk, profileIndex * 64);
    r.push_back({proto::kCmdWriteDeviceInfo, proto::kInfoSize, 0});
    return r;
}

TEST_F(KeyboardPageTest, ConnectReadsTheKeyboardInOrderOnEitherLink) {
    struct Case {
        DeviceModel model;
        int link;
        int chunk;
    };
    // The requests are the same on both links except for the size of the chunks, so one sequence
    // serves both cases.
    for (const Case& c :
         {Case{DeviceModel::Keyboard, proto::kLinkWired, proto::kChunkWired},
          Case{DeviceModel::KeyboardReceiver, proto::kLinkWireless, proto::kChunkWireless}}) {
        auto d = Emulate(c.model);
        ASSERT_TRUE(Attach(d, c.link));
        // The info block is copied before the connect, because the connect itself changes a byte
        // in it.
        const std::vector<std::uint8_t> infoBefore = d.core->Area(emu::MemoryArea::Info);
        m_page->OnConnected();
        Settle();
        EXPECT_EQ(Summary(d.log->Requests()), ConnectRequests(c.chunk)) << "link " << c.link;
        // The link byte is set; every other byte goes back as it was read.
        std::vector<std::uint8_t> expected = infoBefore;
        expected[proto::kInfoLinkState] = 1;
        EXPECT_EQ(d.core->Area(emu::MemoryArea::Info), expected);
        EXPECT_TRUE(m_page->PreviewRunning());
        // The same page serves both cases, so the link is closed and the threads are stopped
        // before the next emulated device takes over.
        m_page->CloseCommand();
        m_page->StopThreads();
    }
}

// The first connect finds the byte 0 and sets it to 1. The second finds it set and must not write,
// so two connects make one write.
TEST_F(KeyboardPageTest, LinkByteIsWrittenOnlyWhileZero) {
    auto d = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(Attach(d));
    m_page->OnConnected();
    Settle();
    m_page->OnConnected();
    Settle();
    int writes = 0;
    for (const Request& r : Summary(d.log->Requests()))
        writes += r.command == proto::kCmdWriteDeviceInfo;
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(d.core->Area(emu::MemoryArea::Info)[proto::kInfoLinkState], 1);
}

// The emulated keyboard scans its switches column by column and chains its
// LEDs in a snake, so neither order is the program's.
TEST_F(KeyboardPageTest, MapsFollowTheKeyboardsOwnOrder) {
    auto d = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(Attach(d));
    m_page->OnConnected();
    Settle();
    struct Case {
        int position;
        int slot; // column * 6 + row on the matrix
        int led;  // row * 21 + column, right to left on odd rows
    };
    // Enter shows both orders: at row 3, column 13 its slot is 13 * 6 + 3 = 81, and since row 3 is
    // odd its LED is counted from the right, 3 * 21 + (20 - 13) = 70. On an even row the column
    // counts as it is, so Q at row 2, column 1 has LED 2 * 21 + 1 = 43. The value 255 means that
    // the position has no slot or no LED here.
    const Case cases[] = {
        {0, 0, 0},      // Escape: row 0, column 0
        {43, 8, 43},    // Q: row 2, column 1
        {75, 81, 70},   // Enter: row 3, column 13
        {108, 41, 119}, // Space: row 5, column 6
        {110, 71, 114}, // Fn: row 5, column 11
        {119, 122, 62}, // keypad +: row 2, column 20
        {16, 120, 20},  // GM key: row 0, column 20
        {102, 10, 85},  // non-US backslash: row 4, column 1
        {104, 23, 122}, // empty positions share the first empty cell: row 5, column 3
        {169, 23, 122}, {120, 255, 255}, // M1: not on this keyboard
        {79, 255, 255},                  // International 4: not on this keyboard
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_page->Maps().slotOf[c.position], c.slot) << "position " << c.position;
        EXPECT_EQ(m_page->Maps().ledOf[c.position], c.led) << "position " << c.position;
    }
    // Every mapped position names a slot whose default is the position's own code.
    const std::vector<std::uint8_t> defaults = d.core->Area(emu::MemoryArea::KeyDefaults);
    int mapped = 0;
    for (std::size_t p = 0; p < kKeyboardPositionCount; ++p) {
        const int slot = m_page->Maps().slotOf[p];
        if (slot == kNoSlot)
            continue;
        ++mapped;
        // A default code takes three bytes, so the code of a slot starts at 3 * slot.
        EXPECT_TRUE(std::equal(kKeyboardDefaultCodes[p].begin(), kKeyboardDefaultCodes[p].end(),
                               defaults.begin() + 3 * slot))
            << "position " << p;
    }
    // Unmapped: M1-M5, the eight Japanese, Korean and Brazilian keys, Right GUI.
    EXPECT_EQ(mapped, 170 - 14);
}

// Writes the list alone, without the macros' own files, which is enough where only the number of
// macros matters. A failed ASSERT_TRUE leaves just this function; the test that called it goes on.
void WriteMacroList(const std::filesystem::path& folder, int count) {
    Json::Value root;
    for (int i = 0; i < count; ++i) {
        root["MacroInfo"][i]["MacroName"] = "macro " + std::to_string(i);
        root["MacroInfo"][i]["Guid"] = "guid-" + std::to_string(i);
    }
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(json::WriteJsonFile(folder / "macro.config", root));
}

// Macros are renumbered from 0 in the order in which the key positions first use them, so only
// used macros take up numbers. The keys set below cover a first use, a shared macro, a second
// macro, a macro that does not exist, a key the keyboard lacks and a plain code.
TEST_F(KeyboardPageTest, KeyTableCompactsMacrosAndSkipsMissingKeys) {
    auto d = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(Attach(d));
    m_page->OnConnected();
    Settle();
    WriteMacroList(DataFolder(), 3);
    std::vector<KeyListEntry> keys = m_page->Assignments();
    ASSERT_EQ(keys.size(), 170u) << "from the default template";
    constexpr int kA = 64, kS = 65, kD = 66, kF = 67, kM1 = 120, kZ = 85;
    keys[kA].current = {0x70, 2, 1};       // macro 2: first in position order -> 0
    keys[kS].current = {0x70, 2, 0};       // the same macro shares its number
    keys[kD].current = {0x71, 0, 0};       // macro 0 -> 1
    keys[kF].current = {0x70, 5, 0};       // no macro 5 among 3: the key's default
    keys[kM1].current = {0x20, 0, 0x04};   // M1 is missing on this keyboard
    keys[kZ].current = {0x20, 0x02, 0x1D}; // a plain reassignment: Shift+Z
    // Clears away the requests of the connect, so that the first and last request checked below
    // belong to the write.
    d.log->Clear();
    m_page->SetAssignments(keys);
    EXPECT_EQ(ResultOf([&](ResultFn f) { m_page->WriteKeyTableFromAssignments(f); }), 1);
    // The place in this list is the compact number and the value is the macro's index: macro 2
    // became 0 and macro 0 became 1.
    EXPECT_EQ(m_page->GetUsedMacros(), (std::vector<int>{2, 0}));

    // The expectation starts from the defaults, so any key not put in below must carry its
    // default. That covers F, whose macro does not exist, and shows that the missing M1 wrote
    // nothing anywhere.
    std::vector<std::uint8_t> expected = d.core->Area(emu::MemoryArea::KeyDefaults);
    auto put = [&](int position, std::vector<std::uint8_t> code) {
        std::copy(code.begin(), code.end(), expected.begin() + 3 * m_page->Maps().slotOf[position]);
    };
    // Only the middle byte changes, from the macro's index to its compact number. The first and
    // last bytes go to the keyboard as they were assigned.
    put(kA, {0x70, 0, 1});
    put(kS, {0x70, 0, 0});
    put(kD, {0x71, 1, 0});
    put(kZ, {0x20, 0x02, 0x1D});
    EXPECT_EQ(d.core->Area(emu::MemoryArea::KeyMap), expected);
    const auto requests = Summary(d.log->Requests());
    ASSERT_FALSE(requests.empty());
    // The device info is read before the configuration bracket opens, and the key map is written
    // inside the bracket.
    EXPECT_EQ(requests.front().command, proto::kCmdReadDeviceInfo);
    EXPECT_EQ(requests[1].command, proto::kCmdStartConfig);
    EXPECT_EQ(requests.back().command, proto::kCmdEndConfig);
}

TEST_F(KeyboardPageTest, KeyTableReportsTheWritesFailure) {
    auto d = Emulate(DeviceModel::Keyboard);
    EXPECT_EQ(ResultOf([&](ResultFn f) { m_page->WriteKeyTableFromAssignments(f); }),
              proto::kResultNoReply)
        << "not open";
    ASSERT_TRUE(Attach(d));
    m_page->OnConnected();
    Settle();
    // From here on the keyboard answers each key map write with a failure, and that result, not a
    // general one, has to reach the caller.
    d.firmware->SetStatusFault(proto::kCmdWriteKeyMap, proto::kStatusFailed);
    d.log->Clear();
    EXPECT_EQ(ResultOf([&](ResultFn f) { m_page->WriteKeyTableFromAssignments(f); }),
              proto::kResultStatusFailed);
    EXPECT_EQ(Summary(d.log->Requests()).back().command, proto::kCmdEndConfig)
        << "the bracket is closed all the same";
    // The fault is still set, so a different result shows that page 1 is refused for its number
    // and not because a write failed.
    EXPECT_EQ(ResultOf([&](ResultFn f) { m_page->WriteKeyTable(1, m_page->Assignments(), f); }),
              proto::kResultBadPage);
}

// One record on the device and what the page should make of it. `bytes` is laid over the record
// the keyboard started with, so a case names only the bytes it is about. `writtenBack` is empty
// when the record returns unchanged apart from its first byte.
struct RecordCase {
    const char* name;
    std::map<int, std::uint8_t> bytes; // on the device record
    std::uint8_t currentMode;          // the page's mode before reading
    LightSetting light;                // mode, brightness, speed, direction, multi, r, g, b
    std::uint16_t sleep, key6, win, w, polling, polling24;
    std::map<int, std::uint8_t> writtenBack; // bytes that differ once written back
};

// Each case goes the whole way round: put the record on the keyboard, let the page read it,
// compare the settings, write it back and compare all 64 bytes. Bytes the page does not understand
// are caught by the last step, since they must survive.
TEST_F(KeyboardPageTest, ProfileRecordMapsEveryFieldBothWays) {
    auto d = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(Attach(d));
    m_page->OnConnected();
    Settle();
    // Sets the fields that are compared below; the remaining fields of the setting keep their
    // defaults and play no part.
    auto light = [](std::uint8_t mode, std::uint8_t b, std::uint8_t s, std::uint8_t dir,
                    std::uint8_t multi, std::uint8_t r, std::uint8_t g, std::uint8_t bl,
                    std::uint8_t zz, std::uint8_t group) {
        LightSetting l;
        l.mode = mode, l.brightness = b, l.speed = s, l.direction = dir, l.multicolor = multi;
        l.red = r, l.green = g, l.blue = bl, l.zzccMode = zz, l.customGroup = group;
        return l;
    };
    // Sleep is a 16-bit value in bytes 34 and 35, low byte first, and the page keeps a number for
    // it: 60 gives 0, 180 gives 1, 0x0708 = 1800 gives 3 and 0xFFFF gives 4. The bytes 0xD2, 0x04
    // make 1234, which matches no known time; it is taken as 4 and so goes back as 0xFFFF. A mode
    // byte without an entry, 200, is kept as it is and not replaced.
    const RecordCase cases[] = {
        {"every field",
         {{1, 7},
          {2, 3},
          {3, 1},
          {4, 1},
          {5, 0},
          {6, 12},
          {7, 34},
          {8, 56},
          {16, 0x33},
          {18, 2},
          {22, 1},
          {34, 180},
          {35, 0},
          {47, 3},
          {54, 1},
          {56, 2},
          {57, 3},
          {58, 1}},
         1,
         light(7, 3, 3, 1, 0, 12, 34, 56, 2, 3),
         1,
         1,
         1,
         1,
         2,
         3,
         {{16, 0}}},
        {"sleep never",
         {{1, 18}, {34, 0xFF}, {35, 0xFF}},
         1,
         light(18, 4, 2, 0, 1, 0xFF, 0x40, 0, 0, 0),
         4,
         0,
         0,
         0,
         1,
         1,
         {}},
        {"sleep unknown",
         {{1, 18}, {34, 0xD2}, {35, 0x04}},
         1,
         light(18, 4, 2, 0, 1, 0xFF, 0x40, 0, 0, 0),
         4,
         0,
         0,
         0,
         1,
         1,
         {{34, 0xFF}, {35, 0xFF}}},
        // A speed byte outside 0..4 means no speed: the page keeps its own and sends it.
        {"sleep 60 and speed outside 0..4",
         {{1, 2}, {3, 9}, {34, 60}, {35, 0}},
         1,
         light(2, 4, 2, 0, 1, 0xFF, 0x40, 0, 0, 0),
         0,
         0,
         0,
         0,
         1,
         1,
         {{3, 2}}},
        {"sleep 1800",
         {{1, 2}, {34, 0x08}, {35, 0x07}},
         1,
         light(2, 4, 2, 0, 1, 0xFF, 0x40, 0, 0, 0),
         3,
         0,
         0,
         0,
         1,
         1,
         {}},
        {"mode FE keeps the music mode",
         {{1, 0xFE}},
         29,
         light(29, 4, 2, 0, 1, 0xFF, 0x40, 0, 0, 0),
         2,
         0,
         0,
         0,
         1,
         1,
         {}},
        {"mode byte no entry has",
         {{1, 200}},
         1,
         light(200, 4, 2, 0, 1, 0xFF, 0x40, 0, 0, 0),
         2,
         0,
         0,
         0,
         1,
         1,
         {}},
    };
    // Taken once before the loop, so that each case starts from the same record and not from what
    // the case before wrote back.
    const std::vector<std::uint8_t> original = d.core->Area(emu::MemoryArea::Profile);
    for (const RecordCase& c : cases) {
        std::vector<std::uint8_t> rec(original.begin(), original.begin() + 64);
        for (const auto& [at, value] : c.bytes)
            rec[at] = value;
        // The bytes go straight into the emulated keyboard's memory without the page's knowledge,
        // so the page can only learn them by reading.
        WriteMemory(*d.core, proto::kCmdWriteProfileData, 0, rec);
        // The page's own mode has to be set first, because mode byte 0xFE means "keep the mode you
        // have" and needs 29 on the page. The other fields stay as they are.
        LightSetting current = m_page->GetLightSetting();
        current.mode = c.currentMode;
        std::uint8_t words[14];
        std::memcpy(words, &current, sizeof words);
        // Puts four of the setting's bytes into one word, lowest byte first, which is the order
        // SetLightSetting takes them apart in. word(8) covers bytes 8 to 11; the last two bytes go
        // separately as a 16-bit value.
        auto word = [&](int i) {
            return std::uint32_t(words[i]) | std::uint32_t(words[i + 1]) << 8 |
                   std::uint32_t(words[i + 2]) << 16 | std::uint32_t(words[i + 3]) << 24;
        };
        m_page->SetLightSetting(word(0), word(4), word(8),
                                std::uint16_t(words[12] | words[13] << 8));

        m_page->OnRefreshRequest();

        Settle();
        const LightSetting got = m_page->GetLightSetting();
        EXPECT_EQ(got.mode, c.light.mode) << c.name;
        EXPECT_EQ(got.brightness, c.light.brightness) << c.name;
        EXPECT_EQ(got.speed, c.light.speed) << c.name;
        EXPECT_EQ(got.direction, c.light.direction) << c.name;
        EXPECT_EQ(got.multicolor, c.light.multicolor) << c.name;
        EXPECT_EQ((std::array{got.red, got.green, got.blue}),
                  (std::array{c.light.red, c.light.green, c.light.blue}))
            << c.name;
        EXPECT_EQ(got.zzccMode, c.light.zzccMode) << c.name;
        EXPECT_EQ(got.customGroup, c.light.customGroup) << c.name;
        const KeyboardSystemSettings& s = m_page->SystemSettings();
        EXPECT_EQ(
            (std::array{s.sleep, s.key6Flag, s.winFlag, s.wFlag, s.pollingRate, s.pollingRate24G}),
            (std::array{c.sleep, c.key6, c.win, c.w, c.polling, c.polling24}))
            << c.name;
        // The preview has to follow the mode just read, not only the stored setting.
        EXPECT_EQ(m_page->PreviewMode(), c.light.mode) << c.name;

        // Written back as onboard record 0: what was read, byte 0 = 0.
        EXPECT_EQ(ResultOf([&](ResultFn f) { m_page->WriteProfileRecord(f); }), 1) << c.name;
        std::vector<std::uint8_t> expected = rec;
        expected[0] = 0;
        // A page in mode 29 writes 0xFE to the record, never the number 29.
        expected[1] = c.currentMode == 29 ? 0xFE : rec[1];
        // These are the bytes the page replaces with its own view, such as speed 9, which goes
        // back as the speed 2 it kept.
        for (const auto& [at, value] : c.writtenBack)
            expected[at] = value;
        const std::vector<std::uint8_t> now = d.core->Area(emu::MemoryArea::Profile);
        EXPECT_EQ(std::vector<std::uint8_t>(now.begin(), now.begin() + 64), expected) << c.name;
    }
}

// A refresh that does not read the whole record changes nothing: not the
// page's lighting, not the record copy (what a save would write).
TEST_F(KeyboardPageTest, RefreshThatReadsNoWholeRecordKeepsTheProfile) {
    using namespace std::chrono_literals;
    auto d = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(Attach(d));
    m_page->OnConnected();
    Settle();
    struct Case {
        const char* what;
        std::function<void()> fault;
    };
    const Case cases[] = {
        // Each reply comes after its request gave up; the next read meets it.
        {"late replies",
         [&] {
             d.firmware->SetReplyDelay(std::chrono::milliseconds(2 * proto::kTimeoutWiredMs + 300));
         }},
        // The keyboard's record changed, but only its first chunk arrives.
        {"second chunk refused",
         [&] {
             // The new lighting is put at the mode byte of the profile in use, found at index *
             // 64, so that the part of the record that does arrive differs from what the page
             // holds. A page that took over half a record would show it here.
             const int base = m_page->Record()[record::kIndex] * 64;
             WriteMemory(*d.core, proto::kCmdWriteProfileData,
                         base + static_cast<int>(record::kMode), {9, 1, 1});
             d.firmware->SetStatusFault(proto::kCmdReadProfileData, proto::kStatusFailed, 2);
         }},
    };
    for (const Case& c : cases) {
        const LightSetting light = m_page->GetLightSettingRecord();
        // A blank setting would be "kept" without proving anything, so the page must have read a
        // real mode first.
        ASSERT_NE(light.mode, 0) << c.what;
        // Both copies are taken before the fault is set, for this case alone.
        const KeyboardRecord record = m_page->Record();
        c.fault();
        m_page->OnRefreshRequest();
        Settle();
        // The fault ends here, so the next case begins on a keyboard that answers normally.
        d.firmware->ClearFaults();
        EXPECT_EQ(m_page->GetLightSettingRecord(), light) << c.what;
        EXPECT_EQ(m_page->Record(), record) << c.what;
        std::this_thread::sleep_for(3 * proto::kTimeoutWiredMs * 1ms); // late replies land
    }
}

// The keyboard claims 171 slots, one more than the 170 positions of the program. The connect must
// stop after the device info, yet still send the end of the configuration it had started.
TEST_F(KeyboardPageTest, UnbelievableKeyCountLeavesTheTablesAndClosesTheBracket) {
    static const emu::KeyboardLayout big = [] {
        emu::KeyboardLayout l;
        l.defaults.assign(171, emu::kEmptyKey);
        l.defaults[0] = {0x20, 0x00, 0x29};
        // The LED indexes are in order and in range, so the count is the only thing wrong with
        // this layout.
        for (int i = 0; i < 171; ++i)
            l.ledOfSlot.push_back(static_cast<std::uint8_t>(i));
        return l;
    }();
    auto d = Emulate(DeviceModel::Keyboard, std::make_shared<emu::KeyboardCore>(big));
    ASSERT_TRUE(Attach(d));
    m_page->OnConnected();
    Settle();
    const auto requests = Summary(d.log->Requests());
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[0].command, proto::kCmdStartConfig);
    EXPECT_EQ(requests[1].command, proto::kCmdReadDeviceInfo);
    EXPECT_EQ(requests[2].command, proto::kCmdEndConfig);
    // Looks through the whole log and not just its start, so that a later attempt to read the
    // tables would be found too.
    for (const Request& r : requests) {
        EXPECT_NE(r.command, proto::kCmdReadKeyDefaults);
        EXPECT_NE(r.command, proto::kCmdReadLedIndexes);
    }
    // With the tables unread, the maps must say that there is no slot and not point to slot 0.
    EXPECT_EQ(m_page->Maps().slotOf[0], kNoSlot);
}

// LED 200 is outside the 126 of this keyboard. Only that one entry is dropped: Escape keeps its
// slot, and the LEDs of other keys are not affected.
TEST_F(KeyboardPageTest, LedIndexOutsideTheKeyCountMeansNoLed) {
    static const emu::KeyboardLayout odd = [] {
        emu::KeyboardLayout l = emu::FullSizeLayout();
        l.ledOfSlot[0] = 200; // Escape's LED
        return l;
    }();
    auto d = Emulate(DeviceModel::Keyboard, std::make_shared<emu::KeyboardCore>(odd));
    ASSERT_TRUE(Attach(d));
    m_page->OnConnected();
    Settle();
    EXPECT_EQ(m_page->Maps().slotOf[0], 0);
    EXPECT_EQ(m_page->Maps().ledOf[0], kNoLed);
    EXPECT_EQ(m_page->Maps().ledOf[43], 43);
}

// --- Events ------------------------------------------------------------------

// Shown, so that the preview animates the picture.
TEST_F(KeyboardPageTest, KeyPressAnimatesThePressedPosition) {
    m_host.show();
    auto d = Emulate(DeviceModel::Keyboard);
    // The profile is chosen before the page connects, so that the connect reads its record and the
    // preview starts in the reactive mode.
    ASSERT_TRUE(d.core->SelectProfile(6, std::nullopt)); // its record asks for reactive mode 7
    ASSERT_TRUE(Attach(d));
    m_page->OnConnected();
    Settle();
    ASSERT_EQ(m_page->PreviewMode(), 7);
    ASSERT_TRUE(AttachEvents(d));
    constexpr int kQ = 43, kQSlot = 8;
    // The event names the slot, not the position. The page has to turn slot 8 into position 43
    // through its map before it can light the key.
    d.firmware->SendEvent(emu::events::KeyPress(kQSlot));
    ASSERT_TRUE(WaitUntil([&] { return m_page->GetPreviewColor(kQ).alpha > 0; }));
    // Any other lit position would mean that the slot was mapped wrongly or used as a position.
    for (int p = 0; p < 170; ++p) {
        if (p != kQ) {
            EXPECT_EQ(m_page->ReactiveLevel(p), 0) << p;
            EXPECT_EQ(m_page->GetPreviewColor(p).alpha, 0) << p;
        }
    }
    // Until the push only the preview buffer has changed; the push carries its colours to the
    // buttons of the picture.
    m_page->PushPreview();
    EXPECT_GT(m_page->LightButton(kQ)->GetLightAlpha(), 0);
    EXPECT_EQ(m_page->LightButton(kQ + 1)->GetLightAlpha(), 0);

    // The fade takes several steps, so the level is waited for and not read at once.
    d.firmware->SendEvent(emu::events::KeyRelease(kQSlot));
    EXPECT_TRUE(WaitUntil([&] { return m_page->ReactiveLevel(kQ) == 0; }))
        << "a released key fades out";
}

// The wave runs on the keyboard itself; its preview only feeds the picture.
TEST_F(KeyboardPageTest, PreviewRestsWhileNobodySeesThePage) {
    m_host.show();
    auto d = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(Attach(d));
    m_page->OnConnected();
    Settle();
    ASSERT_EQ(m_page->PreviewMode(), 1);
    // Compares the buffer with a copy made at the start and gives it 300 ms to change. A false
    // result therefore means that it stood still for all that time.
    auto moving = [this] {
        const std::vector<PerKeyColor> before = m_page->PreviewColors();
        return WaitUntil([&] { return m_page->PreviewColors() != before; }, 300);
    };
    ASSERT_TRUE(moving()) << "the wave runs while the page is seen";
    m_page->SetWindowShown(false);
    m_page->PushPreview();
    // A condition that never holds turns WaitUntil into a plain wait. Without it the last step
    // could still change the buffer and pass for movement.
    WaitUntil([] { return false; }, 50); // a step under way finishes
    EXPECT_FALSE(moving());
    m_page->SetWindowShown(true);
    m_page->PushPreview();
    EXPECT_TRUE(moving()) << "shown again, the picture moves on at once";
}

// The keyboard shows the music modes' frames: they go on whether or not
// anyone sees the page, also when nothing plays and every frame is the same.
TEST_F(KeyboardPageTest, MusicModeFramesGoOnWhileNobodySeesThePage) {
    auto d = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(Attach(d));
    m_page->OnConnected();
    Settle();
    // The mode is stored in the profile first and then applied, so that the page takes it from
    // there as it does for a setting of its own.
    LightSetting s = m_page->GetLightSetting();
    s.mode = 29;
    m_page->Profile().WriteLightInfo(s);
    m_page->ApplyLightSettings();
    m_page->SetWindowShown(false);
    m_page->PushPreview();
    // The music mode must ask for sound input, or its frames would have nothing to follow.
    EXPECT_TRUE(m_page->GetLightInputs().sound);
    const auto frames = [&] { return d.firmware->RequestCount(proto::kCmdStreamLiveColors, true); };
    const std::uint64_t before = frames();
    WaitUntil([] { return false; }, 500);
    // More than 20 frames in 500 ms means one at least every 25 ms on average. Counting requests
    // is necessary because equal frames cannot be told apart by their content.
    EXPECT_GT(frames(), before + 20) << "the silent frames stopped";
    const std::vector<std::uint8_t> first = d.core->Area(emu::MemoryArea::Frame);
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(d.core->Area(emu::MemoryArea::Frame), first) << "silence sends the same frame";
}

TEST_F(KeyboardPageTest, ProfileSwitchRefreshesThePageOnTheUiThread) {
    auto d = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(Attach(d));
    ASSERT_TRUE(AttachEvents(d));
    // The page has not been connected here, so what it knows of the profile afterwards comes from
    // the refresh the event caused.
    const auto code = d.core->SelectProfile(3, 2);
    ASSERT_EQ(code, 0x1123);
    d.firmware->SendEvent(*code);
    ASSERT_TRUE(WaitUntil([&] { return m_page->refreshes > 0; }));
    // The event is read on a thread of its own, but the refresh touches controls. It must
    // therefore be handed to the UI thread, which is the thread running this test.
    EXPECT_EQ(m_page->lastRefreshThread, QThread::currentThread());
    EXPECT_EQ(m_page->ProfileIndex(), 3);
    // The second number given to SelectProfile ends up in the record.
    EXPECT_EQ(m_page->Record()[record::kProfileEventByte], 2);
    // The label counts from 1, so profile index 3 is shown as 4.
    EXPECT_EQ(m_pm.FindControl("keyboard_onboard_profile")->GetText(), "4");
}

TEST_F(KeyboardPageTest, RefreshAndReloadEventsReReadTheDeviceOnTheUiThread) {
    auto d = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(Attach(d));
    m_page->OnConnected();
    Settle();
    ASSERT_EQ(m_page->PreviewMode(), 1);
    ASSERT_TRUE(AttachEvents(d));
    // The connect may have refreshed the page already, so the counter starts again for the events
    // below.
    m_page->refreshes = 0;
    // The returned code is not sent on, so the page still shows the old profile until the refresh
    // event makes it read again.
    d.core->SelectProfile(6, std::nullopt); // switched on the keyboard without telling
    d.firmware->SendEvent(emu::events::kRefresh);
    ASSERT_TRUE(WaitUntil([&] { return m_page->PreviewMode() == 7; }));
    EXPECT_EQ(m_page->ProfileIndex(), 6);
    EXPECT_EQ(m_page->lastRefreshThread, QThread::currentThread());

    // The first event has already raised the counter, so the reload is recognised by a further
    // increase and not by a fixed number.
    const int before = m_page->refreshes;
    d.firmware->SendEvent(emu::events::kReload);
    ASSERT_TRUE(WaitUntil([&] { return m_page->refreshes > before; }));
    // The flag is shared by the class and not held by one page; left set, it would ask for the
    // same reload again.
    EXPECT_FALSE(CCorvantaKeyboardDevice::ReloadDue()) << "the reload was done";
}

TEST_F(KeyboardPageTest, EventThreadsStopWhileTheirReadWaits) {
    auto d = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(AttachEvents(d, kTypeKeyboard));
    ASSERT_TRUE(AttachEvents(d, kTypeKeyboardReceiver));
    EXPECT_TRUE(m_page->EventThreadRunning(kTypeKeyboard));
    EXPECT_TRUE(m_page->EventThreadRunning(kTypeKeyboardReceiver));
    ASSERT_TRUE(AttachEvents(d, kTypeKeyboard)) << "handing a path again restarts it";
    // Both threads are waiting for an event that will not come. Stopping has to end the waiting
    // reads, and the limit of 500 ms shows that it does not sit them out.
    const auto start = std::chrono::steady_clock::now();
    m_page->StopThreads();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_FALSE(m_page->EventThreadRunning(kTypeKeyboard));
    EXPECT_FALSE(m_page->EventThreadRunning(kTypeKeyboardReceiver));
    // Only known interface kinds have a thread; for another number the page reports false and
    // starts nothing.
    EXPECT_FALSE(m_page->SetEventInterface(d.device->NotificationCollection()->Path(), 2))
        << "no such interface kind";
}

// --- Power -----------------------------------------------------------------------

class PowerViewProbe : public ui::CControlUI, public IPowerView {
public:
    // Copies the block, so the test can look at it after the call has returned.
    void ShowPowerStatus(const std::uint8_t (&block)[kPowerBlockSize]) override {
        shown.assign(std::begin(block), std::end(block));
    }
    // Stays empty until a status is shown, so its size also tells whether the view was called.
    std::vector<std::uint8_t> shown;
};

// Each link is tried first with a power view to show the status in, and then with the window
// hidden, where reads are limited. The two links differ in the state byte and in the wireless
// byte, not in the charge.
TEST_F(KeyboardPageTest, PowerStatusOnTheWiredAndTheWirelessLink) {
    struct Case {
        DeviceModel model;
        int link;
        std::uint8_t state, onWireless;
    };
    for (const Case& c : {Case{DeviceModel::Keyboard, proto::kLinkWired, 1, 0},
                          Case{DeviceModel::KeyboardReceiver, proto::kLinkWireless, 2, 1}}) {
        auto d = Emulate(c.model);
        ASSERT_TRUE(Attach(d, c.link));
        PowerViewProbe view;
        m_page->SetPowerView(&view);
        m_page->RefreshPowerStatus();
        Settle();
        ASSERT_EQ(view.shown.size(), 6u) << "link " << c.link;
        EXPECT_EQ(view.shown[proto::kPowerCharge], 87);
        EXPECT_EQ(view.shown[proto::kPowerState], c.state);
        EXPECT_EQ(view.shown[proto::kPowerOnWireless], c.onWireless);

        m_page->SetHasPowerView(true);
        m_page->SetWindowHidden(true);
        // The log is cleared so that it holds only what is read while the window is hidden.
        d.log->Clear();
        m_page->RefreshPowerStatus();
        Settle();
        // The first hidden refresh sets the mark. The second follows well within the minute, so
        // the number of requests must not grow.
        const std::size_t hiddenRead = d.log->Requests().size();
        EXPECT_GT(hiddenRead, 0u) << "a hidden window still hears of a low battery";
        m_page->RefreshPowerStatus();
        Settle();
        EXPECT_EQ(d.log->Requests().size(), hiddenRead)
            << "read at most once a minute while hidden";
        // Undoes the hidden state for the next link, and takes back the pointer to the view before
        // the view goes out of scope at the end of the round.
        m_page->SetWindowHidden(false);
        m_page->SetHasPowerView(false);
        m_page->SetPowerView(nullptr);
        m_page->CloseCommand();
    }
}

TEST_F(KeyboardPageTest, LinkIsUpOnlyOverAnAnsweringReceiver) {
    auto wired = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(Attach(wired));
    EXPECT_FALSE(LinkUp()) << "the cable is no wireless link";
    m_page->CloseCommand();
    auto receiver = Emulate(DeviceModel::KeyboardReceiver);
    ASSERT_TRUE(Attach(receiver, proto::kLinkWireless));
    EXPECT_TRUE(LinkUp());
    // The receiver stays plugged in and open; only the keyboard behind it sleeps. An open device
    // alone is therefore not enough for a link.
    receiver.core->SetAwake(false);
    EXPECT_FALSE(LinkUp());
}

// --- The page ----------------------------------------------------------------------

TEST_F(KeyboardPageTest, EveryKeyOfThePictureIsBoundToItsPosition) {
    int keys = 0;
    for (int p = 0; p < 170; ++p) {
        // The code {0x20, 0, 0} marks a position without a key, and such a position must have no
        // button either.
        const bool exists = kKeyboardDefaultCodes[p] != KeyboardDefaultCode{0x20, 0, 0};
        CDeviceKeyButtonUI* key = m_page->KeyButton(p);
        EXPECT_EQ(key != nullptr, exists) << "position " << p;
        // On the keyboard page a button has the same number as key and as light, so both lookups
        // must give the same button, or none for an empty position.
        EXPECT_EQ(m_page->LightButton(p), key) << "position " << p;
        if (key) {
            ++keys;
            EXPECT_EQ(key->GetLightColor(), 0xFFFFFFu);
            EXPECT_EQ(key->GetLightAlpha(), 255);
            // Position 108 is the space bar, the one key that may go without a caption.
            EXPECT_FALSE(key->GetText().isEmpty() && p != 108) << "caption of " << p;
        }
    }
    EXPECT_EQ(keys, 125);
}

// Once the picture has taken what the window shows beneath it, it paints
// opaquely (nothing beneath is painted again) and looks exactly as before.
TEST_F(KeyboardPageTest, OpaquePictureShowsWhatLiesBeneathIt) {
    m_host.show();
    ui::CControlUI* picture = m_page->GetSelectPanel();
    ASSERT_TRUE(picture);
    ASSERT_TRUE(WaitUntil([&] { return picture->width() > 20; }));
    // The window is grabbed and not the picture alone, since what lies beneath the picture belongs
    // to the comparison. The area is therefore given in the window's coordinates.
    const QRect area(picture->mapTo(&m_host, QPoint(0, 0)), picture->size());
    ASSERT_FALSE(picture->testAttribute(Qt::WA_OpaquePaintEvent));
    // This image must be taken before the picture turns opaque, as the reference for how the
    // layers look together.
    const QImage layered = m_host.grab(area).toImage();
    QImage opaque;
    // Each grab makes the picture paint, and the paints are what bring it to the opaque state, so
    // the grab belongs inside the condition.
    ASSERT_TRUE(WaitUntil([&] {
        opaque = m_host.grab(area).toImage();
        return picture->testAttribute(Qt::WA_OpaquePaintEvent);
    }));
    // The image from the loop may have been painted just before the attribute was set. This one is
    // certainly painted opaquely.
    opaque = m_host.grab(area).toImage();
    EXPECT_EQ(opaque, layered);
    // After a resize the stored backdrop no longer fits, so the picture must give up opaque
    // painting until it has a new one.
    m_host.resize(m_host.width() + 40, m_host.height());
    EXPECT_TRUE(WaitUntil([&] {
        m_host.grab(area);
        return !picture->testAttribute(Qt::WA_OpaquePaintEvent);
    })) << "a new size takes the backdrop again";
}

// The picture draws its keys from layers kept between paints: each change of
// a key's light or look must show on the next paint, never an older one.
TEST_F(KeyboardPageTest, PictureShowsEveryChangeOfAKeysLightAndLook) {
    m_host.show();
    ui::CControlUI* picture = m_page->GetSelectPanel();
    CDeviceKeyButtonUI* key = m_page->KeyButton(0);
    ASSERT_TRUE(picture && key);
    ASSERT_TRUE(WaitUntil([&] { return key->width() > 20; }));
    // The key is compared by its own rectangle, so changes elsewhere in the picture cannot decide
    // a check.
    const QRect at = key->geometry();
    const QPoint middle = at.center();
    auto shot = [&] { return picture->grab().toImage(); };
    // Whether some pixel of the key is strongly of one channel (the light's bar).
    auto lit = [&](const QImage& image, int (*channel)(QRgb)) {
        for (int y = at.top(); y <= at.bottom(); ++y)
            for (int x = at.left(); x <= at.right(); ++x) {
                const QRgb c = image.pixel(x, y);
                // The channel must be above 200 and the other two together below 80. Pure red
                // passes with 255 and 0; white fails, because its other channels add up to 510.
                if (channel(c) > 200 && qRed(c) + qGreen(c) + qBlue(c) - channel(c) < 80)
                    return true;
            }
        return false;
    };

    key->SetLight(0x0000FF, 255, true); // red
    const QImage red = shot();
    // The light word holds red, blue and green from the lowest byte up, so 0xFF0000 is green here
    // and not red.
    key->SetLight(0xFF0000, 255, true); // green
    const QImage green = shot();
    EXPECT_TRUE(lit(red, qRed));
    EXPECT_FALSE(lit(red, qGreen));
    EXPECT_TRUE(lit(green, qGreen));
    EXPECT_FALSE(lit(green, qRed));
    key->SetLight(0xFF0000, 255, false);
    EXPECT_FALSE(lit(shot(), qGreen)) << "an unlit key shows no light";

    // Taken with the light off, so that only the new caption can make the next picture differ.
    const QImage before = shot();
    key->SetText(QStringLiteral("WWW"));
    const QImage retexted = shot();
    EXPECT_NE(retexted.copy(QRect(at.topLeft(), at.size())),
              before.copy(QRect(at.topLeft(), at.size())));
    key->SetEnabled(false);
    EXPECT_NE(shot().pixel(middle), retexted.pixel(middle)) << "a disabled key looks so";
    // Going back to an earlier look must give exactly the earlier pixels; a layer left over from
    // the disabled look would show.
    key->SetEnabled(true);
    EXPECT_EQ(shot().copy(QRect(at.topLeft(), at.size())),
              retexted.copy(QRect(at.topLeft(), at.size())));
    // Hiding is checked apart from disabling, because a key kept in a layer could remain visible
    // after its control has gone.
    key->setVisible(false);
    EXPECT_NE(shot().copy(QRect(at.topLeft(), at.size())),
              retexted.copy(QRect(at.topLeft(), at.size())))
        << "a hidden key leaves the picture";
    key->setVisible(true);
    EXPECT_EQ(shot().copy(QRect(at.topLeft(), at.size())),
              retexted.copy(QRect(at.topLeft(), at.size())));
}

// Position 110 is the Fn key. It is locked on tab 2 only, and leaving that tab has to free it
// again.
TEST_F(KeyboardPageTest, FnKeyIsLockedOnTheKeyAssignmentTab) {
    CDeviceKeyButtonUI* fn = m_page->KeyButton(110);
    ASSERT_NE(fn, nullptr);
    m_page->SelectFunctionTab(2);
    EXPECT_FALSE(fn->IsEnabled());
    m_page->SelectFunctionTab(1);
    EXPECT_TRUE(fn->IsEnabled());
}

TEST_F(KeyboardPageTest, MacroListChangeResetsKeysOfVanishedMacros) {
    // With two macros the valid indexes are 0 and 1.
    WriteMacroList(DataFolder(), 2);
    m_page->LoadProfile();
    Settle();
    std::vector<KeyListEntry> keys = m_page->Assignments();
    keys[64].current = {0x70, 1, 0};
    keys[65].current = {0x70, 3, 0};
    m_page->SetAssignments(keys);
    // Macro 1 still exists, so its key keeps the code unchanged. Macro 3 does not, and its key
    // returns to its own default code instead of being left empty.
    m_page->OnMacroListChanged();
    EXPECT_EQ(m_page->Assignments()[64].current, (KeyCode{0x70, 1, 0}));
    EXPECT_EQ(m_page->Assignments()[65].current, keys[65].defaultCode);
}

} // namespace
} // namespace kx::model::test
