// A record that falls under gravity, tumbles, bounces on its floor height,
// spawns records of a given kind at a fixed period, blinks in its last
// frames and ends itself when its frame count runs out.
#include "guest/spawning_attachments/spawning_attachments.h"
#include "guest/program_addresses.h"
#include "guest/divide_checks.h"

using namespace spawning_attachments;

namespace {

constexpr u32 kDrag = 0x802C0A10u;  // float: horizontal drag factor
using prog::kViewSequence;
constexpr u32 kFrame = 56;
// Words of the steps, an estimate (the description gives only the range):
// the entry 8, the count 6 and the release 4, the motion 29, the drag 15,
// the floor test 4 and the bounce 39, the spawn's test 4, its remainder 16
// (the operands 3, the divide with its checks 11, the test 2) and the spawn
// 47 (the new record's set-up 11, its fields 30), the draw's tests 10 (the
// model's test 4) and the draw 16 (the angles' stores 7), the exit 5. The
// estimates hold their share of the 12 words of the 203 no step names, in
// proportion to their words (the entry's pause test 1, the motion 2, the
// drag 1, the bounce 2, the operands 1, the spawn 3, the model's test 1, the
// draw's stores 1). The steps lie in that order, their places and calls
// where those words lay them.
constexpr int kBounce = 39, kRemainder = 3 + gx::kCheckedQuotientWords + 2, kSpawn = 47;
constexpr int kMoved = 29 + 15 + 4 + kBounce + 4 + kRemainder + kSpawn;
constexpr int kDraw = 16, kDrawTests = 4 + 3 + 3 + kDraw;

s32 rd(u32 a) { return g::rds32(a); }
void wr(u32 a, s32 v) { g::wr32(a, u32(v)); }
s32 half_toward_zero(s32 v) { return s32(u32(v) + (u32(v) >> 31)) >> 1; }

// Spawns one record of the kind at `kind` at this record's position. False
// while an unwind passes.
bool spawn(u32 rec) {
  if (!g::call(kAlloc, 0x8006A29Cu)) return false;
  g::pc(0x8006A2A4u);
  const s32 n = g::rs(g::V0);
  g::charge(2);
  if (!object_pool::in_pool(n)) {  // a full pool (or an answer outside it)
    gx::skips(11 + 30 + 2);        // the new record's fields
    return true;
  }
  const u32 rn = record(n);
  g::charge(11);
  g::wr16(rn + REC_INDEX, u16(n));
  g::wr16(rn + REC_FLAGS, RECF_DEFERRED);
  g::wr16(rn + REC_KIND, KIND_TYPED);
  for (u32 i = 0; i < 4; ++i) g::wr16(rn + REC_WORK + 2 * i, 0);
  g::wr16(rn + SEQ_FRAME, 0);
  g::wr32(rn + SEQ_PARAM, g::rd32(rec + SEQ_PARAM));
  g::wr16(rn + SEQ_PARENT, 0xFFFF);
  for (u32 i = 0; i < 3; ++i) g::wr32(rn + SEQ_POS + 4 * i, g::rd32(rec + SEQ_POS + 4 * i));
  const u32 e = kKindTable + 8 * g::rd32(rec + EMITTED_TRAIL);
  g::wr32(rn + SEQ_TABLE, g::rd32(e));
  const u32 h = g::rd32(e + 4);
  g::wr32(rn + REC_HANDLER, h);
  g::charge(30);
  if (h == 0) {
    g::wr32(rn + REC_HANDLER, kViewSequence);
    g::charge(2);
  } else {
    gx::skips(2);  // the default handler
  }
  return true;
}

// One frame of movement, the bounce and the spawn; false while an unwind
// passes, *ended when the count ran out.
bool step(u32 rec, bool* ended) {
  g::pc(0x8006A0C8u);
  const u16 n = u16(g::rd16(rec + SEQ_FRAME) - 1u);
  g::wr16(rec + SEQ_FRAME, n);
  g::charge(6);
  if (n & 0x8000u) {
    g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
    g::charge(4);
    gx::skips(kMoved + kDrawTests);  // the frame's motion, spawn and draw
    *ended = true;
    return true;
  }
  gx::skips(4);  // the release
  g::pc(0x8006A0F0u);
  for (u32 i = 0; i < 3; ++i)
    g::wr16(rec + EMITTED_TUMBLE + 2 * i,
            u16(g::rd16(rec + EMITTED_TUMBLE + 2 * i) + g::rd16(rec + EMITTED_SPIN + 2 * i)));
  for (u32 i = 0; i < 3; ++i)
    g::wr32(rec + SEQ_POS + 4 * i, g::rd32(rec + SEQ_POS + 4 * i) + g::rd32(rec + EMITTED_VEL + 4 * i));
  g::wr32(rec + EMITTED_VEL + 4, g::rd32(rec + EMITTED_VEL + 4) - g::rd32(rec + EMITTED_GRAVITY));
  g::charge(29);
  g::pc(0x8006A164u);
  wr(rec + EMITTED_VEL, fs::trunc(fs::cvt(rd(rec + EMITTED_VEL)) * g::rdf(kDrag)));
  wr(rec + EMITTED_VEL + 8, fs::trunc(fs::cvt(rd(rec + EMITTED_VEL + 8)) * g::rdf(kDrag)));
  g::charge(15);

  g::pc(0x8006A1A0u);
  g::charge(4);
  if (!(rd(rec + EMITTED_FLOOR) < rd(rec + SEQ_POS + 4))) {
    // The bounce: a quarter of the vertical speed back up, half the
    // horizontal speed and spin, on the floor, turned a quarter.
    s32 v = s32(0u - g::rd32(rec + EMITTED_VEL + 4));
    if (v < 0) {
      v = s32(u32(v) + 3u);
      g::charge(1);
    } else {
      gx::skips(1);  // the raise of a negative speed
    }
    wr(rec + EMITTED_VEL + 4, v >> 2);
    wr(rec + EMITTED_VEL, half_toward_zero(rd(rec + EMITTED_VEL)));
    wr(rec + EMITTED_VEL + 8, half_toward_zero(rd(rec + EMITTED_VEL + 8)));
    for (u32 i = 0; i < 3; ++i)
      g::wr16(rec + EMITTED_SPIN + 2 * i, u16(half_toward_zero(g::rds16(rec + EMITTED_SPIN + 2 * i))));
    g::wr32(rec + SEQ_POS + 4, g::rd32(rec + EMITTED_FLOOR));
    g::wr16(rec + EMITTED_TUMBLE + 4, 0x4000);
    g::charge(38);
  } else {
    gx::skips(kBounce);
  }

  g::pc(0x8006A24Cu);
  g::charge(4);
  if (g::rd32(rec + EMITTED_TRAIL) - 1u < 461u) {
    const s32 count = g::rds16(rec + SEQ_FRAME);
    const s32 period = g::rds16(rec + EMITTED_LIFE);
    g::charge(3);  // the operands
    gx::checked_quotient(u32(count), period, 0x8006A268u, 36, 0x8006A284u);
    g::charge(2);
    if (g::hi() == 0) return spawn(rec);
    gx::skips(kSpawn);
  } else {
    gx::skips(kRemainder + kSpawn);
  }
  return true;
}

}  // namespace

