// Keeps the two H8 CPUs and the PCM chip in step with the main CPU: after
// every main-CPU slice the I/O board and then the sound CPU are run up to the
// same moment, with the screen-line events that drive the sound CPU's IRQ1 pin
// applied at their exact times on the way. Also the main CPU's control window
// for the sound CPU, its vertical-blank input, start-up and the exit report.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/descriptor.h"
#include "core/env.h"
#include "core/file_kind.h"
#include "core/irq.h"
#include "core/log.h"
#include "core/runtime.h"
#include "rom/rom_setup.h"
#include "sound/h8_board.h"
#include "sound/h8_host.h"
#include "sound/h8_routine.h"
#include "sound/k9t4.h"
#include "sound/sound_driver/sound_driver.h"

namespace h8b {

// Time is kept in main-CPU ticks and turned into each H8's own state count, so both CPUs are
// driven to absolute targets, not by slice lengths. vdl_h8_run walks from event to event: run both
// CPUs to it, change the IRQ1 pin, work out the next one, then finish the slice. h8_power_on has
// to come first, since it loads the ROMs, sets the flags that let a CPU run and computes the first
// event. The I/O board runs from then on, while the sound CPU is held until the main CPU writes
// its control word.
h8_cpu sub, io;
h8_periph subp, iop;
u8 sub_rom[SUB_ROM_SIZE];
u8 io_rom[IO_ROM_SIZE];
u8 sub_ok, io_ok, sub_running;
u64 main_now, line_k;
u8 irq1_pin;

}  // namespace h8b

