// libFuzzer entry for the profile reader: arbitrary bytes as a profile file,
// read by every family's profile data, then written back in memory and
// serialised; also the light name lists and the string helpers.
#include "profile/default_light_names.h"
#include "profile/headset_profile_data.h"
#include "profile/json_helpers.h"
#include "profile/keyboard_profile_data.h"
#include "profile/mouse_profile_data.h"
#include "profile/text_utils.h"
#include "profile/timestamp_name.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

// The path is built once per process and then reused, so each run overwrites the same file instead
// of leaving a new one behind.
fs::path InputFile() {
    static const fs::path file = [] {
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string templ = (base / "kxfuzz.XXXXXX").string();
        // mkdtemp replaces the six X characters inside templ itself, so templ holds the real
        // folder name only after this call succeeds.
        if (mkdtemp(templ.data()) == nullptr) {
            std::abort();
        }
        // Static so that the exit handler, which cannot capture, can still name it. It is
        // constructed before the handler is registered, so the handler runs before it is
        // destroyed.
        static const fs::path folder = templ;
        std::atexit([] {
            std::error_code ec;
            // The error_code overload reports a failed removal through ec instead of throwing a
            // filesystem_error during exit.
            fs::remove_all(folder, ec);
        });
        return folder / "2021_03_07_14_05_09_042.Json";
    }();
    return file;
}

// Expects LoadDevice to have been called on data. Values go back as they were read, so the writers
// also meet whatever odd values the input produced.
void ReadCommon(kx::CBasicProfiledata& data) {
    kx::LightSetting light = data.ReadLightInfo();
    data.WriteLightInfo(light);
    data.WriteAudioLightInfo(data.ReadAudioLightInfo());
    data.ReadLightList();
    data.WriteKeyList(data.ReadKeyList());
}

void Keyboard(const fs::path& file) {
    kx::CKeyboardProfiledata data;
    data.LoadDevice(file);
    ReadCommon(data);
    data.WriteSystemSettings(data.ReadSystemSettings());
    // The index comes from the input and is passed on unchecked, so the colour calls must cope
    // with any value the reader returns.
    int group = data.ReadColorGroupIndex();
    auto colors = data.ReadProfileColors(group, 8);
    data.WriteProfileColors(colors, group);
    data.WriteColorGroupIndex(group);
    // The same bytes as a light configuration.
    kx::LightSetting light = data.ReadLightInfo();
    data.LoadLightConfig(file);
    // The remainders keep the lookup below 4 and below 32: customGroup 7 becomes 3 and oldMode 40
    // becomes 8.
    data.SetLightEffectLookup(light.customGroup % 4, light.oldMode % 32);
    data.ReadLightEffect();
    (void)kx::json::StyledText(data.ActiveDocument());
}

void Mouse(const fs::path& file) {
    kx::CMouseProfiledata data;
    data.LoadDevice(file);
    ReadCommon(data);
    data.WriteDpiStages(data.ReadDpiStages());
    data.SetActiveDpiStage(data.GetActiveDpiStage());
    data.WriteSystemSettings(data.ReadSystemSettings());
    data.ReadCorrections();
    (void)kx::json::StyledText(data.ActiveDocument());
}

void Headset(const fs::path& file) {
    kx::CDi6533Profiledata data;
    data.LoadDevice(file);
    ReadCommon(data);
    kx::HeadsetSystemSettings settings = data.ReadHeadsetSettings();
    data.WriteHeadsetSettings(settings);
    data.WriteEqPreset(settings.eqType, data.ReadEqPreset(settings.eqType));
    data.WriteCustomEq(settings.customEqSelectIndex,
                       data.ReadCustomEq(settings.customEqSelectIndex));
    data.WriteCustomEqNames(data.ReadCustomEqNames());
    // Runs after the custom equaliser writes, so the removal works on entries they may have just
    // changed.
    data.RemoveCustomEq(settings.magicType);
    (void)kx::json::StyledText(data.ActiveDocument());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    kx::Utf8FromUtf16(kx::Utf16FromUtf8(text));
    kx::Utf8FromWide(kx::WideFromUtf8(text));
    kx::SplitIndexedName(text);
    kx::IsIdentifierName(text);

    const fs::path file = InputFile();
    {
        // The inner scope closes the stream, which flushes the bytes to disk before the profile
        // classes open the file.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    // No template is set, so a file without a device entry is never rewritten.
    Keyboard(file);
    Mouse(file);
    Headset(file);

    Json::Value root = kx::json::ParseJsonText(text);
    // The program's styled writer must match jsoncpp's byte for byte.
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    builder["commentStyle"] = "None";
    builder["emitUTF8"] = true;
    // writeString ends without a line break, hence the added one. A mismatch aborts, which
    // libFuzzer records as a crash.
    if (kx::json::StyledText(root) != Json::writeString(builder, root) + "\n") {
        std::abort();
    }
    // Each kind from 0 to 3 starts with empty lists, so nothing carries over from the kind before.
    for (int kind = 0; kind < 4; ++kind) {
        kx::LightNameLists lists;
        kx::LoadLightNames(root, kind, lists);
    }
    return 0;
}
