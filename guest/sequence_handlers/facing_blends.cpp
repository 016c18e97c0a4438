// Model-sequence handlers that draw a scaled draw matrix (the view matrix or
// a viewer-facing one): a step's model alone with the record's own matrix at
// its start frame, and between two steps both models blended in one packet
// with a weight that grows toward the next step.
#include "guest/sequence_handlers/sequence_handlers.h"

namespace sequence_handlers {
namespace {

struct facing_blend {
  bool facing;    // builds the facing matrix instead of copying the view matrix
  u32 scale;      // factor of the scale word
  u32 weight;     // the weight's full scale
  u32 single_at;  // jal of the single draw with the draw matrix
  u32 start_at;   // jal of the start-frame draw
  u32 blend_at;   // jal of the blended draw
  u32 epilogue;
  u32 search;     // the search's set-up (a2 := step 0 + 2), the first word after the scaling
  u32 direction;  // the facing matrix's first word (facing only)
  int scaling;    // the words of the scale factor and the nine elements
};

// The words of the blocks both handlers lay out alike. The search's block:
// its set-up (a2 := step 0 + 2), then a pass of the model test (3), the
// test of f(n) = F (4), the tests s0 < F and F < s1 (9, the first's
// branch-likely never taken and its slot annulled) and the next step (3); out of the pass
// the two step timings (14 each: the pause test, the countdown, the reload
// and the count), the start-frame draw (6), the weight (12), the next
// model's test (3) and the blended draw (9). Before it the release (4) and
// the single draw (6), which the search's ways reach by branches.
constexpr int kHead = 3, kStartTest = 7, kWaiting = 5, kViewCopy = 18, kFacing = 156;
constexpr int kSetUp = 1, kModelTest = 3, kStartFrameTest = 4, kTests = 9, kNext = 3;
constexpr int kPass = kModelTest + kStartFrameTest + kTests + kNext;
constexpr int kTiming = 14, kStartDraw = 6, kWeight = 12, kNextModel = 3, kBlend = 9;
constexpr int kOutOfPass = kTiming + kStartDraw + kWeight + kTiming + kNextModel + kBlend;
constexpr int kRelease = 4, kSingle = 6, kLeave = 2 + 2;

// The step timing: the pause test (3), then when not paused the countdown
// (6) and, when it wraps, the reload and the frame's count (5).
void timing(u32 rec) {
  g::charge(3);
  if (paused()) {
    gx::skips(kTiming - 3);  // the countdown
    return;
  }
  if (((g::rd16(rec + SEQ_COUNTDOWN) - 1u) & 0x8000u) == 0) gx::skips(5);  // the reload and the count
  step_timing(rec);
}

// A draw through kModelPacket: a0 and a1 set before the jal, a2 in its slot,
// then the branch to the epilogue.
bool single_draw(u32 at, u32 model, u32 pos, u32 matrix) {
  g::r(g::A0, model);
  g::r(g::A1, pos);
  g::r(g::A2, matrix);
  g::charge(2);
  if (!g::call(kModelPacket, at)) return false;
  g::charge(2);
  return true;
}

void run_facing_blend(const facing_blend& fb) {
  const int matrix = fb.facing ? kFacing + kViewCopy : kViewCopy;
  gx::frame fr(fb.facing ? 80 : 64, fb.facing ? 72 : 56);
  const u32 sp = fr.sp(), d = sp + 24;
  const u32 rec = g::r(g::A0);
  g::r(fb.facing ? g::T1 : g::T4, rec);
  g::charge(kHead);
  auto leave = [&] {
    g::pc(fb.epilogue);
    g::charge(kLeave - 2);  // the return is charged with the call
    fr.pop();
    g::ret();
  };
  const u32 seq = g::rd32(rec + SEQ_TABLE);
  const s16 f0 = g::rds16(rec + SEQ_FRAME);
  g::charge(kStartTest);
  if (f0 < step_start(seq, 0)) {
    // The pause test, the count in the slot of the branch to the epilogue.
    g::charge(3);
    if (!paused()) {
      g::wr16(rec + SEQ_FRAME, u16(f0 + 1));
      g::charge(kWaiting - 3);
    } else {
      gx::skips(kWaiting - 3);  // the count
    }
    // the matrix, the scaling, the search and its draws, the release, the single draw
    gx::skips(matrix + fb.scaling + kSetUp + kPass + kOutOfPass + kRelease + kSingle);
    return leave();
  }
  gx::skips(kWaiting);  // the waiting frame's count
  if (fb.facing) {
    const facing_layout at{.direction = fb.direction, .fallback = 0x298, .by_count = true};
    facing_matrix(rec, d, sp + 48, {kFacing2Consts, kFacing2Consts + 4, kFacing2Consts + 8, kFacing2Consts + 12}, &at);
  } else {
    copy_view_matrix(d);
  }
  // Every element scaled by the scale word times the constant, written out
  // one after the other.
  const g::fs s = g::fs::cvt(g::rds32(rec + SEQ_PARAM)) * g::rdf(fb.scale);
  for (u32 k = 0; k < 9; ++k) g::wr16(d + 2 * k, u16(g::fs::trunc(g::fs::cvt(g::rds16(d + 2 * k)) * s)));
  g::charge(fb.scaling);
  // The search lies after the scaling; its ways to the release and the
  // single draw branch back to the blocks laid before the matrix.
  g::pc(fb.search);
  g::charge(kSetUp);
  for (s32 n = 0;; ++n) {
    g::charge(kModelTest);
    if (step_model(seq, n) < 0) {
      mark_release(rec);
      g::charge(kRelease);
      gx::skips(kPass - kModelTest + kOutOfPass + kSingle);  // the pass's rest, the ways out of it, the single draw
      return leave();
    }
    const s16 f = g::rds16(rec + SEQ_FRAME);
    const s16 s0 = step_start(seq, n);
    g::charge(kStartFrameTest);
    if (s0 == f) {
      // the pass's rest, the ways but the start frame's, the release, the single draw
      gx::skips(kTests + kNext + kOutOfPass - kTiming - kStartDraw + kRelease + kSingle);
      timing(rec);
      if (!single_draw(fb.start_at, u32(s32(step_model(seq, n))), rec + SEQ_POS, rec + SEQ_MATRIX)) return;
      return leave();
    }
    const s16 s1 = step_start(seq, n + 1);
    g::charge(3);
    if (!(s0 < f)) {
      // The test of s0 < F: its branch-likely taken, its slot run, into the
      // next step's branch back.
      g::charge(2);
      gx::skips(4 + 1);  // the test of F < s1 and the next step's first word
      gx::loop_pass(2, kPass);
      continue;
    }
    g::charge(1);
    gx::skips(1);  // the annulled slot of the test of s0 < F
    g::charge(kTests - 5);
    if (f < s1) {
      gx::skips(kNext);  // the next step
      // the start frame's ways, the release
      gx::skips(kTiming + kStartDraw + kRelease);
      g::fs t = g::fs::cvt(s32(f) - s32(s0)) * g::rdf(fb.weight);
      t = t / g::fs::cvt(s32(s1) - s32(s0));
      const s32 w = g::fs::trunc(t);
      g::charge(kWeight);
      timing(rec);
      g::charge(kNextModel);
      if (step_model(seq, n + 1) < 0) {
        gx::skips(kBlend);  // the blended draw
        if (!single_draw(fb.single_at, u32(s32(step_model(seq, n))), rec + SEQ_POS, d)) return;
      } else {
        gx::skips(kSingle);  // the single draw
        g::wr32(sp + 16, u32(s32(s16(w))));
        g::r(g::A0, u32(s32(step_model(seq, n + 1))));
        g::r(g::A1, u32(s32(step_model(seq, n))));
        g::r(g::A2, rec + SEQ_POS);
        g::r(g::A3, d);
        g::charge(5);
        if (!g::call(kBlendPacket, fb.blend_at)) return;
        g::charge(2);
      }
      return leave();
    }
    gx::loop_pass(kNext, kPass);
  }
}

}  // namespace
}  // namespace sequence_handlers

using namespace sequence_handlers;

// Blending handler with the view matrix: a0 = record.
GUEST_ROUTINE(800886E8, 80088A50) {
  run_facing_blend({.facing = false,
                    .scale = kBlendScaleConst,
                    .weight = kBlendWeightConst,
                    .single_at = 0x8008873Cu,
                    .start_at = 0x8008896Cu,
                    .blend_at = 0x80088A28u,
                    .epilogue = 0x80088A44u,
                    .search = 0x8008890Cu,
                    .direction = 0,
                    .scaling = 94});
}

// Blending handler with the viewer-facing matrix: a0 = record.
GUEST_ROUTINE(80088A54, 80089008) {
  run_facing_blend({.facing = true,
                    .scale = kBlend2ScaleConst,
                    .weight = kBlend2WeightConst,
                    .single_at = 0x80088D18u,
                    .start_at = 0x80088F24u,
                    .blend_at = 0x80088FE0u,
                    .epilogue = 0x80088FFCu,
                    .search = 0x80088EC4u,
                    .direction = 0x80088A90u,
                    .scaling = 85});
}
