// Guest data of the effect particle emitters and of the fog and depth-cue
// transition: the particle table's slots, the random bytes the emitters draw,
// the fog records and the chip registers the transition writes.
#pragma once
#include "core/guest.h"
#include "core/types.h"
#include "guest/draw_pass/draw_pass.h"
#include "guest/gx.h"

namespace particles {

using namespace draw_pass;

constexpr u32 kRandom = prog::kRandomByte;  // v0 = 0..255

// ---- fog and depth-cue transition ---------------------------------------------------------
constexpr u32 kFogTarget = 0x8033A210u;   // red, green, blue (8.8), then 256 table entries
constexpr u32 kFogCurrent = 0x8033A420u;
constexpr u32 kFogTable = 6;              // offset of the table in a fog record
constexpr u32 kFogFrames = 0x802CEF9Cu;   // s32: steps left
constexpr u32 kFogRed = 0xA6A0800Au;      // K5M1 fog colour registers
constexpr u32 kFogGreen = 0xA6A0800Cu;
constexpr u32 kFogBlue = 0xA6A0800Eu;
constexpr u32 kDepthCueOn = 0x80025BCCu;  // sets the K7B3 depth-cue flag
constexpr u32 kDepthCueLoad = 0x80025B18u; // (256 halfwords): uploads the depth-cue table

// The first free entry of the particle table, entry 0 when none is free.
inline u32 free_slot() {
  for (u32 i = 0; i < kParticleCount; ++i) {
    const u32 e = kParticles + kParticleSize * i;
    g::charge(4);
    if (g::rds16(e) == 0) return e;
  }
  return kParticles;
}

}  // namespace particles
