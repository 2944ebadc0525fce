/*
 * Exercises the language service against a four-entry table written to a temporary folder and a
 * label attached to a live paint manager. Each test builds a service over the same resource
 * context, table path and settings file, applies a language and then looks at what changed: the
 * label's text, the stored LANGUAGE value or the shared fonts. The settings file holds a
 * Language_ID, while the service's calls take and return a position in the table, so 2052 on disk
 * corresponds to index 1.
 */
#include "app/language_service.h"

#include "support/temp_dir.h"
#include "ui/control_ui.h"
#include "ui/label_button_ui.h"
#include "ui/paint_manager.h"
#include "ui/resource_context.h"

#include <QSettings>
#include <QWidget>
#include <gtest/gtest.h>

#include <fstream>

namespace kx {
namespace {

// Four languages; index 2 is one of those whose switch rebuilds the fonts.
constexpr const char* kTable = R"({"Language": [
   {"Language_ID": 520, "Language_name": "en", "Language_file": "lan_a.xml", "Language_text": "English"},
   {"Language_ID": 2052, "Language_name": "cn", "Language_file": "lan_b.xml", "Language_text": "中文"},
   {"Language_ID": 7, "Language_name": "x", "Language_file": "lan_a.xml", "Language_text": "X"},
   {"Language_ID": 9, "Language_name": "y", "Language_file": "lan_b.xml", "Language_text": "Y"}
]})";

class LanguageServiceTest : public ::testing::Test {
protected:
    LanguageServiceTest() {
        std::ofstream(m_dir / "Language.config") << kTable;
        m_context.SetResourcePath(QStringLiteral(KX_APP_FIXTURES "/skin"));
        m_pm.Init(&m_window);
        m_label = new ui::CLabelUI;
        m_label->SetName("label");
        m_pm.AttachDialog(m_label);
        // The text is a string id rather than display text, which lets a language switch turn it
        // into "Hello" or "你好" without the label being set again.
        m_label->SetText("greeting");
    }
    // Each call builds a new service with no language applied yet, over the same context and
    // files, so a test can imitate a restart by calling it again.
    LanguageService Service() {
        return LanguageService(m_context, QString::fromStdString(m_dir / "Language.config"),
                               Settings());
    }
    QString Settings() const { return QString::fromStdString(m_dir / "Kestrelix.ini"); }
    // A missing key gives an invalid QVariant, which tells "nothing stored" apart from a stored
    // number.
    QVariant Stored() const {
        return QSettings(Settings(), QSettings::IniFormat).value("LANGUAGE");
    }
    // The temporary QSettings is destroyed at the end of the statement, which writes the value out
    // before a service reads it.
    void Store(int id) { QSettings(Settings(), QSettings::IniFormat).setValue("LANGUAGE", id); }

    test::TempDir m_dir;
    ui::CResourceContext m_context;
    QWidget m_window;
    // Declared after the context and the window it points to, so it is destroyed before both.
    ui::CPaintManagerUI m_pm{&m_context};
    ui::CLabelUI* m_label;
};

TEST_F(LanguageServiceTest, FirstStartAppliesTheFirstEntryAndStoresItsId) {
    LanguageService service = Service();
    EXPECT_FALSE(Stored().isValid());
    const int index = service.ReadLanguageIndex();
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(service.ApplyLanguage(index));
    EXPECT_EQ(Stored().toInt(), 520) << "the settings file is created when missing";
    EXPECT_EQ(m_label->GetText(), "Hello");
}

TEST_F(LanguageServiceTest, StoredChoiceIsReadBackAndUnknownIdsFallBackToTheFirst) {
    // Pairs of stored id and expected index; 12345 is in no entry, so it gives 0.
    const std::pair<int, int> cases[] = {{2052, 1}, {9, 3}, {520, 0}, {12345, 0}};
    for (const auto& [stored, index] : cases) {
        Store(stored);
        EXPECT_EQ(Service().ReadLanguageIndex(), index) << stored;
    }
}

TEST_F(LanguageServiceTest, SwitchingChangesLiveTextsAndTheSameChoiceDoesNothing) {
    LanguageService service = Service();
    int applied = 0;
    service.SetAppliedCallback([&](int) { ++applied; });
    ASSERT_TRUE(service.ApplyLanguage(0));
    ASSERT_TRUE(service.ApplyLanguage(1));
    EXPECT_EQ(m_label->GetText(), QString::fromUtf8("你好"));
    EXPECT_EQ(Stored().toInt(), 2052);
    EXPECT_FALSE(service.ApplyLanguage(1)) << "already current";
    // The refused third call must not reach the callback.
    EXPECT_EQ(applied, 2);
}

TEST_F(LanguageServiceTest, IndexOutsideTheTableChangesAndStoresNothing) {
    LanguageService service = Service();
    ASSERT_TRUE(service.ApplyLanguage(1));
    // The table has indexes 0 to 3, so 4 is the first one past its end.
    for (int bad : {-1, 4, 99}) {
        EXPECT_FALSE(service.ApplyLanguage(bad)) << bad;
        EXPECT_EQ(service.CurrentIndex(), 1);
        EXPECT_EQ(Stored().toInt(), 2052);
    }
}

TEST_F(LanguageServiceTest, MissingOrBrokenTableNeverOverwritesTheStoredLanguage) {
    Store(2052);
    // An empty file, malformed JSON, and valid JSON whose Language is a number instead of an
    // array.
    for (const char* content : {"", "{ not json", R"({"Language": 5})"}) {
        std::ofstream(m_dir / "Language.config") << content;
        LanguageService service = Service();
        EXPECT_EQ(service.ReadLanguageIndex(), 0);
        EXPECT_FALSE(service.ApplyLanguage(0));
        EXPECT_EQ(Stored().toInt(), 2052) << content;
    }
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
    // A step rebuilds when the index it leaves or the one it enters is special: 1 to 3 does not, 3
    // to 2 enters one, 2 to 1 leaves one.
    const Step steps[] = {{3, false}, {2, true}, {1, true}, {3, false}, {0, true}};
    for (const Step& s : steps) {
        // Emptied before each step, so finding font 2 afterwards proves that this step rebuilt it.
        m_context.RemoveSharedFonts();
        ASSERT_TRUE(service.ApplyLanguage(s.index));
        EXPECT_EQ(m_context.SharedFonts().contains(2), s.rebuilt) << "to " << s.index;
    }
}

} // namespace
} // namespace kx
