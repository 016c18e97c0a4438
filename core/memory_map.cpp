// The board's guest memories and the main CPU's physical address decode.
// The frequent regions (main RAM, boot ROM, shared RAM, the banks, data ROM)
// are tested first; only then are the device models asked, in a fixed order.
#include "core/board_hooks.h"
#include "core/descriptor.h"
#include "core/env.h"
#include "core/irq.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/runtime.h"
#include "core/screen.h"

u8 vdl_ram[VDL_RAM_SIZE];
u8 vdl_boot[VDL_BOOT_BUF];
u8 vdl_data[VDL_DATA_SIZE];
u8 shared_ram[VDL_SHARED_SIZE];
u8 vram_mem[VDL_VRAM_BANKS * VDL_VRAM_BANK];
unsigned long vdl_env_hits, vdl_env_miss;

namespace {

constexpr u32 SHARED_BASE = 0x04400000u;
constexpr u32 SHARED_END = SHARED_BASE + VDL_SHARED_SIZE;
constexpr u32 BANKS_BASE = 0x06000000u;
constexpr u32 K5M1_REGS = 0x06A08000u;
constexpr u32 WIDE_IO = 0x10000000u;  // register space of the 29-bit boards

// Bytes assembled most significant first; above four bytes only the last
// four remain.
inline u32 load_be(const u8* m, u32 n) {
  switch (n) {
    case 1:
      return m[0];
    case 2:
      return be16_load(m);
    case 4:
      return be32_load(m);
    default: {
      u32 v = 0;
      for (u32 i = 0; i < n; ++i) v = (v << 8) | m[i];
      return v;
    }
  }
}

// The low n bytes of the value, most significant first (bytes above the
// 32-bit value are zero).
inline void store_be(u8* m, u32 n, u32 v) {
  switch (n) {
    case 1:
      m[0] = u8(v);
      return;
    case 2:
      be16_store(m, u16(v));
      return;
    case 4:
      be32_store(m, v);
      return;
    default:
      for (u32 i = 0; i < n; ++i) {
        const u32 shift = 8 * (n - 1 - i);
        m[i] = shift < 32 ? u8(v >> shift) : 0;
      }
  }
}

// The bank byte for an access of n bytes lying wholly inside one of the five
// bank windows, else null. Called with p >= BANKS_BASE.
inline u8* bank_at(u32 p, u32 n) {
  const u32 e = p + n;
  if (e <= 0x06010000u) return vram_mem + (p - 0x06000000u);
  if (p >= 0x06200000u && e <= 0x06204000u) return vram_mem + VDL_VRAM_BANK + (p - 0x06200000u);
  if (p >= 0x06800000u && e <= 0x06820000u) return vram_mem + 2 * VDL_VRAM_BANK + (p - 0x06800000u);
  if (p >= 0x06A10000u) {
    if (e <= 0x06A40000u) return vram_mem + 3 * VDL_VRAM_BANK + (p - 0x06A10000u);
  } else if (p >= K5M1_REGS && e <= 0x06A08800u) {
    return vram_mem + 4 * VDL_VRAM_BANK + (p - K5M1_REGS);
  }
  return nullptr;
}

inline u32 boot_size() { return vdl_game.boot_rom_size < VDL_BOOT_BUF ? vdl_game.boot_rom_size : VDL_BOOT_BUF; }

// Data-ROM read statistics per frame ("VDL_ROMSTAT").
int rom_stat_mode = -1;  // -1 not looked up yet, 0 off, 1 on
u32 rom_stat_frame;
unsigned long rom_stat_count;
u32 rom_stat_lo = 0xFFFFFFFFu, rom_stat_hi;

void rom_stat_note(u32 p) {
  if (rom_stat_mode < 0) {
    rom_stat_mode = vdl_env_set("VDL_ROMSTAT");
    if (!rom_stat_mode) return;
  }
  ++rom_stat_count;
  if (p < rom_stat_lo) rom_stat_lo = p;
  if (p > rom_stat_hi) rom_stat_hi = p;
  if (kq_frame != rom_stat_frame) {
    vdl_log("[ROM] frame %u: %lu reads %08X-%08X\n", rom_stat_frame, rom_stat_count, rom_stat_lo, rom_stat_hi);
    rom_stat_count = 0;
    rom_stat_lo = 0xFFFFFFFFu;
    rom_stat_hi = 0;
    rom_stat_frame = kq_frame;
  }
}

// Writes to the first 64 bytes of the K5M1 registers ("VDL_K5M1LOG").
int k5m1_log_mode = -1;

void k5m1_log(u32 p, int size, u32 value) {
  if (k5m1_log_mode < 0) k5m1_log_mode = vdl_env_set("VDL_K5M1LOG");
  if (k5m1_log_mode) vdl_log("K5M1 W %08X %d %08X pc %08X frame %u\n", p, size, value, kq_pc, kq_frame);
}

// ---- the register space of the 29-bit boards ----------------------------------

// Interrupt status registers: bit 0 for the first source, bit 1 for the
// second; reading lowers each raised source it reports.
struct wide_status {
  u32 reg;
  int first, second;
};
constexpr wide_status wide_regs[3] = {
    {0x100000A8u, IRQ_SUB, IRQ_LINK}, {0x100000B0u, IRQ_K1D5, IRQ_RASTER}, {0x100000B4u, -1, IRQ_K6H9}};

int wide_read(u32 p, u32* value) {
  const u32 r = p & 0x100000BCu;
  for (const wide_status& s : wide_regs) {
    if (r != s.reg) continue;
    u32 v = 0;
    if (s.first >= 0 && vdl_irq_is(s.first)) {
      v |= 1;
      vdl_irq_set(s.first, 0);
    }
    if (vdl_irq_is(s.second)) {
      v |= 2;
      vdl_irq_set(s.second, 0);
    }
    *value = v;
    return 1;
  }
  if ((p >= 0x100000A8u && p <= 0x100000B7u) || (p & ~3u) == 0x1F000000u) {
    *value = 0;
    return 1;
  }
  if ((p & ~3u) == 0x1040001Cu) {
    *value = u32(vdl_irq_is(IRQ_K6H9));
    return 1;
  }
  return 0;
}

// The K6H9 chip of the 29-bit boards is not modelled, so it claims nothing.
int wide_write(u32 p) {
  const u32 w = p & ~3u;
  if (w == 0x10000058u) return 1;
  if (w == 0x10000080u) {
    vdl_irq_set(IRQ_VBLANK, 0);
    return 1;
  }
  return w == 0x1F000000u;
}

// The board's device regions (vdl_board); one left empty claims nothing.
inline int replay_take(u32 p, u32* v) { return vdl_board.replay_take && vdl_board.replay_take(p, v); }
inline int device_read(int (*read)(u32, int, u32*), u32 p, int size, u32* v) { return read && read(p, size, v); }
inline int device_write(int (*write)(u32, int, u32), u32 p, int size, u32 v) { return write && write(p, size, v); }

}  // namespace

