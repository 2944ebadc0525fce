// Hostile skin files: nesting and element counts past the reader's limits,
// truncated and garbled XML, layouts that pull in themselves. Each is written
// to a temporary skin folder and loaded by the real reader, resource table,
// dialog builder and menu; each must fail cleanly with a printable reason.
#include "ui/xml_node.h"
#include "ui_test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace kx::ui::test {
namespace {

// One element per line, so an element's line is its nesting level.
QByteArray Nested(int depth, const char* root = "Window", const char* inner = "VerticalLayout") {
    QByteArray open = QByteArray("<") + root + ">\n";
    QByteArray close = QByteArray("</") + root + ">\n";
    for (int i = 1; i < depth; ++i) {
        open += QByteArray("<") + inner + ">\n";
        // Prepending keeps the end tags in reverse order of opening, with the root's own tag last.
        close.prepend(QByteArray("</") + inner + ">\n");
    }
    return open + close;
}

// A root holding count - 1 empty children.
QByteArray Flat(int count, const char* root = "Window", const char* inner = "Control") {
    QByteArray text = QByteArray("<") + root + ">\n";
    for (int i = 1; i < count; ++i)
        text += QByteArray("<") + inner + "/>\n";
    return text + "</" + root + ">\n";
}

// Gives the wording that error texts must use for a position.
QByteArray Line(int line) {
    return "line " + QByteArray::number(line);
}

// A temporary skin folder with a resource context pointed at it. The context is declared after the
// folder, so it is destroyed before the folder is removed.
struct Skin {
    Skin() { ctx.SetResourcePath(dir.path()); }
    // Opening with WriteOnly truncates, so a test can reuse one name for case after case. The file
    // is closed when f leaves scope, so the whole text is on disk before a loader reads it. A
    // failed assertion here leaves only this function, not the calling test.
    void Write(const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(text), text.size());
    }
    QTemporaryDir dir;
    CResourceContext ctx;
};

// Expected: ok, or the words the error must hold besides the file name.
struct Case {
    const char* what;
    QByteArray text;
    bool ok;
    // When this is empty for a failing case, only the file name is required in the error.
    std::vector<QByteArray> mentions;
};

// These cases are shared: the resource table test runs them with another root name, and the
// builder test runs them as main.xml.
std::vector<Case> ReaderCases() {
    const QByteArray depth = QByteArray::number(kMaxXmlDepth);
    const QByteArray elements = QByteArray::number(kMaxXmlElements);
    // Each limit is tried exactly at its value and one past it. The 20000-level case must name the
    // same line as the one just past the limit, so reading has to stop at the first element too
    // deep. In the binary text, the space after \x02 ends the escape; without it the b would be
    // taken as a hex digit.
    return {
        {"depth at the limit", Nested(kMaxXmlDepth), true, {}},
        {"depth past the limit", Nested(kMaxXmlDepth + 1), false, {Line(kMaxXmlDepth + 1), depth}},
        {"depth 20000", Nested(20000), false, {Line(kMaxXmlDepth + 1), depth}},
        {"elements at the limit", Flat(kMaxXmlElements), true, {}},
        {"elements past the limit",
         Flat(kMaxXmlElements + 1),
         false,
         {Line(kMaxXmlElements + 1), elements}},
        {"truncated", "<Window>\n<VerticalLayout>\n<Label name=\"x\"", false, {"line 3"}},
        {"mismatched end tag", "<Window>\n<A>\n</B>\n</Window>\n", false, {"line 3"}},
        {"garbage after the root", "<Window/>\n<Window/>\n", false, {"line 2"}},
        {"not XML", "\x01\x02 binary junk", false, {"line 1"}},
        {"empty", "", false, {}},
    };
}

// Success must come with an empty error, failure with one naming the file and holding each
// expected word.
void ExpectOutcome(const Case& c, bool ok, const QString& error, const QString& file) {
    EXPECT_EQ(ok, c.ok) << c.what << ": " << error.toStdString();
    if (c.ok) {
        EXPECT_TRUE(error.isEmpty()) << c.what << ": " << error.toStdString();
        return;
    }
    EXPECT_TRUE(error.contains(file)) << c.what << ": " << error.toStdString();
    for (const QByteArray& word : c.mentions)
        EXPECT_TRUE(error.contains(QString::fromUtf8(word)))
            << c.what << ": " << error.toStdString() << " lacks " << word.toStdString();
}

