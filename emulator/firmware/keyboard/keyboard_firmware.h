// The wired keyboard and its 2.4 GHz receiver as bus devices. Both answer
// from a KeyboardCore; the receiver relays to the core of its paired keyboard
// and speaks for it while it sleeps or is out of range.
#pragma once

#include "firmware/device_firmware.h"
#include "firmware/keyboard/keyboard_core.h"

#include <memory>

namespace kx::emu {

class KeyboardFirmware : public DeviceFirmware {
public:
    // The mouse is the same firmware on the mouse's memory, under its own name.
    KeyboardFirmware(BusServer& bus, std::shared_ptr<KeyboardCore> core,
                     std::string name = "keyboard");
    KeyboardCore& Core() { return *m_core; }
    const std::shared_ptr<KeyboardCore>& SharedCore() const { return m_core; }

protected:
    std::optional<proto::Frame> Answer(const uint8_t* report, size_t length) override;

private:
    std::shared_ptr<KeyboardCore> m_core;
};

class ReceiverFirmware : public DeviceFirmware {
public:
    ReceiverFirmware(BusServer& bus, std::shared_ptr<KeyboardCore> paired,
                     std::string name = "keyboard-receiver");
    KeyboardCore& Paired() { return *m_paired; }
    const std::shared_ptr<KeyboardCore>& SharedPaired() const { return m_paired; }

protected:
    std::optional<proto::Frame> Answer(const uint8_t* report, size_t length) override;

private:
    std::shared_ptr<KeyboardCore> m_paired;
};

} // namespace kx::emu
