// The keyboard's side of the key assignment: selecting a key for the panel,
// taking a new code for it, and the key picture's captions and marks.
#include "device/model/keyboard/corvanta_keyboard_device.h"

#include "device/model/base/key_set_view.h"
#include "ui/paint_manager.h"

namespace kx::model {

IKeySetPanel* CCorvantaKeyboardDevice::KeySetPanel() const {
    return dynamic_cast<IKeySetPanel*>(m_keySetItem.data());
}

void CCorvantaKeyboardDevice::SelectKeyForAssignment(int position) {
    if (position < 0 || static_cast<std::size_t>(position) >= m_assignments.size())
        return;
    CCorvantaUSBDevice::SelectKeyForAssignment(position);
    MarkKeyForEditing(m_keyButtons, m_assignments, position);
    if (IKeySetPanel* panel = KeySetPanel())
        panel->SetEntry(m_assignments[static_cast<std::size_t>(position)]);
}

bool CCorvantaKeyboardDevice::SetKeyAssignment(int position, const KeyCode& code) {
    if (position < 0 || static_cast<std::size_t>(position) >= m_assignments.size())
        return false;
    m_assignments[static_cast<std::size_t>(position)].current = code;
    m_profile.WriteKeyList(m_assignments);
    SaveProfile();
    ShowKeyCaptions();
    return true;
}

void CCorvantaKeyboardDevice::RefreshKeyMarks() {
    model::RefreshKeyMarks(m_keyButtons, m_assignments);
}

void CCorvantaKeyboardDevice::ShowKeyCaptions() {
    ui::CPaintManagerUI* pm = GetManager();
    model::ShowKeyCaptions(m_keyButtons, m_assignments, m_macroNames,
                           [pm](const QString& id) { return pm ? pm->GetText(id) : id; });
}

} // namespace kx::model
