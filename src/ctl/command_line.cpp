/*
 * Turns the words after the program's name into a Command or a usage error, without touching the
 * bus. ParseCommandLine takes the leading options, then ParseCommand finds the row of kCommands
 * for the next one or two words, checks the argument count and hands the remaining words to that
 * row's filler. The same table yields the usage lines and the command list in the help text, so a
 * new row shows up in both. A filler reports trouble as a non-empty string, and the half-filled
 * Command is then dropped.
 */
#include "ctl/command_line.h"

#include <QTextStream>
#include <array>

namespace kx::ctl {
namespace {

// Fills the command from the words after the command's own; returns a usage
// error, empty when the words fit.
const QString kShortUsage =
    QStringLiteral("usage: kestrelixctl [--json] COMMAND ... (kestrelixctl --help lists them)");

using Filler = QString (*)(const QStringList& args, Command& c);

// One row of the command table. minArgs and maxArgs count the words after group and action and are
// checked before fill runs; several fillers index args directly on the strength of that, so
// lowering minArgs can make them read past the list. arguments must be "" and not nullptr when
// there are none, because UsageLine dereferences it.
struct CommandForm {
    const char* group;  // first word
    const char* action; // second word, or nullptr
    Verb verb;
    int minArgs;
    int maxArgs; // -1: any number
    const char* arguments;
    Filler fill;
};

QString FillDevice(const QStringList& args, Command& c) {
    c.device = args.value(0);
    return {};
}

// The two-argument form of arg() fills both places in one pass, so a typed word such as "%1" is
// shown as it is and not substituted again.
QString NumberError(const QString& what, const QString& word) {
    return QStringLiteral("%1: expected a number, got \"%2\"").arg(what, word);
}

QString FillProfileSelect(const QStringList& args, Command& c) {
    c.device = args[0];
    c.profile = args[1];
    return {};
}

// One light member: its word becomes the variant SetLight takes, or an
// invalid variant when it cannot be one.
struct LightKey {
    const char* name;
    QVariant (*convert)(const QString& word);
    const char* expects;
};

// Cannot fail: "3" becomes the int 3, and "wave" stays a string.
QVariant IntOrWord(const QString& word) {
    if (const auto n = IntFromWord(word))
        return *n;
    return word;
}

QVariant IntOnly(const QString& word) {
    if (const auto n = IntFromWord(word))
        return *n;
    return {};
}

// "LEFT" becomes the string "left" and "1" the int 1; a word that is neither a side nor a number
// ends as an invalid variant, which AddLightChange reports.
QVariant DirectionWord(const QString& word) {
    const QString lower = word.toLower();
    if (lower == QLatin1String("left") || lower == QLatin1String("right"))
        return lower;
    return IntOnly(word);
}

QVariant SwitchOnly(const QString& word) {
    if (const auto on = SwitchFromWord(word))
        return *on;
    return {};
}

QVariant AnyWord(const QString& word) {
    return word;
}

// Names must be lower case, since AddLightChange lowers the typed key before comparing. The name
// is also the key under which the value enters the SetLight map, and the last column completes
// messages such as "speed: expected a number, got ...".
const std::array<LightKey, 6> kLightKeys = {{
    {"mode", IntOrWord, "a mode number or name"},
    {"brightness", IntOnly, "a number"},
    {"speed", IntOnly, "a number"},
    {"direction", DirectionWord, "left, right, 0 or 1"},
    {"multicolor", SwitchOnly, "on or off"},
    {"color", AnyWord, "#RRGGBB"},
}};

QString LightKeyNames() {
    QStringList names;
    for (const LightKey& k : kLightKeys)
        names << QString::fromLatin1(k.name);
    return names.join(QStringLiteral(", "));
}

QString AddLightChange(const QString& pair, QVariantMap& changes) {
    const qsizetype eq = pair.indexOf(QLatin1Char('='));
    // Catches three shapes at once: no "=" at all (eq is -1), an empty key as in "=5" (eq is 0)
    // and an empty value as in "speed=" (eq is 5, size is 6).
    if (eq <= 0 || eq == pair.size() - 1)
        return QStringLiteral("expected KEY=VALUE, got \"%1\"").arg(pair);
    const QString key = pair.left(eq).toLower();
    // Only the first "=" splits, so "mode=a=b" gives the key "mode" and the word "a=b".
    const QString word = pair.mid(eq + 1);
    for (const LightKey& k : kLightKeys) {
        if (key != QLatin1String(k.name))
            continue;
        // Compared on the lowered key, so "speed=1 Speed=2" is refused too; without this the
        // insert below would quietly let the later value win.
        if (changes.contains(key))
            return QStringLiteral("%1 given twice").arg(key);
        const QVariant value = k.convert(word);
        if (!value.isValid())
            return QStringLiteral("%1: expected %2, got \"%3\"")
                .arg(key, QString::fromLatin1(k.expects), word);
        changes.insert(key, value);
        return {};
    }
    return QStringLiteral("unknown light key \"%1\" (keys: %2)").arg(key, LightKeyNames());
}

QString FillLightSet(const QStringList& args, Command& c) {
    c.device = args[0];
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (QString error = AddLightChange(args[i], c.light); !error.isEmpty())
            return error;
    }
    return {};
}

QString FillStage(const QString& word, Command& c) {
    const auto stage = IntFromWord(word);
    if (!stage)
        return NumberError(QStringLiteral("STAGE"), word);
    c.stage = *stage;
    return {};
}

QString FillDpiSet(const QStringList& args, Command& c) {
    c.device = args[0];
    if (QString error = FillStage(args[1], c); !error.isEmpty())
        return error;
    const auto dpi = IntFromWord(args[2]);
    if (!dpi)
        return NumberError(QStringLiteral("DPI"), args[2]);
    c.dpi = *dpi;
    // Without a fourth word c.on stays empty, which the runner takes as "keep the stage's state".
    // A word that is no switch would leave it empty as well, hence the error here.
    if (args.size() > 3) {
        c.on = SwitchFromWord(args[3]);
        if (!c.on)
            return QStringLiteral("expected on or off, got \"%1\"").arg(args[3]);
    }
    return {};
}

QString FillDpiActive(const QStringList& args, Command& c) {
    c.device = args[0];
    return FillStage(args[1], c);
}

QString FillSettingsSet(const QStringList& args, Command& c) {
    c.device = args[0];
    c.setting = args[1];
    c.value = SettingValueFromWord(args[2]);
    return {};
}

// MODE with --kind K (or --kind=K) before or after it.
QString FillGame(const QStringList& args, Command& c) {
    // The row's minimum of one word cannot tell MODE from the option, so the other words are
    // gathered here and counted at the end: "--kind 2" alone passes the minimum and still ends in
    // "missing MODE".
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString kind;
        if (args[i] == QLatin1String("--kind")) {
            // Steps onto the option's value; the loop's own ++i then steps past it. When --kind is
            // the last word, i reaches size() and the read below would be out of range.
            if (++i == args.size())
                return QStringLiteral("--kind needs a value");
            kind = args[i];
        } else if (args[i].startsWith(QLatin1String("--kind="))) {
            // Skips the seven characters of "--kind=". With nothing after them kind is empty,
            // which IntFromWord rejects.
            kind = args[i].mid(7);
        } else {
            rest << args[i];
            continue;
        }
        const auto k = IntFromWord(kind);
        if (!k)
            return NumberError(QStringLiteral("--kind"), kind);
        // A repeated --kind overwrites the earlier one; without the option gameKind keeps its
        // default of 0.
        c.gameKind = *k;
    }
    if (rest.size() != 1)
        return rest.isEmpty() ? QStringLiteral("missing MODE")
                              : QStringLiteral("too many arguments");
    const auto mode = IntFromWord(rest[0]);
    if (!mode)
        return NumberError(QStringLiteral("MODE"), rest[0]);
    c.gameMode = *mode;
    return {};
}

