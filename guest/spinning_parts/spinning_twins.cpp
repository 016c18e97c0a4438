// The spinning twins: a pair of parts at two mirrored mounting points of
// their root record, each drawn with two ghost copies while play runs, either
// plainly or one and a half times their size about view-scaled positions, and
// sharing one cue 0x9C per frame through the nearest-sound slot.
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
  int left;  // the words of the range that the steps' estimates leave, held by the steps as their shares
};

constexpr twin_member kPlain1 = {0x6400, 0x13100, 0, false, 0x802C1C10u, 0, 0, 0x800EACE0u, 297};
constexpr twin_member kPlain2 = {0xA000, u32(-0x13100), 0x8000, true, 0x802C1C14u, 0, 0, 0x800EB8F8u, 298};
constexpr twin_member kScaled1 = {0x6400, 0x13100, 0, false, 0x802C1C18u, 0x802C1C1Cu, 0x802C1C20u, 0x800EC638u, 363};
constexpr twin_member kScaled2 = {0xA000,      u32(-0x13100), 0x8000,      true, 0x802C1C24u,
                                  0x802C1C28u, 0x802C1C2Cu,   0x800ED468u, 364};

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

// The routine's steps, in their order. Their words are estimates (the
// description gives no address inside the routines), and so are the three
// call sites, placed by them: each stands after the words of the steps
// before it on the path that runs every step.
enum twin_step {
  S_RECORDS,      // a0 kept and the two records' addresses
  S_MERGE,        // the flag merge and the release test (merge_flags)
  S_REST,         // the rest pose (rest_pose)
  S_POSE_TEST,    // the pose state's test
  S_FIRST_CALL,   // the first call's set-up
  S_FIXED_POSE,   // the fixed pose's four stores
  S_HALF_TURN,    // the spin's step and half turn
  S_ANGLE_C,      // angle c and the mount frame's choice
  S_PLACE,        // the position (place)
  S_ROT,          // a rotation turned into the mount's orientation (rotate_into)
  S_GUARD,        // the model guard
  S_DRAW,         // a draw: the packet's arguments (and view-scaled position) and the jal pair
  S_GHOST_SETUP,  // the ghost step's sign
  S_GHOST_PASS,   // a ghost copy's angle step and its branch back
  S_GHOST_END,    // the spin angle taken back
  S_DISTANCE,     // the squared distance and the stamp's test
  S_RECORD,       // the plain pair's slot record
  S_CUE,          // the cue (and the scaled pair's slot update)
  S_STEPS
};
struct twin_words {
  int of[S_STEPS];
};
// The steps' estimates, in their order; the draw, the record and the cue
// differ between the plain and the scaled pair.
constexpr twin_words estimates_of(const twin_member& t) {
  const bool scaled = t.main_view_scale != 0;
  twin_words w{};
  w.of[S_RECORDS] = 8;
  w.of[S_MERGE] = kMergeWords;
  w.of[S_REST] = kRestPoseWords;
  w.of[S_POSE_TEST] = 3;
  w.of[S_FIRST_CALL] = 8;
  w.of[S_FIXED_POSE] = 8;
  w.of[S_HALF_TURN] = 8;
  w.of[S_ANGLE_C] = 6;
  w.of[S_PLACE] = 3 * kPlaceAxisWords;
  w.of[S_ROT] = kRotateWords;
  w.of[S_GUARD] = 4;
  w.of[S_DRAW] = (scaled ? 3 * 12 + 4 : 3) + 2;
  w.of[S_GHOST_SETUP] = 6;
  w.of[S_GHOST_PASS] = 6;
  w.of[S_GHOST_END] = 4;
  w.of[S_DISTANCE] = 26;
  w.of[S_RECORD] = scaled ? 0 : 10;
  w.of[S_CUE] = scaled ? 2 + 2 + 4 : 2 + 2;
  return w;
}

