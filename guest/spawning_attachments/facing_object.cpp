// A record that shows a model turned the way the view faces (the view matrix
// with its first two rows scaled), changes its model by a table of start
// frames, sways along a sine, drifts, grows or shrinks, blinks in its last
// frames and ends itself when its life runs out.
#include "guest/spawning_attachments/spawning_attachments.h"
#include "guest/divide_checks.h"

using namespace spawning_attachments;

namespace {

constexpr u32 kGrowth = 0x802C0A14u;  // float
constexpr u32 kFrame = 80, kMatrixSlot = 16, kPosSlot = 40;
// Words of the steps, an estimate (the description gives only the range):
// the entry 11, the delay's count 3, the matrix 45, the walk's set-up 3 and
// its pass 22, the draw's tests 9 and the draw 50 (the operands 2, the divide
// with its checks 11, the sway 30 and its two raises, the call 5), the pause test 3 and the
// motion 45 (move 12, scale 20, counters 10, release 3), the exit 5. The
// steps lie in that order, their places and calls where those words lay
// them.
constexpr int kMatrix = 45, kWalkPass = 22, kMotion = 12 + 20 + 10 + 3;
constexpr int kDraw = 2 + gx::kCheckedQuotientWords + 30 + 2 + 5;
constexpr int kAfterWalk = 3 + 3 + 3 + kDraw + 3 + kMotion;

s32 q14_floor(s32 a, s32 b) {
  gx::host_multiplies(1);  // a MULT each: its 3 cycles beyond the instruction charged here
  g::charge(3 * 1);
  return s32(u32(a) * u32(b)) >> 14;
}
s32 q14_toward_zero(s32 a, s32 b) {
  s32 p = s32(u32(a) * u32(b));
  gx::host_multiplies(1);  // a MULT each: its 3 cycles beyond the instruction charged here
  g::charge(3 * 1);
  if (p < 0) {
    p = s32(u32(p) + 0x3FFFu);
    g::charge(1);
  } else {
    gx::skips(1);  // the raise of a negative product
  }
  return p >> 14;
}
s32 start_of(u32 e) { return g::rds16(e); }
s32 model_of(u32 e) { return g::rds16(e + 2); }

// The draw of the current entry's model at the swayed position; `sp` is the
// routine's frame. False while an unwind passes.
bool draw(u32 rec, u32 sp, s32 model) {
  g::pc(0x8006A548u);
  const u32 num = u32(s32(g::rds16(rec + EMITTED_PHASE))) << 16;
  g::charge(2);  // the operands
  const u32 angle =
      u32(gx::checked_quotient(num, g::rds16(rec + EMITTED_PERIOD), 0x8006A550u, 36, 0x8006A574u)) & 0xFFFFu;
  const s32 s = g::rds16(kSineTable + 2 * angle);
  g::wr32(sp + kPosSlot, u32(g::rds32(rec + SEQ_POS) + q14_toward_zero(s, g::rds32(rec + EMITTED_SWAY))));
  g::wr32(sp + kPosSlot + 4, g::rd32(rec + SEQ_POS + 4));
  g::wr32(sp + kPosSlot + 8, u32(g::rds32(rec + SEQ_POS + 8) + q14_toward_zero(s, g::rds32(rec + EMITTED_SWAY + 4))));
  g::charge(30);
  return gx::call3(kModelPacket, 0x8006A608u, u32(model), sp + kPosSlot, sp + kMatrixSlot);
}

}  // namespace

