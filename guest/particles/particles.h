// Guest data of the effect particle emitters and of the fog and depth-cue
// transition: the particle table's slots, the random bytes the emitters draw,
// the fog records and the chip registers the transition writes.
#pragma once
#include "core/guest.h"
#include "core/types.h"
#include "guest/draw_pass/draw_pass.h"
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace particles {

using namespace draw_pass;

using prog::kRandomByte;  // v0 = 0..255

// ---- fog and depth-cue transition ---------------------------------------------------------
using prog::kFogTarget;  // red, green, blue (8.8), then 256 table entries
using prog::kFogCurrent;
constexpr u32 kFogTable = 6;          // offset of the table in a fog record
using prog::kFogFrames;               // s32: steps left
constexpr u32 kFogRed = 0xA6A0800Au;  // K5M1 fog colour registers
constexpr u32 kFogGreen = 0xA6A0800Cu;
constexpr u32 kFogBlue = 0xA6A0800Eu;
using prog::kFlagSet;
using prog::kDepthCueLoad;

// The emitters' strength: 2048, or a3 while the effect height word is set
// and a3 is below 2049. Its words, an estimate both emitters share: a3
// against 2049 (3) and its move (1), left out while the height word is 0.
constexpr int kStrengthWords = 4;
inline s32 emitter_strength(s32 effect_height, s32 a3) {
  if (effect_height == 0) {
    gx::skips(kStrengthWords);  // the test of a3 and its move
    return 2048;
  }
  g::charge(kStrengthWords - 1);  // a3 against 2049
  if (a3 >= 2049) {
    gx::skips(1);  // a3 taken as it is
    return 2048;
  }
  g::charge(1);
  return a3;
}

// The first free entry of the particle table, entry 0 when none is free:
// 4 instructions an entry, each entry in use a pass of the scan's loop.
inline u32 free_slot() {
  for (u32 i = 0; i < kParticleCount; ++i) {
    const u32 e = kParticles + kParticleSize * i;
    if (g::rds16(e) == 0) {
      gx::pass_end(false, 4, 4);  // the pass that finds the entry leaves
      return e;
    }
    gx::pass_end(i + 1 < kParticleCount, 4, 4);
  }
  return kParticles;
}

// 32-bit wrapping sums and products, as the guest's.
inline s32 add(s32 a, s32 b) { return s32(u32(a) + u32(b)); }
inline s32 mul(s32 a, s32 b) { return s32(u32(a) * u32(b)); }
// A size (M x S) / 2048 whose factor M varies with the caller's angle: the
// product is a multiply, its cycles charged here.
inline s32 scaled(s32 m, s32 strength) {
  gx::host_multiplies(1);
  g::charge(3);
  return mul(m, strength) / 2048;
}

// One emitted particle: its fields, written into the first free entry in
// the order x, y (the effect height word), z, turn, heading, third angle,
// scale, kind and last stage.
struct particle_fields {
  s32 x, z, turn;
  u32 heading;
  s32 third, scale, kind, stage;
};
// Its words: the slot scan's pass (the range holds it once; free_slot
// charges each pass where it runs) and the nine stores with their values'
// moves (24).
constexpr int kParticleStores = 24;
constexpr int kParticleWords = 4 + kParticleStores;
inline void write_particle(const particle_fields& p) {
  const u32 e = free_slot();
  g::wr32(e + kX, u32(p.x));
  g::wr32(e + kY, g::rd32(kEffectHeightWord));
  g::wr32(e + kZ, u32(p.z));
  g::wr16(e + kTurn, u16(p.turn));
  g::wr16(e + kHeading, u16(p.heading));
  g::wr16(e + kThird, u16(p.third));
  g::wr16(e + kScale, u16(p.scale));
  g::wr16(e + kKind, u16(p.kind));
  g::wr16(e + kStage, u16(p.stage));
  g::r(g::V0, u32(p.stage));
  g::charge(kParticleStores);
}

// The sites of an emitter whose description gives its range and count but
// not its steps' addresses: estimates, each just past the estimated words of
// the steps before it (the k-th of `calls` after `head` words, with `before`
// the words of the steps between one call and the next).
template <size_t N>
constexpr u32 emitter_site(u32 start, int head, const int (&before)[N], size_t k) {
  int words = head;
  for (size_t j = 0; j < k; ++j) words += 2 + before[j];
  return start + 4u * u32(words);
}

// The shared random byte, masked; false while an unwind passes.
inline bool random_byte(u32 site, u32* out) {
  if (!g::call(kRandomByte, site)) return false;
  *out = g::r(g::V0) & 0xFF;
  return true;
}

}  // namespace particles
