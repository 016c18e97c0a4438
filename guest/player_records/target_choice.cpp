// The automatic target choice: a walk along the active objects that gives
// each target-marked object a chance of 20 in 256, projects one of its
// points as seen from the given eye and takes the first that falls inside
// the picture, shaken by up to 16 pixels.
#include "guest/player_records/player_records.h"

using namespace player_records;

namespace {

// The words of the steps are estimates (the description gives only the
// range): the frame and the arguments 9; a candidate's pass 48: the start
// from the link or the head 4, a walked record's pass 13 (its flags' test
// 7, the link and the branch back 6), the target test 7, the chance (the
// random byte's pair and its test 4), the projection (the random byte's
// pair and the selector 4, the projection's call 7, its test 3), each
// rejection's jump back 2; the jitter 14, each answer's value 1, the close
// 7; those named come to 82 words of the 124, the other 42 charged with the
// answer, where the jitter's calls leave room for them.
constexpr int kWalkPass = 13, kTarget = 7, kChance = 4, kProjection = 4 + 7 + 3, kBack = 2;
constexpr int kCandidatePass = 4 + kWalkPass + kTarget + kBack + kChance + kBack + kProjection + kBack;
constexpr int kJitter = 14;

// The next active, walkable record from index i on (i itself included); a
// negative index when the list ends.
s32 next_candidate(s32 i) {
  if (i < 0) gx::skips(kWalkPass);  // the walk's pass
  while (i >= 0) {
    g::pc(0x800278C0u);
    const u16 flags = g::rd16(pool_record(i) + REC_FLAGS);
    g::charge(7);
    if ((flags & 1u) && !(flags & 0x8000u)) {
      gx::pass_end(false, 0, kWalkPass);
      gx::skips(kWalkPass - 7);  // the link and the branch back
      return i;
    }
    g::pc(0x800278E0u);
    i = object_pool::next_index(pool_record(i));
    gx::pass_end(i >= 0, 6, kWalkPass);
  }
  return i;
}

enum class trial { rejected, accepted, none, unwound };

// One candidate from `c` on (steps 2 to 6): the candidate taken into `c`.
trial try_candidate(s32& c, u32 out, u32 eye, u32 angles) {
  g::pc(0x800278A8u);
  g::charge(4);
  const s32 first = c >= 0 ? object_pool::next_index(pool_record(c)) : object_pool::first_active();
  const s32 i = next_candidate(first);
  if (i < 0) {
    gx::skips(kCandidatePass - 4 - kWalkPass);  // the tests of a candidate
    return trial::none;
  }
  c = i;
  g::pc(0x80027900u);
  g::charge(7);
  if ((g::rd32(pool_record(c) + OBJ_STATE_FLAGS) & kTargetMask) != kTargetBits) {
    gx::skips(kChance + kBack + kProjection + kBack);  // the chance and the projection
    return trial::rejected;
  }
  gx::skips(kBack);  // the target test's jump back
  if (!g::call(kRandomByte, 0x8002791Cu)) return trial::unwound;
  g::pc(0x80027924u);
  g::charge(2);
  if (s32(g::r(g::V0)) >= 20) {
    gx::skips(kProjection + kBack);  // the projection
    return trial::rejected;
  }
  gx::skips(kBack);  // the chance's jump back
  if (!g::call(kRandomByte, 0x8002792Cu)) return trial::unwound;
  g::pc(0x80027934u);
  const u32 selector = g::r(g::V0) & 7u;
  g::charge(2);
  if (!call5(kObjectEyeProject, 0x80027950u, u32(c), selector, eye, angles, out)) return trial::unwound;
  g::pc(0x80027958u);
  g::charge(3);
  if (g::r(g::V0) & 0xFFFFu) return trial::rejected;
  gx::skips(kBack);  // the projection's jump back
  return trial::accepted;
}

}  // namespace

// a0 = output point (two words), a1 = eye position, a2 = eye angles: v0 = 1
// with the aim point stored, 0 when the list ran out.
GUEST_ROUTINE(80027884, 80027A70) {
  gx::frame fr(40, 36);
  const u32 out = g::r(g::A0), eye = g::r(g::A1), angles = g::r(g::A2);
  auto answer = [&](u32 v) {
    g::r(g::V0, v);
    g::charge(1 + 7 + 42);
    fr.pop();
    g::ret();
  };
  g::charge(9);
  s32 c = -1;
  for (;;) {
    const trial t = try_candidate(c, out, eye, angles);
    if (t == trial::unwound) return;
    if (t == trial::rejected) {
      gx::loop_pass(kBack, kCandidatePass);
      continue;
    }
    gx::pass_end(false, 0, kCandidatePass);
    if (t == trial::none) {
      gx::skips(kJitter + 1);  // the jitter and the answer 1
      return answer(0);
    }
    break;
  }
  gx::skips(1);  // the answer 0
  if (!g::call(kRandomByte, 0x80027968u)) return;
  g::pc(0x80027970u);
  g::wr32(out, g::rd32(out) - 16u + (g::r(g::V0) & 31u));
  g::charge(5);
  if (!g::call(kRandomByte, 0x80027984u)) return;
  g::pc(0x8002798Cu);
  g::wr32(out + 4, g::rd32(out + 4) - 16u + (g::r(g::V0) & 31u));
  g::charge(5);
  answer(1);
}
