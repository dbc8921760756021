/*
 * Draws anti-aliased shapes and text straight into an Image32's pixels by wrapping its memory in a
 * cairo RGB24 surface for the lifetime of one Painter. Each drawing call first widens Impl's dirty
 * rectangle, then builds a cairo path or a pango layout and fills, strokes or shows it. When the
 * Painter is destroyed, Impl flushes cairo and zeroes the top byte of every pixel inside that
 * rectangle. Text placement is shared by DrawText and TextBox through PlaceLayout. TextBox and
 * MeasureText lay text out on a throwaway 1x1 surface, so they never touch an image.
 */
#include "platform/draw/Painter.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <algorithm>
#include <cmath>
#include <span>

#include "platform/draw/LayoutCache.h"

namespace draw {

namespace {

void SetColour(cairo_t* cr, uint32_t pixel) {
    // Each 0..255 channel becomes cairo's 0..1 range; the top byte is ignored.
    cairo_set_source_rgb(cr, PixelR(pixel) / 255.0, PixelG(pixel) / 255.0, PixelB(pixel) / 255.0);
}

void RoundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is clamped to half the shorter side, so the corner arcs never overlap; with w=10,
    // h=6 and r=5, r becomes 3.
    r = std::max(0.0, std::min(r, std::min(w, h) / 2.0));
    // A new sub-path keeps this outline from joining any point already on the current path.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A zero or negative radius adds no path, so the fill or stroke that follows draws nothing.
    if (rx <= 0 || ry <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Scaling the unit circle by rx and ry gives the ellipse; the path is stored in device space,
    // so restoring the transform afterwards leaves it intact.
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

TextSize LayoutSize(PangoLayout* layout) {
    int w = 0;
    int h = 0;
    // This is the pixel size of the layout's logical extents.
    pango_layout_get_pixel_size(layout, &w, &h);
    return {w, h};
}

}  // namespace

struct Painter::Impl {
    // Held by reference, so the image must outlive the Painter.
    Image32& image;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    Rect dirty;  // what cairo may have written, to clear the unused top byte after

    void Touch(const Rect& r) {
        // An empty dirty rectangle is replaced outright rather than merged, so the first touch
        // never unions with a zero-sized origin box.
        dirty = dirty.IsEmpty() ? r
                                : Rect{std::min(dirty.left, r.left), std::min(dirty.top, r.top),
                                       std::max(dirty.right, r.right), std::max(dirty.bottom, r.bottom)};
    }

    explicit Impl(Image32& img) : image(img) {
        // Image32 rows are exactly width * 4 bytes, which is cairo's stride for RGB24.
        surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.data()),
                                                      CAIRO_FORMAT_RGB24, image.width(), image.height(),
                                                      image.width() * 4);
        cr = cairo_create(surface);
    }
    ~Impl() {
        // The surface is flushed only after the context is destroyed, and the pixel loop runs
        // last, so cairo writes nothing after the top bytes are cleared.
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        // cairo leaves the unused top byte undefined; our pixels keep it zero.
        const Rect r = dirty.Inflated(1, 1).Intersect({0, 0, image.width(), image.height()});
        for (int y = r.top; y < r.bottom; ++y) {
            // The rectangle is widened by one pixel on each side and clipped to the image before
            // the rows are masked.
            for (uint32_t& p : std::span<uint32_t>(image.Row(y) + r.left, static_cast<size_t>(r.Width()))) {
                p &= 0x00FFFFFFu;
            }
        }
    }
};

Painter::Painter(Image32& image) : impl_(std::make_unique<Impl>(image)) {}
Painter::~Painter() = default;

void Painter::FillRoundRect(const Rect& box, double radius, uint32_t pixel) {
    if (box.IsEmpty())
        return;
    cairo_t* cr = impl_->cr;
    impl_->Touch(box);
    RoundRectPath(cr, box.left, box.top, box.Width(), box.Height(), radius);
    SetColour(cr, pixel);
    cairo_fill(cr);
}

