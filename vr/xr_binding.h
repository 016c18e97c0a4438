// The OpenXR graphics binding of the current OpenGL context: the one piece of
// the headset start-up that differs between operating systems (Xlib and GLX
// here; a Windows build swaps this file for its Win32 binding).
#pragma once

// Fills the binding record (chained into the session's creation record) for
// the context current on this thread; null when it cannot be described.
const void* xr_graphics_binding();
