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

// The twins' layouts: the first one's addresses below, the second one's
// steps 1-5 `head` bytes further on and its steps 7-11 `tail` bytes further
// on (it has no skip test).
struct player_offset {
  bool third_frame;  // skips the frames that leave 2 when divided by 3
  s32 divisor;
  u32 head, tail;
};

// The model-sequence walk from the first entry (a0 = E + 4 at its top):
// the entry whose start frame is at or below the sequence frame and whose
// successor's is above it, or -1 at an entry with a negative model. A
// sequence frame below an entry's start (the branch-likely at 0x8008720C,
// its slot a0 += 4 then run) moves on to the next entry without the second
// test. Each branch back is a tick point.
s32 walk(u32 rec, u32 seq, u32 h) {
  for (s32 n = 0;; ++n) {
    if (step_model(seq, n) < 0) {
      gx::loop_stretch(0x800871F4u + h, 0x800871FCu + h);  // the model's test, back to the end of the list
      gx::skips(0x80087200u + h, 0x80087228u + h);         // the rest of the pass
      return -1;
    }
    const s16 f = g::rds16(rec + SEQ_FRAME);
    if (f < step_start(seq, n)) {
      gx::stretch(0x800871F4u + h, 0x80087210u + h);       // the branch-likely taken, its slot run
      gx::loop_stretch(0x80087224u + h, 0x80087228u + h);  // E += 4 in the branch back's slot
      continue;
    }
    // The branch-likely not taken (its slot annulled), the next entry's start.
    gx::stretch(0x800871F4u + h, 0x8008720Cu + h);
    if (f < step_start(seq, n + 1)) {
      gx::stretch(0x80087214u + h, 0x80087220u + h);
      gx::skips(0x80087210u + h, 0x80087210u + h);  // the annulled slot
      gx::skips(0x80087224u + h, 0x80087228u + h);  // the branch back
      return n;
    }
    gx::loop_stretch(0x80087214u + h, 0x80087228u + h);
  }
}

