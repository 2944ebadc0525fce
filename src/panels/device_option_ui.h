// CDeviceOptionUI: one entry of the device selector bar. It shows its page's
// icon and name, lets the user pick the page, and drives the periodic work of
// the page's device with its timers: the connect sequence, the live colour
// push, refresh requests, the power status and the 2.4 GHz link watch.
#pragma once

#include "ui/layouts.h"

#include <QPointer>

namespace kx::ui {
class COptionUI;
class CLabelUI;
} // namespace kx::ui

namespace kx::model {
class CCorvantaUSBDevice;
}

namespace kx::panels {

// Message the entry sends its main window: wParam the page index, lParam 1 show, 0 hide.
inline constexpr unsigned kMsgShowEntry = 3331;
// The link-failure counter cycles through this many values.
inline constexpr int kLinkFailureCycle = 20;

struct EntryIcons {
    QString synchroSelected;
    QString synchroNormal;
    QString selected;
    QString normal;
};

// The icons and name key of a page row; false when the row keeps what it had.
bool IconsOf(int deviceType, int role, EntryIcons* icons, QString* nameKey);

class CDeviceOptionUI : public ui::CHorizontalLayoutUI {
public:
    CDeviceOptionUI();
    ~CDeviceOptionUI() override;
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void DoEvent(ui::TEventUI& event) override;
    bool Activate() override;
    // A click anywhere on the entry (its name too, not only the icon) selects it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    void SetEntryType(int type, int role);
    int GetEntryType() const { return m_type; }
    int GetEntryRole() const { return m_role; }
    void BindTab(const QString& name, int index);
    QString GetBoundTabName() const { return m_tabName; }
    int GetBoundTabIndex() const;
    void SetPowerTab(const QString& name, int index);
    QString GetPowerTabName() const { return m_powerName; }
    int GetPowerTabIndex() const { return m_powerIndex; }
    void SetOptionGroup(const QString& name);
    void SetNameText(const QString& text);
    void SetDevice(model::CCorvantaUSBDevice* device);
    model::CCorvantaUSBDevice* GetDevice() const;
    void SetSelectPanel(ui::CControlUI* panel) { m_selectPanel = panel; }
    void SetVisible(bool visible) override;
    bool IsShown() const { return m_shown; }
    void SelectEntry(bool select);
    bool IsEntrySelected() const;
    void ShowSyncOption(bool show);
    void SetSynchronised(bool on);
    bool IsSynchronised() const;
    void StartConnectionTimer();
    // The page may be looked at again (window shown, entry selected): the push,
    // which rests while nothing is shown, starts again.
    void ResumePush();
    void StartLinkWatch(int ms);
    const EntryIcons& Icons() const { return m_icons; }
    int LinkFailures() const { return m_linkFailures; }

private:
    ui::COptionUI* SelectOption() const;
    ui::COptionUI* SyncOption() const;
    void ApplyIconPair(bool synchronised);
    void RunTimer(int id);
    void Connect();
    void ConnectWithLink(bool up);
    void FinishConnect();
    void WatchLink();
    void TakeLinkState(bool up);
    void SendShow(bool show);
    bool TransportOpen() const;
    bool Wireless() const;

    int m_type = 0;
    int m_role = 0;
    QString m_tabName;
    int m_tabIndex = -1;
    QString m_powerName;
    int m_powerIndex = -1;
    EntryIcons m_icons;
    bool m_shown = true;
    int m_linkFailures = 0;
    QPointer<ui::CControlUI> m_device;
    QPointer<ui::CControlUI> m_selectPanel;
};

} // namespace kx::panels
