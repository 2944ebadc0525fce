// The keyboard's macro download against the emulated keyboard: what lands in
// its macro memory, what is refused before anything is sent, and a write the
// keyboard does not take.
#include "model/base/macro_library_files.h"
#include "model/keyboard/keyboard_page_fixture.h"

#include <algorithm>

namespace kx::model::test {
namespace {

using emu::DeviceModel;
using Bytes = std::vector<std::uint8_t>;

int CountOf(const std::vector<Request>& requests, std::uint8_t command) {
    return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                          [&](const Request& r) { return r.command == command; }));
}

TEST_F(KeyboardPageTest, DownloadedImageLandsInMacroMemoryOnEitherLink) {
    struct Case {
        DeviceModel model;
        int link;
        int chunk;
    };
    for (const Case& c :
         {Case{DeviceModel::Keyboard, proto::kLinkWired, proto::kChunkWired},
          Case{DeviceModel::KeyboardReceiver, proto::kLinkWireless, proto::kChunkWireless}}) {
        auto d = Emulate(c.model);
        ASSERT_TRUE(Attach(d, c.link));
        m_page->OnConnected();
        Settle();
        // Macro 1 is listed but on no key: it stays out of the image.
        WriteMacroLibrary(DataFolder(), {{{{9, 0x02, "down", "15"}, {9, 0x02, "up", "0"}}},
                                         MacroOfEvents(15),
                                         {{{1, 0x04, "down", "20"}}}});
        std::vector<KeyListEntry> keys = m_page->Assignments();
        constexpr int kA = 64, kD = 66;
        keys[kA].current = {0x70, 2, 0}; // first used: compact number 0
        keys[kD].current = {0x71, 0, 0}; // compact number 1
        m_page->SetAssignments(keys);
        const std::vector<int> used = m_page->GetUsedMacros();
        ASSERT_EQ(used, (std::vector<int>{2, 0}));
        d.log->Clear();

        EXPECT_EQ(ResultOf([&](ResultFn f) { m_page->DownloadMacros(used, f); }), 0);
        Bytes image = {0xAA, 0x55, 0x28, 0x00, 0x02, 0x00};
        image.resize(16, 0); // the reserved header bytes
        for (const Bytes& part : {
                 Bytes{0x14, 0x00, 0x1C, 0x00},                                    // offsets
                 Bytes{0x01, 0x00, 0x00, 0x00, 0x14, 0x00, 0x81, 0x04},            // macro 2
                 Bytes{0x02, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x89, 0x02, 0x00, 0x00, //
                       0x09, 0x02},                                                // macro 0
             })
            image.insert(image.end(), part.begin(), part.end());
        Bytes expected(emu::kMacroUnits * proto::kMacroUnitBytes, 0);
        std::copy(image.begin(), image.end(), expected.begin());
        EXPECT_EQ(d.core->Area(emu::MemoryArea::Macro), expected) << "link " << c.link;

        std::vector<Request> requests;
        Chunks(requests, proto::kCmdReadDeviceInfo, proto::kInfoSize, c.chunk);
        requests.push_back({proto::kCmdStartConfig, 0, 0});
        Chunks(requests, proto::kCmdWriteMacroData, static_cast<int>(image.size()), c.chunk);
        requests.push_back({proto::kCmdEndConfig, 0, 0});
        EXPECT_EQ(Summary(d.log->Requests()), requests) << "link " << c.link;
        m_page->CloseCommand();
        m_page->StopThreads();
    }
}

