/*
 * Turns captured input into rows of the macro being edited. A control name becomes a trigger
 * (placement and delay mode), Start arms the recorder with it, and OnKey and OnButton then drop
 * repeats before passing an event to Place or Replace. Place inserts a row and writes the elapsed
 * time into the row before it, since a row's wait is known only once the next event comes. The
 * selected row is the shared cursor: Place moves it along, Replace leaves it. For a fixed delay,
 * TakeFixedDelay has to run before Start for the box's text to count.
 */
#include "macro/macro_recorder.h"

#include <algorithm>
#include <cctype>

namespace kx {
namespace {

struct TriggerRow {
    std::string_view control;
    RecordPlacement placement;
    std::optional<DelayMode> delay; // none: real time, or fixed when the box is ticked
};

// Rows without a delay mode follow the time check box. The delay of the Replace row has no effect,
// because Replace never reads the trigger's delay.
constexpr TriggerRow kTriggers[] = {
    {"macro_btn_starredio", RecordPlacement::Append, std::nullopt},
    {"redio_previous_record_time", RecordPlacement::Before, std::nullopt},
    {"redio_previous_constant_time", RecordPlacement::Before, DelayMode::Fixed},
    {"redio_previous_ignore_time", RecordPlacement::Before, DelayMode::None},
    {"redio_later_record_time", RecordPlacement::After, std::nullopt},
    {"redio_later_constant_time", RecordPlacement::After, DelayMode::Fixed},
    {"redio_later_ignore_time", RecordPlacement::After, DelayMode::None},
    {"macro_action_edit", RecordPlacement::Replace, DelayMode::None},
};

constexpr const char* kPlaceholderName = "macro_action";

// Leading decimal digits after white space; none gives 0, overflow saturates.
long long UnsignedOf(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // Capping at 2^40 after each digit keeps the next value * 10 + 9 well inside 64 bits, however
    // long the text is. "12ab" gives 12, "-5" gives 0.
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 40);
    return value;
}

} // namespace

// With checkTime set, "redio_later_record_time" gives After with Fixed, while
// "redio_later_ignore_time" stays at None either way. An unknown control gives no trigger.
std::optional<RecordingTrigger> RecordingTriggerOf(std::string_view control, bool checkTime) {
    for (const TriggerRow& t : kTriggers) {
        if (t.control == control)
            return RecordingTrigger{
                t.placement, t.delay.value_or(checkTime ? DelayMode::Fixed : DelayMode::RealTime)};
    }
    return std::nullopt;
}

int HookModeOf(RecordPlacement placement) {
    switch (placement) {
    case RecordPlacement::Append:
        return 4;
    case RecordPlacement::Before:
        return 8;
    case RecordPlacement::After:
        return 16;
    case RecordPlacement::Replace:
        return 32;
    }
    return 0;
}

void MacroRecorder::SetRows(std::vector<MacroActionRow> rows) {
    m_rows = std::move(rows);
    // Selecting the same index again drops it to -1 when the new list is too short, for example
    // index 5 with three rows.
    Select(m_selected);
}

std::vector<Json::Value> MacroRecorder::Events() const {
    std::vector<Json::Value> events;
    for (const MacroActionRow& row : m_rows) {
        if (!row.event)
            break;
        events.push_back(MacroEventToJson(*row.event));
    }
    return events;
}

FixedDelayInput MacroRecorder::TakeFixedDelay(std::string_view text) {
    FixedDelayInput in{m_fixedDelay, false, {}, nullptr};
    // The parsed number is never negative, so the initial -1 cannot match and the first read
    // always goes on to set a value.
    const long long read = UnsignedOf(text);
    if (read == m_fixedDelay)
        return in;
    // The cap comes before the narrowing, as a saturated 2^40 would not fit an int. "5" is raised
    // to 10 and reported with the message key.
    in.value = static_cast<int>(std::min<long long>(read, kMaxMacroDelay));
    if (in.value < kMinFixedDelay) {
        in.value = kMinFixedDelay;
        in.messageKey = "message_text_31";
    }
    in.rewrite = true;
    in.text = std::to_string(in.value);
    m_fixedDelay = in.value;
    return in;
}

void MacroRecorder::Start(RecordingTrigger trigger) {
    m_trigger = trigger;
    m_recording = true;
    // Each recording starts clean: a key still held from the last one, or the
    // button that was last, must not swallow this recording's first event.
    m_recorded = false;
    m_heldKeys.clear();
    m_lastButton.reset();
    // Covers a start with no delay read yet, where the value is still -1.
    if (trigger.delay == DelayMode::Fixed && m_fixedDelay < kMinFixedDelay)
        m_fixedDelay = kMinFixedDelay;
}

