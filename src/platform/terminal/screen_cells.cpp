/*
 * Turns one character and attribute pair into a glyph and a style. The style comes first, because
 * an invisible one leaves the glyph blank.
 */
#include "platform/terminal/screen_cells.h"

#include "platform/charset/cp437.h"

namespace plat {

RenderedCell render_cell(uint8_t character, uint8_t attribute, ColourDepth depth, bool utf8) {
    RenderedCell cell;
    cell.style = cell_style(attribute, depth);
    if (cell.style.invisible) return cell;
    cell.glyph = utf8 ? cp437_to_unicode(character) : static_cast<char32_t>(ascii_fallback(character));
    return cell;
}

}  // namespace plat
