/*
 * Builds a fixture layout through the program's control factory and checks that compound controls,
 * including one nested in another, end up findable in the finished tree. A second test checks the
 * table of compound layouts itself.
 */
#include "app/control_creation.h"

#include "ui/dialog_builder.h"
#include "ui/paint_manager.h"
#include "ui/resource_context.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace kx {
namespace {

// Records each class name the builder asks for, and passes itself on so that compound controls
// inside a compound layout can be resolved the same way.
class Callback : public ui::IDialogBuilderCallback {
public:
    explicit Callback(ui::CPaintManagerUI& pm) : m_pm(pm) {}
    ui::CControlUI* CreateControl(const QString& className) override {
        asked.append(className);
        return CreateProgramControl(className, this, &m_pm);
    }
    QStringList asked;

private:
    ui::CPaintManagerUI& m_pm;
};

TEST(ControlCreation, CompoundTreesAreBuiltInPlaceAndMayNestOthers) {
    ui::CResourceContext context;
    context.SetResourcePath(QStringLiteral(KX_APP_FIXTURES "/skin"));
    QWidget window;
    ui::CPaintManagerUI pm(&context);
    pm.Init(&window);
    Callback callback(pm);
    ui::CDialogBuilder builder;
    ui::CControlUI* root = builder.Create("XML\\host.xml", &callback, &pm);
    ASSERT_NE(root, nullptr) << builder.GetLastError().toStdString();
    ASSERT_TRUE(pm.AttachDialog(root));

    for (const char* name : {"before", "virtual_set_root", "Virtual7.1_switch", "row"})
        EXPECT_NE(pm.FindControl(name), nullptr) << name;
    // KeySetControlUI appears twice: nested in VirtualSet and, in lower case, in the row.
    ui::CControlUI* row = pm.FindControl("row");
    ASSERT_NE(row, nullptr);
    EXPECT_NE(pm.FindSubControlByName(row, "keyset_root"), nullptr);
    // Searching below virtual_set_root proves the nesting; a search of the whole window could find
    // the copy in the row instead.
    EXPECT_NE(pm.FindSubControlByName(pm.FindControl("virtual_set_root"), "keyset_function_combo"),
              nullptr);
    EXPECT_EQ(pm.FindControl("ghost"), nullptr) << "an unknown class builds nothing";
    // Shows that the unknown class did reach the callback, so the missing control is not just a
    // layout that never named it.
    EXPECT_TRUE(callback.asked.contains("NoSuchClassAnywhere"));
}

TEST(ControlCreation, EveryCompoundTreeNamesALayoutUnderCustomControlXml) {
    for (const CompoundTree& t : CompoundTrees())
        EXPECT_TRUE(QString(t.layoutFile).startsWith("XML\\CustomControlXML\\")) << t.layoutName;
    EXPECT_EQ(CreateProgramControl("VerticalLayout", nullptr, nullptr), nullptr)
        << "the library's own classes are left to it";
}

} // namespace
} // namespace kx
