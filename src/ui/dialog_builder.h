// CDialogBuilder: builds a control tree from a layout file of the skin folder
// (or from XML text starting with '<'). The element name is the class name:
// the library's own classes first, then the context's control factory, then
// the callback; a name none of them knows is skipped (with its children) and
// reported on the debug output.
//
// One build counts everything it pulls in: included files and the compound
// trees the callback builds with builders of its own. A damaged file among
// them, or a build past a limit, fails the whole build.
#pragma once

#include <QString>

namespace kx::ui {

// Bounds on one build, so a hostile skin fails fast instead of exhausting the
// stack or building for minutes. The shipped layouts hold 363 elements
// together and nest 8 controls deep. Controls nest at most kMaxXmlDepth deep,
// layouts (includes, compound trees) 16 deep. The control count stays
// modest because making and unmaking widgets grows faster than linearly.
inline constexpr int kMaxControls = 5000;
inline constexpr int kMaxLayoutNesting = 16;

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
    // Answers the first top control, or null when the file cannot be read,
    // is damaged, passes a limit or holds no control; GetLastError() then
    // says why, naming the file and line. A failed build leaves parent as it
    // was. A <Window> element sets the manager's window properties only while
    // the manager has no root yet.
    CControlUI* Create(const QString& layout, IDialogBuilderCallback* callback,
                       CPaintManagerUI* manager, CControlUI* parent = nullptr);
    QString GetLastError() const { return m_error; }

private:
    CControlUI* Load(const QString& layout, CControlUI* parent);
    bool Parse(const QString& layout, XmlNode* root);
    bool Admit(const XmlNode& node);
    QString Where(const XmlNode& node) const;
    CControlUI* BuildChildren(const XmlNode& node, CControlUI* parent);
    CControlUI* BuildControl(const XmlNode& node, CControlUI* parent);
    CControlUI* Instantiate(const QString& className);
    void ApplyFont(const XmlNode& node);
    CControlUI* Include(const XmlNode& node, CControlUI* parent);

    IDialogBuilderCallback* m_callback = nullptr;
    CPaintManagerUI* m_manager = nullptr;
    QString m_error;
    QString m_source; // the file being built, for error texts
};

// The library's own control for a class name ("Button", "VerticalLayout", ...), or null.
CControlUI* CreateBuiltinControl(const QString& className);

} // namespace kx::ui
