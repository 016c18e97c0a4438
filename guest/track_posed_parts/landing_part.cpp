// A track-posed part that, once it has come down to the landing height,
// switches to the second draw mode for good and leaves three effects at its
// position, turned about y by random angles (two of them after the view).
#include <initializer_list>

#include "guest/track_posed_parts/track_posed_parts.h"

using namespace track_posed_parts;

namespace {

constexpr int kSaved[] = {g::S0, g::S1, g::S2, g::S3, g::S4, g::S5, g::S6, g::S7, g::FP};

// Frame of 56 bytes: s0-s7 and fp at +16..+48, ra at +52.
// The single exit: nine reloads and ra's (the return's pair is the caller's).
void leave(const gx::frame& fr) {
  for (u32 i = 0; i < 9; ++i) fr.restore(kSaved[i], 16 + 4 * i);
  g::charge(10);
  fr.pop();
  g::ret();
}

}  // namespace

// a0 = the part record. Only the range is given: the calls' sites are
// placed by the steps' words, each effect's copy of the code 49 words (51
// for the two that read the view's heading).
GUEST_ROUTINE(800FDE94, 800FE17C) {
  static constexpr u32 kAllocSite[3] = {0x800FDEF4u, 0x800FDFB8u, 0x800FE084u};
  static constexpr u32 kRandomSite[3] = {0x800FDF94u, 0x800FE058u, 0x800FE124u};
  static constexpr u32 kRotationSite[3] = {0x800FDFB0u, 0x800FE07Cu, 0x800FE148u};
  const u32 part = g::r(g::A0);
  gx::frame fr(56, 52);
  for (u32 i = 0; i < 9; ++i) fr.keep(kSaved[i], 16 + 4 * i);
  g::r(g::S0, part);
  g::charge(12);
  // a0 is the part as it came; a1 = 0 sits in the delay slot.
  if (!gx::call_args(kTrackPart, 0x800FDEC4u, 0, part, 0)) return;

  const fs y = fs::cvt(g::rds32(part + PART_POS + 4));
  const bool landed = g::le(y, g::rdf(kLandingHeight));
  g::charge(8);
  if (!landed) return leave(fr);

  g::wr32(part + REC_HANDLER, kPartSecond);
  g::charge(2);
  for (u32 n = 0; n < 3; ++n) {
    if (!g::call(object_pool::kAlloc, kAllocSite[n])) return;
    const s32 index = g::rs(g::V0);
    g::charge(2);
    if (!object_pool::in_pool(index)) return leave(fr);  // a full pool (or an answer outside it)
    const u32 e = object_pool::record(index);
    g::wr16(e + object_pool::REC_INDEX, u16(index));
    g::wr16(e + object_pool::REC_FLAGS, 0x4000);
    g::wr16(e + object_pool::REC_KIND, 5);
    for (u32 o : {14u, 16u, 18u, 20u}) g::wr16(e + o, 0);
    g::wr16(e + 24, 0xFFFFu);
    g::wr16(e + 26, 0);
    g::wr32(e + 28, g::rd32(kLandingEffects[n].data));
    g::wr32(e + object_pool::REC_HANDLER, kDriftingDraw);
    g::wr32(e + 32, kLandingEffects[n].key);
    g::wr32(e + 48, g::rd32(part + PART_POS));
    g::wr32(e + 52, g::rd32(part + PART_POS + 4));
    g::wr32(e + 56, g::rd32(part + PART_POS + 8));
    g::wr32(e + 136, 42);
    g::wr32(e + 140, 0);
    g::wr32(e + 144, 42);
    g::wr16(e + 170, 0x4000);
    g::charge(36);
    if (!g::call(kRandomByte, kRandomSite[n])) return;
    const u32 r = g::r(g::V0) & 0xFFu;
    u32 angle;
    if (n == 0) {
      angle = u32((s32(r) - 128) * 64);
      g::charge(3);
    } else {
      const u32 h = g::rd16(kViewAngleY);
      angle = u32(s32(s16(u16(r + (n == 1 ? 0xFFFFBF80u : 0xFF80u) + h))));
      g::charge(5);
    }
    // The angle's last step writes a1; a0, a2 and a3 are set, one of them
    // in the delay slot.
    if (!gx::call_args(kRotXYZ, kRotationSite[n], 2, 0, angle, 0, e + 76)) return;
  }
  leave(fr);
}
