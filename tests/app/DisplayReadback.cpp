/*
 * Reads back what the X server holds, each call on its own Xlib connection that it opens and
 * closes before returning. ReadDisplay copies a rectangle of the root window into an Image32,
 * splitting each pixel into 8-bit channels by the image's colour masks. WindowAtoms and
 * SetWindowAtoms read and replace a window property that holds a list of atoms, naming it by its X
 * window id from XidOf. When there is no id or no connection, they return an empty list or do
 * nothing.
 */
#include "tests/app/DisplayReadback.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <wx/toplevel.h>

#include "app/GdkWindow.h"

namespace {

// The channel's eight bits from a pixel, by the visual's mask.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
    // A zero mask has no set bit, so the search for the shift below would never end.
    if (mask == 0)
        return 0;
    // The shift is the position of the mask's lowest set bit. For example, with mask 0xFF0000 and
    // pixel 0x123456 the shift is 16 and the result is 0x12.
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    return static_cast<uint8_t>((pixel & mask) >> shift);
}

// The X window of a top-level window; 0 before it has one.
unsigned long XidOf(const wxTopLevelWindow* window) {
    using Xid = unsigned long (*)(void*);
    // Fetched by name once per process. When the function is not found, every call returns 0
    // without asking GDK for the window.
    static const auto xidOf = reinterpret_cast<Xid>(GdkFunction("gdk_x11_window_get_xid"));
    void* w = xidOf ? GdkWindowOf(window) : nullptr;
    return w ? xidOf(w) : 0;
}

}  // namespace

Image32 ReadDisplay(int x, int y, int width, int height) {
    Image32 out;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return out;
    XSync(display, False);
    // A null image leaves `out` as a default Image32, which callers get back unchanged.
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

std::vector<std::string> WindowAtoms(const wxTopLevelWindow* window, const char* property) {
    std::vector<std::string> actions;
    const unsigned long xid = XidOf(window);
    Display* display = xid ? XOpenDisplay(nullptr) : nullptr;
    if (!display)
        return actions;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so at most 64 atoms are read and any further ones are
    // ignored. Anything other than format 32 gives an empty list.
    if (XGetWindowProperty(display, xid, XInternAtom(display, property, False), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        // With format 32, Xlib hands back each item as a long, the size of an Atom, so the items
        // are read in order.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            if (char* name = XGetAtomName(display, atoms[i])) {
                actions.emplace_back(name);
                XFree(name);
            }
        }
    }
    // Freed whenever Xlib returned data, even when the format check above rejected it.
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return actions;
}

void SetWindowAtoms(const wxTopLevelWindow* window, const char* property,
                    const std::vector<std::string>& atoms) {
    const unsigned long xid = XidOf(window);
    Display* display = xid ? XOpenDisplay(nullptr) : nullptr;
    if (!display)
        return;
    const Atom name = XInternAtom(display, property, False);
    if (atoms.empty()) {
        XDeleteProperty(display, xid, name);
    } else {
        std::vector<Atom> values;
        for (const std::string& atom : atoms)
            values.push_back(XInternAtom(display, atom.c_str(), False));
        XChangeProperty(display, xid, name, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values.data()),
                        static_cast<int>(values.size()));
    }
    XCloseDisplay(display);  // flushes the request
}
