#include "descriptors.h"
#include "platform/hid/report_descriptor.h"
#include "virtual_device.h"

#include <gtest/gtest.h>

namespace kx::emu {
namespace {

using hid::ReportType;

// Every collection an emulated model presents parses, and the ones the
// program drives have the usages and report lengths it expects.
TEST(EmulatedDescriptors, ParseWithTheExpectedCollections) {
    for (const ModelInfo& m : Models()) {
        for (const CollectionDesc& desc : CollectionsOf(m.model, "s")) {
            const hid::ReportDescriptor d = hid::ParseReportDescriptor(desc.reportDescriptor);
            ASSERT_TRUE(d.ok) << m.name << " col " << desc.collection << ": " << d.error;
            ASSERT_EQ(d.collections.size(), 1u) << m.name;
            const hid::CollectionCaps& c = d.collections[0];
            switch (RoleOf(m.model, desc)) {
            case CollectionRole::Command:
                EXPECT_EQ(c.of(ReportType::Input).byteLength, 64) << m.name;
                EXPECT_EQ(c.of(ReportType::Output).byteLength, 64) << m.name;
                break;
            case CollectionRole::Notification:
                EXPECT_EQ(c.usagePage, 0x0C);
                EXPECT_EQ(c.usage, 0x01);
                EXPECT_EQ(c.of(ReportType::Input).byteLength, 3);
                break;
            case CollectionRole::Other:
                break;
            }
        }
    }
}

TEST(EmulatedDescriptors, VendorCollectionCarriesReportFour) {
    const auto d = hid::ParseReportDescriptor(descriptors::VendorCommands(4));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.collections[0].usagePage, 0xFF1C);
    EXPECT_EQ(d.collections[0].usage, 0x92);
    EXPECT_EQ(d.collections[0].reportIds, (std::vector<uint8_t>{4}));
}

// The headset's single collection: the event array must be the first input
// entry, and it also carries the 64-byte command reports and the 17-byte lamp reports.
TEST(EmulatedDescriptors, HeadsetCollectionPutsTheEventArrayFirst) {
    const auto d = hid::ParseReportDescriptor(descriptors::HeadsetCollection());
    ASSERT_TRUE(d.ok) << d.error;
    const hid::CollectionCaps& c = d.collections[0];
    EXPECT_EQ(c.usagePage, 0x0C);
    ASSERT_FALSE(c.of(ReportType::Input).buttons.empty());
    EXPECT_EQ(c.of(ReportType::Input).buttons[0].reportId, 3);
    EXPECT_TRUE(c.of(ReportType::Input).buttons[0].isArray);
    EXPECT_EQ(c.of(ReportType::Output).byteLength, 64);
    EXPECT_EQ(c.reportIds, (std::vector<uint8_t>{3, 4, 0xFF}));
}

} // namespace
} // namespace kx::emu
