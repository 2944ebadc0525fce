// The main window's answer to class names its layouts use that the UI
// library does not know: the program's own controls, and compound trees
// built from a layout of their own in their place.
#pragma once

#include <QString>
#include <functional>

namespace kx::ui {
class CControlUI;
class CPaintManagerUI;
class CControlFactory;
class IDialogBuilderCallback;
} // namespace kx::ui

namespace kx {

struct ControlClass {
    const char* layoutName; // as layouts write it
    std::function<ui::CControlUI*()> create;
    // The factory's name for it where that is not C<layoutName>UI: the device
    // classes go by their own class names, and the cloud list row's layout
    // name already ends in UI.
    const char* factoryName = nullptr;
};

struct CompoundTree {
    const char* layoutName;
    const char* layoutFile; // built in the name's place
};

// Both tables in the order names are tried (case does not matter).
const std::vector<ControlClass>& ControlClasses();
const std::vector<CompoundTree>& CompoundTrees();

// The name a class is registered under with the factory.
QString FactoryName(const ControlClass& c);

// Registers the program's control classes with the factory.
void RegisterControlClasses(ui::CControlFactory& factory);

// The control for a class name, or null so the library's own classes apply.
// Compound trees are built with the same callback and manager, so they may
// contain any of these names themselves.
ui::CControlUI* CreateProgramControl(const QString& className, ui::IDialogBuilderCallback* callback,
                                     ui::CPaintManagerUI* manager);

} // namespace kx
