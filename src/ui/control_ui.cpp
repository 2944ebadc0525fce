/*
 * Gives a control its shared behaviour: it stores state and layout values, turns attribute strings
 * into setter calls, and paints itself in layers. Setters for looks end in a repaint, while those
 * for size and position ask the parent container for a new layout. Text translation, fonts,
 * styles, DPI scale and notifications come from the manager. Without a manager, text comes back
 * raw, the DPI factor is 1 and notifications are dropped. Sizes are kept in layout units, and
 * painting scales them at the moment of use.
 */
#include "ui/control_ui.h"

#include "ui/container_ui.h"
#include "ui/paint_manager.h"
#include "ui/render_engine.h"
#include "ui/ui_attr.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <functional>

namespace kx::ui {

CControlUI::CControlUI(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    // Tab and clicks pass over a control until a derived class sets another policy; setFocus
    // called from code still works.
    setFocusPolicy(Qt::NoFocus);
}

CControlUI::~CControlUI() {
    // The container lists its children as raw pointers, so a dying child has to be taken off that
    // list. When the parent itself is being destroyed, its QWidget destructor has already cleared
    // this QPointer before it deletes the children, so nothing calls back into a half-destroyed
    // container.
    if (auto* container = dynamic_cast<CContainerUI*>(m_parent.data()))
        container->ForgetChild(this);
    if (m_manager)
        m_manager->ReapObjects(this);
}

QString CControlUI::GetClass() const {
    return QStringLiteral("ControlUI");
}

// The match is case-sensitive. The pointer returned here is a CControlUI*, so a caller must cast
// the void* back to that type.
void* CControlUI::GetInterface(const QString& name) {
    return name == QStringLiteral("Control") ? this : nullptr;
}

CPaintManagerUI* CControlUI::GetManager() const {
    return m_manager.data();
}

// Both pointers are stored before InitTree, so DoInit can already use GetManager and GetParent.
// With init false or a null manager, DoInit waits for a later call.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    m_manager = manager;
    m_parent = parent;
    if (init && manager)
        InitTree();
}

void CControlUI::InitTree() {
    if (m_inited)
        return;
    // Set before DoInit, so a DoInit that leads back to SetManager does not run twice. Moving the
    // control to another manager does not repeat it either.
    m_inited = true;
    DoInit();
}

QString CControlUI::GetText() const {
    return m_manager ? m_manager->GetText(m_text) : m_text;
}

// Compares the stored text, which may be a text id, not its translation. Only a repaint follows,
// so a control whose size depends on its text must request the layout itself.
void CControlUI::SetText(const QString& text) {
    if (m_text == text)
        return;
    m_text = text;
    update();
}

QString CControlUI::GetToolTip() const {
    return m_manager ? m_manager->GetText(m_toolTip) : m_toolTip;
}

void CControlUI::SetToolTip(const QString& tip) {
    m_toolTip = tip;
}

// A repaint is enough here because GetText translates on each call and caches nothing.
void CControlUI::OnLanguageChanged() {
    update();
}

QString CControlUI::GetVirtualWnd() const {
    if (!m_virtualWnd.isEmpty())
        return m_virtualWnd;
    return m_parent ? m_parent->GetVirtualWnd() : QString();
}

// Inside a container the container decides whether the widget really shows, since it may hide a
// child whose own flag is true. A control with no parent widget is left alone: showing it would
// open it as a separate window.
void CControlUI::SyncWithParent() {
    if (auto* container = dynamic_cast<CContainerUI*>(m_parent.data())) {
        container->SyncChildVisibility(this);
        container->NeedUpdate();
    } else if (parentWidget()) {
        QWidget::setVisible(m_visible);
    }
}

void CControlUI::SetVisible(bool visible) {
    if (m_visible == visible)
        return;
    m_visible = visible;
    SyncWithParent();
}

// m_enabled keeps the control's own flag, whereas Qt's isEnabled() is also false while an ancestor
// is disabled. Painting and hover notifications use the latter.
void CControlUI::SetEnabled(bool enabled) {
    m_enabled = enabled;
    QWidget::setEnabled(enabled);
    update();
}

