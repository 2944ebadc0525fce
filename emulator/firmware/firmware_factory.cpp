/*
 * Pairs a device's model with a firmware class and with the KeyboardCore that firmware works on.
 * The core is shared, so the one KeyboardCoreOf returns for a keyboard can be passed to
 * CreateFirmware for its receiver, and both then use the same memory.
 */
#include "firmware/firmware_factory.h"

#include "firmware/headset/headset_model.h"
#include "firmware/keyboard/keyboard_firmware.h"
#include "firmware/mouse/mouse_model.h"
#include "firmware/mousepad/mousepad_model.h"

namespace kx::emu {

std::unique_ptr<DeviceFirmware> CreateFirmware(VirtualDevice& device,
                                               std::shared_ptr<KeyboardCore> pairedKeyboard) {
    std::unique_ptr<DeviceFirmware> firmware;
    const bool mouse =
        device.Model() == DeviceModel::Mouse || device.Model() == DeviceModel::MouseReceiver;
    const bool pad = device.Model() == DeviceModel::MousePad;
    const bool headset = device.Model() == DeviceModel::Headset;
    // A given core wins whatever the model; otherwise a new one is built from the model's own
    // data, or by default for the rest.
    auto core = pairedKeyboard ? std::move(pairedKeyboard)
                : mouse        ? std::make_shared<KeyboardCore>(MouseModel())
                : pad          ? std::make_shared<KeyboardCore>(MousePadModel())
                : headset      ? std::make_shared<KeyboardCore>(HeadsetModel())
                               : std::make_shared<KeyboardCore>();
    switch (device.Model()) {
    case DeviceModel::Keyboard:
        firmware = std::make_unique<KeyboardFirmware>(device.Bus(), std::move(core));
        break;
    case DeviceModel::KeyboardReceiver:
        firmware = std::make_unique<ReceiverFirmware>(device.Bus(), std::move(core));
        break;
    case DeviceModel::Mouse:
        // Mouse and mouse pad run the keyboard firmware class; the core and the name make the
        // difference.
        firmware = std::make_unique<KeyboardFirmware>(device.Bus(), std::move(core), "mouse");
        break;
    case DeviceModel::MouseReceiver:
        firmware =
            std::make_unique<ReceiverFirmware>(device.Bus(), std::move(core), "mouse-receiver");
        break;
    case DeviceModel::MousePad:
        firmware = std::make_unique<KeyboardFirmware>(device.Bus(), std::move(core), "mousepad");
        break;
    case DeviceModel::Headset:
        firmware = std::make_unique<HeadsetFirmware>(device.Bus(), std::move(core));
        break;
    default:
        // Leaves before the drop-off action is set, as there is no firmware to hold it.
        return nullptr;
    }
    // The action holds `device` by reference and is what the drop-off faults run; without it they
    // would have no effect.
    firmware->SetDropOffAction([&device] { device.Unplug(); });
    return firmware;
}

// dynamic_cast passes null through, so a null firmware gives a null core.
std::shared_ptr<KeyboardCore> KeyboardCoreOf(DeviceFirmware* firmware) {
    if (auto* keyboard = dynamic_cast<KeyboardFirmware*>(firmware))
        return keyboard->SharedCore();
    if (auto* receiver = dynamic_cast<ReceiverFirmware*>(firmware))
        return receiver->SharedPaired();
    return nullptr;
}

} // namespace kx::emu
