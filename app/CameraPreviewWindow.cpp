/*
 * Shows a camera's newest picture in a small window and keeps that window floating over the main
 * window. CCameraPreviewWindow polls the camera on a UI timer, turns each new bottom-up BGR sample
 * into a top-down RGB image scaled to its client size, and paints it as a bitmap.
 * CCameraPreviewHost owns a borderless frame that floats on the main window and holds one preview
 * window. It places the frame in screen coordinates derived from a client-relative placement and
 * clamps it to the display's work area. A second timer re-places the frame whenever the main
 * window's screen origin has changed since the last placement. DestroyPreview removes the picture
 * window before its frame, so the polling timer stops before the camera does.
 */
#include "app/CameraPreviewWindow.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <algorithm>

#include "app/WxImage.h"

CCameraPreviewWindow::CCameraPreviewWindow(wxWindow* parent, const camera::ICamera& camera,
                                           const recorder::PreviewPlacement& place)
    : wxWindow(parent, wxID_ANY, wxPoint(place.x, place.y), wxSize(place.width, place.height),
               wxBORDER_NONE | wxCLIP_SIBLINGS),
      m_camera(camera),
      m_timer(this) {
    // The paint handler covers every pixel, so no erase runs first and the picture does not
    // flicker between frames.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_TIMER, &CCameraPreviewWindow::OnTimer, this);
    Bind(wxEVT_PAINT, &CCameraPreviewWindow::OnPaint, this);
    // Puts the window above its siblings in the parent.
    Raise();
    // Polling starts at once; each tick reads the latest sample, and a sample whose sequence has
    // not changed is skipped.
    m_timer.Start(kRefreshMs);
}

CCameraPreviewWindow::~CCameraPreviewWindow() {
    // Stops the ticks before the camera reference and the buffers go away.
    m_timer.Stop();
}

void CCameraPreviewWindow::OnTimer(wxTimerEvent&) {
    // A hidden or covered-off window does no copying or scaling.
    if (!IsShownOnScreen())
        return;
    // The sequence of the sample already shown: LatestSample writes into m_sample, so a returned
    // sample with the same sequence is the picture already on screen and is not converted again.
    const uint64_t before = m_sample.sequence;
    if (!m_camera.LatestSample(m_sample) || m_sample.sequence == before || m_sample.width <= 0 ||
        m_sample.height <= 0)
        return;
    // Bottom-up BGR to a top-down RGB image, then to the box's size.
    wxImage image(m_sample.width, m_sample.height, false);
    unsigned char* out = image.GetData();
    // Bytes per source row, with no padding: a 640-wide sample gives 1920. The loop expects bgr to
    // hold height rows of that length.
    const size_t stride = static_cast<size_t>(m_sample.width) * 3;
    for (int y = 0; y < m_sample.height; ++y) {
        // Output row y reads source row height-1-y: with height 480, output row 0 comes from
        // source row 479. This undoes the bottom-up order.
        const uint8_t* row = m_sample.bgr.data() + static_cast<size_t>(m_sample.height - 1 - y) * stride;
        for (int x = 0; x < m_sample.width; ++x, out += 3, row += 3) {
            // Bytes are swapped from B,G,R to R,G,B.
            out[0] = row[2];
            out[1] = row[1];
            out[2] = row[0];
        }
    }
    const wxSize size = GetClientSize();
    // With no client size yet, the image keeps the sample's size.
    if (size.x > 0 && size.y > 0)
        image.Rescale(size.x, size.y, wxIMAGE_QUALITY_BILINEAR);
    // The wxImage is kept for Render, and the bitmap is kept for painting.
    m_image = image;
    m_bitmap = wxBitmap(image);
    // Repaints without an erase, which goes to OnPaint.
    Refresh(false);
}

Image32 CCameraPreviewWindow::Render() const {
    // Before the first picture: an image of the client's size filled with zero pixels.
    if (!m_image.IsOk()) {
        const wxSize size = GetClientSize();
        return Image32(size.x, size.y, 0);
    }
    return FromWxImage(m_image);
}

void CCameraPreviewWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (m_bitmap.IsOk()) {
        // m_nPainted counts every paint that drew a bitmap, including repaints of the same
        // picture.
        dc.DrawBitmap(m_bitmap, 0, 0);
        ++m_nPainted;
    } else {
        // Until a picture arrives, the window is painted black.
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
    }
}

CCameraPreviewHost::CCameraPreviewHost(wxWindow* client) : m_pClient(client) {
    // The timer has no owner, so its events go to the timer itself; it runs only between
    // CreatePreview and DestroyPreview.
    m_followTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { FollowClient(); });
}

