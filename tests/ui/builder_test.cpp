// Layout building: nested containers, the creation callback and compound
// trees, the factory, includes, default attributes, and what an unknown class does.
#include "platform/debug_out.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>
#include <string>

namespace kx::ui::test {
namespace {

// Builds layouts with CDialogBuilder and checks the control trees that come out: names, nesting,
// classes and attributes. The tests on nested.xml use a fresh context and a BuiltWindow; the
// compound tests use CompoundWindow, which adds a creation callback and a registered class and
// records debug output during the build. Expected names, sizes and counts mirror the fixture
// layouts, so both must change together. The last test uses the factory alone, without a layout.
TEST(DialogBuilder, NestedLayoutFindsEveryNamedControl) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    ASSERT_NE(w.root, nullptr);
    const char* names[] = {"root",  "title",        "title_text", "minbtn", "closebtn",
                           "pages", "page0",        "opt_a",      "opt_b",  "page1",
                           "box",   "deep_control", "key_12",     "status"};
    for (const char* name : names) {
        CControlUI* c = w.pm.FindControl(QString::fromLatin1(name));
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->GetName(), QString::fromLatin1(name));
        EXPECT_EQ(c->GetManager(), &w.pm) << name;
    }
    EXPECT_EQ(w.pm.FindControl(QStringLiteral("no_such_control")), nullptr);
    EXPECT_EQ(w.pm.FindControl(QString()), nullptr);
}

TEST(DialogBuilder, TreeShapeFollowsTheFile) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    auto* root = w.pm.Find<CContainerUI>(QStringLiteral("root"));
    ASSERT_NE(root, nullptr);
    // Only direct children count, in the order of the file; the controls inside the pages are not
    // among the three.
    ASSERT_EQ(root->GetCount(), 3);
    EXPECT_EQ(root->GetItemAt(0)->GetName(), QStringLiteral("title"));
    EXPECT_EQ(root->GetItemAt(1)->GetName(), QStringLiteral("pages"));
    EXPECT_EQ(root->GetItemAt(2)->GetName(), QStringLiteral("status"));
    CControlUI* key = w.pm.FindControl(QStringLiteral("key_12"));
    EXPECT_EQ(key->GetParent(), w.pm.FindControl(QStringLiteral("page1")));
    EXPECT_EQ(root->GetItemIndex(key), -1); // not a direct child
    // Valid indexes are 0 to 2, so 3 is the first one past the end and must give null.
    EXPECT_EQ(root->GetItemAt(3), nullptr);
}

TEST(DialogBuilder, SubControlLookupStaysInsideItsParent) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    CControlUI* page0 = w.pm.FindControl(QStringLiteral("page0"));
    CControlUI* page1 = w.pm.FindControl(QStringLiteral("page1"));
    // Comparing with the window-wide lookup shows which control was found, and the non-null
    // results elsewhere for this name make the null under page0 a matter of scope, not of a
    // missing control.
    EXPECT_EQ(w.pm.FindSubControlByName(page1, QStringLiteral("deep_control")),
              w.pm.FindControl(QStringLiteral("deep_control")));
    EXPECT_EQ(w.pm.FindSubControlByName(page0, QStringLiteral("deep_control")), nullptr);
    // Without a parent nothing is found; the lookup does not fall back to the whole window.
    EXPECT_EQ(w.pm.FindSubControlByName(nullptr, QStringLiteral("deep_control")), nullptr);
}

TEST(DialogBuilder, ElementNamesMakeTheirClasses) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    // Each row gives the exact class name, one interface the control must answer to and one it
    // must refuse. The relation runs one way: opt_a is an option and answers to "Button", while
    // minbtn is a button and refuses "Option".
    struct Case {
        const char* name;
        const char* cls;
        const char* is;
        const char* isNot;
    } cases[] = {
        {"root", "VerticalLayoutUI", "Container", "HorizontalLayout"},
        {"title", "HorizontalLayoutUI", "HorizontalLayout", "VerticalLayout"},
        {"pages", "TabLayoutUI", "TabLayout", "Button"},
        {"opt_a", "OptionUI", "Button", "Slider"},
        {"minbtn", "ButtonUI", "Label", "Option"},
        {"title_text", "LabelUI", "Control", "Button"},
        {"box", "ContainerUI", "Container", "Label"},
        {"deep_control", "ControlUI", "Control", "Container"},
    };
    for (const Case& c : cases) {
        CControlUI* control = w.pm.FindControl(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->GetClass(), QString::fromLatin1(c.cls)) << c.name;
        EXPECT_EQ(control->GetInterface(QString::fromLatin1(c.is)), control) << c.name;
        EXPECT_EQ(control->GetInterface(QString::fromLatin1(c.isNot)), nullptr) << c.name;
    }
}

