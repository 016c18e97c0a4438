// The spawner of bouncing pieces: a pool record of kind 4 that shows one
// model thrown off an object, launched from the object's position with a
// speed, spin and heading of its own, free or attached to an anchor record
// whose position it then follows while it falls.
#include "guest/bouncing_pieces/bouncing_pieces.h"

namespace bouncing_pieces {

namespace {

// The heading of the launch in the unit of the sine routines.
fr heading(u32 owner, u32 factor, u32 divisor) {
  return (fs::cvt(g::rds16(owner + OBJ_WORLD_ANGLE_Y)) * g::rdf(factor)) / g::rdf(divisor);
}

// The offset of the piece from an anchor point.
void offset_from(u32 r, u32 src, u32 point) {
  for (u32 i = 0; i < 3; ++i)
    g::wr32(r + PIECE_OFFSET + 4 * i, g::rd32(src + PART_POS + 4 * i) - g::rd32(point + 4 * i));
  g::charge(15);
}

}  // namespace

bool fill_piece(s32 index, u32 src, u32 owner, u32 seed, u32 factor, u32 divisor, u32 cos_site, u32 sin_site,
                const piece_shares& share) {
  const u32 r = pool_record(index);
  g::wr16(r + REC_INDEX, u16(index));
  g::wr16(r + REC_FLAGS, kPieceFlags);
  g::wr16(r + REC_KIND, u16(kPieceKind));
  for (u32 i = 0; i < 4; ++i) g::wr16(r + REC_WORK + 2 * i, 0);
  g::wr32(r + REC_HANDLER, kFreePiece);
  g::wr16(r + PIECE_MODEL, u16(g::rd32(src + PART_SPAWN_MODEL)));
  g::wr16(r + PIECE_LIFE, u16(kPieceLife));
  g::charge(22 + share.fields);

  g::wr32(r + PIECE_FLOOR,
          g::rd32(owner + ((g::rd16(owner + OBJ_DRAW_FLAGS) & 0x20) ? OBJ_ALT_HEIGHT : (OBJ_WORLD_POS + 4))));
  for (u32 i = 0; i < 3; ++i) g::wr32(r + PIECE_POS + 4 * i, g::rd32(src + PART_POS + 4 * i));
  g::wr16(r + PIECE_ANGLES, 0xC000);
  g::wr16(r + PIECE_ANGLES + 2, 0);
  g::wr16(r + PIECE_ANGLES + 4, u16((g::rd32(seed + PART_POS) & 0xFFF) + 2432));
  g::charge(22 + share.floor);

  // Launch: a speed from the low bits of the height, along the heading.
  const fs speed = fs::cvt(s32((g::rd32(src + PART_POS + 4) & 0x1F) + 128));
  g::f(12, heading(owner, factor, divisor));
  g::charge(12 + share.cos);
  if (!g::call(kCos, cos_site)) return false;
  g::pc(cos_site + 8);
  g::wr32(r + PIECE_VEL, u32(fs::trunc(-g::f(0) * speed)));
  g::f(12, heading(owner, factor, divisor));
  g::charge(12 + share.sin);
  if (!g::call(kFloatSine, sin_site)) return false;
  g::pc(sin_site + 8);
  g::wr32(r + PIECE_VEL + 8, u32(fs::trunc(g::f(0) * speed)));
  g::wr32(r + PIECE_VEL + 4, (g::rd32(src + PART_POS + 8) & 0x1FF) + 256);
  g::wr16(r + PIECE_SPIN, u16(g::rd8(src + PART_POS + 3) + 512));
  g::wr16(r + PIECE_SPIN + 2, u16(256 - (g::rd32(src + PART_POS) & 0x1F)));
  g::wr16(r + PIECE_SPIN + 4, 0);
  g::wr16(r + PIECE_ANCHOR, 0xFFFF);
  g::charge(26 + share.spin);

  // Attachment to the owner's anchor: a live kind-1 object (primary) or a
  // part record (secondary) whose primary object is not being released.
  // An index outside the pool is none: no anchor, or the primary itself.
  const s32 p = object_pool::pool_index(g::rds16(owner + OBJ_PARENT_INDEX));
  const s32 q = object_pool::pool_index(g::rds16(owner + OBJ_PARENT_PART));
  g::charge(6 + share.parents);
  // The primary rule's words (its tests 12, the attachment 4 + 15) and the
  // secondary rule's (10, 4 + 15), each test's and attachment's with its
  // share.
  const int kAttach = 4 + share.attach + 15, kPrimary = 12 + share.rule_test + kAttach,
            kSecondary = 10 + share.rule_test + kAttach;
  if (p < 0) {
    gx::skips(kPrimary + kSecondary);  // both rules: the piece stays free
    return true;
  }
  const u32 a = pool_record(p);
  if (q == p || q < 0) {
    gx::skips(kSecondary);  // the secondary rule
    g::charge(12 + share.rule_test);
    if ((g::rd32(a + OBJ_STATE_FLAGS) & OBJF_REMOVE) || g::rd32(a + REC_HANDLER) == kDefaultHandler ||
        g::rds16(a + REC_KIND) != 1) {
      gx::skips(kAttach);  // the attachment
      return true;
    }
    g::wr16(r + PIECE_ANCHOR, u16(p));
    g::wr32(r + REC_HANDLER, kAttachedPiece);
    g::charge(4 + share.attach);
    offset_from(r, src, a + OBJ_WORLD_POS);
    return true;
  }
  const u32 b = pool_record(q);
  gx::skips(kPrimary);  // the primary rule
  g::charge(10 + share.rule_test);
  if ((g::rd32(a + OBJ_STATE_FLAGS) & OBJF_REMOVE) || g::rds16(b + REC_KIND) != 2) {
    gx::skips(kAttach);  // the attachment
    return true;
  }
  g::wr16(r + PIECE_ANCHOR, u16(q));
  g::wr32(r + REC_HANDLER, kAttachedPiece);
  g::charge(4 + share.attach);
  offset_from(r, src, b + PART_POS);
  return true;
}

}  // namespace bouncing_pieces

