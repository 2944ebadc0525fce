/*
 * Runs LanguageService on a temporary folder with a language table and a settings file, and
 * watches a live label to see which language file is in effect. A typical test gets an index from
 * ReadLanguageIndex or picks one, passes it to ApplyLanguage, then reads the stored id back from
 * the settings file. That file is what services made within one test share. Several tests put
 * something unreadable in place of the table, the settings or a language file. Another checks the
 * mapping from locale names to ids by itself.
 */
#include "app/language_service.h"
#include "app/session_locale.h"

#include "support/hostile_files.h"
#include "support/scoped_locale.h"
#include "support/temp_dir.h"
#include "ui/control_ui.h"
#include "ui/label_button_ui.h"
#include "ui/paint_manager.h"
#include "ui/resource_context.h"

#include <QSettings>
#include <QWidget>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <filesystem>
#include <fstream>
#include <functional>

namespace kx {
namespace {

// Four languages; index 2 is one of those whose switch rebuilds the fonts.
constexpr const char* kTable = R"({"Language": [
   {"Language_ID": 520, "Language_name": "en", "Language_file": "lan_a.xml", "Language_text": "English"},
   {"Language_ID": 2052, "Language_name": "cn", "Language_file": "lan_b.xml", "Language_text": "中文"},
   {"Language_ID": 7, "Language_name": "x", "Language_file": "lan_a.xml", "Language_text": "X"},
   {"Language_ID": 9, "Language_name": "y", "Language_file": "lan_b.xml", "Language_text": "Y"}
]})";

// Each test gets a new fixture and so a new folder: the table is there from the start, the
// settings file is not.
class LanguageServiceTest : public ::testing::Test {
protected:
    LanguageServiceTest() {
        std::ofstream(m_dir / "Language.config") << kTable;
        m_context.SetResourcePath(QStringLiteral(KX_APP_FIXTURES "/skin"));
        m_pm.Init(&m_window);
        m_label = new ui::CLabelUI;
        m_label->SetName("label");
        m_pm.AttachDialog(m_label);
        // The label is given a key, not a text. GetText returns "Hello" for it under lan_a.xml and
        // the Chinese greeting under lan_b.xml.
        m_label->SetText("greeting");
    }
    // Every call makes a new service with no current language, as at a program start. Tests
    // therefore write the table and the settings before calling it.
    LanguageService Service() {
        return LanguageService(m_context, QString::fromStdString(m_dir / "Language.config"),
                               Settings());
    }
    QString Settings() const { return QString::fromStdString(m_dir / "Kestrelix.ini"); }
    // An invalid value means nothing is stored, which toInt alone would turn into 0.
    QVariant Stored() const {
        return QSettings(Settings(), QSettings::IniFormat).value("LANGUAGE");
    }
    // The temporary QSettings writes its change out when it is destroyed at the end of the
    // statement, so a service made afterwards finds the id.
    void Store(int id) { QSettings(Settings(), QSettings::IniFormat).setValue("LANGUAGE", id); }

    // Pins the session to a locale without a language, so that the machine running the tests
    // cannot change which entry is the default.
    test::ScopedLocale m_locale{"C.UTF-8"};
    test::TempDir m_dir;
    ui::CResourceContext m_context;
    QWidget m_window;
    ui::CPaintManagerUI m_pm{&m_context};
    ui::CLabelUI* m_label;
};

TEST_F(LanguageServiceTest, FirstStartAppliesTheFirstEntryAndStoresItsId) {
    LanguageService service = Service();
    // Making a service stores nothing; the id appears only after ApplyLanguage.
    EXPECT_FALSE(Stored().isValid());
    const int index = service.ReadLanguageIndex();
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(service.ApplyLanguage(index));
    EXPECT_EQ(Stored().toInt(), 520) << "the settings file is created when missing";
    EXPECT_EQ(m_label->GetText(), "Hello");
}

