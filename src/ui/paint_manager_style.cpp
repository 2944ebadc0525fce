// The paint manager's fonts, DPI scale, default attributes and window properties.
#include "ui/paint_manager.h"

#include "ui/container_ui.h"
#include "ui/ui_attr.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace kx::ui {

void CPaintManagerUI::AddFont(int id, const QString& face, int size, bool bold, bool underline,
                              bool italic, bool shared) {
    const TFontInfo info{face, size, bold, underline, italic};
    // Without a context a shared font lands in the manager's own map instead of being dropped. In
    // either map an id already present is replaced.
    if (shared && m_context)
        m_context->SharedFonts().insert(id, info);
    else
        m_fonts.insert(id, info);
    if (m_root)
        m_root->update();
}

void CPaintManagerUI::SetDefaultFont(const QString& face, int size, bool bold, bool underline,
                                     bool italic, bool shared) {
    const TFontInfo info{face, size, bold, underline, italic};
    if (shared && m_context) {
        m_context->SetSharedDefaultFont(info);
    } else {
        m_defaultFont = info;
        m_hasDefaultFont = true;
    }
    if (m_root)
        m_root->update();
}

void CPaintManagerUI::RemoveAllFonts(bool shared) {
    if (shared && m_context)
        m_context->RemoveSharedFonts();
    else {
        m_fonts.clear();
        // Clearing the flag is enough: m_defaultFont keeps its old value, but GetFontInfo reads it
        // only while the flag is set.
        m_hasDefaultFont = false;
    }
}

bool CPaintManagerUI::HasFont(int id) const {
    return m_fonts.contains(id) || (m_context && m_context->SharedFonts().contains(id));
}

// The search runs from own font to shared font, own default, shared default and finally the
// application's family at size 12, so a caller gets a usable description for any id. A negative id
// skips both maps, which is how GetDefaultFont reaches the defaults with -1.
TFontInfo CPaintManagerUI::GetFontInfo(int id) const {
    if (id >= 0) {
        if (auto it = m_fonts.constFind(id); it != m_fonts.constEnd())
            return *it;
        if (m_context) {
            const auto& shared = m_context->SharedFonts();
            if (auto it = shared.constFind(id); it != shared.constEnd())
                return *it;
        }
    }
    if (m_hasDefaultFont)
        return m_defaultFont;
    if (m_context && m_context->HasSharedDefaultFont())
        return m_context->SharedDefaultFont();
    return TFontInfo{QApplication::font().family(), 12, false, false, false};
}

QFont CPaintManagerUI::GetFont(int id) const {
    const TFontInfo info = GetFontInfo(id);
    QFont font(info.face.isEmpty() ? QApplication::font().family() : info.face);
    // Qt rejects a pixel size of zero or less, hence the floor of 1. A size of 12 at 144 DPI gives
    // 18 pixels.
    font.setPixelSize(std::max(1, ScaleValue(info.size)));
    font.setBold(info.bold);
    font.setUnderline(info.underline);
    font.setItalic(info.italic);
    return font;
}

// Rounds to the nearest integer, halves away from zero: at scale 1.5 a 3 becomes 5 and a -3
// becomes -5.
int CPaintManagerUI::ScaleValue(int v) const {
    return static_cast<int>(std::lround(v * GetDPIScale()));
}

void CPaintManagerUI::SetDPI(int dpi) {
    // Refusing zero and negative values keeps the scale positive, which the division in
    // ApplyScaleToWindow relies on.
    if (dpi <= 0 || dpi == m_dpi)
        return;
    // Must be read before m_dpi changes, since GetDPIScale computes from it.
    const double oldScale = GetDPIScale();
    m_dpi = dpi;
    ApplyScaleToWindow(oldScale);
    NeedUpdate();
}

void CPaintManagerUI::ApplyScaleToWindow(double oldScale) {
    QWidget* w = m_paintWindow.data();
    if (!w || !w->isWindow())
        return;
    // Scales the present size by the ratio of the scales: 800x600 going from 96 to 144 DPI becomes
    // 1200x900.
    const QSize target = w->size() * (GetDPIScale() / oldScale); // before the limits move it
    ApplySizeLimits();
    // A maximised window's size belongs to the desktop.
    if (!w->isMaximized() && !w->isFullScreen())
        w->resize(target.boundedTo(w->maximumSize()).expandedTo(w->minimumSize()));
}

void CPaintManagerUI::ApplySizeLimits() {
    QWidget* w = m_paintWindow.data();
    if (!w || !w->isWindow())
        return;
    // QSize counts as empty when either side is zero or less, so a limit needs both sides;
    // otherwise the widget's present limit stays.
    if (!m_minInfo.isEmpty()) {
        // Never larger than the screen's free area: the window must fit a small screen.
        QSize least = m_minInfo * GetDPIScale();
        if (QScreen* screen = w->screen())
            least = least.boundedTo(screen->availableGeometry().size());
        w->setMinimumSize(least);
    }
    if (!m_maxInfo.isEmpty())
        w->setMaximumSize(m_maxInfo * GetDPIScale());
}

void CPaintManagerUI::SetAllDPI(CResourceContext* context, int dpi) {
    if (!context)
        return;
    context->SetDefaultDPI(dpi);
    for (CPaintManagerUI* pm : context->Managers())
        pm->SetDPI(dpi);
}

QString CPaintManagerUI::GetText(const QString& id) const {
    if (id.isEmpty() || !m_context)
        return id;
    return m_context->Resources().GetText(id);
}

void CPaintManagerUI::AddDefaultAttributeList(const QString& className, const QString& list) {
    // Class names are lowered here and in the lookup, so they match in any case. Style names,
    // below, must match exactly.
    m_defaultAttributes.insert(className.toLower(), list);
}

QString CPaintManagerUI::GetDefaultAttributeList(const QString& className) const {
    return m_defaultAttributes.value(className.toLower());
}

void CPaintManagerUI::AddStyle(const QString& name, const QString& list) {
    m_styles.insert(name, list);
}

QString CPaintManagerUI::GetStyle(const QString& name) const {
    return m_styles.value(name);
}

void CPaintManagerUI::SetWindowAttribute(const QString& name, const QString& value) {
    if (name == QStringLiteral("size")) {
        m_initSize = attr::ParseSize(value);
    } else if (name == QStringLiteral("caption")) {
        const QMargins m = attr::ParseMargins(value);
        // The right and bottom values are stored raw as the rectangle's coordinates, so its
        // width() means nothing. A right of 100 in a window 800 wide ends the band at 700.
        m_caption.setCoords(m.left(), m.top(), m.right(), m.bottom());
    } else if (name == QStringLiteral("sizebox")) {
        m_sizeBox = attr::ParseMargins(value);
    } else if (name == QStringLiteral("roundcorner")) {
        m_roundCorner = std::max(0, attr::ParseSize(value).width());
    } else if (name == QStringLiteral("mininfo")) {
        m_minInfo = attr::ParseSize(value);
    } else if (name == QStringLiteral("maxinfo")) {
        m_maxInfo = attr::ParseSize(value);
    } else if (name == QStringLiteral("defaultfontcolor")) {
        m_textColor = attr::ParseColor(value);
    } else if (name == QStringLiteral("disabledfontcolor")) {
        m_disabledColor = attr::ParseColor(value);
    } else if (name == QStringLiteral("dpi")) {
        // Unlike the other properties, which are just stored, a changed DPI acts at once: it
        // reapplies the size limits known so far and resizes the window.
        SetDPI(attr::ParseInt(value, m_dpi));
    }
}

} // namespace kx::ui
