/*
 * Checks how a word typed by the user finds a device or a profile, with failure reported as a null
 * device plus an error text, or as -1. The fixed device list has gaps in its numbers, two devices
 * of one type and names that begin alike, so the precedence of the matching rules shows in the
 * results.
 */
#include "ctl/device_resolution.h"

#include <gtest/gtest.h>

namespace kx::ctl {
namespace {

// The index is read back from the path, so these fixtures also depend on IndexOfPath, which runs
// during static initialisation, before any test.
DeviceEntry Device(int index, const char* type, const char* name) {
    const QString path = QStringLiteral("/org/kestrelix/Kestrelix/devices/%1").arg(index);
    return {
        IndexOfPath(path),
        path,
        {{"Index", index}, {"Type", QString::fromUtf8(type)}, {"Name", QString::fromUtf8(name)}}};
}

// Indexes need not be dense: a device unplugged keeps its number gone.
const DeviceList kDevices = {
    Device(0, "keyboard", "Kestrel K87 Pro"),  Device(2, "mouse", "Kestrel M5"),
    Device(3, "mouse", "Kestrel M5 Wireless"), Device(5, "headset", "Kestrel H7"),
    Device(7, "keyboard", "鹰 键盘"),
};

TEST(CtlDeviceResolution, IndexTypeNameThenUniquePrefix) {
    struct Case {
        const char* word;
        int index; // -1: no device, the error names them all
        const char* error = "";
    };
    // A number is only ever an index, so "1" fails although five devices exist. A type shared by
    // two devices takes the first listed ("keyboard" gives 0), while a name prefix must be unique:
    // "Kestrel M" fits 2 and 3 and is refused, "Kestrel M5 W" fits only 3.
    const Case cases[] = {
        {"0", 0},
        {"3", 3},
        {"1", -1, "no device 1"},
        {"-1", -1, "no device -1"},
        {"keyboard", 0},
        {"MOUSE", 2},
        {"headset", 5},
        {"mousepad", -1, "no mousepad is connected"},
        {"kestrel m5", 2}, // the whole name wins over a longer one it begins
        {"Kestrel M5 W", 3},
        {"kestrel h", 5},
        {"kestrel k87 pro", 0},
        {"鹰", 7},
        {"Kestrel", -1, "more than one device"},
        {"Kestrel M", -1, "more than one device"},
        {"Corvanta", -1, "no device \"Corvanta\""},
        {"", -1, "no device \"\""},
    };
    for (const Case& c : cases) {
        const Resolution r = ResolveDevice(kDevices, QString::fromUtf8(c.word));
        if (c.index >= 0) {
            ASSERT_NE(r.device, nullptr) << c.word << ": " << r.error.toStdString();
            EXPECT_EQ(r.device->index, c.index) << c.word;
            continue;
        }
        EXPECT_EQ(r.device, nullptr) << c.word;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.error)))
            << c.word << ": " << r.error.toStdString();
        for (const DeviceEntry& d : kDevices)
            EXPECT_TRUE(r.error.contains(d.properties.value("Name").toString())) << c.word;
    }
}

TEST(CtlDeviceResolution, NoDevicesSaysSo) {
    const Resolution r = ResolveDevice({}, QStringLiteral("keyboard"));
    EXPECT_EQ(r.device, nullptr);
    EXPECT_TRUE(r.error.contains(QStringLiteral("no devices are connected")))
        << r.error.toStdString();
}

TEST(CtlDeviceResolution, PathsAndProfiles) {
    EXPECT_EQ(IndexOfPath(QStringLiteral("/org/kestrelix/Kestrelix/devices/12")), 12);
    EXPECT_EQ(IndexOfPath(QStringLiteral("/org/kestrelix/Kestrelix/devices")), -1);
    EXPECT_EQ(IndexOfPath(QStringLiteral("/org/kestrelix/Kestrelix/devices/x1")), -1);

    // The profile named "2" sits at index 3, so the word "2" giving index 2 shows that a position
    // wins over a name. Case is ignored, but a prefix such as "Def" is not enough here, unlike
    // with devices.
    const QStringList profiles = {"Default", "FPS", "MOBA", "2"};
    struct Case {
        const char* word;
        int index;
    };
    const Case cases[] = {{"0", 0},   {"2", 2},    {"3", 3},    {"4", -1}, {"-1", -1},
                          {"fps", 1}, {"Moba", 2}, {"Def", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ResolveProfile(profiles, QString::fromUtf8(c.word)), c.index) << c.word;
}

} // namespace
} // namespace kx::ctl
