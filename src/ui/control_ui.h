// CControlUI: the base of every control. A QWidget that paints itself from skin
// images and colours, carries the layout properties its container reads (fixed
// size, padding, float position), and keeps every attribute it was given.
#pragma once

#include "ui/ui_types.h"

#include <QHash>
#include <QMargins>
#include <QPointer>
#include <QWidget>

class QPainter;

namespace kx::ui {

class CPaintManagerUI;
class CContainerUI;

class CControlUI : public QWidget {
    Q_OBJECT // lookups by type (findChild<CControlUI*>) must not match plain widgets

        public : explicit CControlUI(QWidget* parent = nullptr);
    ~CControlUI() override;

    // Identity. GetClass names the class ("ButtonUI"); GetInterface answers
    // this control for its own class name or any base's ("Button", "Label",
    // "Control") and null otherwise.
    virtual QString GetClass() const;
    virtual void* GetInterface(const QString& name);
    QString GetName() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }

    // Tree. A control gets its manager and parent when it is built or added.
    CPaintManagerUI* GetManager() const;
    CControlUI* GetParent() const { return m_parent.data(); }
    virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);
    bool IsInited() const { return m_inited; }

    // Text. The stored text may be a text id: GetText answers the current
    // language's text for it (or the stored text when no translation exists).
    virtual QString GetText() const;
    virtual void SetText(const QString& text);
    QString GetTextRaw() const { return m_text; }
    QString GetToolTip() const;
    void SetToolTip(const QString& tip);
    // Called for every live control after the language changed.
    virtual void OnLanguageChanged();

    QString GetUserData() const { return m_userData; }
    void SetUserData(const QString& data) { m_userData = data; }
    uintptr_t GetTag() const { return m_tag; }
    void SetTag(uintptr_t tag) { m_tag = tag; }
    // The notify pump name this control's notifications go to (inherited).
    QString GetVirtualWnd() const;
    void SetVirtualWnd(const QString& name) { m_virtualWnd = name; }

    // State. IsVisible/IsEnabled answer the control's own flag.
    bool IsVisible() const { return m_visible; }
    virtual void SetVisible(bool visible);
    bool IsEnabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled);
    bool IsHot() const { return m_hot; }
    bool IsFocused() const { return hasFocus(); }
    void SetFocus() { setFocus(Qt::OtherFocusReason); }
    // With hover notify on, an enabled control sends "msenter" and "msleave".
    bool IsHoverNotify() const { return m_hoverNotify; }
    void SetHoverNotify(bool on) { m_hoverNotify = on; }
    bool IsMouseEnabled() const { return !testAttribute(Qt::WA_TransparentForMouseEvents); }
    void SetMouseEnabled(bool enabled);

    // Geometry in layout units (DPI scaling applies when laid out). 0 = stretch.
    int GetFixedWidth() const { return m_fixed.width(); }
    void SetFixedWidth(int w);
    int GetFixedHeight() const { return m_fixed.height(); }
    void SetFixedHeight(int h);
    int GetMinWidth() const { return m_min.width(); }
    int GetMinHeight() const { return m_min.height(); }
    int GetMaxWidth() const { return m_max.width(); }
    int GetMaxHeight() const { return m_max.height(); }
    void SetMinWidth(int w);
    void SetMinHeight(int h);
    void SetMaxWidth(int w);
    void SetMaxHeight(int h);
    QMargins GetPadding() const { return m_padding; }
    void SetPadding(const QMargins& padding);
    // A float control sits at its float position inside its parent, outside the flow.
    bool IsFloat() const { return m_float; }
    void SetFloat(bool f);
    QRect GetFloatPos() const { return m_floatPos; }
    void SetFloatPos(const QRect& pos);
    // Current rectangle in window coordinates (after layout and scaling).
    QRect GetPos() const;

    // Look.
    quint32 GetBkColor() const { return m_bkColor; }
    void SetBkColor(quint32 argb);
    QString GetBkImage() const { return m_bkImage; }
    void SetBkImage(const QString& image);
    quint32 GetBorderColor() const { return m_borderColor; }
    void SetBorderColor(quint32 argb);
    int GetBorderSize() const { return m_borderSize; }
    void SetBorderSize(int size);
    int GetBorderRound() const { return m_borderRound; }
    void SetBorderRound(int radius);
    // Font id of the window's font table (-1 = default font).
    int GetFont() const { return m_font; }
    void SetFont(int id);

    // Attributes by name. Known names change the control; every value is kept
    // and GetAttribute answers the last one given.
    virtual void SetAttribute(const QString& name, const QString& value);
    QString GetAttribute(const QString& name) const { return m_attributes.value(name); }
    bool HasAttribute(const QString& name) const { return m_attributes.contains(name); }
    // name="value" name2="value" ...
    void ApplyAttributeList(const QString& list);
    // The attribute list of the paint manager's style of that name.
    void ApplyStyle(const QString& name);

    // Behaviour hooks for derived controls.
    virtual bool Activate();
    virtual void DoInit() {}
    virtual void DoEvent(TEventUI& event);
    // Sends a notification from this control through its manager.
    void SendNotify(const QString& type, uintptr_t wParam = 0, intptr_t lParam = 0);

    // Layout and repaint requests.
    void NeedUpdate();
    void NeedParentUpdate();
    void Invalidate() { update(); }

    // Painting; derived controls override the parts they change.
    virtual void DoPaint(QPainter& p);
    virtual void PaintBkColor(QPainter& p);
    virtual void PaintBkImage(QPainter& p);
    virtual void PaintStatusImage(QPainter& p) { Q_UNUSED(p); }
    virtual void PaintText(QPainter& p) { Q_UNUSED(p); }
    virtual void PaintBorder(QPainter& p);
    // Draws a skin image string into dest (the whole control when empty).
    bool DrawImage(QPainter& p, const QString& image, const QRect& dest = QRect(), int alpha = 255);
    // A layout value in device-independent units scaled by the window's DPI
    // and by the zoom of the fitted controls this one sits in.
    int Scale(int v) const;
    double DpiScale() const;

    // A fitted control ("fitsize": its natural size in layout units) takes the
    // largest size with those proportions that its cell allows, and zooms its
    // content (positions, sizes, fonts) with it.
    QSize GetFitSize() const { return m_fitSize; }
    void SetFitSize(QSize size) { m_fitSize = size; }
    double GetZoom() const { return m_zoom; }
    void SetZoom(double zoom);
    QFont ResolveFont(int id) const;

    // A disabled control without a look of its own for that state draws its
    // colours, images and border at this opacity; its text takes the disabled
    // text colour. The state it shows (a selection, a colour) stays visible.
    static constexpr double kDisabledOpacity = 0.4;

