#include "platform/settings_file.h"

#include "platform/file_io.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <system_error>

namespace kx {

namespace fs = std::filesystem;

namespace {

// A private copy of a settings text for QSettings to parse and rewrite. Each
// copy has a name of its own for the life of the process, because QSettings
// caches what it parsed by file name.
class ScratchCopy {
public:
    explicit ScratchCopy(const std::string& bytes) {
        static std::atomic<unsigned> counter{0};
        // The user's private runtime folder first, else the temporary folder.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime && runtime[0] == '/')
            m_dir.emplace(QFile::decodeName(runtime) +
                          QStringLiteral("/kestrelix-settings-XXXXXX"));
        if (!m_dir || !m_dir->isValid())
            m_dir.emplace();
        if (!m_dir->isValid())
            return;
        const QString file = m_dir->filePath(QStringLiteral("settings-%1.ini").arg(counter++));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size()))
            return;
        out.close();
        m_file = file;
    }
    bool IsValid() const { return !m_file.isEmpty(); }
    const QString& File() const { return m_file; }

    // The copy as QSettings left it.
    std::optional<std::string> Bytes() const {
        const fileio::FileBytes file = fileio::ReadFileBytes(
            QFile::encodeName(m_file).toStdString(), fileio::kMaxSettingsFileSize);
        if (file.status != fileio::ReadStatus::Ok && file.status != fileio::ReadStatus::Empty)
            return std::nullopt;
        return file.bytes;
    }

private:
    std::optional<QTemporaryDir> m_dir;
    QString m_file;
};

bool IsUtf8(const std::string& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text =
        decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

SettingsStatus StatusOf(fileio::ReadStatus status) {
    switch (status) {
    case fileio::ReadStatus::Ok:
    case fileio::ReadStatus::Empty:
        return SettingsStatus::Ok;
    case fileio::ReadStatus::Missing:
        return SettingsStatus::Missing;
    default:
        return SettingsStatus::Unreadable;
    }
}

} // namespace

SettingsFile::SettingsFile(fs::path path) : m_path(std::move(path)) {
    Read();
}

void SettingsFile::Read() {
    m_values.clear();
    m_bytes.clear();
    fileio::FileBytes file = fileio::ReadFileBytes(m_path, fileio::kMaxSettingsFileSize);
    m_status = StatusOf(file.status);
    m_bytes = std::move(file.bytes);
    if (m_status != SettingsStatus::Ok || m_bytes.empty())
        return;
    ScratchCopy copy(m_bytes);
    if (!copy.IsValid()) {
        // Nothing known of its content: it must then not be rewritten either.
        m_status = SettingsStatus::Unreadable;
        return;
    }
    const QSettings settings(copy.File(), QSettings::IniFormat);
    for (const QString& key : settings.allKeys())
        m_values.insert(key, settings.value(key));
    if (settings.status() == QSettings::FormatError || !IsUtf8(m_bytes))
        m_status = SettingsStatus::FormatError;
}

QVariant SettingsFile::Value(const QString& key, const QVariant& fallback) const {
    const auto it = m_values.constFind(key);
    return it == m_values.constEnd() ? fallback : *it;
}

bool SettingsFile::SetValues(const std::vector<std::pair<QString, QVariant>>& values) {
    Read();
    if (m_status == SettingsStatus::Unreadable)
        return false;
    ScratchCopy copy(m_bytes);
    if (!copy.IsValid())
        return false;
    bool parsed = m_status != SettingsStatus::FormatError;
    {
        QSettings settings(copy.File(), QSettings::IniFormat);
        parsed = parsed && settings.status() != QSettings::FormatError;
        for (const auto& [key, value] : values)
            settings.setValue(key, value);
        settings.sync();
        // QSettings tells of some lines it could not parse only when it writes.
        parsed = parsed && settings.status() != QSettings::FormatError;
        if (settings.status() == QSettings::AccessError)
            return false;
    }
    const std::optional<std::string> text = copy.Bytes();
    if (!text)
        return false;
    // What QSettings dropped is kept: the file as it was, before it is replaced.
    if (!parsed && !fileio::KeepBackup(m_path, m_bytes))
        return false;
    std::error_code ec;
    if (m_path.has_parent_path())
        fs::create_directories(m_path.parent_path(), ec);
    if (!fileio::WriteFileAtomic(m_path, *text))
        return false;
    m_bytes = *text;
    m_status = SettingsStatus::Ok;
    for (const auto& [key, value] : values)
        m_values.insert(key, value);
    return true;
}

fs::path UserSettingsFile() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    return fs::path(QFile::encodeName(folder).toStdString()) / "Kestrelix" / "Kestrelix.ini";
}

fs::path SettingsFileOrUser(const std::string& file) {
    return file.empty() ? UserSettingsFile() : fs::path(file);
}

} // namespace kx
