#include "device/model/base/key_set_view.h"

#include "device/model/base/device_key_button.h"

namespace kx::model {
namespace {

const QString kKeySetText = QStringLiteral("Key_Set");

template <class Visit>
void ForEachKey(std::span<CDeviceKeyButtonUI* const> buttons, const std::vector<KeyListEntry>& keys,
                Visit visit) {
    const std::size_t count = std::min(buttons.size(), keys.size());
    for (std::size_t p = 0; p < count; ++p)
        if (CDeviceKeyButtonUI* button = buttons[p])
            visit(p, *button, keys[p]);
}

} // namespace

QString CaptionText(const std::vector<CaptionPart>& parts, const TextOf& text) {
    QStringList words;
    for (const CaptionPart& part : parts) {
        const QString piece = QString::fromStdString(part.text);
        words << (part.literal ? piece : text(piece));
    }
    return words.join(QStringLiteral(" + "));
}

void ShowKeyCaptions(std::span<CDeviceKeyButtonUI* const> buttons,
                     const std::vector<KeyListEntry>& keys,
                     const std::vector<std::string>& macroNames, const TextOf& text) {
    ForEachKey(buttons, keys, [&](std::size_t, CDeviceKeyButtonUI& button, const KeyListEntry& e) {
        const QString name = CaptionText(KeyCodeCaption(e.defaultCode, macroNames), text);
        const QString function = CaptionText(KeyCodeCaption(e.current, macroNames), text);
        button.SetToolTip(name + text(kKeySetText) + function);
        button.SetKeySetHidden(function.compare(name, Qt::CaseInsensitive) == 0);
    });
}

void RefreshKeyMarks(std::span<CDeviceKeyButtonUI* const> buttons,
                     const std::vector<KeyListEntry>& keys) {
    ForEachKey(buttons, keys, [](std::size_t, CDeviceKeyButtonUI& button, const KeyListEntry& e) {
        button.SetKeySetHidden(!e.IsChanged());
        button.SetKeyUnsetHidden(true);
        button.SetBeingEdited(false);
    });
}

void MarkKeyForEditing(std::span<CDeviceKeyButtonUI* const> buttons,
                       const std::vector<KeyListEntry>& keys, int position) {
    ForEachKey(buttons, keys,
               [&](std::size_t p, CDeviceKeyButtonUI& button, const KeyListEntry& e) {
                   if (static_cast<int>(p) == position) {
                       button.SetKeyUnsetHidden(false);
                       button.SetBeingEdited(true);
                   } else if (button.IsBeingEdited()) {
                       button.SetKeyUnsetHidden(true);
                       button.SetBeingEdited(false);
                       if (!e.IsChanged())
                           button.SetKeySetHidden(true);
                   }
               });
}

} // namespace kx::model