// Turning this off also cuts off the child widgets, because Qt applies the attribute to the whole
// subtree.
void CControlUI::SetMouseEnabled(bool enabled) {
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

// Negative input is stored as 0, which means stretch: -5 makes the width flexible again.
void CControlUI::SetFixedWidth(int w) {
    m_fixed.setWidth(std::max(0, w));
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int h) {
    m_fixed.setHeight(std::max(0, h));
    NeedParentUpdate();
}

void CControlUI::SetMinWidth(int w) {
    m_min.setWidth(std::max(0, w));
    NeedParentUpdate();
}

void CControlUI::SetMinHeight(int h) {
    m_min.setHeight(std::max(0, h));
    NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int w) {
    m_max.setWidth(std::max(0, w));
    NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int h) {
    m_max.setHeight(std::max(0, h));
    NeedParentUpdate();
}

void CControlUI::SetPadding(const QMargins& padding) {
    m_padding = padding;
    NeedParentUpdate();
}

void CControlUI::SetFloat(bool f) {
    m_float = f;
    NeedParentUpdate();
}

void CControlUI::SetFloatPos(const QRect& pos) {
    m_floatPos = pos;
    NeedParentUpdate();
}

// mapTo needs a real ancestor, so a control outside the window, or one that is the window itself,
// answers its plain geometry instead.
QRect CControlUI::GetPos() const {
    const QWidget* top = m_manager ? m_manager->GetPaintWindow() : window();
    if (!top || !top->isAncestorOf(this))
        return geometry();
    return QRect(mapTo(top, QPoint(0, 0)), size());
}

void CControlUI::SetBkColor(quint32 argb) {
    m_bkColor = argb;
    update();
}

void CControlUI::SetBkImage(const QString& image) {
    m_bkImage = image;
    update();
}

void CControlUI::SetBorderColor(quint32 argb) {
    m_borderColor = argb;
    update();
}

void CControlUI::SetBorderSize(int size) {
    m_borderSize = std::max(0, size);
    update();
}

void CControlUI::SetBorderRound(int radius) {
    m_borderRound = std::max(0, radius);
    update();
}

void CControlUI::SetFont(int id) {
    m_font = id;
    update();
}

void CControlUI::SetAttribute(const QString& name, const QString& value) {
    // Kept before the lookup, so names unknown to the table can still be read back with
    // GetAttribute.
    m_attributes.insert(name, value);
    using Setter = std::function<void(CControlUI*, const QString&)>;
    // Built once, on the first call, and shared by all controls. The entries call setters through
    // the object, so overrides of SetText, SetVisible and SetEnabled take effect.
    static const QHash<QString, Setter> table = {
        {"name", [](CControlUI* c, const QString& v) { c->SetName(v); }},
        {"text", [](CControlUI* c, const QString& v) { c->SetText(v); }},
        {"textid", [](CControlUI* c, const QString& v) { c->SetText(v); }},
        {"tooltip", [](CControlUI* c, const QString& v) { c->SetToolTip(v); }},
        {"userdata", [](CControlUI* c, const QString& v) { c->SetUserData(v); }},
        {"virtualwnd", [](CControlUI* c, const QString& v) { c->SetVirtualWnd(v); }},
        {"visible", [](CControlUI* c, const QString& v) { c->SetVisible(attr::ParseBool(v)); }},
        {"enabled", [](CControlUI* c, const QString& v) { c->SetEnabled(attr::ParseBool(v)); }},
        {"mouse", [](CControlUI* c, const QString& v) { c->SetMouseEnabled(attr::ParseBool(v)); }},
        {"style", [](CControlUI* c, const QString& v) { c->ApplyStyle(v); }},
        {"hovernotify",
         [](CControlUI* c, const QString& v) { c->SetHoverNotify(attr::ParseBool(v)); }},
        {"float", [](CControlUI* c, const QString& v) { c->SetFloat(attr::ParseBool(v)); }},
        {"pos",
         [](CControlUI* c, const QString& v) {
             // A positive width or height also becomes the fixed size; otherwise the earlier fixed
             // value stays. A rectangle 80 wide and 0 high sets the width to 80 and leaves the
             // height alone. The float flag is not touched.
             const QRect r = attr::ParseRect(v);
             c->SetFloatPos(r);
             if (r.width() > 0)
                 c->SetFixedWidth(r.width());
             if (r.height() > 0)
                 c->SetFixedHeight(r.height());
         }},
        {"fitsize", [](CControlUI* c, const QString& v) { c->SetFitSize(attr::ParseSize(v)); }},
        {"width", [](CControlUI* c, const QString& v) { c->SetFixedWidth(attr::ParseInt(v)); }},
        {"height", [](CControlUI* c, const QString& v) { c->SetFixedHeight(attr::ParseInt(v)); }},
        {"minwidth", [](CControlUI* c, const QString& v) { c->SetMinWidth(attr::ParseInt(v)); }},
        {"minheight", [](CControlUI* c, const QString& v) { c->SetMinHeight(attr::ParseInt(v)); }},
        {"maxwidth", [](CControlUI* c, const QString& v) { c->SetMaxWidth(attr::ParseInt(v)); }},
        {"maxheight", [](CControlUI* c, const QString& v) { c->SetMaxHeight(attr::ParseInt(v)); }},
        {"padding", [](CControlUI* c, const QString& v) { c->SetPadding(attr::ParseMargins(v)); }},
        {"bkcolor", [](CControlUI* c, const QString& v) { c->SetBkColor(attr::ParseColor(v)); }},
        {"bkimage", [](CControlUI* c, const QString& v) { c->SetBkImage(v); }},
        {"bordercolor",
         [](CControlUI* c, const QString& v) { c->SetBorderColor(attr::ParseColor(v)); }},
        {"bordersize",
         [](CControlUI* c, const QString& v) { c->SetBorderSize(attr::ParseInt(v)); }},
        {"borderround",
         [](CControlUI* c, const QString& v) { c->SetBorderRound(attr::ParseSize(v).width()); }},
        {"font", [](CControlUI* c, const QString& v) { c->SetFont(attr::ParseInt(v, -1)); }},
    };
    const auto it = table.constFind(name);
    if (it != table.constEnd())
        (*it)(this, value);
}

void CControlUI::ApplyStyle(const QString& name) {
    // A style naming a style (itself, at worst) is applied one level deep only.
    static thread_local bool applying = false;
    // The flag is shared by all controls on the thread, so a style applied to another control
    // during this call is skipped too. Without a manager there is no style to look up, so the
    // manager must be set first.
    if (applying || !GetManager())
        return;
    applying = true;
    ApplyAttributeList(GetManager()->GetStyle(name));
    applying = false;
}

void CControlUI::ApplyAttributeList(const QString& list) {
    for (const auto& [name, value] : attr::ParseAttributeList(list))
        SetAttribute(name, value);
}

// Visibility is the control's own flag, but enabled is Qt's effective state: a disabled ancestor
// blocks activation, a hidden one does not.
bool CControlUI::Activate() {
    return IsVisible() && isEnabled();
}

// Only timer events become notifications here; mouse enter and leave have no effect unless a
// derived class handles them.
void CControlUI::DoEvent(TEventUI& event) {
    if (event.Type == UiEvent::Timer)
        SendNotify(notify::kTimer, event.wParam, event.lParam);
}

void CControlUI::SendNotify(const QString& type, uintptr_t wParam, intptr_t lParam) {
    if (m_manager)
        m_manager->SendNotify(this, type, wParam, lParam);
}

void CControlUI::NeedUpdate() {
    if (auto* container = dynamic_cast<CContainerUI*>(this))
        container->RequestLayout();
    update();
}

void CControlUI::NeedParentUpdate() {
    if (auto* container = dynamic_cast<CContainerUI*>(m_parent.data()))
        container->RequestLayout();
}

void CControlUI::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRegion(event->region()); // lets the painting copy only what is needed
    DoPaint(p);
}

