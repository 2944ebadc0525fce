#include "update/updater.h"

#include "platform/settings_file.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cstdlib>

namespace kx::update {

std::string FindUpdater(const std::string& settingsFile) {
    QString named;
    if (const char* env = std::getenv("KESTRELIX_UPDATER"); env && *env)
        named = QString::fromLocal8Bit(env);
    else
        named = SettingsFile(SettingsFileOrUser(settingsFile))
                    .Value(QStringLiteral("Updater"))
                    .toString();
    if (named.isEmpty())
        return {};
    if (!named.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(named).toStdString();
    const QFileInfo file(named);
    if (!file.isAbsolute() || !file.isFile() || !file.isExecutable())
        return {};
    return file.absoluteFilePath().toStdString();
}

bool StartUpdater(const std::string& program, const std::vector<UpdateJob>& jobs) {
    if (program.empty() || jobs.empty())
        return false;
    QStringList args;
    for (const UpdateJob& job : jobs)
        args << QString::fromStdString(job.url) << QString::fromStdString(job.localFile);
    return QProcess::startDetached(QString::fromStdString(program), args);
}

} // namespace kx::update
