// Turns a path key into a position: a player's point, an offset from a
// player's position or in a player's frame, or an offset in the frame of the
// object (or part record) that the path follower is linked to.
#include "guest/hinged_paths/hinged_paths.h"
#include "guest/object_pool/player_selection.h"
#include "guest/player_record.h"

namespace hinged_paths {

namespace {

using player_record::PR_ANGLES;
using player_record::PR_FLAGS;
using player_record::PR_OFFSET_POINT;
constexpr u32 kKindPlayerScale = 0x802C0B6Cu;  // parent frame reached from kinds 1 and 2
constexpr u32 kPlayerFrameScale = 0x802C0B70u;
constexpr u32 kKindFrameScale = 0x802C0B74u;  // parent frame reached from kinds 3 and 4
constexpr u32 kOtherScale = 0x802C0B78u;      // parent frame of the other kinds
constexpr u32 kPartScale = 0x802C0B7Cu;

// The player answering to code c (1 or 2): 0 or 1, or -1 for none (no record
// qualifies, or both do).
s32 choose_player(s32 c) {
  const u32 bit = c == 1 ? player_record::kPlayer1Bit : player_record::kPlayer2Bit;
  g::charge(20);
  return object_pool::sole_player(object_pool::selected_players(bit));
}

void copy_key(u32 out, u32 key) {
  for (u32 j = 0; j < 3; ++j) g::wr32(out + 4 * j, g::rd32(key + 4 * j));
  g::charge(6);
}

}  // namespace

}  // namespace hinged_paths

using namespace hinged_paths;

// a0 = path kind, a1 = &key, a2 = owner record, a3 = &output (three words).
// v0 = 1 or 2 for a player's point (this cabinet's or the other's), else 0.
GUEST_ROUTINE(8006EF9C, 8006FBB0) {
  gx::frame fr(56, 52);
  fr.keep(g::S2, 48);
  fr.keep(g::S1, 44);
  fr.keep(g::S0, 40);
  const s32 kind = g::rs(g::A0);
  const u32 key = g::r(g::A1), owner = g::r(g::A2), out = g::r(g::A3);
  g::r(g::S0, key);
  g::r(g::S1, owner);
  g::r(g::S2, out);
  auto finish = [&](u32 result) {
    g::r(g::V0, result);
    fr.restore(g::S2, 48);
    fr.restore(g::S1, 44);
    fr.restore(g::S0, 40);
    g::charge(5);
    fr.pop();
    g::ret();
  };

  // A player's point.
  g::pc(0x8006EFC0u);
  const s32 kx = g::rds32(key), ky = g::rds32(key + 4), kz = g::rds32(key + 8);
  g::charge(8);
  if (kx == 0 && ky == 0 && u32(kz) - 1u < 2u) {
    const s32 p = choose_player(kz);
    if (p >= 0) {
      const u32 rec = player_record::record(u32(p));
      for (u32 j = 0; j < 3; ++j) g::wr32(out + 4 * j, g::rd32(rec + PR_OFFSET_POINT + 4 * j));
      g::charge(10);
      return finish(u32(p) == g::rd32(player_record::kLocalIndex) ? 1u : 2u);
    }
  }

  // The frame of the kind.
  g::pc(0x8006F0A0u);
  u32 scale = kOtherScale;
  g::charge(6);
  if (kind == 1 || kind == 2) {
    const s32 p = choose_player(kind);
    if (p >= 0) {
      const u32 rec = player_record::record(u32(p));
      for (u32 j = 0; j < 3; ++j) g::wr32(out + 4 * j, g::rd32(rec + 4 * j) + g::rd32(key + 4 * j));
      g::charge(14);
      return finish(0);
    }
    scale = kKindPlayerScale;
  } else if (kind == 3 || kind == 4) {
    const s32 p = choose_player(kind - 2);
    if (p >= 0) {
      const u32 rec = player_record::record(u32(p));
      if (!gx::call4(kAngleMatrix, 0x8006F1E8u, u32(s32(g::rds16(rec + PR_ANGLES))),
                     u32(s32(g::rds16(rec + PR_ANGLES + 2))), u32(s32(g::rds16(rec + PR_ANGLES + 4))), fr.sp() + 16))
        return;
      g::pc(0x8006F1F0u);
      frame_position(out, key, fr.sp() + 16, player_record::record(u32(p)), kPlayerFrameScale);
      return finish(0);
    }
    scale = kKindFrameScale;
  }

  // The link of the owner.
  g::pc(0x8006F600u);
  // An index outside the pool is none: no link, or the parent itself.
  const s32 p = object_pool::pool_index(g::rds16(owner + OBJ_PARENT_INDEX));
  const s32 q = object_pool::pool_index(g::rds16(owner + OBJ_PARENT_PART));
  g::charge(6);
  if (p < 0) {
    copy_key(out, key);
    return finish(0);
  }
  const u32 parent = record(p);
  bool broken = (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) != 0;
  g::charge(6);
  if (q == p || q < 0) {
    if (!broken) {
      frame_position(out, key, parent + OBJ_WORLD_MATRIX, parent + OBJ_WORLD_POS, scale);
      return finish(0);
    }
  } else {
    const u32 part = record(q);
    broken = broken || g::rds16(part + REC_KIND) != object_pool::KIND_PART;
    g::charge(4);
    if (!broken) {
      frame_position(out, key, part + PART_MATRIX, part + PART_POS, kPartScale);
      return finish(0);
    }
  }
  g::pc(0x8006FB60u);
  g::loop(2);
  g::wr16(owner + OBJ_PARENT_INDEX, 0xFFFFu);
  g::wr16(owner + OBJ_PARENT_PART, 0xFFFFu);
  copy_key(out, key);
  finish(0);
}
