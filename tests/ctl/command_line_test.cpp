/*
 * Feeds whole command lines to ParseCommandLine and checks that each gives either a command, with
 * its verb, device and values, or an error together with a usage line. Tables of cases run through
 * short loops that attach the case's text to the expectations, so a failing row can be found from
 * the output. Verbs and devices are checked first, then refusals, then the types of the parsed
 * values, since those decide what is sent on. SettingValueFromWord and HelpText are called
 * directly.
 */
#include "ctl/command_line.h"

#include <gtest/gtest.h>

namespace kx::ctl {
namespace {

// Splits at blanks and drops empty parts, so "" gives an empty list, the "missing command" case.
// An argument that is empty or holds a blank cannot be written this way.
QStringList Words(const char* line) {
    return QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Compares only verb, device and json; the remaining arguments of these lines are checked in the
// later tests.
TEST(CtlCommandLine, CommandsTakeTheirArguments) {
    struct Case {
        const char* line;
        Verb verb;
        const char* device;
        bool json = false;
    };
    // Rows without a fourth value demand that json is off. Commands that take no device must leave
    // it empty: in "game start 3" the 3 is a mode, not a device. In "-h list" help wins over the
    // command after it.
    const Case cases[] = {
        {"list", Verb::List, ""},
        {"--json list", Verb::List, "", true},
        {"info mouse", Verb::Info, "mouse"},
        {"--json info 2", Verb::Info, "2", true},
        {"profile list keyboard", Verb::ProfileList, "keyboard"},
        {"profile select keyboard Game", Verb::ProfileSelect, "keyboard"},
        {"light get 0", Verb::LightGet, "0"},
        {"light modes headset", Verb::LightModes, "headset"},
        {"light set 0 mode=wave", Verb::LightSet, "0"},
        {"dpi get mouse", Verb::DpiGet, "mouse"},
        {"dpi set mouse 1 800", Verb::DpiSet, "mouse"},
        {"dpi active mouse 2", Verb::DpiActive, "mouse"},
        {"settings get keyboard", Verb::SettingsGet, "keyboard"},
        {"settings set keyboard ReportRate 1000Hz", Verb::SettingsSet, "keyboard"},
        {"game start 3", Verb::Game, ""},
        {"watch", Verb::Watch, ""},
        {"--json watch", Verb::Watch, "", true},
        {"help", Verb::Help, ""},
        {"--help", Verb::Help, ""},
        {"-h list", Verb::Help, ""},
        {"--json --version", Verb::Version, "", true},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine p = ParseCommandLine(Words(c.line));
        // Fatal, because the next lines dereference the command.
        ASSERT_TRUE(p.command) << c.line << ": " << p.error.toStdString();
        EXPECT_EQ(p.command->verb, c.verb) << c.line;
        EXPECT_EQ(p.command->device, QString::fromUtf8(c.device)) << c.line;
        EXPECT_EQ(p.command->json, c.json) << c.line;
    }
}

TEST(CtlCommandLine, NoStartIsAnOptionBeforeTheCommand) {
    const ParsedCommandLine p = ParseCommandLine(Words("--no-start --json list"));
    ASSERT_TRUE(p.command);
    EXPECT_TRUE(p.command->noStart);
    EXPECT_TRUE(p.command->json);
    EXPECT_FALSE(ParseCommandLine(Words("list")).command->noStart);
    // After the command the same word counts as an argument, and list takes none.
    EXPECT_FALSE(ParseCommandLine(Words("list --no-start")).command);
}

TEST(CtlCommandLine, UsageErrorsNameTheProblemAndTheUsage) {
    struct Case {
        const char* line;
        const char* error; // part of the message
        const char* usage; // part of the usage line
    };
    // The usage line follows how far the parse got: an unknown command gets the general one with
    // COMMAND, "light" alone gets the light subcommands, and "info" gets its own form. A light
    // pair needs both sides of the equals sign, so "brightness", "=3" and "speed=" share one
    // message. A key given twice is refused instead of the last one winning.
    const Case cases[] = {
        {"", "missing command", "COMMAND"},
        {"frobnicate", "unknown command", "COMMAND"},
        {"--frob list", "unknown option", "COMMAND"},
        {"list --json", "too many", "list"},
        {"info", "missing", "info DEVICE"},
        {"info a b", "too many", "info DEVICE"},
        {"light", "missing subcommand", "light set"},
        {"light paint 0", "unknown subcommand", "light modes"},
        {"light set 0", "missing", "light set DEVICE"},
        {"light set 0 brightness", "KEY=VALUE", "light set"},
        {"light set 0 =3", "KEY=VALUE", "light set"},
        {"light set 0 speed=", "KEY=VALUE", "light set"},
        {"light set 0 glow=3", "unknown light key", "light set"},
        {"light set 0 brightness=high", "brightness: expected a number", "light set"},
        {"light set 0 direction=up", "direction", "light set"},
        {"light set 0 multicolor=maybe", "multicolor", "light set"},
        {"light set 0 speed=1 speed=2", "twice", "light set"},
        {"profile select keyboard", "missing", "profile select"},
        {"dpi set mouse one 800", "STAGE", "dpi set"},
        {"dpi set mouse 1 fast", "DPI", "dpi set"},
        {"dpi set mouse 1 800 maybe", "on or off", "dpi set"},
        {"dpi set mouse 1 800 on extra", "too many", "dpi set"},
        {"dpi active mouse x", "STAGE", "dpi active"},
        {"settings set keyboard Name", "missing", "settings set"},
        {"game start", "missing", "game start MODE"},
        {"game start x", "MODE", "game start"},
        {"game start 1 2", "too many", "game start"},
        {"game start 1 --kind", "--kind needs", "game start"},
        {"game start 1 --kind x", "--kind", "game start"},
        {"game pause 1", "unknown subcommand", "game death"},
        {"watch now", "too many", "watch"},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine p = ParseCommandLine(Words(c.line));
        // A refused line gives no command at all, not a partly filled one.
        EXPECT_FALSE(p.command) << c.line;
        EXPECT_TRUE(p.error.contains(QString::fromUtf8(c.error)))
            << c.line << ": " << p.error.toStdString();
        EXPECT_TRUE(p.usage.startsWith(QStringLiteral("usage: kestrelixctl"))) << c.line;
        EXPECT_TRUE(p.usage.contains(QString::fromUtf8(c.usage)))
            << c.line << ": " << p.usage.toStdString();
    }
}

TEST(CtlCommandLine, LightChangesBecomeTheTypesSetLightTakes) {
    struct Case {
        const char* pair;
        const char* key;
        QVariant value;
    };
    // Digits become an int and other words stay text, so mode accepts a number or a name. Keys are
    // folded to lower case ("MODE" gives "mode") and so are direction words ("Left" gives "left"),
    // but a mode name keeps its case ("Wave"). Colours pass through as typed, with no "#" added.
    const Case cases[] = {
        {"mode=3", "mode", 3},
        {"mode=Wave", "mode", QStringLiteral("Wave")},
        {"MODE=breathing", "mode", QStringLiteral("breathing")},
        {"brightness=4", "brightness", 4},
        {"brightness=9", "brightness", 9}, // the program says what is out of range
        {"speed=0", "speed", 0},
        {"direction=Left", "direction", QStringLiteral("left")},
        {"direction=right", "direction", QStringLiteral("right")},
        {"direction=1", "direction", 1},
        {"multicolor=on", "multicolor", true},
        {"multicolor=false", "multicolor", false},
        {"color=#FF8000", "color", QStringLiteral("#FF8000")},
        {"color=00ff00", "color", QStringLiteral("00ff00")},
    };
    for (const Case& c : cases) {
        // One pair at a time, so the map must hold exactly one entry.
        const ParsedCommandLine p = ParseCommandLine({"light", "set", "kbd", c.pair});
        ASSERT_TRUE(p.command) << c.pair << ": " << p.error.toStdString();
        const QVariantMap& light = p.command->light;
        ASSERT_EQ(light.size(), 1) << c.pair;
        const QVariant v = light.value(QString::fromUtf8(c.key));
        // The type is compared as well because QVariants of different numeric types can compare
        // equal: an int 1 would otherwise pass for true.
        EXPECT_EQ(v.typeId(), c.value.typeId()) << c.pair;
        EXPECT_EQ(v, c.value) << c.pair;
    }
    const ParsedCommandLine all = ParseCommandLine(Words(
        "light set 0 mode=static brightness=2 speed=1 direction=0 multicolor=off color=#0000FF"));
    ASSERT_TRUE(all.command);
    // QVariantMap keeps its keys sorted, so the expected list is alphabetical and not in the order
    // typed.
    EXPECT_EQ(all.command->light.keys(),
              QStringList({"brightness", "color", "direction", "mode", "multicolor", "speed"}));
}

TEST(CtlCommandLine, NumbersSwitchesAndSettingValues) {
    const ParsedCommandLine dpi = ParseCommandLine(Words("dpi set mouse 2 1600 off"));
    ASSERT_TRUE(dpi.command);
    EXPECT_EQ(dpi.command->stage, 2);
    EXPECT_EQ(dpi.command->dpi, 1600);
    EXPECT_EQ(dpi.command->on, std::optional<bool>(false));
    // Without the last word the switch stays unset, which differs from false: "off" is a request,
    // no word is none. Stage 0 is valid, as stages count from 0.
    const ParsedCommandLine keep = ParseCommandLine(Words("dpi set mouse 0 400"));
    ASSERT_TRUE(keep.command);
    EXPECT_FALSE(keep.command->on.has_value());

    struct GameCase {
        const char* line;
        const char* method;
        int kind, mode;
    };
    // The kind may stand before or after the mode, as "--kind 2" or "--kind=1", and is 0 when not
    // given. The subcommand becomes a method name, so "kill" gives "Game_Kill".
    const GameCase games[] = {
        {"game start 3", "Game_Start", 0, 3},
        {"game end 4 --kind 2", "Game_End", 2, 4},
        {"game kill --kind=1 5", "Game_Kill", 1, 5},
        {"game death 0", "Game_Death", 0, 0},
    };
    for (const GameCase& g : games) {
        const ParsedCommandLine p = ParseCommandLine(Words(g.line));
        ASSERT_TRUE(p.command) << g.line;
        EXPECT_EQ(p.command->gameMethod, QString::fromUtf8(g.method)) << g.line;
        EXPECT_EQ(p.command->gameKind, g.kind) << g.line;
        EXPECT_EQ(p.command->gameMode, g.mode) << g.line;
    }

    struct ValueCase {
        const char* word;
        QVariant value;
    };
    // Switch words become bool in either case, whole numbers become int with their sign, and the
    // rest stays text. "1000Hz" is not cut down to 1000, "4.5" does not become a double, and an
    // empty word remains a string.
    const ValueCase values[] = {
        {"on", true},
        {"OFF", false},
        {"true", true},
        {"False", false},
        {"42", 42},
        {"-3", -3},
        {"1000Hz", QStringLiteral("1000Hz")},
        {"", QString()},
        {"4.5", QStringLiteral("4.5")},
    };
    for (const ValueCase& v : values) {
        const QVariant got = SettingValueFromWord(QString::fromUtf8(v.word));
        EXPECT_EQ(got.typeId(), v.value.typeId()) << v.word;
        EXPECT_EQ(got, v.value) << v.word;
    }
}

TEST(CtlCommandLine, HelpListsEveryCommand) {
    const QString help = HelpText();
    // Looks for fragments, so the layout and descriptions around them may change freely, but
    // renaming a command or an argument placeholder listed here fails the test.
    for (const char* command : {"list", "info DEVICE", "profile select DEVICE PROFILE", "light set",
                                "light modes", "dpi set DEVICE STAGE DPI", "dpi active",
                                "settings set DEVICE NAME VALUE", "game death MODE", "watch"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(command))) << command;
}

} // namespace
} // namespace kx::ctl