// Stands in for rows without arguments, because ParseCommand calls fill without testing it for
// null.
QString FillNothing(const QStringList&, Command&) {
    return {};
}

// --class may stand anywhere among the words, so the count is checked again without it: "--class
// editor mouse" has the three words the row asks for but leaves two, and four words without the
// flag leave four. Both are refused.
QString FillRuleAdd(const QStringList& args, Command& c) {
    QStringList rest;
    for (const QString& a : args) {
        if (a == QLatin1String("--class"))
            c.ruleByClass = true;
        else
            rest << a;
    }
    if (rest.size() != 3)
        return QStringLiteral("expected PROGRAM DEVICE PROFILE");
    c.ruleProgram = rest[0];
    c.ruleDevice = rest[1];
    c.ruleProfile = rest[2];
    return {};
}

QString FillRuleRemove(const QStringList& args, Command& c) {
    const auto index = IntFromWord(args[0]);
    if (!index)
        return NumberError(QStringLiteral("INDEX"), args[0]);
    c.ruleIndex = *index;
    return {};
}

// FindCommand takes the first row that fits, and a row with a nullptr action fits whatever the
// second word is, so such a group can have one row only. The game rows share one verb;
// ParseCommand tells them apart by the method name it builds from the action.
const std::array<CommandForm, 21> kCommands = {{
    {"list", nullptr, Verb::List, 0, 0, "", FillNothing},
    {"info", nullptr, Verb::Info, 1, 1, "DEVICE", FillDevice},
    {"profile", "list", Verb::ProfileList, 1, 1, "DEVICE", FillDevice},
    {"profile", "select", Verb::ProfileSelect, 2, 2, "DEVICE PROFILE", FillProfileSelect},
    {"light", "get", Verb::LightGet, 1, 1, "DEVICE", FillDevice},
    {"light", "set", Verb::LightSet, 2, -1,
     "DEVICE [mode=M] [brightness=N] [speed=N] [direction=left|right] [multicolor=on|off] "
     "[color=#RRGGBB]",
     FillLightSet},
    {"light", "modes", Verb::LightModes, 1, 1, "DEVICE", FillDevice},
    {"dpi", "get", Verb::DpiGet, 1, 1, "DEVICE", FillDevice},
    {"dpi", "set", Verb::DpiSet, 3, 4, "DEVICE STAGE DPI [on|off]", FillDpiSet},
    {"dpi", "active", Verb::DpiActive, 2, 2, "DEVICE STAGE", FillDpiActive},
    {"settings", "get", Verb::SettingsGet, 1, 1, "DEVICE", FillDevice},
    {"settings", "set", Verb::SettingsSet, 3, 3, "DEVICE NAME VALUE", FillSettingsSet},
    {"game", "start", Verb::Game, 1, -1, "MODE [--kind K]", FillGame},
    {"game", "end", Verb::Game, 1, -1, "MODE [--kind K]", FillGame},
    {"game", "kill", Verb::Game, 1, -1, "MODE [--kind K]", FillGame},
    {"game", "death", Verb::Game, 1, -1, "MODE [--kind K]", FillGame},
    {"watch", nullptr, Verb::Watch, 0, 0, "", FillNothing},
    {"rules", "list", Verb::RulesList, 0, 0, "", FillNothing},
    {"rules", "add", Verb::RulesAdd, 3, 4, "[--class] PROGRAM DEVICE PROFILE", FillRuleAdd},
    {"rules", "remove", Verb::RulesRemove, 1, 1, "INDEX", FillRuleRemove},
    {"help", nullptr, Verb::Help, 0, 0, "", FillNothing},
}};

