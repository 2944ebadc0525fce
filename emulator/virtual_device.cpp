/*
 * Turns a model into a set of published bus collections and ties a firmware to them. A fixed table
 * gives each model its ids, from which the collection list is built; the interface and collection
 * numbers in that list then decide which collection takes commands and which sends events. The
 * device keeps plain pointers to collections that belong to the bus, so the bus must outlive it.
 * Firmware is swapped on the bus thread, while presence changes reach one listener under a mutex.
 */
#include "virtual_device.h"

#include "descriptors.h"

namespace kx::emu {
namespace {

constexpr uint16_t kVendor = 0x320F;
constexpr uint16_t kHeadsetVendor = 0x0C76;

// col is -1 where the model has a single collection on that interface.
CollectionDesc Describe(const ModelInfo& m, int mi, int col, std::vector<uint8_t> descriptor,
                        const std::string& serial) {
    return {m.vendorId, m.productId, m.versionNumber, mi, col, serial, std::move(descriptor)};
}

// The mouse pad is not counted, so its interface 0 presents a boot keyboard.
bool IsMouse(DeviceModel model) {
    return model == DeviceModel::Mouse || model == DeviceModel::MouseReceiver;
}

} // namespace

// Built once on first use and never changed, so the references InfoOf hands out stay valid.
const std::vector<ModelInfo>& Models() {
    static const std::vector<ModelInfo> models = {
        {DeviceModel::Keyboard, "keyboard", kVendor, 0x5055, 0x0105},
        {DeviceModel::KeyboardReceiver, "keyboard-receiver", kVendor, 0x5088, 0x0103},
        {DeviceModel::Mouse, "mouse", kVendor, 0x50EF, 0x0104},
        {DeviceModel::MouseReceiver, "mouse-receiver", kVendor, 0x221D, 0x0102},
        {DeviceModel::MousePad, "mousepad", kVendor, 0x1004, 0x0101},
        {DeviceModel::Headset, "headset", kHeadsetVendor, 0x1630, 0x0102},
    };
    return models;
}

// Compares the text exactly: "mouse" matches, "Mouse" gives nullopt.
std::optional<DeviceModel> ModelByName(std::string_view name) {
    for (const ModelInfo& m : Models())
        if (name == m.name)
            return m.model;
    return std::nullopt;
}

const ModelInfo& InfoOf(DeviceModel model) {
    for (const ModelInfo& m : Models())
        if (m.model == model)
            return m;
    // A model without a row would get the first row's ids, those of the keyboard.
    return Models().front();
}

std::vector<CollectionDesc> CollectionsOf(DeviceModel model, const std::string& serial) {
    namespace d = descriptors;
    const ModelInfo& m = InfoOf(model);
    if (model == DeviceModel::Headset)
        return {Describe(m, 3, -1, d::HeadsetCollection(), serial)};
    // RoleOf finds the command and event collections by the pairs (1, 4) and (1, 3), so
    // renumbering here means changing it too.
    return {
        Describe(m, 0, -1, IsMouse(model) ? d::BootMouse() : d::BootKeyboard(), serial),
        Describe(m, 1, 1, d::SystemControl(1), serial),
        Describe(m, 1, 2, d::KeyboardBitmap(2), serial),
        Describe(m, 1, 3, d::ConsumerEvents(d::kEventReportId), serial),
        Describe(m, 1, 4, d::VendorCommands(d::kCommandReportId), serial),
    };
}

CollectionRole RoleOf(DeviceModel model, const CollectionDesc& desc) {
    if (model == DeviceModel::Headset)
        return CollectionRole::Command; // one collection carries commands and events
    if (desc.interfaceNo == 1 && desc.collection == 4)
        return CollectionRole::Command;
    if (desc.interfaceNo == 1 && desc.collection == 3)
        return CollectionRole::Notification;
    return CollectionRole::Other;
}

VirtualDevice::VirtualDevice(BusServer& bus, DeviceModel model, std::string serial)
    : m_bus(bus), m_model(model), m_serial(std::move(serial)) {
    m_ok = true;
    for (const CollectionDesc& desc : CollectionsOf(model, m_serial)) {
        // Published without a handler; SetFirmware supplies one later.
        VirtualCollection* c = m_bus.Publish(desc, nullptr);
        if (!c) {
            m_ok = false;
            // The remaining collections are still published after a failure. Ok() then reports
            // false, and the destructor unplugs those that made it.
            continue;
        }
        m_collections.push_back(c);
        switch (RoleOf(model, desc)) {
        case CollectionRole::Command:
            m_command = c;
            if (model == DeviceModel::Headset)
                m_notification = c;
            break;
        case CollectionRole::Notification:
            m_notification = c;
            break;
        case CollectionRole::Other:
            break;
        }
    }
}

// A listener still set is told false from here, so whoever installed it must outlive the device or
// clear it first.
VirtualDevice::~VirtualDevice() {
    Unplug();
    SetFirmware(nullptr); // the collections outlive us on the bus; their handler must not
}

void VirtualDevice::Unplug() {
    for (VirtualCollection* c : m_collections)
        m_bus.Unplug(c);
    TellPresence(false);
}

bool VirtualDevice::Replug() {
    bool ok = true;
    // Replug stands left of && so that it runs for every collection; with ok first, one failure
    // would skip the rest. The listener hears true only if all came back.
    for (VirtualCollection* c : m_collections)
        ok = m_bus.Replug(c) && ok;
    TellPresence(ok);
    return ok;
}

void VirtualDevice::SetPresenceListener(std::function<void(bool)> listener) {
    std::lock_guard lock(m_listenerMutex);
    m_presenceListener = std::move(listener);
}

void VirtualDevice::TellPresence(bool present) {
    std::lock_guard lock(m_listenerMutex);
    // Called with the mutex held, so once SetPresenceListener returns, the old listener is no
    // longer running. The listener must not itself set a listener, unplug or replug this device,
    // as the mutex is not recursive.
    if (m_presenceListener)
        m_presenceListener(present);
}

bool VirtualDevice::Present() const {
    return !m_collections.empty() && m_collections.front()->Present();
}

void VirtualDevice::SetFirmware(std::unique_ptr<Firmware> firmware) {
    Firmware* raw = firmware.get();
    // Attached before the swap, so the firmware has its collections by the time its first report
    // arrives.
    if (raw)
        raw->Attach(m_command, m_notification);
    // Swap on the bus thread so no report is still being handled by the old firmware
    // when it is destroyed.
    m_bus.Post([this, raw] {
        if (m_command)
            m_command->SetHandler(raw);
    });
    m_bus.Flush();
    // Frees the old firmware, so this must stay after the Flush that waits for the posted swap.
    m_firmware = std::move(firmware);
}

} // namespace kx::emu
