// The nearest-hit search: a ray tested against every model of the last draw
// pass's hit-id list and drawn-model list, keeping the hit nearest to its
// start; the scenery part of a shot's hit test.
#include "guest/draw_pass/draw_pass.h"

using namespace draw_pass;

namespace {
// The words (an estimate, as the routine's below) of one model test: the
// stack arguments 2, the call 6, the hit code's test 3, the distance's test
// 5, the copy into the result and the kept code 9.
constexpr int kTestWords = 2 + 6 + 3 + 5 + 9;

// One model test; false while an unwind passes.
bool test_model(u32 model, u32 pos, u32 mat, u32 start, u32 vec, u32 cand, u32 result, u32* best, u32 site) {
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16, vec);
  g::wr32(sp + 20, cand);
  g::charge(2);
  if (!gx::call4(kModelRayTest, site, sx16(model), pos, mat, start)) return false;
  const u32 h = g::r(g::V0);
  g::charge(3);
  if ((h & 0xFFFF) == 0) {
    gx::skips(5 + 9);  // the distance's test and the copy
    return true;
  }
  g::charge(5);
  if (g::rds32(cand + 12) < g::rds32(result + 12)) {
    for (u32 k = 0; k < 16; k += 4) g::wr32(result + k, g::rd32(cand + k));
    *best = h;
    g::charge(9);
  } else {
    gx::skips(9);  // the copy
  }
  return true;
}
}  // namespace

GUEST_ROUTINE(80094EE0, 800950A4) {
  // The split of the range's words between the steps is an estimate, laid
  // out so that the two tests' calls stand at the sites the description
  // gives: the entry 23 (7 of them words no step holds), the hit-id list's
  // pass 33 (its model's read and test 4, the test, the pointer's step and
  // the branch back 4), the drawn-model list's start 10 (7 more of those
  // words) and its pass 31 (the model's read and test 3, the test, the step
  // and the branch back 3), the no-hit test 3 and its store 1, the result and
  // the frame's return 11.
  constexpr int kIdPass = 4 + kTestWords + 4, kDrawnPass = 3 + kTestWords + 3;
  const u32 start = g::r(g::A0), vec = g::r(g::A1), result = g::r(g::A2);
  gx::frame fr(80, 60);
  const u32 cand = fr.sp() + 24;
  g::wr32(result, 0);
  g::wr32(result + 4, 0);
  g::wr32(result + 8, 0);
  g::wr32(result + 12, 0x7FFFFFFFu);
  u32 best = 0;
  g::wr32(kHitIdPtr, kHitIds);
  g::charge(16 + 7);
  // Both walks stop at the end of their list's room as well as at the end
  // mark, so a list without one is not read past its room.
  for (;;) {
    const u32 p = g::rd32(kHitIdPtr);
    g::charge(4);
    // The end of the list's room ends it as its end mark does.
    if (p > kHitIdLast || g::rds16(p) < 0) {
      gx::skips(kIdPass - 4);  // the test and the step
      gx::pass_end(false, 0, kIdPass);
      break;
    }
    const s32 model = g::rds16(p);
    if (!test_model(u32(model), kFixedPos, kFixedMatrix, start, vec, cand, result, &best, 0x80094F64u)) return;
    g::wr32(kHitIdPtr, g::rd32(kHitIdPtr) + 2);
    gx::loop_pass(4, kIdPass);
  }
  g::charge(3 + 7);
  for (u32 r = kDrawnModels;; r += kDrawnRecord) {
    g::charge(3);
    if (r > kDrawnModelLast || g::rds16(r + 18) < 0) {
      gx::skips(kDrawnPass - 3);  // the test and the step
      gx::pass_end(false, 0, kDrawnPass);
      break;
    }
    const s32 model = g::rds16(r + 18);
    if (!test_model(u32(model), r + 20, r, start, vec, cand, result, &best, 0x8009500Cu)) return;
    gx::loop_pass(3, kDrawnPass);
  }
  g::charge(3);
  if ((best & 0xFFFF) == 0) {
    g::wr32(result + 12, 0);
    g::charge(1);
  } else {
    gx::skips(1);  // the distance's clear
  }
  g::r(g::V0, best & 0xFFFF);
  g::charge(11);
  fr.pop();
  g::ret();
}
