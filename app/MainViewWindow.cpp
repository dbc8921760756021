/*
 * Paints the core's view model into a borderless window at the client size. Until a model is
 * bound, or while the client area is empty, it clears to the parent's background instead. Double
 * clicks are forwarded through onDoubleClick with the window id.
 */
#include "app/MainViewWindow.h"

#include <wx/dcclient.h>

#include "app/KeyFocusHome.h"
#include "app/WxImage.h"
#include "app/core/CstmPictureCtrl.h"

CMainViewWindow::CMainViewWindow(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS) {
    // With wxBG_STYLE_PAINT nothing erases the background for us, so OnPaint must cover every
    // pixel itself, which is why the no-model branch clears explicitly.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CMainViewWindow::OnPaint, this);
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) {
        if (onDoubleClick)
            onDoubleClick(GetId());
    });
}

bool CMainViewWindow::Show(bool show) {
    if (!show)
        HandKeyFocusHome(this);
    return wxWindow::Show(show);
}

Image32 CMainViewWindow::Render() const {
    const wxSize s = GetClientSize();
    if (!m_pModel || s.x <= 0 || s.y <= 0)
        return {};
    return m_pModel->RenderClient(s.x, s.y);
}

void CMainViewWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize s = GetClientSize();
    if (!m_pModel || s.x <= 0 || s.y <= 0) {
        dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
        dc.Clear();
        return;
    }
    // The buffer itself at 1:1; only a scaled or magnified view is rendered into the scratch.
    PaintImage(dc, m_pModel->ClientImage(s.x, s.y, m_scratch));
}
