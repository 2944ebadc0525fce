// What other programs of the user's session may ask of the running Kestrelix
// over the session bus, and what it tells them. Only these members are
// exported; arrival, removal, language, hook and menu messages stay inside.
// Every number from outside is range-checked by the handler it reaches.
#pragma once

#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace kx {

class ProgramBus : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kestrelix.Kestrelix")

public:
    explicit ProgramBus(QObject* parent = nullptr);

    // Handlers the main window installs; without one a request changes nothing.
    std::function<bool(int kind, int on)> onLightControl;
    // Answers through `done`, perhaps later (events are applied at most every
    // 100 ms); a bus caller's reply waits for it.
    std::function<void(int event, int kind, int mode, std::function<void(bool)> done)> onGameEvent;
    std::function<void(int wParam, int lParam)> onUpdaterProgress;
    std::function<void()> onOpenSettings;

    // Sent by the main window.
    void AnnounceStarted(bool lightControl) { emit Started(1, lightControl ? 1 : 0); }
    void AnnounceLightControl(bool lightControl) {
        emit LightControlChanged(1, lightControl ? 1 : 0);
    }
    void AnnounceColorSlider(int channel, int value) { emit ColorSlider(channel, value); }

    enum GameEvent { kGameStart, kGameEnd, kGameKill, kGameDeath };

    // The answer to a tool asking for the supported devices: 2, 3, 0, 2, the
    // number of device pages, then vendor id, product id and device type per page.
    static QList<int> SupportedDeviceList();

public slots:
    // A second start asks the running one to come to the front.
    Q_SCRIPTABLE void Raise();
    // kind must be 1; on 0 stops and 1 resumes controlling the lights.
    Q_SCRIPTABLE bool SetLightControl(int kind, int on);
    Q_SCRIPTABLE QList<int> SupportedDevices();
    // Game light events: kind 0, 1 or 2 sets light mode `mode` for 5 seconds.
    // The answer says whether the device and the profile took it.
    Q_SCRIPTABLE bool Game_Start(int kind, int mode);
    Q_SCRIPTABLE bool Game_End(int kind, int mode);
    Q_SCRIPTABLE bool Game_Kill(int kind, int mode);
    Q_SCRIPTABLE bool Game_Death(int kind, int mode);
    // Progress of the updater, passed on to the settings window when it is open.
    Q_SCRIPTABLE void UpdaterProgress(int wParam, int lParam);
    // Opens the settings window centred over the main window.
    Q_SCRIPTABLE void OpenSettings();

signals:
    Q_SCRIPTABLE void Started(int kind, int lightControl);
    Q_SCRIPTABLE void LightControlChanged(int kind, int lightControl);
    // Red (6), green (7) or blue (8) light slider moved to value.
    Q_SCRIPTABLE void ColorSlider(int channel, int value);
    void raiseRequested();

private:
    bool Game(int event, int kind, int mode);
};

} // namespace kx
