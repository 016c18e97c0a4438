// Two record handlers: a fragment that stops following its record once its x
// position is at or below a limit, and an object that scales the projection
// value of the frame by its own factor (8192 = the default 1440).
#include "guest/detach_and_projection/detach_and_projection.h"

using namespace detach_and_projection;

// Fragment: a0 = the record; its anchored routine runs on every call.
GUEST_ROUTINE(800FE180, 800FE1BC) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(24, 16);
  g::pc(0x800FE18Cu);
  const fs x = fs::cvt(g::rds32(rec + PIECE_POS));
  g::pc(0x800FE198u);
  const bool below = g::le(x, g::rdf(kDetachLimit));
  g::charge(9);
  if (below) {
    g::pc(0x800FE1A4u);
    g::wr16(rec + PIECE_ANCHOR, 0xFFFFu);
    g::charge(2);
  }
  if (!g::call(kAttachedPiece, 0x800FE1ACu)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

// Object: a0 = the record.
GUEST_ROUTINE(800FE1C0, 800FE2B4) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::pc(0x800FE1D0u);
  const bool paused = g::rds16(kPause) != 0;
  g::charge(7);
  if (!paused) {
    g::pc(0x800FE1E0u);
    const bool update = g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0;
    g::charge(6);
    if (update) {
      g::r(g::A0, rec + OBJ_STATE_FLAGS);
      g::charge(1);
      if (!g::call(prog::kObjectUpdate, 0x800FE1F8u)) return;
    }
    g::pc(0x800FE200u);
    const u32 state = g::rd32(rec + OBJ_STATE_FLAGS) & 0xFFFEFFFFu;
    g::wr32(rec + OBJ_STATE_FLAGS, state);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(8);
    if (state & 0x08000000u) {
      g::pc(0x800FE228u);
      g::wr16(rec + 8, u16(g::rd16(rec + 8) | 0x8000u));
      g::charge(4);
      fr.restore(g::S0, 16);
      g::charge(3);
      fr.pop();
      g::ret();
      return;
    }
  }
  g::pc(0x800FE238u);
  s32 v = s32(kDefaultProjection) * s32(g::rds16(rec + PROJECTION_FACTOR));
  if (v < 0) v += 8191;
  v >>= 13;
  g::wr16(kProjectionParam, u16(v));
  g::charge(14);
  g::pc(0x800FE260u);
  if (g::rds16(kProjectionParam) == 0) {
    g::wr16(kProjectionParam, u16(kDefaultProjection));
    g::charge(4);
  } else {
    g::pc(0x800FE274u);
    const u32 flags = g::rd32(player_record::local_record() + PR_STATE);
    g::charge(9);
    if (flags & kStateSegmentBit) {
      g::wr16(kProjectionParam, u16(kDefaultProjection));
      g::charge(2);
    }
  }
  g::pc(0x800FE2A8u);
  fr.restore(g::S0, 16);
  g::charge(2);
  fr.pop();
  g::ret();
}
