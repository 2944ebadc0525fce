// An INI settings file of the program, in QSettings' INI format: the user's
// settings file "Kestrelix.ini" and the skin record "main.ini".
//
// The file is read through the program's one reader (platform/file_io.h): a
// FIFO, a device, a folder or a file over kMaxSettingsFileSize is refused
// without being read; the program then goes on with its defaults and the file
// is never written. The text is parsed by QSettings on a private copy, so
// QSettings never opens the user's file itself. Writing replaces the file
// atomically (a link in its place is replaced, never followed), and a file that
// did not parse (QSettings reports a format error, or the text is not UTF-8)
// is kept as "<file>.bak" before it is rewritten.
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kx {

enum class SettingsStatus {
    Ok,          // read and parsed (an empty file too)
    Missing,     // no such file: the defaults; writing creates it
    Unreadable,  // not a regular file, too large or not readable: the defaults; never written
    FormatError, // read, but QSettings could not parse all of it: what it parsed is used
};

class SettingsFile {
public:
    // Reads the file at once.
    explicit SettingsFile(std::filesystem::path path);

    const std::filesystem::path& Path() const { return m_path; }
    SettingsStatus Status() const { return m_status; }
    // A key as QSettings names it ("group/key"; the general section's keys without group).
    QVariant Value(const QString& key, const QVariant& fallback = {}) const;

    // Sets the values and writes the file, read again first so that what is
    // in it now is kept. False with nothing written when the file is
    // Unreadable (it is left as it is), when a file that did not parse could
    // not be kept as "<file>.bak" first, or when the write failed.
    bool SetValues(const std::vector<std::pair<QString, QVariant>>& values);

private:
    void Read();

    std::filesystem::path m_path;
    SettingsStatus m_status = SettingsStatus::Missing;
    std::string m_bytes; // the file as read
    QHash<QString, QVariant> m_values;
};

// "Kestrelix/Kestrelix.ini" in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config): where QSettings' user scope keeps the
// settings of organisation "Kestrelix", application "Kestrelix".
std::filesystem::path UserSettingsFile();
// `file` when it is not empty, else UserSettingsFile().
std::filesystem::path SettingsFileOrUser(const std::string& file);

} // namespace kx
