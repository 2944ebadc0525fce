/*
 * Turns the Qt events of a frameless widget into messages for its owning window, and lets the
 * mouse move and size it. A press finds the edge or caption band under the pointer and offers the
 * gesture to the window system; if that declines, the position and geometry saved at the press
 * drive the move handler until release. Detach makes the owner null, so code that needs the owner
 * checks it first.
 */
#include "ui/window_host.h"

#include "ui/window_impl_base.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

namespace kx::ui {

CWindowHost::CWindowHost(WindowImplBase* owner, QWidget* parent) : QWidget(parent), m_owner(owner) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, moves arrive only while a button is down, and the resize cursors would not
    // show on hover.
    setMouseTracking(true);
}

void CWindowHost::Tell(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    if (m_owner)
        m_owner->SendMessage(msg, wParam, lParam);
}

// With an owner the event ends up ignored: OnHostCloseRequest clears accept and runs Close, which
// hides the window and deletes it later. A detached host accepts.
void CWindowHost::closeEvent(QCloseEvent* event) {
    bool accept = true;
    if (m_owner)
        m_owner->OnHostCloseRequest(&accept);
    if (accept)
        event->accept();
    else
        event->ignore();
}

void CWindowHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ApplyShape();
    // Height goes above bit 16, width below it: 800 by 600 gives (600 << 16) | 800 = 39322400.
    Tell(msg::kWmSize, 0, (static_cast<intptr_t>(height()) << 16) | width());
}

void CWindowHost::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange)
        Tell(msg::kWmActivate, isActiveWindow() ? 1 : 0, 0);
    if (event->type() == QEvent::WindowStateChange && m_owner)
        m_owner->OnHostStateChanged();
    QWidget::changeEvent(event);
}

void CWindowHost::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ApplyShape();
    Tell(msg::kWmShowWindow, 1, 0);
}

void CWindowHost::ApplyShape() {
    // Without a compositor the corners outside a rounded background would show
    // whatever the window system fills them with: cut them off the window.
    const int radius =
        m_owner ? m_owner->GetPaintManager().ScaleValue(m_owner->GetPaintManager().GetRoundCorner())
                : 0;
    if (radius <= 0 || isMaximized() || isFullScreen()) {
        clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

Qt::Edges CWindowHost::EdgesAt(QPoint pos) const {
    const QMargins box = m_owner ? m_owner->GetPaintManager().GetSizeBox() : QMargins();
    Qt::Edges edges;
    if (box.isNull() || isMaximized())
        return edges;
    const double s = m_owner->GetPaintManager().GetDPIScale();
    if (pos.x() < box.left() * s)
        edges |= Qt::LeftEdge;
    if (pos.x() >= width() - box.right() * s)
        edges |= Qt::RightEdge;
    if (pos.y() < box.top() * s)
        edges |= Qt::TopEdge;
    if (pos.y() >= height() - box.bottom() * s)
        edges |= Qt::BottomEdge;
    return edges;
}

bool CWindowHost::InCaption(QPoint pos) const {
    if (!m_owner)
        return false;
    // right() is used as a distance from the window's right side, not as a coordinate: 0 lets the
    // band reach that side at any width.
    const QRect c = m_owner->GetPaintManager().GetCaptionRect();
    const double s = m_owner->GetPaintManager().GetDPIScale();
    return pos.x() >= c.left() * s && pos.x() < width() - c.right() * s && pos.y() >= c.top() * s &&
           pos.y() < c.bottom() * s;
}

void CWindowHost::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressGeometry = geometry();
    m_resizing = EdgesAt(pos);
    if (m_resizing) {
        // Once the window system has taken over, the edges are cleared so that the move handler
        // does not resize as well.
        if (windowHandle() && windowHandle()->startSystemResize(m_resizing))
            m_resizing = {};
        return;
    }
    if (InCaption(pos)) {
        m_dragging = !(windowHandle() && windowHandle()->startSystemMove());
    }
}

void CWindowHost::mouseMoveEvent(QMouseEvent* event) {
    const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
    if (m_dragging) {
        move(m_pressGeometry.topLeft() + delta);
        return;
    }
    if (!m_resizing) {
        const Qt::Edges e = EdgesAt(event->position().toPoint());
        const bool diag =
            (e & (Qt::LeftEdge | Qt::RightEdge)) && (e & (Qt::TopEdge | Qt::BottomEdge));
        // Left and top both set, or both clear, means top-left or bottom-right, which share one
        // diagonal cursor; the other two corners get the opposite one.
        setCursor(!e     ? Qt::ArrowCursor
                  : diag ? (((e & Qt::LeftEdge) != 0) == ((e & Qt::TopEdge) != 0)
                                ? Qt::SizeFDiagCursor
                                : Qt::SizeBDiagCursor)
                  : (e & (Qt::LeftEdge | Qt::RightEdge)) ? Qt::SizeHorCursor
                                                         : Qt::SizeVerCursor);
        return;
    }
    QRect g = m_pressGeometry;
    if (m_resizing & Qt::LeftEdge)
        g.setLeft(g.left() + delta.x());
    if (m_resizing & Qt::RightEdge)
        g.setRight(g.right() + delta.x());
    if (m_resizing & Qt::TopEdge)
        g.setTop(g.top() + delta.y());
    if (m_resizing & Qt::BottomEdge)
        g.setBottom(g.bottom() + delta.y());
    g.setSize(g.size().expandedTo(minimumSize()).boundedTo(maximumSize()));
    setGeometry(g);
}

void CWindowHost::mouseReleaseEvent(QMouseEvent*) {
    m_dragging = false;
    m_resizing = {};
}

void CWindowHost::mouseDoubleClickEvent(QMouseEvent* event) {
    const bool resizable = m_owner && !m_owner->GetPaintManager().GetSizeBox().isNull();
    if (event->button() == Qt::LeftButton && resizable && InCaption(event->position().toPoint())) {
        if (m_owner)
            m_owner->ToggleMaximized();
        return;
    }
    // Qt sends the second press of a quick pair as a double click; passing it on lets that press
    // start a drag or resize too.
    mousePressEvent(event);
}

} // namespace kx::ui
