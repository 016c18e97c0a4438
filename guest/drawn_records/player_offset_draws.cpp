// Sequence draws of the timed screen sequence's records: the model is drawn
// through the angle builder at the record's position moved by a vector of
// this cabinet's player record, scaled and turned through the matrix of the
// negated view angles. One of the pair skips every third frame.
#include "guest/drawn_records/drawn_records.h"
#include "guest/player_record.h"

namespace drawn_records {
namespace {

using player_record::PR_SHAKE_OFFSET;  // three s32: the vector
using player_record::PR_SHAKE_FRAMES;  // s16: its scale

struct player_offset {
  bool third_frame;  // skips the frames that leave 2 when divided by 3
  s32 divisor;
  u32 shift;  // of the shared steps from the vector on, against the first routine
};

void run_player_offset(const player_offset& po) {
  gx::frame fr(88, 80);
  fr.keep(g::S1, 76);
  fr.keep(g::S0, 72);
  const u32 sp = fr.sp();
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  auto leave = [&] {
    g::pc(0x8008740Cu + po.shift);
    fr.restore(g::S1, 76);
    fr.restore(g::S0, 72);
    g::charge(4);  // the return is charged with the call
    fr.pop();
    g::ret();
  };
  const u32 seq = g::rd32(rec + SEQ_TABLE);
  const s16 c = g::rds16(rec + SEQ_FRAME);
  g::charge(10);
  if (c < step_start(seq, 0)) {
    g::charge(4);
    if (!paused()) g::wr16(rec + SEQ_FRAME, u16(c + 1));
    return leave();
  }
  const s32 n = find_step(rec, seq);
  if (n < 0) {
    mark_release(rec);
    g::loop(4);  // the end-of-list code lies before the walk
    return leave();
  }
  const u32 e = seq + 4u * u32(n);
  g::r(g::S1, e);
  g::charge(3);
  if (!paused()) {
    count_frame(rec);
    g::charge(3);
  }
  if (po.third_frame) {
    const s32 gf = s16(g::rd16(rec + SEQ_FRAME));
    g::pc(0x80087254u);
    g::mult(u32(gf), 0x55555556u);
    const s32 q = s32(g::hi()) - (gf >> 31);
    const s16 r = s16(gf - 3 * q);
    g::charge(17);
    if (r == 2) return leave();
  }
  g::r(g::A2, u32(po.divisor));
  // The scaled vector: (w x h) / 70 / divisor, each quotient truncated.
  const u32 pr = player_record::record(g::rd32(player_record::kLocalIndex));
  g::charge(10 + 2);
  for (u32 j = 0; j < 3; ++j) {
    const s32 h = g::rds16(pr + PR_SHAKE_FRAMES);
    const s32 p = mul32(g::rds32(pr + PR_SHAKE_OFFSET + 4 * j), h);
    const u32 div_at = 0x800872E0u + 84 * j + po.shift;
    g::pc(div_at - 28);
    g::mult(u32(p), 0xEA0EA0EBu);
    const s32 t0 = s32(g::hi());
    const s32 q = (s32(u32(p) + u32(t0)) >> 6) - (p >> 31);
    g::charge(9);
    const s32 v = div_with_checks(q, po.divisor, div_at);
    g::wr32(sp + 48 + 4 * j, u32(v));
    g::charge(2);
  }
  if (!gx::call3(kRowTimes, 0x800873C0u + po.shift, kCameraMatrix, sp + 48, sp + 32)) return;
  g::pc(0x800873C8u + po.shift);
  const s32 model = g::rds16(e + 2);
  const u32 x = g::rd32(rec + SEQ_POS), y = g::rd32(rec + SEQ_POS + 4);
  const u32 t0 = g::rd32(sp + 32), t1 = g::rd32(sp + 36);
  g::wr32(sp + 16, u32(s32(g::rds16(rec + SEQ_MATRIX))));
  g::wr32(sp + 20, u32(s32(g::rds16(rec + SEQ_MATRIX + 2))));
  g::wr32(sp + 24, u32(s32(g::rds16(rec + SEQ_MATRIX + 4))));
  g::wr32(sp + 28, u32(s32(g::rds16(rec + (SEQ_PARAM + 2)))));
  g::charge(12);
  if (!gx::call4(kModelDrawPrefixed, 0x80087404u + po.shift, u32(model), t0 + x, t1 + y, g::rd32(rec + SEQ_POS + 8)))
    return;
  leave();
}

}  // namespace
}  // namespace drawn_records

using namespace drawn_records;

// Player-offset draw that skips every third frame: a0 = record.
GUEST_ROUTINE(800871A0, 80087420) { run_player_offset({true, 128, 0}); }

// Player-offset draw on every frame: a0 = record.
GUEST_ROUTINE(8008754C, 80087788) { run_player_offset({false, 64, 0x368}); }
