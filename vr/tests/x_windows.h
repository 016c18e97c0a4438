// What stands on a test's X display: whether a top-level window carries a
// given title (a program's window, or its message box).
#pragma once
#include <cstring>

// Last of a test's includes: Xlib's macros (None, Bool) would rename the test
// library's own names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x_test {

// True while a top-level window of the display carries this title.
inline bool window_titled(Display* d, const char* title) {
  Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &n)) return false;
  bool found = false;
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
  return found;
}

}  // namespace x_test
