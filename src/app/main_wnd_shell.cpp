// The main window's part in languages and skins: the stored language applied
// at start, a language chosen while running, and the background chosen in
// the skin window.
#include "app/main_wnd.h"

#include "app/about_wnd.h"
#include "app/language_service.h"
#include "app/music_wnd.h"
#include "app/set_wnd.h"
#include "app/skin_frame.h"
#include "device/model/base/corvanta_usb_device.h"
#include "platform/installed_version.h"
#include "ui/kx_ui.h"

namespace kx {

void CMainWnd::SetShellServices(LanguageService* language, SkinObserver* skins) {
    m_language = language;
    m_skins = skins;
}

void CMainWnd::InstallShellServices() {
    ui::CResourceManager& resources = GetPaintManager().GetResourceContext()->Resources();
    resources.SetTextQueryInterface(this);
    // The first file gives every id a text before the stored language is known.
    resources.LoadLanguage(QStringLiteral("lan_cn.xml"));
    if (m_language) {
        m_language->SetAppliedCallback([this](int) { OnLanguageApplied(); });
        m_language->ApplyLanguage(m_language->ReadLanguageIndex());
    } else {
        resources.ReloadText();
    }
    if (m_skins)
        m_skinReceiver = m_skins->Register([this](const SkinChangedParam& param) {
            return ApplyBackground(GetPaintManager(), param);
        });
}

void CMainWnd::RemoveShellServices() {
    if (m_skins && m_skinReceiver >= 0)
        m_skins->Remove(m_skinReceiver);
    m_skinReceiver = -1;
    if (m_language)
        m_language->SetAppliedCallback({});
    ui::CResourceManager& resources = GetPaintManager().GetResourceContext()->Resources();
    if (resources.GetTextQueryInterface() == this)
        resources.SetTextQueryInterface(nullptr);
}

void CMainWnd::OnLanguageChanged(int index) {
    if (m_language)
        m_language->ApplyLanguage(index);
    // Even an unchanged language refreshes the pages (their texts are built
    // from name lists the language may have changed).
    for (int page : {kPageMouse, kPageKeyboard})
        for (model::CCorvantaUSBDevice* device : Family(page))
            device->RefreshPage();
}

void CMainWnd::OnLanguageApplied() {
    RefreshVersionText();
    // Texts a window composed itself (a status line, a version) do not follow
    // the language files on their own.
    if (m_setWnd)
        m_setWnd->SendMessage(mainmsg::kLanguageChanged);
    if (m_about)
        m_about->SendMessage(mainmsg::kLanguageChanged);
    if (m_musicWnd)
        m_musicWnd->SendMessage(mainmsg::kLanguageChanged);
    if (ui::CControlUI* root = GetPaintManager().GetRoot())
        root->NeedUpdate();
    GetPaintManager().NeedUpdate();
    if (GetHWND())
        GetHWND()->update();
}

void CMainWnd::RefreshVersionText() {
    if (ui::CControlUI* version = GetPaintManager().FindControl("version_label"))
        version->SetText(GetPaintManager().GetText("software_rev_text") +
                         QString::fromStdString(BuildVersionText()));
}

void CMainWnd::OnSkinButton(ui::TNotifyUI& msg, int) {
    if (m_skins)
        CSkinFrame::Open(GetPaintManager().GetResourceContext(), *m_skins, msg.pSender);
}

} // namespace kx
