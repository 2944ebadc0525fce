// The language the user's session asks programs to speak, as a Windows
// language id of the language table: what a first start shows when nothing
// is stored yet.
#pragma once

#include <QString>

namespace kx {

// The messages locale of the session: the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty ("de_DE.UTF-8"); empty when none is.
QString SessionMessagesLocale();

// The language id a locale name ("pt_BR.UTF-8", "zh_TW", "ja") stands for;
// 0 when it names none of the languages the program knows (or "C", "POSIX").
int LanguageIdForLocale(const QString& locale);

} // namespace kx
