// Laid-out texts kept for reuse on the thread that drew them. The same few texts (the depth
// scale's labels, the counter, the panels' values) are drawn again at every live frame, and
// finding their fonts and shaping them is most of what a text costs. A kept layout draws the
// very glyphs a new one would.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>

#include "platform/draw/Fonts.h"

namespace draw {

// Everything that decides how a text is laid out.
struct LayoutSpec {
    std::string text;
    Font font;
    int wrapWidth = -1;      // > 0: wrapped at this width, lines aligned as below
    int ellipsisWidth = -1;  // > 0: one line ending in an ellipsis within this width
    PangoAlignment alignment = PANGO_ALIGN_LEFT;
};

// The layout of the text for drawing on `cr`, owned by this thread's cache and valid until
// the next call on this thread.
PangoLayout* KeptLayout(cairo_t* cr, const LayoutSpec& spec);

}  // namespace draw
