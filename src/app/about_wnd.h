// The about window: the program's name and version, shown modal over the
// main window.
#pragma once

#include "ui/window_impl_base.h"

namespace kx {

class CAboutWnd : public ui::WindowImplBase {
public:
    using WindowImplBase::WindowImplBase;
    QString GetSkinFile() override { return QStringLiteral("XML_ABOUT"); }
    QString GetWindowClassName() const override { return QStringLiteral("AboutWnd"); }
    void InitWindow() override;
    // The language changed while the window was open.
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    void ShowVersion();
};

} // namespace kx