CCameraPreviewHost::~CCameraPreviewHost() {
    // Removes any preview still open, picture window first.
    DestroyPreview();
}

void CCameraPreviewHost::FollowClient() {
    // Re-places the preview only when the main window's screen origin differs from the one the
    // last placement used. PlacePreview then records the new origin, so an unmoved window causes
    // no resize.
    if (m_pFloat && m_pFloat->IsShown() && m_pClient->GetScreenPosition() != m_placedAtOrigin)
        PlacePreview(m_placement);
}

wxRect CCameraPreviewHost::ScreenRectFor(const wxRect& inClient, const wxPoint& clientOrigin,
                                         const wxRect& workArea) {
    // The client-relative box moved to screen coordinates, then clamped so it stays inside the
    // work area. Example: work area x 0, width 1920 (GetRight 1919), box width 240 at x 1800:
    // min(1800, 1680) = 1680, and max(0, 1680) = 1680. A box wider than the work area gets its
    // left edge at the work area's left.
    wxRect r(clientOrigin + inClient.GetPosition(), inClient.GetSize());
    r.x = std::max(workArea.x, std::min(r.x, workArea.GetRight() + 1 - r.width));
    r.y = std::max(workArea.y, std::min(r.y, workArea.GetBottom() + 1 - r.height));
    return r;
}

void CCameraPreviewHost::CreatePreview(const camera::ICamera& camera,
                                       const recorder::PreviewPlacement& placement) {
    // Only one preview at a time: any earlier frame and window are removed first.
    DestroyPreview();
    // Owned by the main window: above it only, no taskbar entry, gone with it.
    auto* frame =
        new wxFrame(wxGetTopLevelParent(m_pClient), wxID_ANY, wxEmptyString, wxDefaultPosition,
                    wxSize(placement.width, placement.height),
                    wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW | wxBORDER_NONE);
    // m_pFloat is a weak reference: if the frame is destroyed with its owner, it becomes null and
    // every host method turns into a no-op.
    m_pFloat = frame;
    // The picture window fills the frame from its top-left corner.
    m_pWindow = new CCameraPreviewWindow(frame, camera, {0, 0, placement.width, placement.height});
    // A click on the picture hands the keys back to the main window (SPACE, F, REC keys).
    m_pWindow->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
        if (wxTopLevelWindow* owner = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(m_pClient)))
            owner->Raise();
    });
    // Placed before it is shown, so it appears where it belongs.
    PlacePreview(placement);
    // Showing it does not take the focus away from the main window.
    frame->ShowWithoutActivating();
    m_followTimer.Start(kFollowMs);
}

void CCameraPreviewHost::PlacePreview(const recorder::PreviewPlacement& placement) {
    if (!m_pFloat || !m_pWindow)
        return;
    // A client on no known display is placed against display 0's work area.
    const int display = wxDisplay::GetFromWindow(m_pClient);
    const wxRect work =
        wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    m_placement = placement;
    // The origin saved here is what FollowClient compares against.
    m_placedAtOrigin = m_pClient->GetScreenPosition();
    const wxRect r = ScreenRectFor(wxRect(placement.x, placement.y, placement.width, placement.height),
                                   m_placedAtOrigin, work);
    m_pFloat->SetSize(r);
    // The frame may have been moved by the clamping, but not resized, so the picture window keeps
    // the box's size.
    m_pWindow->SetSize(0, 0, r.width, r.height);
}

wxRect CCameraPreviewHost::RectInClient() const {
    if (!m_pFloat || !m_pWindow)
        return {};
    // Both origins as the display has them: the frame's own position is the one last asked for,
    // which the window manager may not have made yet.
    return wxRect(m_pWindow->GetScreenPosition() - m_pClient->GetScreenPosition(), m_pWindow->GetSize());
}

void CCameraPreviewHost::ShowPreview(bool show) {
    // Before CreatePreview, or after the frame has gone, nothing happens.
    if (!m_pFloat)
        return;
    if (show)
        m_pFloat->ShowWithoutActivating();
    else
        m_pFloat->Hide();
}

void CCameraPreviewHost::DestroyPreview() {
    // Stopped first, so no follow tick places a frame that is being destroyed.
    m_followTimer.Stop();
    // The picture window goes now, not with the frame's deferred delete: its timer reads a
    // camera that is stopped right after this.
    if (m_pFloat && m_pWindow)
        m_pWindow->Destroy();
    // Cleared in every case: once the frame is gone, its child window has gone with it.
    m_pWindow = nullptr;
    if (m_pFloat) {
        m_pFloat->Destroy();
        m_pFloat = nullptr;
    }
}