u32 kq_read(u32 addr, int size) {
  kq_fp_mode_unknown();  // device models run below
  // Accesses are 1, 2 or 4 bytes (at most 8); anything else reads nothing.
  if (u32(size) > 8) return 0;
  const u32 n = u32(size);
  const bool wide = vdl_game.bus_29bit != 0;
  u32 p = addr & (wide ? 0x1FFFFFFFu : 0x0FFFFFFFu);
  if (p + n <= 0x01000000u) return load_be(vdl_ram + p, n);

  const u32 bsize = boot_size();
  const u32 bstart = (wide ? 0x20000000u : 0x10000000u) - bsize;
  if (p >= bstart) {
    const u32 o = p - bstart;
    return o + n <= bsize ? load_be(vdl_boot + o, n) : 0;
  }

  u32 v;
  if (p >= WIDE_IO) {  // only reachable on the 29-bit boards
    if (wide_read(p, &v)) {
      vdl_io_trace("Re", addr, size, v);
      return v;
    }
    if (p < 0x11000000u) {
      vdl_io_trace("Ru", addr, size, 0);
      return 0;
    }
    p -= WIDE_IO;
  }

  if (p >= SHARED_BASE && p + n <= SHARED_END) {
    u8* m = shared_ram + (p - SHARED_BASE);
    if (replay_take(p, &v)) {
      store_be(m, n, v);
      vdl_io_trace("R", addr, size, v);
      return v;
    }
    v = load_be(m, n);
    vdl_io_trace("Rm", addr, size, v);
    return v;
  }

  if (p >= BANKS_BASE) {
    if (const u8* b = bank_at(p, n)) return load_be(b, n);
  }

  if ((p & 0xFC000000u) == 0x08000000u) {
    const u32 index = (p & 0x00FFFFFFu) + (p >= 0x0A000000u ? 0x01000000u : 0);
    if (index + n <= VDL_DATA_SIZE) {
      if (rom_stat_mode) rom_stat_note(p);
      return load_be(vdl_data + index, n);
    }
  }

  if ((p & 0xFFFFFFFCu) == 0x0C000000u) {
    vdl_io_trace("Ru", addr, size, 0);
    return 0;
  }

  if (device_read(vdl_board.ctl_read, p, size, &v) || device_read(vdl_board.chips_read, p, size, &v) ||
      vdl_screen_read(p, size, &v)) {
    vdl_io_trace("Rc", addr, size, v);
    return v;
  }

  if (replay_take(p, &v)) {
    vdl_io_trace("R", addr, size, v);
    return v;
  }
  vdl_io_trace("R?", addr, size, 0);
  return 0;
}