using namespace bouncing_pieces;

// a0 = source record, a1 = owner record, a2 = seed record; v0 = the new
// piece record, or 0 when the pool has no free record.
GUEST_ROUTINE(80046C64, 80046FC0) {
  const u32 src = g::r(g::A0), owner = g::r(g::A1), seed = g::r(g::A2);
  gx::frame fr(56, 0x24);
  // s0-s3 below ra, the singles f20, f22, f24 above it.
  for (int i = 0; i < 4; ++i) fr.keep(g::S0 + i, 0x14 + 4 * u32(i));
  for (int i = 0; i < 3; ++i) g::wrf(fr.sp() + 0x28 + 4 * u32(i), g::f(20 + 2 * i));
  g::charge(14 + 1);
  if (!g::call(kAlloc, 0x80046CA0u)) return;
  g::pc(0x80046CA8u);
  const s32 index = g::rs(g::V0);
  g::charge(3);
  // The record's words: its fields up to the anchor index 104 (the two calls'
  // jal pairs among them), the two attachment rules 31 + 29, the result 2.
  // The split between the steps is an estimate: the 17 words by which the
  // steps' own charges fall short of the range are held by their estimates,
  // near their own's proportion (the frame's 1, the fields' 11, the rules'
  // tests and attachments 1 each, the close's 1). The step addresses and
  // call sites are placed by these words, from the entry on, the secondary
  // rule after the primary.
  constexpr int kRecord = (104 + 11) + (13 + 5 + 15) + (11 + 5 + 15) + 2;
  if (!object_pool::in_pool(index)) {  // no record: the pool is full (or the answer lies outside it)
    gx::skips(kRecord);                // the record and its result
    g::r(g::V0, 0);
    g::charge(2);
  } else {
    gx::skips(2);  // the result 0
    if (!fill_piece(
            index, src, owner, seed, kHeadingFactor, kHeadingDivisor, 0x80046DB8u, 0x80046DF4u,
            {.fields = 3, .floor = 3, .cos = 1, .sin = 1, .spin = 2, .parents = 1, .rule_test = 1, .attach = 1}))
      return;
    g::pc(0x80046F88u);
    g::r(g::V0, pool_record(index));
    g::charge(2);
  }
  g::pc(0x80046F90u);
  for (int i = 0; i < 4; ++i) fr.restore(g::S0 + i, 0x14 + 4 * u32(i));
  for (int i = 0; i < 3; ++i) g::f(20 + 2 * i, g::rdf(fr.sp() + 0x28 + 4 * u32(i)));
  g::charge(10 + 1);
  fr.pop();
  g::ret();
}
