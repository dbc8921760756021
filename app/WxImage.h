// Conversions between our pixel buffers and wx images, at the widget edge only.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <optional>

#include "platform/Image.h"

wxImage ToWxImage(const Image32& image);
// Pixels whose alpha is below one half become `transparentKey` when given; the others are
// taken at full strength (the key colour is then never produced by an anti-aliased edge).
Image32 FromWxImage(const wxImage& image, std::optional<uint32_t> transparentKey = std::nullopt);
// Paints the image with its upper-left corner at (x, y) of the device context.
void PaintImage(wxDC& dc, const Image32& image, int x = 0, int y = 0);
wxColour ToWxColour(Colorref c);
Colorref FromWxColour(const wxColour& c);
