// Drifting model-sequence handlers: the sequence frame advances through a
// drift countdown and a step countdown, the record is carried by its parent
// while it has one and drawn, then drifts: velocity / drift period is added
// to its offset and position, and the velocity is scaled by the drift
// factor whenever the drift countdown runs out.
#include "guest/sequence_handlers/sequence_handlers.h"

namespace sequence_handlers {
namespace {

struct drifting {
  bool fixed;    // draws with the fixed matrix times the view matrix
  u32 scale;     // element scale of the carried position
  u32 draw_at;   // jal of the draw
  u32 div_at;    // the first pair's divide
  int flag_reg;  // the period flag's register
};

// The words of the stretches the two handlers lay out alike (the prologue,
// the product and the epilogue differ). Inside a stretch the description
// gives the addresses of the search's two branches, of the divisions and
// their breaks and of the release; the split of the start test, the
// countdowns and the parent test between their steps is an estimate, the
// parent stretch's 5 words past what its tests and the detach charge
// standing on the carried way (its way over the release into the carry).
constexpr int kStart = 12, kPass = 14, kCountdowns = 22, kParentStretch = 56, kRelease = 4, kDetach = 3,
              kParentTests = 3 + 13 + 6 + 6 + 16, kCarried = kParentStretch - kRelease - kDetach - kParentTests,
              kCarry = 32 + 31 + 31, kDraw = 8, kDrift = 6 * 16 + 1, kScaling = 15;

// The step search from step 0 (pass at 0x80089050 / 0x8008958C): the model
// test (3 words), the branch-likely compare of F with the step's own start
// (4, its annulled slot left out on every pass), the test of the next
// step's start (4), the branch back (2). -1 when a step with a negative
// model number comes first.
s32 search_steps(u32 rec, u32 seq) {
  for (s32 n = 0;; ++n) {
    g::charge(3);
    if (step_model(seq, n) < 0) {
      gx::skips(kPass - 3);  // the rest of the pass
      return -1;
    }
    const s16 f = g::rds16(rec + SEQ_FRAME);
    (void)step_start(seq, n);
    g::charge(4);
    gx::skips(1);  // the compare's annulled slot
    g::charge(4);
    const bool found = f < step_start(seq, n + 1);
    if (found) gx::skips(2);  // the branch back
    gx::pass_end(!found, found ? 0 : 2, kPass);
    if (found) return n;
  }
}

// One pair of the drift: the period and the velocity loaded (2 words), the
// checked divide, the target loaded, added and stored (3).
s32 drift_quotient(u32 rec, u32 i, u32 div_at) {
  const s32 v = g::rds32(rec + DRAWN_VELOCITY + 4 * i);
  const s32 d = g::rds16(rec + DRAWN_DRIFT_PERIOD);
  g::charge(2);
  const s32 q = div_with_checks(v, d, div_at);
  g::charge(3);
  return q;
}

void run_drifting(const drifting& dr) {
  gx::frame fr(dr.fixed ? 64 : 40, dr.fixed ? 60 : 32);
  const int product = dr.fixed ? 5 : 0;
  const u32 base = dr.fixed ? 48 : 24;
  fr.keep(g::S0, base);
  fr.keep(g::S1, base + 4);
  if (dr.fixed) fr.keep(g::S2, base + 8);
  const u32 sp = fr.sp();
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(dr.fixed ? 6 : 5);
  auto leave = [&] {
    g::pc(dr.draw_at + 0x1D4);
    fr.restore(g::S0, base);
    fr.restore(g::S1, base + 4);
    if (dr.fixed) fr.restore(g::S2, base + 8);
    g::charge(dr.fixed ? 5 : 4);  // the return is charged with the call
    fr.pop();
    g::ret();
  };
  const s16 f = g::rds16(rec + SEQ_FRAME);
  const u32 seq = g::rd32(rec + SEQ_TABLE);
  g::charge(6);  // up to the start test's branch
  if (f < step_start(seq, 0)) {
    // The first handler's branch is a branch-likely: its slot runs only on
    // the way on.
    if (dr.fixed) {
      g::charge(1);
    } else {
      gx::skips(1);  // the annulled slot
    }
    g::charge(kStart - 7);
    if (!paused()) g::wr16(rec + SEQ_FRAME, u16(f + 1));
    // the product, the search, the countdowns, the parent, the carry, the draw, the drift, the scaling
    gx::skips(product + kPass + kCountdowns + kParentStretch + kCarry + kDraw + kDrift + kScaling);
    return leave();
  }
  g::charge(1);           // the branch's slot
  gx::skips(kStart - 7);  // the waiting frame's count
  if (dr.fixed && !gx::call3(kMatrixProduct, 0x80089580u, kViewMatrix, kFixedMatrix, sp + 16)) return;
  const s32 n = search_steps(rec, seq);
  if (n < 0) {
    mark_release(rec);
    g::charge(kRelease);
    // the countdowns, the parent (but for the release), the carry, the draw, the drift, the scaling
    gx::skips(kCountdowns + kParentStretch - kRelease + kCarry + kDraw + kDrift + kScaling);
    return leave();
  }
  // The countdowns. The first handler clears its period flag; the second
  // keeps what its register held on entry.
  if (!dr.fixed) g::r(dr.flag_reg, 0);
  g::charge(3);
  if (paused()) {
    gx::skips(kCountdowns - 3);  // the countdowns
  } else {
    const u16 c = u16(g::rd16(rec + DRAWN_DRIFT_COUNT) - 1);
    g::wr16(rec + DRAWN_DRIFT_COUNT, c);
    g::charge(6);
    if (s16(c) <= 0) {
      g::wr16(rec + DRAWN_DRIFT_COUNT, g::rd16(rec + DRAWN_DRIFT_PERIOD));
      const u16 dc = u16(g::rd16(rec + SEQ_COUNTDOWN) - 1);
      g::wr16(rec + SEQ_COUNTDOWN, dc);
      g::r(dr.flag_reg, 1);
      g::charge(8);
      if (s16(dc) < 0) {
        g::wr16(rec + SEQ_COUNTDOWN, g::rd16(rec + SEQ_PERIOD));
        count_frame(rec);
        g::charge(5);
      } else {
        gx::skips(5);  // the step countdown's reload
      }
    } else {
      gx::skips(8 + 5);  // the drift countdown's reload and the step countdown
    }
  }
  parent_frame pf{};
  const parent_state ps = test_parent(rec, &pf);
  gx::skips(kRelease);  // the release of the search
  if (ps == PARENT_LOST) {
    g::wr16(rec + SEQ_PARENT, 0xFFFFu);
    g::charge(kDetach);
    gx::skips(kCarried + kCarry);  // the carried way
  } else if (ps == PARENT_OK) {
    gx::skips(kDetach);  // the detach
    g::charge(kCarried);
    carry_position(rec, pf.matrix, pf.position, g::rdf(dr.scale));
  } else {
    gx::skips(kDetach + kCarried + kCarry);  // the detach and the carried way
  }
  // The draw: three words of arguments before the jal, the fourth in its
  // slot; then the pause test.
  g::r(g::A0, u32(s32(step_model(seq, n))));
  g::r(g::A1, rec + SEQ_POS);
  g::r(g::A2, dr.fixed ? sp + 16 : kViewMatrix);
  g::r(g::A3, u32(s32(g::rds16(rec + (SEQ_PARAM + 2)))));
  g::charge(3);
  if (!g::call(kModelPacketParam, dr.draw_at)) return;
  g::pc(dr.draw_at + 8);
  g::charge(kDraw - 5);
  if (paused()) {
    gx::skips(kDrift + kScaling);  // the drift and the scaling
    return leave();
  }
  // Drift: velocity / period onto the offset, then onto the position.
  static constexpr u32 kTargets[6] = {SEQ_OFFSET, SEQ_OFFSET + 4, SEQ_OFFSET + 8, SEQ_POS, SEQ_POS + 4, SEQ_POS + 8};
  for (u32 k = 0; k < 6; ++k) {
    const s32 q = drift_quotient(rec, k % 3, dr.div_at + 64 * k);
    g::wr32(rec + kTargets[k], g::rd32(rec + kTargets[k]) + u32(q));
  }
  g::charge(1);  // the branch on the period flag, the last store in its slot
  if (g::r(dr.flag_reg) != 0) {
    for (u32 i = 0; i < 3; ++i) {
      const s32 v = g::rds32(rec + DRAWN_VELOCITY + 4 * i);
      g::wr32(rec + DRAWN_VELOCITY + 4 * i, u32(mul32(v, g::rds16(rec + DRAWN_DRIFT_FACTOR)) >> 14));
    }
    g::charge(kScaling);
  } else {
    gx::skips(kScaling);  // the scaling
  }
  leave();
}

}  // namespace
}  // namespace sequence_handlers

using namespace sequence_handlers;

// Drifting sequence drawn with the view matrix: a0 = record.
GUEST_ROUTINE(8008900C, 8008952C) {
  run_drifting(
      {.fixed = false, .scale = kDriftScale, .draw_at = 0x80089344u, .div_at = 0x80089360u, .flag_reg = g::S1});
}

// Drifting sequence drawn with the fixed matrix times the view matrix.
GUEST_ROUTINE(80089530, 80089A6C) {
  run_drifting(
      {.fixed = true, .scale = kDriftFixedScale, .draw_at = 0x80089880u, .div_at = 0x8008989Cu, .flag_reg = g::S2});
}
