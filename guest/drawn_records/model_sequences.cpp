// Model-sequence handlers that count their sequence frame at the rate of
// their step period, draw the current step's model with the view matrix (or
// a fixed matrix times it) and are carried by a parent record while they
// have one.
#include "guest/drawn_records/drawn_records.h"

namespace drawn_records {
namespace {

struct model_sequence {
  bool fixed;   // draws with the fixed matrix times the view matrix
  u32 scale;    // element scale of the carried position
  u32 draw_at;  // the jal of the draw
};

// The split is an estimate: the words past those its steps charge (7, and 5
// for the twin with the fixed matrix) are charged at the draw.
void run_model_sequence(const model_sequence& ms) {
  const int missing = ms.fixed ? 5 : 7;
  const int kWait = 4, kProduct = ms.fixed ? 3 + 2 : 0, kPass = 10, kMark = 4, kStepAddress = 3, kTiming = 6 + 5,
            kParent = 3 + 13 + 6 + 6 + 16, kDetach = 3, kCarry = 32 + 31 + 31, kDraw = 4 + 4 + 2 + missing;
  gx::frame fr(ms.fixed ? 64 : 32, ms.fixed ? 56 : 24);
  const u32 rec = g::r(g::A0);
  if (ms.fixed) {
    fr.keep(g::S1, 52);
    fr.keep(g::S0, 48);
    g::r(g::S0, rec);
  } else {
    g::r(g::A3, rec);
  }
  const u32 sp = fr.sp();
  auto leave = [&] {
    g::pc(ms.draw_at + 8);
    if (ms.fixed) {
      fr.restore(g::S1, 52);
      fr.restore(g::S0, 48);
    }
    g::charge(ms.fixed ? 4 : 2);  // the return is charged with the call
    fr.pop();
    g::ret();
  };
  const s16 f = g::rds16(rec + SEQ_FRAME);
  const u32 seq = g::rd32(rec + SEQ_TABLE);
  g::charge(ms.fixed ? 12 : 9);
  if (f < step_start(seq, 0)) {
    g::charge(kWait);
    if (!paused()) g::wr16(rec + SEQ_FRAME, u16(f + 1));
    // the product, the search, the step's steps and the draw
    gx::skips(kProduct + kPass + kMark + kStepAddress + kTiming + kParent + kDetach + kCarry + kDraw);
    return leave();
  }
  gx::skips(kWait);  // the waiting frame's count
  if (ms.fixed && !gx::call3(kMatrixProduct, 0x80087E84u, kViewMatrix, kFixedMatrix, sp + 16)) return;
  const s32 n = find_step(rec, seq);
  if (n < 0) {
    mark_release(rec);
    g::charge(kMark);
    // the rest of the search's pass, the step's steps and the draw
    gx::skips(kPass - 3 + kStepAddress + kTiming + kParent + kDetach + kCarry + kDraw);
    return leave();
  }
  gx::skips(kPass - 9 + kMark);  // the search's branch back, the release mark
  g::r(ms.fixed ? g::S1 : g::A1, seq + 4u * u32(n));
  g::charge(kStepAddress);
  if (paused()) {
    gx::skips(kTiming);  // the step timing
  } else {
    if (!(u16(g::rd16(rec + SEQ_COUNTDOWN) - 1) & 0x8000u)) gx::skips(5);  // the countdown's reload
    step_timing(rec);
  }
  parent_frame pf{};
  const parent_state ps = test_parent(rec, &pf);
  if (ps == PARENT_LOST) {
    g::wr16(rec + SEQ_PARENT, 0xFFFFu);
    g::charge(kDetach);
    gx::skips(kCarry);  // the carried position
  } else if (ps == PARENT_OK) {
    gx::skips(kDetach);  // the detach
    carry_position(rec, pf.matrix, pf.position, g::rdf(ms.scale));
  } else {
    gx::skips(kDetach + kCarry);  // the detach and the carried position
  }
  const s32 model = step_model(seq, n);
  g::charge(4 + missing);
  if (!gx::call4(kModelPacketParam, ms.draw_at, u32(model), rec + SEQ_POS, ms.fixed ? sp + 16 : kViewMatrix,
                 u32(s32(g::rds16(rec + (SEQ_PARAM + 2))))))
    return;
  leave();
}

}  // namespace
}  // namespace drawn_records

using namespace drawn_records;

// Model sequence drawn with the view matrix: a0 = record.
GUEST_ROUTINE(8008778C, 80087AB4) { run_model_sequence({false, kViewSequenceScale, 0x80087AA0u}); }

// Model sequence drawn with the fixed matrix times the view matrix.
GUEST_ROUTINE(80087E34, 8008817C) { run_model_sequence({true, kFixedSequenceScale, 0x80088160u}); }
