// The widget behind a WindowImplBase: frameless, dragged by its caption band,
// resized by its size box, and reporting window events to its owner.
#pragma once

#include <QPoint>
#include <QWidget>

namespace kx::ui {

class WindowImplBase;

class CWindowHost : public QWidget {
public:
    CWindowHost(WindowImplBase* owner, QWidget* parent);
    void Detach() { m_owner = nullptr; }
    // Cuts the window to its layout's "roundcorner" shape.
    void ApplyShape();
    WindowImplBase* Owner() const { return m_owner; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Qt::Edges EdgesAt(QPoint pos) const;
    bool InCaption(QPoint pos) const;
    void Tell(unsigned msg, uintptr_t wParam, intptr_t lParam);

    WindowImplBase* m_owner;
    bool m_dragging = false;
    Qt::Edges m_resizing;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
};

} // namespace kx::ui
