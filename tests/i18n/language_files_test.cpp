// The language files shipped in skin/ and the language table in DefaultData/:
// well-formed, the same ids in every language, and every text id that the
// layouts, the program and the light name list ask for present in each file.
#include <gtest/gtest.h>

#include <QChar>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace kx {
namespace {

// KX_SOURCE_DIR comes from the build and has to be a string literal. kSkinDir is built from this
// constant, so the two must stay in this order.
const QString kSourceDir = QStringLiteral(KX_SOURCE_DIR);
const QString kSkinDir = kSourceDir + QStringLiteral("/skin");

std::string Std(const QString& s) {
    return s.toStdString();
}

// A file that cannot be opened gives the same empty string as an empty file, so the callers have
// to notice it by other means: a minimum number of ids, or the JSON parse error.
QString ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// --- language files ---------------------------------------------------------

struct LanguageFile {
    QString error; // empty when the file was read as a language file
    QString encoding;
    std::map<QString, QString> texts;
    QStringList duplicateIds;
    QStringList emptyIds;    // <Text> without an id
    QStringList emptyValues; // ids whose value is empty or blank
};

// Problems with single entries are collected in lists and reading goes on; only a wrong root, a
// foreign element or broken XML sets the error. Texts read before such an error stay in the
// result, so callers test the error first.
LanguageFile ReadLanguageFile(const QString& path) {
    LanguageFile result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("cannot be opened");
        return result;
    }
    QXmlStreamReader xml(&file);
    // Runs up to the root element and notes on the way the encoding the XML declaration names.
    // Without a declared encoding the field stays empty.
    while (!xml.atEnd() && !xml.isStartElement()) {
        xml.readNext();
        if (xml.isStartDocument())
            result.encoding = xml.documentEncoding().toString();
    }
    // Also reached when the XML breaks before any element: the name is empty then, so the file is
    // refused here.
    if (xml.name() != QStringLiteral("Language")) {
        result.error = QStringLiteral("root element is not <Language>");
        return result;
    }
    // Returns false both at the closing tag of the root and on a parse error, which is why
    // hasError is asked after the loop.
    while (xml.readNextStartElement()) {
        if (xml.name() != QStringLiteral("Text")) {
            result.error = QStringLiteral("unexpected element <%1>").arg(xml.name());
            return result;
        }
        const QXmlStreamAttributes a = xml.attributes();
        const QString id = a.value(QStringLiteral("id")).toString();
        const QString value = a.value(QStringLiteral("value")).toString();
        // Blanks are trimmed only for this check. The id is stored as written, so that the test
        // for blanks at either end still has something to find.
        if (id.trimmed().isEmpty())
            result.emptyIds << QStringLiteral("line %1").arg(xml.lineNumber());
        else if (value.trimmed().isEmpty())
            result.emptyValues << id;
        // The first value of a repeated id is kept. A second entry with an empty id fails to
        // insert too, so it is listed both as empty and as a duplicate.
        if (!result.texts.emplace(id, value).second)
            result.duplicateIds << id;
        // Moves to the end of this entry. Without it the next readNextStartElement would meet the
        // entry's own closing tag, return false and end the loop after one text.
        xml.skipCurrentElement();
    }
    if (xml.hasError())
        result.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return result;
}

// --- where text ids are asked for ---------------------------------------------

// Names shown as they stand in every language: the product and the models.
const QStringList kLiteralNames = {QStringLiteral("Kestrelix"), QStringLiteral("ZENTH"),
                                   QStringLiteral("Marsen"), QStringLiteral("Lorien"),
                                   QStringLiteral("Pexa")};

// A layout attribute value or a literal in the program is a text id when it
// looks like one; captions such as "R %d", "1000Hz" or a model name are shown
// as they stand.
bool IsTextId(const QString& value) {
    // A letter first, then letters, digits, underscores or dots. "R %d" fails on the blank and
    // "1000Hz" on its first digit, while "OK" passes and so must be in every language file.
    static const QRegularExpression kIdPattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_.]*$"));
    return !kLiteralNames.contains(value) && kIdPattern.match(value).hasMatch();
}

// The place is used in failure messages only; it plays no part in the lookup.
struct IdUse {
    QString id;
    QString where;
};

