// libFuzzer entry for the macro library. The first byte picks the reader and
// the rest is its file: 0 the list ("macro.config"), 1 a macro's events, 2 a
// macro file to import. Events read are turned into device records, saved and
// read back.
#include "fuzz_support.h"
#include "macro/macro_library.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kGuid = "3F2A9C41-7B1E-4D5A-9E0C-52A1D8B6F301";

const fs::path& LibraryFolder() {
    static const fs::path folder = kx::fuzz::Folder() / "macro";
    return folder;
}

void Fresh(const std::string& list) {
    std::error_code ec;
    fs::remove_all(LibraryFolder(), ec);
    fs::create_directories(LibraryFolder(), ec);
    kx::fuzz::WriteInput("macro/macro.config", reinterpret_cast<const std::uint8_t*>(list.data()),
                         list.size());
}

// Every event read must give a device record, save and read back as many.
void Events(kx::MacroLibrary& library, int index) {
    const std::vector<Json::Value> events = library.LoadEvents(index);
    for (const Json::Value& e : events) {
        kx::MacroDeviceRecord(kx::MacroEventFromJson(e));
        kx::IsValidMacroEvent(e);
    }
    const kx::MacroResult saved = library.SaveEvents(index, events);
    if (saved == kx::MacroResult::Ok)
        kx::fuzz::Check(library.LoadEvents(index).size() == events.size());
}

void List(const std::uint8_t* data, std::size_t size) {
    Fresh(std::string(reinterpret_cast<const char*>(data), size));
    kx::MacroLibrary library(LibraryFolder());
    library.Load();
    for (int i = 0; i < library.Count(); ++i)
        library.MacroFile(i);
    library.Names();
    library.Add();
}

void MacroFile(const std::uint8_t* data, std::size_t size) {
    Fresh(std::string(R"({"MacroInfo":[{"MacroName":"m","Guid":")") + kGuid + "\"}]}");
    kx::fuzz::WriteInput(std::string("macro/") + kGuid + ".mac", data, size);
    kx::MacroLibrary library(LibraryFolder());
    library.Load();
    Events(library, 0);
}

void Import(const std::uint8_t* data, std::size_t size) {
    Fresh(R"({"MacroInfo":[]})");
    const fs::path source = kx::fuzz::WriteInput("import.mac", data, size);
    kx::MacroLibrary library(LibraryFolder());
    library.Load();
    if (library.Import(source) == kx::MacroResult::Ok)
        Events(library, library.Count() - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    switch (data[0] % 3) {
    case 0:
        List(data + 1, size - 1);
        break;
    case 1:
        MacroFile(data + 1, size - 1);
        break;
    default:
        Import(data + 1, size - 1);
        break;
    }
    return 0;
}
