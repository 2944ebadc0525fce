#include "device/model/base/macro_image.h"

#include "macro/macro_library.h"

#include <algorithm>
#include <climits>
#include <new>

namespace kx::model {
namespace {

using namespace macroimage;

void PutU16(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

} // namespace

std::optional<std::vector<MacroEvents>> LoadListedMacros(const std::filesystem::path& folder,
                                                         const std::vector<int>& indexes) {
    // An empty folder would read "macro.config" from wherever the program runs.
    if (folder.empty())
        return std::nullopt;
    MacroLibrary library(folder);
    library.Load();
    if (library.Count() == 0)
        return std::nullopt;
    std::vector<MacroEvents> macros;
    macros.reserve(indexes.size());
    for (int index : indexes) {
        MacroEvents events;
        // LoadEvents is empty for an index outside the list or a missing file.
        for (const Json::Value& event : library.LoadEvents(index))
            events.push_back(MacroEventFromJson(event));
        macros.push_back(std::move(events));
    }
    return macros;
}

std::size_t MacroImageLength(std::span<const MacroEvents> macros) {
    std::size_t length = kHeaderSize;
    for (const MacroEvents& events : macros)
        length += kOffsetEntrySize + kBlockHeaderSize + kEventSize * events.size();
    return length;
}

std::size_t MacroMemorySize(std::span<const std::uint8_t, proto::kInfoSize> info) {
    return std::size_t{info[proto::kInfoMacroUnits]} * proto::kMacroUnitBytes;
}

int MacroImageOverflow(std::size_t length, std::size_t memory) {
    const std::size_t room = std::min(memory, kMaxLength);
    if (length <= room)
        return 0;
    const std::size_t units = (length - room) / kEventSize + 1;
    return units > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(units);
}

std::optional<std::vector<std::uint8_t>> BuildMacroImage(std::span<const MacroEvents> macros) {
    const std::size_t length = MacroImageLength(macros);
    if (length > kMaxLength)
        return std::nullopt;
    std::vector<std::uint8_t> image;
    try {
        image.assign(length, 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    PutU16(image, kOffMagic, kMagic);
    PutU16(image, kOffLength, length);
    PutU16(image, kOffCount, macros.size());
    std::size_t block = kHeaderSize + kOffsetEntrySize * macros.size();
    for (std::size_t m = 0; m < macros.size(); ++m) {
        PutU16(image, kHeaderSize + kOffsetEntrySize * m, block);
        PutU16(image, block + kBlockOffCount, macros[m].size());
        std::size_t at = block + kBlockHeaderSize;
        for (const MacroEvent& event : macros[m]) {
            const std::array<std::uint8_t, kEventSize> record = MacroDeviceRecord(event);
            std::copy(record.begin(), record.end(), image.begin() + static_cast<long>(at));
            at += kEventSize;
        }
        block = at;
    }
    return image;
}

MacroImage MakeMacroImage(const std::filesystem::path& folder, const std::vector<int>& indexes,
                          std::size_t memory) {
    if (indexes.empty())
        return {};
    const std::optional<std::vector<MacroEvents>> macros = LoadListedMacros(folder, indexes);
    if (!macros)
        return {};
    if (const int overflow = MacroImageOverflow(MacroImageLength(*macros), memory))
        return {overflow, {}};
    std::optional<std::vector<std::uint8_t>> image = BuildMacroImage(*macros);
    if (!image)
        return {kMacroImageNoMemory, {}};
    return {0, std::move(*image)};
}

} // namespace kx::model
