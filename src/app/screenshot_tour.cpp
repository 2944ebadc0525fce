#include "app/screenshot_tour.h"

#include "app/about_wnd.h"
#include "app/main_wnd.h"
#include "app/music_wnd.h"
#include "app/set_wnd.h"
#include "device/access/supported_devices.h"
#include "device/model/base/corvanta_usb_device.h"
#include "panels/color_select_wnd.h"
#include "panels/device_option_ui.h"
#include "ui/kx_ui.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <iostream>

namespace kx {
namespace {

constexpr int kSettleMs = 250;   // a tab's layout, its repaint and what the device answers
constexpr int kConnectMs = 8000; // the demo devices read and lit
constexpr int kWindowWaitMs = 5000;

struct PageName {
    int page;
    const char* family;
};
constexpr PageName kPages[] = {{kPageKeyboard, "keyboard"},
                               {kPageMouse, "mouse"},
                               {kPageMousePad, "mousepad"},
                               {kPageHeadset, "headset"}};

// The profile panel's function tabs, in their order, and the word each file takes.
struct TabName {
    const char* option;
    const char* file;
};
constexpr TabName kTabs[] = {
    {"deng_Op_tab", "lighting"},       {"key_Op_tab", "keys"},
    {"macro_Op_tab", "macros"},        {"system_Op_tab", "system"},
    {"cursor_Op_tab", "performance"},  {"6533_voice_Op_tab", "sound"},
    {"magic_Op_tab", "voice-changer"}, {"Virtual7.1_Op_tab", "surround"},
};

// Screens a tab leads to through a control of its own page.
struct Extra {
    const char* family;
    const char* afterTab; // file word of the tab it is reached from
    const char* control;  // clicked as a user would
    const char* file;
};
constexpr Extra kExtras[] = {{"mouse", "performance", "mouse_perf_option_4", "recoil"}};

// The key the Keys tab is shown with, so the assignment panel is open.
constexpr const char* kShownKey = "key_1";

bool Connected(panels::CDeviceOptionUI* entry) {
    model::CCorvantaUSBDevice* d = entry ? entry->GetDevice() : nullptr;
    return !entry || !entry->IsShown() ||
           (d && d->CommandTransport().IsOpen() && !d->CommandsPending() && d->PreviewRunning());
}

} // namespace

void SpinEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void ResizeWindow(CMainWnd& wnd, QSize size) {
    QWidget* w = wnd.GetHWND();
    if (!w || size.isEmpty())
        return;
    for (int pass = 0; pass < 2; ++pass) {
        w->resize(size * wnd.GetPaintManager().GetDPIScale());
        SpinEvents(kSettleMs);
    }
}

ScreenshotTour::ScreenshotTour(CMainWnd& wnd, QString folder, QSize size)
    : m_wnd(wnd), m_folder(std::move(folder)), m_size(size) {}

bool ScreenshotTour::Run() {
    if (!QDir().mkpath(m_folder)) {
        std::cout << "cannot make the folder " << m_folder.toStdString() << std::endl;
        return false;
    }
    if (!m_wnd.GetHWND())
        return false;
    WaitForDevices();
    ResizeWindow(m_wnd, m_size);
    TourPages();
    TourWindows();
    return m_ok;
}

void ScreenshotTour::WaitForDevices() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectMs);
    auto all = [this] {
        for (const PageName& p : kPages)
            if (!Connected(m_wnd.Entry(m_wnd.EntryOfPage(p.page))))
                return false;
        return true;
    };
    while (!all() && std::chrono::steady_clock::now() < end)
        SpinEvents(50);
    SpinEvents(kSettleMs);
}

bool ScreenshotTour::Save(QWidget* window, const QString& name) {
    const QString file = QDir(m_folder).filePath(name + QStringLiteral(".png"));
    const bool saved = window && window->grab().save(file, "PNG");
    std::cout << (saved ? "saved " : "cannot save ") << file.toStdString() << std::endl;
    if (saved)
        m_saved.push_back(file);
    m_ok = m_ok && saved;
    return saved;
}

