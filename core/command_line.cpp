// The process entry's argument handling: options become environment
// settings, the log is rotated, and the start-up failure box is shown when
// bringing the system up fails.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <string>

#include "core/env.h"
#include "core/file_lock.h"
#include "core/log.h"
#include "core/option_checks.h"
#include "core/platform.h"
#include "core/startup.h"
#include "core/stop_signals.h"
#include "rom/romzip.h"
#include "vr/front_end.h"

int eng_args_strip(int argc, char** argv) {
  const char* old = vdl_env("ENG_SET");
  std::string acc = old ? old : "";
  bool any = false;
  int n = 1;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* value = nullptr;
    if (std::strcmp(a, "--set") == 0 && i + 1 < argc) {
      value = argv[++i];
    } else if (std::strncmp(a, "--set=", 6) == 0) {
      value = a + 6;
    } else {
      argv[n++] = argv[i];
      continue;
    }
    if (std::strchr(value, '=')) {
      any = true;
      const size_t len = std::strlen(value);
      if (acc.size() + len + 2 <= 8191) {
        if (!acc.empty()) acc += '\n';
        acc += value;
      }
    } else {
      vdl_log("[SET] ignored \"%s\": use --set KEY=VALUE\n", value);
    }
  }
  if (any) vdl_setenv("ENG_SET", acc.c_str());
  argv[n] = nullptr;
  return n;
}

namespace {

// The log of the copy that starts becomes its previous log. Each copy
// rotates its own ("vdl_2.log" to "vdl-previous_2.log"), so that a second
// copy started beside the first leaves the first one's logs alone; with a
// bad copy number nothing is rotated (start-up refuses it).
void rotate_log(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--instance") == 0) vdl_setenv("VDL_INSTANCE", argv[i + 1]);
  char unused[8];
  if (!opt_check_instance(vdl_env("VDL_INSTANCE"), unused, sizeof unused)) return;
  char log[64], previous[64];
  std::snprintf(log, sizeof log, "vdl%s.log", vdl_instance());
  std::snprintf(previous, sizeof previous, "vdl-previous%s.log", vdl_instance());
  // The log of a copy that is still running stays where it is: that copy
  // writes into it, and this one is told so when it opens its log. Two
  // copies started at once move the earlier run's log only once.
  vdl_file_rotate(log, previous);
}

}  // namespace

int vdl_main(int argc, char** argv) {
  // The help text alone: nothing is started, and no file is written. Text
  // that could not be written all (a full disk, a standard output closed at
  // start) ends the run with the cause on the error stream, under the word
  // that asked for it, instead of a silent success.
  if (const int asked = opt_help_asked(argc, argv)) {
    const char* word = argv[asked];
    if (vdl_std_stream_closed(1)) {
      std::fprintf(stderr,
                   "%s: the help text could not be written to standard output: it was closed when the program "
                   "started (%s).\n",
                   word, std::strerror(EBADF));
      return EXIT_STARTUP;
    }
    std::string help(opt_help_text(nullptr, 0) + 1, '\0');
    opt_help_text(help.data(), help.size());
    errno = 0;
    std::fputs(help.c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      const int err = errno ? errno : EIO;
      std::fprintf(stderr, "%s: the help text could not be written to standard output: %s.\n", word,
                   std::strerror(err));
      return EXIT_STARTUP;
    }
    return 0;
  }
  SDL_SetMainReady();
  // A console pipe closed early (`vdl ... | head`) must not end the run before
  // the backup RAM and the log are saved.
  vdl_signals_ignore_pipe();
  // A stop signal at any moment from here on ends the run in order: the
  // start-up goes on, and the first tick of the guest takes the normal stop.
  // The window library keeps its own handlers out of it (it would take over
  // SIGINT and SIGTERM once the first one had come and given them back to
  // the system).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  vdl_signals_catch();

  bool no_box = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) no_box = true;
    if (std::strcmp(argv[i], "--no-dialog") == 0) {
      no_box = true;
      vdl_setenv("VDL_NO_DIALOG", "1");
    }
  }
  // The setting asks for no box as the option does.
  if (vdl_env("VDL_NO_DIALOG")) no_box = true;
  bool headless = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--headless") == 0) headless = true;

  // The ROM search looks in the folder the user started from, which the
  // change into the program's folder below would lose.
  errno = 0;
  const std::string start = plat_current_dir();
  const int start_err = start.empty() ? (errno ? errno : ENAMETOOLONG) : 0;
  if (!start.empty() && start.size() < sizeof eng_romzip_start_dir)
    std::memcpy(eng_romzip_start_dir, start.c_str(), start.size() + 1);

  // A start folder whose path cannot be worked out is lost only once the
  // program leaves it; while it stays there, the search finds it as the
  // working directory.
  const std::string dir = plat_exe_dir();
  if (!dir.empty() && plat_chdir(dir.c_str())) eng_romzip_start_err = start_err;

  rotate_log(argc, argv);
  vdl_setenv("VDL_OUT_PORT", "0");

  char** fwd = static_cast<char**>(std::calloc(size_t(argc) + 4, sizeof(char*)));
  if (!fwd) return EXIT_NO_MEMORY;
  static char reset_word[] = "reset";
  static char window_word[] = "--window";
  int n = 0;
  fwd[n++] = argv[0];
  fwd[n++] = headless ? reset_word : window_word;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--desktop") == 0) {
      vdl_setenv("VDVR_DESKTOP", "1");
    } else if (std::strcmp(a, "--frames") == 0 && i + 1 < argc) {
      vdl_setenv("VDL_MAX_FRAMES", argv[++i]);
    } else if (std::strcmp(a, "--replay") == 0 && i + 1 < argc) {
      vdl_setenv("VDL_REPLAY", argv[++i]);
    } else if (std::strcmp(a, "--headless") == 0 || std::strcmp(a, "--no-dialog") == 0) {
    } else {
      fwd[n++] = argv[i];
    }
  }

  const int result = vd_game_main(n, fwd);
  std::free(fwd);
  // After a box of the start (the ROM box, a refused option) has told the
  // cause, or could not be shown, a second box about the headset would only
  // mislead.
  if (result != 0 && !no_box && !vdl_startup_told) {
    // The last line names what starts the desktop window here: the Windows
    // build's launcher file, or on Linux the play script and the option.
    static const char failed[] =
        "Startup failed. See vdl.log next to the executable.\n"
        "For VR, connect your headset and select an OpenXR runtime with OpenGL support (such as SteamVR).\n"
#ifdef _WIN32
        "Use Play Desktop.cmd to play without a headset.";
#else
        "Use bash tools/play.sh --desktop (or ./vdl --desktop) to play without a headset.";
#endif
    // When the front end knows why it could not open, the box says it first.
    const std::string text = vdl_vr_error[0] ? std::string(vdl_vr_error) + "\n\n" + failed : std::string(failed);
    plat_error_box("Vandrel II VR", text.c_str());
  }
  return result;
}