QString UsageLine(const CommandForm& s) {
    QString line = QStringLiteral("kestrelixctl [--json] ") + QString::fromLatin1(s.group);
    if (s.action)
        line += QLatin1Char(' ') + QString::fromLatin1(s.action);
    if (*s.arguments)
        line += QLatin1Char(' ') + QString::fromLatin1(s.arguments);
    return line;
}

// The usage lines of every command of a group ("light" ...), or all of them.
QString UsageLines(const QString& group) {
    QStringList lines;
    for (const CommandForm& s : kCommands) {
        if (group.isEmpty() || group == QLatin1String(s.group))
            lines << QStringLiteral("usage: ") + UsageLine(s);
    }
    return lines.join(QLatin1Char('\n'));
}

ParsedCommandLine UsageError(const QString& error, const QString& usage) {
    return {std::nullopt, error, usage};
}

// Gives nullptr both for an unknown group and for a known group with a wrong or missing action;
// ParseCommand asks IsGroup first to tell the two apart.
const CommandForm* FindCommand(const QString& group, const QString& action) {
    for (const CommandForm& s : kCommands) {
        if (group == QLatin1String(s.group) && (!s.action || action == QLatin1String(s.action)))
            return &s;
    }
    return nullptr;
}

bool IsGroup(const QString& word) {
    for (const CommandForm& s : kCommands) {
        if (word == QLatin1String(s.group))
            return true;
    }
    return false;
}

