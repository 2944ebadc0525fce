// The key picture's view of the key assignments: each key's caption (its
// default name, "Key_Set" and what it does now), the mark of a key whose
// function differs from its default and the mark of the key being edited.
// Shared by every family whose page has key buttons.
#pragma once

#include "device/model/base/key_function_tables.h"

#include <QString>

#include <functional>
#include <span>

namespace kx::model {

class CDeviceKeyButtonUI;

// The current language's text for a language-string key.
using TextOf = std::function<QString(const QString& id)>;

// The pieces in the current language, joined with " + ".
QString CaptionText(const std::vector<CaptionPart>& parts, const TextOf& text);

// Tooltip and key-set mark of every key with a button and an assignment.
void ShowKeyCaptions(std::span<CDeviceKeyButtonUI* const> buttons,
                     const std::vector<KeyListEntry>& keys,
                     const std::vector<std::string>& macroNames, const TextOf& text);

// Marks from the assignment list alone: set where the code differs from the
// default, nothing edited.
void RefreshKeyMarks(std::span<CDeviceKeyButtonUI* const> buttons,
                     const std::vector<KeyListEntry>& keys);

// The key at `position` becomes the one edited; the one edited before is released.
void MarkKeyForEditing(std::span<CDeviceKeyButtonUI* const> buttons,
                       const std::vector<KeyListEntry>& keys, int position);

} // namespace kx::model
