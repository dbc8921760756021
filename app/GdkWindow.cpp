/*
 * Finds GTK and GDK functions at run time in the libraries already loaded into the process, and
 * uses one of them to get the GDK window under a wx window.
 */
#include "app/GdkWindow.h"

#include <dlfcn.h>
#include <wx/window.h>

void* GdkFunction(const char* name) {
    // RTLD_DEFAULT searches every object already loaded, so nothing new is opened; the result is
    // null when no loaded object has the name.
    return dlsym(RTLD_DEFAULT, name);
}

void* GdkWindowOf(const wxWindow* window) {
    using WidgetWindow = void* (*)(void*);
    // Looked up once, on the first call, and then cached.
    static const auto gdkWindow = reinterpret_cast<WidgetWindow>(GdkFunction("gtk_widget_get_window"));
    void* widget = window ? window->GetHandle() : nullptr;
    // Null when the lookup failed, when there is no window, or when the window has no native
    // widget yet.
    return gdkWindow && widget ? gdkWindow(widget) : nullptr;
}