TEST(DialogBuilder, WindowElementAndDefaultsApply) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    // These four values are read from the manager, not from a control: they describe the window as
    // a whole.
    EXPECT_EQ(w.pm.GetInitSize(), QSize(400, 300));
    EXPECT_EQ(w.pm.GetCaptionRect().bottom(), 30);
    EXPECT_EQ(w.pm.GetSizeBox(), QMargins(4, 4, 4, 4));
    EXPECT_EQ(w.pm.GetMinInfo(), QSize(300, 200));
    // <Default name="Button"> gives every button height 30 and a text colour.
    auto* button = w.pm.Find<CButtonUI>(QStringLiteral("key_12"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetFixedHeight(), 30);
    EXPECT_EQ(button->GetFixedWidth(), 40);
    EXPECT_EQ(button->GetTextColor(), 0xFFEEEEEEu);
    EXPECT_EQ(w.pm.FindControl(QStringLiteral("status"))->GetFixedHeight(), 20);
    // The two fonts differ in size, 20 against 14, so the lookup with -1 below shows which of them
    // it falls back to.
    EXPECT_EQ(w.pm.GetFontInfo(1).size, 20);
    EXPECT_TRUE(w.pm.GetFontInfo(1).bold);
    EXPECT_EQ(w.pm.GetFontInfo(-1).size, 20); // font 1 is also the default
    EXPECT_EQ(w.pm.GetFontInfo(0).size, 14);
}

// Resolves the compound class names the way the program's main window does:
// each maps to a layout file built with the same callback and manager.
class CompoundCallback : public IDialogBuilderCallback {
public:
    // The pointer is only stored here, so CompoundWindow can pass its manager before Init has run.
    // The manager must outlive the callback's use.
    explicit CompoundCallback(CPaintManagerUI* pm) : pm_(pm) {}
    CControlUI* CreateControl(const QString& className) override {
        // Recorded before the lookup, so names that end in null are listed too; the tests read
        // this list to see what reached the callback.
        asked.append(className);
        static const QHash<QString, QString> trees = {
            {"virtualsetcontrolui", "XML\\CustomControlXML\\VirtualSet.xml"},
            {"keysetcontrolui", "XML\\CustomControlXML\\KeySet.xml"},
        };
        // The keys are in lower case to match whatever case the layout uses: "VirtualSetControlUI"
        // becomes "virtualsetcontrolui" and gives VirtualSet.xml.
        const QString file = trees.value(className.toLower());
        if (file.isEmpty())
            return nullptr;
        // The outer builder is still in the middle of its own Create, so the inner tree gets a
        // builder of its own. Passing this callback on lets a compound tree contain another one.
        CDialogBuilder builder;
        return builder.Create(file, this, pm_);
    }
    QStringList asked;

private:
    CPaintManagerUI* pm_;
};

// Differs from a plain label only in its class name, by which a test can tell that the registered
// creator made the control.
class CustomWidget : public CLabelUI {
public:
    QString GetClass() const override { return QStringLiteral("MyWidgetUI"); }
};

struct CompoundWindow {
    CompoundWindow() : ctx(FixtureContext()), pm(ctx.get()), callback(&pm) {
        // Must come before Create, which is where element names are turned into controls.
        ctx->Factory().RegistControl(QStringLiteral("CMyWidgetUI"),
                                     [] { return new CustomWidget; });
        // The capture holds a pointer to this object, so it is taken off again right after the
        // build and cannot outlive the window.
        DebugOut::SetCapture([this](std::string_view line) { debug += std::string(line) + "\n"; });
        host.resize(300, 200);
        pm.Init(&host);
        CDialogBuilder builder;
        root = builder.Create(QStringLiteral("compound.xml"), &callback, &pm);
        DebugOut::SetCapture(nullptr);
        if (root)
            pm.AttachDialog(root);
    }
    // The order of these members matters: pm is constructed from ctx and callback from pm.
    // Destruction runs in reverse, so ctx outlives the manager that uses it.
    std::unique_ptr<CResourceContext> ctx;
    QWidget host;
    CPaintManagerUI pm;
    CompoundCallback callback;
    CControlUI* root = nullptr;
    std::string debug;
};

TEST(DialogBuilder, CallbackBuildsACompoundTreeInPlace) {
    CompoundWindow w;
    ASSERT_NE(w.root, nullptr);
    auto* set = w.pm.Find<CVerticalLayoutUI>(QStringLiteral("virtual_set"));
    ASSERT_NE(set, nullptr) << "the outer element's name replaces the tree's own";
    EXPECT_EQ(w.pm.FindControl(QStringLiteral("virtual_root")), nullptr);
    EXPECT_EQ(set->GetFixedHeight(), 120);
    // The compound tree's own root hangs directly under the window's root as child 0, with no
    // wrapper control in between.
    EXPECT_EQ(set->GetParent(), w.root);
    EXPECT_EQ(static_cast<CContainerUI*>(w.root)->GetItemIndex(set), 0);
    auto* slider = w.pm.Find<CSliderUI>(QStringLiteral("virtual_slider"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetValue(), 4);
    // Controls from the inner builder belong to the same manager as the rest, which is why
    // window-wide lookups find them.
    EXPECT_EQ(slider->GetManager(), &w.pm);
    EXPECT_EQ(w.pm.FindSubControlByName(set, QStringLiteral("virtual_slider")), slider);
    // A compound tree inside a compound tree, through the same callback.
    CControlUI* nested = w.pm.FindControl(QStringLiteral("nested_compound"));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetClass(), QStringLiteral("HorizontalLayoutUI"));
    EXPECT_EQ(nested->GetParent(), set);
    EXPECT_NE(w.pm.FindSubControlByName(nested, QStringLiteral("keyset_button")), nullptr);
}

