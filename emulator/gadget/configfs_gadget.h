// One emulated product as a USB gadget in configfs: idVendor, idProduct,
// bcdDevice and strings, one hid function per HID interface (after stand-ins
// for the interfaces of a sound card where the product has one), one
// configuration; bound to a free UDC of
// the dummy controller it becomes a USB device on the machine's own bus.
#pragma once

#include "gadget/gadget_layout.h"

#include <memory>
#include <string>
#include <vector>

namespace kx::emu::gadget {

inline constexpr const char* kConfigfsGadgets = "/sys/kernel/config/usb_gadget";
inline constexpr const char* kUdcClass = "/sys/class/udc";

class ConfigfsGadget {
public:
    // Writes the gadget's tree; null with `error` set when configfs refuses it.
    static std::unique_ptr<ConfigfsGadget> Create(DeviceModel model, const std::string& name,
                                                  const std::string& serial, std::string& error);
    ~ConfigfsGadget(); // unbinds and removes what Create made
    ConfigfsGadget(const ConfigfsGadget&) = delete;
    ConfigfsGadget& operator=(const ConfigfsGadget&) = delete;

    const UsbLayout& Layout() const { return m_layout; }
    // Plugs the device into the first UDC no gadget holds.
    bool Bind(std::string& error);
    void Unbind();
    bool Bound() const { return !m_udc.empty(); }
    // Opens the device side (/dev/hidgN) of HID interface `i` of the layout,
    // non-blocking; -1 when it is not there.
    int OpenHidg(size_t i) const;

private:
    ConfigfsGadget(UsbLayout layout, std::string dir)
        : m_layout(std::move(layout)), m_dir(std::move(dir)) {}
    bool Build(DeviceModel model, const std::string& serial, std::string& error);
    bool Make(const std::string& relative, std::string& error);
    bool Put(const std::string& relative, const std::string& value, std::string& error);
    bool Link(const std::string& function, std::string& error);

    UsbLayout m_layout;
    std::string m_dir;
    std::vector<std::string> m_made; // directories and links, in creation order
    std::string m_udc;
};

} // namespace kx::emu::gadget
