/*
 * Moves pixels between Image32 words, read with PixelR/G/B and built with MakePixel, and wxImage's
 * separate RGB and alpha planes. It also paints an Image32 onto a device context. Under GTK 3,
 * painting hands the buffer straight to cairo; otherwise it copies through a wxImage and a
 * wxBitmap.
 */
#include "app/WxImage.h"

#ifdef __WXGTK3__
#include <cairo.h>
#endif

wxImage ToWxImage(const Image32& image) {
    // false skips clearing the new image, since the loop writes every pixel.
    wxImage out(image.width(), image.height(), false);
    unsigned char* rgb = out.GetData();
    for (size_t i = 0; i < image.size(); ++i) {
        const uint32_t p = image.data()[i];
        rgb[3 * i] = PixelR(p);
        rgb[3 * i + 1] = PixelG(p);
        rgb[3 * i + 2] = PixelB(p);
    }
    return out;
}

Image32 FromWxImage(const wxImage& image, std::optional<uint32_t> transparentKey) {
    Image32 out(image.GetWidth(), image.GetHeight());
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    for (size_t i = 0; i < out.size(); ++i) {
        uint8_t r = rgb[3 * i];
        uint8_t g = rgb[3 * i + 1];
        uint8_t b = rgb[3 * i + 2];
        // With a key, alpha below 128 becomes the key colour; alpha of 128 or more keeps the
        // colour unscaled.
        if (alpha && transparentKey && alpha[i] < 128) {
            out.data()[i] = *transparentKey;
            continue;
        }
        if (alpha && !transparentKey) {  // over black
            // Without a key, each channel is scaled by alpha over black: r = 200 with alpha 128
            // gives 200 * 128 / 255 = 100.
            r = static_cast<uint8_t>(r * alpha[i] / 255);
            g = static_cast<uint8_t>(g * alpha[i] / 255);
            b = static_cast<uint8_t>(b * alpha[i] / 255);
        }
        out.data()[i] = MakePixel(r, g, b);
    }
    return out;
}

void PaintImage(wxDC& dc, const Image32& image, int x, int y) {
    if (image.empty())
        return;
#ifdef __WXGTK3__
    // GTK 3 paints through cairo, whose RGB24 pixel is our 0x00RRGGBB word with rows of width
    // times four bytes: the buffer is the source as it stands, without a copy or conversion.
    if (auto* cr = static_cast<cairo_t*>(dc.GetHandle())) {
        // The surface wraps the image's own memory, with a stride of width * 4 bytes.
        cairo_surface_t* source = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.data())), CAIRO_FORMAT_RGB24,
            image.width(), image.height(), image.width() * 4);
        cairo_save(cr);
        cairo_set_source_surface(cr, source, x, y);
        cairo_rectangle(cr, x, y, image.width(), image.height());
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_surface_finish(source);  // nothing reads the buffer after this
        cairo_surface_destroy(source);
        return;
    }
#endif
    // Used when there is no cairo context: copies the pixels into a wxImage, then into a bitmap.
    dc.DrawBitmap(wxBitmap(ToWxImage(image)), x, y);
}

wxColour ToWxColour(Colorref c) {
    return wxColour(c.r(), c.g(), c.b());
}
Colorref FromWxColour(const wxColour& c) {
    return Colorref::FromRgb(c.Red(), c.Green(), c.Blue());
}
