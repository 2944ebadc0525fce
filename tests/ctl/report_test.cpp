/*
 * Pins the text and JSON that the command-line reports make from device properties, and the lines
 * printed for each watched change. Most texts are compared whole, so a changed gap, label or row
 * order fails a test. The text is shaped for reading, with units, words and "-" for absent values,
 * while the JSON keeps plain numbers and booleans. The table tests come first because they spell
 * out the alignment rules that the list report also shows.
 */
#include "ctl/device_report.h"
#include "ctl/text_table.h"
#include "ctl/watch_lines.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace kx::ctl {
namespace {

// The map is taken by value, so Index can be added here; it counts as a property in the JSON of
// the info report.
DeviceEntry Device(int index, QVariantMap p) {
    p.insert("Index", index);
    return {index, QStringLiteral("/org/kestrelix/Kestrelix/devices/%1").arg(index), p};
}

// Covers the cases that shape the list: no battery (-1), a charging one, a two-digit index that
// widens its column, and a name with a double-width character. VendorId is a ushort, so the
// reports must cope with more than int.
const DeviceList kDevices = {
    Device(0, {{"Type", "keyboard"},
               {"Name", "Kestrel K87"},
               {"Link", "wired"},
               {"Battery", -1},
               {"Charging", false},
               {"Profile", "Default"},
               {"VendorId", QVariant::fromValue(ushort(0x1a2b))}}),
    Device(1, {{"Type", "mouse"},
               {"Name", "Kestrel M5 Wireless"},
               {"Link", "2.4GHz"},
               {"Battery", 80},
               {"Charging", true},
               {"Profile", "FPS"}}),
    Device(12, {{"Type", "headset"},
                {"Name", "鹰 H7"},
                {"Link", "wired"},
                {"Battery", 5},
                {"Charging", false},
                {"Profile", "Music"}}),
};

TEST(CtlTextTable, ColumnsAsWideAsTheirLongestCell) {
    struct Case {
        QList<QStringList> rows;
        const char* text;
    };
    // A column is as wide as its longest cell plus two blanks: "ddd" takes 3, so "a" is followed
    // by four. Width is counted in screen cells, so 鹰 fills 2 of the 3 that "abc" needs and gets
    // three blanks. A short row simply ends after its last cell.
    const Case cases[] = {
        {{}, ""},
        {{{"a"}}, "a\n"},
        {{{"a", "bb", "c"}, {"ddd", "e", "ffff"}}, "a    bb  c\nddd  e   ffff\n"},
        {{{"x", ""}, {"", "y"}}, "x\n   y\n"}, // no trailing blanks
        {{{"鹰", "1"}, {"abc", "2"}}, "鹰   1\nabc  2\n"},
        {{{"a", "b", "c"}, {"long"}}, "a     b  c\nlong\n"},
    };
    for (const Case& c : cases) {
        TextTable t;
        for (const QStringList& row : c.rows)
            t.AddRow(row);
        EXPECT_EQ(t.Render().toStdString(), c.text);
    }
    // Two narrow letters and one wide character make 1 + 1 + 2 = 4; full-width Latin letters count
    // 2 each as well.
    EXPECT_EQ(DisplayWidth(QStringLiteral("ab鹰")), 4);
    EXPECT_EQ(DisplayWidth(QStringLiteral("ＡＢ")), 4);
    EXPECT_EQ(DisplayWidth(QStringLiteral("é")), 1);
}

TEST(CtlReports, ListShowsBatteryAndLinkInColumns) {
    const Report r = ListReport(kDevices);
    // The name column is 19 wide, from "Kestrel M5 Wireless", plus the gap of two. 鹰 H7 measures
    // 5, so 16 blanks follow it.
    EXPECT_EQ(r.text.toStdString(),
              "#   TYPE      NAME                 LINK    BATTERY       PROFILE\n"
              "0   keyboard  Kestrel K87          wired   -             Default\n"
              "1   mouse     Kestrel M5 Wireless  2.4GHz  80% charging  FPS\n"
              "12  headset   鹰 H7                wired   5%            Music\n");
    ASSERT_TRUE(r.json.isArray());
    const QJsonArray a = r.json.array();
    ASSERT_EQ(a.size(), 3);
    const QJsonObject mouse = a[1].toObject();
    EXPECT_EQ(mouse["battery"], 80);
    EXPECT_EQ(mouse["charging"], true);
    EXPECT_EQ(mouse["link"], "2.4GHz");
    EXPECT_EQ(mouse["path"], "/org/kestrelix/Kestrelix/devices/1");
    // The JSON has the plain number, 6699 in decimal, not the hexadecimal text of the info report.
    EXPECT_EQ(a[0].toObject()["vendorId"], 0x1a2b);
    // An empty list prints a sentence instead of a lone header, but its JSON stays an array, so a
    // script can loop over it unchanged.
    EXPECT_EQ(ListReport({}).text, QStringLiteral("no devices connected\n"));
    EXPECT_TRUE(ListReport({}).json.array().isEmpty());
}

TEST(CtlReports, ValuesAsTextAndJson) {
    struct Case {
        QVariant value;
        const char* text;
        QJsonValue json;
    };
    // 65535 is the largest ushort and would come out as -1 if it were read as a signed 16-bit
    // value. A string list is joined by commas in text but stays an array in JSON.
    const Case cases[] = {
        {true, "yes", true},
        {false, "no", false},
        {42, "42", 42},
        {QVariant::fromValue(ushort(65535)), "65535", 65535},
        {QVariant::fromValue(uint(7)), "7", 7},
        {QStringLiteral("#FF0000"), "#FF0000", "#FF0000"},
        {QStringList{"a", "b"}, "a,b", QJsonArray{"a", "b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueText(c.value).toStdString(), c.text);
        EXPECT_EQ(JsonValue(c.value), c.json) << c.text;
    }
    // Only the first letter changes; the capitals inside the name stay.
    EXPECT_EQ(JsonKey("LightModeName"), "lightModeName");
    EXPECT_EQ(JsonKey("Battery"), "battery");
}

TEST(CtlReports, LightDpiProfilesSettings) {
    const DeviceEntry kbd = Device(0, {{"LightMode", 3},
                                       {"LightModeName", "wave"},
                                       {"Brightness", 4},
                                       {"Speed", 2},
                                       {"Direction", 1},
                                       {"Multicolor", false},
                                       {"Color", "#00FF80"}});
    const Report light = LightReport(kbd);
    // Named values show the name with the raw number in brackets. A switch reads on or off here,
    // where ValueText says yes or no.
    EXPECT_EQ(light.text.toStdString(), "mode        wave (3)\n"
                                        "brightness  4\n"
                                        "speed       2\n"
                                        "direction   left (1)\n"
                                        "multicolor  off\n"
                                        "color       #00FF80\n");
    // The keys are shorter than the property names: LightModeName becomes modeName, not
    // lightModeName.
    EXPECT_EQ(light.json.object()["mode"], 3);
    EXPECT_EQ(light.json.object()["modeName"], "wave");
    EXPECT_EQ(light.json.object()["multicolor"], false);

    // The first two lists run in parallel, one speed and one flag per stage; then come the active
    // stage's index, counted from 0, and the lowest and highest speed.
    const Report dpi = DpiReport({{400, 800, 1600}, {true, false, true}, 2, 100, 16000});
    EXPECT_EQ(dpi.text.toStdString(), "STAGE  DPI   ON   ACTIVE\n"
                                      "0      400   on\n"
                                      "1      800   off\n"
                                      "2      1600  on   *\n"
                                      "range 100-16000\n");
    const QJsonObject d = dpi.json.object();
    EXPECT_EQ(d["active"], 2);
    EXPECT_EQ(d["max"], 16000);
    EXPECT_EQ(d["stages"].toArray()[1].toObject()["enabled"], false);
    EXPECT_EQ(d["stages"].toArray()[2].toObject()["dpi"], 1600);

    const Report profiles = ProfilesReport({{"Default", "FPS"}, 1});
    // The marker has a column of its own, so an unmarked row starts with three blanks: one for the
    // empty cell and two for the gap.
    EXPECT_EQ(profiles.text.toStdString(), "   0  Default\n*  1  FPS\n");
    EXPECT_EQ(profiles.json.object()["current"], 1);

    // Two maps joined by setting name: the current values and what each accepts. Rows come out
    // sorted by name, not in the order given here. WinLock shows "on", matching the words it
    // accepts, while its JSON value stays a boolean.
    const Report settings = SettingsReport(
        {{{"ReportRate", "1000Hz"}, {"WinLock", true}, {"Sleep", 10}},
         {{"ReportRate", "125Hz|1000Hz"}, {"WinLock", "on|off"}, {"Sleep", "1-30"}}});
    EXPECT_EQ(settings.text.toStdString(), "NAME        VALUE   ACCEPTS\n"
                                           "ReportRate  1000Hz  125Hz|1000Hz\n"
                                           "Sleep       10      1-30\n"
                                           "WinLock     on      on|off\n");
    EXPECT_EQ(settings.json.object()["WinLock"].toObject()["value"], true);
    EXPECT_EQ(settings.json.object()["Sleep"].toObject()["accepts"], "1-30");
}

TEST(CtlReports, InfoNamesEveryProperty) {
    const DeviceEntry mouse = Device(1, {{"Type", "mouse"},
                                         {"Name", "Kestrel M5"},
                                         {"VendorId", QVariant::fromValue(ushort(0x1a2b))},
                                         {"ProductId", QVariant::fromValue(ushort(0x00c4))},
                                         {"Link", "2.4GHz"},
                                         {"Connected", true},
                                         {"Battery", 55},
                                         {"Charging", false},
                                         {"Profile", "FPS"},
                                         {"ProfileIndex", 1},
                                         {"OnboardProfile", -1},
                                         {"LightMode", 2},
                                         {"LightModeName", "breathing"},
                                         {"Brightness", 3},
                                         {"Speed", 1},
                                         {"Direction", 0},
                                         {"Multicolor", true},
                                         {"Color", "#112233"}});
    const QString text = InfoReport(mouse).text;
    // Labels are padded to the longest one, "onboard profile" (15) plus two, so a longer label
    // would shift all these lines. The id uses four hex digits a part, keeping the zeros of 00c4,
    // and multicolour replaces the stored #112233 in the text.
    for (const char* line :
         {"index            1\n", "id               1a2b:00c4\n", "battery          55%\n",
          "profile          FPS (1)\n", "onboard profile  -\n", "light mode       breathing (2)\n",
          "direction        right (0)\n", "colour           multicolour\n",
          "connected        yes\n"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "in:\n"
                                                            << text.toStdString();
    const QJsonObject json = InfoReport(mouse).json.object();
    // Device() added Index to the 18 properties above, so 19 plus the path make 20; a dropped
    // property fails here.
    EXPECT_EQ(json.size(), mouse.properties.size() + 1); // and the path
    // The JSON keeps the raw -1 that the text shows as "-".
    EXPECT_EQ(json["onboardProfile"], -1);
}

TEST(CtlWatchLines, OneLinePerChange) {
    const WatchDevice kbd{1, "keyboard", "Kestrel K87"};
    struct Case {
        QString line;
        const char* expected;
    };
    // In text a missing type prints as "-" to keep the fields in place, while a missing name at
    // the end is left out with no trailing blank. JSON lines are compact with their keys in
    // alphabetical order, and only the presence events carry the name.
    const Case cases[] = {
        {PropertyChangeLine(kbd, "Battery", 80, false), "1 keyboard Battery 80"},
        {PropertyChangeLine(kbd, "Charging", true, false), "1 keyboard Charging yes"},
        {PropertyChangeLine({4, {}, {}}, "Profile", "FPS", false), "4 - Profile FPS"},
        {PropertyChangeLine(kbd, "Battery", 80, true),
         R"({"device":1,"event":"changed","property":"Battery","type":"keyboard","value":80})"},
        {PresenceLine(kbd, true, false), "1 keyboard Added Kestrel K87"},
        {PresenceLine(kbd, false, false), "1 keyboard Removed Kestrel K87"},
        {PresenceLine({2, {}, {}}, false, false), "2 - Removed"},
        {PresenceLine(kbd, false, true),
         R"({"device":1,"event":"removed","name":"Kestrel K87","type":"keyboard"})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.line.toStdString(), c.expected);
}

} // namespace
} // namespace kx::ctl
