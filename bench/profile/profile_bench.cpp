// Load and save of a full keyboard profile (170 keys, the shipped colour
// groups), as a device does on connect and after each accepted change.
// Target: load + save under 5 ms.
#include "device/model/keyboard/keyboard_default_codes.h"
#include "profile/json_helpers.h"
#include "profile/keyboard_profile_data.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Number of key positions passed to ReadProfileColors, so a colour read covers the whole keyboard.
constexpr int kPositions = static_cast<int>(kx::kKeyboardPositionCount);

// Owns a fresh temporary directory for one fixture. If mkdtemp fails, path_ stays empty.
class ProfileFolder {
public:
    ProfileFolder() {
        // mkdtemp overwrites the XXXXXX in place, which is why the template is a mutable string
        // and is copied to path_ after the call.
        std::string templ = (fs::temp_directory_path() / "kxbench.XXXXXX").string();
        if (mkdtemp(templ.data()) != nullptr) {
            path_ = templ;
        }
    }
    ~ProfileFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

fs::path TemplatePath() {
    return fs::path(KX_SOURCE_DIR) / "DefaultData" / "keyboard.Json";
}

// Everything the keyboard reads from its profile when it loads one.
void ReadAllSections(kx::CKeyboardProfiledata& data) {
    // DoNotOptimize keeps the compiler from dropping reads whose results are not used otherwise.
    benchmark::DoNotOptimize(data.ReadLightInfo());
    benchmark::DoNotOptimize(data.ReadAudioLightInfo());
    benchmark::DoNotOptimize(data.ReadLightList());
    benchmark::DoNotOptimize(data.ReadKeyList());
    benchmark::DoNotOptimize(data.ReadSystemSettings());
    // The colour read depends on the group stored in the profile, so the index has to be read
    // first.
    int group = data.ReadColorGroupIndex();
    benchmark::DoNotOptimize(data.ReadProfileColors(group, kPositions));
}

// Setup shared by the file-based benchmarks. It is built before their timing loops, so creating
// the profile is not timed. The folder is declared first and so is destroyed last, after data.
struct Fixture {
    ProfileFolder folder;
    kx::CKeyboardProfiledata data;
    fs::path profile;
    bool ready = false;

    Fixture() {
        profile = folder.Path() / "2021_03_07_14_05_09_042.Json";
        data.SetDefaultPath(TemplatePath());
        data.SetProfilePath(profile);
        data.LoadDevice(profile); // created from the template
        // The folder is new and holds no profile yet, so the first load must report Created. Any
        // other result means the template could not be used, and the benchmarks skip.
        ready = data.LastLoadResult() == kx::LoadResult::Created;
    }
};

void BM_LoadKeyboardProfile(benchmark::State& state) {
    Fixture f;
    if (!f.ready) {
        state.SkipWithError("template not found");
        return;
    }
    for (auto _ : state) {
        // The file exists since the fixture was built, so these loads read it instead of creating
        // it.
        f.data.LoadDevice(f.profile);
        ReadAllSections(f.data);
    }
    // Iterations times file size lets the library report a byte rate beside the time.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(f.profile)));
}
BENCHMARK(BM_LoadKeyboardProfile)->Unit(benchmark::kMillisecond);

void BM_SaveKeyboardProfile(benchmark::State& state) {
    Fixture f;
    if (!f.ready) {
        state.SkipWithError("template not found");
        return;
    }
    // Both lists are read once outside the loop, so the timing covers writing and saving. Index 42
    // below needs at least 43 entries in each.
    std::vector<kx::KeyListEntry> keys = f.data.ReadKeyList();
    std::vector<kx::PerKeyColor> colors = f.data.ReadProfileColors(0, kPositions);
    std::uint8_t shade = 0;
    for (auto _ : state) {
        // One accepted change: a key and a colour, then the save.
        keys[42].current.value2 = ++shade;
        // The 8-bit shade runs 1, 2, ... 255, 0, so each save carries a value different from the
        // one before.
        colors[42].red = shade;
        f.data.WriteKeyList(keys);
        f.data.WriteProfileColors(colors, 0);
        if (!f.data.SaveDevice()) {
            // SkipWithError does not leave the loop by itself, so the break has to follow.
            state.SkipWithError("save failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveKeyboardProfile)->Unit(benchmark::kMillisecond);

void BM_LoadAndSaveKeyboardProfile(benchmark::State& state) {
    Fixture f;
    if (!f.ready) {
        state.SkipWithError("template not found");
        return;
    }
    // Sums the rounds by hand, because the counters below need the mean in milliseconds as a plain
    // number.
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        f.data.LoadDevice(f.profile);
        ReadAllSections(f.data);
        if (!f.data.SaveDevice()) {
            state.SkipWithError("save failed");
            break;
        }
        // Reached after a successful save, so a failed round adds nothing to the sum.
        total += std::chrono::steady_clock::now() - start;
    }
    // Guards the division when no iteration ran. A mean of 4 ms gives a ratio of 0.8; above 1 the
    // target is missed.
    if (state.iterations() > 0) {
        double ms = std::chrono::duration<double, std::milli>(total).count() /
                    static_cast<double>(state.iterations());
        state.counters["ms_per_load_save"] = ms;
        state.counters["ratio_to_5ms_target"] = ms / 5.0;
    }
}
BENCHMARK(BM_LoadAndSaveKeyboardProfile)->Unit(benchmark::kMillisecond);

// The parts of a save without the file system, to tell where time goes.
void BM_ParseKeyboardProfileText(benchmark::State& state) {
    // Read once before the loop, so that parsing alone is timed.
    std::string text = kx::json::ReadFileBytes(TemplatePath()).bytes;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kx::json::ParseJsonText(text));
    }
}
BENCHMARK(BM_ParseKeyboardProfileText)->Unit(benchmark::kMillisecond);

void BM_StyleKeyboardProfileText(benchmark::State& state) {
    // The tree is parsed up front and reused, so the loop times just the writing of text.
    Json::Value root = kx::json::ParseJsonFile(TemplatePath());
    for (auto _ : state) {
        benchmark::DoNotOptimize(kx::json::StyledText(root));
    }
}
BENCHMARK(BM_StyleKeyboardProfileText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
