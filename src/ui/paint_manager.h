// CPaintManagerUI: one per window. Owns the window's control tree (its root),
// delivers notifications to the window's notifiers, runs control timers, and
// holds the window's fonts, default attributes, option groups and DPI scale.
#pragma once

#include "ui/control_ui.h"
#include "ui/resource_context.h"
#include "ui/ui_types.h"

#include <QFont>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QVector>
#include <QWidget>
#include <map>
#include <vector>

class QTimer;

namespace kx::ui {

class CControlUI;
class COptionUI;

class CPaintManagerUI : public QObject {
public:
    // context may be null (no skin folder, factory or texts); it must outlive the manager.
    explicit CPaintManagerUI(CResourceContext* context);
    ~CPaintManagerUI() override;

    // The widget the root is placed in (normally the window).
    void Init(QWidget* paintWindow, const QString& name = QString());
    QWidget* GetPaintWindow() const;
    QString GetName() const { return m_name; }
    CResourceContext* GetResourceContext() const { return m_context; }
    QString GetResourcePath() const;

    // Makes root the window's root control (the manager now owns the tree).
    bool AttachDialog(CControlUI* root);
    CControlUI* GetRoot() const;
    // Lays the tree out now (normally done on resize and after changes).
    void NeedUpdate();

    // Lookup by name; null when absent.
    CControlUI* FindControl(const QString& name) const;
    CControlUI* FindSubControlByName(CControlUI* parent, const QString& name) const;
    template <class T> T* Find(const QString& name) const {
        return dynamic_cast<T*>(FindControl(name));
    }

    // Notifications: delivered synchronously to every notifier in the order
    // they were added (async = queued to the next event-loop turn). Nothing is
    // delivered while the sender's signals are blocked (QSignalBlocker).
    void SendNotify(CControlUI* control, const QString& type, uintptr_t wParam = 0,
                    intptr_t lParam = 0, bool async = false);
    void SendNotify(TNotifyUI& msg, bool async = false);
    bool AddNotifier(INotifyUI* notifier);
    bool RemoveNotifier(INotifyUI* notifier);

    // Control timers. A timer comes back to the control's DoEvent (whose
    // default sends a "timer" notification with wParam = id). Setting a timer
    // that runs re-arms it with the new interval.
    bool SetTimer(CControlUI* control, int id, int elapseMs);
    bool KillTimer(CControlUI* control, int id);
    void KillTimer(CControlUI* control);
    void RemoveAllTimers();
    bool HasTimer(CControlUI* control, int id) const;

    // Fonts. Own fonts take precedence over the context's shared fonts.
    void AddFont(int id, const QString& face, int size, bool bold, bool underline, bool italic,
                 bool shared = false);
    void SetDefaultFont(const QString& face, int size, bool bold, bool underline, bool italic,
                        bool shared = false);
    void RemoveAllFonts(bool shared = false);
    bool HasFont(int id) const;
    TFontInfo GetFontInfo(int id) const; // the default font's for an unknown id
    QFont GetFont(int id) const;         // scaled by the DPI scale
    QFont GetDefaultFont() const { return GetFont(-1); }

    // DPI: 96 = scale 1.0. Layout sizes, positions and fonts scale.
    void SetDPI(int dpi);
    int GetDPI() const { return m_dpi; }
    double GetDPIScale() const { return m_dpi / 96.0; }
    int ScaleValue(int v) const;
    // Every manager of the context.
    static void SetAllDPI(CResourceContext* context, int dpi);
    // The window's least and largest size from mininfo and maxinfo at the
    // current scale; the least never exceeds the screen's free area.
    void ApplySizeLimits();

    // Texts through the context's resource manager.
    QString GetText(const QString& id) const;

    // Default attribute lists by class name (<Default name="Button" value="..."/>).
    void AddDefaultAttributeList(const QString& className, const QString& list);
    QString GetDefaultAttributeList(const QString& className) const;
    // Named attribute lists (<Style name="..." value="..."/>), applied by the
    // attribute style="name" of any control.
    void AddStyle(const QString& name, const QString& list);
    QString GetStyle(const QString& name) const;

    // Window properties from the layout's <Window> element (layout units).
    QSize GetInitSize() const { return m_initSize; }
    void SetInitSize(QSize size) { m_initSize = size; }
    // Caption band: x from left to (width - right), y from top to bottom (raw l,t,r,b).
    QRect GetCaptionRect() const { return m_caption; }
    void SetCaptionRect(const QRect& rc) { m_caption = rc; }
    // Resize borders measured inward from each window edge.
    QMargins GetSizeBox() const { return m_sizeBox; }
    void SetSizeBox(const QMargins& box) { m_sizeBox = box; }
    // Corner radius of a frameless window's shape (layout units; 0 = square).
    int GetRoundCorner() const { return m_roundCorner; }
    QSize GetMinInfo() const { return m_minInfo; }
    void SetMinInfo(QSize size) { m_minInfo = size; }
    QSize GetMaxInfo() const { return m_maxInfo; }
    void SetMaxInfo(QSize size) { m_maxInfo = size; }
    quint32 GetDefaultTextColor() const { return m_textColor; }
    void SetDefaultTextColor(quint32 argb) { m_textColor = argb; }
    quint32 GetDefaultDisabledColor() const { return m_disabledColor; }
    void SetDefaultDisabledColor(quint32 argb) { m_disabledColor = argb; }
    void SetWindowAttribute(const QString& name, const QString& value);

    // Option groups of this window.
    void AddOptionGroup(const QString& group, COptionUI* option);
    void RemoveOptionGroup(const QString& group, COptionUI* option);
    QVector<COptionUI*> GetOptionGroup(const QString& group) const;

    // Control bookkeeping (called by CControlUI).
    void ReapObjects(CControlUI* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TimerKey {
        CControlUI* control;
        int id;
        bool operator<(const TimerKey& o) const {
            return control != o.control ? control < o.control : id < o.id;
        }
    };
    void Deliver(TNotifyUI msg);
    void OnTimer(CControlUI* control, int id);
    void ApplyScaleToWindow(double oldScale);

    CResourceContext* m_context;
    QPointer<QWidget> m_paintWindow;
    QString m_name;
    QPointer<CControlUI> m_root;
    std::vector<INotifyUI*> m_notifiers;
    std::map<TimerKey, QTimer*> m_timers;
    QMap<int, TFontInfo> m_fonts;
    TFontInfo m_defaultFont;
    bool m_hasDefaultFont = false;
    int m_dpi = 96;
    QHash<QString, QString> m_defaultAttributes;
    QHash<QString, QString> m_styles;
    QSize m_initSize;
    QRect m_caption;
    QMargins m_sizeBox;
    QSize m_minInfo;
    QSize m_maxInfo;
    int m_roundCorner = 0;
    quint32 m_textColor = 0xFFFFFFFF;
    quint32 m_disabledColor = 0xFF808080;
    QHash<QString, QVector<QPointer<COptionUI>>> m_optionGroups;
};

} // namespace kx::ui