TEST(XmlLimits, ReaderRejectsWhatIsPastItsLimitsAndDamaged) {
    Skin skin;
    for (const Case& c : ReaderCases()) {
        skin.Write(QStringLiteral("case.xml"), c.text);
        XmlNode root;
        QString error;
        const bool ok = ParseXmlFile(skin.dir.filePath(QStringLiteral("case.xml")), &root, &error);
        // On success an empty string is passed in place of error, so here only failures have their
        // text checked.
        ExpectOutcome(c, ok, ok ? QString() : error, QStringLiteral("case.xml"));
        if (ok) {
            EXPECT_EQ(root.name, QStringLiteral("Window")) << c.what;
        }
    }
}

TEST(XmlLimits, ResourceTableReportsWhyItWasNotLoaded) {
    Skin skin;
    std::vector<Case> cases = ReaderCases();
    // Renames start and end tags alike and touches no newline, so the expected line numbers still
    // hold.
    for (Case& c : cases)
        c.text.replace("Window", "Res");
    cases.push_back(
        {"wrong root", "<Language><Text id=\"a\" value=\"b\"/></Language>", false, {"Res"}});
    // Kept last, because the path lookup after the loop needs this table to be the one loaded.
    cases.push_back(
        {"a table", "<Res>\n<Xml id=\"XML_MAIN\" path=\"main.xml\"/>\n</Res>\n", true, {}});
    for (const Case& c : cases) {
        skin.Write(QStringLiteral("res.xml"), c.text);
        // The context and its table serve every case, so a successful load must also clear the
        // error left by the failure before it.
        CResourceManager& res = skin.ctx.Resources();
        const bool ok = res.LoadResource(QStringLiteral("res.xml"));
        ExpectOutcome(c, ok, res.GetLastError(), QStringLiteral("res.xml"));
    }
    EXPECT_EQ(skin.ctx.Resources().GetXmlPath(QStringLiteral("XML_MAIN")),
              QStringLiteral("main.xml"));
    EXPECT_FALSE(skin.ctx.Resources().LoadResource(QStringLiteral("missing.xml")));
    EXPECT_TRUE(skin.ctx.Resources().GetLastError().contains(QStringLiteral("missing.xml")));
}

// Maps the class "Loop" to a layout file, as the program maps its compound controls.
class LoopCallback : public IDialogBuilderCallback {
public:
    explicit LoopCallback(CPaintManagerUI* pm) : pm_(pm) {}
    CControlUI* CreateControl(const QString& className) override {
        if (className != QStringLiteral("Loop"))
            return nullptr;
        // Each level gets a new builder and passes this callback on, so a Loop inside loop.xml
        // comes back here. The recursion therefore has to be stopped by something that outlasts a
        // single builder. Null is returned both for an unmapped name and for a failed layout, yet
        // the cases expect the first to be skipped and the second to fail.
        CDialogBuilder builder;
        return builder.Create(QStringLiteral("loop.xml"), this, pm_);
    }

private:
    CPaintManagerUI* pm_;
};

// Layouts past a limit only through what they pull in.
std::vector<Case> BuilderCases() {
    const QByteArray depth = QByteArray::number(kMaxXmlDepth);
    const QByteArray controls = QByteArray::number(kMaxControls);
    const QByteArray include = "<Include source=\"part.xml\"/>\n";
    QByteArray deepInclude = Nested(kMaxXmlDepth / 2 + 1); // 128 controls deep
    // The first end tag belongs to the innermost layout, so the include lands at the deepest
    // level. Neither file passes the limit alone: with 128 controls here and 129 in part.xml, the
    // joined depth is 257.
    deepInclude.insert(deepInclude.indexOf("</VerticalLayout>"), include);
    const QByteArray label = "<Window><Label name=\"only\"/></Window>";
    // Window is not counted as a control, so Flat(kMaxControls + 1) holds exactly kMaxControls of
    // them. The huge include count must be cut off by the control limit, not run to its end. The
    // layout including itself does so twice, so copies would double per level unless the first
    // failure ends the build.
    return {
        {"unknown class is skipped",
         "<Window><VerticalLayout name=\"top\">\n<NoSuchClass><Button/></NoSuchClass>\n"
         "<Label name=\"after\"/></VerticalLayout></Window>",
         true,
         {}},
        {"include nested past the depth", deepInclude, false, {depth}},
        {"include repeated past the control count",
         "<Window><VerticalLayout>\n<Include source=\"part.xml\" count=\"2000000000\"/>\n"
         "</VerticalLayout></Window>",
         false,
         {controls}},
        {"layout including itself",
         "<Window><VerticalLayout>\n<Include source=\"main.xml\" count=\"2\"/>\n"
         "</VerticalLayout></Window>",
         false,
         {"line 2"}},
        {"compound control holding itself",
         "<Window><VerticalLayout>\n<Loop/>\n</VerticalLayout></Window>",
         false,
         {"line 2"}},
        {"damaged include",
         "<Window><VerticalLayout>\n<Include source=\"broken.xml\"/>\n</VerticalLayout></Window>",
         false,
         {"broken.xml", "line 1"}},
        {"plain layout", label, true, {}},
        {"controls at the limit", Flat(kMaxControls + 1), true, {}},
        {"controls past the limit",
         Flat(kMaxControls + 2),
         false,
         {Line(kMaxControls + 2), controls}},
    };
}