// Fading multiplies the painter's current opacity, so 0.5 on entry becomes 0.2. Text is drawn at
// the entry opacity, between two faded stretches, and the border comes last so that it lies on
// top. The entry opacity is restored at the end for the caller.
void CControlUI::DoPaint(QPainter& p) {
    const bool fade = !isEnabled() && !HasDisabledLook();
    const double opacity = p.opacity();
    if (fade)
        p.setOpacity(opacity * kDisabledOpacity);
    PaintBkColor(p);
    PaintBkImage(p);
    PaintStatusImage(p);
    p.setOpacity(opacity);
    PaintText(p);
    if (fade)
        p.setOpacity(opacity * kDisabledOpacity);
    PaintBorder(p);
    p.setOpacity(opacity);
}

void CControlUI::PaintBkColor(QPainter& p) {
    CRenderEngine::DrawColor(p, rect(), m_bkColor, Scale(m_borderRound));
}

void CControlUI::PaintBkImage(QPainter& p) {
    DrawImage(p, m_bkImage);
}

void CControlUI::PaintBorder(QPainter& p) {
    CRenderEngine::DrawBorder(p, rect(), Scale(m_borderSize), m_borderColor, Scale(m_borderRound));
}

// An empty dest means the whole control, and that includes a computed rectangle that shrank to
// zero width. Callers must test for that case themselves.
bool CControlUI::DrawImage(QPainter& p, const QString& image, const QRect& dest, int alpha) {
    if (image.isEmpty())
        return false;
    return CRenderEngine::DrawImage(p, m_manager, dest.isEmpty() ? rect() : dest, image, alpha);
}

