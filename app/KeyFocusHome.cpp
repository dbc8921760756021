/*
 * Hands the key focus to an invisible key-home window before a window holding the focus is hidden
 * or disabled.
 */
#include "app/KeyFocusHome.h"

// Outside its parent's area: shown, so that it can hold the focus, and never seen.
CKeyFocusHome::CKeyFocusHome(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxPoint(-8, -8), wxSize(1, 1), wxBORDER_NONE) {}

void HandKeyFocusHome(wxWindow* leaving) {
    wxWindow* focus = wxWindow::FindFocus();
    // Nothing is done unless the focus sits in the leaving window or one of its descendants.
    if (!leaving || !focus || !(focus == leaving || leaving->IsDescendant(focus)))
        return;
    // Nearest ancestor first: the first shown and enabled key home among any ancestor's children
    // gets the focus.
    for (wxWindow* ancestor = leaving->GetParent(); ancestor; ancestor = ancestor->GetParent()) {
        for (wxWindow* child : ancestor->GetChildren()) {
            auto* home = dynamic_cast<CKeyFocusHome*>(child);
            if (home && home->IsShownOnScreen() && home->IsEnabled()) {
                home->SetFocus();
                return;
            }
        }
        // The search stops at the top-level window, so the focus never moves to a key home in
        // another top-level window.
        if (ancestor->IsTopLevel())
            return;
    }
}