void run_player_offset(const player_offset& po) {
  const u32 h = po.head, t = po.tail;
  gx::frame fr(88, 80);
  fr.keep(g::S1, 76);
  fr.keep(g::S0, 72);
  const u32 sp = fr.sp();
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  gx::stretch(0x800871A0u + h, 0x800871B0u + h);  // the prologue
  auto leave = [&] {
    g::pc(0x8008740Cu + t);
    fr.restore(g::S1, 76);
    fr.restore(g::S0, 72);
    fr.pop();
    gx::exit_stretch(0x8008740Cu + t, 0x80087420u + t);  // the epilogue
    g::ret();
  };
  // The steps after the step search: the count, the skip test, the vector
  // and the draw.
  auto skip_drawing = [&] {
    gx::skips(0x8008722Cu + h, 0x80087240u + h);
    if (po.third_frame) gx::skips(0x80087244u, 0x80087284u);
    gx::skips(0x80087288u + t, 0x80087408u + t);
  };
  const u32 seq = g::rd32(rec + SEQ_TABLE);
  const s16 c = g::rds16(rec + SEQ_FRAME);
  if (c < step_start(seq, 0)) {
    // The start test's branch-likely not taken (its slot annulled); the
    // pause test, and the count stored in the delay slot of the branch to
    // the epilogue when not paused.
    gx::stretch(0x800871B4u + h, 0x800871C8u + h);
    if (!paused()) {
      g::wr16(rec + SEQ_FRAME, u16(c + 1));
      gx::stretch(0x800871D0u + h, 0x800871E0u + h);
    } else {
      gx::stretch(0x800871D0u + h, 0x800871D8u + h);
      gx::skips(0x800871DCu + h, 0x800871E0u + h);  // the count
    }
    gx::skips(0x800871CCu + h, 0x800871CCu + h);  // the annulled slot
    gx::skips(0x800871E4u + h, 0x80087228u + h);  // the release mark and the step search
    skip_drawing();
    return leave();
  }
  gx::stretch(0x800871B4u + h, 0x800871CCu + h);  // the branch-likely taken, a0 = E + 4 in its slot
  const s32 n = walk(rec, seq, h);
  if (n < 0) {
    mark_release(rec);
    gx::stretch(0x800871E4u + h, 0x800871F0u + h);  // the release mark, the branch to the epilogue
    gx::skips(0x800871D0u + h, 0x800871E0u + h);    // the waiting frame's count
    skip_drawing();
    return leave();
  }
  gx::skips(0x800871D0u + h, 0x800871F0u + h);  // the waiting frame's count, the release mark
  const u32 e = seq + 4u * u32(n);
  g::r(g::S1, e);
  // The count: the pause test, the increment when not paused.
  if (!paused()) {
    count_frame(rec);
    gx::stretch(0x8008722Cu + h, 0x80087240u + h);
  } else {
    gx::stretch(0x8008722Cu + h, 0x80087234u + h);
    gx::skips(0x80087238u + h, 0x80087240u + h);  // the increment
  }
  if (po.third_frame) {
    const s32 gf = s16(g::rd16(rec + SEQ_FRAME));
    g::mult(u32(gf), 0x55555556u);
    const s32 q = s32(g::hi()) - (gf >> 31);
    const s16 r = s16(gf - 3 * q);
    gx::stretch(0x80087244u, 0x80087284u, {.multiplies = 1});  // the skip test
    if (r == 2) {
      gx::skips(0x80087288u, 0x80087408u);  // the vector and the draw
      return leave();
    }
  }
  g::r(g::A2, u32(po.divisor));
  // The scaled vector: (w x h) / 70 / divisor, each quotient truncated.
  const u32 pr = player_record::record(g::rd32(player_record::kLocalIndex));
  gx::stretch(0x80087288u + t, 0x800872B0u + t);  // the player record
  for (u32 j = 0; j < 3; ++j) {
    const s32 hh = g::rds16(pr + PR_SHAKE_FRAMES);
    // The product is a MULT, its cycles charged with the component's stretch.
    const s32 p = s32(u32(g::rds32(pr + PR_SHAKE_OFFSET + 4 * j)) * u32(hh));
    gx::host_multiplies(1);
    const u32 div_at = 0x800872E0u + 84 * j + t;
    g::pc(div_at - 28);
    g::mult(u32(p), 0xEA0EA0EBu);
    const s32 t0 = s32(g::hi());
    const s32 q = (s32(u32(p) + u32(t0)) >> 6) - (p >> 31);
    // The divisor is neither 0 nor -1: the checks branch over both breaks.
    g::pc(div_at);
    g::div(u32(q), u32(po.divisor));
    const s32 v = s32(g::lo());
    g::wr32(sp + 48 + 4 * j, u32(v));
    // The component's words up to the divide's first check (component 0
    // also builds the magic multiplier), the check on -1, the quotient and
    // its store.
    gx::stretch(j == 0 ? 0x800872B4u + t : div_at - 36, div_at + 8, {.multiplies = 2, .divides = 1});
    gx::stretch(div_at + 16, div_at + 24);
    gx::stretch(div_at + 40, div_at + 44);
    gx::skips(div_at + 12, div_at + 12);  // BREAK 7
    gx::skips(div_at + 28, div_at + 36);  // the dividend's test and BREAK 6
  }
  g::r(g::A0, kCameraMatrix);
  g::r(g::A1, sp + 48);
  g::r(g::A2, sp + 32);  // in the call's delay slot
  gx::stretch(0x800873B8u + t, 0x800873BCu + t);
  if (!g::call(kRowTimes, 0x800873C0u + t)) return;
  g::pc(0x800873C8u + t);
  const s32 model = g::rds16(e + 2);
  const u32 x = g::rd32(rec + SEQ_POS), y = g::rd32(rec + SEQ_POS + 4);
  const u32 t0 = g::rd32(sp + 32), t1 = g::rd32(sp + 36);
  g::wr32(sp + 16, u32(s32(g::rds16(rec + SEQ_MATRIX))));
  g::wr32(sp + 20, u32(s32(g::rds16(rec + SEQ_MATRIX + 2))));
  g::wr32(sp + 24, u32(s32(g::rds16(rec + SEQ_MATRIX + 4))));
  g::wr32(sp + 28, u32(s32(g::rds16(rec + (SEQ_PARAM + 2)))));
  g::r(g::A0, u32(model));
  g::r(g::A1, t0 + x);
  g::r(g::A2, t1 + y);  // in the call's delay slot
  g::r(g::A3, g::rd32(rec + SEQ_POS + 8));
  gx::stretch(0x800873C8u + t, 0x80087400u + t);  // the draw's arguments
  if (!g::call(kModelDrawPrefixed, 0x80087404u + t)) return;
  leave();
}

}  // namespace
}  // namespace drawn_records

using namespace drawn_records;

// Player-offset draw that skips every third frame: a0 = record.
GUEST_ROUTINE(800871A0, 80087420) { run_player_offset({.third_frame = true, .divisor = 128, .head = 0, .tail = 0}); }

// Player-offset draw on every frame: a0 = record.
GUEST_ROUTINE(8008754C, 80087788) {
  run_player_offset({.third_frame = false, .divisor = 64, .head = 0x3AC, .tail = 0x368});
}
