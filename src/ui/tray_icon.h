// CTrayIcon: the program's icon in the system tray. Clicks reach the owner as
// calls of the handler (or, in the window form, as a posted HandleMessage with
// the owner's message number and lParam kLeftButtonUp / kRightButtonUp /
// kLeftDoubleClick).
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QSystemTrayIcon;

namespace kx::ui {

class WindowImplBase;

class CTrayIcon {
public:
    enum class Click { Left, Right, Double, Middle };
    using Handler = std::function<void(Click)>;
    static constexpr intptr_t kLeftButtonUp = 514;
    static constexpr intptr_t kLeftDoubleClick = 515;
    static constexpr intptr_t kRightButtonUp = 517;

    CTrayIcon();
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    // iconFile is a full path. Shown at once when the desktop has a tray;
    // answers whether it was created (also true where no tray exists: the
    // icon then waits, invisible, and IsVisible answers false).
    bool CreateTrayIcon(const QString& iconFile, const QString& tooltip, Handler handler);
    bool CreateTrayIcon(WindowImplBase* owner, unsigned message, const QString& iconFile,
                        const QString& tooltip);
    void DeleteTrayIcon();
    bool IsCreated() const { return m_icon != nullptr; }
    bool IsVisible() const;
    void SetTooltipText(const QString& tooltip);
    QString GetTooltipText() const;
    void SetIcon(const QString& iconFile);
    // What the handler gets for a click (the path a real click takes; for tests).
    void SimulateClick(Click click);

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
    Handler m_handler;
};

} // namespace kx::ui
