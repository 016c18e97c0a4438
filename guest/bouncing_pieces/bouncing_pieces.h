// Guest data of the bouncing pieces that objects throw off, of the handlers
// of attached part records, and of the model drawn stretched between three
// points: record fields, globals, guest data, the routines of other parts of
// the program they call, and the filling of a new piece record that the
// spawner and the track-driven part routines share.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"
#include "guest/required_field.h"

namespace bouncing_pieces {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

// ---- object pool -------------------------------------------------------------------------------
using object_pool::kPool;
using object_pool::kRecordSize;
inline u32 pool_record(s32 index) { return object_pool::record(index); }

// Piece record: a kind-4 piece (PIECE_*).
constexpr s16 kPieceKind = 4;
constexpr u16 kPieceFlags = 0x4000;
constexpr s16 kPieceLife = 90;

// Source record: model word (PART_SPAWN_MODEL) and position (PART_POS). Owner record: anchors,
// floors (its world y, OBJ_WORLD_POS + 4, or OBJ_ALT_HEIGHT), heading and flags. Anchors: kind 1
// objects and kind 2 part records.

// ---- globals and guest data ---------------------------------------------------------------------
using prog::kPause;
constexpr u32 kHeadingFactor = 0x802C026Cu;
constexpr u32 kHeadingDivisor = 0x802C0270u;
constexpr u32 kPoint1 = 0x802CEEC0u, kPoint2 = 0x802CEF00u, kPoint3 = 0x802CEF20u;
constexpr u32 kStretchRadius = 0x802C0274u;
constexpr u32 kStretchGain = 0x802C0278u;
constexpr u32 kStretchScale = 0x802C027Cu;
constexpr u32 kStretchDiagonal = 0x802C0280u;

// ---- routines ------------------------------------------------------------------------------------
using object_pool::kAlloc;  // pool index or -1
using prog::kFloatSine;     // f0 := sin f12
using prog::kCos;
using prog::kRotationSelect;    // selects the draw builder's rotation routine
using prog::kModelDraw;         // model, x, y, z, three angles on the stack
using prog::kModelPacket;       // model, position, matrix
using prog::kModelPacketThird;  // model, position, matrix, two operands
using prog::kModelPacketAlt;    // model, position, matrix
using prog::kDefaultHandler;
using prog::kFreePiece;
using prog::kAttachedPiece;

// The heading of a launch in the unit of the sine routines.
inline fr piece_heading(u32 owner, u32 factor, u32 divisor) {
  return (fs::cvt(g::rds16(owner + OBJ_WORLD_ANGLE_Y)) * g::rdf(factor)) / g::rdf(divisor);
}

// The offset of a piece from an anchor point.
inline void piece_offset_from(u32 r, u32 src, u32 point) {
  for (u32 i = 0; i < 3; ++i)
    g::wr32(r + PIECE_OFFSET + 4 * i, g::rd32(src + PART_POS + 4 * i) - g::rd32(point + 4 * i));
  g::charge(15);
}

// The steps of a new piece's record, laid into each routine that fills one
// (only the routines' ranges are given, so the words are estimates): the
// fields 22, the floor, position and angles 22, the launch's cosine and sine
// 12 each with their jal pairs, the spin and the anchor 26, the two parents
// 6, the primary rule's tests 12 and attachment 4 + 15, the secondary rule's
// tests 10 and attachment 4 + 15.
constexpr gx::step kPieceSteps[] = {
    {.name = "fields", .words = 22},         {.name = "floor", .words = 22},
    {.name = "cos", .words = 12 + 2},        {.name = "sin", .words = 12 + 2},
    {.name = "spin", .words = 26},           {.name = "parents", .words = 6},
    {.name = "primary_test", .words = 12},   {.name = "primary_attach", .words = 4 + 15},
    {.name = "secondary_test", .words = 10}, {.name = "secondary_attach", .words = 4 + 15}};

// Fills the newly allocated record `index` as a bouncing piece thrown off
// `src` on behalf of `owner`, with the third angle seeded from `seed` and the
// heading turned into the sine's unit by the floats at `factor`/`divisor`,
// over the caller's layout `lay` (which holds kPieceSteps). False while an
// unwind passes.
template <class Lay>
bool fill_piece(Lay lay, s32 index, u32 src, u32 owner, u32 seed, u32 factor, u32 divisor) {
  const u32 r = pool_record(index);
  g::wr16(r + REC_INDEX, u16(index));
  g::wr16(r + REC_FLAGS, kPieceFlags);
  g::wr16(r + REC_KIND, u16(kPieceKind));
  for (u32 i = 0; i < 4; ++i) g::wr16(r + REC_WORK + 2 * i, 0);
  g::wr32(r + REC_HANDLER, kFreePiece);
  g::wr16(r + PIECE_MODEL, u16(g::rd32(src + PART_SPAWN_MODEL)));
  g::wr16(r + PIECE_LIFE, u16(kPieceLife));
  lay.run("fields");

  g::wr32(r + PIECE_FLOOR,
          g::rd32(owner + ((g::rd16(owner + OBJ_DRAW_FLAGS) & 0x20) ? OBJ_ALT_HEIGHT : (OBJ_WORLD_POS + 4))));
  for (u32 i = 0; i < 3; ++i) g::wr32(r + PIECE_POS + 4 * i, g::rd32(src + PART_POS + 4 * i));
  g::wr16(r + PIECE_ANGLES, 0xC000);
  g::wr16(r + PIECE_ANGLES + 2, 0);
  g::wr16(r + PIECE_ANGLES + 4, u16((g::rd32(seed + PART_POS) & 0xFFF) + 2432));
  lay.run("floor");

  // Launch: a speed from the low bits of the height, along the heading.
  const fs speed = fs::cvt(s32((g::rd32(src + PART_POS + 4) & 0x1F) + 128));
  g::f(12, piece_heading(owner, factor, divisor));
  lay.lead("cos", 12);
  if (!g::call(kCos, lay.site("cos", 12))) return false;
  g::pc(lay.end("cos"));
  g::wr32(r + PIECE_VEL, u32(fs::trunc(-g::f(0) * speed)));
  g::f(12, piece_heading(owner, factor, divisor));
  lay.lead("sin", 12);
  if (!g::call(kFloatSine, lay.site("sin", 12))) return false;
  g::pc(lay.end("sin"));
  g::wr32(r + PIECE_VEL + 8, u32(fs::trunc(g::f(0) * speed)));
  g::wr32(r + PIECE_VEL + 4, (g::rd32(src + PART_POS + 8) & 0x1FF) + 256);
  g::wr16(r + PIECE_SPIN, u16(g::rd8(src + PART_POS + 3) + 512));
  g::wr16(r + PIECE_SPIN + 2, u16(256 - (g::rd32(src + PART_POS) & 0x1F)));
  g::wr16(r + PIECE_SPIN + 4, 0);
  g::wr16(r + PIECE_ANCHOR, 0xFFFF);
  lay.run("spin");

  // Attachment to the owner's anchor: a live kind-1 object (primary) or a
  // part record (secondary) whose primary object is not being released.
  // An index outside the pool is none: no anchor, or the primary itself.
  const s32 p = object_pool::pool_index(g::rds16(owner + OBJ_PARENT_INDEX));
  const s32 q = object_pool::pool_index(g::rds16(owner + OBJ_PARENT_PART));
  lay.run("parents");
  if (p < 0) {
    lay.skip("primary_test", "secondary_attach");  // both rules: the piece stays free
    return true;
  }
  const u32 a = pool_record(p);
  if (q == p || q < 0) {
    lay.skip("secondary_test", "secondary_attach");
    lay.run("primary_test");
    if ((g::rd32(a + OBJ_STATE_FLAGS) & OBJF_REMOVE) || g::rd32(a + REC_HANDLER) == kDefaultHandler ||
        g::rds16(a + REC_KIND) != 1) {
      lay.skip("primary_attach");
      return true;
    }
    g::wr16(r + PIECE_ANCHOR, u16(p));
    g::wr32(r + REC_HANDLER, kAttachedPiece);
    lay.lead("primary_attach", 4);
    piece_offset_from(r, src, a + OBJ_WORLD_POS);
    return true;
  }
  const u32 b = pool_record(q);
  lay.skip("primary_test", "primary_attach");
  lay.run("secondary_test");
  if ((g::rd32(a + OBJ_STATE_FLAGS) & OBJF_REMOVE) || g::rds16(b + REC_KIND) != 2) {
    lay.skip("secondary_attach");
    return true;
  }
  g::wr16(r + PIECE_ANCHOR, u16(q));
  g::wr32(r + REC_HANDLER, kAttachedPiece);
  lay.lead("secondary_attach", 4);
  piece_offset_from(r, src, b + PART_POS);
  return true;
}

}  // namespace bouncing_pieces
