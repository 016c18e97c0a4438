// Bringing the system up in its fixed order, the guest CPU's power-on state,
// the exit summary, fatal stops and the process exit.
#include "core/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/backup.h"
#include "core/board.h"
#include "core/board_hooks.h"
#include "core/descriptor.h"
#include "core/device_hooks.h"
#include "core/device_replay.h"
#include "core/env.h"
#include "core/file_notice.h"
#include "core/frame_step.h"
#include "core/game_progress.h"
#include "core/irq.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/option_checks.h"
#include "core/platform.h"
#include "core/recording.h"
#include "core/registry.h"
#include "core/runtime.h"
#include "core/screen.h"
#include "online/link.h"
#include "online/online_settings.h"
#include "rom/rom_setup.h"
#include "sound/h8_host.h"
#include "video/render.h"
#include "vr/front_end.h"

int vdl_startup_told;

namespace {

int opened;
char instance[16];
bool instance_known;

void vdl_out_close() {}

// A box about why the start failed, unless the user asked for none. Shown or
// not (no display), it tells the cause: the process entry shows no second
// box for it.
void startup_box(const char* title, const char* text) {
  if (vdl_env("VDL_NO_DIALOG")) return;
  plat_error_box(title, text);
  vdl_startup_told = 1;
}

// A start stopped by a bad option: the message goes to the console and the
// log, and in window mode into a box (the process entry then shows no second
// one). While no log file is open the log is the console itself, so the
// message is printed once. A word the mode does not take is an error of the
// command line, said on standard error; a bad value is said on standard
// output.
int start_refused(bool window, bool log_file, const char* problem, bool unknown_word) {
  if (unknown_word) {
    const std::string text = std::string(problem) + "\nNothing was started.\n";
    std::fflush(stdout);
    vdl_console_say(text.c_str());
  } else {
    std::printf("%s\nNothing was started.\n", problem);
    std::fflush(stdout);
  }
  if (log_file) vdl_log("[VDL] %s Nothing was started.\n", problem);
  if (window) startup_box("Vandrel II VR", problem);
  return EXIT_STARTUP;
}

}  // namespace

const char* vdl_instance() {
  if (!instance_known) {
    instance_known = true;
    instance[0] = 0;
    const char* v = vdl_env("VDL_INSTANCE");
    const int n = v ? std::atoi(v) : 0;
    if (n >= 2 && n <= 99) std::snprintf(instance, sizeof instance, "_%d", n);
  }
  return instance;
}

int vdl_window_open(int, int) {
  vdl_render_soft(0);
  opened = vdl_vr_open();
  return opened;
}

int vdl_window_active() { return opened; }

void vdl_crash_box(const char* text) {
  vdl_log("[VDLVR] fatal core error: %s\n", text);
  // A fault of the game's program most often comes from a damaged or wrong
  // ROM set: the console names the ROM file the code came from.
  char source[400];
  vdl_rom_code_source(kq_pc, source, sizeof source);
  vdl_log("[ROM] %s\n", source);
  std::string line = text;
  for (char& c : line)
    if (c == '\n') c = ' ';
  std::printf(
      "The game's program stopped on a fault: %s.\nROM: %s.\nA damaged or wrong ROM set stops the program like "
      "this: check your ROM files against docs/ROM_CHECKSUMS.md.\n",
      line.c_str(), source);
  std::fflush(stdout);
  std::fflush(stderr);
  if (opened && !vdl_env("VDL_NO_DIALOG")) plat_error_box("Vandrel II VR", text);
}

namespace {

// The board's exit work (vdl_stop.on_exit): the worker finishes first, then
// the files are saved and the summary is logged.
void board_on_exit() {
  vdl_render_shutdown();  // the worker finishes, so the counters below are final
  vdl_out_close();
  vdl_backup_save(1);
  rec_end();
  vdl_io_flush();
  vdl_h8_report();
  vdl_log("[3D] %lu frames: %lu model entries, %lu immediate polygons, %lu polygons drawn; %lu unknown K3P7 commands\n",
          vdl_render_frames, vdl_render_models, vdl_render_immediate, vdl_render_polys, vdl_k3p7_unknown);
  vdl_game_progress_log();
}

}  // namespace