TEST(DialogBuilder, FactoryComesBeforeTheCallback) {
    CompoundWindow w;
    CControlUI* made = w.pm.FindControl(QStringLiteral("factory_made"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClass(), QStringLiteral("MyWidgetUI"));
    // Names the factory can resolve must not reach the callback. The last check shows that the
    // list does get filled, so the two absences mean something.
    EXPECT_FALSE(w.callback.asked.contains(QStringLiteral("MyWidget")));
    EXPECT_FALSE(w.callback.asked.contains(QStringLiteral("VerticalLayout")));
    EXPECT_TRUE(w.callback.asked.contains(QStringLiteral("VirtualSetControlUI")));
}

TEST(DialogBuilder, UnknownClassIsSkippedWithItsChildren) {
    CompoundWindow w;
    // The callback was asked and returned null. The builder then leaves out the element and what
    // is inside it, goes on with the next sibling and names the class in the debug output.
    EXPECT_TRUE(w.callback.asked.contains(QStringLiteral("NoSuchClass")));
    EXPECT_EQ(w.pm.FindControl(QStringLiteral("skipme")), nullptr);
    EXPECT_EQ(w.pm.FindControl(QStringLiteral("inside_unknown")), nullptr);
    EXPECT_NE(w.pm.FindControl(QStringLiteral("after_unknown")), nullptr);
    EXPECT_NE(w.debug.find("NoSuchClass"), std::string::npos) << w.debug;
}

TEST(DialogBuilder, IncludeBuildsTheFileCountTimes) {
    CompoundWindow w;
    auto* root = static_cast<CContainerUI*>(w.root);
    int included = 0;
    // The copies share one name, so a lookup by name could not count them; the loop goes through
    // the root's direct children instead.
    for (int i = 0; i < root->GetCount(); ++i)
        included += root->GetItemAt(i)->GetName() == QStringLiteral("included");
    EXPECT_EQ(included, 2);
    EXPECT_EQ(root->GetItemAt(root->GetCount() - 1)->GetName(), QStringLiteral("after_unknown"));
}

TEST(DialogBuilder, UnreadableLayoutsGiveNull) {
    auto ctx = FixtureContext();
    CPaintManagerUI pm(ctx.get());
    // A broken file, a missing file, and markup in place of a file name that holds a Window
    // without any control. Each must give null and an error text.
    for (const char* layout : {"broken.xml", "does_not_exist.xml", "<Window></Window>"}) {
        // A new builder for each layout, so an error text left by one cannot satisfy the check for
        // the next.
        CDialogBuilder builder;
        EXPECT_EQ(builder.Create(QString::fromLatin1(layout), nullptr, &pm), nullptr) << layout;
        EXPECT_FALSE(builder.GetLastError().isEmpty()) << layout;
    }
}

TEST(DialogBuilder, BuildsIntoAnExistingParent) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    auto* box = w.pm.Find<CContainerUI>(QStringLiteral("box"));
    CDialogBuilder builder;
    // The fourth argument is the parent: the new part is added behind the children box already
    // has, so its index is the count less one. As the window is already set up, the part must come
    // back initialised.
    CControlUI* part = builder.Create(QStringLiteral("include_part.xml"), nullptr, &w.pm, box);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetParent(), box);
    EXPECT_EQ(box->GetItemIndex(part), box->GetCount() - 1);
    EXPECT_TRUE(part->IsInited());
    EXPECT_EQ(w.pm.FindSubControlByName(box, QStringLiteral("included")), part);
}

TEST(ControlFactory, NamesResolveWithAndWithoutDecoration) {
    CControlFactory factory;
    // A registration without a name or without a creator is refused with false.
    EXPECT_FALSE(factory.RegistControl(QString(), [] { return new CControlUI; }));
    EXPECT_FALSE(factory.RegistControl(QStringLiteral("CEmptyUI"), nullptr));
    ASSERT_TRUE(
        factory.RegistControl(QStringLiteral("CCircleProgressUI"), [] { return new CProgressUI; }));
    // One registration answers to the full name and to the name without both the leading C and the
    // trailing UI, in lower case too. Dropping only the C, as in "CircleProgressUI", or giving
    // just a part, as in "Circle", finds nothing.
    struct Case {
        const char* name;
        bool made;
    } cases[] = {{"CCircleProgressUI", true}, {"CircleProgress", true}, {"circleprogress", true},
                 {"CircleProgressUI", false}, {"Circle", false},        {"", false}};
    for (const Case& c : cases) {
        // These controls have no parent or manager, so the test owns and deletes them itself.
        std::unique_ptr<CControlUI> made(factory.CreateControl(QString::fromLatin1(c.name)));
        EXPECT_EQ(made != nullptr, c.made) << c.name;
    }
}

} // namespace
} // namespace kx::ui::test