// Attributes of layout elements whose value may be a text id.
const QStringList kIdAttributes = {QStringLiteral("text"), QStringLiteral("textid"),
                                   QStringLiteral("tooltip"), QStringLiteral("tipvalue")};

// Elements whose text is a printed legend (a key cap), the same in every language.
const QStringList kLegendElements = {QStringLiteral("DeviceKeyButton")};

// The legend exception covers the text attribute alone: a tooltip on a DeviceKeyButton is still
// collected as an id.
void AddAttributeIds(const QString& element, const QString& name, const QString& value,
                     const QString& where, std::vector<IdUse>& uses) {
    if (name == QStringLiteral("text") && kLegendElements.contains(element))
        return;
    if (kIdAttributes.contains(name) && IsTextId(value))
        uses.push_back({value, where});
}

// Layouts holds the paths of the files scanned, relative to skin/, so that a test can tell a scan
// that found the expected files from one that found nothing.
struct LayoutScan {
    QStringList layouts;
    QStringList errors;
    std::vector<IdUse> uses;
};

// Every XML file under skin/ except the language files and the resource table.
LayoutScan ScanLayouts() {
    // Matches one name="value" pair inside the attribute list of a Default element; capture 1 is
    // the name and capture 2 the value without its quotes.
    static const QRegularExpression kAttribute(QStringLiteral("([A-Za-z_]+)\\s*=\\s*\"([^\"]*)\""));
    LayoutScan scan;
    QDirIterator it(kSkinDir, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The extra 1 drops the slash after the skin folder, giving names such as XML/main.xml,
        // the form the tests compare with.
        const QString shown = path.mid(kSkinDir.size() + 1);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            scan.errors << shown + QStringLiteral(": cannot be opened");
            continue;
        }
        QXmlStreamReader xml(&file);
        bool first = true;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            // The root element decides what the file is. Leaving the loop at a Language or Res
            // root keeps that file's attributes out of the uses and its name out of the layouts.
            if (first) {
                first = false;
                if (xml.name() == QStringLiteral("Language") || xml.name() == QStringLiteral("Res"))
                    break;
                scan.layouts << shown;
            }
            // The reader has already consumed the start tag here, so for a tag spread over several
            // lines this is the line it ends on.
            const QString where = QStringLiteral("%1:%2").arg(shown).arg(xml.lineNumber());
            const QString element = xml.name().toString();
            for (const QXmlStreamAttribute& a : xml.attributes())
                AddAttributeIds(element, a.name().toString(), a.value().toString(), where,
                                scan.uses);
            // <Default name="Button" value="text=&quot;...&quot; ..."/>: an attribute list
            // for the elements of that name.
            if (element == QStringLiteral("Default")) {
                // The reader has already turned &quot; into plain quotes, so the pattern can work
                // on the value directly. Each pair is handed on under the target's name rather
                // than as "Default", so a key legend set as a default is exempt just like one
                // written on the element.
                const QXmlStreamAttributes a = xml.attributes();
                const QString target = a.value(QStringLiteral("name")).toString();
                const QString list = a.value(QStringLiteral("value")).toString();
                for (auto m = kAttribute.globalMatch(list); m.hasNext();) {
                    const auto match = m.next();
                    AddAttributeIds(target, match.captured(1), match.captured(2), where, scan.uses);
                }
            }
        }
        // A file that breaks off halfway still contributes the ids read up to that point; the
        // error is reported beside them.
        if (xml.hasError())
            scan.errors << QStringLiteral("%1:%2: %3")
                               .arg(shown)
                               .arg(xml.lineNumber())
                               .arg(xml.errorString());
    }
    return scan;
}

