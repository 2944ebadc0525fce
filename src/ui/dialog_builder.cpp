/*
 * Turns parsed XML into a tree of controls by recursion: Create calls Load, Load parses the layout
 * and passes elements to BuildControl, and that builds a container's children through
 * BuildChildren. An Include element, or a callback that uses a builder, enters Create again. The
 * counters and the fatal error belong to one state shared by these nested builders, so a failure
 * set deep inside makes each level give up in turn. The outermost Create then cleans the caller's
 * container and reports the error.
 */
#include "ui/dialog_builder.h"

#include "platform/debug_out.h"
#include "ui/container_ui.h"
#include "ui/paint_manager.h"
#include "ui/xml_node.h"

namespace kx::ui {
namespace {

// What one build and every layout it pulls in have used so far.
struct BuildState {
    int layouts = 0;  // layouts being built, one inside another
    int level = 0;    // controls around the one being built
    int controls = 0; // controls made, and include repeats
    QString at;       // the element that pulls in the next layout
    QString fatal;    // why the whole build stops
};

// The build under way on this thread: a builder created while one runs (for
// an include, or by the callback for a compound tree) joins it.
thread_local BuildState* t_build = nullptr;

// Points t_build at the running state for the length of one Create call. The first scope supplies
// its own state and nested ones borrow it, so scopes must end in reverse order of their start, as
// stack variables do.
class BuildScope {
public:
    BuildScope() : m_outer(t_build) { t_build = m_outer ? m_outer : &m_own; }
    ~BuildScope() { t_build = m_outer; }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
    bool Nested() const { return m_outer != nullptr; }
    BuildState& State() const { return *t_build; }

private:
    BuildState* m_outer;
    BuildState m_own;
};

bool Failed() {
    return !t_build->fatal.isEmpty();
}

void Debug(const QString& line) {
    DebugOut::Line(line.toStdString());
}

// Takes the top controls a failed build added to the caller's container out again.
void RemoveFrom(CControlUI* parent, int count) {
    auto* container = dynamic_cast<CContainerUI*>(parent);
    while (container && container->GetCount() > count) {
        // Later items move down, so the index stays the same: with 2 items before and 5 now, index
        // 2 is removed three times. A refused removal must end the loop, or it would never finish.
        if (!container->Remove(container->GetItemAt(count)))
            break;
    }
}

int CountOf(CControlUI* parent) {
    auto* container = dynamic_cast<CContainerUI*>(parent);
    return container ? container->GetCount() : 0;
}

} // namespace

CControlUI* CDialogBuilder::Create(const QString& layout, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
    m_callback = callback;
    m_manager = manager;
    m_error.clear();
    m_source = layout;
    BuildScope scope;
    BuildState& state = scope.State();
    const int before = CountOf(parent);
    CControlUI* first = nullptr;
    // Counts the layouts still open: with a limit of 16 the sixteenth sees 15 and is built, while
    // one inside it sees 16 and stops the build.
    if (state.layouts >= kMaxLayoutNesting) {
        state.fatal = state.at + QStringLiteral(": layouts nested deeper than %1: %2")
                                     .arg(kMaxLayoutNesting)
                                     .arg(layout);
    } else {
        ++state.layouts;
        first = Load(layout, parent);
        --state.layouts;
    }
    if (!Failed())
        return first;
    m_error = state.fatal;
    if (!scope.Nested()) {
        if (!m_error.startsWith(m_source))
            m_error = m_source + QStringLiteral(": ") + m_error;
        RemoveFrom(parent, before);
        Debug(QStringLiteral("layout not built: ") + m_error);
    }
    return nullptr;
}

// Sets m_source before parsing, since Where and the error texts quote it. A failure goes into the
// shared state, so an included file that cannot be parsed ends the outer build too.
bool CDialogBuilder::Parse(const QString& layout, XmlNode* root) {
    QString error;
    bool ok = false;
    if (layout.trimmed().startsWith(u'<')) {
        m_source = QStringLiteral("layout text");
        ok = ParseXml(layout.toUtf8(), root, &error);
        error = m_source + QStringLiteral(": ") + error;
    } else {
        CResourceContext* ctx = m_manager ? m_manager->GetResourceContext() : nullptr;
        m_source = ctx ? ctx->ResolveXml(layout) : QString(layout).replace(u'\\', u'/');
        ok = ParseXmlFile(m_source, root, &error);
    }
    if (!ok)
        t_build->fatal = error;
    return ok;
}

CControlUI* CDialogBuilder::Load(const QString& layout, CControlUI* parent) {
    XmlNode root;
    if (!Parse(layout, &root))
        return nullptr;
    CControlUI* first = nullptr;
    if (root.name == QStringLiteral("Window")) {
        if (m_manager && !m_manager->GetRoot()) {
            for (const auto& [name, value] : root.attributes)
                m_manager->SetWindowAttribute(name, value);
        }
        first = BuildChildren(root, parent);
    } else {
        first = BuildControl(root, parent);
    }
    if (first && !parent && m_manager)
        first->SetManager(m_manager, nullptr, true);
    // Not fatal: an include that yields nothing leaves the shared state alone, and the outer build
    // goes on.
    if (!first && !Failed())
        m_error = QStringLiteral("no control in ") + layout;
    return first;
}

QString CDialogBuilder::Where(const XmlNode& node) const {
    return m_source + QStringLiteral(": line %1").arg(node.line);
}

// Counts one more control (or include repeat) at the current nesting level.
bool CDialogBuilder::Admit(const XmlNode& node) {
    BuildState& state = *t_build;
    // The count rises before the test, so control 5000 passes and 5001 stops the build. Top
    // controls are at level 0, so the deepest level admitted is kMaxXmlDepth - 1.
    if (++state.controls > kMaxControls)
        state.fatal = Where(node) + QStringLiteral(": more than %1 controls").arg(kMaxControls);
    else if (state.level >= kMaxXmlDepth)
        state.fatal =
            Where(node) + QStringLiteral(": controls nested deeper than %1").arg(kMaxXmlDepth);
    return !Failed();
}

CControlUI* CDialogBuilder::BuildChildren(const XmlNode& node, CControlUI* parent) {
    CControlUI* first = nullptr;
    // Document order matters: a Default reaches only the controls built after it.
    for (const XmlNode& child : node.children) {
        if (Failed())
            break;
        if (child.name == QStringLiteral("Font")) {
            ApplyFont(child);
        } else if (child.name == QStringLiteral("Default")) {
            if (m_manager)
                m_manager->AddDefaultAttributeList(child.Attribute(QStringLiteral("name")),
                                                   child.Attribute(QStringLiteral("value")));
        } else if (child.name == QStringLiteral("Style")) {
            if (m_manager)
                m_manager->AddStyle(child.Attribute(QStringLiteral("name")),
                                    child.Attribute(QStringLiteral("value")));
        } else if (child.name == QStringLiteral("Include")) {
            CControlUI* built = Include(child, parent);
            if (!first)
                first = built;
        } else if (child.name != QStringLiteral("Image")) {
            CControlUI* built = BuildControl(child, parent);
            if (!first)
                first = built;
        }
    }
    if (!Failed())
        return first;
    // With a parent, the container holds what was added; without one, nothing else owns first.
    if (!parent)
        delete first;
    return nullptr;
}

CControlUI* CDialogBuilder::Instantiate(const QString& className) {
    if (CControlUI* c = CreateBuiltinControl(className))
        return c;
    CResourceContext* ctx = m_manager ? m_manager->GetResourceContext() : nullptr;
    if (ctx) {
        if (CControlUI* c = ctx->Factory().CreateControl(className))
            return c;
    }
    return m_callback ? m_callback->CreateControl(className) : nullptr;
}

CControlUI* CDialogBuilder::BuildControl(const XmlNode& node, CControlUI* parent) {
    if (!Admit(node))
        return nullptr;
    // Set before Instantiate, because the callback may start a build of its own, and a nesting
    // error there quotes this position.
    t_build->at = Where(node);
    CControlUI* control = Instantiate(node.name);
    if (!control || Failed()) {
        if (!control)
            Debug(QStringLiteral("unknown control class skipped: ") + node.name);
        delete control;
        return nullptr;
    }
    // The manager comes first because attributes may need it, as an edit's tip looks up its text
    // there. Defaults are applied before the element's own attributes, so the element has the last
    // word.
    control->SetManager(m_manager, parent, false);
    if (m_manager) {
        const QString defaults = m_manager->GetDefaultAttributeList(node.name);
        if (!defaults.isEmpty())
            control->ApplyAttributeList(defaults);
    }
    for (const auto& [name, value] : node.attributes)
        control->SetAttribute(name, value);
    if (!node.children.empty()) {
        if (dynamic_cast<CContainerUI*>(control)) {
            // Raised only while the children are built: below a top control at 0, a child is
            // admitted at 1 and a grandchild at 2. An include inside goes on from the same level.
            ++t_build->level;
            BuildChildren(node, control);
            --t_build->level;
        } else {
            Debug(QStringLiteral("children of a non-container ignored: ") + node.name);
        }
    }
    if (Failed()) {
        delete control;
        return nullptr;
    }
    // Joining the parent comes last, so a control whose children failed can be deleted before the
    // parent holds it. A refusal here drops this control, and the build goes on.
    if (parent) {
        auto* container = dynamic_cast<CContainerUI*>(parent);
        if (!container || !container->Add(control)) {
            Debug(QStringLiteral("control not added to its parent: ") + node.name);
            delete control;
            return nullptr;
        }
    }
    return control;
}

void CDialogBuilder::ApplyFont(const XmlNode& node) {
    if (!m_manager)
        return;
    const QString face = node.Attribute(QStringLiteral("name"));
    const int size = attr::ParseInt(node.Attribute(QStringLiteral("size")), 12);
    const bool bold = attr::ParseBool(node.Attribute(QStringLiteral("bold")));
    const bool underline = attr::ParseBool(node.Attribute(QStringLiteral("underline")));
    const bool italic = attr::ParseBool(node.Attribute(QStringLiteral("italic")));
    const bool shared = attr::ParseBool(node.Attribute(QStringLiteral("shared")));
    const QString id = node.Attribute(QStringLiteral("id"));
    if (!id.isEmpty())
        m_manager->AddFont(attr::ParseInt(id), face, size, bold, underline, italic, shared);
    if (attr::ParseBool(node.Attribute(QStringLiteral("default"))))
        m_manager->SetDefaultFont(face, size, bold, underline, italic, shared);
}

CControlUI* CDialogBuilder::Include(const XmlNode& node, CControlUI* parent) {
    CControlUI* first = nullptr;
    // A zero or negative count still builds once. Each repeat is counted on top of its controls,
    // so count 3 of a layout with 2 controls uses 9, and repeats of an empty layout reach the
    // limit too.
    const int count = std::max(1, attr::ParseInt(node.Attribute(QStringLiteral("count")), 1));
    for (int i = 0; i < count && Admit(node); ++i) {
        // Set again on each pass, since the controls just built moved it to their own lines.
        t_build->at = Where(node);
        CDialogBuilder inner;
        CControlUI* built =
            inner.Create(node.Attribute(QStringLiteral("source")), m_callback, m_manager, parent);
        if (!first)
            first = built;
    }
    return Failed() ? nullptr : first;
}

} // namespace kx::ui
