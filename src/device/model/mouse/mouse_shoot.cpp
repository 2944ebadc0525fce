// The mouse's recoil patterns: the page's pattern panel and the download of
// the four patterns into the mouse's shoot memory.
#include "device/model/mouse/corvanta_mouse_device.h"
#include "device/model/mouse/shoot_image.h"
#include "device/model/mouse/shoot_panel.h"
#include "platform/app_paths.h"

namespace kx::model {

// The cast yields null both when no item has that name and when the item is not a shoot panel, and
// the page then goes on without one. Both folders are set before InitShootPanel, and the first gun
// and bullet are selected after it.
void CCorvantaMouseDevice::BuildShootPanel() {
    m_shootItem = Find(QString::fromLatin1(kShootPanelName));
    auto* panel = dynamic_cast<IShootPanel*>(m_shootItem.data());
    if (!panel)
        return;
    panel->SetShootFolder(DataFolder());
    panel->SetShootDefaultFolder(paths::DefaultDataFolder());
    panel->InitShootPanel();
    panel->SelectGun(0);
    panel->SelectBullet(0);
}

void CCorvantaMouseDevice::DownloadShootData(ResultFn done) {
    // The folder is captured when the download is requested, so the job does not read it from the
    // page later.
    OnDevice<int>(
        [this, folder = DataFolder()] {
            CReportTransport& t = *m_command;
            std::array<std::uint8_t, proto::kInfoSize> info{};
            if (!LinkReady() || t.ReadDeviceInfo(info.data()) != proto::kResultOk)
                return proto::kResultNoReply;
            // The image is built before StartConfig, so a refused pattern ends the job with no
            // configuration begun and nothing written.
            const ShootImage image = MakeShootImage(folder);
            if (image.result == ShootImageResult::BadPattern)
                return kShootPatternRefused;
            if (image.result != ShootImageResult::Ok || !LinkReady())
                return proto::kResultNoReply;
            t.StartConfig();
            if (!LinkReady())
                return proto::kResultNoReply;
            // The result is kept rather than returned at once, so that EndConfig still follows a
            // failed write while the link is up.
            const int written =
                t.WriteShootData(image.bytes.data(), static_cast<int>(image.bytes.size()));
            if (LinkReady())
                t.EndConfig(1);
            // Any write error is reported as no reply; the caller sees only success, no reply or a
            // refused pattern from this job.
            return written == proto::kResultOk ? proto::kResultOk : proto::kResultNoReply;
        },
        [this, done = std::move(done)](int result) {
            // A refused pattern is the caller's to explain.
            if (result != kShootPatternRefused)
                ReportWrite("recoil patterns", result);
            Answer(done, result);
        });
}

} // namespace kx::model