MacroRecorder::Outcome MacroRecorder::OnKey(int evdev, bool press, std::uint32_t timeMs) {
    if (!m_recording)
        return Outcome::Ignored;
    // Auto-repeat presses a held key again; only its first press counts.
    if (press && !m_heldKeys.insert(evdev).second)
        return Outcome::Ignored;
    // Forgetting the key lets its next press count: press, repeat, release, press yields three
    // events.
    if (!press)
        m_heldKeys.erase(evdev);
    const int row = MacroKeyRowOfEvdev(evdev);
    if (row < 0)
        return Outcome::Ignored;
    const MacroEvent event = MacroKeyEvent(row, press);
    const char* name = MacroKeyTable()[static_cast<std::size_t>(row)].nameKey;
    return m_trigger.placement == RecordPlacement::Replace ? Replace(event, name, false)
                                                           : Place(event, name, false, timeMs);
}

MacroRecorder::Outcome MacroRecorder::OnButton(MouseButton button, bool press, std::uint32_t timeMs,
                                               int x, int y) {
    if (!m_recording)
        return Outcome::Ignored;
    // Two presses of one button without its release count once; the button is
    // part of the comparison, so back then forward are two events.
    const std::pair<MouseButton, bool> message{button, press};
    // After Start the optional is empty and equals no message, so the first button event always
    // passes.
    if (m_lastButton == message)
        return Outcome::Ignored;
    m_lastButton = message;
    // Clicking the stop button must not become part of the macro. Only the left button is
    // filtered; others over the same spot are recorded.
    if (button == MouseButton::Left && m_stopArea.Contains(x, y))
        return Outcome::Ignored;
    const MacroEvent event = MacroButtonEvent(button, press);
    const char* name = MacroButtonOf(button).nameKey;
    return m_trigger.placement == RecordPlacement::Replace ? Replace(event, name, true)
                                                           : Place(event, name, true, timeMs);
}

int MacroRecorder::GapTo(std::uint32_t timeMs) {
    switch (m_trigger.delay) {
    case DelayMode::Fixed:
        return m_fixedDelay;
    case DelayMode::None:
        return 0;
    case DelayMode::RealTime:
        break;
    }
    // Unsigned difference: the X server's 32-bit clock may wrap in between.
    const std::uint32_t gap = timeMs - m_lastTime;
    m_lastTime = timeMs;
    return static_cast<int>(std::min<std::uint32_t>(gap, kMaxMacroDelay));
}

MacroRecorder::Outcome MacroRecorder::Place(const MacroEvent& recorded, const char* nameKey,
                                            bool mouse, std::uint32_t timeMs) {
    if (RowCount() >= kMaxMacroEvents) {
        m_rows.push_back({std::nullopt, kPlaceholderName, false});
        return Outcome::Placeholder;
    }
    const RecordPlacement where = m_trigger.placement;
    if (where != RecordPlacement::Append && m_selected < 0)
        return Outcome::Ignored;
    const int at = where == RecordPlacement::Append   ? RowCount()
                   : where == RecordPlacement::Before ? m_selected
                                                      : m_selected + 1;
    // The row that receives the gap is the one just ahead of the insertion point. Before with row
    // 3 selected inserts at 3 and selects 4, so the next event inserts at 4 and times row 3, the
    // one recorded last.
    const int gapRow = where == RecordPlacement::After ? m_selected : at - 1;
    // Called even when the gap goes unused, because in real time mode it also stores this event's
    // time as the start of the next gap.
    const int gap = GapTo(timeMs);
    // Must be worked out before the insert, which makes the list non-empty.
    const bool first = where == RecordPlacement::Before ? at == 0 : m_rows.empty();

    MacroEvent event = recorded;
    // With a fixed delay of 10, the first row of an empty list starts at 0; the second event gets
    // 10 itself and sets the first row to 10 as well.
    event.delay = !first && m_trigger.delay == DelayMode::Fixed ? m_fixedDelay : 0;
    m_rows.insert(m_rows.begin() + at, {event, nameKey, mouse});
    // The gap row lies ahead of the insertion point, so its index still holds. Until this
    // recording has added an event, the gap would count from an older time, so the existing row
    // keeps its delay.
    if (!first && m_recorded && gapRow >= 0 && m_rows[static_cast<std::size_t>(gapRow)].event)
        m_rows[static_cast<std::size_t>(gapRow)].event->delay = gap;
    m_recorded = true;
    // Before: the row that was selected stays selected, one further down, so
    // later events keep their order ahead of it. Otherwise the new row is.
    m_selected = where == RecordPlacement::Before ? at + 1 : at;
    return Outcome::Added;
}

MacroRecorder::Outcome MacroRecorder::Replace(const MacroEvent& recorded, const char* nameKey,
                                              bool mouse) {
    if (RowCount() >= kMaxMacroEvents) {
        m_rows.push_back({std::nullopt, kPlaceholderName, false});
        return Outcome::Placeholder;
    }
    // A placeholder row has no event to overwrite. The index is tested first, as -1 must not reach
    // the vector.
    if (m_selected < 0 || !m_rows[static_cast<std::size_t>(m_selected)].event)
        return Outcome::Ignored;
    // The row keeps its delay and stays selected, so a further event overwrites the same row.
    MacroActionRow& row = m_rows[static_cast<std::size_t>(m_selected)];
    row.event->type = recorded.type;
    row.event->button = recorded.button;
    row.nameKey = nameKey;
    row.mouse = mouse;
    return Outcome::Replaced;
}

} // namespace kx
