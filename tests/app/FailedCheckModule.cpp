// A GTK module for the viewer's process test: once the program's event loop runs, it fails a
// wx check, as a slip in a window would. GTK loads it at start-up when GTK_MODULES names it.
#include <glib.h>
#include <wx/debug.h>

namespace {

gboolean FailACheck(gpointer) {
    wxFAIL_MSG("a check failed on purpose");
    return G_SOURCE_REMOVE;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void gtk_module_init(int*, char***) {
    g_idle_add(FailACheck, nullptr);
}
