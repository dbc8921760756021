// The maximise box of a top-level window's title bar, as the window manager draws it. Taking
// it away leaves the window's size and state as they are: a maximised window stays maximised.
#pragma once

class wxTopLevelWindow;

// Asks the window manager to draw the title bar with or without the maximise (and restore)
// box. False when the window has no window-system window yet or GDK is not at hand.
bool ShowMaximiseBox(wxTopLevelWindow* window, bool show);

// Whether the decorations the window asks for include the maximise box.
bool MaximiseBoxShown(const wxTopLevelWindow* window);
