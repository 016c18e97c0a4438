// Two record handlers: a fragment that stops following its record once its x
// position is at or below a limit, and an object that scales the projection
// value of the frame by its own factor (8192 = the default 1440).
#include "guest/detach_and_projection/detach_and_projection.h"

using namespace detach_and_projection;

// Fragment: a0 = the record; its anchored routine runs on every call.
GUEST_ROUTINE(800FE180, 800FE1BC) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(24, 16);
  const fs x = fs::cvt(g::rds32(rec + PIECE_POS));
  const bool below = g::le(x, g::rdf(kDetachLimit));
  g::charge(9);
  if (below) {
    g::wr16(rec + PIECE_ANCHOR, 0xFFFFu);
    g::charge(2);
  } else {
    gx::skips(2);  // the anchor's store
  }
  if (!g::call(kAttachedPiece, 0x800FE1ACu)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

// Object: a0 = the record. The split between the steps is an estimate, from
// the addresses the steps start at: the frame and the pause's test (8), the
// update's two tests (6) and call (its pair, the argument in its slot), the
// state's and +668's stores with the release test (10), the release with its
// jump to the return (4), the projection value (10), its test with 1440 in
// the branch's slot and the store on zero with its jump (3 + 2), the player
// record's flag test and its store (12 + 1), the return (4).
GUEST_ROUTINE(800FE1C0, 800FE2B4) {
  constexpr int kUpdate = 6 + 2, kState = 10, kRelease = 4, kZeroStore = 2, kFlagTest = 12, kFlagStore = 1;
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  const bool paused = g::rds16(kPause) != 0;
  g::charge(8);
  auto leave = [&] {
    fr.restore(g::S0, 16);
    g::charge(2);
    fr.pop();
    g::ret();
  };
  if (paused) {
    gx::skips(kUpdate + kState + kRelease);  // steps 2 to 4
  } else {
    const bool skip = g::rds16(rec + OBJ_SKIP_UPDATE) != 0;
    g::charge(3);
    if (skip) {
      gx::skips(3 + 2);  // the descriptor's test and the update's call
    } else {
      const bool described = g::rd32(rec + REC_DESCRIPTOR) != 0;
      g::charge(3);
      if (described) {
        g::r(g::A0, rec + OBJ_STATE_FLAGS);
        if (!g::call(prog::kObjectUpdate, 0x800FE1F8u)) return;
      } else {
        gx::skips(2);  // the update's call
      }
    }
    const u32 state = g::rd32(rec + OBJ_STATE_FLAGS) & 0xFFFEFFFFu;
    g::wr32(rec + OBJ_STATE_FLAGS, state);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(kState);
    if (state & 0x08000000u) {
      g::wr16(rec + 8, u16(g::rd16(rec + 8) | 0x8000u));
      g::charge(kRelease);
      gx::skips(10 + 3 + kZeroStore + kFlagTest + kFlagStore);  // steps 5 to 7
      return leave();
    }
    gx::skips(kRelease);
  }
  s32 v = s32(kDefaultProjection) * s32(g::rds16(rec + PROJECTION_FACTOR));
  if (v < 0) v += 8191;
  v >>= 13;
  g::wr16(kProjectionParam, u16(v));
  g::charge(10);
  g::charge(3);
  if (g::rds16(kProjectionParam) == 0) {
    g::wr16(kProjectionParam, u16(kDefaultProjection));
    g::charge(kZeroStore);
    gx::skips(kFlagTest + kFlagStore);  // the player record's flag
  } else {
    gx::skips(kZeroStore);
    const u32 flags = g::rd32(player_record::local_record() + PR_STATE);
    g::charge(kFlagTest);
    if (flags & kStateSegmentBit) {
      g::wr16(kProjectionParam, u16(kDefaultProjection));
      g::charge(kFlagStore);
    } else {
      gx::skips(kFlagStore);
    }
  }
  leave();
}