void Painter::StrokeRoundRect(const Rect& box, double radius, double width, uint32_t pixel) {
    if (box.IsEmpty())
        return;
    cairo_t* cr = impl_->cr;
    impl_->Touch(box);
    // The path runs along the middle of the stroke: with width 2 on a box from 0 to 10, the path
    // spans 1 to 9 and the stroke covers 0 to 10. A radius of 4 shrinks to 3 so the outer edge
    // keeps the requested corner.
    const double h = width / 2.0;
    RoundRectPath(cr, box.left + h, box.top + h, box.Width() - width, box.Height() - width,
                  std::max(0.0, radius - h));
    SetColour(cr, pixel);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// There is no empty-box check here; EllipsePath adds no path when either half-size is zero or
// less.
void Painter::FillEllipse(const Rect& box, uint32_t pixel) {
    cairo_t* cr = impl_->cr;
    impl_->Touch(box);
    EllipsePath(cr, box.left + box.Width() / 2.0, box.top + box.Height() / 2.0, box.Width() / 2.0,
                box.Height() / 2.0);
    SetColour(cr, pixel);
    cairo_fill(cr);
}

void Painter::StrokeEllipse(const Rect& box, double width, uint32_t pixel) {
    cairo_t* cr = impl_->cr;
    impl_->Touch(box);
    // The radii shrink by half the stroke width: a 20-pixel box with width 2 gives radius 9 around
    // centre 10, so the stroke covers 0 to 20.
    EllipsePath(cr, box.left + box.Width() / 2.0, box.top + box.Height() / 2.0, (box.Width() - width) / 2.0,
                (box.Height() - width) / 2.0);
    SetColour(cr, pixel);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void Painter::FillRoundRectGradient(const Rect& box, double radius, uint32_t top, uint32_t bottom) {
    if (box.IsEmpty())
        return;
    cairo_t* cr = impl_->cr;
    impl_->Touch(box);
    // The gradient runs from box.top to box.bottom at a fixed x, so the colour varies only
    // vertically.
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, box.top, 0, box.bottom);
    cairo_pattern_add_color_stop_rgb(pattern, 0, PixelR(top) / 255.0, PixelG(top) / 255.0,
                                     PixelB(top) / 255.0);
    cairo_pattern_add_color_stop_rgb(pattern, 1, PixelR(bottom) / 255.0, PixelG(bottom) / 255.0,
                                     PixelB(bottom) / 255.0);
    RoundRectPath(cr, box.left, box.top, box.Width(), box.Height(), radius);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    // The pattern can be released here, after the fill that used it.
    cairo_pattern_destroy(pattern);
}

void Painter::FillPolygon(const Point* points, int count, uint32_t pixel) {
    if (count < 3)
        return;
    cairo_t* cr = impl_->cr;
    // Each vertex also widens the dirty rectangle by one pixel around it, so the union of those
    // boxes covers the polygon.
    cairo_move_to(cr, points[0].x, points[0].y);
    for (int i = 0; i < count; ++i) {
        impl_->Touch({points[i].x - 1, points[i].y - 1, points[i].x + 1, points[i].y + 1});
        if (i > 0)
            cairo_line_to(cr, points[i].x, points[i].y);
    }
    cairo_close_path(cr);
    SetColour(cr, pixel);
    cairo_fill(cr);
}

namespace {

// A text laid out as DrawText shows it in `rect`, and where its layout's origin goes.
struct PlacedLayout {
    PangoLayout* layout = nullptr;
    TextSize size;
    Point origin;
};

PlacedLayout PlaceLayout(cairo_t* cr, const Rect& rect, const std::string& utf8, const Font& font,
                         unsigned format) {
    // Word wrap takes precedence: when it is set, the ellipsis flag is ignored and pango aligns
    // each line within wrapWidth.
    const bool wrap = (format & kTextWordBreak) != 0;
    LayoutSpec spec{utf8, font};
    if (wrap) {
        spec.wrapWidth = rect.Width();
        spec.alignment = (format & kTextCenter)  ? PANGO_ALIGN_CENTER
                         : (format & kTextRight) ? PANGO_ALIGN_RIGHT
                                                 : PANGO_ALIGN_LEFT;
    } else if (format & kTextEndEllipsis) {
        spec.ellipsisWidth = rect.Width();
    }
    PangoLayout* layout = KeptLayout(cr, spec);
    const TextSize size = LayoutSize(layout);
    double x = rect.left;
    // Without wrapping, x is placed by hand. Right wins over Centre when both flags are set; e.g.
    // a rect 100 wide with text 40 wide and Centre gives left + 30.
    if (!wrap && (format & kTextCenter))
        x = rect.left + (rect.Width() - size.width) / 2.0;
    if (!wrap && (format & kTextRight))
        x = rect.right - size.width;
    double y = rect.top;
    // Bottom wins over VCenter. A rect 21 high with text 14 high gives top + 3.5, which rounds to
    // top + 4.
    if (format & kTextVCenter)
        y = rect.top + (rect.Height() - size.height) / 2.0;
    if (format & kTextBottom)
        y = rect.bottom - size.height;
    return {layout, size, {static_cast<int>(std::round(x)), static_cast<int>(std::round(y))}};
}

}  // namespace

TextSize Painter::DrawText(const Rect& rect, const std::string& utf8, const Font& font, uint32_t pixel,
                           unsigned format) {
    if (rect.IsEmpty() || utf8.empty())
        return {};
    cairo_t* cr = impl_->cr;
    // The whole rectangle is marked dirty because the clip below keeps every glyph inside it.
    impl_->Touch(rect);
    const PlacedLayout placed = PlaceLayout(cr, rect, utf8, font, format);
    // The clip is saved and restored so it does not narrow any later drawing.
    cairo_save(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_clip(cr);
    SetColour(cr, pixel);
    cairo_move_to(cr, placed.origin.x, placed.origin.y);
    pango_cairo_show_layout(cr, placed.layout);
    cairo_restore(cr);
    return placed.size;
}

Rect TextBox(const Rect& rect, const std::string& utf8, const Font& font, unsigned format) {
    if (rect.IsEmpty() || utf8.empty())
        return {};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    const PlacedLayout placed = PlaceLayout(cr, rect, utf8, font, format);
    PangoRectangle logical{};
    // Logical extents are relative to the layout origin, so they are shifted by the placed origin
    // before being clipped to the rectangle.
    pango_layout_get_pixel_extents(placed.layout, nullptr, &logical);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    const int left = placed.origin.x + logical.x;
    const int top = placed.origin.y + logical.y;
    const Rect box = Rect{left, top, left + logical.width, top + logical.height}.Intersect(rect);
    return box.IsEmpty() ? Rect{} : box;
}

TextSize MeasureText(const std::string& utf8, const Font& font, int wrapWidth) {
    // The 1x1 surface exists only to provide a cairo context for pango; nothing is drawn to it.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    LayoutSpec spec{utf8, font};
    // The default of -1 is passed through unchanged, which MeasureText's declaration treats as no
    // wrapping.
    spec.wrapWidth = wrapWidth;
    const TextSize size = LayoutSize(KeptLayout(cr, spec));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return size;
}

TextSize DrawText(Image32& image, const Rect& rect, const std::string& utf8, const Font& font, uint32_t pixel,
                  unsigned format) {
    Painter painter(image);
    return painter.DrawText(rect, utf8, font, pixel, format);
}

}  // namespace draw
