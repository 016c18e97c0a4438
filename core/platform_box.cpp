// The error box: its text broken into lines that fit a small screen, shown
// by a process of its own that a stop signal ends, and, when no box can be
// shown, one line that says why.
#include <SDL.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/env.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/stop_signals.h"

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
void why_no_box(char* out, size_t size, const char* sdl) {
  const char* x = vdl_env("DISPLAY");
  const char* wayland = vdl_env("WAYLAND_DISPLAY");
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

enum box_end : int {
  BOX_ANSWERED = 0,  // shown, and closed by the player
  BOX_FAILED = 1,    // no box could be shown
  BOX_STOPPED = 2,   // a stop signal came while it was up: closed by the program
};

constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP};

// In the box's process, which leads a process group of its own: a stop
// signal, or the end of the program (the parent-death signal), ends the whole
// group, this process and the one the window library draws the box in.
void end_box_group(int) { kill(0, SIGKILL); }

// The box's process: shows the box and answers "1", or "0" and the window
// library's reason, through the pipe. Never returns.
[[noreturn]] void box_process(pid_t program, int answer, const char* title, const char* lines) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = setpgid(0, 0) == 0 ? end_box_group : SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigset_t stops;
  sigemptyset(&stops);
  for (int s : kStops) {
    sigaction(s, &action, nullptr);
    sigaddset(&stops, s);
  }
  if (action.sa_handler == end_box_group) prctl(PR_SET_PDEATHSIG, SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
  // The program ended before the parent-death signal was asked for.
  if (getppid() != program) _exit(1);
  std::string reply = "1";
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, lines, nullptr) != 0)
    reply = std::string("0") + SDL_GetError();
  for (size_t at = 0; at < reply.size();) {
    const ssize_t n = write(answer, reply.data() + at, reply.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += size_t(n);
  }
  _exit(0);
}

// Shows the box in this process, when it cannot have one of its own: a stop
// signal then waits for the player.
box_end show_here(const char* title, const char* lines, std::string* error) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, lines, nullptr) == 0) return BOX_ANSWERED;
  *error = SDL_GetError();
  return BOX_FAILED;
}

// Shows the box in a process of its own and waits for it or for a stop
// signal, whichever comes first; a stop signal ends the box's process group.
// The window library's reason for a failure goes to `error`.
box_end show_box(const char* title, const char* lines, std::string* error) {
  int answer[2];
  if (pipe2(answer, O_CLOEXEC) != 0) return show_here(title, lines, error);
  // The stop signals wait until the box's process has put its own handlers
  // in place; what the console holds is written before it is copied.
  sigset_t stops, before;
  sigemptyset(&stops);
  for (int s : kStops) sigaddset(&stops, s);
  pthread_sigmask(SIG_BLOCK, &stops, &before);
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t program = getpid();
  const pid_t pid = fork();
  if (pid == 0) box_process(program, answer[1], title, lines);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  close(answer[1]);
  if (pid < 0) {
    close(answer[0]);
    return show_here(title, lines, error);
  }
  setpgid(pid, pid);
  fcntl(answer[0], F_SETFL, O_NONBLOCK);
  std::string reply;
  bool stopped = false;
  // The wait looks a few times a second at the mark of a stop signal and at
  // the box's process itself: the drawing process holds the pipe too, and
  // may outlive the box's process when that is ended from outside.
  for (bool ended = false; !ended;) {
    if (vdl_signal_caught()) {
      stopped = true;
      break;
    }
    pollfd p = {answer[0], POLLIN, 0};
    if (poll(&p, 1, 250) < 0 && errno != EINTR) break;
    siginfo_t info;
    info.si_pid = 0;
    const int looked = waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    ended = (looked != 0 && errno != EINTR) || info.si_pid == pid;
    for (;;) {
      char buf[256];
      const ssize_t n = read(answer[0], buf, sizeof buf);
      if (n > 0) {
        reply.append(buf, size_t(n));
        continue;
      }
      if (n == 0) ended = true;  // every holder of the pipe has ended
      if (n == 0 || errno != EINTR) break;
    }
  }
  close(answer[0]);
  // The box's process group goes: on a stop signal, and when a drawing
  // process outlived the box's process. The box's process is not waited for
  // yet, so its number still names this group.
  if (kill(-pid, SIGKILL) != 0 && stopped) kill(pid, SIGKILL);
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (stopped) return BOX_STOPPED;
  if (reply == "1") return BOX_ANSWERED;
  *error = reply.empty() ? "" : reply.substr(1);
  return BOX_FAILED;
}

// A stop signal came while the box was up or before it was shown: what the
// box says goes to the console and, when the log is a file of its own, to
// the log.
void tell_box_stopped(const char* text, bool was_up) {
  const char* name = vdl_signal_name(vdl_signal_caught());
  const char* when = was_up ? "while a message box was up" : "before a message box was shown";
  const char* box = was_up ? "the box is closed" : "no box is shown";
  std::printf("%s came %s: %s. The box says:\n%s\n", name, when, box, text);
  std::fflush(stdout);
  if (!vdl_log_name()[0]) return;
  // One log line: each run of line breaks becomes one blank.
  std::string line;
  for (const char* p = text; *p; ++p)
    if (*p != '\n')
      line += *p;
    else if (p[1] != '\n')
      line += ' ';
  vdl_log("[VDL] %s came %s: %s; the box says: %s\n", name, when, box, line.c_str());
}

}  // namespace

int plat_error_box(const char* title, const char* text) {
  if (box_failed) return 0;
  // The program is ending: a box would hold it until the player closes it.
  if (vdl_signal_caught()) {
    tell_box_stopped(text, false);
    return 0;
  }
  const std::string lines = plat_box_lines(text, PLAT_BOX_COLUMNS);
  std::string error;
  const box_end end = show_box(title, lines.c_str(), &error);
  if (end == BOX_ANSWERED) return 1;
  if (end == BOX_STOPPED) {
    tell_box_stopped(text, true);
    return 2;
  }
  box_failed = true;
  // The text is on the console already; the log, when it is a file of its
  // own, gets the line too (while the log is the console, the console line
  // is the log's).
  char why[400];
  why_no_box(why, sizeof why, error.c_str());
  std::printf("(No message box could be shown: %s.)\n", why);
  std::fflush(stdout);
  if (vdl_log_name()[0]) vdl_log("[VDL] no message box could be shown: %s\n", why);
  return 0;
}