TEST_F(KeyboardPageTest, DownloadSendsOnlyWhatFitsTheMacroMemory) {
    // Two macros: 16 + 12 + 4 × events bytes, against 2 × 128 bytes of memory.
    struct Case {
        const char* name;
        std::vector<int> events; // per macro; empty: no "macro.config"
        std::vector<int> used;
        int expected;
        int imageLength; // 0: nothing sent
    };
    const Case cases[] = {
        {"260 bytes", {29, 29}, {0, 1}, 2, 0},   {"exactly 256 bytes", {29, 28}, {0, 1}, 0, 256},
        {"252 bytes", {28, 28}, {0, 1}, 0, 252}, {"no macro used", {29, 28}, {}, 0, 0},
        {"no macro list", {}, {0, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        auto d = Emulate(DeviceModel::Keyboard);
        d.core->SetMacroUnits(2);
        ASSERT_TRUE(Attach(d));
        std::filesystem::remove(DataFolder() / "macro.config");
        std::vector<StoredMacro> library;
        for (int n : c.events)
            library.push_back(MacroOfEvents(n));
        if (!library.empty())
            WriteMacroLibrary(DataFolder(), library);

        EXPECT_EQ(ResultOf([&](ResultFn f) { m_page->DownloadMacros(c.used, f); }), c.expected)
            << c.name;
        EXPECT_EQ(m_page->DeviceInfo()[proto::kInfoMacroUnits], 2) << c.name << ": info read";
        const std::vector<Request> requests = Summary(d.log->Requests());
        const Bytes memory = d.core->Area(emu::MemoryArea::Macro);
        ASSERT_EQ(memory.size(), 256u);
        if (c.imageLength == 0) {
            EXPECT_EQ(CountOf(requests, proto::kCmdStartConfig), 0) << c.name;
            EXPECT_EQ(CountOf(requests, proto::kCmdWriteMacroData), 0) << c.name;
            EXPECT_EQ(memory, Bytes(256, 0)) << c.name;
        } else {
            const int chunks = (c.imageLength + proto::kChunkWired - 1) / proto::kChunkWired;
            EXPECT_EQ(CountOf(requests, proto::kCmdWriteMacroData), chunks) << c.name;
            EXPECT_EQ(requests.back().command, proto::kCmdEndConfig) << c.name;
            EXPECT_EQ((Bytes(memory.begin(), memory.begin() + 4)),
                      (Bytes{0xAA, 0x55, static_cast<std::uint8_t>(c.imageLength),
                             static_cast<std::uint8_t>(c.imageLength >> 8)}))
                << c.name;
            // The last event of the second macro ends the image.
            const int last = c.events[1] - 1;
            const std::uint8_t tail[] = {static_cast<std::uint8_t>(10 + last), 0x00,
                                         static_cast<std::uint8_t>(last % 2 ? 0x0A : 0x8A),
                                         static_cast<std::uint8_t>(0x04 + last % 26)};
            EXPECT_TRUE(
                std::equal(std::begin(tail), std::end(tail), memory.begin() + c.imageLength - 4))
                << c.name;
            EXPECT_TRUE(std::all_of(memory.begin() + c.imageLength, memory.end(),
                                    [](std::uint8_t b) { return b == 0; }))
                << c.name;
        }
        m_page->CloseCommand();
    }
}

TEST_F(KeyboardPageTest, DownloadReportsAWriteTheKeyboardDidNotTake) {
    struct Case {
        const char* name;
        std::uint8_t status;
        int skip; // chunks taken before the failing one
    };
    const Case cases[] = {
        {"first chunk failed", proto::kStatusFailed, 0},
        {"second chunk rejected", proto::kStatusRejected, 1},
    };
    for (const Case& c : cases) {
        auto d = Emulate(DeviceModel::Keyboard);
        ASSERT_TRUE(Attach(d));
        WriteMacroLibrary(DataFolder(), {MacroOfEvents(40)}); // 182 bytes: four chunks
        d.firmware->SetStatusFault(proto::kCmdWriteMacroData, c.status, c.skip);

        EXPECT_EQ(ResultOf([&](ResultFn f) { m_page->DownloadMacros({0}, f); }),
                  kMacroDownloadFailed)
            << c.name;
        const std::vector<Request> requests = Summary(d.log->Requests());
        EXPECT_EQ(CountOf(requests, proto::kCmdWriteMacroData), c.skip + 1)
            << c.name << ": no chunk after the failed one";
        EXPECT_EQ(requests.back().command, proto::kCmdEndConfig)
            << c.name << ": the bracket is closed all the same";
        m_page->CloseCommand();
    }
}

} // namespace
} // namespace kx::model::test
