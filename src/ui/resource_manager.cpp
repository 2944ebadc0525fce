/*
 * Loads id tables from XML files and answers text lookups from them. Both loaders read through one
 * template into local hashes and move these into the members only after the read has succeeded, so
 * a failed load leaves the earlier tables in use. Loading by itself tells no control about new
 * texts; ReloadText does that by walking the context's live paint managers.
 */
#include "ui/resource_manager.h"

#include "platform/debug_out.h"
#include "ui/control_ui.h"
#include "ui/paint_manager.h"
#include "ui/resource_context.h"
#include "ui/xml_node.h"

namespace kx::ui {
namespace {

// Visits the children of the file's root element, which must be rootName.
template <class Visit>
bool ReadTable(const QString& path, const QString& rootName, QString* error, Visit visit) {
    XmlNode root;
    // The visitor runs only once the file has parsed and its root name has matched, so a rejected
    // file never reaches it.
    if (!ParseXmlFile(path, &root, error))
        return false;
    if (root.name != rootName) {
        *error = path + QStringLiteral(": root element is <%1>, not <%2>").arg(root.name, rootName);
        return false;
    }
    for (const XmlNode& child : root.children)
        visit(child);
    return true;
}

} // namespace

bool CResourceManager::LoadResource(const QString& file) {
    QHash<QString, QString> xmlIds, imageIds, texts;
    // Elements with other names are skipped. When an id occurs twice in one kind of entry, the
    // later one wins, because QHash::insert replaces the value.
    const bool ok = ReadTable(m_context->ResolvePath(file), QStringLiteral("Res"), &m_error,
                              [&](const XmlNode& e) {
                                  const QString id = e.Attribute(QStringLiteral("id"));
                                  if (e.name == QStringLiteral("Xml"))
                                      xmlIds.insert(id, e.Attribute(QStringLiteral("path")));
                                  else if (e.name == QStringLiteral("Image"))
                                      imageIds.insert(id, e.Attribute(QStringLiteral("path")));
                                  else if (e.name == QStringLiteral("Text"))
                                      texts.insert(id, e.Attribute(QStringLiteral("value")));
                              });
    if (!ok) {
        DebugOut::Line("resource table not loaded: " + m_error.toStdString());
        return false;
    }
    m_error.clear();
    // The three tables change together, so ids of the previous resource table do not survive. The
    // language table is left alone.
    m_xml = std::move(xmlIds);
    m_images = std::move(imageIds);
    m_baseTexts = std::move(texts);
    return true;
}

// Leaves the language name and the last error as they were. The query object is not owned here,
// only forgotten.
void CResourceManager::Release() {
    m_xml.clear();
    m_images.clear();
    m_baseTexts.clear();
    m_texts.clear();
    m_query = nullptr;
}

bool CResourceManager::LoadLanguage(const QString& file) {
    QHash<QString, QString> texts;
    // Set beforehand because an empty file name short-circuits the && below, and ReadTable then
    // never gets to write a reason.
    m_error = QStringLiteral("no language file given");
    const bool ok =
        !file.isEmpty() && ReadTable(m_context->ResolvePath(file), QStringLiteral("Language"),
                                     &m_error, [&](const XmlNode& e) {
                                         if (e.name == QStringLiteral("Text"))
                                             texts.insert(e.Attribute(QStringLiteral("id")),
                                                          e.Attribute(QStringLiteral("value")));
                                     });
    if (!ok) {
        DebugOut::Line("language file not loaded: " + m_error.toStdString());
        return false;
    }
    m_error.clear();
    m_texts = std::move(texts);
    return true;
}

QString CResourceManager::GetText(const QString& id, const QString& type) const {
    if (id.isEmpty())
        return id;
    if (m_query) {
        const QString answer = m_query->QueryControlText(id, type);
        if (!answer.isEmpty())
            return answer;
    }
    // The test is for presence, not content: an entry with an empty value is returned as it is and
    // hides the resource table's text for that id.
    if (auto it = m_texts.constFind(id); it != m_texts.constEnd())
        return *it;
    if (auto it = m_baseTexts.constFind(id); it != m_baseTexts.constEnd())
        return *it;
    return id;
}

// Looks only at the two tables. The text query is not asked, so GetText may find an answer for an
// id that is reported as absent here.
bool CResourceManager::HasText(const QString& id) const {
    return m_texts.contains(id) || m_baseTexts.contains(id);
}

void CResourceManager::ReloadText() {
    for (CPaintManagerUI* pm : m_context->Managers()) {
        // A manager may have no root control, and then there is nothing to refresh.
        if (CControlUI* root = pm->GetRoot())
            root->OnLanguageChanged();
    }
}

} // namespace kx::ui