protected:
    // True when the control has its own look for the disabled state (e.g. a
    // disabled image): it is then drawn as it is, not faded.
    virtual bool HasDisabledLook() const { return false; }
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void SetHot(bool hot);
    // Asks the parent container to re-place this child (visibility, size).
    void SyncWithParent();

private:
    void InitTree();

    QPointer<CPaintManagerUI> m_manager;
    QPointer<CControlUI> m_parent;
    bool m_inited = false;
    QString m_text;
    QString m_toolTip;
    QString m_userData;
    QString m_virtualWnd;
    uintptr_t m_tag = 0;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_hot = false;
    bool m_hoverNotify = false;
    bool m_float = false;
    QSize m_fitSize;
    double m_zoom = 1.0;
    QSize m_fixed{0, 0};
    QSize m_min{0, 0};
    QSize m_max{0, 0};
    QMargins m_padding;
    QRect m_floatPos;
    quint32 m_bkColor = 0;
    QString m_bkImage;
    quint32 m_borderColor = 0;
    int m_borderSize = 0;
    int m_borderRound = 0;
    int m_font = -1;
    QHash<QString, QString> m_attributes;

    friend class CContainerUI;
};

// Down-cast by type; null when the control is not a T.
template <class T> T* ControlCast(CControlUI* control) {
    return dynamic_cast<T*>(control);
}

} // namespace kx::ui
