// A player's view pose straight from a key-framed track, its angles eased
// from a start frame on toward an aim (aim tables B) steered at a target
// object in world coordinates; and the set-up of a slot of those tables
// from the track's last frame before the track plays.
#include "guest/aimed_track_poses/aimed_track_poses.h"

using namespace aimed_track_poses;

namespace {

// The split of the track pose's 343 words between its steps is an
// estimate: each step's own words, and its share of the range's words that
// no step names (in proportion to the step's own words, over the aimed
// pose's steps). Its steps in their order: the frame's stores, the stack
// arguments and the start frame's tests; the plain evaluation's four moves
// and the call's pair; the aimed pose's set-up, the target's tests, the
// aim's direction, its sum and arctangents, the steering, the evaluation
// (its four moves and the call's pair) and the easing; the end: the branch
// to it, the reloads of ra and s0-s5, the return.
constexpr gx::step kPoseSteps[] = {{.name = "entry", .fixed = 12},
                                   {.name = "plain_eval", .fixed = 4 + 2},
                                   {.name = "setup", .words = 10},
                                   {.part = kTargetSteps},
                                   {.name = "direction", .words = 12},
                                   {.name = "aim", .words = kAimAnglesWords},
                                   {.part = kSteerSteps},
                                   {.name = "eval", .words = 4 + 2},
                                   {.part = kEaseSteps},
                                   {.name = "branch_to_end", .fixed = 2},
                                   {.name = "reloads", .fixed = 7},
                                   {.name = "return_pair", .fixed = 2}};
constexpr gx::layout kPose = gx::lay_out({.first = 0x8003A494u, .last = 0x8003A9ECu}, kPoseSteps);
constexpr gx::laid<kPose> lay;

constexpr aim_steps kAim{.k_tx = 0x802BFD80u,
                         .k_ty = 0x802BFD8Cu,
                         .k_damping = 0x802BFD98u,
                         .k_dead_zone = 0x802BFD9Cu,
                         .k_radius = 0x802BFDA0u,
                         .k_gain = 0x802BFDA4u,
                         .k_unit = 0x802BFDA8u};

bool pose(s32 frame, u32 track, u32 slot, s16 target, s32 start, u32 out_pos, u32 out_ang) {
  g::pc(lay.at("setup"));
  const u32 e = state_entry(kAimStateB, slot);
  const u32 pivot = pivot_entry(kAimPivotB, slot);
  u16 tx = g::rd16(e + AIM_REST), ty = g::rd16(e + AIM_REST + 2);
  lay.run("setup");
  u32 tp;
  if (!target_position(target, &tp, lay)) {
    lay.skip("direction", "aim");  // no target: the aim stays at rest
  } else {
    g::pc(lay.at("direction"));
    s32 d[3];
    for (u32 i = 0; i < 3; ++i) d[i] = s32(g::rd32(tp + 4 * i) - g::rd32(pivot + 4 * i));
    lay.run("direction");
    if (!aim_angles(d[0], d[1], d[2], kAim, lay, &tx, &ty)) return false;
  }
  g::pc(lay.at("damp"));
  steer(e, tx, ty, kAim, lay);
  lay.lead("eval");
  if (!gx::call4(kTrackEval, lay.site("eval", 4), u32(frame), track, out_pos, out_ang)) return false;
  g::pc(lay.at("ease_test"));
  ease(e, out_ang, frame, start, g::rds16(track + TRACK_COUNT), kAim, lay);
  return true;
}

}  // namespace

// Slot a1 & 3 of aim tables B from the track's last frame: pivot and rest
// angles from the track, the aim at rest, no turn rate. Returns the slot.
GUEST_ROUTINE(8003A3F8, 8003A490) {
  const u32 track = g::r(g::A0);
  const u32 slot = g::r(g::A1) & 3u;
  // The 32-byte frame keeps ra, s0 and s1: four words in, three reloads out.
  gx::frame fr(32, 24, gx::charged);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  g::pc(0x8003A408u);  // after the frame's four words (an estimate, as the rest)
  const u32 e = state_entry(kAimStateB, slot);
  const s32 last = s32(g::rds16(track + TRACK_COUNT)) - 1;
  g::charge(10);
  if (!gx::call4(kTrackEval, 0x8003A440u, u32(last), track, pivot_entry(kAimPivotB, slot), e)) return;
  g::pc(0x8003A448u);
  for (u32 i = 0; i < 3; ++i) g::wr16(e + AIM_AIM + 2 * i, g::rd16(e + AIM_REST + 2 * i));
  for (u32 i = 0; i < 3; ++i) g::wr16(e + AIM_RATE + 2 * i, 0);
  g::r(g::V0, slot);
  // With the two words of its range left beside the frame, the copies and
  // the call; the range runs straight, their place here is an estimate.
  g::charge(12 + 2);
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.pop();
  g::ret();
}

// Track pose without a base, with the aim of aim tables B steered at a
// target.
GUEST_ROUTINE(8003A494, 8003A9EC) {
  const s32 frame = g::rs(g::A0);
  const u32 track = g::r(g::A1), slot_arg = g::r(g::A2);
  const s16 target = s16(g::r(g::A3));
  const s32 start = s32(gx::arg(4));
  const u32 out_pos = gx::arg(5), out_ang = gx::arg(6);
  gx::frame fr(112, 104);
  for (int i = 0; i < 6; ++i) fr.keep(g::S0 + i, 80u + 4u * u32(i));
  const s32 count = g::rds16(track + TRACK_COUNT);
  lay.run("entry");
  bool ok;
  if (start < 0 || start >= count - 1) {
    lay.skip("setup", "ease_body");  // the aimed pose
    ok = gx::call4(kTrackEval, lay.site("plain_eval", 4), u32(frame), track, out_pos, out_ang);
  } else {
    lay.skip("plain_eval");  // the plain evaluation
    ok = pose(frame, track, slot_arg & 3u, target, start, out_pos, out_ang);
  }
  if (!ok) return;
  g::pc(lay.at("branch_to_end"));
  for (int i = 0; i < 6; ++i) fr.restore(g::S0 + i, 80u + 4u * u32(i));
  fr.pop();
  lay.run("branch_to_end");
  lay.run("reloads");
  g::ret();
}