// String literals handed to the calls that take text ids, in the program's
// sources (the UI library itself excluded: it handles ids, it asks for none).
std::vector<IdUse> ScanSources(int* filesScanned) {
    // The match ends just behind the opening parenthesis, which is where the walk below starts.
    // The word boundary keeps out longer names that merely end in one of these. It is a plain text
    // search, so declarations and comments match as well; they add a use only if a literal that
    // looks like an id follows in the parentheses.
    static const QRegularExpression kCall(
        QStringLiteral("\\b(GetText|SetText|SetToolTip|SetUserToolTitle|SetUserToolText|"
                       "ShowMessage)\\s*\\("));
    std::vector<IdUse> uses;
    *filesScanned = 0;
    const QString srcDir = kSourceDir + QStringLiteral("/src");
    QDirIterator it(srcDir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString shown = path.mid(kSourceDir.size() + 1);
        // Skipped before the counter goes up, so filesScanned counts only the files whose text is
        // searched.
        if (shown.startsWith(QStringLiteral("src/ui/")))
            continue;
        ++*filesScanned;
        const QString text = ReadAll(path);
        for (auto m = kCall.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            // Walk the argument list to its closing parenthesis, collecting literals.
            int depth = 1;
            // Follows nested parentheses, so a literal in an inner call or in either branch of a
            // conditional is found too. In SetText(GetText("app_name")) both calls match and the
            // id is recorded twice, which does no harm to a presence check. An unclosed list ends
            // with the text.
            for (qsizetype i = match.capturedEnd(); i < text.size() && depth > 0; ++i) {
                const QChar c = text[i];
                if (c == u'(') {
                    ++depth;
                } else if (c == u')') {
                    --depth;
                } else if (c == u'"') {
                    QString literal;
                    // Consumes the whole literal, so parentheses inside it never change the depth.
                    // A backslash is dropped and the character after it taken as it is, so an
                    // escaped quote does not end the literal. Afterwards i stands on the closing
                    // quote, and the outer loop steps past it.
                    for (++i; i < text.size() && text[i] != u'"'; ++i) {
                        if (text[i] == u'\\' && i + 1 < text.size())
                            ++i;
                        literal += text[i];
                    }
                    if (IsTextId(literal)) {
                        const int line = text.left(i).count(u'\n') + 1;
                        uses.push_back({literal, QStringLiteral("%1:%2").arg(shown).arg(line)});
                    }
                }
            }
        }
    }
    return uses;
}

// One id per line, verbatim but for blanks at either end; '#' comments.
QStringList ReadRequiredIds(const QString& path) {
    // IsTextId is not applied to these lines, so ids with a blank inside, such as
    // "keyboard_key_Num 1", can be required here although the source scan would pass them over.
    // Trimming also removes the carriage return of a Windows line ending.
    QStringList ids;
    for (const QString& line : ReadAll(path).split(u'\n')) {
        const QString id = line.trimmed();
        if (!id.isEmpty() && !id.startsWith(u'#'))
            ids << id;
    }
    return ids;
}

// Walks arrays and objects to any depth and collects each string stored under LightName. Other
// values without children end the recursion without adding anything, and repeated names are kept.
void CollectLightNames(const QJsonValue& value, QStringList& names) {
    if (value.isArray()) {
        for (const QJsonValue& v : value.toArray())
            CollectLightNames(v, names);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key() == QStringLiteral("LightName") && it.value().isString())
                names << it.value().toString();
            else
                CollectLightNames(it.value(), names);
        }
    }
}

// The error is left empty on success, so callers test that instead of the document. A missing file
// arrives as empty text, which is not valid JSON and therefore gives an error as well.
QJsonDocument ReadJson(const QString& path, QString* error) {
    QJsonParseError parseError;
    QJsonDocument doc = QJsonDocument::fromJson(ReadAll(path).toUtf8(), &parseError);
    *error = parseError.error == QJsonParseError::NoError ? QString() : parseError.errorString();
    return doc;
}

// printf-style and Qt-style placeholders, in order: the translation must keep them.
QStringList Placeholders(const QString& text) {
    // The first alternative takes Qt's numbered markers, %1 to %99, the second printf conversions
    // with optional flags, width, precision and length. "%02d" cannot match the first because of
    // its leading 0, so it is captured whole by the second.
    static const QRegularExpression kPlaceholder(
        QStringLiteral("%(?:[1-9][0-9]?|[-+ #0]*[0-9]*(?:\\.[0-9]+)?(?:l|ll|h)?[dsuxXfc])"));
    QStringList found;
    for (auto m = kPlaceholder.globalMatch(text); m.hasNext();)
        found << m.next().captured();
    return found;
}

