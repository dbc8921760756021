#include "app/MaximiseBox.h"

#include <wx/toplevel.h>

#include "app/GdkWindow.h"

namespace {

// GDK's decoration bits (the window manager's Motif hints). With "all" set, the other bits
// name what to leave out; a window manager that reads them one by one wants them listed.
constexpr int kDecorAll = 1 << 0;
constexpr int kDecorBorder = 1 << 1;
constexpr int kDecorResizeHandle = 1 << 2;
constexpr int kDecorTitle = 1 << 3;
constexpr int kDecorMenu = 1 << 4;
constexpr int kDecorMinimise = 1 << 5;
constexpr int kDecorMaximise = 1 << 6;
constexpr int kDecorWithoutMaximise =
    kDecorBorder | kDecorResizeHandle | kDecorTitle | kDecorMenu | kDecorMinimise;
// And of what the window manager may do with the window.
constexpr int kFuncAll = 1 << 0;
constexpr int kFuncResize = 1 << 1;
constexpr int kFuncMove = 1 << 2;
constexpr int kFuncMinimise = 1 << 3;
constexpr int kFuncClose = 1 << 5;
constexpr int kFuncWithoutMaximise = kFuncResize | kFuncMove | kFuncMinimise | kFuncClose;

}  // namespace

bool ShowMaximiseBox(wxTopLevelWindow* window, bool show) {
    using SetBits = void (*)(void*, int);
    static const auto decorations = reinterpret_cast<SetBits>(GdkFunction("gdk_window_set_decorations"));
    static const auto functions = reinterpret_cast<SetBits>(GdkFunction("gdk_window_set_functions"));
    void* w = GdkWindowOf(window);
    if (!decorations || !functions || !w)
        return false;
    // Some window managers draw the box by the decorations, others by what the window allows.
    decorations(w, show ? kDecorAll : kDecorWithoutMaximise);
    functions(w, show ? kFuncAll : kFuncWithoutMaximise);
    return true;
}

bool MaximiseBoxShown(const wxTopLevelWindow* window) {
    using GetDecorations = int (*)(void*, int*);
    static const auto get = reinterpret_cast<GetDecorations>(GdkFunction("gdk_window_get_decorations"));
    void* w = GdkWindowOf(window);
    int decorations = 0;
    if (!get || !w || !get(w, &decorations))
        return true;  // nothing asked for: the window manager's own, the box among them
    return (decorations & kDecorAll) ? !(decorations & kDecorMaximise) : (decorations & kDecorMaximise) != 0;
}
