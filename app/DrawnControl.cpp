/*
 * Provides the common paint path for drawn controls: each paint renders the control into an
 * Image32 at its client size, on its parent's background, and copies that image to the window.
 * Each paint also reports whether it covered the whole client. Hiding or disabling a control first
 * hands the key focus to the nearest key home.
 */
#include "app/DrawnControl.h"

#include <wx/dcbuffer.h>

#include "app/KeyFocusHome.h"
#include "app/WxImage.h"

CDrawnControl::CDrawnControl(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : wxControl(parent, id, pos, size, style | wxBORDER_NONE | wxWANTS_CHARS) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);  // we paint every pixel: no erase, no flicker
    Bind(wxEVT_PAINT, &CDrawnControl::OnPaint, this);
    // Focus gained and lost both repaint, so a drawn focus mark follows the focus.
    Bind(wxEVT_SET_FOCUS, &CDrawnControl::OnFocusChange, this);
    Bind(wxEVT_KILL_FOCUS, &CDrawnControl::OnFocusChange, this);
}

bool CDrawnControl::Show(bool show) {
    // The focus must move before the control is hidden, while it can still be found in this
    // control.
    if (!show)
        HandKeyFocusHome(this);
    return wxControl::Show(show);
}

bool CDrawnControl::Enable(bool enable) {
    if (!enable)
        HandKeyFocusHome(this);
    return wxControl::Enable(enable);
}

uint32_t CDrawnControl::BackgroundPixel() const {
    // A control with no parent falls back to its own background colour.
    const wxColour c = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    return MakePixel(c.Red(), c.Green(), c.Blue());
}

Image32 CDrawnControl::Render() const {
    const wxSize size = GetClientSize();
    // A negative client size is treated as zero, and an empty image skips RenderInto.
    Image32 image(std::max(size.x, 0), std::max(size.y, 0), BackgroundPixel());
    if (!image.empty())
        RenderInto(image);
    return image;
}

void CDrawnControl::OnPaint(wxPaintEvent&) {
    // The paint DC is created even when nothing is drawn, as a paint handler requires.
    wxPaintDC dc(this);
    const Image32 image = Render();
    if (image.empty())
        return;
    PaintImage(dc, image);
    // The whole client counts as painted only when the update region contains the whole client
    // rectangle.
    Painted(GetUpdateRegion().Contains(wxRect(GetClientSize())) == wxInRegion);
}

void CDrawnControl::OnFocusChange(wxFocusEvent& event) {
    Refresh(false);
    // Skip lets the toolkit's own focus handling run as well.
    event.Skip();
}