void vdl_board_wire() {
  vdl_board = vdl_board_hooks{
      .sub_run = vdl_h8_run,
      .link_step = vdl_link_step,
      .sub_vblank = vdl_h8_vblank,
      .frame_hook = vdl_on_vblank,
      .ctl_read = vdl_ctl_read,
      .chips_read = vdl_chips_read,
      .sub_write = vdl_h8_main_write,
      .geometry_write = vdl_k3p7_write,
      .ctl_write = vdl_ctl_write,
      .chips_write = vdl_chips_write,
      .replay_take = env_take,
      .cabinet_prepare_player = qvdl_cabinet_prepare_player,
  };
  vdl_stop = vdl_stop_actions{
      .on_exit = board_on_exit,
      .limit_note = vdl_limit_note,
      .crash_box = vdl_crash_box,
      .normal_end = vdl_window_normal_end,
  };
}

void vdl_limit_note() {
  // The log is named only when it holds the line on how far the game got.
  const char* log = vdl_log_whole();
  std::printf(
      "The run without window reached its instruction limit of %llu instructions at frame %u and ended%s%s%s. A "
      "frame is about 2826920 instructions: --headless N runs up to N instructions (3000000 when none is given).\n",
      (unsigned long long)ins_limit, kq_frame, log ? "; " : "", log ? log : "",
      log ? " beside the program tells how far the game got" : "");
  std::fflush(stdout);
}

u32 vdl_power_on() {
  std::memset(vdl_ram, 0, VDL_RAM_SIZE);
  std::memset(R.b, 0, sizeof R.b);
  kq_set_cop0(C0_STATUS, 0x00400004u);
  kq_set_cop0(C0_COMPARE, 0xFFFFFFFFu);
  kq_set_cop0(C0_COUNT, 0);
  kq_set_cop0(C0_PRID, 0x00002200u);
  be32_store(R.b + R_FCR0, 0x00002200u);
  vdl_log("[VDL] power-on: PC BFC00000, Status 00400004\n");
  vdl_backup_load(vdl_window_active());
  // A player in the headset or at the window reads no log.
  if (const char* note = vdl_backup_notice(); note && vdl_window_active()) say(note, 8000);
  kq_set_cop0(C0_CONFIG, 0x0002E270u);
  kq_runtime_reset(1000);
  kq_pc = 0xBFC00000u;
  vdl_screen_reset();
  return 0xBFC00000u;
}

int eng_cfg_int(const char*, int def) { return def; }

float vdl_f24(u32 value) {
  const s32 mant = s16(value & 0xFFFF);
  const s32 exp = s8((value >> 16) & 0xFF);
  float f = float(mant);
  if (exp >= 0) {
    for (s32 i = 0; i < exp; ++i) f *= 2.0f;
  } else {
    for (s32 i = 0; i < -exp; ++i) f *= 0.5f;
  }
  return f;
}

