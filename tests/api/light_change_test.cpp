// A script's light changes against a mode list: what each member does, and
// that any bad member refuses the whole change.
#include "app/light_change.h"

#include <gtest/gtest.h>

namespace kx::api {
namespace {

// The entry's second member says whether the mode is offered, the third is its value. Breathing
// stands at index 2 with value 3, so a mix-up of index and value shows up. Only breathing has a
// translated label; other keys come back as they are.
ModeList Modes() {
    const std::vector<LightModeEntry> modes = {{"light_mode_custom_effect", false, 0},
                                               {"light_mode_wave", true, 1},
                                               {"light_mode_breathing", true, 3}};
    return DescribeModes(modes, [](const QString& key) {
        return key == QLatin1String("light_mode_breathing") ? QStringLiteral("Atmen") : key;
    });
}

// Mode, brightness, speed and multicolor are set to values other than 0, so a member that a change
// resets by mistake is noticed.
LightSetting Start() {
    LightSetting l;
    l.mode = 1;
    l.brightness = 4;
    l.speed = 2;
    l.multicolor = 1;
    return l;
}

// Each row lists the whole expected setting, not just the changed member. A mode may be given by
// index, index as text, short name, full key or label, in any case. A colour turns multicolor off,
// as "#FF8000" does, unless the same change names multicolor itself. The unsigned and 64-bit
// numbers stand for the integer types a D-Bus caller may send.
TEST(LightChange, MembersChangeOnlyWhatTheyName) {
    const struct {
        QVariantMap changes;
        int mode, brightness, speed, direction, multicolor, red, green, blue;
    } cases[] = {
        {{{"mode", 2}}, 2, 4, 2, 0, 1, 0, 0, 0},
        {{{"mode", "BREATHING"}}, 2, 4, 2, 0, 1, 0, 0, 0},
        {{{"mode", "light_mode_breathing"}}, 2, 4, 2, 0, 1, 0, 0, 0},
        {{{"mode", "atmen"}}, 2, 4, 2, 0, 1, 0, 0, 0},
        {{{"mode", "2"}}, 2, 4, 2, 0, 1, 0, 0, 0},
        {{{"brightness", 0u}, {"speed", qlonglong(4)}}, 1, 0, 4, 0, 1, 0, 0, 0},
        {{{"direction", "left"}}, 1, 4, 2, 1, 1, 0, 0, 0},
        {{{"direction", 0}}, 1, 4, 2, 0, 1, 0, 0, 0},
        {{{"color", "#FF8000"}}, 1, 4, 2, 0, 0, 255, 128, 0},
        {{{"color", "00ff01"}, {"multicolor", "on"}}, 1, 4, 2, 0, 1, 0, 255, 1},
        {{{"multicolor", false}}, 1, 4, 2, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto result = ApplyLightChanges(Start(), Modes(), c.changes);
        const std::string what = QVariant(c.changes).toString().toStdString() + " " +
                                 QStringList(c.changes.keys()).join(",").toStdString();
        // The refusal's text is read only when the check fails; on success the variant holds no
        // Refusal to get.
        ASSERT_TRUE(std::holds_alternative<LightSetting>(result))
            << what << ": " << std::get<Refusal>(result).message.toStdString();
        const LightSetting& l = std::get<LightSetting>(result);
        EXPECT_EQ(l.mode, c.mode) << what;
        EXPECT_EQ(l.brightness, c.brightness) << what;
        EXPECT_EQ(l.speed, c.speed) << what;
        EXPECT_EQ(l.direction, c.direction) << what;
        EXPECT_EQ(l.multicolor, c.multicolor) << what;
        EXPECT_EQ(l.red, c.red) << what;
        EXPECT_EQ(l.green, c.green) << what;
        EXPECT_EQ(l.blue, c.blue) << what;
    }
}

// Mode 3 is breathing's value but one past the last index. The boolean true is refused although 1
// would be an offered mode. Brightness 5 lies just above the accepted 4, and a colour must be
// text, not a number. In the last two rows a valid member does not save the change.
TEST(LightChange, AnyBadMemberRefusesTheWhole) {
    const QVariantMap cases[] = {
        {},
        {{"mode", 0}}, // in the list, not offered
        {{"mode", 3}},
        {{"mode", -1}},
        {{"mode", "custom_effect"}},
        {{"mode", true}},
        {{"brightness", 5}},
        {{"speed", -1}},
        {{"speed", "fast"}},
        {{"direction", 2}},
        {{"direction", "up"}},
        {{"multicolor", "sometimes"}},
        {{"color", "#12345"}},
        {{"color", "#GG0000"}},
        {{"color", 0xFF0000}},
        {{"brightness", 1}, {"hue", 3}},
        {{"mode", 2}, {"color", "red"}},
    };
    for (const QVariantMap& c : cases) {
        const auto result = ApplyLightChanges(Start(), Modes(), c);
        ASSERT_TRUE(std::holds_alternative<Refusal>(result))
            << QStringList(c.keys()).join(",").toStdString();
        EXPECT_EQ(std::get<Refusal>(result).error, "InvalidArgument");
        EXPECT_FALSE(std::get<Refusal>(result).message.isEmpty());
    }
}

// The short name is the key without "light_mode_". Names, labels and offered flags share one
// index, so a mode that is not offered keeps its place.
TEST(LightChange, ModesAreDescribedByShortNameAndLabel) {
    const ModeList m = Modes();
    EXPECT_EQ(m.names, (QStringList{"custom_effect", "wave", "breathing"}));
    EXPECT_EQ(m.labels.at(2), "Atmen");
    EXPECT_EQ(m.offered, (QList<bool>{false, true, true}));
    // Each part takes two upper-case digits, so 0x0A becomes "0A".
    EXPECT_EQ(ColorText(0x0A, 0xB0, 0xFF), "#0AB0FF");
}

} // namespace
} // namespace kx::api
