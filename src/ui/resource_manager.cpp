#include "ui/resource_manager.h"

#include "platform/debug_out.h"
#include "ui/control_ui.h"
#include "ui/paint_manager.h"
#include "ui/resource_context.h"

#include <QFile>
#include <QXmlStreamReader>

namespace kx::ui {
namespace {

// Reads the file's elements of the given root as (element, attributes) pairs.
template <class Visit> bool ReadTable(const QString& path, const QString& rootName, Visit visit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != rootName)
        return false;
    while (xml.readNextStartElement()) {
        visit(xml.name().toString(), xml.attributes());
        xml.skipCurrentElement();
    }
    return !xml.hasError();
}

} // namespace

bool CResourceManager::LoadResource(const QString& file) {
    QHash<QString, QString> xmlIds, imageIds, texts;
    const bool ok =
        ReadTable(m_context->ResolvePath(file), QStringLiteral("Res"),
                  [&](const QString& element, const QXmlStreamAttributes& a) {
                      const QString id = a.value(QStringLiteral("id")).toString();
                      if (element == QStringLiteral("Xml"))
                          xmlIds.insert(id, a.value(QStringLiteral("path")).toString());
                      else if (element == QStringLiteral("Image"))
                          imageIds.insert(id, a.value(QStringLiteral("path")).toString());
                      else if (element == QStringLiteral("Text"))
                          texts.insert(id, a.value(QStringLiteral("value")).toString());
                  });
    if (!ok) {
        DebugOut::Line("resource table not loaded: " + file.toStdString());
        return false;
    }
    m_xml = std::move(xmlIds);
    m_images = std::move(imageIds);
    m_baseTexts = std::move(texts);
    return true;
}

void CResourceManager::Release() {
    m_xml.clear();
    m_images.clear();
    m_baseTexts.clear();
    m_texts.clear();
    m_query = nullptr;
}

bool CResourceManager::LoadLanguage(const QString& file) {
    QHash<QString, QString> texts;
    const bool ok = !file.isEmpty() &&
                    ReadTable(m_context->ResolvePath(file), QStringLiteral("Language"),
                              [&](const QString& element, const QXmlStreamAttributes& a) {
                                  if (element == QStringLiteral("Text"))
                                      texts.insert(a.value(QStringLiteral("id")).toString(),
                                                   a.value(QStringLiteral("value")).toString());
                              });
    if (!ok) {
        DebugOut::Line("language file not loaded: " + file.toStdString());
        return false;
    }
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
    if (auto it = m_texts.constFind(id); it != m_texts.constEnd())
        return *it;
    if (auto it = m_baseTexts.constFind(id); it != m_baseTexts.constEnd())
        return *it;
    return id;
}

bool CResourceManager::HasText(const QString& id) const {
    return m_texts.contains(id) || m_baseTexts.contains(id);
}

void CResourceManager::ReloadText() {
    for (CPaintManagerUI* pm : m_context->Managers()) {
        if (CControlUI* root = pm->GetRoot())
            root->OnLanguageChanged();
    }
}

} // namespace kx::ui