// The steps that hold a share of the words the estimates leave (`left`),
// each share in proportion to the step's words: the floor of its part, and
// the words the floors leave one each to the steps with the largest parts
// left over (a step the path runs twice, the half turn, the rotation and the
// draw, takes a word for each of its copies). The frame's own words hold
// none. So a path charges the shares of the steps it runs, and declares
// those of the steps it leaves out with them.
struct twin_shares {
  int of[S_STEPS];
};
constexpr twin_shares shares_of(const twin_member& t) {
  const twin_words est = estimates_of(t);
  const int* words = est.of;
  int copies[S_STEPS] = {};
  for (int& c : copies) c = 1;
  copies[S_HALF_TURN] = copies[S_ROT] = copies[S_DRAW] = 2;
  int total = 0;
  for (int i = 0; i < S_STEPS; ++i) total += words[i] * copies[i];
  twin_shares sh{};
  int given = 0;
  bool topped[S_STEPS] = {};
  for (int i = 0; i < S_STEPS; ++i) {
    sh.of[i] = t.left * words[i] / total;
    given += sh.of[i] * copies[i];
  }
  while (given < t.left) {
    int best = -1;
    for (int i = 0; i < S_STEPS; ++i)
      if (!topped[i] && given + copies[i] <= t.left &&
          (best < 0 || t.left * words[i] % total > t.left * words[best] % total))
        best = i;
    if (best < 0) break;
    topped[best] = true;
    ++sh.of[best];
    given += copies[best];
  }
  return sh;
}
// Every word the estimates leave is some step's share.
constexpr bool all_shared(const twin_member& t) {
  const twin_shares sh = shares_of(t);
  int sum = 0;
  for (int i = 0; i < S_STEPS; ++i) sum += sh.of[i] * (i == S_HALF_TURN || i == S_ROT || i == S_DRAW ? 2 : 1);
  return sum == t.left;
}
static_assert(all_shared(kPlain1) && all_shared(kPlain2) && all_shared(kScaled1) && all_shared(kScaled2));

// The words of a step with its share.
constexpr int step_words(const twin_member& t, twin_step s) { return estimates_of(t).of[s] + shares_of(t).of[s]; }
// A draw's words before its jal, its share with them.
constexpr int draw_moves(const twin_member& t) { return step_words(t, S_DRAW) - 2; }
// The main copy's, a ghost copy's and the cue's call sites.
constexpr u32 main_draw_site(const twin_member& t) {
  return t.base + 4u * u32(5 + step_words(t, S_RECORDS) + step_words(t, S_MERGE) + step_words(t, S_REST) +
                           step_words(t, S_POSE_TEST) + step_words(t, S_FIRST_CALL) + step_words(t, S_FIXED_POSE) +
                           step_words(t, S_HALF_TURN) + step_words(t, S_ANGLE_C) + step_words(t, S_PLACE) +
                           step_words(t, S_ROT) + step_words(t, S_GUARD) + draw_moves(t));
}
constexpr u32 ghost_draw_site(const twin_member& t) {
  return main_draw_site(t) + 4u * u32(2 + step_words(t, S_GHOST_SETUP) + step_words(t, S_ROT) + draw_moves(t));
}
// The plain cue's share stands with its moves, the scaled cue's with the
// slot's update after it.
constexpr u32 cue_site(const twin_member& t) {
  return ghost_draw_site(t) +
         4u * u32(2 + step_words(t, S_GHOST_PASS) + step_words(t, S_GHOST_END) + step_words(t, S_DISTANCE) +
                  (t.main_view_scale ? 2 : step_words(t, S_RECORD) + 2 + shares_of(t).of[S_CUE]));
}

// Each member's steps' words and call sites, worked out when the program is
// compiled (not on each call).
struct twin_layout {
  twin_shares sh;
  int words[S_STEPS];
  u32 main_site, ghost_site, cue_at;
};
constexpr twin_layout lay_out(const twin_member& t) {
  twin_layout l{.sh = shares_of(t),
                .words = {},
                .main_site = main_draw_site(t),
                .ghost_site = ghost_draw_site(t),
                .cue_at = cue_site(t)};
  for (int s = 0; s < S_STEPS; ++s) l.words[s] = step_words(t, twin_step(s));
  return l;
}
constexpr twin_layout kLayouts[4] = {lay_out(kPlain1), lay_out(kPlain2), lay_out(kScaled1), lay_out(kScaled2)};
const twin_layout& layout_of(const twin_member& t) {
  return &t == &kPlain1 ? kLayouts[0] : &t == &kPlain2 ? kLayouts[1] : &t == &kScaled1 ? kLayouts[2] : kLayouts[3];
}

