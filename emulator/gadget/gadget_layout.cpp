/*
 * Turns the emulator's flat table of collections into the interfaces a USB host sees. LayoutOf
 * groups the collections by interface number, and AddCollection joins their descriptors and keeps
 * the longest report length. CollectionOfReport later uses the collected report ids to find the
 * way back from a report to its collection.
 */
#include "gadget/gadget_layout.h"

#include "platform/hid/report_descriptor.h"

#include <algorithm>

namespace kx::emu::gadget {
namespace {

// A collection's parsed capabilities, or nothing for a descriptor we made wrong.
bool Parse(const std::vector<uint8_t>& descriptor, hid::ReportDescriptor& out) {
    out = hid::ParseReportDescriptor(descriptor);
    return out.ok && out.collections.size() == 1;
}

void AddCollection(HidInterface& intf, size_t index, const CollectionDesc& desc) {
    intf.collections.push_back(index);
    intf.reportDescriptor.insert(intf.reportDescriptor.end(), desc.reportDescriptor.begin(),
                                 desc.reportDescriptor.end());
    hid::ReportDescriptor parsed;
    if (!Parse(desc.reportDescriptor, parsed)) {
        // An empty entry keeps reportIds in step with collections, as CollectionOfReport uses one
        // index for both.
        intf.reportIds.emplace_back();
        return;
    }
    const hid::CollectionCaps& caps = parsed.collections.front();
    intf.reportIds.push_back(caps.reportIds);
    // The parser counts an id byte even where reports carry none, as Windows does.
    const int idByte = parsed.usesReportIds ? 0 : 1;
    for (hid::ReportType t : {hid::ReportType::Input, hid::ReportType::Output})
        intf.reportLength = std::max<uint16_t>(
            intf.reportLength, static_cast<uint16_t>(std::max(0, caps.of(t).byteLength - idByte)));
}

} // namespace

UsbLayout LayoutOf(DeviceModel model) {
    UsbLayout layout;
    const std::vector<CollectionDesc> collections = CollectionsOf(model, "");
    for (size_t i = 0; i < collections.size(); ++i) {
        const CollectionDesc& desc = collections[i];
        const int number = std::max(desc.interfaceNo, 0);
        // Only the last interface is compared, so collections of one interface must be adjacent in
        // the table: 3, 3, 4 gives two interfaces.
        if (layout.interfaces.empty() || layout.interfaces.back().number != number) {
            layout.interfaces.push_back({});
            layout.interfaces.back().number = number;
        }
        AddCollection(layout.interfaces.back(), i, desc);
    }
    if (!layout.interfaces.empty())
        layout.leadingInterfaces = layout.interfaces.front().number;
    return layout;
}

int CollectionOfReport(const HidInterface& intf, uint8_t reportId) {
    // A lone collection takes every report without a look at the id, since the first byte may be
    // plain data.
    if (intf.collections.size() == 1)
        return static_cast<int>(intf.collections.front());
    for (size_t i = 0; i < intf.reportIds.size(); ++i) {
        const auto& ids = intf.reportIds[i];
        if (std::find(ids.begin(), ids.end(), reportId) != ids.end())
            return static_cast<int>(intf.collections[i]);
    }
    return -1;
}

} // namespace kx::emu::gadget
