// What the X server holds, read on a connection of our own: the pixels of a rectangle of the
// screen (what is on the display now, never a picture a toolkit kept from before), and what a
// window manager says of a window, which a test without one may say in its place.
#pragma once

#include <string>
#include <vector>

#include "platform/Image.h"

class wxTopLevelWindow;

Image32 ReadDisplay(int x, int y, int width, int height);

// A list of atoms the window manager keeps on the window, by name: "_NET_WM_STATE" (with
// "_NET_WM_STATE_ABOVE" and so on) or "_NET_WM_ALLOWED_ACTIONS". Empty when there is none.
std::vector<std::string> WindowAtoms(const wxTopLevelWindow* window, const char* property);

// Says what a window manager would, where none runs: sets the property's list of atoms on the
// window (an empty list removes it). The toolkit reads it as the window manager's word.
void SetWindowAtoms(const wxTopLevelWindow* window, const char* property,
                    const std::vector<std::string>& atoms);