// Rounds halves away from zero: 3 at scale 1.5 is 4.5 and gives 5. A small value can reach 0, as 1
// does at scale 0.4.
int CControlUI::Scale(int v) const {
    return static_cast<int>(std::lround(v * DpiScale()));
}

// Multiplies the control's own zoom with that of every ancestor, then with the window's DPI scale:
// DPI 1.5 inside a parent zoomed to 2 gives 3.
double CControlUI::DpiScale() const {
    double zoom = 1.0;
    for (const CControlUI* c = this; c; c = c->m_parent.data())
        zoom *= c->m_zoom;
    return (m_manager ? m_manager->GetDPIScale() : 1.0) * zoom;
}

void CControlUI::SetZoom(double zoom) {
    // The tolerance keeps rounding noise from triggering another layout. Zero and negative zooms
    // are refused, as they would collapse or mirror all scaled sizes.
    if (zoom <= 0 || std::abs(zoom - m_zoom) < 1e-6)
        return;
    m_zoom = zoom;
    // The children's sizes depend on this zoom even when the container's own size is unchanged, so
    // the remembered layout must be dropped.
    if (auto* container = dynamic_cast<CContainerUI*>(this))
        container->InvalidateLayout();
    update();
}

QFont CControlUI::ResolveFont(int id) const {
    if (!m_manager)
        return QWidget::font();
    QFont font = m_manager->GetFont(id);
    // Dividing by the DPI scale leaves only the zoom to apply to the manager's font. With DPI 1.5
    // and zoom 0.5, DpiScale is 0.75, the quotient is 0.5, and an 18 pixel font becomes 9. The
    // floor of 1 is needed because QFont rejects a pixel size of 0.
    const double zoom = DpiScale() / m_manager->GetDPIScale();
    if (std::abs(zoom - 1.0) > 1e-6)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * zoom))));
    return font;
}

void CControlUI::SetHot(bool hot) {
    if (m_hot == hot)
        return;
    m_hot = hot;
    update();
}

// The hot state and DoEvent apply to disabled controls as well; only the notification requires the
// control to be enabled.
void CControlUI::enterEvent(QEnterEvent* event) {
    SetHot(true);
    if (m_hoverNotify && isEnabled())
        SendNotify(notify::kMouseEnter);
    TEventUI e{UiEvent::MouseEnter, this, 0, 0,
               static_cast<quint64>(QDateTime::currentMSecsSinceEpoch())};
    DoEvent(e);
    QWidget::enterEvent(event);
}

// A control disabled while the pointer is over it sends no leave notification, so listeners cannot
// rely on enter and leave coming in pairs.
void CControlUI::leaveEvent(QEvent* event) {
    SetHot(false);
    if (m_hoverNotify && isEnabled())
        SendNotify(notify::kMouseLeave);
    TEventUI e{UiEvent::MouseLeave, this, 0, 0,
               static_cast<quint64>(QDateTime::currentMSecsSinceEpoch())};
    DoEvent(e);
    QWidget::leaveEvent(event);
}

bool CControlUI::event(QEvent* event) {
    // The tip is translated when shown, so it follows the current language. An empty tip hides one
    // still on screen, and returning true keeps Qt from offering the event to the parent, whose
    // tip would otherwise appear over this child.
    if (event->type() == QEvent::ToolTip) {
        const QString tip = GetToolTip();
        auto* help = static_cast<QHelpEvent*>(event);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

} // namespace kx::ui
