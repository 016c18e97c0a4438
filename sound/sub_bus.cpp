// The sound sub-CPU's board: its program ROM, the RAM it shares with the main
// CPU, the PCM chip's register window, the word that interrupts the main CPU,
// its on-chip RAM and registers, its ports (vertical blank, IRQ1, the I/O
// board's sense line), the clock chip read over serial channel 1 and the JVS
// line to the I/O board on serial channel 0.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/descriptor.h"
#include "core/env.h"
#include "core/irq.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/runtime.h"
#include "sound/h8_board.h"
#include "sound/h8_host.h"
#include "sound/k9t4.h"

// Routes the sub-CPU's memory, port and serial accesses to the parts of its board. Byte handlers
// pick the target by address; word handlers add the watch log, and whatever word writes they do
// not take themselves goes on as two bytes, high byte first. Accesses to the PCM window first
// bring the chip up to date, so they meet its state at the current time. Writes to ports 10 and 11
// together select the clock chip, which latches the time that channel 1 then shifts out. Debug
// settings are read from the environment at first use and kept through a reset.
u16 vdl_rotary_in;

namespace h8b {

u8 sub_onchip[SUB_ONCHIP_SIZE];
u8 sub_p8 = 0x02, sub_pa = 0, sub_pb = 0x50;
// When set, it replaces the host's clock; a return of 0 means no time, and every field then reads
// as zero.
int (*rtc_clock)(std::tm* now);

namespace {

constexpr u32 kSharedBase = 0x080000, kSharedEnd = 0x090000;
constexpr u32 kPcmBase = 0x280000, kPcmEnd = 0x288000;
constexpr u32 kIrqWord = 0x300020;
constexpr u16 kIrqRaise = 0x3170;
constexpr int kWatchLines = 400;

int rtc_ce;
u64 rtc_bits;
int rtc_pos;
int reel_pos;
int reel_dir = 1;

// ---- settings, each read once --------------------------------------------------------
struct watch_setting {
  bool read = false;
  bool on = false;
  u32 addr = 0;
  int reads = 0, writes = 0;
};
watch_setting subwatch;

// Takes a hexadecimal address of at most 24 bits with nothing after it, and clears bit 0 because
// only word accesses are compared: 080101 watches 080100. The read mark is set before parsing, so
// a bad value is reported once.
const watch_setting& subwatch_get() {
  if (!subwatch.read) {
    subwatch.read = true;
    if (const char* v = vdl_env("VDL_SUBWATCH")) {
      char* end = nullptr;
      errno = 0;
      const unsigned long a = std::strtoul(v, &end, 16);
      if (end == v || *end != 0 || errno != 0 || a > 0xFFFFFFul) {
        vdl_log("[H8] VDL_SUBWATCH=%s is no sound-CPU address: not watching\n", v);
      } else {
        subwatch.on = true;
        subwatch.addr = u32(a) & 0xFFFFFEu;
      }
    }
  }
  return subwatch;
}

// The cache holds -1 until the first call, then 0 or 1, so later calls skip the environment.
int flag_setting(const char* name, int* cache) {
  if (*cache < 0) *cache = vdl_env_set(name) ? 1 : 0;
  return *cache;
}
int subirqlog = -1, outlog = -1, jvslog = -1;

// Frame from which the pin scan runs, -1 when off.
long pinscan_from = -2;
long pinscan() {
  if (pinscan_from == -2) {
    pinscan_from = -1;
    if (const char* v = vdl_env("VDL_SUBPINSCAN")) {
      char* end = nullptr;
      errno = 0;
      const long f = std::strtol(v, &end, 10);
      if (end == v || *end != 0 || errno != 0 || f < 0) {
        vdl_log("[H8] VDL_SUBPINSCAN=%s is no frame number: no pin scan\n", v);
      } else {
        pinscan_from = f;
      }
    }
  }
  return pinscan_from;
}

bool swlog_read;
long swlog_from = -1, swlog_to = -1;

int out_seen[16];
u8 out_last[16];

u8 bcd(int v) { return u8(((v / 10) % 10) << 4 | (v % 10)); }

// The host's local time packed least significant bit first: seconds,
// minutes, hours, day of the week (1 Monday .. 7 Sunday), day, month, year.
u64 rtc_now() {
  std::tm tm{};
  if (rtc_clock) {
    if (!rtc_clock(&tm)) return 0;
  } else {
    const std::time_t t = std::time(nullptr);
    if (!localtime_r(&t, &tm)) return 0;
  }
  const int dow = tm.tm_wday == 0 ? 7 : tm.tm_wday;
  u64 v = 0;
  v |= u64(bcd(tm.tm_sec)) << 0;
  v |= u64(bcd(tm.tm_min)) << 8;
  v |= u64(bcd(tm.tm_hour)) << 16;
  v |= u64(dow & 0xF) << 24;
  v |= u64(bcd(tm.tm_mday)) << 28;
  v |= u64(bcd(tm.tm_mon + 1)) << 36;
  v |= u64(bcd(tm.tm_year % 100)) << 44;
  return v;
}

inline bool in_pcm(u32 a) { return a >= kPcmBase && a < kPcmEnd; }

}  // namespace

void sub_bus_reset() {
  std::memset(sub_onchip, 0, sizeof sub_onchip);
  sub_p8 = 0x02;
  sub_pa = 0;
  sub_pb = 0x50;
  rtc_ce = 0;
  rtc_bits = 0;
  rtc_pos = 0;
  // Clearing the marks lets the output log show each port's first write after a reset, even if its
  // pins did not change.
  for (auto& s : out_seen) s = 0;
}

u8 sub_rd8(void*, u32 a) {
  if (a < SUB_ROM_SIZE) return sub_rom[a];
  if (a >= kSharedBase && a < kSharedEnd) return vdl_shared_ram()[a - kSharedBase];
  if (in_pcm(a)) {
    k9t4_catch_up();
    // The chip is addressed in words; an even address is the high byte, an odd one the low byte.
    const u16 w = k9t4_read(&g_k9t4, (a - kPcmBase) >> 1);
    return (a & 1) ? u8(w) : u8(w >> 8);
  }
  if (a >= SUB_ONCHIP_BASE && a < SUB_ONCHIP_BASE + SUB_ONCHIP_SIZE) return sub_onchip[a - SUB_ONCHIP_BASE];
  if (h8p_owns(&subp, a)) return h8p_read(&subp, a);
  return 0;
}

u16 sub_rd16(void* user, u32 a) {
  const u16 v = u16((sub_rd8(user, a) << 8) | sub_rd8(user, a + 1));
  const watch_setting& w = subwatch_get();
  if (w.on && a == w.addr && subwatch.reads < kWatchLines) {
    ++subwatch.reads;
    vdl_log("[SUBW] frame %u R %06X = %04X pc %06X\n", kq_frame, unsigned(a), unsigned(v), unsigned(sub.pc));
  }
  return v;
}

void sub_wr8(void*, u32 a, u8 v) {
  if (a < SUB_ROM_SIZE) return;
  if (a >= kSharedBase && a < kSharedEnd) {
    vdl_shared_ram()[a - kSharedBase] = v;
    return;
  }
  if (in_pcm(a)) {
    k9t4_catch_up();
    if (a & 1) {
      k9t4_write(&g_k9t4, (a - kPcmBase) >> 1, v, 0x00FF);
    } else {
      // The mask limits the write to the addressed half of the word.
      k9t4_write(&g_k9t4, (a - kPcmBase) >> 1, u16(v << 8), 0xFF00);
    }
    return;
  }
  if (a >= SUB_ONCHIP_BASE && a < SUB_ONCHIP_BASE + SUB_ONCHIP_SIZE) {
    sub_onchip[a - SUB_ONCHIP_BASE] = v;
    return;
  }
  if (h8p_owns(&subp, a)) h8p_write(&subp, a, v);
}

void sub_wr16(void* user, u32 a, u16 v) {
  const watch_setting& w = subwatch_get();
  if (w.on && a == w.addr && subwatch.writes < kWatchLines) {
    ++subwatch.writes;
    vdl_log("[SUBW] frame %u W %06X = %04X pc %06X\n", kq_frame, unsigned(a), unsigned(v), unsigned(sub.pc));
  }
  if (in_pcm(a)) {
    k9t4_catch_up();
    k9t4_write(&g_k9t4, (a - kPcmBase) >> 1, v, 0xFFFF);
    return;
  }
  if (a == kIrqWord) {
    if (flag_setting("VDL_SUBIRQLOG", &subirqlog))
      vdl_log("[SUBIRQ] %04X frame %u line %llu\n", unsigned(v), kq_frame, (unsigned long long)line_k);
    // Other values are logged at most and raise nothing.
    if (v == kIrqRaise) vdl_irq_set(IRQ_SUB, 1);
    return;
  }
  // Tested before the split below, so that a peripheral register gets its 16 bits in one write.
  if (h8p_owns(&subp, a)) {
    h8p_write_word(&subp, a, v);
    return;
  }
  sub_wr8(user, a, u8(v >> 8));
  sub_wr8(user, a + 1, u8(v));
}

u8 sub_port_in(void*, int port) {
  u8 v;
  switch (port) {
    case 6:
      // Bit 1 alone carries the sense line, low while jvs_sense_init is set.
      v = jvs_sense_init ? 0xFD : 0xFF;
      break;
    case 7:
      v = vdl_game.sub_port7;
      break;
    case 8:
      v = sub_p8;
      break;
    case 10:
      v = sub_pa;
      break;
    case 11:
      v = u8((sub_pb & 0xBF) | 0x40);
      break;
    default:
      v = 0xFF;
      break;
  }
  const long from = pinscan();
  // Pulls one pin low at a time, 40 frames per bit and 320 per port, starting with port 1. With a
  // start at frame 100, frame 1860 gives k = 1760: port 6, bit 4.
  if (from >= 0 && long(kq_frame) >= from) {
    const long k = long(kq_frame) - from;
    if (port == k / 320 + 1) v = u8(v & ~(1u << ((k / 40) % 8)));
  }
  return v;
}

void sub_port_out(void*, int port, u8 pins, u8 mask) {
  if (port == 10) {
    sub_pa = pins;
    rtc_select();
  } else if (port == 11) {
    // Only the low six bits follow the output; the upper two keep their state.
    sub_pb = u8((sub_pb & 0xC0) | (pins & 0x3F));
    rtc_select();
  } else if (port == 8) {
    // Bit 1 is an input, so a write by the program must not change it.
    sub_p8 = u8((pins & ~0x02) | (sub_p8 & 0x02));
  }
  if (port >= 0 && port < 16 && flag_setting("VDL_OUTLOG", &outlog)) {
    if (!out_seen[port] || out_last[port] != pins) {
      out_seen[port] = 1;
      out_last[port] = pins;
      vdl_log("[OUT] frame %u: %s port %d %02X (ddr %02X)\n", kq_frame, "sub", port, unsigned(pins), unsigned(mask));
    }
  }
}

// Selected while port 11 bit 5 and port 10 bit 0 are both high. The time is taken only on the
// change to selected, so a read that spans a second still gets one consistent time; selecting
// again starts over at the first bit.
void rtc_select() {
  const int on = (sub_pb & 0x20) && (sub_pa & 0x01);
  if (on && !rtc_ce) {
    rtc_bits = rtc_now();
    rtc_pos = 0;
  }
  rtc_ce = on;
}

u8 sub_sync_rx(void*, int channel) {
  if (channel != 1 || !rtc_ce) return 0xFF;
  u8 byte = 0;
  for (int k = 0; k < 8; ++k) {
    const int pos = rtc_pos + k;
    // The time has 52 bits, and past the end the last one repeats. In a year ending in 85 the
    // seventh byte holds the tens digit 8 in its low half and reads 0xF8.
    const u64 b = (rtc_bits >> (pos <= 51 ? pos : 51)) & 1;
    byte = u8(byte | (b << k));
  }
  rtc_pos = rtc_pos + 8 > 52 ? 52 : rtc_pos + 8;
  return byte;
}

void sub_sci_tx(void*, int channel, u8 byte, s64 time) {
  if (flag_setting("VDL_JVSLOG", &jvslog))
    vdl_log("[JVS] sub->io %02X frame %u line %llu\n", unsigned(byte), kq_frame, (unsigned long long)line_k);
  if (channel != 0 || !io_ok) return;
  const game_descriptor& g = vdl_game;
  // Multiplies before the single division, so the fraction is cut off only once.
  const s64 at = time * s64(g.sub_ticks_per_state) * s64(g.io_states_num) / s64(g.io_states_den);
  h8p_sci_receive(&iop, 0, byte, at);
}

int swlog_on() {
  if (!swlog_read) {
    swlog_read = true;
    if (const char* v = vdl_env("VDL_SWLOG")) {
      long from = 598, to = 645;
      // Numbers that do not parse keep their defaults: VDL_SWLOG=1 logs frames 1 to 645, both
      // included.
      if (std::sscanf(v, "%ld:%ld", &from, &to) < 2)
        vdl_log("[H8] VDL_SWLOG=%s: switch log for frames %ld to %ld\n", v, from, to);
      swlog_from = from;
      swlog_to = to;
    }
  }
  return swlog_from >= 0 && swlog_from <= long(kq_frame) && long(kq_frame) <= swlog_to;
}

}  // namespace h8b

u8 vdl_h8_outputs() { return h8b::io_out; }
u8 vdl_h8_aout() { return h8b::io_aout; }

int vdl_reel_wind(int n) {
  using namespace h8b;
  // Only the size of n counts, limited to 100; the direction comes from reel_dir.
  int c = (n > 100 || n < -100) ? 100 : (n < 0 ? -n : n);
  c *= reel_dir;
  // A step that would pass 120 either way turns round instead: from 90 going up, 50 would reach
  // 140, so the reel goes to 40. As a step is at most 100, the reversed one stays within the
  // limits.
  if (reel_pos + c < -120 || reel_pos + c > 120) {
    reel_dir = -reel_dir;
    c = -c;
  }
  const int before = reel_pos;
  reel_pos += c;
  // Negative positions go out in two's complement: -5 becomes 0xFFFB.
  vdl_rotary_in = u16(s16(reel_pos));
  return before;
}
