// The spinning twins: a pair of parts at two mirrored mounting points of
// their root record, each drawn with two ghost copies while play runs, either
// plainly or one and a half times their size about view-scaled positions, and
// sharing one cue 0x9C per frame through the nearest-sound slot.
#include <array>

#include "guest/spinning_parts/spinning_parts.h"

using namespace spinning_parts;

namespace {

constexpr u16 kTwinRate = 0x438;
constexpr u32 kDrawSize = 0x6000;  // one and a half times the model's size
constexpr s32 kGhostStep = 400;

struct twin_member {
  u32 offset_y, offset_z, angle_a;
  bool turned_over;                                    // the ghost step's sign follows the spin rate's opposite
  u32 mount_scale, main_view_scale, ghost_view_scale;  // the view scales only for the scaled pair
  u32 base;  // the routine's first address (the call sites are placed from it by the steps' words)
  u32 last;  // its last word
};

constexpr twin_member kPlain1 = {0x6400, 0x13100, 0, false, 0x802C1C10u, 0, 0, 0x800EACE0u, 0x800EB8F4u};
constexpr twin_member kPlain2 = {0xA000, u32(-0x13100), 0x8000, true, 0x802C1C14u, 0, 0, 0x800EB8F8u, 0x800EC510u};
constexpr twin_member kScaled1 = {0x6400,      0x13100,     0,           false,      0x802C1C18u,
                                  0x802C1C1Cu, 0x802C1C20u, 0x800EC638u, 0x800ED464u};
constexpr twin_member kScaled2 = {0xA000,      u32(-0x13100), 0x8000,      true,       0x802C1C24u,
                                  0x802C1C28u, 0x802C1C2Cu,   0x800ED468u, 0x800EE298u};

// Frame layout: the view-scaled position of the main copy and of the ghosts.
constexpr u32 kFrameSize = 72, kRaSlot = 68, kMainPos = 16, kGhostPos = 28, kS0 = 48, kS1 = 52, kS2 = 56;

// The position about the view origin with its distance multiplied by the
// scale: O + (p - O) x scale, the difference taken in integers.
void view_scaled(u32 part, u32 scale, u32 out) {
  for (u32 j = 0; j < 3; ++j) {
    const s32 o = g::rds32(kCameraOrigin + 4 * j);
    fs e = fs::cvt(s32(g::rd32(part + PART_POS + 4 * j) - u32(o)));
    e = e * g::rdf(scale);
    g::wr32(out + 4 * j, u32(fs::trunc(fs::cvt(o) + e)));
    g::charge(12);
  }
}

// Squared distance of the part from the view origin.
fr view_distance(u32 part) {
  fs e[3];
  for (u32 j = 0; j < 3; ++j) e[j] = fs::cvt(s32(g::rd32(part + PART_POS + 4 * j) - g::rd32(kCameraOrigin + 4 * j)));
  fs d = e[0] * e[0];
  d = d + e[1] * e[1];
  g::charge(20);
  return d + e[2] * e[2];
}

// The routine's steps, in the order of its range. Their words are estimates
// (the description gives no address inside the routines), and so are the
// three call sites, placed by them: each stands after the words of the
// steps before it. The frame's 5 (its sp move, the ra store and the three
// keeps) and the leave's 8 (the three reloads, ra's, the epilogue's other 2
// and the return's pair) are fixed; the steps' words: the records 8, the
// flag merge and the release test (merge_flags), the rest pose (rest_pose),
// the pose state's test 3, the first call's set-up 8, the fixed pose's four
// stores 8, the spin's step and half turn 8 (laid again at the end, where
// the half turn is taken back), angle c and the mount frame's choice 6, the
// position (place), a rotation turned into the mount's orientation
// (rotate_into), the model guard 4, a draw (the packet's arguments, for the
// scaled pair the view-scaled position, and the jal pair), the ghost step's
// sign 6, the ghost copy's rotation and draw laid again, a ghost copy's
// angle step and its branch back 6, the spin angle taken back 4, the
// squared distance and the stamp's test 26, the plain pair's slot record
// 10, the cue (and the scaled pair's slot update). The words of the range
// that the estimates leave are shared out over the steps, a step laid twice
// holding its share at both places.
constexpr std::array<gx::step, 23> twin_steps(bool scaled) {
  return {{
      {.name = "frame", .fixed = 5},
      {.name = "records", .words = 8},
      {.name = "merge", .words = kMergeWords},
      {.name = "rest", .words = kRestPoseWords},
      {.name = "pose_test", .words = 3},
      {.name = "first_call", .words = 8},
      {.name = "fixed_pose", .words = 8},
      {.name = "half_turn", .words = 8},
      {.name = "angle_c", .words = 6},
      {.name = "place", .words = 3 * kPlaceAxisWords},
      {.name = "rot", .words = kRotateWords},
      {.name = "guard", .words = 4},
      {.name = "draw", .words = (scaled ? 3 * 12 + 4 : 3) + 2},
      {.name = "ghost_setup", .words = 6},
      {.name = "ghost_rot", .again = "rot"},
      {.name = "ghost_draw", .again = "draw"},
      {.name = "ghost_pass", .words = 6},
      {.name = "ghost_end", .words = 4},
      {.name = "distance", .words = 26},
      {.name = "record", .words = scaled ? 0 : 10},
      {.name = "cue", .words = scaled ? 2 + 2 + 4 : 2 + 2},
      {.name = "half_turn_back", .again = "half_turn"},
      {.name = "leave", .fixed = 8},
  }};
}
constexpr gx::layout kPlain1Layout = gx::lay_out({.first = kPlain1.base, .last = kPlain1.last}, twin_steps(false));
constexpr gx::layout kPlain2Layout = gx::lay_out({.first = kPlain2.base, .last = kPlain2.last}, twin_steps(false));
constexpr gx::layout kScaled1Layout = gx::lay_out({.first = kScaled1.base, .last = kScaled1.last}, twin_steps(true));
constexpr gx::layout kScaled2Layout = gx::lay_out({.first = kScaled2.base, .last = kScaled2.last}, twin_steps(true));
static_assert(gx::same_steps(kPlain1Layout, kScaled1Layout));
using twin_layout = gx::laid_member<kPlain1Layout>;
twin_layout layout_of(const twin_member& t) {
  return {&t == &kPlain1    ? kPlain1Layout
          : &t == &kPlain2  ? kPlain2Layout
          : &t == &kScaled1 ? kScaled1Layout
                            : kScaled2Layout};
}

void spin_twin(const twin_member& t) {
  const twin_layout l = layout_of(t);
  const bool scaled = t.main_view_scale != 0;
  gx::frame fr(kFrameSize, kRaSlot, gx::charged);
  fr.keep(g::S0, kS0);
  fr.keep(g::S1, kS1);
  fr.keep(g::S2, kS2);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  l.run("records");
  const s32 ri = g::rds16(part + PART_OWNER), mi = g::rds16(part + PART_PARENT);
  auto leave = [&] {
    fr.restore(g::S0, kS0);
    fr.restore(g::S1, kS1);
    fr.restore(g::S2, kS2);
    fr.pop();
    g::charge(2);  // the epilogue's other words
    g::ret();
  };
  if (!in_pool(ri) || !in_pool(mi)) {
    l.skip("merge", "half_turn_back");  // everything up to the return
    return leave();
  }
  const u32 root = object_pool::record(ri), mount = object_pool::record(mi);
  g::r(g::S1, root);
  g::r(g::S2, mount);
  l.lead("merge");
  if (merge_flags(part, root, mount)) {
    l.skip("rest", "half_turn_back");  // everything up to the return
    return leave();
  }
  if (g::rds16(root + OBJ_FRAME_STATE) == 0) {
    l.lead("rest");
    rest_pose(part);
    l.skip("pose_test", "half_turn_back");  // the pose, the draws and the sound
    return leave();
  }
  l.skip("rest");
  l.run("pose_test");
  if (g::rds16(part + SPIN_FIRST) == 0) {
    g::wr16(part + SPIN_FIRST, 1);
    g::wr16(root + SPIN_RATE, kTwinRate);
    g::wr32(kSlotStamp, g::rd32(kFrameCounter) - 1);
    l.run("first_call");
  } else {
    l.skip("first_call");
  }
  g::wr32(part + PART_OFFSET, 0);
  g::wr32(part + PART_OFFSET + 4, t.offset_y);
  g::wr32(part + PART_OFFSET + 8, t.offset_z);
  g::wr16(part + PART_ANGLES, u16(t.angle_a));
  l.run("fixed_pose");
  // The half turn of odd frames is taken back at the end of the call.
  auto half_turn = [&] {
    if (g::rds16(kPause) == 0 && (g::rd32(kFrameCounter) & 1u) != 0)
      g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) + 0x8000u));
    l.run("half_turn");
  };
  if (g::rds16(kPause) == 0) {
    g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) - g::rd16(root + SPIN_RATE)));
    half_turn();
  } else {
    l.skip("half_turn");  // the spin
  }
  g::wr16(part + PART_ANGLE_Z, 0);
  l.run("angle_c");

  const mount_frame m = frame_of(root, mount);
  l.lead("place");
  place(part, m, t.mount_scale);
  auto rot = [&](u32 dest) {
    l.lead("rot");
    rotate_into(g::rd16(part + PART_ANGLES), g::rd16(part + PART_ANGLE_Y), g::rd16(part + PART_ANGLE_Z), m.matrix,
                dest);
  };
  rot(part + PART_MATRIX);

  l.run("guard");
  if (g::rds16(part + PART_MODEL) >= 128) {
    auto draw = [&](u32 matrix, u32 view_scale, u32 pos, u32 site) {
      const u32 model = u32(s32(g::rds16(part + PART_MODEL)));
      l.lead("draw");
      if (!scaled) return gx::call3(kModelPacket, site, model, part + PART_POS, matrix);
      view_scaled(part, view_scale, pos);
      return gx::call4(kModelPacketParam, site, model, pos, matrix, kDrawSize);
    };
    // Each draw's jal pair ends its step.
    if (!draw(part + PART_MATRIX, t.main_view_scale, fr.sp() + kMainPos, l.end("draw") - 8)) return;
    if (g::rds16(kPause) == 0) {
      const s32 rate = g::rds16(root + SPIN_RATE);
      const s32 step = (t.turned_over ? rate > 0 : rate < 0) ? -kGhostStep : kGhostStep;
      l.run("ghost_setup");
      for (int k = 0; k < 2; ++k) {
        g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) + u32(step)));
        rot(part + SPIN_COPY_MATRIX);
        if (!draw(part + SPIN_COPY_MATRIX, t.ghost_view_scale, fr.sp() + kGhostPos, l.end("ghost_draw") - 8)) return;
        gx::pass_end(k == 0, l.with("ghost_pass"), l.steps("ghost_rot", "ghost_pass"));
      }
      g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) - u32(2 * step)));
      l.run("ghost_end");
    } else {
      l.skip("ghost_setup", "ghost_end");  // the ghost copies
    }

    // The nearest-sound slot. The plain cue's share stands before its
    // moves, the scaled cue's with the slot's update after it.
    const fs d = view_distance(part);
    const u32 frame = g::rd32(kFrameCounter);
    const bool stale = g::rd32(kSlotStamp) != frame;
    g::charge(l.with("distance") - 20);
    if (scaled) {
      if (stale || g::lt(d, g::rdf(kSlotDistance))) {
        if (!gx::call2(kParamSound9C, l.at("cue") + 8, root + REC_BLOCK, part + PART_POS)) return;
        g::wr32(kSlotStamp, g::rd32(kFrameCounter));
        g::wrf(kSlotDistance, d);
        l.lead("cue", 4);
      } else {
        l.skip("cue");
      }
    } else if (stale) {
      g::wr32(kSlotStamp, frame);
      g::wrf(kSlotDistance, d);
      for (u32 j = 0; j < 3; ++j) g::wr32(kSlotPos + 4 * j, g::rd32(part + PART_POS + 4 * j));
      l.run("record");
      l.skip("cue");
    } else {
      l.skip("record");  // the slot's record
      const u32 at = g::lt(d, g::rdf(kSlotDistance)) ? part + PART_POS : kSlotPos;
      l.lead("cue");
      if (!gx::call2(kParamSound9C, l.site("cue", 2), root + REC_BLOCK, at)) return;
    }
  } else {
    l.skip("draw", "cue");  // the draws and the sound
  }
  half_turn();
  leave();
}

}  // namespace

GUEST_ROUTINE(800EACE0, 800EB8F4) { spin_twin(kPlain1); }
GUEST_ROUTINE(800EB8F8, 800EC510) { spin_twin(kPlain2); }
GUEST_ROUTINE(800EC638, 800ED464) { spin_twin(kScaled1); }
GUEST_ROUTINE(800ED468, 800EE298) { spin_twin(kScaled2); }
