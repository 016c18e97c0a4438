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

void run_drifting(const drifting& dr) {
  gx::frame fr(dr.fixed ? 64 : 40, dr.fixed ? 60 : 32);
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
  g::charge(7);
  if (f < step_start(seq, 0)) {
    g::charge(5);
    if (!paused()) g::wr16(rec + SEQ_FRAME, u16(f + 1));
    return leave();
  }
  if (dr.fixed && !gx::call3(kMatrixProduct, 0x80089580u, kViewMatrix, kFixedMatrix, sp + 16)) return;
  const s32 n = find_step(rec, seq);
  if (n < 0) {
    mark_release(rec);
    g::charge(4);
    return leave();
  }
  // The countdowns. The first handler clears its period flag; the second
  // keeps what its register held on entry.
  if (!dr.fixed) g::r(dr.flag_reg, 0);
  g::charge(3);
  if (!paused()) {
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
      }
    }
  }
  parent_frame pf{};
  const parent_state ps = test_parent(rec, &pf);
  if (ps == PARENT_LOST) {
    g::wr16(rec + SEQ_PARENT, 0xFFFFu);
    g::charge(3);
  } else if (ps == PARENT_OK) {
    carry_position(rec, pf.matrix, pf.position, g::rdf(dr.scale));
  }
  g::charge(4);
  if (!gx::call4(kModelPacketParam, dr.draw_at, u32(s32(step_model(seq, n))), rec + SEQ_POS,
                 dr.fixed ? sp + 16 : kViewMatrix, u32(s32(g::rds16(rec + (SEQ_PARAM + 2))))))
    return;
  g::pc(dr.draw_at + 8);
  g::charge(3);
  if (paused()) return leave();
  // Drift: velocity / period onto the offset, then onto the position.
  static constexpr u32 kTargets[6] = {SEQ_OFFSET, SEQ_OFFSET + 4, SEQ_OFFSET + 8, SEQ_POS, SEQ_POS + 4, SEQ_POS + 8};
  for (u32 k = 0; k < 6; ++k) {
    const s32 v = g::rds32(rec + DRAWN_VELOCITY + 4 * (k % 3));
    const s32 q = div_with_checks(v, g::rds16(rec + DRAWN_DRIFT_PERIOD), dr.div_at + 64 * k);
    g::wr32(rec + kTargets[k], g::rd32(rec + kTargets[k]) + u32(q));
  }
  g::charge(1);
  if (g::r(dr.flag_reg) != 0) {
    for (u32 i = 0; i < 3; ++i) {
      const s32 v = g::rds32(rec + DRAWN_VELOCITY + 4 * i);
      g::wr32(rec + DRAWN_VELOCITY + 4 * i, u32(mul32(v, g::rds16(rec + DRAWN_DRIFT_FACTOR)) >> 14));
    }
    g::charge(15);
  }
  leave();
}

}  // namespace
}  // namespace sequence_handlers

using namespace sequence_handlers;

// Drifting sequence drawn with the view matrix: a0 = record.
GUEST_ROUTINE(8008900C, 8008952C) { run_drifting({false, kDriftScale, 0x80089344u, 0x80089360u, g::S1}); }

// Drifting sequence drawn with the fixed matrix times the view matrix.
GUEST_ROUTINE(80089530, 80089A6C) { run_drifting({true, kDriftFixedScale, 0x80089880u, 0x8008989Cu, g::S2}); }
