// Layout building: nested containers, the creation callback and compound
// trees, the factory, default attributes, and what an unknown class does.
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace kx::ui::test {
namespace {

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

} // namespace
} // namespace kx::ui::test
