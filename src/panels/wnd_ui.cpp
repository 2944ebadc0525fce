#include "panels/wnd_ui.h"

namespace kx::panels {

void* CWndUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Wnd"))
        return this;
    return CControlUI::GetInterface(name);
}

void CWndUI::Attach(QWidget* window) {
    m_hosted = window;
    Sync();
}

void CWndUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    Sync();
}

void CWndUI::moveEvent(QMoveEvent* event) {
    CControlUI::moveEvent(event);
    Sync();
}
void CWndUI::resizeEvent(QResizeEvent* event) {
    CControlUI::resizeEvent(event);
    Sync();
}
void CWndUI::showEvent(QShowEvent* event) {
    CControlUI::showEvent(event);
    Sync();
}
void CWndUI::hideEvent(QHideEvent* event) {
    CControlUI::hideEvent(event);
    Sync();
}

void CWndUI::Sync() {
    QWidget* hosted = m_hosted.data();
    if (!hosted || hosted == this)
        return;
    // A child of our window takes window coordinates; another window, screen ones.
    const bool child = hosted->parentWidget() && hosted->parentWidget()->window() == window();
    QRect place(mapTo(window(), QPoint(0, 0)), size());
    if (child && hosted->parentWidget() != window())
        place.moveTopLeft(mapTo(hosted->parentWidget(), QPoint(0, 0)));
    else if (!child)
        place.moveTopLeft(mapToGlobal(QPoint(0, 0)));
    hosted->setGeometry(place);
    hosted->setVisible(isVisible());
}

} // namespace kx::panels
