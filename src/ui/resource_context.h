// CResourceContext: what every window of one program shares. The application
// creates one, sets the skin folder and registers its control classes, and
// gives it to each window's paint manager. It must outlive those managers.
#pragma once

#include "ui/control_factory.h"
#include "ui/image_cache.h"
#include "ui/resource_manager.h"

#include <QMap>
#include <QString>
#include <vector>

namespace kx::ui {

class CPaintManagerUI;

struct TFontInfo {
    QString face;
    int size = 12; // pixels at scale 1.0
    bool bold = false;
    bool underline = false;
    bool italic = false;
};

class CResourceContext {
public:
    CResourceContext();
    ~CResourceContext();
    CResourceContext(const CResourceContext&) = delete;
    CResourceContext& operator=(const CResourceContext&) = delete;

    // The skin folder; layout and image names are relative to it.
    void SetResourcePath(const QString& folder);
    QString GetResourcePath() const { return m_resourcePath; }
    // A skin-relative name (backslashes allowed) as an absolute path; an
    // absolute name is kept. Ids of the resource table are resolved first.
    QString ResolveXml(const QString& fileOrId) const;
    QString ResolveImage(const QString& fileOrId) const;
    QString ResolvePath(const QString& file) const;

    CControlFactory& Factory() { return m_factory; }
    CResourceManager& Resources() { return m_resources; }
    CImageCache& Images() { return m_images; }

    // Fonts shared by every window (a window's own fonts take precedence).
    QMap<int, TFontInfo>& SharedFonts() { return m_sharedFonts; }
    bool HasSharedDefaultFont() const { return m_hasSharedDefault; }
    TFontInfo SharedDefaultFont() const { return m_sharedDefault; }
    void SetSharedDefaultFont(const TFontInfo& font);
    void RemoveSharedFonts();

    // The DPI new windows start with (96 = scale 1.0).
    int GetDefaultDPI() const { return m_defaultDpi; }
    void SetDefaultDPI(int dpi) { m_defaultDpi = dpi > 0 ? dpi : 96; }

    // Live paint managers, in creation order.
    const std::vector<CPaintManagerUI*>& Managers() const { return m_managers; }

private:
    friend class CPaintManagerUI;
    void AddManager(CPaintManagerUI* manager);
    void RemoveManager(CPaintManagerUI* manager);

    QString m_resourcePath;
    CControlFactory m_factory;
    CResourceManager m_resources;
    CImageCache m_images;
    QMap<int, TFontInfo> m_sharedFonts;
    TFontInfo m_sharedDefault;
    bool m_hasSharedDefault = false;
    int m_defaultDpi = 96;
    std::vector<CPaintManagerUI*> m_managers;
};

} // namespace kx::ui
