// The error box: its text broken into lines that fit a small screen, and,
// when no box can be shown, one line that says why.
#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/env.h"
#include "core/log.h"
#include "core/platform.h"

std::string plat_box_lines(const char* text, size_t columns) {
  std::string out;
  if (columns < 2) columns = 2;
  for (const char* p = text;;) {
    const char* end = std::strchr(p, '\n');
    const std::string_view line(p, end ? size_t(end - p) : std::strlen(p));
    size_t start = 0;
    while (line.size() - start > columns) {
      // The last blank that ends a line of at most `columns` characters
      // becomes the line break.
      const size_t blank = line.rfind(' ', start + columns);
      if (blank != std::string_view::npos && blank > start) {
        out.append(line.substr(start, blank - start));
        out += '\n';
        start = blank + 1;
        continue;
      }
      // A word longer than a line (a path): broken after its last '/' in the
      // line when that keeps at least half a line, else at the line's end,
      // never inside a character of several bytes.
      size_t piece = columns;
      const size_t slash = line.rfind('/', start + columns - 1);
      if (slash != std::string_view::npos && slash >= start && slash + 1 - start >= columns / 2)
        piece = slash + 1 - start;
      else
        while (piece > 1 && (static_cast<unsigned char>(line[start + piece]) & 0xC0) == 0x80) --piece;
      out.append(line.substr(start, piece));
      out += '\n';
      start += piece;
    }
    out.append(line.substr(start));
    if (!end) break;
    out += '\n';
    p = end + 1;
  }
  return out;
}

namespace {

// Once a box could not be shown, none can be in this run (the display does
// not come back): later boxes are neither tried nor said again.
bool box_failed;

// Why no box came. The window library shows its box on X, after trying the
// dialog helper on Wayland; it draws the X box in a child process whose
// error text is lost, so that its last error names the helper whatever
// stopped the X box. The display is asked here instead.
void why_no_box(char* out, size_t size) {
  const char* x = vdl_env("DISPLAY");
  const char* wayland = vdl_env("WAYLAND_DISPLAY");
  const char* sdl = SDL_GetError();
  if (!x || !*x) {
    if (wayland && *wayland)
      std::snprintf(out, size,
                    "no X display could be opened (DISPLAY is not set), and on Wayland the box needs the zenity "
                    "dialog helper (%s)",
                    sdl && *sdl ? sdl : "no reason given");
    else
      std::snprintf(out, size, "no display could be opened (DISPLAY is not set)");
    return;
  }
  if (Display* d = XOpenDisplay(nullptr)) {
    // The window library's box asks the server for a 12-point medium
    // upright font of any family and set.
    int fonts = 0;
    if (char** names = XListFonts(d, "-*-*-medium-r-normal--*-120-*-*-*-*-*-*", 1, &fonts)) XFreeFontNames(names);
    XCloseDisplay(d);
    if (fonts == 0)
      std::snprintf(out, size,
                    "the display %s is open, but it has none of the X core fonts that the window library draws its "
                    "box with (xfonts-base)",
                    x);
    else
      std::snprintf(out, size,
                    "the display %s is open and has the X core fonts, but the window library's box ended without "
                    "an answer (the process that draws it was ended)",
                    x);
    return;
  }
  std::snprintf(out, size, "no display could be opened (DISPLAY is \"%s\": no X server there lets the program in)", x);
}

}  // namespace

int plat_error_box(const char* title, const char* text) {
  if (box_failed) return 0;
  const std::string lines = plat_box_lines(text, PLAT_BOX_COLUMNS);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, lines.c_str(), nullptr) == 0) return 1;
  box_failed = true;
  // The text is on the console already; the log, when it is a file of its
  // own, gets the line too (while the log is the console, the console line
  // is the log's).
  char why[400];
  why_no_box(why, sizeof why);
  std::printf("(No message box could be shown: %s.)\n", why);
  std::fflush(stdout);
  if (vdl_log_name()[0]) vdl_log("[VDL] no message box could be shown: %s\n", why);
  return 0;
}
