// The GDK window under a wx window, for the few window-system requests wx does not offer.
#pragma once

class wxWindow;

// GDK is loaded with wx's GTK; its functions are looked up rather than linked, so that the
// program needs no GTK development files to build. Null before the window is realised.
void* GdkWindowOf(const wxWindow* window);

// A GDK function by name, or null.
void* GdkFunction(const char* name);