TEST(XmlLimits, BuilderFailsWholeWithTheReason) {
    Skin skin;
    // These helper files stay the same throughout; only main.xml is rewritten for each case.
    skin.Write(QStringLiteral("part.xml"), Nested(kMaxXmlDepth / 2 + 2)); // 129 controls deep
    skin.Write(QStringLiteral("loop.xml"), "<VerticalLayout>\n<Loop/>\n</VerticalLayout>\n");
    skin.Write(QStringLiteral("broken.xml"), "<Window><Label></Window>");
    std::vector<Case> cases = ReaderCases();
    for (const Case& c : BuilderCases())
        cases.push_back(c);
    for (const Case& c : cases) {
        // Making one side a std::string compares the text instead of the two pointers.
        if (c.what == std::string("elements at the limit"))
            continue; // within the reader's limit but past the builder's
        skin.Write(QStringLiteral("main.xml"), c.text);
        QWidget host;
        // Made anew for each case, so no controls carry over. The callback holds a plain pointer
        // to the manager and so is declared after it.
        CPaintManagerUI pm(&skin.ctx);
        pm.Init(&host);
        LoopCallback callback(&pm);
        CDialogBuilder builder;
        CControlUI* root = builder.Create(QStringLiteral("main.xml"), &callback, &pm);
        ExpectOutcome(c, root != nullptr, root ? QString() : builder.GetLastError(),
                      QStringLiteral("main.xml"));
        // The test never deletes the finished tree itself; it is handed to the manager here.
        if (root)
            pm.AttachDialog(root);
    }
}

TEST(XmlLimits, BuilderLeavesTheParentAsItWasOnFailure) {
    Skin skin;
    // The label comes before the broken include, so a control may already exist when the build
    // fails.
    skin.Write(QStringLiteral("main.xml"), "<Window>\n<Label name=\"first\"/>\n"
                                           "<Include source=\"broken.xml\"/>\n</Window>\n");
    skin.Write(QStringLiteral("broken.xml"), "<Window><Label></Window>");
    BuiltWindow w(&skin.ctx, QStringLiteral("<Window><VerticalLayout name=\"box\"/></Window>"));
    auto* box = w.pm.Find<CContainerUI>(QStringLiteral("box"));
    ASSERT_NE(box, nullptr);
    CDialogBuilder builder;
    EXPECT_EQ(builder.Create(QStringLiteral("main.xml"), nullptr, &w.pm, box), nullptr);
    // Zero shows that the label built before the failure did not stay in the box either.
    EXPECT_EQ(box->GetCount(), 0);
    EXPECT_TRUE(builder.GetLastError().contains(QStringLiteral("broken.xml")));
}

TEST(XmlLimits, MenuPastTheDepthIsNotBuilt) {
    Skin skin;
    skin.Write(QStringLiteral("menu.xml"), Nested(20000, "Menu", "MenuElement"));
    auto* menu = new CMenuWnd;
    EXPECT_FALSE(menu->Init(nullptr, skin.dir.filePath(QStringLiteral("menu.xml")), QPoint()));
    // No event loop runs in this test, so deletions posted with deleteLater are delivered here.
    // The menu pointer must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace kx::ui::test