void ScreenshotTour::TourPages() {
    ui::CPaintManagerUI& pm = m_wnd.GetPaintManager();
    for (const PageName& p : kPages) {
        const int entry = m_wnd.EntryOfPage(p.page);
        panels::CDeviceOptionUI* option = m_wnd.Entry(entry);
        if (!option || !option->IsShown())
            continue;
        m_wnd.ShowEntry(entry, true, true);
        SpinEvents(kSettleMs);
        model::CCorvantaUSBDevice* device = option->GetDevice();
        for (const TabName& t : kTabs) {
            ui::CControlUI* tab = pm.FindSubControlByName(device, QString::fromLatin1(t.option));
            if (!tab || !tab->IsVisible())
                continue;
            tab->Activate();
            SpinEvents(kSettleMs);
            if (QLatin1String(t.file) == QLatin1String("keys"))
                if (ui::CControlUI* key =
                        pm.FindSubControlByName(device, QString::fromLatin1(kShownKey))) {
                    key->Activate();
                    SpinEvents(kSettleMs);
                }
            const QString base = QString::fromLatin1(p.family) + QLatin1Char('-');
            Save(m_wnd.GetHWND(), base + QString::fromLatin1(t.file));
            for (const Extra& e : kExtras) {
                if (QLatin1String(e.family) != QLatin1String(p.family) ||
                    QLatin1String(e.afterTab) != QLatin1String(t.file))
                    continue;
                ui::CControlUI* c = pm.FindSubControlByName(device, QString::fromLatin1(e.control));
                if (!c)
                    continue;
                c->Activate();
                SpinEvents(kSettleMs);
                Save(m_wnd.GetHWND(), base + QString::fromLatin1(e.file));
            }
        }
        // The page is left as a user opens it next time.
        if (ui::CControlUI* first =
                pm.FindSubControlByName(device, QString::fromLatin1(kTabs[0].option)))
            first->Activate();
        SpinEvents(kSettleMs);
    }
}

void ScreenshotTour::Capture(const QString& name, const std::function<QWidget*()>& shown,
                             const std::function<void()>& close,
                             const std::function<void()>& open) {
    bool done = false;
    auto* poll = new QTimer;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWindowWaitMs);
    QObject::connect(poll, &QTimer::timeout, [&, poll, end] {
        QWidget* w = shown();
        if (!(w && w->isVisible()) && std::chrono::steady_clock::now() < end)
            return;
        poll->stop();
        poll->deleteLater();
        if (w) {
            SpinEvents(kSettleMs);
            Save(w, name);
            close();
        } else {
            std::cout << "the " << name.toStdString() << " window did not open" << std::endl;
            m_ok = false;
        }
        done = true;
    });
    poll->start(50);
    open(); // modal: returns once the window is closed again
    while (!done)
        SpinEvents(50);
}

void ScreenshotTour::TourWindows() {
    ui::CPaintManagerUI& pm = m_wnd.GetPaintManager();
    Capture(
        QStringLiteral("settings"),
        [this]() -> QWidget* {
            return m_wnd.SettingsWindow() ? m_wnd.SettingsWindow()->GetHWND() : nullptr;
        },
        [this] { m_wnd.SettingsWindow()->Close(0); }, [this] { m_wnd.OpenSettings(false); });
    Capture(
        QStringLiteral("music"),
        [this]() -> QWidget* {
            return m_wnd.MusicWindow() ? m_wnd.MusicWindow()->GetHWND() : nullptr;
        },
        [this] { m_wnd.MusicWindow()->Close(0); },
        [&pm] {
            if (ui::CControlUI* b = pm.FindControl(QStringLiteral("music_setting_btn")))
                b->Activate();
        });
    Capture(
        QStringLiteral("colour-picker"),
        [this]() -> QWidget* {
            return m_wnd.ColorPicker() ? m_wnd.ColorPicker()->GetHWND() : nullptr;
        },
        [this] { m_wnd.ColorPicker()->Close(0); },
        [this] {
            quint32 colour = 0xFF3D8BFF;
            m_wnd.PickColor(colour);
        });
    Capture(
        QStringLiteral("about"),
        [this]() -> QWidget* {
            return m_wnd.AboutWindow() ? m_wnd.AboutWindow()->GetHWND() : nullptr;
        },
        [this] { m_wnd.AboutWindow()->Close(0); },
        [this] { m_wnd.MenuCommand(QStringLiteral("about_menu")); });
}

} // namespace kx
