#include "app/skin_frame.h"

#include "platform/app_paths.h"
#include "platform/settings_file.h"
#include "ui/file_dialog.h"
#include "ui/layouts.h"

#include <QFile>
#include <QPointer>
#include <QWidget>

namespace kx {
namespace {

QString DefaultMainIni() {
    const auto root = paths::EnsureUserDataRoot();
    // Without a user folder the path stays empty, and WriteMainIni then writes nothing.
    return root ? QString::fromStdString((*root / "main.ini").string()) : QString();
}

bool Is(const ui::TNotifyUI& msg, const char* name) {
    return msg.pSender && msg.pSender->GetName().compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

int ApplyBackground(ui::CPaintManagerUI& mainWindow, const SkinChangedParam& param) {
    ui::CControlUI* root = mainWindow.FindControl("root");
    if (!root)
        return 0;
    // Colour and image are both set every time, or the previous background would remain beside the
    // new one.
    root->SetBkColor(param.colourFlag ? param.colour : 0);
    root->SetBkImage(param.colourFlag ? QString() : param.image);
    return 1;
}

CSkinFrame::CSkinFrame(ui::CResourceContext* context, SkinObserver& observer, QString mainIni)
    : WindowImplBase(context), m_observer(observer),
      m_mainIni(mainIni.isEmpty() ? DefaultMainIni() : std::move(mainIni)) {
    m_pickImage = [this] {
        return ui::PickFile(GetHWND(), ui::FileDialogMode::Open, QStringLiteral("PNG (*.png)"));
    };
}

void CSkinFrame::OnClick(ui::TNotifyUI& msg) {
    ui::CPaintManagerUI& pm = GetPaintManager();
    auto* tab = pm.Find<ui::CTabLayoutUI>("skin_tab");
    if (Is(msg, "skin_image_btn")) {
        // The image path comes from the user data of the clicked button, so buttons that share
        // this name can offer different images.
        PublishImage(msg.pSender->GetUserData(), "1");
    } else if (Is(msg, "skin_color_btn")) {
        // The colour offered is the button's own background colour.
        m_observer.Publish({true, msg.pSender->GetBkColor(), {}});
    } else if (Is(msg, "skin_image") && tab) {
        tab->SelectItem(0);
    } else if (Is(msg, "skin_color") && tab) {
        tab->SelectItem(1);
    } else if (Is(msg, "skin_reset")) {
        PublishImage(kDefaultBackground, "0");
    } else if (Is(msg, "skin_Custom")) {
        PickOwnImage();
    } else {
        WindowImplBase::OnClick(msg);
    }
}

void CSkinFrame::PickOwnImage() {
    if (!m_pickImage)
        return;
    // The dialog takes the focus, which would close the pop-up under it; and
    // the window may still be closed from elsewhere while the dialog runs.
    QPointer<QObject> alive(GetCallTarget());
    m_picking = true;
    const QString file = m_pickImage();
    // The pointer turns null if its object was destroyed while the dialog ran. No member may be
    // touched then, so this test has to come before the flag is reset.
    if (!alive)
        return;
    m_picking = false;
    if (!file.isEmpty()) // the user's own image is not remembered
        m_observer.Publish({false, 0, file});
    if (QWidget* w = GetHWND(); w && IsWindow())
        w->activateWindow();
}

void CSkinFrame::PublishImage(const QString& image, const char* flags) {
    m_observer.Publish({false, 0, image});
    WriteMainIni(flags, image);
}

void CSkinFrame::WriteMainIni(const char* flags, const QString& image) {
    if (m_mainIni.isEmpty())
        return;
    // Through the safe reader and the atomic writer: a FIFO, a device or an
    // oversized file is left alone, a link is replaced rather than written
    // through, and a file that did not parse is kept as "main.ini.bak" first.
    SettingsFile ini(QFile::encodeName(m_mainIni).toStdString());
    ini.SetValues({{QStringLiteral("SKINIMAGE/FLAGS"), QString::fromLatin1(flags)},
                   {QStringLiteral("SKINIMAGE/IMAGE"), image}});
}

intptr_t CSkinFrame::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam, bool& handled) {
    // Losing the focus closes the pop-up.
    if (msg == ui::msg::kWmActivate && wParam == 0 && IsWindow() && !m_picking) {
        // A wParam of 0 means the window has been deactivated; m_picking holds this off while the
        // image dialog has the focus.
        Close(0);
        handled = true;
        return 0;
    }
    return WindowImplBase::HandleMessage(msg, wParam, lParam, handled);
}

void CSkinFrame::OnFinalMessage() {
    // Nothing may use the object after this. With the flag off, whoever created the window keeps
    // ownership.
    if (m_deleteOnClose)
        delete this;
}

CSkinFrame* CSkinFrame::Open(ui::CResourceContext* context, SkinObserver& observer,
                             ui::CControlUI* button) {
    auto* frame = new CSkinFrame(context, observer);
    frame->SetDeleteOnClose(true);
    QWidget* owner = button ? button->window() : nullptr;
    if (!frame->Create(owner, "skinframe", ui::wndstyle::kTool | ui::wndstyle::kTopMost)) {
        delete frame;
        return nullptr;
    }
    if (button && frame->GetHWND()) {
        // Right-aligned under the button.
        const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height()));
        // With the button's right edge at x 900 and a window 300 wide, the left edge lands at 600.
        frame->GetHWND()->move(corner.x() - frame->GetHWND()->width(), corner.y());
    }
    frame->ShowWindow(true);
    return frame;
}

} // namespace kx