// Whether the text holds a letter of one of the scripts.
bool HoldsScript(const QString& text, std::initializer_list<QChar::Script> scripts) {
    for (const QChar c : text) {
        for (QChar::Script script : scripts)
            if (c.script() == script)
                return true;
    }
    return false;
}

bool HoldsHan(const QString& text) {
    return HoldsScript(text, {QChar::Script_Han});
}

// Two or more words of two or more Latin letters: text a translation has to render.
bool IsPhrase(const QString& text) {
    // Single letters do not count, so "R %d" has no word and "Num 1" has one, while "Light mode"
    // has two and is a phrase.
    static const QRegularExpression kWord(QStringLiteral("[A-Za-z]{2,}"));
    int words = 0;
    for (auto m = kWord.globalMatch(text); m.hasNext(); m.next())
        ++words;
    return words >= 2;
}

// Key names as keyboards print them, in Latin letters in many languages.
bool IsKeyLegend(const QString& id) {
    return id.startsWith(QStringLiteral("keyboard_key_"));
}

// A text of signs only ("→") joins other texts; no script to check.
bool HoldsLetter(const QString& text) {
    for (const QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

// --- the languages ------------------------------------------------------------

struct LanguageCase {
    const char* file; // under skin/
    // The scripts its phrases are written in, when not the Latin script.
    std::initializer_list<QChar::Script> scripts;
    const char* label; // test name suffix
};

const LanguageCase kLanguages[] = {
    {"lan_en.xml", {}, "English"},
    {"lan_cn.xml", {QChar::Script_Han}, "SimplifiedChinese"},
    {"lan_tw.xml", {QChar::Script_Han}, "TraditionalChinese"},
    {"lan_de.xml", {}, "German"},
    {"lan_fr.xml", {}, "French"},
    {"lan_es.xml", {}, "Spanish"},
    {"lan_pt.xml", {}, "BrazilianPortuguese"},
    {"lan_ru.xml", {QChar::Script_Cyrillic}, "Russian"},
    {"lan_ja.xml", {QChar::Script_Hiragana, QChar::Script_Katakana, QChar::Script_Han}, "Japanese"},
    {"lan_ko.xml", {QChar::Script_Hangul}, "Korean"},
};

// GoogleTest finds this overload through the argument's namespace and prints the file name for a
// parameter instead of its raw bytes.
void PrintTo(const LanguageCase& language, std::ostream* os) {
    *os << language.file;
}

QString LanguagePath(const LanguageCase& language) {
    return kSkinDir + u'/' + QString::fromLatin1(language.file);
}

// Each test runs once per language and reads its file afresh in SetUp. A fatal failure there keeps
// the test body from running, so the bodies can rely on a file that was read without error.
class LanguageFileTest : public ::testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override {
        file_ = ReadLanguageFile(LanguagePath(GetParam()));
        ASSERT_TRUE(file_.error.isEmpty()) << GetParam().file << ": " << Std(file_.error);
    }

    // One failure per missing id, naming the language file and who asks for it.
    void ExpectPresent(const std::vector<IdUse>& uses) {
        // The failures are not fatal, so one run lists everything that is missing.
        for (const IdUse& use : uses) {
            if (!file_.texts.count(use.id))
                ADD_FAILURE() << GetParam().file << " lacks \"" << Std(use.id)
                              << "\" (asked for by " << Std(use.where) << ")";
        }
    }

    LanguageFile file_;
};

TEST_P(LanguageFileTest, IsUtf8WithUniqueIdsAndNonEmptyValues) {
    // This is the encoding the file declares; lower case makes "UTF-8" and "utf-8" equal.
    EXPECT_EQ(Std(file_.encoding.toLower()), "utf-8");
    EXPECT_GT(file_.texts.size(), 0u);
    for (const QString& id : file_.duplicateIds)
        ADD_FAILURE() << GetParam().file << ": id \"" << Std(id) << "\" appears more than once";
    for (const QString& where : file_.emptyIds)
        ADD_FAILURE() << GetParam().file << ": <Text> without an id at " << Std(where);
    for (const QString& id : file_.emptyValues)
        ADD_FAILURE() << GetParam().file << ": \"" << Std(id) << "\" has an empty value";
    for (const auto& [id, value] : file_.texts) {
        // An id is looked up exactly as written, so a stray blank at an end would make it a
        // different id.
        EXPECT_EQ(Std(id), Std(id.trimmed())) << GetParam().file << ": id with blanks at an end";
        EXPECT_FALSE(value.contains(u'\n') || value.contains(u'\t'))
            << GetParam().file << ": \"" << Std(id) << "\" holds a line break or tab";
    }
}

// A Latin-script language holds no Han characters; the others write every
// phrase of the English file (two or more words, not a key legend or a name)
// in their own script.
TEST_P(LanguageFileTest, TextsAreWrittenInTheirLanguage) {
    const LanguageFile reference = ReadLanguageFile(LanguagePath(kLanguages[0]));
    ASSERT_TRUE(reference.error.isEmpty());
    const bool latin = GetParam().scripts.size() == 0;
    int phrases = 0;
    for (const auto& [id, value] : file_.texts) {
        if (latin) {
            if (HoldsHan(value))
                ADD_FAILURE() << GetParam().file << ": \"" << Std(id)
                              << "\" is not in this language: " << Std(value);
            continue;
        }
        const auto english = reference.texts.find(id);
        if (english == reference.texts.end() || !IsPhrase(english->second) || IsKeyLegend(id) ||
            !HoldsLetter(value))
            continue;
        ++phrases;
        if (!HoldsScript(value, GetParam().scripts))
            ADD_FAILURE() << GetParam().file << ": \"" << Std(id)
                          << "\" is not translated: " << Std(value);
    }
    if (!latin) {
        EXPECT_GT(phrases, 100) << "too few phrases compared: is the English file complete?";
    }
}

TEST_P(LanguageFileTest, HoldsEveryIdTheLayoutsAskFor) {
    const LayoutScan scan = ScanLayouts();
    for (const QString& error : scan.errors)
        ADD_FAILURE() << "layout not readable: " << Std(error);
    // The main window and the message box are always there; an empty scan is a broken scan.
    EXPECT_TRUE(scan.layouts.contains(QStringLiteral("XML/main.xml")))
        << Std(scan.layouts.join(", "));
    EXPECT_TRUE(scan.layouts.contains(QStringLiteral("XML/msgbox.xml")));
    // Stops here on an empty list, for which ExpectPresent would succeed without looking anything
    // up.
    ASSERT_FALSE(scan.uses.empty());
    ExpectPresent(scan.uses);
}

TEST_P(LanguageFileTest, HoldsEveryIdTheProgramAsksFor) {
    // Ids come from two sources: the written list and the literals found in the code. An id that
    // the program puts together at run time appears in no literal, so only the list can require
    // it.
    std::vector<IdUse> uses;
    for (const QString& id :
         ReadRequiredIds(kSourceDir + QStringLiteral("/tests/i18n/required_ids.txt")))
        uses.push_back({id, QStringLiteral("tests/i18n/required_ids.txt")});
    // The lower limit catches a list that is missing or cut short, since ReadRequiredIds returns
    // an empty list for a file it cannot open.
    ASSERT_GT(uses.size(), 200u) << "the list of required ids was not read";
    int files = 0;
    const std::vector<IdUse> inCode = ScanSources(&files);
    ASSERT_GT(files, 0) << "no program sources found";
    uses.insert(uses.end(), inCode.begin(), inCode.end());
    ExpectPresent(uses);
}

TEST_P(LanguageFileTest, HoldsEveryLightModeAndAreaName) {
    QString error;
    const QJsonDocument doc =
        ReadJson(kSourceDir + QStringLiteral("/DefaultData/default_light.json"), &error);
    ASSERT_TRUE(error.isEmpty()) << Std(error);
    QStringList names;
    // The light names serve as text ids themselves and go in unfiltered, so a name that IsTextId
    // would refuse must be in the language files too.
    CollectLightNames(doc.object(), names);
    ASSERT_FALSE(names.isEmpty());
    std::vector<IdUse> uses;
    for (const QString& name : names)
        uses.push_back({name, QStringLiteral("DefaultData/default_light.json")});
    ExpectPresent(uses);
}

INSTANTIATE_TEST_SUITE_P(Skin, LanguageFileTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                             // The label becomes the end of the test's name, as in
                             // Skin/LanguageFileTest.HoldsEveryLightModeAndAreaName/English.
                             // GoogleTest accepts only letters, digits and underscores there, and
                             // each label must be unique.
                             return std::string(info.param.label);
                         });

