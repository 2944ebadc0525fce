// Which language file every text comes from: the table "Language.config" in
// the default-data folder, the user's choice (by language id) in the settings
// file, and switching while the program runs.
#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace kx::ui {
class CResourceContext;
}

namespace kx {

struct LanguageEntry {
    int id = 0;
    QString name;
    QString file;
    QString text; // caption in the settings window's language list
};

// The "Language" array of the table; empty when the file is missing or broken.
std::vector<LanguageEntry> ReadLanguageTable(const QString& languageConfig);

class LanguageService {
public:
    // settingsFile empty: the user's settings file (~/.config/Kestrelix/Kestrelix.ini).
    LanguageService(ui::CResourceContext& context, QString languageConfig,
                    QString settingsFile = {});

    // Position of the stored language in the table, or with none stored that
    // of the session locale's language; 0 when nothing matches.
    int ReadLanguageIndex() const;
    // Makes the language at `index` current; false when it already was. An
    // index outside the table changes nothing and stores nothing.
    bool ApplyLanguage(int index);
    bool StoreLanguageId(int id);
    int CurrentIndex() const { return m_current; }
    // The face every font of the table uses.
    void SetFontFace(const QString& face) { m_face = face; }
    // Run after a language was applied (redraw, tell the other windows).
    void SetAppliedCallback(std::function<void(int index)> callback) {
        m_applied = std::move(callback);
    }

private:
    static bool NeedsFontRebuild(int index);
    ui::CResourceContext& m_context;
    QString m_languageConfig;
    QString m_settingsFile;
    QString m_face;
    int m_current = -1;
    std::function<void(int)> m_applied;
};

} // namespace kx
