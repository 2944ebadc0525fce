// CDialogBuilder: builds a control tree from a layout file of the skin folder
// (or from XML text starting with '<'). The element name is the class name:
// the library's own classes first, then the context's control factory, then
// the callback; a name none of them knows is skipped (with its children) and
// reported on the debug output.
#pragma once

#include <QString>

namespace kx::ui {

class CControlUI;
class CPaintManagerUI;
struct XmlNode;

class IDialogBuilderCallback {
public:
    // A control for a class name the library does not know, or null.
    virtual CControlUI* CreateControl(const QString& className) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

class CDialogBuilder {
public:
    // Builds the layout; its top controls are added to parent when given.
    // Answers the first top control, or null when the file cannot be read or
    // holds no control. A <Window> element sets the manager's window
    // properties only while the manager has no root yet.
    CControlUI* Create(const QString& layout, IDialogBuilderCallback* callback,
                       CPaintManagerUI* manager, CControlUI* parent = nullptr);
    QString GetLastError() const { return m_error; }

private:
    CControlUI* BuildChildren(const XmlNode& node, CControlUI* parent);
    CControlUI* BuildControl(const XmlNode& node, CControlUI* parent);
    CControlUI* Instantiate(const QString& className);
    void ApplyFont(const XmlNode& node);
    CControlUI* Include(const XmlNode& node, CControlUI* parent);

    IDialogBuilderCallback* m_callback = nullptr;
    CPaintManagerUI* m_manager = nullptr;
    QString m_error;
    int m_depth = 0;
};

// The library's own control for a class name ("Button", "VerticalLayout", ...), or null.
CControlUI* CreateBuiltinControl(const QString& className);

} // namespace kx::ui
