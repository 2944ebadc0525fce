// Hosts a native window of its own inside a layout: the hosted window follows
// the control's place and visibility. A hosted window that is gone is left alone.
#pragma once

#include "ui/control_ui.h"

#include <QPointer>

namespace kx::panels {

class CWndUI : public ui::CControlUI {
public:
    QString GetClass() const override { return QStringLiteral("WndUI"); }
    void* GetInterface(const QString& name) override;
    void Attach(QWidget* window);
    QWidget* Hosted() const { return m_hosted.data(); }
    void SetVisible(bool visible) override;

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Sync();
    QPointer<QWidget> m_hosted;
};

} // namespace kx::panels
