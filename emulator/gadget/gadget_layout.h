// How an emulated product looks as a USB device: its HID interfaces in
// interface order, each with the report descriptor of all its collections
// (the same tables the virtual bus presents, joined per interface), and which
// collection an output report belongs to.
#pragma once

#include "virtual_device.h"

#include <cstdint>
#include <vector>

namespace kx::emu::gadget {

struct HidInterface {
    int number = 0; // bInterfaceNumber
    std::vector<uint8_t> reportDescriptor;
    uint16_t reportLength = 0; // longest input or output report, report id included
    // Indexes into CollectionsOf(model), in descriptor order.
    std::vector<size_t> collections;
    // Report id of each collection's reports; empty when the interface has no ids.
    std::vector<std::vector<uint8_t>> reportIds;
};

struct UsbLayout {
    // Interfaces before the first HID one (the headset's sound card), so HID
    // interface numbers are those of the real product.
    int leadingInterfaces = 0;
    std::vector<HidInterface> interfaces;
};

UsbLayout LayoutOf(DeviceModel model);

// Index into CollectionsOf(model) of the collection an output report with
// `reportId` belongs to on `intf`; -1 when none declares it.
int CollectionOfReport(const HidInterface& intf, uint8_t reportId);

} // namespace kx::emu::gadget
