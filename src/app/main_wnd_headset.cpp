// The main window's routes of the headset's audio panels: the equaliser,
// the user presets, the microphone, monitoring and the voice changer go to the
// selected device when it is a headset.
#include "app/main_wnd.h"

#include "app/main_wnd_parts.h"
#include "app/msg_wnd.h"
#include "device/access/device_identity.h"
#include "device/model/base/corvanta_usb_device.h"

namespace kx {

std::vector<CMainWnd::Route> CMainWnd::HeadsetRoutes() {
    using W = CMainWnd;
    std::vector<Route> r = {
        {"click", "hs_EQ_btn_save", false, true, 0, &W::OnHeadsetControl},
        {"click", "hs_EQ_btn_delete", false, true, 0, &W::OnHeadsetControl},
        {"itemselect", "custom_eq_name_combo", false, true, 0, &W::OnHeadsetControl},
    };
    for (const char* n : {"magic_option_", "6533_eq_option_"})
        r.push_back({"selectchanged", n, true, true, 0, &W::OnHeadsetControl});
    for (const char* n : {"magic_enable_option", "6533_MicIn_option", "6533_MicMoniter_option"})
        r.push_back({"selectchanged", n, false, true, 0, &W::OnHeadsetControl});
    r.push_back({"valuechanged", "6533_eq_hz_slider_", true, true, 0, &W::OnHeadsetControl});
    for (const char* n : {"6533_MicIn_slider", "6533_MicMoniter_slider"})
        r.push_back({"valuechanged", n, false, true, 0, &W::OnHeadsetControl});
    return r;
}

void CMainWnd::OnHeadsetControl(ui::TNotifyUI& msg, int) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    if (!device || device->GetDeviceType() != kTypeHeadset)
        return;
    const int result = device->OnAudioControlNotify(msg);
    // Only saving a user preset answers 0: its name is taken.
    if (result == 0)
        Ask(QStringLiteral("message_text_5"), MsgButtons::Notice);
}

} // namespace kx