namespace {

using namespace h8b;

constexpr u32 kWindow = 0x04C3FF00u;
constexpr u32 kWindowSize = 16;
constexpr u64 kLineClocks = 814;
constexpr u64 kFrameLines = 525;
constexpr u64 kBlankLine = 480;
constexpr u64 kIrqLines = 72;  // IRQ1 is asserted at the starts of screen lines 0-71
constexpr u64 kReleaseFirst = 36662, kReleaseStep = 37476;
constexpr u32 kWaveHalf = 0x800000;
constexpr u32 kWaveSize = 0x1000000;

u64 off_j;
u8 wave[kWaveSize];

long trace_every = -1;  // -1 unread, 0 off

long h8trace() {
  if (trace_every < 0) {
    trace_every = 0;
    if (const char* v = vdl_env("VDL_H8TRACE")) {
      char* end = nullptr;
      errno = 0;
      const long n = std::strtol(v, &end, 10);
      if (end == v || *end != 0 || errno != 0 || n < 0) {
        vdl_log("[H8] VDL_H8TRACE=%s is no frame count: no trace\n", v);
      } else {
        trace_every = n;
      }
    }
  }
  return trace_every;
}

u64 event_tick;  // main-CPU tick of the next line or release event

// Main-CPU tick of the next line or release event (pixel clocks rounded up).
u64 next_event_tick() {
  const u64 line = kLineClocks * line_k;
  const u64 release = kReleaseFirst + kReleaseStep * off_j;
  const u64 p = line < release ? line : release;
  const game_descriptor& g = vdl_game;
  return (p * g.pixel_den + g.pixel_num - 1) / g.pixel_num;
}

// Both conversions start from the absolute tick, so what one division rounds away is not carried
// into the next slice.
inline s64 io_states_at(u64 t) { return s64(t * vdl_game.io_states_num / vdl_game.io_states_den); }
inline s64 sub_states_at(u64 t) { return s64(t / vdl_game.sub_ticks_per_state); }

void run_io(u64 t) {
  if (io_ok) run_to(&io, &iop, io_states_at(t), vdlio_run);
}

void run_sub(u64 t) {
  if (!sub_ok) return;
  if (sub_running) {
    run_to(&sub, &subp, sub_states_at(t), vdlsub_run);
  } else {
    // While the CPU is held its clock and its peripherals' clocks still move along, so a later
    // start has no backlog of states to run.
    sub.states = sub_states_at(t);
    subp.time = subp.synced = sub.states;
  }
}

// Level 1 means asserted and shows as a 0 in bit 1 of sub_p8. While the sound CPU is held only
// irq1_pin and sub_p8 change; sub_start hands the level on later.
void set_irq1(int level) {
  irq1_pin = u8(level);
  sub_p8 = level ? u8(sub_p8 & ~0x02) : u8(sub_p8 | 0x02);
  if (sub_ok && sub_running) {
    h8p_sync(&subp);
    h8p_set_irq_pin(&subp, 1, level);
  }
}

void apply_event() {
  const u64 line = kLineClocks * line_k;
  const u64 release = kReleaseFirst + kReleaseStep * off_j;
  // On a tie the line event goes first and the release follows at the same tick, so the pin ends
  // up released.
  if (release < line) {
    set_irq1(0);
    ++off_j;
    return;
  }
  // Event 45 gives (45 + 480) % 525 = 0 and asserts the pin; event 116 gives 71 and is the frame's
  // last to do so. The first release sits between events 45 and 46, so event 46 asserts it again.
  if ((line_k + kBlankLine) % kFrameLines < kIrqLines) set_irq1(1);
  ++line_k;
}

void sub_start() {
  sub.states = sub_states_at(main_now);
  h8r::reset_program(H8_SUB);
  h8_reset(&sub);
  h8p_reset(&subp);
  // Done after h8p_reset, because a level set while the CPU was held never reached subp.
  if (irq1_pin) subp.irq_pins |= 0x02;
  sub_running = 1;
  vdl_log("[H8] sub-CPU started (main frame %u)\n", kq_frame);
}

// Reads up to `len` bytes of folder/name into buf; 0 when nothing was read.
int read_wave(const char* folder, const char* name, u8* buf, u32 len, std::string* path) {
  *path = std::string(folder) + "/" + (name ? name : "");
  if (!name) return 0;
  int err = 0;
  const char* kind = nullptr;
  std::FILE* f = vdl_open_regular(path->c_str(), &err, &kind);
  if (!f) return 0;
  const size_t got = std::fread(buf, 1, len, f);
  std::fclose(f);
  // A short file counts as read; the rest of buf stays as the caller left it.
  return got > 0;
}

void trace_line() {
  const long every = h8trace();
  if (every <= 0 || kq_frame % u32(every) != 0) return;
  vdl_log("[H8T] frame %u sub PC %06X ccr %02X%s io PC %04X sense %d irq 13:%lu 26:%lu 53:%lu io28:%lu\n", kq_frame,
          unsigned(sub.pc), unsigned(sub.ccr), sub_running ? "" : " (held)", unsigned(io.pc), jvs_sense_init,
          (unsigned long)n_irq[0][13], (unsigned long)n_irq[0][26], (unsigned long)n_irq[0][53],
          (unsigned long)n_irq[1][28]);
}

void report(const h8_cpu& c, int row, const char* name) {
  vdl_log("[H8] %s: PC %06X CCR %02X%s, %lld states; interrupts:", name, unsigned(c.pc), unsigned(c.ccr),
          c.sleeping ? " (sleeping)" : "", (long long)c.states);
  for (int v = 0; v < 64; ++v)
    if (n_irq[row][v]) vdl_log(" %d:%lu", v, (unsigned long)n_irq[row][v]);
  vdl_log("\n");
}

}  // namespace

void vdl_h8_run(u64 now) {
  if (!sub_ok && !io_ok) return;
  for (u64 f = event_tick; f <= now; f = event_tick) {
    main_now = f;
    // The I/O board goes first so that the serial bytes it sends up to f are queued before the
    // sound CPU runs over the same stretch.
    run_io(f);
    run_sub(f);
    apply_event();
    event_tick = next_event_tick();
  }
  main_now = now;
  run_io(now);
  run_sub(now);
  k9t4_catch_up_blocks();
}

int vdl_h8_main_write(u32 phys, int, u32 value) {
  if (phys < kWindow || phys >= kWindow + kWindowSize) return 0;
  const u32 word = (phys - kWindow) >> 1;
  if (word == 2) {
    vdl_irq_set(IRQ_SUB, 0);
  } else if (word == 5 && sub_ok) {
    // Any non-zero word starts the CPU from reset, even when it is already running.
    if (value & 0xFFFF) {
      sub_start();
    } else {
      sub_running = 0;
      vdl_log("[H8] sub-CPU stopped\n");
    }
  }
  return 1;
}

