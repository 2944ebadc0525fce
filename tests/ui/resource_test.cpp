// Texts by id: language files, the text query, the resource table, and a
// language switch reaching the controls that are alive.
#include "ui_test_support.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace kx::ui::test {
namespace {

// Counts how often the control is told of a language change, then forwards to the base class so
// that the label still behaves as an ordinary one.
class CountingLabel : public CLabelUI {
public:
    void OnLanguageChanged() override {
        ++changes;
        CLabelUI::OnLanguageChanged();
    }
    int changes = 0;
};

TEST(Languages, ReloadChangesTheTextsOfLiveControls) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    w.host.show();
    w.Settle();
    auto* status = w.pm.Find<CLabelUI>(QStringLiteral("status"));
    auto* counting = new CountingLabel;
    counting->SetText(QStringLiteral("title_text"));
    // This label joins the tree after the layout was built, which shows that a reload also reaches
    // controls added by code.
    static_cast<CContainerUI*>(w.pm.FindControl(QStringLiteral("box")))->Add(counting);
    EXPECT_EQ(status->GetText(), QStringLiteral("message_text_17")) << "no language yet: the id";

    CResourceManager& res = ctx->Resources();
    // SetLanguage gives the name that GetLanguage returns, LoadLanguage fills the table, and
    // ReloadText tells the live controls.
    res.SetLanguage(QStringLiteral("English"));
    ASSERT_TRUE(res.LoadLanguage(QStringLiteral("lang_en.xml")));
    res.ReloadText();
    EXPECT_EQ(status->GetText(), QStringLiteral("Saved"));
    // The raw text remains the id after translation. Without it the second switch would have to
    // look up "Saved" and could never reach the German text.
    EXPECT_EQ(status->GetTextRaw(), QStringLiteral("message_text_17"));
    EXPECT_EQ(counting->GetText(), QStringLiteral("Settings"));
    const QImage english = status->grab().toImage();

    res.SetLanguage(QStringLiteral("Deutsch"));
    ASSERT_TRUE(res.LoadLanguage(QStringLiteral("lang_de.xml")));
    res.ReloadText();
    EXPECT_EQ(res.GetLanguage(), QStringLiteral("Deutsch"));
    EXPECT_EQ(status->GetText(), QStringLiteral("Gespeichert und fertig"));
    EXPECT_EQ(counting->GetText(), QStringLiteral("Einstellungen"));
    // Two language rounds give exactly two calls, so loading and reloading do not each raise one,
    // and neither does adding the control.
    EXPECT_EQ(counting->changes, 2);
    EXPECT_NE(status->grab().toImage(), english) << "the label shows the new text";
    // Plain texts pass through unchanged.
    EXPECT_EQ(w.pm.FindControl(QStringLiteral("title_text"))->GetText(),
              QStringLiteral("Kestrelix"));
}

TEST(Languages, HiddenLabelTranslatesAKey) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    ASSERT_TRUE(ctx->Resources().LoadLanguage(QStringLiteral("lang_en.xml")));
    CControlUI* probe = w.pm.FindControl(QStringLiteral("status"));
    // The text is set while the label is hidden and no reload follows, so the lookup may not
    // depend on the label being shown or repainted.
    probe->SetVisible(false);
    probe->SetText(QStringLiteral("tip_text"));
    EXPECT_EQ(probe->GetText(), QStringLiteral("Type here"));
}

