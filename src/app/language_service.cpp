#include "app/language_service.h"

#include "app/font_table.h"
#include "app/session_locale.h"
#include "platform/debug_out.h"
#include "platform/settings_file.h"
#include "profile/json_helpers.h"
#include "ui/resource_context.h"

#include <QFile>

namespace kx {
namespace {

constexpr const char* kLanguageKey = "LANGUAGE";

// The settings file (Kestrelix.ini) through the program's safe reader and writer.
SettingsFile OpenSettings(const QString& file) {
    return SettingsFile(SettingsFileOrUser(QFile::encodeName(file).toStdString()));
}

} // namespace

std::vector<LanguageEntry> ReadLanguageTable(const QString& languageConfig) {
    const Json::Value root = json::ParseJsonFile(languageConfig.toStdString());
    const Json::Value& list = json::Member(root, "Language");
    std::vector<LanguageEntry> table;
    // A missing "Language" member or one that is not an array gives an empty table, since isArray
    // is tested before size.
    for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        const Json::Value& e = list[i];
        table.push_back({static_cast<int>(json::IntMember(e, "Language_ID")),
                         QString::fromStdString(json::ToString(json::Member(e, "Language_name"))),
                         QString::fromStdString(json::ToString(json::Member(e, "Language_file"))),
                         QString::fromStdString(json::ToString(json::Member(e, "Language_text")))});
    }
    return table;
}

LanguageService::LanguageService(ui::CResourceContext& context, QString languageConfig,
                                 QString settingsFile)
    : m_context(context), m_languageConfig(std::move(languageConfig)),
      m_settingsFile(std::move(settingsFile)), m_face(QStringLiteral("DejaVu Sans")) {}

int LanguageService::ReadLanguageIndex() const {
    const SettingsFile settings = OpenSettings(m_settingsFile);
    bool ok = false;
    int sought = settings.Value(QString::fromLatin1(kLanguageKey)).toInt(&ok);
    // Nothing stored yet: the session's language where it is offered.
    if (!ok)
        sought = LanguageIdForLocale(SessionMessagesLocale());
    const std::vector<LanguageEntry> table = ReadLanguageTable(m_languageConfig);
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].id == sought)
            return static_cast<int>(i);
    return 0;
}

// These are table positions, not ids, so reordering the table changes which languages they mean.
bool LanguageService::NeedsFontRebuild(int index) {
    return index == -1 || index == 0 || index == 2 || index == 15;
}

bool LanguageService::ApplyLanguage(int index) {
    if (index == m_current)
        return false;
    const std::vector<LanguageEntry> table = ReadLanguageTable(m_languageConfig);
    // A choice outside the table (or no table at all) must neither index past
    // it nor overwrite the stored language.
    if (index < 0 || index >= static_cast<int>(table.size()))
        return false;
    // Both ends of the switch count: going from 2 to 3 or from 3 to 2 rebuilds, going from 1 to 3
    // does not. m_current must still hold the old position here.
    if (NeedsFontRebuild(index) || NeedsFontRebuild(m_current))
        BuildFontTable(m_context, m_face);
    m_current = index;
    const LanguageEntry& entry = table[index];
    ui::CResourceManager& resources = m_context.Resources();
    resources.SetLanguage(entry.name);
    resources.LoadLanguage(entry.file);
    resources.ReloadText();
    // The outcome of storing is not passed on: true means the language was switched. The callback
    // comes last, when texts and m_current are already new.
    StoreLanguageId(entry.id);
    if (m_applied)
        m_applied(index);
    return true;
}

bool LanguageService::StoreLanguageId(int id) {
    SettingsFile settings = OpenSettings(m_settingsFile);
    // A settings file that cannot be read is left as it is; one that did not
    // parse is kept as "Kestrelix.ini.bak" before it is rewritten.
    const bool ok = settings.SetValues({{QString::fromLatin1(kLanguageKey), id}});
    if (ok)
        DebugOut::Line("写成功！");
    return ok;
}

} // namespace kx
