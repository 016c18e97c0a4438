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

// The words of the steps. The split between the steps is an estimate: the
// key's test 8, a player's choice 20, the player's point 10; the kind's test
// 6, the offset from a player's position 14, the player's matrix's call 6,
// a frame transform 90; the link 6, the key copied 6, the parent's test 6,
// the part's test 4, the branch back to the link's break 2; the registers
// back 5. Those named come to 409 words of the 774 (the return's pair
// aside), and each estimate below holds its share of the other 363 in
// proportion to its own: the key's test 15, the choice 38, the point 19,
// the kind's test 11, the offset 26, the matrix's call 11 (its share before
// the moves), a transform 170 (the three axes' 90 and the share 80 charged
// after them), the link 11, the copy 11, the parent's test 11, the part's
// test 8, the branch back 4, the registers back 10.
enum : int {
  kKeyTest = 15,
  kChoice = 38,
  kPointCopy = 19,
  kKindTest = 11,
  kOffset = 26,
  kMatrixShare = 5,
  kMatrixCall = kMatrixShare + 6,
  kTransformShare = 80,
  kTransform = 3 * 30 + kTransformShare,
  kLink = 11,
  kCopy = 11,
  kParentTest = 11,
  kPartTest = 8,
  kBreakBack = 4,
  kBack = 10,
  kPoint = kChoice + kPointCopy,
  kKind12 = kChoice + kOffset,
  kKind34 = kChoice + kMatrixCall + kTransform,
  kParentFrame = kTransform,
  kPartFrame = kPartTest + kTransform,
  kBreak = kBreakBack + kCopy,
  kLinkWords = kLink + kCopy + kParentTest + kParentFrame + kPartFrame + kBreak,
};
static_assert(kKeyTest + kPoint + kKindTest + kKind12 + kKind34 + kLinkWords + kBack + 2 == 774);

// A transform into a frame: the three axes, then the step's share.
void transform(u32 out, u32 local, u32 m, u32 t, u32 k_addr) {
  frame_position(out, local, m, t, k_addr);
  g::charge(kTransformShare);
}

// The player answering to code c (1 or 2): 0 or 1, or -1 for none (no record
// qualifies, or both do).
s32 choose_player(s32 c) {
  const u32 bit = c == 1 ? player_record::kPlayer1Bit : player_record::kPlayer2Bit;
  g::charge(kChoice);
  return object_pool::sole_player(object_pool::selected_players(bit));
}

void copy_key(u32 out, u32 key) {
  for (u32 j = 0; j < 3; ++j) g::wr32(out + 4 * j, g::rd32(key + 4 * j));
  g::charge(kCopy);
}

}  // namespace

}  // namespace hinged_paths

using namespace hinged_paths;

// a0 = path kind, a1 = &key, a2 = owner record, a3 = &output (three words).
// v0 = 1 or 2 for a player's point (this cabinet's or the other's), else 0.
// No address inside the range is known but the entry: the steps name none,
// and the player matrix's call stands where the estimates before it lay it.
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
    g::charge(kBack);
    fr.pop();
    g::ret();
  };

  // A player's point.
  const s32 kx = g::rds32(key), ky = g::rds32(key + 4), kz = g::rds32(key + 8);
  g::charge(kKeyTest);
  if (kx == 0 && ky == 0 && u32(kz) - 1u < 2u) {
    const s32 p = choose_player(kz);
    if (p >= 0) {
      const u32 rec = player_record::record(u32(p));
      for (u32 j = 0; j < 3; ++j) g::wr32(out + 4 * j, g::rd32(rec + PR_OFFSET_POINT + 4 * j));
      g::charge(kPointCopy);
      gx::skips(kKindTest + kKind12 + kKind34 + kLinkWords);  // the kinds and the link
      return finish(u32(p) == g::rd32(player_record::kLocalIndex) ? 1u : 2u);
    }
    gx::skips(kPointCopy);  // the player's point
  } else {
    gx::skips(kPoint);  // the player's point
  }

  // The frame of the kind.
  u32 scale = kOtherScale;
  g::charge(kKindTest);
  if (kind == 1 || kind == 2) {
    gx::skips(kKind34);  // the player's frame
    const s32 p = choose_player(kind);
    if (p >= 0) {
      const u32 rec = player_record::record(u32(p));
      for (u32 j = 0; j < 3; ++j) g::wr32(out + 4 * j, g::rd32(rec + 4 * j) + g::rd32(key + 4 * j));
      g::charge(kOffset);
      gx::skips(kLinkWords);  // the link
      return finish(0);
    }
    gx::skips(kOffset);  // the offset
    scale = kKindPlayerScale;
  } else if (kind == 3 || kind == 4) {
    gx::skips(kKind12);  // the player's position
    const s32 p = choose_player(kind - 2);
    if (p >= 0) {
      gx::skips(kLinkWords);  // the link
      const u32 rec = player_record::record(u32(p));
      // The call stands after the words before it and its four moves.
      constexpr u32 kMatrixSite =
          0x8006EF9Cu + 4u * u32(kKeyTest + kPoint + kKindTest + kKind12 + kChoice + kMatrixShare + 4);
      g::charge(kMatrixShare);
      if (!gx::call4(kAngleMatrix, kMatrixSite, u32(s32(g::rds16(rec + PR_ANGLES))),
                     u32(s32(g::rds16(rec + PR_ANGLES + 2))), u32(s32(g::rds16(rec + PR_ANGLES + 4))), fr.sp() + 16))
        return;
      transform(out, key, fr.sp() + 16, player_record::record(u32(p)), kPlayerFrameScale);
      return finish(0);
    }
    gx::skips(kMatrixCall + kTransform);  // the player's frame
    scale = kKindFrameScale;
  } else {
    gx::skips(kKind12 + kKind34);  // the players' kinds
  }

  // The link of the owner.
  // An index outside the pool is none: no link, or the parent itself.
  const s32 p = object_pool::pool_index(g::rds16(owner + OBJ_PARENT_INDEX));
  const s32 q = object_pool::pool_index(g::rds16(owner + OBJ_PARENT_PART));
  g::charge(kLink);
  if (p < 0) {
    copy_key(out, key);
    gx::skips(kLinkWords - kLink - kCopy);  // the frames and the break
    return finish(0);
  }
  gx::skips(kCopy);  // the key copied without a link
  const u32 parent = record(p);
  bool broken = (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) != 0;
  g::charge(kParentTest);
  if (q == p || q < 0) {
    gx::skips(kPartFrame);  // the part's frame
    if (!broken) {
      transform(out, key, parent + OBJ_WORLD_MATRIX, parent + OBJ_WORLD_POS, scale);
      gx::skips(kBreak);  // the break
      return finish(0);
    }
    gx::skips(kParentFrame);  // the parent's frame
  } else {
    gx::skips(kParentFrame);  // the parent's frame
    const u32 part = record(q);
    broken = broken || g::rds16(part + REC_KIND) != object_pool::KIND_PART;
    g::charge(kPartTest);
    if (!broken) {
      transform(out, key, part + PART_MATRIX, part + PART_POS, kPartScale);
      gx::skips(kBreak);  // the break
      return finish(0);
    }
    gx::skips(kTransform);  // the part's frame
  }
  g::loop(kBreakBack);
  g::wr16(owner + OBJ_PARENT_INDEX, 0xFFFFu);
  g::wr16(owner + OBJ_PARENT_PART, 0xFFFFu);
  copy_key(out, key);
  finish(0);
}
