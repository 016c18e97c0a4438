// What stands on a test's X display: whether a top-level window carries a
// given title (a program's window, or its message box).
#pragma once
#include <cstring>

// Last of a test's includes: Xlib's macros (None, Bool) would rename the test
// library's own names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x_test {

// Errors of requests on a window that left the display between the tree's
// query and the read of its name: the window is gone, which is no fault.
inline int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// True while a top-level window of the display carries this title. A window
// may close while it is read (a box that goes with its program): Xlib's own
// handler would end the test's process on that error, and a display server
// the process started would then live on, holding the test's output open.
inline bool window_titled(Display* d, const char* title) {
  XSync(d, False);
  int (*before)(Display*, XErrorEvent*) = XSetErrorHandler(ignore_x_error);
  Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned n = 0;
  bool found = false;
  if (!XQueryTree(d, root, &root, &parent, &children, &n)) n = 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    // The name as the window has it (SDL stores it as UTF-8 text, which
    // XFetchName does not return).
    XTextProperty name{};
    if (XGetWMName(d, children[i], &name) && name.value) {
      found = name.nitems == std::strlen(title) && std::memcmp(name.value, title, name.nitems) == 0;
      XFree(name.value);
    }
  }
  if (children) XFree(children);
  // Every error of the reads comes back before the handler is put back.
  XSync(d, False);
  XSetErrorHandler(before);
  return found;
}

}  // namespace x_test
