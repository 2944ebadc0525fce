/*
 * Maps the class names used in layouts to the program's own controls. Two tables hold the names:
 * ControlClasses for controls made by a constructor, CompoundTrees for those built from a layout
 * file of their own. RegisterControlClasses hands the first table to the factory, which
 * RunApplication does before it creates the main window; CreateProgramControl looks a name up in
 * both tables.
 */
#include "app/control_creation.h"

#include "device/model/base/device_key_button.h"
#include "device/model/base/select_panel.h"
#include "device/model/headset/corvanta_di6533_device.h"
#include "device/model/keyboard/corvanta_keyboard_device.h"
#include "device/model/mouse/corvanta_mouse_device.h"
#include "device/model/mousepad/corvanta_mouse_pad_device.h"
#include "panels/audio_record_ui.h"
#include "panels/chart_view_ui.h"
#include "panels/circle_progress_ui.h"
#include "panels/cloud_share_list_item_ui.h"
#include "panels/device_option_ui.h"
#include "panels/device_profile_ui.h"
#include "panels/eq_curve_ui.h"
#include "panels/hand_img_button_ui.h"
#include "panels/hand_img_select_button_ui.h"
#include "panels/key_set_control_ui.h"
#include "panels/light_control_ui.h"
#include "panels/macro_control_ui.h"
#include "panels/magic_control_ui.h"
#include "panels/mp_device_power_ui.h"
#include "panels/redio_macro_button_ui.h"
#include "panels/shoot_control_ui.h"
#include "panels/shoot_path_ui.h"
#include "panels/update_info_list_item_ui.h"
#include "panels/voice6533_control_ui.h"
#include "panels/wnd_ui.h"
#include "ui/control_factory.h"
#include "ui/dialog_builder.h"

#include <vector>

namespace kx {

// An entry has the name used in layouts, a function that makes a new control and, where
// FactoryName's pattern does not fit, the factory name. The table is built on the first call and
// stays until the program ends, so the reference can be kept. A new control class needs an entry
// here to be found by either route.
const std::vector<ControlClass>& ControlClasses() {
    // The device pages and panels register here as they are built.
    static const std::vector<ControlClass> classes = {
        {"CorvantaKeyboardDevice", [] { return new model::CCorvantaKeyboardDevice(); },
         "CCorvantaKeyboardDevice"},
        {"CorvantaMouseDevice", [] { return new model::CCorvantaMouseDevice(); },
         "CCorvantaMouseDevice"},
        {"CorvantaMousePadDevice", [] { return new model::CCorvantaMousePadDevice(); },
         "CCorvantaMousePadDevice"},
        {"CorvantaDI6533Device", [] { return new model::CCorvantaDI6533Device(); },
         "CCorvantaDI6533Device"},
        // The device base serves the families whose own class is not built yet.
        {"CorvantaUSBDevice", [] { return new model::CCorvantaUSBDevice(); }, "CCorvantaUSBDevice"},
        {"DeviceKeyButton", [] { return new model::CDeviceKeyButtonUI(); }},
        {"SelectPanel", [] { return new model::CSelectPanelUI(); }},
        {"DeviceOption", [] { return new panels::CDeviceOptionUI(); }},
        {"MpDevicePower", [] { return new panels::CMpDevicePowerUI(); }},
        {"DeviceProfile", [] { return new panels::CDeviceProfileUI(); }},
        {"LightControl", [] { return new panels::CLightControlUI(); }},
        {"KeySetControl", [] { return new panels::CKeySetControlUI(); }},
        {"MacroControl", [] { return new panels::CMacroControlUI(); }},
        {"RedioMacroButton", [] { return new panels::CRedioMacroButtonUI(); }},
        {"AudioRecord", [] { return new panels::CAudioRecordUI(); }},
        {"ChartView", [] { return new panels::CChartViewUI(); }},
        {"MagicControl", [] { return new panels::CMagicControlUI(); }},
        {"Voice6533Control", [] { return new panels::CVoice6533ControlUI(); }},
        {"EqCurve", [] { return new panels::CEqCurveUI(); }},
        {"ShootControl", [] { return new panels::CShootControlUI(); }},
        {"ShootPath", [] { return new panels::CShootPathUI(); }},
        {"UpdateInfoListItem", [] { return new panels::CUpdateInfoListItemUI(); }},
        {"CircleProgress", [] { return new panels::CCircleProgressUI(); }},
        {"Wnd", [] { return new panels::CWndUI(); }},
        {"HandImgButton", [] { return new panels::CHandImgButtonUI(); }},
        {"HandImgSelectButton", [] { return new panels::CHandImgSelectButtonUI(); }},
        {"CloudShareListItemUI", [] { return new panels::CCloudShareListItemUI(); },
         "CCloudShareListItemUI"},
    };
    return classes;
}

// These names have a file in place of a create function, so RegisterControlClasses leaves them out
// and CreateProgramControl builds them.
const std::vector<CompoundTree>& CompoundTrees() {
    static const std::vector<CompoundTree> trees = {
        {"DeviceProfileUI", "XML\\CustomControlXML\\DeviceProfile.xml"},
        {"LightSetControlUI", "XML\\CustomControlXML\\LightControl.xml"},
        {"Voice6533SetControlUI", "XML\\CustomControlXML\\Voice6533Control.xml"},
        {"MagicSetControlUI", "XML\\CustomControlXML\\MagicControl.xml"},
        {"KeySetControlUI", "XML\\CustomControlXML\\KeySetControl.xml"},
        {"MacroSetControlUI", "XML\\CustomControlXML\\MacroControl.xml"},
        {"ShootKeySetControlUI", "XML\\CustomControlXML\\ShootControl.xml"},
        {"VirtualSetControlUI", "XML\\CustomControlXML\\VirtualSet.xml"},
    };
    return trees;
}

// Without a name of its own an entry gets C in front and UI behind: "KeySetControl" becomes
// "CKeySetControlUI". "CloudShareListItemUI" would become "CCloudShareListItemUIUI", and
// "CorvantaMouseDevice" would gain a UI its class does not have, so such entries bring their own.
QString FactoryName(const ControlClass& c) {
    return c.factoryName ? QString::fromLatin1(c.factoryName)
                         : QStringLiteral("C%1UI").arg(QLatin1String(c.layoutName));
}

void RegisterControlClasses(ui::CControlFactory& factory) {
    for (const ControlClass& c : ControlClasses())
        factory.RegistControl(FactoryName(c), c.create);
}

// Each call makes a new control, and no pointer to it is kept here. Null means that neither table
// has the name, or that the builder returned null for a tree.
ui::CControlUI* CreateProgramControl(const QString& className, ui::IDialogBuilderCallback* callback,
                                     ui::CPaintManagerUI* manager) {
    // Single classes are searched first, so a name in both tables would give the class. Letter
    // case is ignored: "keysetcontrol" finds "KeySetControl", while "KeySetControlUI" is a
    // different name and leads to a tree.
    for (const ControlClass& c : ControlClasses())
        if (className.compare(c.layoutName, Qt::CaseInsensitive) == 0)
            return c.create();
    for (const CompoundTree& t : CompoundTrees()) {
        if (className.compare(t.layoutName, Qt::CaseInsensitive) == 0) {
            // The builder lasts for this one tree; callback and manager are the caller's, passed
            // on unchanged.
            ui::CDialogBuilder builder;
            return builder.Create(t.layoutFile, callback, manager);
        }
    }
    return nullptr;
}

} // namespace kx
