// An image view window of the main window: paints what the core's view model renders for
// the client size. The model belongs to the core and is bound after the core exists; until
// then the window paints its background. Double clicks go to the owner.
#pragma once

#include <wx/window.h>

#include <functional>

#include "platform/Image.h"

class CCstmPictureCtrl;

class CMainViewWindow : public wxWindow {
public:
    CMainViewWindow(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size);

    void BindModel(const CCstmPictureCtrl* model) { m_pModel = model; }
    // Exactly what the window shows now; empty before a model is bound.
    Image32 Render() const;
    std::function<void(int id)> onDoubleClick;
    // A click gives the view the focus; hidden, it hands it to the window's key home.
    bool Show(bool show = true) override;

private:
    void OnPaint(wxPaintEvent& event);
    const CCstmPictureCtrl* m_pModel = nullptr;
    Image32 m_scratch;  // the client's picture when it is not the back buffer itself
};
