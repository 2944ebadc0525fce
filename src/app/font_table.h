// The font table every window of the program shares: one face, fixed sizes by id.
#pragma once

#include <QString>

namespace kx::ui {
class CResourceContext;
}

namespace kx {

struct FontTableEntry {
    int id; // -1: the default font
    int size;
    bool bold;
    bool underline;
};

inline constexpr FontTableEntry kFontTable[] = {
    {-1, 14, false, false}, {0, 15, false, false}, {1, 14, false, true},  {2, 18, false, false},
    {3, 30, false, false},  {4, 16, false, false}, {5, 20, false, false}, {6, 22, false, false},
    {7, 14, false, false},  {8, 12, false, false}, {9, 11, false, false}, {10, 10, false, false},
    {11, 28, false, false}, {50, 18, true, false},
};

// Replaces the shared fonts with the table in `face`.
void BuildFontTable(ui::CResourceContext& context, const QString& face);

} // namespace kx
