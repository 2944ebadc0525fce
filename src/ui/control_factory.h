// CControlFactory: the program's own control classes, created by class name
// when a layout names them.
#pragma once

#include <QHash>
#include <QString>
#include <functional>

namespace kx::ui {

class CControlUI;

class CControlFactory {
public:
    using Creator = std::function<CControlUI*()>;

    // Registers (or replaces) the creator of a class name. False for an empty name or creator.
    bool RegistControl(const QString& className, Creator creator);
    bool IsRegistered(const QString& className) const;
    // The layout may name a registered class "CFooUI" as "Foo": a name is
    // looked up as written, then as "C" + name + "UI"; case does not matter.
    // Null when neither is registered or the creator gives nothing.
    CControlUI* CreateControl(const QString& className) const;

private:
    QHash<QString, Creator> m_creators; // keyed by lower-case name
};

} // namespace kx::ui
