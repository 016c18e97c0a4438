// The per-frame step at the start of every vertical blank. The guest is
// stopped at an instruction boundary inside a tick while the host hands the
// frame to the renderer and the front end, which blocks here until the next
// game frame is due, and runs the diagnostics, recording and screenshots.
#include "core/frame_step.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/backup.h"
#include "core/env.h"
#include "core/file_notice.h"
#include "core/file_replace.h"
#include "core/frame_step_internal.h"
#include "core/gpu_gate.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/platform.h"
#include "core/recording.h"
#include "core/runtime.h"
#include "core/scan_text.h"
#include "core/screenshots.h"
#include "core/scripted_inputs.h"
#include "core/startup.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "online/link.h"
#include "sound/h8_host.h"
#include "video/render.h"
#include "vr/front_end.h"

namespace {

enum : u32 {
  // Guest address that text_dump hands to vdl_vram_ptr; TEXT_DUMP_SIZE bytes are written from
  // there.
  TEXT_BANK = 0x06800000,  // text layer: characters and tile map
  TEXT_DUMP_SIZE = 0x20000,
  WATCH_MAX = 16,
};

// Settings read once, at the first frame.
bool loaded;
bool textdump_on;
u32 textdump_frame;
std::string textdump_path;
bool pclog;

// Window mode.
bool window_started;
double window_t0;
int watch_count;
u32 watch_addr[WATCH_MAX];
// Last byte seen at each watched offset; -1, which no byte can equal, makes the first look log a
// line.
int watch_last[WATCH_MAX];
bool max_frames_reported;

// Splits VDL_TEXTDUMP at its first colon, so the path itself may contain more: "120:out:a.bin"
// dumps frame 120 to "out:a.bin". A path that fails the check is only reported here; the dump is
// still tried at its frame.
void load() {
  loaded = true;
  if (const char* v = vdl_env("VDL_TEXTDUMP")) {
    const char* colon = std::strchr(v, ':');
    if (colon) {
      const std::string frame(v, colon);
      u64 n = 0;
      // The upper bound keeps the cast below from cutting the number: 4294967297 would otherwise
      // become frame 1.
      textdump_on = scan_decimal(frame.c_str(), &n) && n > 0 && n <= 0xFFFFFFFFu;
      textdump_frame = u32(n);
      textdump_path = colon + 1;
      char why[320];
      if (!textdump_on)
        vdl_log("[VDL] VDL_TEXTDUMP \"%s\": \"%s\" is no frame number from 1 up; nothing is dumped\n", v,
                frame.c_str());
      else if (!vdl_path_writable(textdump_path.c_str(), why, sizeof why))
        vdl_log("[VDL] VDL_TEXTDUMP \"%s\": the dump cannot be written (%s)\n", v, why);
    } else {
      vdl_log("[VDL] VDL_TEXTDUMP \"%s\" needs FRAME:PATH; nothing is dumped\n", v);
    }
  }
  pclog = vdl_env_set("VDL_PCLOG");
}

// The mask drops the upper address bits, so mirrored guest addresses reach the same byte; it works
// only while VDL_RAM_SIZE is a power of two.
u8* ram_at(u32 guest) { return vdl_ram + (guest & (VDL_RAM_SIZE - 1)); }
u32 ram_word(u32 guest) { return be32_load(ram_at(guest)); }

void text_dump(u32 frame) {
  if (!textdump_on || frame != textdump_frame) return;
  const u8* bank = vdl_vram_ptr(TEXT_BANK);
  char why[600];
  if (bank && !vdl_file_write_whole(textdump_path.c_str(), bank, TEXT_DUMP_SIZE, why, sizeof why))
    vdl_file_notice(textdump_path.c_str(), "[VDL] frame %u: cannot write the text dump %s (%s)\n", frame,
                    textdump_path.c_str(), why);
}

// Up to 16 hexadecimal RAM offsets separated by ",".
void watch_load() {
  const char* v = vdl_env("VDVR_RAMWATCH");
  if (!v) return;
  const char* p = v;
  while (p && watch_count < int(WATCH_MAX)) {
    const char* q = p;
    u32 a;
    if (!scan_u32(&q, 16, &a)) {
      // An empty entry, as after the trailing comma of "10,", ends the list without a message.
      const char* s = p + std::strspn(p, " \t");
      const size_t len = std::strcspn(s, ",");
      if (len)
        vdl_log("[RAM] VDVR_RAMWATCH: \"%.*s\" is no RAM offset; the list ends there\n", int(len > 64 ? 64 : len), s);
      break;
    }
    // Only the low 24 bits count: 80001234 watches offset 001234.
    watch_addr[watch_count] = a & 0xFFFFFF;
    watch_last[watch_count] = -1;
    ++watch_count;
    p = std::strchr(p, ',');
    if (p) ++p;
  }
}

void weapon_model(u32 frame) {
  // The automatic gun's bit of the local player's flags word picks the gun model.
  const u32 slot = ram_word(player_record::kLocalIndex);
  // A slot other than 0 or 1 selects no record, so nothing is read through it and the model falls
  // back to the pistol.
  int model = 0;
  if (slot <= 1)
    model = (ram_word(player_record::kRecords + slot * player_record::kRecordSize + player_record::PR_FLAGS) &
             player_record::kAutoGunBit) != 0;
  // Selecting and logging only on a change keeps the log to one line per switch, though this runs
  // every frame.
  if (model == qgun_selected()) return;
  qgun_select(model);
  vdl_log("[WEAPON] frame %u: %s (arcade player state)\n", frame, model ? "MACHINE GUN" : "PISTOL");
}

// Compares single bytes once a frame, so a value that changes and changes back between two frames
// goes unnoticed.
void ram_watch(u32 frame) {
  for (int i = 0; i < watch_count; ++i) {
    const int now = vdl_ram[watch_addr[i]];
    if (now == watch_last[i]) continue;
    vdl_log("[RAM] frame %u %06X: %d -> %d\n", frame, watch_addr[i], watch_last[i], now);
    watch_last[i] = now;
  }
}

// "VDVR_RAMDUMP", read every frame: decimal frame numbers separated by ",".
void ram_dump(u32 frame) {
  const char* p = vdl_env("VDVR_RAMDUMP");
  while (p) {
    const char* comma = std::strchr(p, ',');
    const std::string entry = comma ? std::string(p, comma) : std::string(p);
    u64 n;
    if (scan_decimal(entry.c_str(), &n) && n == frame) {
      char name[32];
      std::snprintf(name, sizeof name, "ram-%u.bin", frame);
      char why[600];
      if (!vdl_file_write_whole(name, vdl_ram, VDL_RAM_SIZE, why, sizeof why))
        vdl_log("[VDL] frame %u: cannot write the RAM dump %s (%s)\n", frame, name, why);
      // The first match ends the scan, so a frame number listed twice is dumped once.
      return;
    }
    p = comma ? comma + 1 : nullptr;
  }
}

// Does not return: whatever a caller has after it is not run for that frame. The exit hook runs
// while the front end is still open, before it is closed and the process ends.
[[noreturn]] void shutdown(u32 frame) {
  vdl_log("[VDLVR] normal shutdown at frame %u\n", frame);
  vdl_on_exit();
  pz31_host_close();
  vdl_exit(EXIT_OK);
}

// "VDL_MAX_FRAMES", read every frame: a decimal frame count.
void max_frames(u32 frame) {
  const char* v = vdl_env("VDL_MAX_FRAMES");
  if (!v) return;
  u64 n;
  if (!scan_decimal(v, &n)) {
    if (!max_frames_reported) vdl_log("[VDLVR] VDL_MAX_FRAMES \"%s\" is no frame number; ignored\n", v);
    max_frames_reported = true;
    return;
  }
  // The comparison is "at least", so a limit already passed still ends the run, and 0 ends it at
  // the first window step.
  if (frame >= n) shutdown(frame);
}

}  // namespace

