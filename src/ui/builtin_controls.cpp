// The library's own class names as the layout dialect spells them.
#include "ui/dialog_builder.h"
#include "ui/kx_ui.h"

#include <QHash>
#include <functional>

namespace kx::ui {

// Looks the class name up without regard to case and makes a new control on each call. The control
// has no parent yet, so it belongs to the caller until it is added somewhere. An unknown name
// gives null.
CControlUI* CreateBuiltinControl(const QString& className) {
    using Make = std::function<CControlUI*()>;
    // Filled once, on the first call. Keys must be lower case, because the lookup lowers the name
    // first: "CheckBox" is sought as "checkbox". std::function gives the lambdas, which return
    // different pointer types, one common type.
    static const QHash<QString, Make> table = {
        {"control", [] { return new CControlUI; }},
        {"container", [] { return new CContainerUI; }},
        {"verticallayout", [] { return new CVerticalLayoutUI; }},
        {"horizontallayout", [] { return new CHorizontalLayoutUI; }},
        {"tablayout", [] { return new CTabLayoutUI; }},
        {"label", [] { return new CLabelUI; }},
        {"text", [] { return new CTextUI; }},
        {"button", [] { return new CButtonUI; }},
        {"option", [] { return new COptionUI; }},
        {"checkbox", [] { return new CCheckBoxUI; }},
        {"edit", [] { return new CEditUI; }},
        {"richedit", [] { return new CRichEditUI; }},
        {"progress", [] { return new CProgressUI; }},
        {"slider", [] { return new CSliderUI; }},
        {"combo", [] { return new CComboUI; }},
        {"list", [] { return new CListUI; }},
        {"listcontainerelement", [] { return new CListContainerElementUI; }},
        {"listlabelelement", [] { return new CListLabelElementUI; }},
        {"listelement", [] { return new CListLabelElementUI; }},
        {"colorpalette", [] { return new CColorPaletteUI; }},
    };
    const auto it = table.constFind(className.toLower());
    return it == table.constEnd() ? nullptr : (*it)();
}

} // namespace kx::ui
