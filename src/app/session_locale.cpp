/*
 * Finds the session's locale name in the environment and maps it to a language id through a small
 * table.
 */
#include "app/session_locale.h"

#include <cstdlib>

namespace kx {
namespace {

// Language, or language and territory where a territory decides the script.
struct LocaleLanguage {
    const char* locale;
    int id;
};
constexpr LocaleLanguage kLocaleLanguages[] = {
    {"en", 520},  {"zh_TW", 1028}, {"zh_HK", 1028}, {"zh_MO", 1028}, {"zh", 2052}, {"de", 1031},
    {"fr", 1036}, {"es", 3082},    {"pt", 1046},    {"ru", 1049},    {"ja", 1041}, {"ko", 1042},
};

// Matching is exact and case-sensitive, so the caller must normalise the name first.
int IdOf(const QString& name) {
    for (const LocaleLanguage& l : kLocaleLanguages)
        if (name == QLatin1String(l.locale))
            return l.id;
    return 0;
}

} // namespace

QString SessionMessagesLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return QString::fromLocal8Bit(value);
    }
    return {};
}

int LanguageIdForLocale(const QString& locale) {
    // language[_territory][.codeset][@modifier]
    QString name = locale.section(u'@', 0, 0).section(u'.', 0, 0);
    name.replace(u'-', u'_');
    // The full name goes first because territory can change the answer: "zh-TW.UTF-8" becomes
    // "zh_TW" and gives 1028, not the 2052 of "zh". "de_AT" has no entry and falls back to "de",
    // 1031.
    if (const int id = IdOf(name))
        return id;
    return IdOf(name.section(u'_', 0, 0));
}

} // namespace kx
