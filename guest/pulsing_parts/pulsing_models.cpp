// Pulsing camera-facing models on a mount record: two or three elements at
// fixed offsets in the mount frame, turned by the mount's heading in the view
// plane and drawn at a size that rises and falls every 64 frames.
#include "guest/pulsing_parts/pulsing_parts.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/object_pool/part_flags.h"

using namespace pulsing_parts;
using spinning_parts::frame_of;
using spinning_parts::in_pool;
using spinning_parts::mount_frame;
using spinning_parts::place;
using spinning_parts::rotate_into;

namespace {

constexpr u32 kPairModelA = 0x1437, kPairModelB = 0x1457, kTrioModel3 = 0x1497;

struct element {
  s32 x, y, z;
  u32 scale;
};
constexpr element kPair[2] = {{0x4600, 0x6680, -0x12700, 0x802C1C3Cu}, {-0x4600, 0x6680, -0x12700, 0x802C1C40u}};
constexpr element kTrio[3] = {
    {0x7723, -0x796F, 0x70E0, 0x802C1C50u}, {-0x7723, -0x796F, 0x70E0, 0x802C1C54u}, {0, -0x88D0, 0xD84C, 0x802C1C58u}};
constexpr pulse_consts kPairConsts = {0x802C1C30u, 0x802C1C34u, 0x802C1C38u};
constexpr pulse_consts kTrioConsts = {0x802C1C44u, 0x802C1C48u, 0x802C1C4Cu};

// Frame layout: ra and the five callee-saved registers the routine uses.
constexpr u32 kFrame = 48, kRa = 44, kSaved = 20;

// The description gives only the ranges: the split between the steps is an
// estimate, the same for the pair and the trio but for the trio's third
// element: the frame 7 (sp, ra and the five kept registers) and the argument
// moves 5, the flags 12, the root's heading 4 or the heading from the mount's
// matrix (the arctangent's moves 8 and pair, the angle 60, the unsigned
// conversion's split side 8 or plain side 5), the angles and the matrix 120
// (the rotation's own), the level 42 and its fold 2; for each element its
// offset 6, its placing 3 x 26 (the placing's own), its model's test 2, its
// draw's moves 4 and pair; the pause's test 3, the count 3, the wrap's test
// 3, the reset 1, the leave 8 and the return 2. The words the steps leave of
// the range (15 for the pair, 30 for the trio) are shared out over them by
// their words (the frame, the pairs, the rotation, the placings and the
// return take none), so that a part that hangs on nothing or is released
// charges only the steps it runs. The places (the arctangent's call, the
// elements' placing and draws) stand where that layout puts them.
constexpr int kPlacing = 3 * spinning_parts::kPlaceAxisWords;
constexpr gx::step kHeadSteps[] = {
    {.name = "frame", .fixed = 7},  // sp, ra, s0-s4
    {.name = "moves", .words = 5},
    {.name = "flags", .words = 12},
    {.name = "direct", .words = 4},
    {.name = "arctan_moves", .words = 8},
    {.name = "arctan_call", .fixed = 2},
    {.name = "angle", .words = 60},
    {.name = "split", .words = 8},
    {.name = "plain", .words = 5},
    {.name = "matrix", .fixed = spinning_parts::kRotateWords},
    {.name = "level", .words = 42},
    {.name = "fold", .words = 2},
};
constexpr gx::step kFirstElementsSteps[] = {
    {.name = "offset1", .words = 6},       {.name = "place1", .fixed = kPlacing}, {.name = "model1", .words = 2},
    {.name = "draw1", .words = 4},         {.name = "draw1_call", .fixed = 2},    {.name = "offset2", .words = 6},
    {.name = "place2", .fixed = kPlacing}, {.name = "model2", .words = 2},        {.name = "draw2", .words = 4},
    {.name = "draw2_call", .fixed = 2},
};
constexpr gx::step kTailSteps[] = {
    {.name = "pause_test", .words = 3}, {.name = "count", .words = 3}, {.name = "wrap_test", .words = 3},
    {.name = "reset", .words = 1},      {.name = "leave", .words = 8}, {.name = "return", .fixed = 2},
};
constexpr gx::step kPairSteps[] = {{.part = kHeadSteps}, {.part = kFirstElementsSteps}, {.part = kTailSteps}};
constexpr gx::step kTrioSteps[] = {
    {.part = kHeadSteps},
    {.part = kFirstElementsSteps},
    {.name = "offset3", .words = 6},
    {.name = "place3", .fixed = kPlacing},
    {.name = "model3", .words = 2},
    {.name = "draw3", .words = 4},
    {.name = "draw3_call", .fixed = 2},
    {.part = kTailSteps},
};
constexpr gx::layout kPairLayout = gx::lay_out({.first = 0x800EE29Cu, .last = 0x800EEA50u}, kPairSteps);
constexpr gx::layout kTrioLayout = gx::lay_out({.first = 0x800EEAF8u, .last = 0x800EF458u}, kTrioSteps);

// One call over layout L with N elements. The element model numbers are
// a1..a3; `always` draws every element (the pair), otherwise only model
// numbers of 128 or more.
template <const gx::layout& L, int N>
void pulse(const element (&el)[N], const pulse_consts& k, bool always) {
  using laid_pulse = gx::laid<L>;
  constexpr laid_pulse lay;
  gx::frame fr(kFrame, kRa);
  for (int r = 0; r < 5; ++r) fr.keep(g::S0 + r, kSaved + 4 * u32(r));
  lay.run("frame");
  auto leave = [&] {
    for (int r = 0; r < 5; ++r) fr.restore(g::S0 + r, kSaved + 4 * u32(r));
    fr.pop();
    lay.run("leave");
    g::ret();
  };
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::r(g::S1, g::r(g::A1));
  g::r(g::S2, g::r(g::A2));
  g::r(g::S3, g::r(g::A3));
  lay.run("moves");
  u32 root = 0, mount = 0;
  if (!object_pool::part_links(part, &root, &mount)) {
    lay.skip("flags", "reset");  // hangs on nothing: every step
    return leave();
  }
  // Own bits stored first, then the linked ones read.
  const u32 flags = object_pool::merge_part_flags(
      part, root, mount, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  lay.run("flags");
  if (flags & object_pool::RECF_RELEASE) {
    lay.skip("direct", "reset");  // every step after the flags
    return leave();
  }

  const mount_frame m = frame_of(root, mount);
  u32 heading;
  if (root == mount) {
    heading = g::rd16(root + OBJ_WORLD_ANGLE_Y);
    lay.run("direct");
    lay.skip("arctan_moves", "plain");  // the heading from the mount's matrix
  } else {
    lay.skip("direct");  // the root's heading
    g::pc(lay.at("arctan_moves"));
    g::f(12, fs::cvt(g::rds16(m.matrix)));
    g::f(14, fs::cvt(g::rds16(m.matrix + 4)));
    lay.run("arctan_moves");
    if (!g::call(kArctan, lay.at("arctan_call"))) return;
    g::pc(lay.at("angle"));
    const fs p = g::f(0) * g::rdf(k.mul);
    const fs t = p / g::rdf(k.div);
    lay.run("angle");
    heading = pose_maths::unsigned_word(t, g::rdf(k.threshold),
                                        {.split_charge = lay.with("split"), .plain_charge = lay.with("plain")}) &
              0xFFFFu;
  }
  g::wr16(part + PART_ANGLES, 0);
  g::wr16(part + PART_ANGLE_Y, 0);
  g::wr16(part + PART_ANGLE_Z, u16(heading));
  rotate_into(g::rd16(part + PART_ANGLES), g::rd16(part + PART_ANGLE_Y), heading, kViewMatrix, part + PART_MATRIX);

  // The level: t = c below 32, else 63 - c (the fold's words only there).
  const s32 c = g::rds16(part + PULSE_COUNTER);
  const s32 t = c < 32 ? c : 63 - c;
  const s32 level = (t * 80) / 32;
  g::r(g::S4, u32(level));
  lay.run("level");
  lay.run_if(c >= 32, "fold");

  using id = typename laid_pulse::id;
  auto draw_element = [&](int e, id offset, id placing, id model_test, id draw, id draw_call) {
    g::wr32(part + PART_OFFSET, u32(el[e].x));
    g::wr32(part + PART_OFFSET + 4, u32(el[e].y));
    g::wr32(part + PART_OFFSET + 8, u32(el[e].z));
    lay.run(offset);
    g::pc(lay.at(placing));
    place(part, m, el[e].scale);
    const s32 model = g::rs(g::S1 + e);
    lay.run(model_test);
    if (always || model >= 128) {
      lay.lead(draw);
      return gx::call4(kModelPacketParam, lay.at(draw_call), u32(model), part + PART_POS, part + PART_MATRIX,
                       g::r(g::S4));
    }
    lay.skip(draw, draw_call);
    return true;
  };
  if (!draw_element(0, "offset1", "place1", "model1", "draw1", "draw1_call")) return;
  if (!draw_element(1, "offset2", "place2", "model2", "draw2", "draw2_call")) return;
  if constexpr (N == 3) {
    if (!draw_element(2, "offset3", "place3", "model3", "draw3", "draw3_call")) return;
  }
  lay.run("pause_test");
  if (g::rds16(kPause) == 0) {
    g::wr16(part + PULSE_COUNTER, u16(g::rd16(part + PULSE_COUNTER) + 1));
    lay.run("count");
  } else {
    lay.skip("count");
  }
  lay.run("wrap_test");
  if (g::rds16(part + PULSE_COUNTER) >= kPulsePeriod) {
    g::wr16(part + PULSE_COUNTER, 0);
    lay.run("reset");
  } else {
    lay.skip("reset");
  }
  leave();
}

// An entry routine: a0 passed on, the model numbers loaded, the call at
// base + 0x14; its words end at `last` (the return's delay slot).
void entry(u32 base, u32 last, u32 target, u32 a1, u32 a2, u32 a3) {
  gx::frame fr(24, 16);
  g::r(g::A1, a1);
  g::r(g::A2, a2);
  g::r(g::A3, a3);
  gx::stretch(base, base + 0x10);
  if (!g::call(target, base + 0x14)) return;
  fr.pop();
  gx::exit_stretch(base + 0x1C, last);
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800EE29C, 800EEA50) { pulse<kPairLayout>(kPair, kPairConsts, true); }

// The pair, pulsing for as long as the record lives (one routine at two addresses).
GUEST_ROUTINE(800EEA54, 800EEA74) {
  entry(0x800EEA54u, 0x800EEA74u, 0x800EE29Cu, kPairModelA, kPairModelB, g::r(g::A3));
}
GUEST_ROUTINE(800EEAD4, 800EEAF4) {
  entry(0x800EEAD4u, 0x800EEAF4u, 0x800EE29Cu, kPairModelA, kPairModelB, g::r(g::A3));
}

// The pair for one half pulse from counter 30, then the record's end.
GUEST_ROUTINE(800EEA78, 800EEAD0) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  // The frame, the copy of a0, the counter's load and its branch; the store
  // of 30 only when the counter is 0 (its constant in the delay slot).
  g::charge(7);
  if (g::rds16(part + PULSE_COUNTER) == 0) {
    g::wr16(part + PULSE_COUNTER, 30);
    g::charge(1);
  }
  if (!gx::call_args(0x800EE29Cu, 0x800EEAA4u, 3, part, kPairModelA, kPairModelB, g::r(g::A3))) return;
  g::charge(3);  // the counter's load and its branch
  if (g::rds16(g::r(g::S0) + PULSE_COUNTER) == 0) {
    g::wr16(g::r(g::S0) + REC_FLAGS, u16(g::rd16(g::r(g::S0) + REC_FLAGS) | object_pool::RECF_RELEASE));
    g::charge(3);
  }
  fr.restore(g::S0, 16);
  fr.pop();
  g::charge(2);
  g::ret();
}

GUEST_ROUTINE(800EEAF8, 800EF458) { pulse<kTrioLayout>(kTrio, kTrioConsts, false); }

GUEST_ROUTINE(800EF45C, 800EF480) {
  entry(0x800EF45Cu, 0x800EF480u, 0x800EEAF8u, kPairModelA, kPairModelB, kTrioModel3);
}
GUEST_ROUTINE(800EF484, 800EF4A8) {
  entry(0x800EF484u, 0x800EF4A8u, 0x800EEAF8u, 0xFFFFFFFFu, kPairModelB, kTrioModel3);
}