// --- across the languages -----------------------------------------------------

// One failure per file, naming the ids it lacks and those it has beyond the
// English file: the list to translate when ids are added there.
TEST(LanguageFiles, EveryLanguageHasTheSameIds) {
    const LanguageFile reference = ReadLanguageFile(LanguagePath(kLanguages[0]));
    ASSERT_TRUE(reference.error.isEmpty()) << Std(reference.error);
    for (const LanguageCase& language : kLanguages) {
        const LanguageFile other = ReadLanguageFile(LanguagePath(language));
        ASSERT_TRUE(other.error.isEmpty()) << language.file << ": " << Std(other.error);
        QStringList missing, extra;
        for (const auto& entry : reference.texts)
            if (!other.texts.count(entry.first))
                missing << entry.first;
        for (const auto& entry : other.texts)
            if (!reference.texts.count(entry.first))
                extra << entry.first;
        EXPECT_TRUE(missing.isEmpty())
            << "skin/" << language.file << " lacks " << missing.size() << " ids of skin/"
            << kLanguages[0].file << ": " << Std(missing.join(QStringLiteral(", ")));
        EXPECT_TRUE(extra.isEmpty())
            << "skin/" << language.file << " has " << extra.size() << " ids that skin/"
            << kLanguages[0].file << " has not: " << Std(extra.join(QStringLiteral(", ")));
    }
}

