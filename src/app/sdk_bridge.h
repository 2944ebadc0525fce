// The program's side of the SDK server, on the UI thread: it shows the
// server the connected devices (again whenever they change) and carries out
// what clients ask for with the operations the pages use. What the server
// thread hands over waits in one slot per device, the newest winning, so a
// client sending faster than the devices take it costs nothing but the copy.
#pragma once

#include "app/device_api_host.h"
#include "app/sdk_description.h"
#include "sdk/sdk_server.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <map>
#include <mutex>

namespace kx::sdk {

class SdkBridge : public QObject, public IServerHost {
public:
    static constexpr int kWatchMs = 500;

    // What the main window lends the bridge.
    struct Devices {
        std::function<QList<int>()> connected;
        std::function<model::CCorvantaUSBDevice*(int index)> device;
        std::function<std::optional<api::DeviceView>(int index)> view;
        std::function<api::Outcome(int index, const QVariantMap& changes)> setLight;
        // A client took the device: it leaves the light synchronisation.
        std::function<void(int index)> taken;
        std::function<QString(const QString& key)> label;
    };

    explicit SdkBridge(Devices devices);
    ~SdkBridge() override;

    bool Start(const ServerOptions& options, std::string* why);
    void Stop();
    bool Running() const { return m_server.Running(); }
    std::uint16_t Port() const { return m_server.Port(); }
    std::size_t ClientCount() const { return m_server.ClientCount(); }
    // Shows the server the devices as they are now.
    void Refresh();

    // --- The server thread's hand-over ------------------------------------------
    void TakeColours(std::uint64_t generation, std::uint32_t device,
                     const std::vector<Rgb>& colours) override;
    void TakeMode(std::uint64_t generation, std::uint32_t device, std::uint32_t mode,
                  const ModeData& data, bool save) override;

private:
    struct ModeWish {
        std::uint32_t mode;
        ModeData data;
    };
    struct Pending {
        std::uint64_t generation = 0;
        std::optional<std::vector<Rgb>> colours;
        std::optional<ModeWish> mode;
    };
    struct Shown {
        int index;
        std::string path;
        bool operator==(const Shown&) const = default;
    };
    using Clock = std::chrono::steady_clock;

    void Post(std::uint32_t device, std::uint64_t generation,
              const std::function<void(Pending&)>& fill);
    void ApplyPending();
    void ApplyColours(std::size_t slot, const std::vector<Rgb>& colours);
    void ApplyMode(std::size_t slot, const ModeWish& wish);
    void Take(std::size_t slot);
    void SendFrame(std::size_t slot);
    void Release();

    Devices m_devices;
    SdkServer m_server{*this};
    QTimer m_watch;
    // UI thread
    std::vector<Shown> m_shown;
    std::vector<Described> m_described;
    std::uint64_t m_generation = 1;
    std::vector<Clock::time_point> m_lastFrame;
    std::vector<bool> m_frameDue;
    // Server thread to UI thread
    std::mutex m_mutex;
    std::map<std::uint32_t, Pending> m_pending;
    bool m_posted = false;
};

} // namespace kx::sdk
