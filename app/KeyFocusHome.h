// Where the key focus goes when the window holding it is hidden or disabled. GTK then leaves
// the top-level window with no focused widget, and no key reaches the window's key routing
// until a click. A window of ours that is about to go hands the focus to the key home first:
// a window that is never hidden, shows nothing, and whose keys travel up to the top-level
// window's key hook like those of any other child.
#pragma once

#include <wx/window.h>

class CKeyFocusHome : public wxWindow {
public:
    explicit CKeyFocusHome(wxWindow* parent);
};

// When `leaving` or a window inside it holds the focus, the focus moves to the nearest key
// home among the children of its ancestors; without one it stays where it is.
void HandKeyFocusHome(wxWindow* leaving);
