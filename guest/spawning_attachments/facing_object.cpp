// A record that shows a model turned the way the view faces (the view matrix
// with its first two rows scaled), changes its model by a table of start
// frames, sways along a sine, drifts, grows or shrinks, blinks in its last
// frames and ends itself when its life runs out.
#include "guest/spawning_attachments/spawning_attachments.h"

using namespace spawning_attachments;

namespace {

constexpr u32 kGrowth = 0x802C0A14u;  // float
constexpr u32 kFrame = 80, kMatrixSlot = 16, kPosSlot = 40;

s32 q14_floor(s32 a, s32 b) {
  gx::host_multiplies(1);  // a MULT each: its 3 cycles beyond the instruction charged here
  g::charge(3 * 1);
  return s32(u32(a) * u32(b)) >> 14;
}
s32 q14_toward_zero(s32 a, s32 b) {
  s32 p = s32(u32(a) * u32(b));
  gx::host_multiplies(1);  // a MULT each: its 3 cycles beyond the instruction charged here
  g::charge(3 * 1);
  if (p < 0) p = s32(u32(p) + 0x3FFFu);
  return p >> 14;
}
s32 start_of(u32 e) { return g::rds16(e); }
s32 model_of(u32 e) { return g::rds16(e + 2); }

// The draw of the current entry's model at the swayed position; `sp` is the
// routine's frame. False while an unwind passes.
bool draw(u32 rec, u32 sp, s32 model) {
  g::pc(0x8006A56Cu);
  const u32 num = u32(s32(g::rds16(rec + EMITTED_PHASE))) << 16;
  const u32 angle =
      u32(gx::div_checked(num, u32(s32(g::rds16(rec + EMITTED_PERIOD))), 0x8006A574u, 38, 0x8006A598u)) & 0xFFFFu;
  const s32 s = g::rds16(kSineTable + 2 * angle);
  g::wr32(sp + kPosSlot, u32(g::rds32(rec + SEQ_POS) + q14_toward_zero(s, g::rds32(rec + EMITTED_SWAY))));
  g::wr32(sp + kPosSlot + 4, g::rd32(rec + SEQ_POS + 4));
  g::wr32(sp + kPosSlot + 8, u32(g::rds32(rec + SEQ_POS + 8) + q14_toward_zero(s, g::rds32(rec + EMITTED_SWAY + 4))));
  g::charge(30);
  return gx::call3(kModelPacket, 0x8006A600u, u32(model), sp + kPosSlot, sp + kMatrixSlot);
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

  g::pc(0x8006A3E4u);
  const u32 table = g::rd32(rec + SEQ_TABLE);
  const s32 n = g::rds16(rec + SEQ_FRAME);
  g::charge(6);
  bool done = false;
  if (n < start_of(table)) {
    // Still in the delay before the first entry.
    g::charge(3);
    if (g::rds16(kPause) == 0) g::wr16(rec + SEQ_FRAME, u16(n + 1));
    done = true;
  }

  u32 current = 0;
  if (!done) {
    g::pc(0x8006A418u);
    const s32 s0 = s16(u16(u32(g::rds32(rec + EMITTED_SCALE_H) >> 8)));
    const s32 s1 = s16(u16(u32(g::rds32(rec + EMITTED_SCALE_V) >> 8)));
    for (u32 i = 0; i < 3; ++i) g::wr16(sp + kMatrixSlot + 2 * i, u16(q14_floor(s0, g::rds16(kViewMatrix + 2 * i))));
    for (u32 i = 3; i < 6; ++i) g::wr16(sp + kMatrixSlot + 2 * i, u16(q14_floor(s1, g::rds16(kViewMatrix + 2 * i))));
    for (u32 i = 6; i < 9; ++i) g::wr16(sp + kMatrixSlot + 2 * i, g::rd16(kViewMatrix + 2 * i));
    g::charge(50);

    // The entry whose range holds the frame count; at the end entry the
    // table starts over.
    g::pc(0x8006A4D0u);
    const s32 paused = g::rds16(kPause);
    u32 p = table;
    g::charge(3);
    for (;;) {
      g::pc(0x8006A4DCu);
      g::charge(3);
      if (model_of(p) < 0) {
        p = table;
        g::wr16(rec + SEQ_FRAME, 0);
        g::charge(5);
        if (0 < start_of(table)) {
          if (paused == 0) g::wr16(rec + SEQ_FRAME, 1);
          g::charge(2);
          done = true;
          break;
        }
      }
      g::charge(4);
      if (g::rds16(rec + SEQ_FRAME) < start_of(p)) {
        p += 4;
        g::loop(2);
        continue;
      }
      g::charge(4);
      if (g::rds16(rec + SEQ_FRAME) < start_of(p + 4)) {
        current = p;
        break;
      }
      p += 4;
      g::loop(2);
    }
  }

  if (!done) {
    g::pc(0x8006A540u);
    const s32 model = model_of(current);
    g::charge(3);
    if (model >= 0) {
      const s32 life = g::rds16(rec + EMITTED_LIFE);
      g::charge(6);
      if (g::rds16(rec + EMITTED_BLINK) < life || (life & 1)) {
        if (!draw(rec, sp, model)) return;
      }
    }
    g::pc(0x8006A608u);
    g::charge(3);
    if (g::rds16(kPause) == 0) {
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
      }
    }
  }

  g::pc(0x8006A6CCu);
  fr.restore(g::S0, 72);
  g::charge(3);
  fr.pop();
  g::ret();
}
