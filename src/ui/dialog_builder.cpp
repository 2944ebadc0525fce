#include "ui/dialog_builder.h"

#include "platform/debug_out.h"
#include "ui/container_ui.h"
#include "ui/paint_manager.h"
#include "ui/xml_node.h"

namespace kx::ui {
namespace {

constexpr int kMaxIncludeDepth = 16;

void Debug(const QString& line) {
    DebugOut::Line(line.toStdString());
}

} // namespace

CControlUI* CDialogBuilder::Create(const QString& layout, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
    m_callback = callback;
    m_manager = manager;
    m_error.clear();
    XmlNode root;
    bool ok = false;
    if (layout.trimmed().startsWith(u'<')) {
        ok = ParseXml(layout.toUtf8(), &root, &m_error);
    } else {
        CResourceContext* ctx = manager ? manager->GetResourceContext() : nullptr;
        const QString path = ctx ? ctx->ResolveXml(layout) : QString(layout).replace(u'\\', u'/');
        ok = ParseXmlFile(path, &root, &m_error);
    }
    if (!ok) {
        Debug(QStringLiteral("layout not built: ") + layout + QStringLiteral(": ") + m_error);
        return nullptr;
    }
    CControlUI* first = nullptr;
    if (root.name == QStringLiteral("Window")) {
        if (manager && !manager->GetRoot()) {
            for (const auto& [name, value] : root.attributes)
                manager->SetWindowAttribute(name, value);
        }
        first = BuildChildren(root, parent);
    } else {
        first = BuildControl(root, parent);
    }
    if (first && !parent && manager)
        first->SetManager(manager, nullptr, true);
    if (!first)
        m_error = QStringLiteral("no control in ") + layout;
    return first;
}

CControlUI* CDialogBuilder::BuildChildren(const XmlNode& node, CControlUI* parent) {
    CControlUI* first = nullptr;
    for (const XmlNode& child : node.children) {
        if (child.name == QStringLiteral("Font")) {
            ApplyFont(child);
        } else if (child.name == QStringLiteral("Default")) {
            if (m_manager)
                m_manager->AddDefaultAttributeList(child.Attribute(QStringLiteral("name")),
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
    return first;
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
    CControlUI* control = Instantiate(node.name);
    if (!control) {
        Debug(QStringLiteral("unknown control class skipped: ") + node.name);
        return nullptr;
    }
    control->SetManager(m_manager, parent, false);
    if (m_manager) {
        const QString defaults = m_manager->GetDefaultAttributeList(node.name);
        if (!defaults.isEmpty())
            control->ApplyAttributeList(defaults);
    }
    for (const auto& [name, value] : node.attributes)
        control->SetAttribute(name, value);
    if (!node.children.empty()) {
        if (dynamic_cast<CContainerUI*>(control))
            BuildChildren(node, control);
        else
            Debug(QStringLiteral("children of a non-container ignored: ") + node.name);
    }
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
    if (m_depth >= kMaxIncludeDepth) {
        Debug(QStringLiteral("include too deep: ") + node.Attribute(QStringLiteral("source")));
        return nullptr;
    }
    CControlUI* first = nullptr;
    const int count = std::max(1, attr::ParseInt(node.Attribute(QStringLiteral("count")), 1));
    for (int i = 0; i < count; ++i) {
        CDialogBuilder inner;
        inner.m_depth = m_depth + 1;
        CControlUI* built =
            inner.Create(node.Attribute(QStringLiteral("source")), m_callback, m_manager, parent);
        if (!first)
            first = built;
    }
    return first;
}

} // namespace kx::ui
