/*
 * Keeps what the windows of one context share: skin folder, image cache, fonts and the list of
 * managers. Names of layouts and images pass through the resource manager first, then ResolvePath
 * turns the result into a clean path.
 */
#include "ui/resource_context.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace kx::ui {

CResourceContext::CResourceContext() : m_resources(this) {}

CResourceContext::~CResourceContext() = default;

void CResourceContext::SetResourcePath(const QString& folder) {
    m_resourcePath = QDir::fromNativeSeparators(QString(folder).replace(u'\\', u'/'));
    // Prepared images are keyed by image string, so the same string would otherwise keep showing
    // the old folder's picture.
    m_images.Clear();
}

QString CResourceContext::ResolvePath(const QString& file) const {
    QString f = QString(file).replace(u'\\', u'/');
    // An empty name stays empty instead of resolving to the skin folder itself.
    if (f.isEmpty() || QFileInfo(f).isAbsolute())
        return QDir::cleanPath(f);
    return QDir::cleanPath(m_resourcePath + u'/' + f);
}

QString CResourceContext::ResolveXml(const QString& fileOrId) const {
    return ResolvePath(m_resources.GetXmlPath(fileOrId));
}

QString CResourceContext::ResolveImage(const QString& fileOrId) const {
    return ResolvePath(m_resources.GetImagePath(fileOrId));
}

void CResourceContext::SetSharedDefaultFont(const TFontInfo& font) {
    m_sharedDefault = font;
    m_hasSharedDefault = true;
}

void CResourceContext::RemoveSharedFonts() {
    m_sharedFonts.clear();
    m_hasSharedDefault = false;
}

void CResourceContext::AddManager(CPaintManagerUI* manager) {
    m_managers.push_back(manager);
}

void CResourceContext::RemoveManager(CPaintManagerUI* manager) {
    m_managers.erase(std::remove(m_managers.begin(), m_managers.end(), manager), m_managers.end());
}

} // namespace kx::ui
