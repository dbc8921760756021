/*
 * Lays out and draws the one printed page. ComputePrintLayout turns the printable size into
 * integer boxes. DrawPrintPage then draws the frame, the image scaled onto its square, and a
 * caption that FitPrintCaption fits to the room, measuring candidate lines with a Pango layout.
 * PrintCaptionShown runs the same fitting without drawing.
 */
#include "archive/export/PrintPage.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>

#include "platform/StringUtil.h"
#include "platform/draw/Fonts.h"

namespace exportfile {

PrintLayout ComputePrintLayout(int width, int height) {
    PrintLayout l;
    // Negative sizes count as 0. For 4800 x 6600: half 3300, margin 220, side 2860, caption room
    // 4360.
    const unsigned h = static_cast<unsigned>(std::max(width, 0));
    const unsigned v = static_cast<unsigned>(std::max(height, 0));
    const unsigned half = v / 2;
    const unsigned m = half / 15;
    const unsigned s = half - 2 * m;
    l.width = static_cast<int>(h);
    l.height = static_cast<int>(v);
    l.half = static_cast<int>(half);
    l.margin = static_cast<int>(m);
    l.side = static_cast<int>(s);
    l.frame = {1, 1, l.width - 2, l.half - 2};
    l.image = draw::RectOfSize(l.margin, l.margin, l.side, l.side);
    l.caption = {l.margin, l.margin / 2};
    l.captionRoom = std::max(l.width - 2 * l.margin, 0);
    return l;
}

std::string PrintCaptionLine(const std::string& caption1, const std::string& caption2) {
    return caption1 + "   " + caption2;
}

std::string FitPrintCaption(const std::string& caption1, const std::string& caption2, double room,
                            const std::function<double(const std::string&)>& measure) {
    const std::string whole = PrintCaptionLine(caption1, caption2);
    if (measure(whole) <= room)
        return whole;
    // A name is a few dozen characters: one measure per length is quick enough for a page.
    for (size_t keep = platform::CountCodePoints(caption1); keep-- > 3;) {
        const std::string line = PrintCaptionLine(platform::ShortenWithEllipsis(caption1, keep), caption2);
        if (measure(line) <= room)
            return line;
    }
    return caption2;
}

namespace {

// The caller owns the returned layout and must unref it.
PangoLayout* CaptionLayout(cairo_t* cr, double dpi) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, draw::kUiFace);
    // 12 points at `dpi` device pixels per inch: 50 pixels at 300 dpi. A dpi of 0 or less is taken
    // as 72, giving 12 pixels.
    pango_font_description_set_absolute_size(font, 12.0 * (dpi > 0 ? dpi : 72.0) / 72.0 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_width(layout, -1);  // one line
    return layout;
}

std::string FitCaption(PangoLayout* layout, const PrintLayout& page, const std::string& caption1,
                       const std::string& caption2) {
    return FitPrintCaption(caption1, caption2, page.captionRoom, [layout](const std::string& text) {
        // Measuring leaves the last tried text in the layout, which need not be the line chosen,
        // so DrawCaption sets the text again.
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        PangoRectangle ink, logical;
        pango_layout_get_extents(layout, &ink, &logical);
        // Whichever reaches further right: a glyph may overhang its advance.
        return static_cast<double>(std::max(ink.x + ink.width, logical.x + logical.width)) / PANGO_SCALE;
    });
}

void DrawFrame(cairo_t* cr, const draw::Rect& box) {
    if (box.IsEmpty())
        return;
    cairo_rectangle(cr, box.left, box.top, box.Width(), box.Height());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    // A one-pixel pen on the box's outermost pixels.
    cairo_rectangle(cr, box.left + 0.5, box.top + 0.5, box.Width() - 1, box.Height() - 1);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

void DrawImage(cairo_t* cr, const draw::Rect& box, const Image32& image) {
    if (box.IsEmpty() || image.empty())
        return;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, image.width());
    // The surface is built over the image's own pixels, so its rows must be packed exactly at
    // cairo's stride for that width; otherwise the image is left out.
    if (stride != image.width() * 4)
        return;
    // cairo only reads a source surface.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.data())), CAIRO_FORMAT_RGB24,
        image.width(), image.height(), stride);
    cairo_save(cr);
    cairo_rectangle(cr, box.left, box.top, box.Width(), box.Height());
    cairo_clip(cr);
    cairo_translate(cr, box.left, box.top);
    // Maps the whole image onto the box: a 480-pixel image on a 2860-pixel side is scaled by about
    // 5.96.
    cairo_scale(cr, static_cast<double>(box.Width()) / image.width(),
                static_cast<double>(box.Height()) / image.height());
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // Padding repeats the edge pixels, so filtering does not blend the border with the
    // transparency outside the image.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
    // Destroyed after cairo_restore, which drops the context's source that still referenced the
    // surface.
    cairo_surface_destroy(surface);
}

void DrawCaption(cairo_t* cr, const PrintLayout& page, const std::string& caption1,
                 const std::string& caption2, double dpi) {
    PangoLayout* layout = CaptionLayout(cr, dpi);
    const std::string text = FitCaption(layout, page, caption1, caption2);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, page.caption.x, page.caption.y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

}  // namespace

void DrawPrintPage(cairo_t* cr, const PrintLayout& layout, const Image32& image, const std::string& caption1,
                   const std::string& caption2, double dpi) {
    cairo_save(cr);
    // The frame is drawn without antialiasing so its edges stay sharp; the image and caption use
    // the default.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    DrawFrame(cr, layout.frame);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    DrawImage(cr, layout.image, image);
    DrawCaption(cr, layout, caption1, caption2, dpi);
    cairo_restore(cr);
}

std::string PrintCaptionShown(cairo_t* cr, const PrintLayout& layout, const std::string& caption1,
                              const std::string& caption2, double dpi) {
    PangoLayout* pango = CaptionLayout(cr, dpi);
    std::string text = FitCaption(pango, layout, caption1, caption2);
    g_object_unref(pango);
    return text;
}

}  // namespace exportfile
