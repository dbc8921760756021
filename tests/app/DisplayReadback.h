// The pixels the X server holds for a rectangle of the screen, read on a connection of our
// own: what is on the display now, never a picture a toolkit kept from before.
#pragma once

#include "platform/Image.h"

Image32 ReadDisplay(int x, int y, int width, int height);
