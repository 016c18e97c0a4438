// Seeded random guest states for the routines' hostile-state runs: the
// register file, the RAM the program uses (its data, stack, object pool,
// player records and globals: the low 4.25 MB), the video banks, the shared
// RAM and the answers of chip reads. Words are drawn to look like what the
// program keeps there often enough to be followed: RAM addresses, routine
// addresses, small counts and indices, floats, and plain noise.
#pragma once
#include <cstring>

#include "core/guest.h"
#include "core/memory.h"

namespace hostile {

// splitmix64: one 64-bit state, cheap, good enough for test data.
struct rng {
  u64 s;
  u64 next() {
    u64 z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  u32 below(u32 n) { return u32(next() % n); }
};

inline rng state_rng{0}, chip_rng{0};

constexpr u32 kProgramRam = 0x440000;  // bytes of RAM filled per run
constexpr u32 kRamBase = 0x80000000u;

// One guest word as the program might hold it.
inline u32 word(rng& r) {
  const u64 x = r.next();
  const u32 lo = u32(x), hi = u32(x >> 32);
  switch (hi % 16) {
    case 0:
    case 1:
    case 2:
    case 3:
      return kRamBase + (lo % kProgramRam & ~3u);  // a RAM address
    case 4: {
      const u32 n = kq_written_count();
      if (n) return kq_written_routine(lo % n)->start;  // a routine address
      return lo;
    }
    case 5:
    case 6:
    case 7:
      return lo % 64;  // a small count, index or flag
    case 8:
      return u32(-s32(lo % 16));  // a small negative value
    case 9:
      return 0;
    case 10:
    case 11: {
      const float f = float(s32(lo % 20001u) - 10000) / 8.0f;  // a float of plausible size
      u32 b;
      std::memcpy(&b, &f, 4);
      return b;
    }
    case 12:
      return 0xFFFFFFFFu;
    default:
      return lo;  // noise
  }
}

// Fills n bytes (a multiple of 4) at host pointer p with guest words.
inline void fill_words(u8* p, u32 n, rng& r) {
  for (u32 i = 0; i + 4 <= n; i += 4) be32_store(p + i, word(r));
}

// The last state's stack pointer lies in the program's stack (not anywhere).
inline bool stack_in_place = false;

inline u64 mix(u32 entry, u32 seed) { return (u64(entry) << 32 | seed) * 0xD6E8FEB86659FD93ull + 0x1234567u; }

// The whole guest state of run `seed` of `entry`. Interrupts are enabled in
// half the runs (every line unmasked), so that the vertical-blank handlers
// run too; the stack pointer lies in the program's stack in most runs and
// anywhere in the rest.
inline void seed_state(u32 entry, u32 seed) {
  state_rng.s = mix(entry, seed);
  chip_rng.s = mix(entry, seed) ^ 0x5A5A5A5A5A5A5A5Aull;
  rng& r = state_rng;
  std::memset(R.b, 0, sizeof R.b);
  for (int n = 1; n < 32; ++n) kq_set_gpr(n, word(r));
  for (int n = 0; n < 32; ++n) kq_set_fpr(n, word(r));
  kq_set_hi(u64(s64(s32(word(r)))));
  kq_set_lo(u64(s64(s32(word(r)))));
  const u32 sp_kind = r.below(8);
  const u32 sp = sp_kind == 0 ? word(r) : 0x803F0000u - (r.below(0x8000) & ~7u);
  stack_in_place = sp_kind != 0;
  kq_set_gpr(g::SP, sp);
  kq_set_cop0(C0_STATUS, r.below(2) ? 0x0000FF01u : 0x00400004u);
  kq_set_fcsr(r.below(4));  // rounding mode only: no FP exception is enabled
  fill_words(vdl_ram, kProgramRam, r);
  std::memset(vdl_ram + kProgramRam, 0, VDL_RAM_SIZE - kProgramRam);
  fill_words(vram_mem, sizeof vram_mem, r);
  fill_words(shared_ram, VDL_SHARED_SIZE, r);
}

// A chip read's answer.
inline u32 chip_value() { return word(chip_rng); }

// The data ROM, the same for every run: constants, tables and strings as
// random words.
inline void fill_data_rom() {
  rng r{0xDA7A};
  fill_words(vdl_data, VDL_DATA_SIZE, r);
}

}  // namespace hostile
