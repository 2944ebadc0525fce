// The skin window: a pop-up under the "skinbtn" button offering built-in
// background images, plain colours, the default background and an image of
// the user's own. Choices reach the main window through the skin observer; a
// built-in choice is also written to "main.ini" in the user's folder.
#pragma once

#include "app/skin_observer.h"
#include "ui/window_impl_base.h"

#include <functional>

namespace kx {

inline constexpr const char* kDefaultBackground = "common/background.png";

// The main window's side: the chosen background goes to its "root" control
// (a colour clears the image; an image clears the colour). 1 when applied.
int ApplyBackground(ui::CPaintManagerUI& mainWindow, const SkinChangedParam& param);

class CSkinFrame : public ui::WindowImplBase {
public:
    // mainIni empty: "main.ini" in the user's Kestrelix folder.
    CSkinFrame(ui::CResourceContext* context, SkinObserver& observer, QString mainIni = {});

    QString GetSkinFile() override { return QStringLiteral("XML_SKIN"); }
    QString GetWindowClassName() const override { return QStringLiteral("UISkinFrame"); }
    void OnClick(ui::TNotifyUI& msg) override;
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
    void OnFinalMessage() override;

    // Creates a new skin window below `button` of `owner`; it deletes itself when closed.
    static CSkinFrame* Open(ui::CResourceContext* context, SkinObserver& observer,
                            ui::CControlUI* button);
    // Asks for the user's own image; replaced in tests (empty: cancelled).
    void SetImagePicker(std::function<QString()> picker) { m_pickImage = std::move(picker); }
    void SetDeleteOnClose(bool on) { m_deleteOnClose = on; }

private:
    void PickOwnImage();
    void PublishImage(const QString& image, const char* flags);
    void WriteMainIni(const char* flags, const QString& image);

    SkinObserver& m_observer;
    QString m_mainIni;
    std::function<QString()> m_pickImage;
    bool m_deleteOnClose = false;
    bool m_picking = false;
};

} // namespace kx
