/*
 * Creates controls by class name in the ways the program does and checks what comes back. One test
 * parses a fixture dialog with a callback that forwards class names to CreateProgramControl, so
 * compound trees can nest through that same callback. The others look at the compound table, at
 * names CreateProgramControl turns down, and at the exact class behind each registered factory
 * name.
 */
#include "app/control_creation.h"

#include "device/model/base/device_key_button.h"
#include "device/model/base/select_panel.h"
#include "device/model/headset/corvanta_di6533_device.h"
#include "device/model/mousepad/corvanta_mouse_pad_device.h"
#include "panels/audio_record_ui.h"
#include "panels/chart_view_ui.h"
#include "panels/circle_progress_ui.h"
#include "panels/cloud_share_list_item_ui.h"
#include "panels/device_option_ui.h"
#include "panels/device_profile_ui.h"
#include "panels/hand_img_button_ui.h"
#include "panels/hand_img_select_button_ui.h"
#include "panels/key_set_control_ui.h"
#include "panels/light_control_ui.h"
#include "panels/macro_control_ui.h"
#include "panels/magic_control_ui.h"
#include "panels/mp_device_power_ui.h"
#include "panels/redio_macro_button_ui.h"
#include "panels/shoot_control_ui.h"
#include "panels/update_info_list_item_ui.h"
#include "panels/voice6533_control_ui.h"
#include "panels/wnd_ui.h"
#include "ui/control_factory.h"
#include "ui/dialog_builder.h"
#include "ui/paint_manager.h"
#include "ui/resource_context.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace kx {
namespace {

// Hands the builder's class names to the program and keeps a record of them. It holds only a
// reference to the paint manager, which must outlive it.
class Callback : public ui::IDialogBuilderCallback {
public:
    explicit Callback(ui::CPaintManagerUI& pm) : m_pm(pm) {}
    ui::CControlUI* CreateControl(const QString& className) override {
        // Recorded before the creation is tried, so a name that yields no control is still in the
        // list. The check for the unknown class relies on that.
        asked.append(className);
        // Passing this on lets a compound layout ask the same callback for the controls inside it,
        // so nested names are recorded too.
        return CreateProgramControl(className, this, &m_pm);
    }
    QStringList asked;

private:
    ui::CPaintManagerUI& m_pm;
};

TEST(ControlCreation, CompoundTreesAreBuiltInPlaceAndMayNestOthers) {
    // The manager keeps pointers to the context and the window, so both are declared before it and
    // destroyed after it.
    ui::CResourceContext context;
    context.SetResourcePath(QStringLiteral(KX_APP_FIXTURES "/skin"));
    QWidget window;
    ui::CPaintManagerUI pm(&context);
    pm.Init(&window);
    Callback callback(pm);
    ui::CDialogBuilder builder;
    ui::CControlUI* root = builder.Create("XML\\host.xml", &callback, &pm);
    ASSERT_NE(root, nullptr) << builder.GetLastError().toStdString();
    // The tree has to be attached before the lookups by name below, which go through the manager.
    ASSERT_TRUE(pm.AttachDialog(root));

    for (const char* name : {"before", "virtual_set_root", "Virtual7.1_switch", "row"})
        EXPECT_NE(pm.FindControl(name), nullptr) << name;
    // KeySetControlUI appears twice: nested in VirtualSet and, in lower case, in the row.
    ui::CControlUI* row = pm.FindControl("row");
    // The row is the starting point of the next search, so the test cannot go on without it.
    ASSERT_NE(row, nullptr);
    // Each copy is looked for under its own parent, since a search of the whole window could not
    // tell which of the two it had found.
    EXPECT_NE(pm.FindSubControlByName(row, "keyset_root"), nullptr);
    EXPECT_NE(pm.FindSubControlByName(pm.FindControl("virtual_set_root"), "keyset_function_combo"),
              nullptr);
    EXPECT_EQ(pm.FindControl("ghost"), nullptr) << "an unknown class builds nothing";
    // Shows that the missing "ghost" was really asked for and turned down, rather than absent from
    // the fixture.
    EXPECT_TRUE(callback.asked.contains("NoSuchClassAnywhere"));
}

TEST(ControlCreation, EveryCompoundTreeNamesALayoutUnderCustomControlXml) {
    for (const CompoundTree& t : CompoundTrees())
        EXPECT_TRUE(QString(t.layoutFile).startsWith("XML\\CustomControlXML\\")) << t.layoutName;
    // A null result is how a name is passed back to the library, which then creates its own class.
    EXPECT_EQ(CreateProgramControl("VerticalLayout", nullptr, nullptr), nullptr)
        << "the library's own classes are left to it";
}

// For a polymorphic object typeid gives the dynamic type, so a class derived from T fails here
// although a dynamic_cast to T would accept it.
template <class T> bool Exactly(const ui::CControlUI& c) {
    return typeid(c) == typeid(T);
}

// The names the factory knows the program's classes by, each creating exactly
// its own class (a base or a near name would pass a looser check).
TEST(ControlCreation, FactoryNamesCreateTheirOwnClass) {
    ui::CResourceContext context;
    // The classes go into this context's own factory, so this must come before the first
    // CreateControl on it.
    RegisterControlClasses(context.Factory());
    using namespace model;
    using namespace panels;
    const struct {
        const char* name;
        // Every Exactly<T> has this one signature, which lets a plain table carry a different
        // class in each row.
        bool (*is)(const ui::CControlUI&);
    } cases[] = {
        {"CCircleProgressUI", Exactly<CCircleProgressUI>},
        {"CChartViewUI", Exactly<CChartViewUI>},
        {"CWndUI", Exactly<CWndUI>},
        {"CSelectPanelUI", Exactly<CSelectPanelUI>},
        {"CDeviceKeyButtonUI", Exactly<CDeviceKeyButtonUI>},
        {"CCloudShareListItemUI", Exactly<CCloudShareListItemUI>},
        {"CUpdateInfoListItemUI", Exactly<CUpdateInfoListItemUI>},
        {"CDeviceOptionUI", Exactly<CDeviceOptionUI>},
        {"CMpDevicePowerUI", Exactly<CMpDevicePowerUI>},
        {"CHandImgButtonUI", Exactly<CHandImgButtonUI>},
        {"CHandImgSelectButtonUI", Exactly<CHandImgSelectButtonUI>},
        {"CRedioMacroButtonUI", Exactly<CRedioMacroButtonUI>},
        {"CAudioRecordUI", Exactly<CAudioRecordUI>},
        {"CLightControlUI", Exactly<CLightControlUI>},
        {"CMacroControlUI", Exactly<CMacroControlUI>},
        {"CKeySetControlUI", Exactly<CKeySetControlUI>},
        {"CDeviceProfileUI", Exactly<CDeviceProfileUI>},
        {"CShootControlUI", Exactly<CShootControlUI>},
        {"CMagicControlUI", Exactly<CMagicControlUI>},
        {"CVoice6533ControlUI", Exactly<CVoice6533ControlUI>},
        {"CCorvantaUSBDevice", Exactly<CCorvantaUSBDevice>},
        {"CCorvantaMousePadDevice", Exactly<CCorvantaMousePadDevice>},
        {"CCorvantaDI6533Device", Exactly<CCorvantaDI6533Device>},
    };
    for (const auto& c : cases) {
        // The control is never attached to a tree, so the test owns it and deletes it at the end
        // of each round.
        std::unique_ptr<ui::CControlUI> control(context.Factory().CreateControl(c.name));
        // Must stop on null: the next line dereferences the control, and typeid of a dereferenced
        // null pointer throws.
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_TRUE(c.is(*control)) << c.name << " made " << typeid(*control).name();
    }
    // These are real class names with one "UI" too many, as gluing the suffix onto a finished name
    // would give.
    for (const char* wrong : {"CCloudShareListItemUIUI", "CCorvantaUSBDeviceUI"})
        EXPECT_FALSE(context.Factory().IsRegistered(wrong)) << wrong;
    // The cloud row's layout name ends in UI already; layouts reach it by it.
    std::unique_ptr<ui::CControlUI> row(
        CreateProgramControl("CloudShareListItemUI", nullptr, nullptr));
    // The null check comes first so that a failed creation is reported instead of dereferenced.
    EXPECT_TRUE(row && Exactly<panels::CCloudShareListItemUI>(*row));
}

} // namespace
} // namespace kx