// The settings must be loaded before text_dump and the pclog test use them. vdl_window_frame may
// end the process, and then the link, backup, recording, gate and screenshot steps below it do not
// run for this frame.
void vdl_on_vblank(u32 frame) {
  if (!loaded) load();
  scripted_inputs_frame(frame);
  vdl_subs_frame(frame);
  text_dump(frame);
  if (pclog) vdl_log("[PC] frame %u pc %08X\n", frame, kq_pc);
  vdl_render_frame_end();
  vdl_out_poll(vdl_h8_outputs());
  vdl_window_frame();
  vdl_link_frame();
  if (kq_frame % 300 == 0) vdl_backup_save(0);
  rec_frame(frame, vdl_window_active());
  gate_frame(frame);
  shots_frame(frame);
}

void vdl_window_frame() {
  if (!vdl_window_active()) return;
  frame_window_step(kq_frame);
}

// One frame of window mode. The first call starts the clock for the elapsed time and reads the
// watch list, which stays fixed until frame_step_reset.
void frame_window_step(u32 frame) {
  if (!window_started) {
    window_started = true;
    window_t0 = plat_seconds();
    watch_load();
  }
  weapon_model(frame);
  ram_watch(frame);
  ram_dump(frame);
  qvr_scene_prepare(vdl_built_latest_wait());
  if (frame != 0 && frame % 300 == 0) {
    vdl_log("[PLAYER] frame %u: local slot %u route %u mode %u\n", frame, ram_word(player_record::kLocalIndex),
            ram_word(prog::kSide), ram_word(prog::kLinkMode));
    vdl_log("[VDLVR] frame %u elapsed %.3f s\n", frame, plat_seconds() - window_t0);
  }
  // Checked after the watches and the RAM dump, so the frame that reaches the limit still gets
  // both.
  max_frames(frame);
  // Zero from the front end ends the program here, before the online step.
  if (!pz31_host_frame()) shutdown(frame);
  vdl_online_frame();
}

void vdl_window_normal_end() {
  if (vdl_window_active()) shutdown(kq_frame);
}

// Moves bit 0 of the latch to bit 1 and drops the rest: 0x03 gives 2, 0x02 gives 0.
void vdl_out_poll(u8 latch) { pz31_out_poll(u32(latch & 1) << 1); }

void vdl_subs_frame(u32) {}

// Makes the next vblank start as a first frame, with settings read again and one-time messages
// allowed again. The watch arrays need no clearing: with watch_count at 0 nothing reads them until
// watch_load fills them anew.
void frame_step_reset() {
  loaded = false;
  textdump_on = false;
  textdump_frame = 0;
  textdump_path.clear();
  pclog = false;
  window_started = false;
  window_t0 = 0;
  watch_count = 0;
  max_frames_reported = false;
  scripted_inputs_reset();
  rec_reset();
  gate_reset();
  shots_reset();
}
