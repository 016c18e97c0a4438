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
  int range;         // the routine's words
  int matrix_words;  // the draw matrix's step (0: not told, and no estimate charged)
};

// The words of the steps, on the path that runs them (a call's moves and jal
// pair among them; the step timing, written out at both places that run
// it, 11). The split between the steps is an estimate: the description
// gives only the range; what the steps' words leave of it is charged with
// the prologue.
constexpr int kHead = 3, kStartTest = 7, kBeforeStart = 4, kScale = 6, kElement = 10, kSearchHead = 2;
constexpr int kModelTest = 3, kStartFrameTest = 4, kNextTest = 8, kPassBack = 3;
constexpr int kPass = kModelTest + kStartFrameTest + kNextTest + kPassBack;
constexpr int kEnd = 4, kTiming = 6 + 5, kStartDraw = 2 + kTiming + 3 + 2;
constexpr int kWeight = 14, kDrawTest = 4, kSingle = 3 + 2, kBlend = 2 + 4 + 2;
constexpr int kBetween = kWeight + kTiming + kDrawTest + kSingle + kBlend, kLeave = 2 + 2;
int blend_steps(const facing_blend& fb) {
  return kHead + kStartTest + kBeforeStart + fb.matrix_words + kScale + 9 * kElement + kSearchHead + kPass + kEnd +
         kStartDraw + kBetween + kLeave;
}
// The step timing when not paused: the countdown's reload and the frame's
// count are left out when the countdown does not wrap.
void timing(u32 rec) {
  if (paused()) {
    gx::skips(kTiming);
    return;
  }
  if (((g::rd16(rec + SEQ_COUNTDOWN) - 1u) & 0x8000u) == 0) gx::skips(5);
  step_timing(rec);
}

void run_facing_blend(const facing_blend& fb) {
  gx::frame fr(fb.facing ? 80 : 64, fb.facing ? 72 : 56);
  const u32 sp = fr.sp(), d = sp + 24;
  const u32 rec = g::r(g::A0);
  g::r(fb.facing ? g::T1 : g::T4, rec);
  g::charge(kHead + (fb.matrix_words != 0 ? fb.range - blend_steps(fb) : 0));
  auto leave = [&] {
    g::pc(fb.epilogue);
    g::charge(2);  // the return is charged with the call
    fr.pop();
    g::ret();
  };
  const u32 seq = g::rd32(rec + SEQ_TABLE);
  const s16 f0 = g::rds16(rec + SEQ_FRAME);
  g::charge(kStartTest);
  if (f0 < step_start(seq, 0)) {
    g::charge(kBeforeStart);
    if (!paused()) g::wr16(rec + SEQ_FRAME, u16(f0 + 1));
    // Every step after the start test.
    gx::skips(blend_steps(fb) - kHead - kStartTest - kBeforeStart - kLeave);
    return leave();
  }
  gx::skips(kBeforeStart);
  if (fb.facing)
    facing_matrix(rec, d, sp + 48, {kFacing2Consts, kFacing2Consts + 4, kFacing2Consts + 8, kFacing2Consts + 12});
  else
    copy_view_matrix(d);
  // Every element scaled by the scale word times the constant.
  const g::fs s = g::fs::cvt(g::rds32(rec + SEQ_PARAM)) * g::rdf(fb.scale);
  g::charge(kScale);
  // The nine elements are written out one after the other.
  for (u32 k = 0; k < 9; ++k) {
    g::wr16(d + 2 * k, u16(g::fs::trunc(g::fs::cvt(g::rds16(d + 2 * k)) * s)));
    g::charge(kElement);
  }
  g::charge(kSearchHead);
  for (s32 n = 0;; ++n) {
    g::charge(kModelTest);
    if (step_model(seq, n) < 0) {
      mark_release(rec);
      g::charge(kEnd);
      gx::skips(kPass - kModelTest + kStartDraw + kBetween);  // the pass's rest, both draws
      return leave();
    }
    const s16 f = g::rds16(rec + SEQ_FRAME);
    const s16 s0 = step_start(seq, n);
    g::charge(kStartFrameTest);
    if (s0 == f) {
      gx::skips(kPass - kModelTest - kStartFrameTest + kEnd + kBetween);  // the pass's rest, the end, the blend
      g::charge(2);
      timing(rec);
      if (!gx::call3(kModelPacket, fb.start_at, u32(s32(step_model(seq, n))), rec + SEQ_POS, rec + SEQ_MATRIX)) return;
      return leave();
    }
    const s16 s1 = step_start(seq, n + 1);
    g::charge(kNextTest);
    if (s0 < f && f < s1) {
      gx::skips(kPassBack + kEnd + kStartDraw);  // the branch back, the end, the start frame's draw
      g::fs t = g::fs::cvt(s32(f) - s32(s0)) * g::rdf(fb.weight);
      t = t / g::fs::cvt(s32(s1) - s32(s0));
      const s32 w = g::fs::trunc(t);
      g::charge(kWeight);
      timing(rec);
      g::charge(kDrawTest);
      if (step_model(seq, n + 1) < 0) {
        gx::skips(kBlend);
        if (!gx::call3(kModelPacket, fb.single_at, u32(s32(step_model(seq, n))), rec + SEQ_POS, d)) return;
      } else {
        gx::skips(kSingle);
        g::wr32(sp + 16, u32(s32(s16(w))));
        g::charge(2);
        if (!gx::call4(kBlendPacket, fb.blend_at, u32(s32(step_model(seq, n + 1))), u32(s32(step_model(seq, n))),
                       rec + SEQ_POS, d))
          return;
      }
      return leave();
    }
    gx::loop_pass(kPassBack, kPass);
  }
}

}  // namespace
}  // namespace sequence_handlers

using namespace sequence_handlers;

// Blending handler with the view matrix: a0 = record.
GUEST_ROUTINE(800886E8, 80088A50) {
  run_facing_blend(
      {false, kBlendScaleConst, kBlendWeightConst, 0x8008873Cu, 0x8008896Cu, 0x80088A28u, 0x80088A44u, 219, 18});
}

// Blending handler with the viewer-facing matrix: a0 = record.
GUEST_ROUTINE(80088A54, 80089008) {
  run_facing_blend(
      {true, kBlend2ScaleConst, kBlend2WeightConst, 0x80088D18u, 0x80088F24u, 0x80088FE0u, 0x80088FFCu, 366, 0});
}
