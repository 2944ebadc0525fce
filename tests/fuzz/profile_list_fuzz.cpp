// libFuzzer entry for a family's profile list ("ProfileList.ini"): the input
// is the list file; it is loaded (a damaged one is replaced by a fresh list),
// then every entry's file path and the naming rules are asked for.
#include "fuzz_support.h"
#include "profile/profile_list.h"

#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const fs::path folder = kx::fuzz::Folder() / "profiles";
    // A small template: a missing list copies it, and a shipped one would only cost time.
    static const fs::path templ = [] {
        const std::uint8_t text[] = R"({"profilename":"t","Device":[]})";
        return kx::fuzz::WriteInput("template.Json", text, sizeof text - 1);
    }();
    std::error_code ec;
    fs::remove_all(folder, ec); // a fresh list from an earlier run must not linger
    fs::create_directories(folder, ec);
    kx::fuzz::WriteInput(fs::path("profiles") / kx::kProfileListFile, data, size);

    kx::ProfileList list(folder, templ, 1);
    list.Load();
    kx::fuzz::Check(list.Count() >= 1 && list.Selected() >= 0 && list.Selected() < list.Count());
    const auto names = list.Names();
    for (int i = 0; i < list.Count(); ++i)
        list.FilePath(i);
    list.CurrentUuid();
    kx::NextProfileName(names);
    if (!names.empty()) {
        kx::CopyProfileName(names, names.front());
        kx::ImportProfileName(names, names.back());
    }
    list.Select(list.Count() - 1);
    return 0;
}
