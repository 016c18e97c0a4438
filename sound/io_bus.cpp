// The I/O board's bus: its program ROM and RAM, the cabinet's switch ports and
// the light-gun position ports (where the player's inputs enter the board),
// the output latch (gun recoil), the port pins (the JVS sense line to the
// sound CPU) and the serial bytes it sends to the sound CPU. A board whose
// descriptor sets `io_variant` has the alternative register layout: four
// switch ports, the latch at 0x6004 and a rotary input.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/descriptor.h"
#include "core/env.h"
#include "core/inputs.h"
#include "core/log.h"
#include "core/runtime.h"
#include "sound/h8_board.h"
#include "sound/sound_hooks.h"

namespace h8b {

// The I/O CPU reaches everything through io_rd8 and io_wr8, which test the address against ROM,
// RAM, the board's own ports and last the on-chip peripherals; a read that nothing claims gives
// 0xFF. Switch and gun ports are worked out from the current inputs at the moment of the read, so
// nothing is latched between reads. Output leaves by the latch, the port pins and io_sci_tx, which
// queues bytes on the sound CPU's serial channel. io_bus_reset selects the descriptor that decides
// the layout.
u8 io_ram[IO_RAM_SIZE];
u8 io_out, io_aout;
int jvs_sense_init;

namespace {

constexpr u32 kSwitch0 = 0x6000, kSwitch1 = 0x6001, kLatch = 0x6002, kAnalogOut = 0x6003;
// The alternative layout: switch ports 0x6000-0x6003, the latch at 0x6004,
// the rotary input's high and low byte at 0x6006 and 0x6007.
constexpr u32 kVariantSwitchLast = 0x6003, kVariantLatch = 0x6004, kRotaryHigh = 0x6006, kRotaryLow = 0x6007;
constexpr u32 kGunFirst = 0x7000, kGunLast = 0x7005, kGunDone = 0x7007;
constexpr u32 kP4DR = 0xFFB7, kP6DR = 0xFFBB;
constexpr int kWatchLines = 200;

const game_descriptor* board = &vdl_game;  // whose layout the bus has
int outlog = -1, jvslog = -1;
int port_logged[16];
u8 port_last[16];

bool iowatch_read;
u32 iowatch_addr;  // 0 when off
int iowatch_lines;

u32 iowatch() {
  if (!iowatch_read) {
    iowatch_read = true;
    if (const char* v = vdl_env("VDL_IOWATCH")) {
      char* end = nullptr;
      errno = 0;
      const unsigned long a = std::strtoul(v, &end, 16);
      if (end == v || *end != 0 || errno != 0 || a < IO_RAM_BASE || a >= IO_RAM_BASE + IO_RAM_SIZE) {
        vdl_log("[H8] VDL_IOWATCH=%s is no I/O-board RAM address: not watching\n", v);
      } else {
        iowatch_addr = u32(a);
      }
    }
  }
  return iowatch_addr;
}

// -2 is unread and -1 is off, since frame 0 is a valid start.
long pinscan_from = -2;
long pinscan() {
  if (pinscan_from == -2) {
    pinscan_from = -1;
    if (const char* v = vdl_env("VDL_IOPINSCAN")) {
      char* end = nullptr;
      errno = 0;
      const long f = std::strtol(v, &end, 10);
      if (end == v || *end != 0 || errno != 0 || f < 0) {
        vdl_log("[H8] VDL_IOPINSCAN=%s is no frame number: no pin scan\n", v);
      } else {
        pinscan_from = f;
      }
    }
  }
  return pinscan_from;
}

int flag_setting(const char* name, int* cache) {
  if (*cache < 0) *cache = vdl_env_set(name) ? 1 : 0;
  return *cache;
}

inline u32 bit_of(u32 v, u32 mask) { return (v & mask) ? 1u : 0u; }

u8 switch_port0() {
  const u32 in = vdl_inputs;
  const u32 coin = ((in & IN_COIN) && !vdl_sound_hooks->hold_start()) || vdl_sound_hooks->coin_inject() ? 1 : 0;
  // Switches read 0 when closed, so the closed ones are flipped out of 0xFB: the test switch alone
  // gives 0xEB. Bit 2 reads 0 at rest. hold_start hides the player's coin but not an injected one.
  return u8(0xFB ^
            (coin | bit_of(in, IN_TEST) << 4 | bit_of(in, 0x80) << 5 | bit_of(in, 0x40) << 6 | bit_of(in, 0x100) << 7));
}

u8 switch_port1() {
  const u32 in = vdl_inputs;
  u32 b = bit_of(in, IN_TRIGGER) | bit_of(in, IN_PEDAL) << 1;
  // Hides only the trigger and pedal; the link number, from bit 2 up, and the board's extra
  // switches stay visible. With no hold, the trigger, link number 1 and no extra switches read
  // 0xFA.
  if (vdl_sound_hooks->hold_start()) b = 0;
  b |= u32(vdl_sound_hooks->link_id()) * 4;
  b |= board->io_extra_switches;
  return u8(~b);
}

u8 gun_port(u32 a) {
  const u32 k = (a - kGunFirst) % 3;
  u32 v;
  if (g_pz31_gun_off) {
    v = k == 2 ? 1 : 0;
  } else {
    // The third value is the second plus one, added before the split into bytes: a y of 0x00FF
    // gives 0x0100, so 0x7002 reads 00 and 0x7005 reads 01.
    v = k == 0 ? g_pz31_gun_x : k == 1 ? g_pz31_gun_y : u32(g_pz31_gun_y) + 1;
  }
  return a < kGunFirst + 3 ? u8(v) : u8(v >> 8);
}

void swlog(u32 a, u8 v) {
  if (swlog_on()) vdl_log("[SW] %04X = %02X frame %u\n", unsigned(a), unsigned(v), kq_frame);
}

inline u32 latch_address() { return board->io_variant ? kVariantLatch : kLatch; }

}  // namespace

void io_bus_reset(const game_descriptor& which) {
  // Only the address is kept, so the descriptor has to outlive its use here.
  board = &which;
  std::memset(io_ram, 0, sizeof io_ram);
  io_out = 0;
  io_aout = 0;
  jvs_sense_init = 0;
  for (auto& s : port_logged) s = 0;
}

bool io_bus_variant() { return board->io_variant != 0; }

u8 io_rd8(void*, u32 a) {
  if (a < IO_ROM_SIZE) return io_rom[a];
  if (a >= IO_RAM_BASE && a < IO_RAM_BASE + IO_RAM_SIZE) return io_ram[a - IO_RAM_BASE];
  if (a == kSwitch0 || a == kSwitch1) {
    const u8 v = a == kSwitch0 ? switch_port0() : switch_port1();
    swlog(a, v);
    return v;
  }
  if (board->io_variant) {
    // Switch ports 2 and 3 carry no switch of this game's inputs: idle (high).
    if (a <= kVariantSwitchLast && a >= kSwitch0) return 0xFF;
    if (a == kRotaryHigh) return u8(vdl_rotary_in >> 8);
    if (a == kRotaryLow) return u8(vdl_rotary_in);
  }
  // The latch cannot be read back; a read gives all ones, not io_out.
  if (a == latch_address()) return 0xFF;
  if (a >= kGunFirst && a <= kGunLast) return gun_port(a);
  if (a == kGunDone) return 0;
  if (h8p_owns(&iop, a)) {
    const u8 v = h8p_read(&iop, a);
    if (a == kP4DR || a == kP6DR) swlog(a, v);
    return v;
  }
  return 0xFF;
}

u16 io_rd16(void* user, u32 a) { return u16((io_rd8(user, a) << 8) | io_rd8(user, (a + 1) & 0xFFFF)); }

void io_wr8(void*, u32 a, u8 v) {
  if (a < IO_ROM_SIZE) return;
  if (a >= IO_RAM_BASE && a < IO_RAM_BASE + IO_RAM_SIZE) {
    u8& cell = io_ram[a - IO_RAM_BASE];
    const u32 w = iowatch();
    // Only writes that change the cell are logged, and the line count is not reset by
    // io_bus_reset.
    if (w && a == w && cell != v && iowatch_lines < kWatchLines) {
      ++iowatch_lines;
      vdl_log("[IOW] frame %u %04X = %02X (was %02X) pc %04X\n", kq_frame, unsigned(a), unsigned(v), unsigned(cell),
              unsigned(io.pc));
    }
    cell = v;
    return;
  }
  if (a == latch_address()) {
    if (io_out != v && flag_setting("VDL_OUTLOG", &outlog))
      vdl_log("[OUT] frame %u: 0x%04X %02X -> %02X\n", kq_frame, unsigned(a), unsigned(io_out), unsigned(v));
    io_out = v;
    return;
  }
  if (a == kAnalogOut && board->io_write_variant) {
    io_aout = v;
    return;
  }
  if (h8p_owns(&iop, a)) h8p_write(&iop, a, v);
}

void io_wr16(void* user, u32 a, u16 v) {
  // A peripheral register gets the word in one call, chosen by the first address; elsewhere the
  // bytes go out high one first, and the second address wraps at 64K.
  if (h8p_owns(&iop, a)) {
    h8p_write_word(&iop, a, v);
    return;
  }
  io_wr8(user, a, u8(v >> 8));
  io_wr8(user, (a + 1) & 0xFFFF, u8(v));
}

u8 io_port_in(void*, int port) {
  u8 v = 0xFF;
  if (port == 4) v = 0xEF;
  if (port == 6 && (vdl_inputs & 0x0104)) v = 0xEF;
  const long from = pinscan();
  if (from >= 0 && long(kq_frame) >= from) {
    // Each pin is pulled low for 40 frames, 8 pins a port from port 1 up: 700 frames in, 700 / 320
    // + 1 is port 3 and (700 / 40) % 8 is bit 1.
    const long k = long(kq_frame) - from;
    if (port == k / 320 + 1) v = u8(v & ~(1u << ((k / 40) % 8)));
  }
  return v;
}

void io_port_out(void*, int port, u8 pins, u8 mask) {
  // The sense line is bit 2 of port 4.
  if (port == 4) jvs_sense_init = (pins >> 2) & 1;
  if (port >= 0 && port < 16 && flag_setting("VDL_OUTLOG", &outlog)) {
    if (!port_logged[port] || port_last[port] != pins) {
      port_logged[port] = 1;
      port_last[port] = pins;
      vdl_log("[OUT] frame %u: %s port %d %02X (ddr %02X)\n", kq_frame, "io", port, unsigned(pins), unsigned(mask));
    }
  }
}

void io_sci_tx(void*, int channel, u8 byte, s64 time) {
  if (flag_setting("VDL_JVSLOG", &jvslog))
    vdl_log("[JVS] io->sub %02X frame %u line %llu\n", unsigned(byte), kq_frame, (unsigned long long)line_k);
  if (channel != 0 || !sub_ok) return;
  const game_descriptor& g = vdl_game;
  // Turns I/O-board states into sound-CPU states by way of main-CPU ticks, undoing io_states_at.
  // If the I/O board ran 1 state per 4 ticks and the sound CPU took 2 ticks per state, 1000 states
  // would be 4000 ticks and so 2000 states. A single division at the end rounds only once.
  const s64 at = time * s64(g.io_states_den) / (s64(g.sub_ticks_per_state) * s64(g.io_states_num));
  h8p_sci_receive(&subp, 0, byte, at);
}

// The channel wraps at 8 and the low 6 bits are dropped, so 0xFFFF reads as 0x3FF.
u16 tirv5_adc(void*, int channel) { return u16(vdl_analog_in[channel & 7] >> 6); }

}  // namespace h8b