TEST(Languages, MissingFileKeepsTheCurrentTable) {
    auto ctx = FixtureContext();
    CResourceManager& res = ctx->Resources();
    ASSERT_TRUE(res.LoadLanguage(QStringLiteral("lang_en.xml")));
    // The rows cover an absent file, an empty name, a resource table offered as a language file,
    // and broken.xml. Each failed load must leave the English table in place, which the lookup
    // after the loop confirms.
    for (const char* bad : {"no_such_language.xml", "", "res.xml", "broken.xml"})
        EXPECT_FALSE(res.LoadLanguage(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(res.GetText(QStringLiteral("message_text_17")), QStringLiteral("Saved"));
}

// The query interface is asked first, then the language table, then the resource table, and
// finally the id is returned as its own text. The cases run before the query is set, so
// message_text_17 first shows the language's answer and later the query's.
TEST(Languages, LookupOrderQueryLanguageTableThenId) {
    auto ctx = FixtureContext();
    CResourceManager& res = ctx->Resources();
    ASSERT_TRUE(res.LoadResource(QStringLiteral("res.xml")));
    ASSERT_TRUE(res.LoadLanguage(QStringLiteral("lang_de.xml")));
    struct Query : ITextQuery {
        QString QueryControlText(const QString& id, const QString&) override {
            // An empty string means the query does not know the id and the search goes on; that is
            // why title_text still comes out as "Einstellungen" below.
            return id == QStringLiteral("message_text_17") ? QStringLiteral("from query")
                                                           : QString();
        }
    } query;
    struct Case {
        const char* id;
        const char* text;
    } cases[] = {
        {"title_text", "Einstellungen"}, // the language beats the resource table
        {"app_name", "Kestrelix"},       // only in the resource table
        {"unknown_id", "unknown_id"},    // the id itself
        {"message_text_17", "Gespeichert und fertig"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(res.GetText(QString::fromLatin1(c.id)), QString::fromLatin1(c.text)) << c.id;
    res.SetTextQueryInterface(&query);
    EXPECT_EQ(res.GetText(QStringLiteral("message_text_17")), QStringLiteral("from query"));
    EXPECT_EQ(res.GetText(QStringLiteral("title_text")), QStringLiteral("Einstellungen"));
    // Release drops the tables and the query pointer, so the lookup falls through to the id. It
    // also means the context, which outlives the local query object, keeps no pointer to it.
    res.Release();
    EXPECT_EQ(res.GetText(QStringLiteral("message_text_17")), QStringLiteral("message_text_17"));
    EXPECT_EQ(res.GetTextQueryInterface(), nullptr);
}

// What a user types must come back unchanged even when it equals a known id, while the placeholder
// is looked up. Under the German table the tip falls back to its id, which shows that loading a
// language replaces the previous table instead of merging with it.
TEST(Languages, EditTextIsNeverTranslatedButItsTipIs) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("controls.xml"));
    ASSERT_TRUE(ctx->Resources().LoadLanguage(QStringLiteral("lang_en.xml")));
    auto* edit = w.pm.Find<CEditUI>(QStringLiteral("edit"));
    edit->SetText(QStringLiteral("message_text_17"));
    EXPECT_EQ(edit->GetText(), QStringLiteral("message_text_17"));
    edit->SetTipValue(QStringLiteral("tip_text"));
    EXPECT_EQ(edit->GetNativeEdit()->placeholderText(), QStringLiteral("Type here"));
    ASSERT_TRUE(ctx->Resources().LoadLanguage(QStringLiteral("lang_de.xml")));
    ctx->Resources().ReloadText();
    EXPECT_EQ(edit->GetNativeEdit()->placeholderText(), QStringLiteral("tip_text"));
}

TEST(ResourceTable, LayoutIdsResolveToFiles) {
    auto ctx = FixtureContext();
    ASSERT_TRUE(ctx->Resources().LoadResource(QStringLiteral("res.xml")));
    // A language file is refused as a resource table, and the table loaded before it still
    // resolves XML_NESTED afterwards.
    EXPECT_FALSE(ctx->Resources().LoadResource(QStringLiteral("lang_en.xml")));
    EXPECT_EQ(ctx->ResolveXml(QStringLiteral("XML_NESTED")),
              QStringLiteral(KX_UI_FIXTURES) + QStringLiteral("/nested.xml"));
    // The layout is given by id here, so the builder has to go through the same table to find the
    // file.
    BuiltWindow w(ctx.get(), QStringLiteral("XML_NESTED"));
    EXPECT_NE(w.pm.FindControl(QStringLiteral("deep_control")), nullptr);
}

// Relative names are joined to the skin folder without doubling its trailing slash, backslashes
// become slashes, and dot segments are folded: "./a/../b.png" ends as b.png. An absolute path
// ignores the skin folder.
TEST(ResourceContext, PathsAreNormalised) {
    CResourceContext ctx;
    ctx.SetResourcePath(QStringLiteral("/opt/kx/skin/"));
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"XML\\DeviceXml\\x.xml", "/opt/kx/skin/XML/DeviceXml/x.xml"},
        {"common/background.png", "/opt/kx/skin/common/background.png"},
        {"/home/u/pic.png", "/home/u/pic.png"},
        {"./a/../b.png", "/opt/kx/skin/b.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ctx.ResolvePath(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

} // namespace
} // namespace kx::ui::test
