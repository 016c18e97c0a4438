// Both player records once a frame: the sound stop after a jump, each
// record's timed states, segment time, character voice and extra routine,
// the tied objects' pool indices, node completion, the coordination of the
// pair and the moves along the route.
#include <initializer_list>

#include "guest/player_routes/player_routes.h"

using namespace player_routes;

namespace {

u32 flags(u32 rec) { return g::rd32(rec + PR_FLAGS); }
void set_bits(u32 rec, u32 bits) { g::wr32(rec + PR_FLAGS, flags(rec) | bits); }
void clear_bits(u32 rec, u32 bits) { g::wr32(rec + PR_FLAGS, flags(rec) & ~bits); }

}  // namespace

// One record's frame (a0): timed states, segment time, character state,
// request bits, extra routine and node completion.
GUEST_ROUTINE(80014794, 80014990) {
  gx::frame fr(40, 32);
  fr.keep(g::S0, 24);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::pc(0x800147A0u);
  g::charge(5);
  if (flags(rec) & kLinkDrivenBit) {
    fr.restore(g::S0, 24);
    fr.pop();
    g::ret();
    return;
  }
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    g::charge(3);
    if (flags(rec) & kHitsHeldBit) {
      const s16 t = s16(g::rd16(rec + PR_HOLD) - 1u);
      g::wr16(rec + PR_HOLD, u16(t));
      if (t <= 0) clear_bits(rec, kHitsHeldBit);
      g::charge(8);
    }
    g::charge(3);
    if (flags(rec) & kHitReactionBit) {
      const s16 t = s16(g::rd16(rec + PR_TIMER18) - 1u);
      g::wr16(rec + PR_TIMER18, u16(t));
      g::charge(6);
      if (t <= 0) {
        clear_bits(rec, kHitReactionBit);
        if (!gx::call_args(kReloadRequest, 0x80014840u, 1, rec)) return;
      } else if (t < 8) {
        if (!gx::call_args(kReloadRequest, 0x80014854u, 1, rec)) return;
      }
    }
    g::pc(0x8001485Cu);
    const u32 frames = g::rd32(rec + PR_SEG_FRAMES) + 1u;
    g::wr32(rec + PR_SEG_FRAMES, frames);
    if (s32(frames) >= 18000) g::wr32(rec + PR_SEG_FRAMES, u32(kMaxSegFrames));
    g::charge(7);
  }

  // Character state: the automatic gun follows bit 2 of the character byte,
  // with the character's voice when it comes on.
  g::pc(0x80014880u);
  const u32 f = flags(rec);
  const u32 cb = (f & kSecondSetBit) ? kSideFlags2 : kSideFlags1;
  g::charge(7);
  if (g::rd8(cb) & 0x04u) {
    g::charge(3);
    if ((f & kAutoGunBit) == 0) {
      const u32 code = (f & kSecondSetBit) ? 0x12u : 0x11u;
      g::charge(8);
      if (owned(flags(rec)) && g::rd16(g::rd32(kSoundSet) + 2u) != 0) {
        // a1: the frame's unfilled position area
        if (!gx::call4(kSoundRequest, 0x800148E8u, code, fr.sp() + 16, 0, 0)) return;
      }
      g::pc(0x800148F0u);
      set_bits(rec, kAutoGunBit);
      g::charge(4);
    }
  } else {
    clear_bits(rec, kAutoGunBit);
    g::charge(4);
  }
  g::pc(0x80014908u);
  clear_bits(rec, kTimedStartBit);
  g::charge(7);
  const u16 req = g::rd16(rec + PR_REQUESTS);
  if (req & 1u) {
    g::wr16(rec + PR_REQUESTS, u16(req & ~1u));
    set_bits(rec, kHitReactionBit | kHitsHeldBit | kTimedStartBit);
    g::wr16(rec + PR_HOLD, 240);
    g::wr16(rec + PR_TIMER18, 70);
    g::charge(12);
  }
  g::charge(3);
  const u32 extra = g::rd32(rec + PR_UPDATE);
  if (extra != 0) {
    g::r(g::A0, rec);
    g::pc(0x80014958u);
    if (!g::call_ptr(extra)) return;  // the record's extra per-frame routine
  }
  g::pc(0x80014960u);
  g::charge(3);
  if ((flags(rec) & kLinkDrivenBit) == 0) {
    if (!gx::call_args(kNodeCheck, 0x80014974u, 1, rec)) return;  // node completion
  }
  fr.restore(g::S0, 24);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Both records' frame.
GUEST_ROUTINE(80014994, 80014B44) {
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  const u32 r0 = record(0), r1 = record(1);
  g::pc(0x800149A0u);
  g::charge(6);
  if (flags(r0) & kFrozenBit) {
    fr.restore(g::S0, 16);
    fr.pop();
    g::ret();
    return;
  }
  const s16 stop = g::rds16(kSoundStop);
  g::charge(3);
  if (stop > 0) {
    g::wr16(kSoundStop, u16(stop - 1));
    g::charge(3);
    if (!g::call(kStopAll, 0x800149D8u)) return;  // stops all sounds
  }
  if (!gx::call_args(kRecordStep, 0x800149E8u, 1, r0)) return;
  if (!gx::call_args(kRecordStep, 0x800149F4u, 1, r1)) return;
  for (u32 rec : {r0, r1}) {
    g::pc(rec == r0 ? 0x800149FCu : 0x80014A14u);
    if (!gx::call_args(kFindByKey, rec == r0 ? 0x80014A00u : 0x80014A18u, 2, g::rd32(rec + PR_OBJECT_KEY))) return;
    g::pc(rec == r0 ? 0x80014A08u : 0x80014A20u);
    g::wr16(rec + PR_POOL_INDEX, u16(g::r(g::V0)));
    g::charge(1);
  }
  for (u32 rec : {r0, r1}) {
    g::charge(4);
    if (flags(rec) & kNodeDoneBit) {
      g::wr32(rec + PR_STATE, g::rd32(rec + PR_STATE) | kStateDirectionBit);
      g::charge(3);
    }
  }
  g::pc(0x80014A60u);
  g::charge(3);
  if (g::rd8(kGameFlags) & 0x80u) {
    if (!gx::call_args(kCoordinate, 0x80014A70u, 2, r0, r1)) return;  // two-player coordination
  }
  for (u32 rec : {r0, r1}) {
    const u32 base = rec == r0 ? 0x80014A78u : 0x80014AE0u;
    g::pc(base);
    g::charge(4);
    if (flags(rec) & kLinkDrivenBit) {
      const s16 id = g::rds16(rec + PR_LINK_NODE_ID);
      g::charge(6);
      if (id != -1 && id != g::rds16(rec + PR_NODE_ID)) {
        if (!gx::call_args(kKeyEntry, base + 0x1C, 1, u32(s32(id)))) return;  // node the other cabinet named
        g::pc(base + 0x24);
        g::wr32(rec + PR_NODE, g::r(g::V0));
        g::charge(1);
        if (!gx::call_args(kApplyBlockFull, base + 0x30, 1, rec)) return;
      }
    } else {
      g::charge(3);
      if (flags(rec) & (kJumpBit | kAdvanceBit)) {
        if (!gx::call_args(kAdvance, base + 0x50, 1, rec)) return;
      }
    }
  }
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}