// a0 = the record.
GUEST_ROUTINE(8006A0A8, 8006A3D0) {
  gx::frame fr(kFrame, 52);
  fr.keep(g::S0, 48);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(4);
  g::pc(0x8006A0B8u);
  g::charge(4);
  bool ended = false;
  if (g::rds16(kPause) == 0) {
    if (!step(rec, &ended)) return;
  } else {
    gx::skips(6 + 4 + kMoved);  // the frame's count, motion and spawn
  }
  if (!ended) {
    g::pc(0x8006A358u);
    g::charge(4);
    if (g::rds16(rec + EMITTED_MODEL) >= 128) {
      const s32 c = g::rds16(rec + SEQ_FRAME);
      g::charge(3);
      const bool shown = blink_shown(rec, c);
      if (!shown) gx::skips(kDraw);
      if (shown) {
        if (!gx::call1(kRotationSelect, 0x8006A384u, 1)) return;
        g::pc(0x8006A38Cu);
        g::wr32(fr.sp() + 16, u32(g::rds16(rec + EMITTED_TUMBLE)));
        g::wr32(fr.sp() + 20, u32(g::rds16(rec + EMITTED_TUMBLE + 2)));
        g::wr32(fr.sp() + 24, u32(g::rds16(rec + EMITTED_TUMBLE + 4)));
        g::charge(7);
        if (!gx::call4(kModelDraw, 0x8006A3B8u, u32(g::rds16(rec + EMITTED_MODEL)), g::rd32(rec + SEQ_POS),
                       g::rd32(rec + SEQ_POS + 4), g::rd32(rec + SEQ_POS + 8)))
          return;
      }
    } else {
      gx::skips(kDrawTests - 4);  // the blink tests and the draw
    }
  }
  g::pc(0x8006A3C0u);
  fr.restore(g::S0, 48);
  g::charge(3);
  fr.pop();
  g::ret();
}