int vd_game_main(int argc, char** argv) {
  vdl_device_hooks_register();
  vdl_board_wire();
  argc = eng_args_strip(argc, argv);

  // Further options that only consume their words.
  int n = 1;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--instance") == 0 && i + 1 < argc) {
      vdl_setenv("VDL_INSTANCE", argv[++i]);
    } else if (std::strcmp(a, "--host") == 0 || std::strcmp(a, "--join") == 0) {
    } else if ((std::strcmp(a, "--server") == 0 || std::strcmp(a, "--name") == 0 || std::strcmp(a, "--pos") == 0) &&
               i + 1 < argc) {
      ++i;
    } else {
      argv[n++] = argv[i];
    }
  }
  argc = n;
  static char window_word[] = "--window";
  static char fullscreen_word[] = "--fullscreen";
  static char* window_args[4];
  if (argc == 2 && std::strcmp(argv[1], "--fullscreen") == 0) {
    window_args[0] = argv[0];
    window_args[1] = window_word;
    window_args[2] = fullscreen_word;
    argv = window_args;
    argc = 3;
  }

  const std::string exe = plat_exe_path();
  const size_t slash = exe.find_last_of('/');
  if (!exe.empty() && exe.size() < 260 && slash != std::string::npos)
    plat_chdir(slash == 0 ? "/" : exe.substr(0, slash).c_str());

  // A bad copy number would share the first copy's log: it stops the start
  // before the log is opened.
  char problem[640];
  if (!opt_check_instance(vdl_env("VDL_INSTANCE"), problem, sizeof problem))
    return start_refused(argc > 1 && std::strcmp(argv[1], "--window") == 0, false, problem, false);

  char logname[64];
  std::snprintf(logname, sizeof logname, "vdl%s.log", vdl_instance());
  char why[200];
  const int opened_log = vdl_log_open(logname, why, sizeof why);
  const bool log_file = opened_log == LOG_OPEN_OK;
  vdl_file_notice_log_on_console(!log_file);
  if (!log_file) {
    // The messages then stay on the console; a player who started the
    // program from the desktop sees the box.
    const std::string folder = plat_current_dir();
    char text[1400];
    if (opened_log == LOG_OPEN_IN_USE)
      std::snprintf(text, sizeof text,
                    "The log %s in the folder %s is in use by another copy of the program: this copy's messages go "
                    "to the console only. Start a second copy with --instance 2 to give it a log of its own.",
                    logname, folder.empty() ? "of the program" : folder.c_str());
    else
      std::snprintf(text, sizeof text,
                    "The log %s cannot be written in the folder %s (%s): the program's messages go to the console "
                    "only. Make that folder writable, or copy the program into a folder of your own.",
                    logname, folder.empty() ? "of the program" : folder.c_str(), why);
    vdl_log("[VDL] %s\n", text);
    const bool window_mode = argc < 2 || std::strcmp(argv[1], "--window") == 0;
    if (window_mode && !vdl_env("VDL_NO_DIALOG")) plat_error_box(vdl_game.title, text);
  }

  const char* mode = argc > 1 ? argv[1] : "--window";
  const bool window = std::strcmp(mode, "--window") == 0;
  const int checked = opt_check_start(argc, argv, &ins_limit, problem, sizeof problem);
  if (checked != OPT_START_OK) return start_refused(window, log_file, problem, checked == OPT_START_UNKNOWN);
  // The cabinet side, read once the log is open: its line belongs to the
  // log, not to the console of every start.
  qvdl_cabinet_configure("quest-options.cfg");
  if (const char* frames = vdl_env("VDL_MAX_FRAMES"); frames && !window)
    vdl_log(
        "[VDL] --frames %s (VDL_MAX_FRAMES) ends window mode only: this run without window ends at its "
        "instruction limit of %llu\n",
        frames, (unsigned long long)ins_limit);

  std::string base = plat_exe_dir();
  while (base.size() > 1 && (base.back() == '/' || base.back() == '\\')) base.pop_back();
  if (base.empty()) base.assign(1, '.');

  if (!vdl_rom_setup("extracted", base.c_str()) || !vdl_rom_boot("extracted", vdl_boot) ||
      !vdl_program_image_ok(vdl_boot)) {
    const char* text =
        vdl_rom_error[0] ? vdl_rom_error : "The game could not read its ROM files in extracted/ (see the log).";
    // The log is a file now; say it on the console too, so that a user who
    // started the program from a terminal sees what is missing.
    std::printf("%s\n", text);
    if (window) startup_box(vdl_game.title, text);
    return 1;
  }
  if (!vdl_load_data("extracted")) {
    const char* log = vdl_log_whole();
    std::printf("The game could not read its data ROM files in extracted/%s%s%s.\n", log ? " (see " : "",
                log ? log : "", log ? ")" : "");
    return 1;
  }
  if (!window) vdl_link_init();
  vdl_h8_init("extracted");
  vdl_render_init("extracted");
  if (vdl_env("VDL_NO_RASTER")) vdl_render_soft(0);

  if (window) {
    int size = 0, fullscreen = 0;
    for (int i = 2; i < argc; ++i) {
      if (std::strcmp(argv[i], "--fullscreen") == 0)
        fullscreen = 1;
      else if (u64 n; opt_window_size(argv[i], &n))
        size = int(n);
    }
    if (!vdl_window_open(size, fullscreen)) {
      // The front end says which mode failed, why and what to do; the
      // process entry's box shows it too.
      if (vdl_vr_error[0]) {
        std::printf("%s\n", vdl_vr_error);
        std::fflush(stdout);
        if (log_file) vdl_log("[VDL] %s\n", vdl_vr_error);
      }
      return 1;
    }
    ins_limit = ~0ull;
  }

  const u32 entry = vdl_power_on();
  // A stop signal that came during the start-up (the process entry took the
  // signals first thing) ends the run in order at the first tick; later
  // ones at the next tick or pass of the window's loop.
  kq_jump(entry, entry);
  vdl_log("[VDL] the lifted program returned to the host at %08X\n", kq_pc);
  vdl_on_exit();
  return 0;
}
