/*
 * Provides the finger loupe: a borderless popup that shows a copy of the screen area around a
 * point, put together from the views registered as sources, inside a dialog frame. Each source
 * supplies its screen rectangle and its rendered pixels, and the composer assembles whichever of
 * them fall in the requested area. Render is called at each paint and reads the popup's current
 * screen rectangle and m_ptLoupe.
 */
#include "app/FingerView.h"

#include <wx/dcclient.h>
#include <algorithm>

#include "app/DialogFrame.h"
#include "app/MainViewWindow.h"
#include "app/PictureWindow.h"
#include "app/WxImage.h"
#include "platform/draw/Blit.h"

CFingerView::CFingerView(wxWindow* parent) : wxPopupWindow(parent, wxBORDER_NONE) {
    SetSize(kWidth, kHeight);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CFingerView::OnPaint, this);
}

void CFingerView::AddSource(CPictureWindow* view) {
    m_composer.AddSource({[view] {
                              // Screen rectangle as left, top, right and bottom, with right and
                              // bottom exclusive.
                              const wxRect r = view->GetScreenRect();
                              return draw::Rect{r.x, r.y, r.x + r.width, r.y + r.height};
                          },
                          [view](int, int) { return view->Render(); }});
}

void CFingerView::AddSource(CMainViewWindow* view) {
    m_composer.AddSource({[view] {
                              // While a main view is not on screen, it reports an empty rectangle
                              // instead of its last position.
                              if (!view->IsShownOnScreen())
                                  return draw::Rect{};
                              const wxRect r = view->GetScreenRect();
                              return draw::Rect{r.x, r.y, r.x + r.width, r.y + r.height};
                          },
                          [view](int, int) { return view->Render(); }});
}

Image32 CFingerView::Render() {
    // Kept as the rectangle used for the most recent render.
    m_rcWindow = GetScreenRect();
    const int w = m_rcWindow.width;
    const int h = m_rcWindow.height;
    Image32 image(std::max(w, 0), std::max(h, 0), m_crBack);
    if (image.empty())
        return image;
    // (-1, -1) means there is no point yet, so only the background and the frame are drawn.
    if (m_ptLoupe != wxPoint(-1, -1)) {
        // The screen area of the window's size around the point, copied into the client
        // area inside the frame, which keeps as much of it as fits.
        const int left = m_ptLoupe.x - w / 2;
        const int top = m_ptLoupe.y - h / 2;
        const int f = kDialogFrameWidth;
        // The area starts half the window's size up and left of the point, and is 2*f narrower and
        // lower than the window, so it fits inside the frame. Example: window 200x150, point (500,
        // 400): left 400, top 325, size 200-2f by 150-2f.
        const Image32 area = m_composer.Compose({left, top, left + w - 2 * f, top + h - 2 * f}, m_crBack);
        draw::CopyRect(area, {0, 0, area.width(), area.height()}, image, {f, f});
    }
    DrawDialogFrame(image);
    return image;
}

void CFingerView::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const Image32 image = Render();
    if (!image.empty())
        PaintImage(dc, image);
}
