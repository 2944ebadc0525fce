// CKeySetControlUI: the key assignment panel of a device page. It shows the
// key code of one key in its named child controls (the function type and the
// type's page) and reads the code back from them; the rules of both live in
// the key code form, the panel only copies the form to and from its controls.
// The device says which function pages it offers.
#pragma once

#include "device/model/base/key_code_form.h"
#include "device/model/base/key_set_panel.h"
#include "ui/layouts.h"

#include <QHash>
#include <QPointer>

namespace kx::panels {

class CKeySetControlUI : public ui::CVerticalLayoutUI, public model::IKeySetPanel {
public:
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    // --- What the device page asks ------------------------------------------------
    void SetPanelDeviceType(int type, model::FunctionPages pages) override;
    int GetPanelDeviceType() const { return m_deviceType; }
    void FillMacroList(const std::vector<std::string>& names) override;
    void SetEntry(const KeyListEntry& entry) override;
    void HideEditor() override;
    bool IsEditorShown() const override;

    // --- What the main window asks ------------------------------------------------
    const KeyListEntry& Entry() const { return m_entry; }
    bool HasEntry() const { return m_hasEntry; }
    void ShowCode(const KeyCode& code);
    // Builds the code from the shown page and keeps it as the current half.
    KeyCode ReadCode();
    void ShowDefault() { ShowCode(m_entry.defaultCode); }
    void ShowCurrent() { ShowCode(m_entry.current); }
    void ResetInputs();
    // The function type chosen in the list: its page is shown (page 6 empty).
    void OnFunctionChanged();
    // The repeat mode chosen: the count is asked only for the counted mode.
    void OnRepeatChanged();
    // 0..4; any other value selects none.
    void SetModifierOption(int option);
    int GetModifierOption() const; // -1 when none is selected
    // A key pressed while the key edit had the focus, as a row of the
    // keyboard key table; false when it is not a key the page takes.
    bool TakeCapturedKey(int keyRow);
    void EnableButtons(bool enabled);
    bool ButtonsEnabled() const;
    int ShownPage() const { return Form().page; }
    model::KeyCodeForm Form() const;

private:
    void ShowForm(const model::KeyCodeForm& form);
    ui::CControlUI* Child(const QString& name) const;
    template <class T> T* Find(const char* name) const {
        return dynamic_cast<T*>(Child(QString::fromLatin1(name)));
    }
    int Selection(const char* combo) const;
    void Select(const char* combo, int item);
    int Number(const char* edit) const;
    void SetNumber(const char* edit, int value);
    void SetShown(const char* name, bool shown);
    // The function item showing this page, -1 when the device does not offer it.
    int FunctionItemOf(int page) const;

    int m_deviceType = 0;
    model::FunctionPages m_pages = model::AllFunctionPages();
    KeyListEntry m_entry;
    bool m_hasEntry = false;
    int m_macroCount = 0;
    // What page 6 holds beside its text: the key's row and the modifier's bit.
    int m_keyRow = -1;
    std::uint8_t m_modifierMask = 0;
    mutable QHash<QString, QPointer<ui::CControlUI>> m_controls;
};

} // namespace kx::panels
