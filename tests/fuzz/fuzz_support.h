// Helpers shared by the fuzz targets: readers that only take a path get the
// input through one file per name in a private folder, rewritten every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kx::fuzz {

// The process's own folder, on /dev/shm when there is one (no disk writes),
// removed at exit.
inline const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        namespace fs = std::filesystem;
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string templ = (base / "kxfuzz.XXXXXX").string();
        if (mkdtemp(templ.data()) == nullptr)
            std::abort();
        return fs::path(templ);
    }();
    static const bool cleanup = [] {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Folder(), ec);
        });
        return true;
    }();
    (void)cleanup;
    return folder;
}

// Writes the bytes to `name` in the folder and answers its path.
inline std::filesystem::path WriteInput(const std::string& name, const std::uint8_t* data,
                                        std::size_t size) {
    const std::filesystem::path file = Folder() / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
}

// Fails the run the way a sanitizer finding does.
inline void Check(bool invariant) {
    if (!invariant)
        __builtin_trap();
}

} // namespace kx::fuzz