// Nothing stored: the session's language when the table has it, else the first.
TEST_F(LanguageServiceTest, FirstStartFollowsTheSessionLocaleWhenTheTableHasIt) {
    // The index is a place in kTable. Chinese maps to id 2052, the second entry, hence 1. A 0 can
    // mean English was found, as with en_GB, or that nothing matched, as with de_DE.
    const struct {
        const char* lang;
        const char* lcMessages;
        const char* lcAll;
        int index;
    } cases[] = {
        {"zh_CN.UTF-8", nullptr, nullptr, 1},
        {"en_US.UTF-8", "zh_SG.UTF-8", nullptr, 1},       // LC_MESSAGES over LANG
        {"zh_CN.UTF-8", "zh_CN.UTF-8", "en_GB.UTF-8", 0}, // LC_ALL over both
        {"zh_CN.UTF-8", "", "", 1},                       // empty is unset
        {"de_DE.UTF-8", nullptr, nullptr, 0},             // not in this table
        {"C", nullptr, nullptr, 0},
        {nullptr, nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        test::ScopedLocale locale(c.lang, c.lcMessages, c.lcAll);
        EXPECT_EQ(Service().ReadLanguageIndex(), c.index)
            << (c.lang ? c.lang : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lcAll ? c.lcAll : "-");
    }
    // The Chinese session alone would give 1, so the 0 below can only come from the stored 520.
    Store(520);
    test::ScopedLocale chinese("zh_CN.UTF-8");
    EXPECT_EQ(Service().ReadLanguageIndex(), 0) << "a stored choice wins";
}

TEST(SessionLocaleTest, LocaleNamesMapToTheirLanguageIds) {
    // An id of 0 means the language is not known. Mostly the language part decides, so de_AT gets
    // the same id as de_DE. Chinese also depends on the territory: TW, HK and MO give 1028, while
    // CN, SG and a bare zh give 2052.
    const struct {
        const char* locale;
        int id;
    } cases[] = {
        {"de_DE.UTF-8", 1031},   {"de_AT", 1031},       {"fr_BE.UTF-8@euro", 1036},
        {"es_AR.UTF-8", 3082},   {"pt_BR.UTF-8", 1046}, {"pt_PT.UTF-8", 1046},
        {"ru_UA.UTF-8", 1049},   {"ja_JP.eucJP", 1041}, {"ko_KR.UTF-8", 1042},
        {"zh_TW.UTF-8", 1028},   {"zh_HK.UTF-8", 1028}, {"zh_MO", 1028},
        {"zh_CN.GB18030", 2052}, {"zh_SG.UTF-8", 2052}, {"zh", 2052},
        {"en_US.UTF-8", 520},    {"en-GB", 520},        {"it_IT.UTF-8", 0},
        {"C.UTF-8", 0},          {"POSIX", 0},          {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageIdForLocale(QString::fromLatin1(c.locale)), c.id) << c.locale;
}

TEST_F(LanguageServiceTest, StoredChoiceIsReadBackAndUnknownIdsFallBackToTheFirst) {
    // Pairs of stored id and expected index: 9 is the id of the fourth entry, hence 3, while 12345
    // is in no entry and falls back to 0.
    const std::pair<int, int> cases[] = {{2052, 1}, {9, 3}, {520, 0}, {12345, 0}};
    for (const auto& [stored, index] : cases) {
        Store(stored);
        EXPECT_EQ(Service().ReadLanguageIndex(), index) << stored;
    }
}

TEST_F(LanguageServiceTest, SwitchingChangesLiveTextsAndTheSameChoiceDoesNothing) {
    LanguageService service = Service();
    int applied = 0;
    // Counts the switches that took place. The refused third call must not reach the callback, so
    // the count ends at 2.
    service.SetAppliedCallback([&](int) { ++applied; });
    ASSERT_TRUE(service.ApplyLanguage(0));
    ASSERT_TRUE(service.ApplyLanguage(1));
    EXPECT_EQ(m_label->GetText(), QString::fromUtf8("你好"));
    EXPECT_EQ(Stored().toInt(), 2052);
    EXPECT_FALSE(service.ApplyLanguage(1)) << "already current";
    EXPECT_EQ(applied, 2);
}

TEST_F(LanguageServiceTest, IndexOutsideTheTableChangesAndStoresNothing) {
    LanguageService service = Service();
    // Starts from the second entry, so that a wrong fall back to the first would show in both the
    // current index and the stored id.
    ASSERT_TRUE(service.ApplyLanguage(1));
    // The table has four entries, so 4 is the first index past its end.
    for (int bad : {-1, 4, 99}) {
        EXPECT_FALSE(service.ApplyLanguage(bad)) << bad;
        EXPECT_EQ(service.CurrentIndex(), 1);
        EXPECT_EQ(Stored().toInt(), 2052);
    }
}

TEST_F(LanguageServiceTest, MissingOrBrokenTableNeverOverwritesTheStoredLanguage) {
    // With a good table this id would give index 1. Here it has to survive, so that the choice
    // still holds once the table can be read again.
    Store(2052);
    // An empty file, text that is not JSON, and valid JSON whose "Language" is not an array.
    for (const char* content : {"", "{ not json", R"({"Language": 5})"}) {
        std::ofstream(m_dir / "Language.config") << content;
        LanguageService service = Service();
        EXPECT_EQ(service.ReadLanguageIndex(), 0);
        EXPECT_FALSE(service.ApplyLanguage(0));
        EXPECT_EQ(Stored().toInt(), 2052) << content;
    }
}

// "Kestrelix.ini" as something the program must not read or write: the stored
// language reads as none, a switch still applies, nothing waits and the file
// is left as it was.
TEST_F(LanguageServiceTest, ASettingsFileThatIsNoFileGivesTheDefaultAndIsLeftAlone) {
    const std::filesystem::path ini = m_dir / "Kestrelix.ini";
    // The makers run one at a time in the loop below. An ASSERT inside one leaves only that
    // lambda, not the test.
    const struct {
        const char* what;
        std::function<void()> make;
        bool byPermissionOnly = false;
    } forms[] = {
        {"a FIFO", [&] { ASSERT_TRUE(test::MakeFifo(ini)); }},
        {"100 MB", [&] { test::MakeSparseFile(ini, 100u << 20, "[General]\nLANGUAGE=2052\n"); }},
        {"a folder", [&] { std::filesystem::create_directory(ini); }},
        {"no read permission",
         [&] {
             // The content is valid and names 2052, which would give index 1 if it were read. The
             // expected 0 therefore shows that the file was not used.
             std::ofstream(ini) << "[General]\nLANGUAGE=2052\n";
             std::filesystem::permissions(ini, std::filesystem::perms::owner_write);
         },
         true},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        // Permission bits do not stop root, who would read the stored 2052 and get another index.
        if (form.byPermissionOnly && test::RootReadsEverything()) {
            std::cout << "[ skipped  ] " << form.what << ": root reads any file\n";
            continue;
        }
        // Clears away the previous form, which may be a folder, so that the next one can take the
        // same name.
        std::filesystem::remove_all(ini);
        form.make();
        // Taken after the form is made and before a service exists, so a difference later can only
        // come from the service.
        const test::FileIdentity before = test::IdentityOf(ini);
        // Opening a FIFO normally blocks until the other end is opened, so the watchdog has to be
        // in place before the service touches the path.
        test::FifoWatchdog watchdog({ini});
        LanguageService service = Service();
        EXPECT_EQ(service.ReadLanguageIndex(), 0) << "the default language";
        // The switch reports success although its id cannot be stored. The failed write shows only
        // in the result of StoreLanguageId.
        EXPECT_TRUE(service.ApplyLanguage(1));
        EXPECT_FALSE(service.StoreLanguageId(9));
        EXPECT_TRUE(watchdog.Finish()) << "the window waited for Kestrelix.ini";
        EXPECT_EQ(m_label->GetText(), QString::fromUtf8("你好")) << "the switch applies";
        EXPECT_EQ(test::IdentityOf(ini), before) << "Kestrelix.ini is left as it was";
        EXPECT_FALSE(std::filesystem::exists(m_dir / "Kestrelix.ini.bak"));
    }
}

TEST_F(LanguageServiceTest, ASettingsFileThatDidNotParseIsKeptAsBakBeforeItIsRewritten) {
    // The last line has no equals sign and does not parse, but the two keys before it do.
    const std::string damaged = "[General]\nLANGUAGE=2052\nUpdateUrl=http://mine\nstray words\n";
    std::ofstream(m_dir / "Kestrelix.ini") << damaged;
    LanguageService service = Service();
    EXPECT_EQ(service.ReadLanguageIndex(), 1) << "what parsed is used";
    ASSERT_TRUE(service.ApplyLanguage(0));
    EXPECT_EQ(Stored().toInt(), 520);
    // Rewriting for a new language must carry over the keys that have nothing to do with it.
    EXPECT_EQ(QSettings(Settings(), QSettings::IniFormat).value("UpdateUrl").toString(),
              "http://mine");
    // The copy holds the text from before the rewrite, including the line that did not parse.
    EXPECT_EQ(test::FileText(m_dir / "Kestrelix.ini.bak"), damaged);
}

TEST_F(LanguageServiceTest, ALanguageFileThatIsNoFileLeavesTheTextsAndTheWindowGoesOn) {
    // A skin folder of the test's own, so that lan_b.xml can be a FIFO without touching the shared
    // fixtures.
    const std::filesystem::path skin = m_dir / "skin";
    std::filesystem::create_directory(skin);
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX_APP_FIXTURES "/skin/lan_a.xml"),
                            QString::fromStdString(skin / "lan_a.xml")));
    m_context.SetResourcePath(QString::fromStdString(skin.string()));
    LanguageService service = Service();
    ASSERT_TRUE(service.ApplyLanguage(0));
    ASSERT_EQ(m_label->GetText(), "Hello");
    const std::filesystem::path fifo = skin / "lan_b.xml";
    ASSERT_TRUE(test::MakeFifo(fifo));
    test::FifoWatchdog watchdog({fifo});
    // The result is not checked: what counts is that the call returns and the label keeps its
    // text.
    service.ApplyLanguage(1);
    EXPECT_TRUE(watchdog.Finish()) << "the window waited for the language file";
    EXPECT_EQ(m_label->GetText(), "Hello") << "the texts stay those of the last file read";
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(LanguageServiceTest, FontsAreRebuiltOnlyAroundIndexesZeroTwoAndFifteen) {
    LanguageService service = Service();
    service.SetFontFace("Face A");
    ASSERT_TRUE(service.ApplyLanguage(1)); // from -1: rebuilt
    EXPECT_EQ(m_context.SharedFonts()[2].face, "Face A");
    struct Step {
        int index;
        bool rebuilt;
    };
    // A rebuild is due when the index left or the index entered is one of the special ones.
    // Starting at 1: to 3 neither is, to 2 the new one is, back to 1 the old one is, to 3 neither,
    // to 0 the new one.
    const Step steps[] = {{3, false}, {2, true}, {1, true}, {3, false}, {0, true}};
    for (const Step& s : steps) {
        // The fonts are dropped before each switch, so font 2 exists afterwards only if that
        // switch made it again.
        m_context.RemoveSharedFonts();
        ASSERT_TRUE(service.ApplyLanguage(s.index));
        EXPECT_EQ(m_context.SharedFonts().contains(2), s.rebuilt) << "to " << s.index;
    }
}

} // namespace
} // namespace kx
