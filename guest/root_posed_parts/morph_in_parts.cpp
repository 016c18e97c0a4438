// Parts that morph in: invisible until their switch bit in the root's
// +0x122 is set, then changing shape from their second model to their first
// along a quarter sine over a fixed number of frames; one of them then
// blinks between two models. And the animated part that steps through eight
// models, 16 frames each. All of them take the parent's pose every frame.
#include "guest/root_posed_parts/root_posed_parts.h"

using namespace root_posed_parts;

namespace root_posed_parts {

void copy_parent_pose(u32 part, const pose& f) {
  for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
  for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_OFFSET + 4 * i, 0);
  for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_POS + 4 * i, g::rd32(f.pos + 4 * i));
  for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, g::rd16(f.matrix + 2 * i));
  g::charge(6 + 6 + 18 + 2);
}

}  // namespace root_posed_parts

namespace {

bool paused() {
  g::charge(3);
  return g::rds16(kPause) != 0;
}

// The frame of the morph-in parts: 40 bytes, ra at sp + 36, s0-s2 at
// sp + 24..32 (sp + 16 carries the blend's level).
struct morph_frame {
  gx::frame fr{40, 36};
  morph_frame() {
    fr.keep(g::S2, 32);
    fr.keep(g::S1, 28);
    fr.keep(g::S0, 24);
    g::charge(5);
  }
  void leave() const {
    fr.restore(g::S2, 32);
    fr.restore(g::S1, 28);
    fr.restore(g::S0, 24);
    g::charge(4);
    fr.pop();
    g::ret();
  }
};

// The morph-in: prologue, ramp, pose copy, and the blend of `first` (or,
// when `blink`, the first model or the one after it every 16 frames) into
// the second model at the ramp's level. The split of the words is an
// estimate: the frame 5 and the kept registers' moves 3, the links 12 and
// the flags 12, the ramp's call 5, the parent's pose 4 and its copy 32, the
// models' loads 4 and the three tests 2 each, the blend's call 7, the
// reloads 4 and the return 2: the plain part's 96 words. The blinking part
// runs the same steps but for the first model it passes, so the 13 words it
// has more are the blink's (the count's load 2, its test 5, the offset 3,
// the add 3). The places stand where these words put them.
void morph_in(u32 start, u32 bit, u32 length, bool blink) {
  constexpr int kFrame = 5 + 3, kLinks = 12, kFlags = 12, kRampMoves = 3, kPose = 4 + 32, kModels = 4, kTest = 2;
  constexpr int kCountLoad = 2, kCountTest = 5, kOffset = 3, kAdd = 3, kBlendMoves = 5;
  constexpr int kBlink = kCountLoad + kCountTest + kOffset + kAdd, kBlend = kBlendMoves + 2;
  const int after_tests = (blink ? kBlink : 0) + kBlend;
  const int after_flags = kRampMoves + 2 + kPose + kModels + 3 * kTest + after_tests;
  // The ramp's jal after the flags and its moves; the blend's after the
  // models' tests, the blink and its moves.
  const u32 links_at = start + 4u * kFrame;
  const u32 ramp_site = links_at + 4u * (kLinks + kFlags + kRampMoves);
  const u32 blend_site = ramp_site + 4u * (2 + kPose + kModels + 3 * kTest + (blink ? kBlink : 0) + kBlendMoves);
  const u32 part = g::r(g::A0);
  const morph_frame mf;
  g::r(g::S0, part);
  g::r(g::S1, bit);
  g::r(g::S2, length);
  g::charge(3);
  g::pc(links_at);
  links l;
  if (!jointed_part_poses::part_links(part, l)) {
    gx::skips(kFlags + after_flags);  // the flags and the rest
    return mf.leave();
  }
  if (jointed_part_poses::tie_flags(part, l, true)) {
    gx::skips(after_flags);  // a released part: the rest
    return mf.leave();
  }
  if (!gx::call3(kRamp, ramp_site, part, bit, length)) return;
  const s32 level = g::rs(g::V0);
  copy_parent_pose(part, parent_frame(l));
  const s32 first = g::rds16(part + PART_MODEL), second = g::rds16(part + PART_MODEL_ALT);
  g::charge(kModels + kTest);
  if (level < 0) {
    gx::skips(2 * kTest + after_tests);  // the models' tests and the blend
    return mf.leave();
  }
  g::charge(kTest);
  if (first < 0) {
    gx::skips(kTest + after_tests);  // the second's test and the blend
    return mf.leave();
  }
  g::charge(kTest);
  if (second < 0) {
    gx::skips(after_tests);  // the blend
    return mf.leave();
  }
  u32 model = u32(first);
  if (blink) {
    const u32 c = g::rd16(part + MORPH_FRAMES);
    g::charge(kCountLoad + kCountTest);
    u32 offset = 0;
    if (c < 15) {
      gx::skips(kOffset);  // the offset
    } else {
      offset = (c >> 4) & 1u;
      g::charge(kOffset);
    }
    model = half(u16(u32(first) + offset));
    g::charge(kAdd);
  }
  if (!gx::call5(kBlendPacket, blend_site, model, u32(second), part + PART_POS, part + PART_MATRIX,
                 half(u16(u32(level)))))
    return;
  mf.leave();
}

// The stubs: a 24-byte frame with ra at sp + 16, the body with their bit and
// length. Their nine words: the frame's two and the bit's move before the
// call, the length's move in its delay slot, the ra reload and the load's
// delay after it, the return with the frame's release in its delay slot.
void morph_stub(u32 start, u32 bit, u32 length) {
  gx::frame fr(24, 16);
  g::r(g::A1, bit);
  g::r(g::A2, length);
  g::charge(2 + 1);
  if (!g::call(kMorphBody, start + 0x0Cu)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

}  // namespace

// a0 = the part record, a1 = its switch bit in the root's +0x122, a2 = the
// length of the rise (not 0). v0 = -1 while waiting for the switch, else
// the level: the sine of a quarter turn x frames risen / length. A leaf.
// The split of the 76 words is an estimate: the root's bit 8, the state's
// load and first test 4, state 0's side 14 (the bit's test 2, the wait's -1
// and its own return 3, the start's stores 7 and the jump to the level 2),
// state 1's test 3 and side 16 (the pause 3, the step and its test 7, the
// end's stores 4, the jump 2), state 2's test 3 and side 12 (the length's
// store 5, the pause 3, the frame count 4), the level 14 (the division 3
// and its guard's breaks and overflow compare 4, the ramp's shift and the
// sine's read 7), the return 2 (the start's stores, the step, the length's
// store and the level hold the 4 words of the range no step names). The
// division stands where these words put it.
GUEST_ROUTINE(8010BC24, 8010BD50) {
  constexpr int kWait = 1 + 2, kStart = 7 + 2, kState0 = 2 + kWait + kStart;
  constexpr int kStep = 7, kEnd = 4, kLength = 5, kState1 = 3 + kStep + kEnd + 2, kState2 = kLength + 3 + 4;
  constexpr int kShift = 7, kLevel = 3 + 4 + kShift;
  const u32 part = g::r(g::A0), bit = g::r(g::A1), length = g::r(g::A2);
  const s32 root_index = g::rds16(part + PART_OWNER);
  u32 trigger = 0;
  g::charge(8);
  if (object_pool::in_pool(root_index))
    trigger = (u32(g::rd16(object_pool::record(root_index) + OBJ_TRACK_SELECT)) >> (bit & 31u)) & 1u;
  const s32 state = g::rds16(part + MORPH_STATE);
  g::charge(4);
  if (state == 0) {
    gx::skips(3 + kState1 + 3 + kState2);  // the other states
    g::charge(2);
    if (trigger == 0) {
      gx::skips(kStart + kLevel + 2);  // the start, the level and its return
      g::r(g::V0, 0xFFFFFFFFu);
      g::charge(1);
      return g::ret();
    }
    gx::skips(kWait);  // the wait's -1 and return
    g::wr16(part + MORPH_STATE, 1);
    g::wr16(part + MORPH_RAMP, 0);
    g::wr16(part + MORPH_FRAMES, 0);
    g::charge(kStart);
  } else {
    gx::skips(kState0);  // state 0's side
    g::charge(3);
    if (state == 1) {
      gx::skips(3 + kState2);  // state 2's test and side
      if (!paused()) {
        const u16 k = u16(g::rd16(part + MORPH_RAMP) + 1u);
        g::wr16(part + MORPH_RAMP, k);
        g::charge(kStep);
        if (s32(s16(k)) >= s32(length)) {
          g::wr16(part + MORPH_STATE, 2);
          g::wr16(part + MORPH_RAMP, u16(length));
          g::wr16(part + MORPH_FRAMES, 0);
          g::charge(kEnd);
        } else {
          gx::skips(kEnd);  // the end's stores
        }
      } else {
        gx::skips(kStep + kEnd);  // the step
      }
      g::charge(2);  // the jump to the level
    } else {
      gx::skips(kState1);  // state 1's side
      g::charge(3);
      if (state == 2) {
        g::wr16(part + MORPH_RAMP, u16(length));
        g::charge(kLength);
        if (!paused()) {
          g::wr16(part + MORPH_FRAMES, u16(g::rd16(part + MORPH_FRAMES) + 1u));
          g::charge(4);
        } else {
          gx::skips(4);  // the frame count
        }
      } else {
        gx::skips(kState2);  // state 2's side
      }
    }
  }
  const s32 q = gx::div_checked(u32(s32(g::rds16(part + MORPH_RAMP))) << 14, length, 0x8010BD14u, 38, 0x8010BD30u);
  gx::skips(4);  // the division's breaks and its overflow compare
  g::r(g::V0, u32(sine(u32(q) & 0xFFFFu)));
  g::charge(kShift);
  g::ret();
}

// a0 = the part record, a1 = its switch bit, a2 = the length of the rise.
GUEST_ROUTINE(8010BD54, 8010BED0) { morph_in(0x8010BD54u, g::r(g::A1), g::r(g::A2), false); }

// The seven morph-in parts: switch bits 1-7.
GUEST_ROUTINE(8010C048, 8010C068) { morph_stub(0x8010C048u, 1, 18); }
GUEST_ROUTINE(8010C06C, 8010C08C) { morph_stub(0x8010C06Cu, 2, 20); }
GUEST_ROUTINE(8010C090, 8010C0B0) { morph_stub(0x8010C090u, 3, 24); }
GUEST_ROUTINE(8010C0B4, 8010C0D4) { morph_stub(0x8010C0B4u, 4, 16); }
GUEST_ROUTINE(8010C0D8, 8010C0F8) { morph_stub(0x8010C0D8u, 5, 10); }
GUEST_ROUTINE(8010C0FC, 8010C11C) { morph_stub(0x8010C0FCu, 6, 12); }
GUEST_ROUTINE(8010C120, 8010C140) { morph_stub(0x8010C120u, 7, 18); }

// The blinking morph-in part: switch bit 8, 18 frames.
GUEST_ROUTINE(8010C144, 8010C2F4) { morph_in(0x8010C144u, 8, 18, true); }

// The animated part: model +0x64 plus (counter >> 4) & 7. A 24-byte frame,
// ra at sp + 20, s0 at sp + 16. The split of the 93 words is an estimate:
// the frame and the part's move 5, the links 12 and the flags 12, the pause
// 3 and the count's step 5, the parent's pose 4 and its copy 32, the
// model's load and test 3, its number 8, the draw's call 5, the reloads 2
// and the return 2 (the frame, the step and the number hold the 4 words of
// the range no step names).
GUEST_ROUTINE(8010BED4, 8010C044) {
  constexpr int kLinks = 12, kStep = 5, kPose = 4 + 32, kNumber = 8, kDraw = kNumber + 5;
  const u32 part = g::r(g::A0);
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  g::r(g::S0, part);
  g::charge(4 + 1);
  auto leave = [&] {
    fr.restore(g::S0, 16);
    g::charge(2);
    fr.pop();
    g::ret();
  };
  g::pc(0x8010BEE8u);
  links l;
  if (!jointed_part_poses::part_links(part, l)) {
    gx::skips(kLinks + 3 + kStep + kPose + 3 + kDraw);  // the flags and the rest
    return leave();
  }
  if (jointed_part_poses::tie_flags(part, l, true)) {
    gx::skips(3 + kStep + kPose + 3 + kDraw);  // a released part: the rest
    return leave();
  }
  if (!paused()) {
    g::wr16(part + MORPH_FRAMES, u16(g::rd16(part + MORPH_FRAMES) + 1u));
    g::charge(kStep);
  } else {
    gx::skips(kStep);  // the count's step
  }
  copy_parent_pose(part, parent_frame(l));
  const s32 first = g::rds16(part + PART_MODEL);
  g::charge(3);
  if (first < 0) {
    gx::skips(kDraw);  // the draw
    return leave();
  }
  const u32 model = half(u16(u32(first) + ((u32(g::rd16(part + MORPH_FRAMES)) >> 4) & 7u)));
  g::charge(kNumber);
  if (!gx::call3(kModelPacket, 0x8010C030u, model, part + PART_POS, part + PART_MATRIX)) return;
  leave();
}