void spin_twin(const twin_member& t) {
  const twin_layout& l = layout_of(t);
  const bool scaled = t.main_view_scale != 0;
  const twin_shares& sh = l.sh;
  const int records = l.words[S_RECORDS], merge = l.words[S_MERGE];
  const int rest = l.words[S_REST], pose_test = l.words[S_POSE_TEST];
  const int first_call = l.words[S_FIRST_CALL];
  const int fixed_pose = l.words[S_FIXED_POSE], half_turn_words = l.words[S_HALF_TURN];
  const int angle_c = l.words[S_ANGLE_C], place_words = l.words[S_PLACE];
  const int rot_words = l.words[S_ROT], guard = l.words[S_GUARD];
  const int ghost_setup = l.words[S_GHOST_SETUP];
  const int ghost_pass = l.words[S_GHOST_PASS], ghost_end = l.words[S_GHOST_END];
  const int distance = l.words[S_DISTANCE];
  const int plain_record = l.words[S_RECORD];
  const int cue = l.words[S_CUE];
  const int draw_words = l.words[S_DRAW];
  const u32 main_site = l.main_site, ghost_site = l.ghost_site, cue_at = l.cue_at;
  const int pass = rot_words + draw_words + ghost_pass;  // one ghost copy
  const int ghosts = ghost_setup + pass + ghost_end;
  const int sound = distance + (scaled ? cue : plain_record + cue);
  const int drawn = draw_words + ghosts + sound;
  const int main = pose_test + first_call + fixed_pose + half_turn_words + angle_c + place_words + rot_words + guard +
                   drawn + half_turn_words;
  gx::frame fr(kFrameSize, kRaSlot, gx::charged);
  fr.keep(g::S0, kS0);
  fr.keep(g::S1, kS1);
  fr.keep(g::S2, kS2);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::charge(records);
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
    gx::skips(merge + rest + main);  // everything up to the return
    return leave();
  }
  const u32 root = object_pool::record(ri), mount = object_pool::record(mi);
  g::r(g::S1, root);
  g::r(g::S2, mount);
  g::charge(sh.of[S_MERGE]);
  if (merge_flags(part, root, mount)) {
    gx::skips(rest + main);  // everything up to the return
    return leave();
  }
  if (g::rds16(root + OBJ_FRAME_STATE) == 0) {
    g::charge(sh.of[S_REST]);
    rest_pose(part);
    gx::skips(main);  // the pose, the draws and the sound
    return leave();
  }
  gx::skips(rest);  // the rest pose
  g::charge(pose_test);
  if (g::rds16(part + SPIN_FIRST) == 0) {
    g::wr16(part + SPIN_FIRST, 1);
    g::wr16(root + SPIN_RATE, kTwinRate);
    g::wr32(kSlotStamp, g::rd32(kFrameCounter) - 1);
    g::charge(first_call);
  } else {
    gx::skips(first_call);  // the first call's set-up
  }
  g::wr32(part + PART_OFFSET, 0);
  g::wr32(part + PART_OFFSET + 4, t.offset_y);
  g::wr32(part + PART_OFFSET + 8, t.offset_z);
  g::wr16(part + PART_ANGLES, u16(t.angle_a));
  g::charge(fixed_pose);
  // The half turn of odd frames is taken back at the end of the call.
  auto half_turn = [&] {
    if (g::rds16(kPause) == 0 && (g::rd32(kFrameCounter) & 1u) != 0)
      g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) + 0x8000u));
    g::charge(half_turn_words);
  };
  if (g::rds16(kPause) == 0) {
    g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) - g::rd16(root + SPIN_RATE)));
    half_turn();
  } else {
    gx::skips(half_turn_words);  // the spin
  }
  g::wr16(part + PART_ANGLE_Z, 0);
  g::charge(angle_c);

  const mount_frame m = frame_of(root, mount);
  g::charge(sh.of[S_PLACE]);
  place(part, m, t.mount_scale);
  auto rot = [&](u32 dest) {
    g::charge(sh.of[S_ROT]);
    rotate_into(g::rd16(part + PART_ANGLES), g::rd16(part + PART_ANGLE_Y), g::rd16(part + PART_ANGLE_Z), m.matrix,
                dest);
  };
  rot(part + PART_MATRIX);

  g::charge(guard);
  if (g::rds16(part + PART_MODEL) >= 128) {
    auto draw = [&](u32 matrix, u32 view_scale, u32 pos, u32 site) {
      const u32 model = u32(s32(g::rds16(part + PART_MODEL)));
      g::charge(sh.of[S_DRAW]);
      if (!scaled) return gx::call3(kModelPacket, site, model, part + PART_POS, matrix);
      view_scaled(part, view_scale, pos);
      return gx::call4(kModelPacketParam, site, model, pos, matrix, kDrawSize);
    };
    if (!draw(part + PART_MATRIX, t.main_view_scale, fr.sp() + kMainPos, main_site)) return;
    if (g::rds16(kPause) == 0) {
      const s32 rate = g::rds16(root + SPIN_RATE);
      const s32 step = (t.turned_over ? rate > 0 : rate < 0) ? -kGhostStep : kGhostStep;
      g::charge(ghost_setup);
      for (int k = 0; k < 2; ++k) {
        g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) + u32(step)));
        rot(part + SPIN_COPY_MATRIX);
        if (!draw(part + SPIN_COPY_MATRIX, t.ghost_view_scale, fr.sp() + kGhostPos, ghost_site)) return;
        gx::pass_end(k == 0, ghost_pass, pass);
      }
      g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) - u32(2 * step)));
      g::charge(ghost_end);
    } else {
      gx::skips(ghosts);  // the ghost copies
    }

    // The nearest-sound slot.
    const fs d = view_distance(part);
    const u32 frame = g::rd32(kFrameCounter);
    const bool stale = g::rd32(kSlotStamp) != frame;
    g::charge(distance - 20);
    if (scaled) {
      if (stale || g::lt(d, g::rdf(kSlotDistance))) {
        if (!gx::call2(kParamSound9C, cue_at, root + REC_BLOCK, part + PART_POS)) return;
        g::wr32(kSlotStamp, g::rd32(kFrameCounter));
        g::wrf(kSlotDistance, d);
        g::charge(4 + sh.of[S_CUE]);
      } else {
        gx::skips(cue);  // the cue
      }
    } else if (stale) {
      g::wr32(kSlotStamp, frame);
      g::wrf(kSlotDistance, d);
      for (u32 j = 0; j < 3; ++j) g::wr32(kSlotPos + 4 * j, g::rd32(part + PART_POS + 4 * j));
      g::charge(plain_record);
      gx::skips(cue);  // the cue
    } else {
      gx::skips(plain_record);  // the slot's record
      const u32 at = g::lt(d, g::rdf(kSlotDistance)) ? part + PART_POS : kSlotPos;
      g::charge(sh.of[S_CUE]);
      if (!gx::call2(kParamSound9C, cue_at, root + REC_BLOCK, at)) return;
    }
  } else {
    gx::skips(drawn);  // the draws and the sound
  }
  half_turn();
  leave();
}

}  // namespace

GUEST_ROUTINE(800EACE0, 800EB8F4) { spin_twin(kPlain1); }
GUEST_ROUTINE(800EB8F8, 800EC510) { spin_twin(kPlain2); }
GUEST_ROUTINE(800EC638, 800ED464) { spin_twin(kScaled1); }
GUEST_ROUTINE(800ED468, 800EE298) { spin_twin(kScaled2); }
