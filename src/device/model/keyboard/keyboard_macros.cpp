// The keyboard's macro download: the macros its keys use, packed into the
// macro memory image and written in one configuration bracket.
#include "device/model/keyboard/corvanta_keyboard_device.h"

#include "device/model/base/macro_image.h"

namespace kx::model {

void CCorvantaKeyboardDevice::DownloadMacros(const std::vector<int>& macros, ResultFn done) {
    struct Outcome {
        int result = 0;
        std::optional<std::array<std::uint8_t, proto::kInfoSize>> info; // as read now
    };
    OnDevice<Outcome>(
        [this, macros, folder = DataFolder(), info = m_info]() mutable {
            CReportTransport& t = *m_command;
            Outcome out;
            // The information block says how much macro memory the keyboard has now.
            if (t.IsOpen() && t.ReadDeviceInfo(info.data()) == proto::kResultOk)
                out.info = info;
            const MacroImage image = MakeMacroImage(folder, macros, MacroMemorySize(info));
            out.result = image.result;
            if (image.result != 0 || image.bytes.empty() || !t.IsOpen())
                return out;
            t.StartConfig();
            const int written =
                t.WriteMacroData(image.bytes.data(), static_cast<int>(image.bytes.size()));
            t.EndConfig(1);
            // A failed write must not pass for a download: the keys would play nothing.
            out.result = written == proto::kResultOk ? 0 : kMacroDownloadFailed;
            return out;
        },
        [this, done = std::move(done)](Outcome out) {
            if (out.info)
                m_info = *out.info;
            // The caller says what a failed download means for the keys.
            ReportWrite("macros",
                        out.result == kMacroDownloadFailed ? proto::kResultWriteFailed
                                                           : proto::kResultOk,
                        false);
            Answer(done, out.result);
        });
}

} // namespace kx::model
