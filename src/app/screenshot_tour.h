// kestrelix --screenshot-tour DIR: every device page with each of its tabs,
// and the settings, music, colour-picker and about windows, saved as PNG
// files named after what they show, at the window's size and scale.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace kx {

class CMainWnd;

class ScreenshotTour {
public:
    // size: the window's size in layout units (the scale multiplies it);
    // empty keeps the size the window was fitted to.
    ScreenshotTour(CMainWnd& wnd, QString folder, QSize size = {});

    // Runs the whole tour; false when a picture could not be saved. Each
    // saved file is printed on standard output.
    bool Run();
    const QStringList& Saved() const { return m_saved; }

private:
    void WaitForDevices();
    void TourPages();
    void TourWindows();
    bool Save(QWidget* window, const QString& name);
    // Opens a modal window with `open`; once `shown` answers it, saves it and
    // closes it with `close`.
    void Capture(const QString& name, const std::function<QWidget*()>& shown,
                 const std::function<void()>& close, const std::function<void()>& open);

    CMainWnd& m_wnd;
    QString m_folder;
    QSize m_size;
    QStringList m_saved;
    bool m_ok = true;
};

// Waits ms milliseconds with the event loop running (layouts, paints, device answers).
void SpinEvents(int ms);

// Gives the window `size` (layout units, times its scale) and keeps it: the
// window re-fits itself to its screen once after start-up, on its first resize.
void ResizeWindow(CMainWnd& wnd, QSize size);

} // namespace kx
