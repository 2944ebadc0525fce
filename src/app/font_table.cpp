/*
 * Refills the context's shared fonts from kFontTable, clearing the old set first so that no entry
 * of an earlier table stays behind.
 */
#include "app/font_table.h"

#include "ui/resource_context.h"

namespace kx {

void BuildFontTable(ui::CResourceContext& context, const QString& face) {
    context.RemoveSharedFonts();
    for (const FontTableEntry& e : kFontTable) {
        ui::TFontInfo font;
        font.face = face;
        font.size = e.size;
        font.bold = e.bold;
        font.underline = e.underline;
        // Negative ids select the default font.
        if (e.id < 0)
            context.SetSharedDefaultFont(font);
        else
            context.SharedFonts()[e.id] = font;
    }
}

} // namespace kx
