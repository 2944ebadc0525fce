#include "platform/desktop/onscreen_keyboard.h"

#include "platform/debug_out.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <mutex>

namespace kx::desktop {
namespace {

// In order of preference; each shows its keyboard when started.
constexpr const char* kPrograms[] = {"onboard", "florence", "matchbox-keyboard", "xvkbd"};

struct Started {
    std::mutex lock;
    qint64 pid = 0;
    QString program;
};

Started& LastStarted() {
    static Started started;
    return started;
}

// The process we started is still that program (its id may have been reused):
// its command line names the program, also when an interpreter runs it.
bool StillRunning(qint64 pid, const QString& program) {
    if (pid <= 0)
        return false;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> args = cmdline.readAll().split('\0');
    return args.contains(program.toLocal8Bit());
}

} // namespace

std::string FindOnScreenKeyboard() {
    for (const char* name : kPrograms) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path.toStdString();
    }
    return {};
}

bool StartOnScreenKeyboard() {
    const QString program = QString::fromStdString(FindOnScreenKeyboard());
    if (program.isEmpty())
        return false;
    Started& started = LastStarted();
    std::lock_guard lock(started.lock);
    if (started.program == program && StillRunning(started.pid, program))
        return true;
    qint64 pid = 0;
    if (!QProcess::startDetached(program, {}, QString(), &pid)) {
        DebugOut::Line("on-screen keyboard would not start: " + program.toStdString());
        return false;
    }
    started.pid = pid;
    started.program = program;
    return true;
}

} // namespace kx::desktop
