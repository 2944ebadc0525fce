// One emulated peripheral on the virtual bus: its model, its collections (with
// the report descriptors a real unit of that model presents) and the firmware
// that answers the command collection.
#pragma once

#include "bus/bus_server.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::emu {

enum class DeviceModel { Keyboard, KeyboardReceiver, Mouse, MouseReceiver, MousePad, Headset };

struct ModelInfo {
    DeviceModel model;
    const char* name; // as given to kestrelix-vdev
    uint16_t vendorId;
    uint16_t productId;
    uint16_t versionNumber;
};

const std::vector<ModelInfo>& Models();
std::optional<DeviceModel> ModelByName(std::string_view name);
const ModelInfo& InfoOf(DeviceModel model);
// Every collection the model presents, in interface and collection order.
std::vector<CollectionDesc> CollectionsOf(DeviceModel model, const std::string& serial);

// Role of a collection to the firmware: commands (vendor page, report id 4) or
// notification events (consumer page); others are presented but not served.
enum class CollectionRole { Command, Notification, Other };
CollectionRole RoleOf(DeviceModel model, const CollectionDesc& desc);

// Answers the command collection and may send events on the notification one.
// Runs on the bus thread.
class Firmware : public ReportHandler {
public:
    virtual void Attach(VirtualCollection* command, VirtualCollection* notification) {
        m_command = command;
        m_notification = notification;
    }

protected:
    VirtualCollection* m_command = nullptr;
    VirtualCollection* m_notification = nullptr;
};

class VirtualDevice {
public:
    // Publishes every collection of the model on the bus.
    VirtualDevice(BusServer& bus, DeviceModel model, std::string serial);
    ~VirtualDevice();
    VirtualDevice(const VirtualDevice&) = delete;
    VirtualDevice& operator=(const VirtualDevice&) = delete;

    DeviceModel Model() const { return m_model; }
    const std::string& Serial() const { return m_serial; }
    bool Ok() const { return m_ok; }
    void Unplug();
    bool Replug();
    bool Present() const;
    // Told after every unplug and replug, on the thread that made it (the
    // console's, or the bus thread's for a firmware dropping off).
    void SetPresenceListener(std::function<void(bool present)> listener);

    const std::vector<VirtualCollection*>& Collections() const { return m_collections; }
    VirtualCollection* CommandCollection() const { return m_command; }
    VirtualCollection* NotificationCollection() const { return m_notification; }
    // Installs the firmware (the device owns it); null removes it.
    void SetFirmware(std::unique_ptr<Firmware> firmware);
    Firmware* GetFirmware() const { return m_firmware.get(); }
    BusServer& Bus() const { return m_bus; }

private:
    void TellPresence(bool present);

    BusServer& m_bus;
    DeviceModel m_model;
    std::string m_serial;
    bool m_ok = false;
    std::vector<VirtualCollection*> m_collections;
    VirtualCollection* m_command = nullptr;
    VirtualCollection* m_notification = nullptr;
    std::unique_ptr<Firmware> m_firmware;
    std::mutex m_listenerMutex;
    std::function<void(bool)> m_presenceListener;
};

} // namespace kx::emu
