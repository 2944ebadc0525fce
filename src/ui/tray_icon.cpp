#include "ui/tray_icon.h"

#include "ui/image_cache.h"
#include "ui/window_impl_base.h"

#include <QIcon>
#include <QSystemTrayIcon>

namespace kx::ui {

CTrayIcon::CTrayIcon() = default;

CTrayIcon::~CTrayIcon() {
    DeleteTrayIcon();
}

bool CTrayIcon::CreateTrayIcon(const QString& iconFile, const QString& tooltip, Handler handler) {
    DeleteTrayIcon();
    m_handler = std::move(handler);
    m_icon = std::make_unique<QSystemTrayIcon>(IconFromFile(iconFile));
    m_icon->setToolTip(tooltip);
    QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, m_icon.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         switch (reason) {
                         case QSystemTrayIcon::Trigger:
                             SimulateClick(Click::Left);
                             break;
                         case QSystemTrayIcon::Context:
                             SimulateClick(Click::Right);
                             break;
                         case QSystemTrayIcon::DoubleClick:
                             SimulateClick(Click::Double);
                             break;
                         case QSystemTrayIcon::MiddleClick:
                             SimulateClick(Click::Middle);
                             break;
                         default:
                             break;
                         }
                     });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_icon->show();
    return true;
}

bool CTrayIcon::CreateTrayIcon(WindowImplBase* owner, unsigned message, const QString& iconFile,
                               const QString& tooltip) {
    if (!owner)
        return false;
    // The handler keeps a plain pointer to the owner, so the owner must outlive the icon or have
    // it deleted first.
    return CreateTrayIcon(iconFile, tooltip, [owner, message](Click click) {
        const intptr_t code = click == Click::Left     ? kLeftButtonUp
                              : click == Click::Double ? kLeftDoubleClick
                              : click == Click::Right  ? kRightButtonUp
                                                       : 0;
        // A middle click has no message code; it yields 0 and is not posted.
        if (code)
            owner->PostMessage(message, 0, code);
    });
}

void CTrayIcon::DeleteTrayIcon() {
    if (m_icon)
        m_icon->hide();
    m_icon.reset();
    m_handler = nullptr;
}

// This query can have an effect: an icon created while the desktop had no tray is shown by the
// first call after one appears. The method can be const because unique_ptr does not pass constness
// on to the icon.
bool CTrayIcon::IsVisible() const {
    // The desktop's tray may come and go (a panel restarted or removed).
    if (m_icon && !m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable())
        m_icon->show();
    return m_icon && m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayIcon::SetTooltipText(const QString& tooltip) {
    if (m_icon)
        m_icon->setToolTip(tooltip);
}

QString CTrayIcon::GetTooltipText() const {
    return m_icon ? m_icon->toolTip() : QString();
}

void CTrayIcon::SetIcon(const QString& iconFile) {
    if (m_icon)
        m_icon->setIcon(IconFromFile(iconFile));
}

// Real activations come through here too, and without an icon or a handler the click is dropped.
void CTrayIcon::SimulateClick(Click click) {
    if (m_icon && m_handler)
        m_handler(click);
}

} // namespace kx::ui
