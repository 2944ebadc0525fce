// What a device page needs from its key assignment panel: the page tells it
// which functions the device offers and the macro names, hands it the key
// being edited, and hides it when no key is.
#pragma once

#include "device/model/base/key_function_tables.h"

#include <string>
#include <vector>

namespace kx::model {

class IKeySetPanel {
public:
    // type 1 keyboard, 2 mouse; the function pages the device offers.
    virtual void SetPanelDeviceType(int type, FunctionPages pages) = 0;
    // The macro list in library order; nothing is selected afterwards.
    virtual void FillMacroList(const std::vector<std::string>& names) = 0;
    // Shows the panel for this key with its current code.
    virtual void SetEntry(const KeyListEntry& entry) = 0;
    // No key is edited: the panel is hidden and its inputs start over.
    virtual void HideEditor() = 0;
    virtual bool IsEditorShown() const = 0;

protected:
    ~IKeySetPanel() = default;
};

inline constexpr const char* kKeySetPanelInterface = "KeySetControl";
inline constexpr const char* kKeySetPanelName = "KeySetControlItem";

} // namespace kx::model
