/*
 * Gives the core dialog id-based access to the main window's controls. Each call looks the id up
 * in the control map and then acts according to the control's kind (custom button, colour label,
 * check box or bitmap button). Ids that are unknown, or that belong to a control of another kind,
 * are ignored. Face pictures are loaded once per id and size and cached.
 */
#include "app/MainControlsWx.h"

#include "app/ColorLabel.h"
#include "app/CstmBitmapButton.h"
#include "app/CstmButton.h"
#include "app/IconLoader.h"

wxWindow* CMainControlsWx::Find(int id) const {
    const auto it = m_controls.find(id);
    // Null for an id that has no control, which every setter below treats as nothing to do.
    return it == m_controls.end() ? nullptr : it->second;
}

CCstmButton* CMainControlsWx::Button(int id) const {
    // Null for a control that is not a CCstmButton.
    return dynamic_cast<CCstmButton*>(Find(id));
}

void CMainControlsWx::MoveControl(int id, const draw::Rect& rect) {
    if (wxWindow* w = Find(id)) {
        w->SetSize(rect.left, rect.top, rect.Width(), rect.Height());
        w->Refresh(false);
    }
}

void CMainControlsWx::SetResultLabelFont(int id, bool large) {
    if (auto* label = dynamic_cast<CColorLabel*>(Find(id)))
        label->SetFont(draw::FontFor(large ? draw::FontRole::ResultLabel12 : draw::FontRole::ResultLabel10));
}

void CMainControlsWx::ShowControl(int id, bool show) {
    if (wxWindow* w = Find(id))
        w->Show(show);
}

void CMainControlsWx::EnableControl(int id, bool enable) {
    if (CCstmButton* b = Button(id)) {
        // Custom buttons keep their enabled state themselves and are repainted; other controls use
        // the toolkit's Enable, which for drawn controls also hands the focus away.
        b->EnableButton(enable);
        b->Refresh(false);
    } else if (wxWindow* w = Find(id)) {
        w->Enable(enable);
    }
}

void CMainControlsWx::SetControlText(int id, const std::string& text) {
    // Buttons take the text as a caption and labels as their text; other control kinds ignore it.
    if (CCstmButton* b = Button(id)) {
        b->SetCaption(text);
    } else if (auto* label = dynamic_cast<CColorLabel*>(Find(id))) {
        label->SetText(text);
    }
}

void CMainControlsWx::SetButtonState(int id, int state) {
    if (CCstmButton* b = Button(id)) {
        // Repaints only when the state changes.
        if (b->m_nState != state) {
            b->m_nState = state;
            b->Refresh(false);
        }
    }
}

void CMainControlsWx::SetChecked(int id, bool checked) {
    if (auto* c = dynamic_cast<CCstmCheckBox*>(Find(id))) {
        c->m_bChecked = checked;
        c->Refresh(false);
    }
}

void CMainControlsWx::SetFaces(int id, const maindlg::ButtonFaces& faces) {
    auto* b = dynamic_cast<CCstmBitmapButton*>(Find(id));
    if (!b)
        return;
    // The button takes the size of its picture; the pictures are drawn at that size.
    const wxSize size = b->GetSize();
    // A picture id of 0 means that face has none and gets an empty image.
    auto load = [&](int picture) { return picture ? Picture(picture, size.x, size.y) : Image32{}; };
    b->m_bPictureIsFace = true;
    b->SetPicture(load(faces.normal));
    b->SetFacePictures(load(faces.pressed), load(faces.focused), load(faces.disabled));
}

const Image32& CMainControlsWx::Picture(int pictureId, int width, int height) {
    // One cache entry per id and size, so the same picture at two sizes is loaded twice, once for
    // each size.
    const auto key = std::make_tuple(pictureId, width, height);
    auto it = m_pictures.find(key);
    if (it == m_pictures.end())
        it = m_pictures.emplace(key, LoadIcon(pictureId, width, height)).first;
    return it->second;
}

void CMainControlsWx::RepaintControl(int id, bool erase) {
    wxWindow* w = Find(id);
    if (!w)
        return;
    // A label already showing what it would paint has nothing to repaint: the counter is set
    // to the same text at every live frame.
    if (auto* label = dynamic_cast<CColorLabel*>(w); label && label->ShowsCurrentLook())
        return;
    // Update paints at once instead of waiting for the event loop.
    w->Refresh(erase);
    w->Update();
}

void CMainControlsWx::SetFocusTo(int id) {
    // A hidden or disabled control is not given the focus.
    if (wxWindow* w = Find(id); w && w->IsShownOnScreen() && w->IsEnabled())
        w->SetFocus();
}

int CMainControlsWx::GetFocusedControl() const {
    const wxWindow* focus = wxWindow::FindFocus();
    // 0 means no control in the map holds the focus, or nothing does.
    if (!focus)
        return 0;
    // A linear scan: the map is keyed by id, not by window.
    for (const auto& [id, window] : m_controls) {
        if (window == focus)
            return id;
    }
    return 0;
}