// Needs at least one word, which ParseCommandLine ensures. The command comes by value with the
// options already set, and it is returned only when every check has passed.
ParsedCommandLine ParseCommand(const QStringList& words, Command c) {
    const QString group = words[0];
    if (!IsGroup(group))
        return UsageError(QStringLiteral("unknown command \"%1\"").arg(group), kShortUsage);
    // value(1) yields an empty string when there is no second word; that equals no action in the
    // table but still suits rows without one.
    const CommandForm* form = FindCommand(group, words.value(1));
    if (!form) {
        const QString error =
            words.size() < 2 ? QStringLiteral("%1: missing subcommand").arg(group)
                             : QStringLiteral("%1: unknown subcommand \"%2\"").arg(group, words[1]);
        return UsageError(error, UsageLines(group));
    }
    // "dpi get mouse" drops two words and leaves "mouse"; "info mouse" has no action and drops
    // one.
    const QStringList args = words.mid(form->action ? 2 : 1);
    const QString usage = QStringLiteral("usage: ") + UsageLine(*form);
    if (args.size() < form->minArgs)
        return UsageError(QStringLiteral("missing arguments"), usage);
    if (form->maxArgs >= 0 && args.size() > form->maxArgs)
        return UsageError(QStringLiteral("too many arguments"), usage);
    c.verb = form->verb;
    // "start" gives "Game_" + "S" + "tart", that is "Game_Start", the D-Bus method to call. A game
    // row must have an action, as it is read here without a null test.
    if (form->verb == Verb::Game)
        c.gameMethod = QStringLiteral("Game_") + QString::fromLatin1(form->action).at(0).toUpper() +
                       QString::fromLatin1(form->action + 1);
    if (QString error = form->fill(args, c); !error.isEmpty())
        return UsageError(error, usage);
    return {c, {}, {}};
}

} // namespace

// Base 10 only: "0x10", "1.5" and an empty word give nothing, and so does "2147483648", which does
// not fit an int. Negative numbers such as "-1" pass.
std::optional<int> IntFromWord(const QString& word) {
    bool ok = false;
    const int n = word.toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<bool> SwitchFromWord(const QString& word) {
    const QString lower = word.toLower();
    if (lower == QLatin1String("on") || lower == QLatin1String("true"))
        return true;
    if (lower == QLatin1String("off") || lower == QLatin1String("false"))
        return false;
    return std::nullopt;
}

// "1" becomes the int 1 and not true, because SwitchFromWord knows words only.
QVariant SettingValueFromWord(const QString& word) {
    if (const auto on = SwitchFromWord(word))
        return *on;
    if (const auto n = IntFromWord(word))
        return *n;
    return word;
}

ParsedCommandLine ParseCommandLine(const QStringList& args) {
    Command c;
    qsizetype i = 0;
    // Options count only in front of the command. The loop ends at the first word without a
    // leading dash, so in "list --json" the option becomes an argument and is refused as one too
    // many.
    for (; i < args.size() && args[i].startsWith(QLatin1Char('-')); ++i) {
        const QString& option = args[i];
        if (option == QLatin1String("--json")) {
            c.json = true;
        } else if (option == QLatin1String("--no-start")) {
            c.noStart = true;
        } else if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            c.verb = Verb::Help;
            // Returns at once, so words after --help are not looked at and cannot cause an error.
            return {c, {}, {}};
        } else if (option == QLatin1String("--version")) {
            c.verb = Verb::Version;
            return {c, {}, {}};
        } else {
            return UsageError(QStringLiteral("unknown option \"%1\"").arg(option), kShortUsage);
        }
    }
    // Also guards ParseCommand, which reads words[0] unasked.
    if (i == args.size())
        return UsageError(QStringLiteral("missing command"), kShortUsage);
    return ParseCommand(args.mid(i), c);
}

QString HelpText() {
    QString text;
    QTextStream out(&text);
    // The command list is the usage text of the whole table, with each "usage: " turned into an
    // indent of two blanks.
    out << "kestrelixctl: control the devices of the running Kestrelix over D-Bus\n\n"
        << UsageLines({}).replace(QStringLiteral("usage: "), QStringLiteral("  ")) << "\n"
        << "  kestrelixctl --help | --version\n\n"
        << "Options before the command: --json, --no-start.\n"
        << "DEVICE is an index (as `list` shows it), a type (keyboard, mouse, mousepad,\n"
        << "headset: the first such device) or a name (any case, or a unique beginning).\n"
        << "PROFILE is an index or a name. --json prints one JSON document instead;\n"
        << "--no-start leaves a program that is not running unstarted.\n"
        << "Exit status: 0 done, 1 refused or no such device, 2 usage error.\n";
    return text;
}

} // namespace kx::ctl