TEST(LanguageFiles, TranslationsKeepThePlaceholders) {
    const LanguageFile reference = ReadLanguageFile(LanguagePath(kLanguages[0]));
    ASSERT_TRUE(reference.error.isEmpty());
    for (const LanguageCase& language : kLanguages) {
        const LanguageFile other = ReadLanguageFile(LanguagePath(language));
        ASSERT_TRUE(other.error.isEmpty());
        for (const auto& [id, value] : other.texts) {
            const auto it = reference.texts.find(id);
            // Compared as joined lists, so number, kind and order all have to agree: "%s %d"
            // against "%d %s" fails, because printf-style arguments are taken by position.
            if (it != reference.texts.end()) {
                EXPECT_EQ(Std(Placeholders(value).join(u' ')),
                          Std(Placeholders(it->second).join(u' ')))
                    << language.file << ": \"" << Std(id) << "\"";
            }
        }
    }
}

// Texts the program formats: the placeholder it fills in must be there.
TEST(LanguageFiles, FormattedTextsHoldTheirPlaceholder) {
    const struct {
        const char* id;
        QStringList placeholders;
    } kFormatted[] = {
        {"message_text_16", {QStringLiteral("%d")}}, // the macro overflow count
        // node, ids, and the rule's path or the seat
        {"access_rule_missing_text", {"%1", "%2", "%3"}},
        {"access_not_tagged_text", {"%1", "%2", "%3"}},
        {"access_no_session_text", {"%1", "%2", "%3"}},
        {"access_background_text", {"%1", "%2", "%3"}},
        {"access_refused_text", {"%1", "%2", "%3", "%1"}},
    };
    for (const LanguageCase& language : kLanguages) {
        const LanguageFile file = ReadLanguageFile(LanguagePath(language));
        ASSERT_TRUE(file.error.isEmpty());
        for (const auto& formatted : kFormatted) {
            const auto it = file.texts.find(QString::fromLatin1(formatted.id));
            ASSERT_NE(it, file.texts.end()) << language.file << ": " << formatted.id;
            EXPECT_EQ(Std(Placeholders(it->second).join(u' ')),
                      Std(formatted.placeholders.join(u' ')))
                << language.file << ": " << formatted.id;
        }
    }
}

