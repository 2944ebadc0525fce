#include "device/model/mouse/shoot_image.h"

#include "device/model/base/macro_image.h"
#include "device/protocol/shoot_defs.h"
#include "macro/macro_event.h"
#include "profile/shoot_data.h"

namespace kx::model {
namespace {

namespace sd = proto::shoot;

// The shoot image is a macro memory image with one block per gun.
static_assert(sd::kMagic == macroimage::kMagic && sd::kHeaderSize == macroimage::kHeaderSize &&
              sd::kOffsetEntrySize == macroimage::kOffsetEntrySize &&
              sd::kBlockHeaderSize == macroimage::kBlockHeaderSize &&
              sd::kEventSize == macroimage::kEventSize);
static_assert(sd::kMemorySize <= macroimage::kMaxLength);

} // namespace

ShootImage MakeShootImage(const std::filesystem::path& folder) {
    std::vector<MacroEvents> guns(sd::kGuns);
    for (int gun = 0; gun < sd::kGuns; ++gun) {
        const shoot::ShootFile file =
            folder.empty() ? shoot::ShootFile{}
                           : shoot::ReadShootFile(folder / shoot::ShootFileName(gun));
        if (file.status == shoot::ShootFileStatus::NoValue)
            continue;
        if (file.status != shoot::ShootFileStatus::Ok)
            return {ShootImageResult::BadPattern, gun, {}};
        for (const Json::Value& event : file.root["Events"])
            guns[static_cast<std::size_t>(gun)].push_back(MacroEventFromJson(event));
    }
    std::optional<std::vector<std::uint8_t>> image = BuildMacroImage(guns);
    if (!image)
        return {ShootImageResult::NoMemory, -1, {}};
    return {ShootImageResult::Ok, -1, std::move(*image)};
}

} // namespace kx::model
