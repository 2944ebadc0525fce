// The products as USB devices: HID interfaces numbered as on the real
// product, each with all its collections' descriptors, and output reports
// routed to the collection that declares their report id.
#include "gadget/gadget_layout.h"

#include "descriptors.h"

#include <gtest/gtest.h>

namespace kx::emu::gadget {
namespace {

// Checks each layout against CollectionsOf, and routes report ids on the last HID interface, which
// carries the command report in all four models.
TEST(GadgetLayout, InterfacesReportLengthsAndRouting) {
    struct Case {
        DeviceModel model;
        // Number of interfaces that come before the HID ones, so the first HID interface has this
        // number: the headset has 3 leading, and its only HID interface is number 3.
        int leading;
        std::vector<int> numbers;
        std::vector<uint16_t> lengths;
        uint8_t commandId;
        int commandCollection; // index into CollectionsOf(model)
    };
    const Case cases[] = {
        {DeviceModel::Keyboard, 0, {0, 1}, {8, 64}, descriptors::kCommandReportId, 4},
        {DeviceModel::MouseReceiver, 0, {0, 1}, {4, 64}, descriptors::kCommandReportId, 4},
        {DeviceModel::MousePad, 0, {0, 1}, {8, 64}, descriptors::kCommandReportId, 4},
        {DeviceModel::Headset, 3, {3}, {64}, descriptors::kHeadsetLampReportId, 0},
    };
    for (const Case& c : cases) {
        const UsbLayout layout = LayoutOf(c.model);
        const std::string name = InfoOf(c.model).name;
        EXPECT_EQ(layout.leadingInterfaces, c.leading) << name;
        // Must stop the test on a mismatch, because the loop below indexes numbers and lengths by
        // the layout's own size.
        ASSERT_EQ(layout.interfaces.size(), c.numbers.size()) << name;
        const auto collections = CollectionsOf(c.model, "");
        size_t bytes = 0;
        for (size_t i = 0; i < layout.interfaces.size(); ++i) {
            EXPECT_EQ(layout.interfaces[i].number, c.numbers[i]) << name;
            EXPECT_EQ(layout.interfaces[i].reportLength, c.lengths[i]) << name << " " << i;
            // Descriptor sizes are summed over the interfaces and compared with the sum over the
            // collections, so a dropped or repeated descriptor shows up as a different total.
            bytes += layout.interfaces[i].reportDescriptor.size();
        }
        size_t expected = 0;
        for (const CollectionDesc& d : collections)
            expected += d.reportDescriptor.size();
        EXPECT_EQ(bytes, expected) << name << ": every collection presented once";
        EXPECT_EQ(CollectionOfReport(layout.interfaces.back(), c.commandId), c.commandCollection)
            << name;
    }
    // Held as a copy, so it stays valid once the layout it comes from is gone.
    const HidInterface keys = LayoutOf(DeviceModel::Keyboard).interfaces.back();
    EXPECT_EQ(CollectionOfReport(keys, descriptors::kEventReportId), 3);
    EXPECT_EQ(CollectionOfReport(keys, 0x55), -1) << "a report id nobody declares";
}

} // namespace
} // namespace kx::emu::gadget
