// The kestrelixctl command line: argv becomes one command or a usage error,
// before anything reaches the bus.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace kx::ctl {

enum class Verb {
    Help,
    Version,
    List,
    Info,
    ProfileList,
    ProfileSelect,
    LightGet,
    LightSet,
    LightModes,
    DpiGet,
    DpiSet,
    DpiActive,
    SettingsGet,
    SettingsSet,
    Game,
    Watch,
    RulesList,
    RulesAdd,
    RulesRemove,
};

struct Command {
    Verb verb = Verb::Help;
    bool json = false;
    bool noStart = false; // do not have the bus start the program
    QString device;
    QString profile;        // profile select: index or name
    QVariantMap light;      // light set: the SetLight members
    int stage = 0;          // dpi set / dpi active
    int dpi = 0;            // dpi set
    std::optional<bool> on; // dpi set: absent keeps the stage's state
    QString setting;        // settings set
    QVariant value;         // settings set
    QString gameMethod;     // game: Game_Start ...
    int gameKind = 0;
    int gameMode = 0;
    // rules add: PROGRAM DEVICE PROFILE, matched by window class with --class
    QString ruleProgram;
    QString ruleDevice;
    QString ruleProfile;
    bool ruleByClass = false;
    int ruleIndex = -1; // rules remove
};

struct ParsedCommandLine {
    std::optional<Command> command;
    QString error; // a usage error when there is no command
    QString usage; // the usage line of the command it concerns
};

// `args` without the program's name.
ParsedCommandLine ParseCommandLine(const QStringList& args);
QString HelpText();

// "on"/"off"/"true"/"false" (any case) become a bool, an integer an int,
// anything else stays a string.
QVariant SettingValueFromWord(const QString& word);
std::optional<int> IntFromWord(const QString& word);
std::optional<bool> SwitchFromWord(const QString& word);

} // namespace kx::ctl