TEST(LanguageFiles, RequiredIdListHasNoRepeats) {
    const QStringList ids =
        ReadRequiredIds(kSourceDir + QStringLiteral("/tests/i18n/required_ids.txt"));
    ASSERT_FALSE(ids.isEmpty());
    std::set<QString> seen;
    // The insertion reports false when the id is already in the set, so each repeat gives its own
    // failure.
    for (const QString& id : ids)
        EXPECT_TRUE(seen.insert(id).second) << "listed twice: " << Std(id);
}

TEST(LanguageFiles, TextIdRecognition) {
    // The refused values each show one reason: a literal name, an empty string, a blank, a leading
    // digit or underscore, letters outside the Latin range, and a hyphen.
    const struct {
        const char* value;
        bool isId;
    } kCases[] = {
        {"app_name", true},
        {"message_text_5_1", true},
        {"light_mode.v2", true},
        {"OK", true},
        {"Kestrelix", false},
        {"Marsen", false},
        {"", false},
        {"R %d", false},
        {"1000Hz", false},
        {"_hidden", false},
        {"keyboard_key_Num 1", false},
        {"控制灯光", false},
        {"msg-box", false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(IsTextId(QString::fromUtf8(c.value)), c.isId) << c.value;
}

// --- the language table ---------------------------------------------------------

TEST(LanguageTable, ListsEveryLanguageFileWithItsId) {
    QString error;
    const QJsonDocument doc =
        ReadJson(kSourceDir + QStringLiteral("/DefaultData/Language.config"), &error);
    ASSERT_TRUE(error.isEmpty()) << Std(error);
    const QJsonArray languages = doc.object().value(QStringLiteral("Language")).toArray();
    // Has to be fatal: the loop below indexes kLanguages with the position in the table, and a
    // longer table would read past the array.
    ASSERT_EQ(languages.size(), static_cast<qsizetype>(std::size(kLanguages)));

    std::set<int> ids;
    std::set<QString> names, files;
    for (qsizetype i = 0; i < languages.size(); ++i) {
        const QJsonObject entry = languages[i].toObject();
        const QJsonValue id = entry.value(QStringLiteral("Language_ID"));
        const QString name = entry.value(QStringLiteral("Language_name")).toString();
        const QString file = entry.value(QStringLiteral("Language_file")).toString();
        const QString text = entry.value(QStringLiteral("Language_text")).toString();
        SCOPED_TRACE("entry " + std::to_string(i));
        // For a number that is not whole, toInt returns its default of 0, so 520.5 fails the
        // comparison. Zero and negative ids are refused by the last condition.
        ASSERT_TRUE(id.isDouble() && id.toDouble() == id.toInt() && id.toInt() > 0);
        EXPECT_TRUE(ids.insert(id.toInt()).second) << "Language_ID repeated";
        EXPECT_FALSE(name.isEmpty());
        EXPECT_TRUE(names.insert(name).second) << "Language_name repeated";
        EXPECT_FALSE(text.trimmed().isEmpty());
        EXPECT_TRUE(files.insert(file).second) << "Language_file repeated";
        // The file exists under skin/ and is a language file.
        const LanguageFile language = ReadLanguageFile(kSkinDir + u'/' + file);
        EXPECT_TRUE(language.error.isEmpty()) << Std(file) << ": " << Std(language.error);
        // Each listed file is one of the files checked above, in the same order.
        EXPECT_EQ(Std(file), kLanguages[i].file);
    }
    // 520 is the id assumed when no language is stored: English, offered first.
    const QJsonObject first = languages[0].toObject();
    // Position and id are both checked: the entry must stay first in the table and keep its
    // number.
    EXPECT_EQ(first.value(QStringLiteral("Language_ID")).toInt(), 520);
    EXPECT_EQ(Std(first.value(QStringLiteral("Language_name")).toString()), "en");

    // No language file lies in skin/ without an entry.
    QDirIterator it(kSkinDir, {QStringLiteral("lan_*.xml")}, QDir::Files);
    // Together with the loop over the table this makes the match complete: each entry has a file,
    // and each lan_*.xml directly in skin/ has an entry.
    while (it.hasNext()) {
        const QString file = QFileInfo(it.next()).fileName();
        EXPECT_TRUE(files.count(file)) << Std(file) << " is not in Language.config";
    }
}

} // namespace
} // namespace kx
