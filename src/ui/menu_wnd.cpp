#include "ui/menu_wnd.h"

#include "platform/debug_out.h"
#include "ui/paint_manager.h"
#include "ui/xml_node.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <algorithm>

namespace kx::ui {
namespace {

QString Css(quint32 argb) {
    const QColor c = attr::ToQColor(argb);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

// The menu's look from the <Menu> attributes (dark by default).
QString MenuStyle(const XmlNode& node, double scale) {
    auto colour = [&](const char* key, quint32 fallback) {
        const QString v = node.Attribute(QString::fromLatin1(key));
        return Css(v.isEmpty() ? fallback : attr::ParseColor(v));
    };
    const int itemHeight =
        qRound(attr::ParseInt(node.Attribute(QStringLiteral("itemheight")), 28) * scale);
    // menu-scrollable: a menu taller than the screen scrolls instead of running off it.
    return QStringLiteral("QMenu{background:%1;color:%2;border:1px solid %3;padding:2px;"
                          "menu-scrollable:1;}"
                          "QMenu::item{min-height:%4px;padding:0 %5px;}"
                          "QMenu::item:selected{background:%6;color:%7;}"
                          "QMenu::item:disabled{color:%8;}"
                          "QMenu::separator{height:1px;background:%3;margin:2px 4px;}")
        .arg(colour("bkcolor", 0xFF232328), colour("textcolor", 0xFFE6E6E6),
             colour("bordercolor", 0xFF46464E))
        .arg(itemHeight)
        .arg(qRound(14 * scale))
        .arg(colour("hotbkcolor", 0xFF0078D7), colour("hottextcolor", 0xFFFFFFFF),
             colour("disabledtextcolor", 0xFF707070));
}

// visible="false" (or "0", "no") leaves the element out of the menu.
bool Hidden(const XmlNode& element) {
    const QString v = element.Attribute(QStringLiteral("visible"));
    return !v.trimmed().isEmpty() && !attr::ParseBool(v);
}

} // namespace

void* CMenuElementUI::GetInterface(const QString& name) {
    return name == QStringLiteral("MenuElement") ? this : CControlUI::GetInterface(name);
}

CMenuWnd::CMenuWnd() = default;

QMenu* CMenuWnd::GetMenu() const {
    return m_menu.data();
}

CMenuWnd::~CMenuWnd() {
    delete m_menu;
    for (CMenuElementUI* e : m_elements)
        delete e;
}

// Only kRight and kBottom move the point; kLeft and kTop leave it as it is. Point (100, 50) and
// size 80 x 30 with both gives (20, 20).
QPoint CMenuWnd::AlignedTopLeft(QPoint point, QSize size, unsigned align) {
    QPoint p = point;
    if (align & menualign::kRight)
        p.setX(point.x() - size.width());
    if (align & menualign::kBottom)
        p.setY(point.y() - size.height());
    return p;
}

bool CMenuWnd::Init(CPaintManagerUI* owner, const QString& menuXml, QPoint point, unsigned align,
                    Callback callback) {
    m_owner = owner;
    m_callback = std::move(callback);
    XmlNode root;
    QString error;
    CResourceContext* ctx = owner ? owner->GetResourceContext() : nullptr;
    const bool ok = menuXml.trimmed().startsWith(u'<')
                        ? ParseXml(menuXml.toUtf8(), &root, &error)
                        : ParseXmlFile(ctx ? ctx->ResolveXml(menuXml) : menuXml, &root, &error);
    if (!ok || root.name != QStringLiteral("Menu")) {
        DebugOut::Line("menu not built: " + menuXml.toStdString() + " " + error.toStdString());
        deleteLater();
        return false;
    }
    m_menu = new QMenu(owner ? owner->GetPaintWindow() : nullptr);
    m_menu->setAttribute(Qt::WA_TranslucentBackground, false);
    m_menu->setStyleSheet(MenuStyle(root, owner ? owner->GetDPIScale() : 1.0));
    if (owner) {
        const int font = attr::ParseInt(root.Attribute(QStringLiteral("font")), -1);
        m_menu->setFont(owner->GetFont(font));
    }
    Build(root, m_menu);
    QObject::connect(m_menu, &QMenu::aboutToHide, this, [this] { deleteLater(); });
    QWidget* window = owner ? owner->GetPaintWindow() : nullptr;
    m_menu->ensurePolished();
    // A menu that needs the whole height is put a little below the screen's top
    // edge by Qt (two pixels, or the style's desktop frame): the same margin is
    // kept on every side, so that no edge of it leaves the area.
    const int margin = std::max(
        2, m_menu->style()->pixelMetric(QStyle::PM_MenuDesktopFrameWidth, nullptr, m_menu));
    QRect area = AvailableAreaAt(point, window);
    if (area.width() > 2 * margin && area.height() > 2 * margin)
        area.adjust(margin, margin, -margin, -margin);
    m_menu->setMaximumHeight(area.isEmpty() ? QWIDGETSIZE_MAX : area.height());
    const QSize size = m_menu->sizeHint().boundedTo(m_menu->maximumSize());
    m_menu->popup(FitTopLeft(AlignedTopLeft(point, size, align), size, area));
    return true;
}

QRect CMenuWnd::AvailableAreaAt(QPoint point, QWidget* window) {
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen && window)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QPoint CMenuWnd::FitTopLeft(QPoint topLeft, QSize size, const QRect& area) {
    if (area.isEmpty())
        return topLeft;
    QRect r(topLeft, size);
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r.topLeft();
}

void CMenuWnd::Build(const XmlNode& node, QMenu* menu) {
    for (const XmlNode& child : node.children) {
        if (child.name != QStringLiteral("MenuElement"))
            continue;
        if (attr::ParseBool(child.Attribute(QStringLiteral("line")))) {
            menu->addSeparator();
            continue;
        }
        if (Hidden(child))
            continue;
        auto* element = new CMenuElementUI;
        m_elements.push_back(element);
        element->SetManager(m_owner, nullptr, false);
        for (const auto& [name, value] : child.attributes)
            element->SetAttribute(name, value);
        const QString text = element->GetText();
        if (!child.children.empty()) {
            // A sub-menu of which nothing is shown is not offered either.
            const bool anyShown =
                std::any_of(child.children.begin(), child.children.end(), [](const XmlNode& c) {
                    return c.name == QStringLiteral("MenuElement") && !Hidden(c) &&
                           !attr::ParseBool(c.Attribute(QStringLiteral("line")));
                });
            if (!anyShown)
                continue;
            QMenu* sub = menu->addMenu(text);
            sub->setStyleSheet(menu->styleSheet());
            sub->setEnabled(element->IsEnabled());
            sub->menuAction()->setEnabled(element->IsEnabled());
            Build(child, sub);
            continue;
        }
        QAction* action = menu->addAction(text);
        action->setObjectName(element->GetName());
        action->setEnabled(element->IsEnabled());
        QObject::connect(action, &QAction::triggered, this, [this, element] { Chosen(element); });
    }
}

void CMenuWnd::Chosen(CMenuElementUI* element) {
    // The command runs once the menu has closed and is gone: one that opens a
    // modal window (About, Settings) must not run inside the menu's own handler.
    if (m_callback) {
        QObject* context = m_owner && m_owner->GetPaintWindow()
                               ? static_cast<QObject*>(m_owner->GetPaintWindow())
                               : QCoreApplication::instance();
        QTimer::singleShot(0, context,
                           [callback = m_callback, name = element->GetName()] { callback(name); });
    }
    if (m_owner)
        m_owner->SendNotify(element, notify::kMenu);
}

bool CMenuWnd::ChooseItem(const QString& name) {
    if (!m_menu)
        return false;
    // The search is recursive, so it covers submenus. It returns right after trigger, because the
    // handlers may have deleted the menu.
    for (QAction* a : m_menu->findChildren<QAction*>()) {
        if (a->objectName() == name && a->isEnabled()) {
            a->trigger();
            return true;
        }
    }
    return false;
}

void CMenuWnd::DestroyMenu() {
    if (m_menu)
        m_menu->close();
    // Covers a menu that is already gone or hidden; a second deleteLater after the one from
    // aboutToHide does no harm.
    deleteLater();
}

} // namespace kx::ui
