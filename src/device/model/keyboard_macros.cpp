// The keyboard's macro download: the macros its keys use, packed into the
// macro memory image and written in one configuration bracket.
#include "device/model/corvanta_keyboard_device.h"

#include "device/model/macro_image.h"

namespace kx::model {

int CCorvantaKeyboardDevice::DownloadMacros(const std::vector<int>& macros) {
    CReportTransport& t = *m_command;
    // The information block says how much macro memory the keyboard has now.
    if (t.IsOpen())
        t.ReadDeviceInfo(m_info.data());
    const MacroImage image = MakeMacroImage(DataFolder(), macros, MacroMemorySize(m_info));
    if (image.result != 0 || image.bytes.empty() || !t.IsOpen())
        return image.result;
    t.StartConfig();
    const int written = t.WriteMacroData(image.bytes.data(), static_cast<int>(image.bytes.size()));
    t.EndConfig(1);
    // A failed write must not pass for a download: the keys would play nothing.
    return written == proto::kResultOk ? 0 : kMacroDownloadFailed;
}

} // namespace kx::model
