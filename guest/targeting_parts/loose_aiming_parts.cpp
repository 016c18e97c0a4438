// The two aiming parts hung on either side of their object: each frame they
// take their flip bit from the game-state word and aim through the aiming
// part routine; on request they come loose as a free part.
#include "guest/breakaway_parts/breakaway_parts.h"
#include "guest/targeting_parts/targeting_parts.h"

using namespace targeting_parts;
using breakaway_parts::kStateFields;
using breakaway_parts::kLoosePart;
using object_record::PIECE_ANCHOR;
using object_record::PIECE_SPIN;
using object_record::PIECE_VEL;

namespace {

struct loose_aiming_part {
  u32 field;  // F: the request bit and the done bit above it
  s32 x;      // offset x
  int flip_bit;
  u32 model;
  bool negate_spin;
};

constexpr s32 kAimOffsetY = -15103;

// The words of the steps are estimates (the description gives only the
// ranges): the frame with the first-call test, the field's clear, the
// release test, the release with its own return, the offset, the angles
// and the flip flag, the aiming call, the spawn test, the spawn (the model
// and the root, the loose part's call, its test, the motion, the spin's
// negation in the second part only, the field's set), the close and the
// return's pair. The estimates hold their share of the range's words past
// them, so a path charges the shares of the steps it runs and declares
// those of the steps it leaves out. The two calls' sites are placed by
// these words.
constexpr gx::step kHeadSteps[] = {
    {.name = "frame", .words = 5},     {.name = "clear", .words = 5},          {.name = "release_test", .words = 4},
    {.name = "release", .words = 6},   {.name = "release_return", .fixed = 2}, {.name = "offset", .words = 14},
    {.name = "aim", .words = 1 + 2},   {.name = "spawn_test", .words = 4},     {.name = "model", .words = 8},
    {.name = "loose", .words = 3 + 2}, {.name = "loose_test", .words = 2},     {.name = "motion", .words = 5},
};
constexpr gx::step kCloseSteps[] = {
    {.name = "field", .words = 5}, {.name = "close", .words = 3}, {.name = "return_pair", .fixed = 2}};
constexpr gx::step kFirstSteps[] = {{.part = kHeadSteps}, {.name = "spin"}, {.part = kCloseSteps}};
constexpr gx::step kSecondSteps[] = {{.part = kHeadSteps}, {.name = "spin", .words = 3}, {.part = kCloseSteps}};
constexpr gx::layout kFirst = gx::lay_out({.first = 0x800F6A1Cu, .last = 0x800F6B4Cu}, kFirstSteps);
constexpr gx::layout kSecond = gx::lay_out({.first = 0x800F6B50u, .last = 0x800F6C88u}, kSecondSteps);

template <class Lay>
void run_loose_aiming_part(const loose_aiming_part& p, Lay lay) {
  const u32 F = p.field, Q = F & (F >> 1), D = Q << 1;
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  lay.run("frame");
  if (g::rds16(rec + PART_AIM_SETUP) == 0) {
    g::wr32(kStateFields, g::rd32(kStateFields) & ~F);
    lay.run("clear");
  } else {
    lay.skip("clear");  // the field's clear
  }
  lay.run("release_test");
  if (g::rd32(kStateFields) & D) {
    lay.skip("offset", "return_pair");  // the rest of the routine and its own return's pair
    g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | 0x8000u));
    fr.restore(g::S0, 16);
    lay.run("release");
    fr.pop();
    g::ret();
    return;
  }
  lay.skip("release", "release_return");  // the release
  g::wr32(rec + PART_OFFSET, u32(p.x));
  g::wr32(rec + PART_OFFSET + 4, u32(kAimOffsetY));
  g::wr32(rec + PART_OFFSET + 8, 0);
  g::wr16(rec + PART_ANGLES, 0);
  g::wr16(rec + PART_ANGLES + 2, 0);
  g::wr16(rec + PART_ANGLES + 4, 0);
  g::wr32(rec + PART_AIM_FLIP, (g::rd32(kStateFields) >> p.flip_bit) & 1u);
  lay.run("offset");
  if (!gx::call1(kTargetingPart, lay.site("aim", 1), rec)) return;
  lay.run("spawn_test");
  if ((g::rd32(kStateFields) & F) == Q) {
    const u32 r = g::r(g::S0);
    g::wr32(r + PART_SPAWN_MODEL, p.model);
    const s32 root_index = g::rds16(r + PART_OWNER);
    lay.run("model");
    // An owner index outside the pool: nothing to break off from, no piece.
    u32 piece = 0;
    if (object_pool::in_pool(root_index)) {
      if (!gx::call3(kLoosePart, lay.site("loose", 3), r, object_pool::record(root_index), r)) return;
      piece = g::r(g::V0);
    } else {
      lay.skip("loose");  // the loose part's call
    }
    lay.run("loose_test");
    if (piece != 0) {
      g::wr16(piece + PIECE_ANCHOR, 0xFFFF);
      g::wr32(piece + PIECE_VEL, 0);
      g::wr32(piece + PIECE_VEL + 4, 0);
      g::wr32(piece + PIECE_VEL + 8, 0);
      lay.run("motion");
      if (p.negate_spin) {
        g::wr16(piece + PIECE_SPIN, u16(0u - g::rd16(piece + PIECE_SPIN)));
        lay.run("spin");
      }
    } else {
      lay.skip("motion", "spin");  // the motion
    }
    g::wr32(kStateFields, g::rd32(kStateFields) | F);
    lay.run("field");
  } else {
    lay.skip("model", "field");  // the spawn
  }
  fr.restore(g::S0, 16);
  lay.run("close");
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800F6A1C, 800F6B4C) {
  run_loose_aiming_part({.field = 0xC000, .x = 5760, .flip_bit = 29, .model = 0x0A92, .negate_spin = false},
                        gx::laid<kFirst>{});
}
GUEST_ROUTINE(800F6B50, 800F6C88) {
  run_loose_aiming_part({.field = 0x3000, .x = -5760, .flip_bit = 28, .model = 0x0A91, .negate_spin = true},
                        gx::laid<kSecond>{});
}
