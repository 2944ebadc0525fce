/*
 * Turns a device type and a light mode into a PanelLayout by table lookup, without touching a
 * control itself. LayoutOf finds the table that lists the type, takes its defaults, lets the first
 * row matching the mode overwrite them, and decides last on the same-mode group. Group looks are
 * merged field by field through Set, so a later step replaces only the fields it names. What no
 * step names stays out of the result, and the panel keeps it as it was.
 */
#include "panels/light_layout_table.h"

#include "device/model/sync/light_sync_effect.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kx::panels {
namespace {

// One cell of a mode row: keep, enabled, disabled, disabled and hidden.
enum Cell : std::uint8_t { K, E, D, DH };

// The six columns every table has, in their order.
constexpr std::array<const char*, 6> kColumns = {"deng_7color_check",  "deng_color_layout",
                                                 "colorpallet_layout", "deng_light_layout",
                                                 "deng_speed_layout",  "deng_fx_layout"};

// Single bits, so a row can combine them: keyboard mode 16 carries kZZCC | kColorOff, which shows
// the ZZCC selector and disables the colour group together.
enum Extra : std::uint8_t {
    kNone = 0,
    kColorOff = 1 << 0, // "light_color_layout" disabled
    kCustom = 1 << 1,   // "lightcustom_layout" shown
    kZZCC = 1 << 2,     // ZZCC selector shown
    kAudio = 1 << 3,    // audio mode selector shown, tab page 1
    kSameMode = 1 << 4, // "deng_same_mode" shown when the same-mode flag is set
};

// Both pointers are set or neither is. Only fxl is tested before the pair is built, and a null fxr
// would reach a std::string constructor, which must not be given one.
struct Texts {
    const char* fxl = nullptr;
    const char* fxr = nullptr;
};

struct ModeRow {
    std::vector<int> modes;
    // With -1 the row matches its listed modes only. In the keyboard's last row, 30 adds the modes
    // from 31 upward to the listed 28 and 0.
    int andAbove = -1; // every mode above this one as well
    std::array<Cell, 6> cells;
    std::uint8_t extra = kNone;
    Texts texts{};
};

struct TypeTable {
    std::vector<int> types;
    // Groups set before the row: (control, visible or enabled, value).
    std::vector<std::pair<const char*, GroupLook>> defaults;
    Texts texts{};
    // Unset for types 3, 4, 5 and 7, whose layouts therefore leave the current tab page alone.
    std::optional<int> tabPage;
    std::vector<ModeRow> rows;
};

const GroupLook kShow{true, std::nullopt};
const GroupLook kHide{false, std::nullopt};
const GroupLook kEnable{std::nullopt, true};

// Built on the first call and kept until the program ends, so the row pointers RowOf hands out
// stay valid. A K cell means different things by table: where the defaults enable
// "deng_fx_layout", it stays enabled; type 5 has no defaults, so there the control is left out of
// the layout altogether.
const std::vector<TypeTable>& Tables() {
    static const std::vector<TypeTable> tables = {
        {{1},
         {{"lightcustom_layout", kHide},
          {"deng_same_mode", kHide},
          {"deng_fx_layout", kEnable},
          {"deng_speed_layout", kShow},
          {"light_combo_ZZCCmodeSelectLayout", kHide},
          {"light_color_layout", kEnable},
          {"light_combo_AudiomodeSelectLayout", kHide},
          {"lighteffect_layout", kEnable}},
         {"light_set_right_to_left_text", "light_set_left_to_right_text"},
         0,
         {
             {{1, 4}, -1, {E, E, E, E, E, K}},
             {{2, 9, 26}, -1, {D, D, D, E, E, D}, kColorOff},
             {{3, 6, 7, 8, 10, 12, 13, 14, 22, 23, 25}, -1, {E, E, E, E, E, D}},
             {{5, 24},
              -1,
              {E, E, E, E, E, K},
              kNone,
              {"light_set_clockwise_text", "light_set_anticlockwise_text"}},
             {{11},
              -1,
              {D, D, D, E, E, K},
              kNone,
              {"light_set_down_to_up_text", "light_set_up_to_down_text"}},
             {{15, 18}, -1, {E, E, E, E, D, D}},
             {{16}, -1, {D, D, D, E, DH, D}, kZZCC | kColorOff},
             {{17},
              -1,
              {D, D, D, E, D, E},
              kColorOff,
              {"light_set_outside_to_inside_text", "light_set_inside_to_outside_text"}},
             {{19}, -1, {D, E, E, E, DH, D}, kCustom},
             {{20}, -1, {D, D, D, D, D, D}},
             {{21},
              -1,
              {E, E, E, E, E, K},
              kNone,
              {"light_set_up_to_down_text", "light_set_down_to_up_text"}},
             {{27}, -1, {D, D, D, E, E, D}},
             {{29}, -1, {E, E, E, E, DH, K}, kAudio},
             {{30}, -1, {D, D, D, E, D, D}, kColorOff},
             {{28, 0}, 30, {D, D, D, D, D, D}},
         }},
        {{2},
         {{"light_combo_AudiomodeSelectLayout", kHide},
          {"deng_speed_layout", kShow},
          {"deng_same_mode", kHide},
          {"deng_fx_layout", kEnable}},
         {"light_set_down_to_up_text", "light_set_up_to_down_text"},
         0,
         {
             {{0, 9}, -1, {E, E, E, E, E, K}},
             {{1, 7, 8}, -1, {D, D, D, E, E, D}},
             {{2, 4, 6}, -1, {E, E, E, E, E, D}},
             {{3}, -1, {D, E, E, E, D, D}},
             {{10}, -1, {D, D, D, D, D, D}},
             {{11}, -1, {E, E, E, E, DH, K}, kAudio},
             {{5}, 11, {D, D, D, D, D, D}},
         }},
        {{3, 4, 7},
         {{"deng_same_mode", kHide}, {"deng_fx_layout", kEnable}},
         {},
         std::nullopt,
         {
             {{0}, -1, {E, E, E, E, E, K}},
             {{1}, -1, {D, D, D, E, E, D}, kSameMode},
             {{2, 4}, -1, {E, E, E, E, E, D}, kSameMode},
             {{3}, -1, {D, E, E, E, D, D}, kSameMode},
             {{8}, -1, {D, D, D, D, D, D}, kSameMode},
             {{5, 6, 7}, 8, {D, D, D, D, D, D}},
         }},
        {{5},
         {},
         {},
         std::nullopt,
         {
             {{0, 2, 3}, -1, {E, E, E, E, E, K}},
             {{1}, -1, {D, E, E, E, D, K}},
             {{4}, -1, {D, D, D, E, E, K}},
             {{}, 4, {D, D, D, D, D, K}},
         }},
    };
    return tables;
}

bool Contains(const std::vector<int>& list, int value) {
    for (int v : list)
        if (v == value)
            return true;
    return false;
}

// Rows are tried in order and the first match wins. Mouse mode 11 finds its own audio row, mode 12
// falls to the row for everything above 11, and a negative mode matches none, which leaves just
// the table's defaults.
const ModeRow* RowOf(const TypeTable& table, int mode) {
    for (const ModeRow& row : table.rows)
        if (Contains(row.modes, mode) || (row.andAbove >= 0 && mode > row.andAbove))
            return &row;
    return nullptr;
}

// Merges instead of assigning the whole look. For keyboard mode 15 the defaults give
// "deng_speed_layout" visible = true and the D cell adds enabled = false, so the group ends up
// shown but disabled; a plain assignment would lose the first half.
void Set(PanelLayout& layout, const char* control, const GroupLook& look) {
    GroupLook& g = layout.groups[control];
    if (look.visible)
        g.visible = look.visible;
    if (look.enabled)
        g.enabled = look.enabled;
}

// Has to run after the defaults, since it reverses some of them: keyboard mode 29 shows the audio
// selector they hide and moves the tab page from 0 to 1.
void ApplyRow(PanelLayout& layout, const ModeRow& row, bool sameMode) {
    // Cell i belongs to kColumns[i], so reordering the columns means reordering the cells of every
    // row.
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        switch (row.cells[i]) {
        case K:
            break;
        case E:
            Set(layout, kColumns[i], kEnable);
            break;
        case D:
            Set(layout, kColumns[i], {std::nullopt, false});
            break;
        case DH:
            Set(layout, kColumns[i], {false, false});
            break;
        }
    }
    if (row.extra & kColorOff)
        Set(layout, "light_color_layout", {std::nullopt, false});
    if (row.extra & kCustom)
        Set(layout, "lightcustom_layout", kShow);
    if (row.extra & kZZCC)
        Set(layout, "light_combo_ZZCCmodeSelectLayout", kShow);
    if (row.extra & kAudio) {
        Set(layout, "light_combo_AudiomodeSelectLayout", kShow);
        layout.tabPage = 1;
    }
    // When the flag is off nothing is written, and the hide from the table's defaults stands.
    if ((row.extra & kSameMode) && sameMode)
        Set(layout, "deng_same_mode", kShow);
    if (row.texts.fxl)
        layout.directionTexts = std::make_pair(row.texts.fxl, row.texts.fxr);
}

} // namespace

// The same-mode check comes last because the defaults may hide that group, and the show must
// follow to win. The range test on the mode precedes its narrowing to 8 bits; without it, mode 257
// would be looked up as mode 1.
PanelLayout LayoutOf(int type, int mode, bool sameMode) {
    PanelLayout layout;
    for (const TypeTable& table : Tables()) {
        if (!Contains(table.types, type))
            continue;
        for (const auto& [control, look] : table.defaults)
            Set(layout, control, look);
        if (table.texts.fxl)
            layout.directionTexts = std::make_pair(table.texts.fxl, table.texts.fxr);
        layout.tabPage = table.tabPage;
        if (const ModeRow* row = RowOf(table, mode))
            ApplyRow(layout, *row, sameMode);
        // Every mode that stands for a shared effect can be synchronised from
        // its page, the keyboard's and the mouse's as well.
        if (sameMode && mode >= 0 && mode <= 0xFF &&
            model::SyncEffectOfMode(static_cast<std::uint32_t>(type),
                                    static_cast<std::uint8_t>(mode)))
            Set(layout, "deng_same_mode", kShow);
        break;
    }
    return layout;
}

} // namespace kx::panels