void vdl_h8_vblank(int level) {
  if (!sub_ok) return;
  if (level) trace_line();
  sub_pb = level ? u8(sub_pb | 0x80) : u8(sub_pb & 0x7F);
  // ADCR bit 7 enables the external trigger; without it, or while the CPU is held, only the level
  // is noted.
  if (sub_running && (subp.adcr & 0x80)) {
    h8p_sync(&subp);
    h8p_adtrg(&subp, level);
  } else {
    subp.adtrg = level;
  }
}

void vdl_h8_init(const char* folder) { h8_power_on(folder, vdl_game); }

namespace h8b {

void h8_power_on(const char* folder, const game_descriptor& board) {
  // Power-on state (start-up runs this once; tests run it per case).
  h8r::reset_program(H8_SUB);
  h8r::reset_program(H8_IO);
  std::memset(static_cast<void*>(&sub), 0, sizeof sub);
  std::memset(static_cast<void*>(&io), 0, sizeof io);
  std::memset(static_cast<void*>(&subp), 0, sizeof subp);
  std::memset(static_cast<void*>(&iop), 0, sizeof iop);
  std::memset(n_irq, 0, sizeof n_irq);
  sub_ok = io_ok = sub_running = 0;
  main_now = line_k = off_j = 0;
  // Has to follow the zeroing of line_k and off_j, from which it is computed.
  event_tick = next_event_tick();
  irq1_pin = 0;
  sub_bus_reset();
  io_bus_reset(board);
  io_program_link();
  sound_driver_link();
  sound_program_link();

  if (!vdl_rom_sub(folder, sub_rom, SUB_ROM_SIZE)) {
    vdl_log("[H8] no zql1vera.3: no sub-CPU\n");
  } else {
    sub.advanced = 1;
    sub.addr_mask = 0xFFFFFF;
    sub.read8 = sub_rd8;
    sub.read16 = sub_rd16;
    sub.write8 = sub_wr8;
    sub.write16 = sub_wr16;
    h8p_init(&subp, H8P_3002, &sub, nullptr);
    subp.port_in = sub_port_in;
    subp.port_out = sub_port_out;
    subp.sci_tx = sub_sci_tx;
    subp.sync_rx = sub_sync_rx;
    subp.sci[0].ext_bit_time = 147;
    h8p_reset(&subp);
    sub_ok = 1;
  }

  if (!vdl_rom_io(folder, io_rom, board.io_rom_size > IO_ROM_SIZE ? IO_ROM_SIZE : board.io_rom_size)) {
    vdl_log("[H8] no zqlioprog.ic3: no I/O board\n");
  } else {
    io.advanced = 0;
    io.addr_mask = 0xFFFF;
    io.read8 = io_rd8;
    io.read16 = io_rd16;
    io.write8 = io_wr8;
    io.write16 = io_wr16;
    h8p_init(&iop, H8P_3334, &io, nullptr);
    if (io_bus_variant()) iop.adc_in = tirv5_adc;
    iop.port_in = io_port_in;
    iop.port_out = io_port_out;
    iop.sci_tx = io_sci_tx;
    h8p_reset(&iop);
    io.ccr = CCR_I;
    h8_reset(&io);
    io_ok = 1;
  }

  // Cleared first so that a missing or short wave ROM leaves zeros in its half.
  std::memset(wave, 0, sizeof wave);
  std::string path;
  if (!read_wave(folder, board.wave_roms[0], wave, kWaveHalf, &path))
    vdl_log("[H8] cannot read %s: the K9T4 is silent\n", path.c_str());
  if (!read_wave(folder, board.wave_roms[1], wave + kWaveHalf, kWaveHalf, &path))
    vdl_log("[H8] cannot read %s\n", path.c_str());
  k9t4_init(&g_k9t4, wave, kWaveSize);
}

}  // namespace h8b

void vdl_h8_report() {
  k9t4_catch_up();  // the sound chip's last samples of the run go out first
  report(sub, 0, "sub-CPU");
  report(io, 1, "I/O board");
}
