#include "platform/draw/LayoutCache.h"

#include <algorithm>
#include <list>
#include <utility>

namespace draw {

namespace {

bool SameSpec(const LayoutSpec& a, const LayoutSpec& b) {
    return a.text == b.text && a.font.face == b.font.face && a.font.pixelSize == b.font.pixelSize &&
           a.font.bold == b.font.bold && a.wrapWidth == b.wrapWidth && a.ellipsisWidth == b.ellipsisWidth &&
           a.alignment == b.alignment;
}

PangoLayout* MakeLayout(PangoContext* context, const LayoutSpec& spec) {
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, spec.font.face.c_str());
    pango_font_description_set_absolute_size(desc, spec.font.pixelSize * PANGO_SCALE);
    pango_font_description_set_weight(desc, spec.font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    if (spec.wrapWidth > 0) {
        pango_layout_set_width(layout, spec.wrapWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, spec.alignment);
    } else if (spec.ellipsisWidth > 0) {
        pango_layout_set_width(layout, spec.ellipsisWidth * PANGO_SCALE);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    pango_layout_set_text(layout, spec.text.c_str(), static_cast<int>(spec.text.size()));
    return layout;
}

// One context for the thread's layouts, with the rendering options every text is drawn with;
// the layouts, most recently used first.
class Cache {
public:
    Cache() : surfaceOptions_(cairo_font_options_create()), seenOptions_(cairo_font_options_create()) {}
    ~Cache() {
        for (Entry& e : entries_)
            g_object_unref(e.layout);
        if (context_)
            g_object_unref(context_);
        cairo_font_options_destroy(surfaceOptions_);
        cairo_font_options_destroy(seenOptions_);
    }
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    PangoLayout* Get(cairo_t* cr, const LayoutSpec& spec) {
        UpdateContext(cr);
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return SameSpec(e.spec, spec); });
        if (it == entries_.end()) {
            if (entries_.size() == kKept) {
                g_object_unref(entries_.back().layout);
                entries_.pop_back();
            }
            entries_.push_front(Entry{spec, MakeLayout(context_, spec)});
        } else if (it != entries_.begin()) {
            entries_.splice(entries_.begin(), entries_, it);
        }
        return entries_.front().layout;
    }

private:
    // The context follows the drawing's transformation and its surface's font options (our
    // own rendering options, set once, take precedence over the drawing's). Pango would mark
    // every layout changed on each update even when nothing changed: update only on a change,
    // which lays the kept texts out again.
    void UpdateContext(cairo_t* cr) {
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        cairo_surface_get_font_options(cairo_get_target(cr), seenOptions_);
        if (context_ && SameMatrix(matrix, matrix_) &&
            cairo_font_options_equal(seenOptions_, surfaceOptions_))
            return;
        matrix_ = matrix;
        std::swap(seenOptions_, surfaceOptions_);
        if (context_) {
            pango_cairo_update_context(cr, context_);
            return;
        }
        context_ = pango_cairo_create_context(cr);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(context_, options);
        cairo_font_options_destroy(options);
    }
    static bool SameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b) {
        return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
    }

    static constexpr size_t kKept = 128;
    struct Entry {
        LayoutSpec spec;
        PangoLayout* layout;
    };
    PangoContext* context_ = nullptr;
    cairo_matrix_t matrix_{};
    cairo_font_options_t* surfaceOptions_;  // of the drawing the context was last updated for
    cairo_font_options_t* seenOptions_;     // scratch for the drawing at hand
    std::list<Entry> entries_;
};

}  // namespace

PangoLayout* KeptLayout(cairo_t* cr, const LayoutSpec& spec) {
    thread_local Cache cache;
    return cache.Get(cr, spec);
}

}  // namespace draw