// a0 = the record.
GUEST_ROUTINE(8006A3D4, 8006A6E0) {
  gx::frame fr(kFrame, 76);
  fr.keep(g::S0, 72);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  const u32 sp = fr.sp();
  g::charge(5);

  g::pc(0x8006A3E8u);
  const u32 table = g::rd32(rec + SEQ_TABLE);
  const s32 n = g::rds16(rec + SEQ_FRAME);
  g::charge(6);
  bool done = false;
  if (n < start_of(table)) {
    // Still in the delay before the first entry.
    g::charge(3);
    if (g::rds16(kPause) == 0) g::wr16(rec + SEQ_FRAME, u16(n + 1));
    done = true;
    gx::skips(kMatrix + 3 + kWalkPass + kAfterWalk);  // everything up to the exit
  } else {
    gx::skips(3);  // the delay's count
  }

  u32 current = 0;
  if (!done) {
    g::pc(0x8006A40Cu);
    const s32 s0 = s16(u16(u32(g::rds32(rec + EMITTED_SCALE_H) >> 8)));
    const s32 s1 = s16(u16(u32(g::rds32(rec + EMITTED_SCALE_V) >> 8)));
    for (u32 i = 0; i < 3; ++i) g::wr16(sp + kMatrixSlot + 2 * i, u16(q14_floor(s0, g::rds16(kViewMatrix + 2 * i))));
    for (u32 i = 3; i < 6; ++i) g::wr16(sp + kMatrixSlot + 2 * i, u16(q14_floor(s1, g::rds16(kViewMatrix + 2 * i))));
    for (u32 i = 6; i < 9; ++i) g::wr16(sp + kMatrixSlot + 2 * i, g::rd16(kViewMatrix + 2 * i));
    g::charge(kMatrix);

    // The entry whose range holds the frame count; at the end entry the
    // table starts over.
    g::pc(0x8006A4C0u);
    const s32 paused = g::rds16(kPause);
    u32 p = table;
    g::charge(3);
    // A pass: the end test 3, the start over 5 + 2, the start test 4 and
    // its step on 2, the next start's test 4 and its step on 2.
    for (;;) {
      g::pc(0x8006A4CCu);
      g::charge(3);
      if (model_of(p) < 0) {
        p = table;
        g::wr16(rec + SEQ_FRAME, 0);
        g::charge(5);
        if (0 < start_of(table)) {
          if (paused == 0) g::wr16(rec + SEQ_FRAME, 1);
          g::charge(2);
          done = true;
          gx::skips(4 + 2 + 4 + 2 + kAfterWalk);  // the rest of the pass, the draw and the motion
          break;
        }
        gx::skips(2);  // the return of a start over after a delay
      } else {
        gx::skips(5 + 2);  // the start over
      }
      g::charge(4);
      if (g::rds16(rec + SEQ_FRAME) < start_of(p)) {
        p += 4;
        gx::skips(4 + 2);  // the next start's test and its step on
        gx::loop_pass(2, kWalkPass);
        continue;
      }
      gx::skips(2);  // the step on before the entry's start
      g::charge(4);
      if (g::rds16(rec + SEQ_FRAME) < start_of(p + 4)) {
        current = p;
        gx::skips(2);  // the step on past the entry
        break;
      }
      p += 4;
      gx::loop_pass(2, kWalkPass);
    }
  }

  if (!done) {
    g::pc(0x8006A524u);
    const s32 model = model_of(current);
    g::charge(3);
    if (model >= 0) {
      const s32 life = g::rds16(rec + EMITTED_LIFE);
      g::charge(3);
      const bool shown = blink_shown(rec, life);
      if (shown) {
        if (!draw(rec, sp, model)) return;
      } else {
        gx::skips(kDraw);
      }
    } else {
      gx::skips(3 + 3 + kDraw);  // the blink tests and the draw
    }
    g::pc(0x8006A610u);
    g::charge(3);
    if (g::rds16(kPause) != 0) {
      gx::skips(kMotion);
    } else {
      for (u32 i = 0; i < 3; ++i)
        g::wr32(rec + SEQ_POS + 4 * i, g::rd32(rec + SEQ_POS + 4 * i) + g::rd32(rec + EMITTED_VEL + 4 * i));
      g::charge(12);
      const g::fs t0 = fs::cvt(g::rds32(rec + EMITTED_SCALE_V));
      g::wr32(rec + EMITTED_SCALE_V,
              u32(fs::trunc((t0 * fs::cvt(g::rds32(rec + EMITTED_FACTOR_V))) * g::rdf(kGrowth))));
      const g::fs t1 = fs::cvt(g::rds32(rec + EMITTED_SCALE_H));
      g::wr32(rec + EMITTED_SCALE_H,
              u32(fs::trunc((t1 * fs::cvt(g::rds32(rec + EMITTED_FACTOR_H))) * g::rdf(kGrowth))));
      g::charge(20);
      g::wr16(rec + SEQ_FRAME, u16(g::rd16(rec + SEQ_FRAME) + 1u));
      g::wr16(rec + EMITTED_PHASE, u16(g::rd16(rec + EMITTED_PHASE) + 1u));
      const u16 life = u16(g::rd16(rec + EMITTED_LIFE) - 1u);
      g::wr16(rec + EMITTED_LIFE, life);
      g::charge(10);
      if (life & 0x8000u) {
        g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
        g::charge(3);
      } else {
        gx::skips(3);  // the release
      }
    }
  }

  g::pc(0x8006A6D0u);
  fr.restore(g::S0, 72);
  g::charge(3);
  fr.pop();
  g::ret();
}
