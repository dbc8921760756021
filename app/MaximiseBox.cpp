#include "app/MaximiseBox.h"

#include <dlfcn.h>
#include <wx/toplevel.h>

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

// GDK is loaded with wx's GTK; its functions are looked up rather than linked, so that the
// program needs no GTK development files to build.
void* GdkWindowOf(const wxTopLevelWindow* window) {
    using WidgetWindow = void* (*)(void*);
    static const auto gdkWindow =
        reinterpret_cast<WidgetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    void* widget = window ? window->GetHandle() : nullptr;
    return gdkWindow && widget ? gdkWindow(widget) : nullptr;
}

}  // namespace

bool ShowMaximiseBox(wxTopLevelWindow* window, bool show) {
    using SetBits = void (*)(void*, int);
    static const auto decorations =
        reinterpret_cast<SetBits>(dlsym(RTLD_DEFAULT, "gdk_window_set_decorations"));
    static const auto functions = reinterpret_cast<SetBits>(dlsym(RTLD_DEFAULT, "gdk_window_set_functions"));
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
    static const auto get =
        reinterpret_cast<GetDecorations>(dlsym(RTLD_DEFAULT, "gdk_window_get_decorations"));
    void* w = GdkWindowOf(window);
    int decorations = 0;
    if (!get || !w || !get(w, &decorations))
        return true;  // nothing asked for: the window manager's own, the box among them
    return (decorations & kDecorAll) ? !(decorations & kDecorMaximise) : (decorations & kDecorMaximise) != 0;
}