void kq_write(u32 addr, int size, u32 value) {
  kq_fp_mode_unknown();       // see kq_read
  if (u32(size) > 8) return;  // see kq_read
  const u32 n = u32(size);
  const bool wide = vdl_game.bus_29bit != 0;
  u32 p = addr & (wide ? 0x1FFFFFFFu : 0x0FFFFFFFu);
  if (p + n <= 0x01000000u) {
    store_be(vdl_ram + p, n, value);
    return;
  }

  if (p >= WIDE_IO) {  // only reachable on the 29-bit boards
    const u32 bstart = 0x20000000u - boot_size();
    if (p < bstart && wide_write(p)) {
      vdl_io_trace("We", addr, size, value);
      return;
    }
    if (p < 0x11000000u || p >= bstart) {
      vdl_io_trace("Wu", addr, size, value);
      return;
    }
    p -= WIDE_IO;
  }

  if (p >= BANKS_BASE) {
    if (u8* b = bank_at(p, n)) {
      if ((p & 0xFFFFFFC0u) == K5M1_REGS && k5m1_log_mode) k5m1_log(p, size, value);
      store_be(b, n, value);
      return;
    }
  }

  if (p >= SHARED_BASE && p + n <= SHARED_END && n >= 1) store_be(shared_ram + (p - SHARED_BASE), n, value);

  if (device_write(vdl_board.sub_write, p, size, value)) {
    vdl_io_trace("W", addr, size, value);
    return;
  }
  if (device_write(vdl_board.geometry_write, p, size, value)) return;

  // Every remaining model sees the write, whichever of them takes it.
  device_write(vdl_board.ctl_write, p, size, value);
  device_write(vdl_board.chips_write, p, size, value);
  vdl_screen_write(p, size, value);
  vdl_io_trace("W", addr, size, value);
}

const u8* kq_plain_bytes(u32 addr, u32* bytes) {
  *bytes = 0;
  // Main RAM as the guest accessors test it (every segment aliases it).
  const u32 m = addr & 0x0FFFFFFFu;
  if (m < 0x01000000u) {
    *bytes = 0x01000000u - m;
    return vdl_ram + m;
  }
  // Then kq_read's decode, up to the data ROM: the RAM is behind, the boot
  // ROM ends where the physical address wraps to the RAM, and the data ROM
  // runs to its next 16 MB mirror.
  const bool wide = vdl_game.bus_29bit != 0;
  const u32 p = addr & (wide ? 0x1FFFFFFFu : 0x0FFFFFFFu);
  const u32 bsize = boot_size();
  const u32 bstart = (wide ? 0x20000000u : 0x10000000u) - bsize;
  if (p >= bstart) {
    kq_fp_mode_unknown();
    *bytes = bsize - (p - bstart);
    return vdl_boot + (p - bstart);
  }
  if ((p & 0xFC000000u) != 0x08000000u) return nullptr;  // devices, shared RAM, banks, wide I/O
  if (rom_stat_mode < 0) rom_stat_mode = vdl_env_set("VDL_ROMSTAT");
  if (rom_stat_mode) return nullptr;  // every read is counted
  kq_fp_mode_unknown();
  const u32 low = p & 0x00FFFFFFu;
  *bytes = 0x01000000u - low;
  return vdl_data + low + (p >= 0x0A000000u ? 0x01000000u : 0);
}

u8* vdl_vram_ptr(u32 phys) { return phys >= BANKS_BASE && phys < 0x07000000u ? bank_at(phys, 1) : nullptr; }

u8* vdl_shared_ram() { return shared_ram; }
