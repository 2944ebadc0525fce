// kestrelixctl: the running Kestrelix's devices from the command line.
#include "ctl/command_line.h"
#include "ctl/command_runner.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using namespace kx::ctl;
    const ParsedCommandLine parsed = ParseCommandLine(QCoreApplication::arguments().mid(1));
    // No command means the line did not parse. The reason and the usage go to stderr, so a script
    // reading stdout gets nothing mixed into its data.
    if (!parsed.command) {
        std::fprintf(stderr, "kestrelixctl: %s\n%s\n", parsed.error.toUtf8().constData(),
                     parsed.usage.toUtf8().constData());
        return kExitUsage;
    }
    // Help and version are answered here without RunCommand; for the other verbs its result is the
    // exit code.
    switch (parsed.command->verb) {
    case Verb::Help:
        std::fputs(HelpText().toUtf8().constData(), stdout);
        return kExitOk;
    case Verb::Version:
        std::printf("kestrelixctl %s\n", KX_VERSION_STRING);
        return kExitOk;
    default:
        return RunCommand(*parsed.command);
    }
}
