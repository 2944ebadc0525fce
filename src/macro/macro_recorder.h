// Turns the keys and buttons captured while a recording runs into action rows
// of the macro being edited: where the rows go, which events are repeats, and
// what delay each row gets. The editor panel shows the rows it holds.
#pragma once

#include "macro/macro_event.h"
#include "macro/macro_key_table.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

enum class RecordPlacement { Append, Before, After, Replace };
enum class DelayMode { RealTime = 1, Fixed = 2, None = 3 };

struct RecordingTrigger {
    RecordPlacement placement;
    DelayMode delay;
};
// The start button or a row-menu item; checkTime is "macro_check_time".
std::optional<RecordingTrigger> RecordingTriggerOf(std::string_view control, bool checkTime);
// The capture mode a placement runs the input hook in (4, 8, 16, 32).
int HookModeOf(RecordPlacement placement);

inline constexpr int kMinFixedDelay = 10;

struct MacroActionRow {
    std::optional<MacroEvent> event; // none: the row added beyond the limit
    std::string nameKey;             // "macro_action" for that row
    bool mouse = false;
};

struct FixedDelayInput {
    int value = 0;
    bool rewrite = false;             // the box is to show `text`
    std::string text;                 // with the caret at its end
    const char* messageKey = nullptr; // shown to the user, or null
};

// Screen rectangle of the stop button, in the coordinates the capture reports.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

class MacroRecorder {
public:
    enum class Outcome { Ignored, Added, Placeholder, Replaced };

    std::vector<MacroActionRow>& Rows() { return m_rows; }
    const std::vector<MacroActionRow>& Rows() const { return m_rows; }
    void SetRows(std::vector<MacroActionRow> rows);
    int Selected() const { return m_selected; }
    void Select(int row) { m_selected = row >= 0 && row < RowCount() ? row : -1; }
    // The rows' events as a macro file holds them; stops at the first placeholder.
    std::vector<Json::Value> Events() const;

    // The fixed delay box's text, read when a recording with a fixed delay starts.
    FixedDelayInput TakeFixedDelay(std::string_view text);
    int FixedDelay() const { return m_fixedDelay; }

    void Start(RecordingTrigger trigger);
    void Stop() { m_recording = false; }
    bool Recording() const { return m_recording; }
    RecordPlacement Placement() const { return m_trigger.placement; }
    void SetStopArea(const ScreenRect& area) { m_stopArea = area; }

    // A key by its input code, a button; times are the events' own, in ms.
    Outcome OnKey(int evdev, bool press, std::uint32_t timeMs);
    Outcome OnButton(MouseButton button, bool press, std::uint32_t timeMs, int x, int y);

private:
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    Outcome Place(const MacroEvent& event, const char* nameKey, bool mouse, std::uint32_t timeMs);
    Outcome Replace(const MacroEvent& event, const char* nameKey, bool mouse);
    int GapTo(std::uint32_t timeMs);

    std::vector<MacroActionRow> m_rows;
    int m_selected = -1;
    int m_fixedDelay = -1; // nothing read yet
    RecordingTrigger m_trigger{RecordPlacement::Append, DelayMode::RealTime};
    bool m_recording = false;
    bool m_recorded = false; // an event of this recording is in
    std::uint32_t m_lastTime = 0;
    std::set<int> m_heldKeys;
    std::optional<std::pair<MouseButton, bool>> m_lastButton;
    ScreenRect m_stopArea;
};

} // namespace kx
