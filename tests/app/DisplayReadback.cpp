#include "tests/app/DisplayReadback.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The channel's eight bits from a pixel, by the visual's mask.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    return static_cast<uint8_t>((pixel & mask) >> shift);
}

}  // namespace

Image32 ReadDisplay(int x, int y, int width, int height) {
    Image32 out;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return out;
    XSync(display, False);
    if (XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap)) {
        out = Image32(width, height);
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col) {
                const unsigned long p = XGetPixel(image, col, row);
                out.At(col, row) = MakePixel(Channel(p, image->red_mask), Channel(p, image->green_mask),
                                             Channel(p, image->blue_mask));
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return out;
}
