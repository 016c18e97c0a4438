// Per-frame draws of drawn records that play a model sequence: each call
// counts the sequence frame on (unless paused), draws the current step's
// model through one of the packet builders and releases the record at the
// terminating step. Variants drift, turn with the view, draw every third
// frame, count the model number up or blend two models; beside them the
// spawn routine that starts one of four effect records.
#include "guest/drawn_records/drawn_records.h"

namespace drawn_records {
namespace {

// The waiting block before step 0's start: the pause's test 2 (with its
// `share` of the caller's words no step names) and, unless paused, the
// frame's store 2 of the frame `f` read.
void count_waiting(u32 rec, s16 f, int share) {
  g::charge(2 + share);
  if (!paused()) {
    g::wr16(rec + SEQ_FRAME, u16(f + 1));
    g::charge(2);
  } else {
    gx::skips(2);  // the frame's store
  }
}

// The frame's count after the draw's step is found: the pause's test 3 and,
// unless paused, the count 3, each with its share of the caller's words no
// step names.
void count_on(u32 rec, int pause_share, int count_share) {
  g::charge(3 + pause_share);
  if (!paused()) {
    count_frame(rec);
    g::charge(3 + count_share);
  } else {
    gx::skips(3 + count_share);  // the frame's count
  }
}

// Start test, step search and frame count shared by the sequence draws: the
// step to draw, or -1 when the call ends here (waiting, or released). Its
// words (an estimate): the start test 6, the waiting block 4
// (the pause's test 2, the frame's store 2), a search pass 10, the release
// 4, the pause's test 3 and the frame's count 3; a path passes over the
// blocks it does not run and the rest of the search pass it leaves in.
// Each member's words that no step names are shared out over its steps by
// their estimates (share_out); `step_shares` are the shares that fall on
// this step's parts (the search's pass stands as each pass runs it).
constexpr int kSearchPass = 10;
struct step_shares {
  int start, waiting, release, pause, count;
};
constexpr step_shares kNoShares{.start = 0, .waiting = 0, .release = 0, .pause = 0, .count = 0};
s32 sequence_step(u32 rec, const step_shares& s) {
  const s16 f = g::rds16(rec + SEQ_FRAME);
  const u32 seq = g::rd32(rec + SEQ_TABLE);
  g::charge(6 + s.start);
  if (f < step_start(seq, 0)) {
    count_waiting(rec, f, s.waiting);
    gx::skips(kSearchPass + 4 + s.release + 3 + s.pause + 3 + s.count);  // the search, the release, the count
    return -1;
  }
  gx::skips(4 + s.waiting);  // the waiting block
  const s32 n = find_step(rec, seq, kSearchPass);
  if (n < 0) {
    gx::skips(kSearchPass - 3 + 3 + s.pause + 3 + s.count);  // the rest of the pass, the count
    mark_release(rec);
    g::charge(4 + s.release);
    return -1;
  }
  gx::skips(kSearchPass - 9 + 4 + s.release);  // the rest of the pass, the release
  count_on(rec, s.pause, s.count);
  return n;
}

// The draw through the builder with the draw parameter.
bool draw_param(u32 rec, s32 model, u32 site) {
  return gx::call4(kModelPacketParam, site, u32(model), rec + SEQ_POS, rec + SEQ_MATRIX,
                   u32(s32(g::rds16(rec + (SEQ_PARAM + 2)))));
}

// The draw through the angle builder, with the three angles at `angles`:
// the stack words 8 and `share` of the caller's words no step names.
bool draw_angles(u32 rec, u32 sp, s32 model, u32 angles, u32 site, int share) {
  g::wr32(sp + 16, u32(s32(g::rds16(angles))));
  g::wr32(sp + 20, u32(s32(g::rds16(angles + 2))));
  g::wr32(sp + 24, u32(s32(g::rds16(angles + 4))));
  g::wr32(sp + 28, u32(s32(g::rds16(rec + (SEQ_PARAM + 2)))));
  g::charge(8 + share);
  return gx::call4(kModelDrawPrefixed, site, u32(model), g::rd32(rec + SEQ_POS), g::rd32(rec + SEQ_POS + 4),
                   g::rd32(rec + SEQ_POS + 8));
}

}  // namespace
}  // namespace drawn_records

using namespace drawn_records;

// Effect spawn: a0 = &position words, a1 = &floats, a3 = &record; one of two
// effect codes by the cabinet's side, the other bit by a random byte.
GUEST_ROUTINE(80085460, 800854FC) {
  gx::frame fr(32, 28, gx::charged);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  fr.keep(g::S2, 24);
  g::r(g::S0, g::r(g::A0));
  g::r(g::S1, g::r(g::A1));
  g::r(g::S2, g::r(g::A3));
  const bool side = g::rd32(kSide) != 0;
  // The split between the steps is an estimate: the moves and the side's
  // test 7 words; side 0's block (its tag, its random byte's call, its code
  // and the branch over the other side's block) 9, the other side's block 7.
  g::charge(7);
  gx::skips(side ? 9 : 7);  // the other side's block
  g::wr16(kSideTag, side ? 7777 : 2222);
  g::charge(2);
  if (!g::call(kRandomByte, side ? 0x800854BCu : 0x80085498u)) return;
  const bool bit = (g::r(g::V0) & 0x40u) != 0;
  const u32 code = side ? (bit ? 0x29u : 0x2Bu) : (bit ? 0x28u : 0x2Au);
  g::charge(side ? 3 : 5);
  if (!gx::call4(kParentFrameSpawner, 0x800854E0u, code, g::r(g::S0), g::r(g::S1), g::r(g::S2)))
    return;  // effect start
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.restore(g::S2, 24);
  fr.pop();
  g::ret();
}

// Sequence draw, the plain builder: a0 = record.
GUEST_ROUTINE(80085500, 800855B8) {
  gx::frame fr(32, 24, gx::charged);
  const u32 rec = g::r(g::A0);
  g::r(g::A2, rec);
  // The 2 words of the range that no step names (an estimate) are shared
  // out by the steps' estimates: the start test's and the pause test's.
  g::charge(3);
  const s32 n = sequence_step(rec, {.start = 1, .waiting = 0, .release = 0, .pause = 1, .count = 0});
  if (n >= 0) {
    const u32 seq = g::rd32(rec + SEQ_TABLE);
    if (!gx::call3(kModelPacket, 0x800855A0u, u32(s32(step_model(seq, n))), rec + SEQ_POS, rec + SEQ_MATRIX)) return;
  } else {
    gx::skips(3 + 2);  // the draw
  }
  g::charge(2);  // the return is charged with the call
  fr.pop();
  g::ret();
}

// Frame-offset draw: the model number counts up from step 0's by the frames
// past its start; released below model 128 or at step 1's start.
// The split between the steps is an estimate: the start test 9 words, the
// waiting block 4 (the pause's test 2, the store 2), the model number 4 and
// its two tests 2 each, the release 4, the pause's test 3 and the frame's
// count 3, the draw 5; the 2 words of the range that no step names shared
// out by the estimates, to the start test and the release.
GUEST_ROUTINE(800855BC, 8008566C) {
  constexpr int kWaiting = 4, kRelease = 4 + 1, kCount = 3 + 3, kDraw = 3 + 2;
  gx::frame fr(32, 24, gx::charged);
  const u32 rec = g::r(g::A0);
  g::r(g::A2, rec);
  const s16 f = g::rds16(rec + SEQ_FRAME);
  const u32 seq = g::rd32(rec + SEQ_TABLE);
  g::charge(9 + 1);
  if (f < step_start(seq, 0)) {
    count_waiting(rec, f, 0);
    gx::skips(4 + 2 + 2 + kRelease + kCount + kDraw);  // the model's steps, the release, the draw
  } else {
    gx::skips(kWaiting);  // the waiting block
    const s16 f2 = g::rds16(rec + SEQ_FRAME);
    const s32 m = s32(u32(s32(step_model(seq, 0))) + u32(s32(f2)) - u32(s32(step_start(seq, 0))));
    g::charge(4 + 2);
    bool release = m < 128;
    if (release) {
      gx::skips(2);  // the second test
    } else {
      g::charge(2);
      release = f2 >= step_start(seq, 1);
    }
    if (release) {
      mark_release(rec);
      g::charge(kRelease);
      gx::skips(kCount + kDraw);  // the count, the draw
    } else {
      gx::skips(kRelease);  // the release
      count_on(rec, 0, 0);
      if (!gx::call3(kModelPacket, 0x80085654u, u32(s32(s16(m))), rec + SEQ_POS, rec + SEQ_MATRIX)) return;
    }
  }
  g::charge(2);  // the return is charged with the call
  fr.pop();
  g::ret();
}

// Sequence draw with the draw parameter.
GUEST_ROUTINE(80085670, 80085730) {
  gx::frame fr(32, 24, gx::charged);
  const u32 rec = g::r(g::A0);
  g::r(g::A3, rec);
  // The 3 words of the range that no step names (an estimate) are shared
  // out by the steps' estimates: the start test's, the waiting block's and
  // the frame count's.
  g::charge(3);
  const s32 n = sequence_step(rec, {.start = 1, .waiting = 1, .release = 0, .pause = 0, .count = 1});
  if (n < 0) gx::skips(4 + 2);  // the draw
  if (n >= 0 && !draw_param(rec, step_model(g::rd32(rec + SEQ_TABLE), n), 0x80085718u)) return;
  g::charge(2);  // the return is charged with the call
  fr.pop();
  g::ret();
}

// Sequence draw that drifts: after each unpaused draw the position moves by
// the velocity and the velocity is scaled by the Q14 drift factor.
// The drift's words: the pause's test 3, the three adds 12 (a load, a load,
// the add and the store each), the three scalings 15 (the two loads, the
// multiply, the shift and the store each, the multiply's cycles beyond its
// word charged by it). The description gives no call site: the draw's call
// stands where the frame 3, the entry's other 4 words, the
// step 30 and the draw's four moves put it.
GUEST_ROUTINE(80085734, 80085870) {
  constexpr int kMoves = 12 + 3 * 5;
  gx::frame fr(32, 28, gx::charged);
  fr.keep(g::S0, 24);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(4);
  const s32 n = sequence_step(rec, kNoShares);
  if (n >= 0) {
    if (!draw_param(rec, step_model(g::rd32(rec + SEQ_TABLE), n), 0x800857D8u)) return;
    g::charge(3);
    if (!paused()) {
      for (u32 i = 0; i < 3; ++i)
        g::wr32(rec + SEQ_POS + 4 * i, g::rd32(rec + SEQ_POS + 4 * i) + g::rd32(rec + DRAWN_VELOCITY + 4 * i));
      for (u32 i = 0; i < 3; ++i) {
        const s32 v = g::rds32(rec + DRAWN_VELOCITY + 4 * i);
        g::wr32(rec + DRAWN_VELOCITY + 4 * i, u32(mul32(v, g::rds16(rec + DRAWN_DRIFT_FACTOR)) >> 14));
      }
      g::charge(kMoves);
    } else {
      gx::skips(kMoves);  // the moves
    }
  } else {
    gx::skips(4 + 2 + 3 + kMoves);  // the draw, the drift
  }
  fr.restore(g::S0, 24);
  g::charge(3);  // the return is charged with the call
  fr.pop();
  g::ret();
}

// Sequence draw through the second packet form.
GUEST_ROUTINE(80085874, 8008592C) {
  gx::frame fr(32, 24, gx::charged);
  const u32 rec = g::r(g::A0);
  g::r(g::A2, rec);
  // The 2 words of the range that no step names (an estimate) are shared
  // out by the steps' estimates: the start test's and the pause test's.
  g::charge(3);
  const s32 n = sequence_step(rec, {.start = 1, .waiting = 0, .release = 0, .pause = 1, .count = 0});
  if (n < 0) gx::skips(3 + 2);  // the draw
  if (n >= 0 && !gx::call3(kModelPacketAlt, 0x80085914u, u32(s32(step_model(g::rd32(rec + SEQ_TABLE), n))),
                           rec + SEQ_POS, rec + SEQ_MATRIX))
    return;
  g::charge(2);  // the return is charged with the call
  fr.pop();
  g::ret();
}

// Sequence draw turned with the view: the record's matrix becomes the
// rotation by the second view angle about the second axis before each draw.
GUEST_ROUTINE(80085930, 80085A4C) {
  gx::frame fr(40, 32, gx::charged);
  const u32 rec = g::r(g::A0);
  g::r(g::A3, rec);
  // The 2 words of the range that no step names (an estimate) are shared
  // out by the steps' estimates: the waiting block's and the matrix's.
  constexpr int kMatrix = 24 + 1;
  g::charge(3);
  const s32 n = sequence_step(rec, {.start = 0, .waiting = 1, .release = 0, .pause = 0, .count = 0});
  if (n < 0) gx::skips(kMatrix + 4 + 2);  // the matrix, the draw
  if (n >= 0) {
    const u32 a = u32(s32(g::rds16(kViewAngleY)));
    const s16 c = g::rds16(kSineTable + 2 * ((a + 0x4000u) & 0xFFFFu));
    const s16 s = g::rds16(kSineTable + 2 * (a & 0xFFFFu));
    const u16 m[9] = {u16(c), 0, u16(-s), 0, 0x4000, 0, u16(s), 0, u16(c)};
    for (u32 i = 0; i < 9; ++i) g::wr16(rec + SEQ_MATRIX + 2 * i, m[i]);
    g::charge(kMatrix);
    if (!draw_param(rec, step_model(g::rd32(rec + SEQ_TABLE), n), 0x80085A34u)) return;
  }
  g::charge(2);  // the return is charged with the call
  fr.pop();
  g::ret();
}

// The body both angle-builder sequence draws share: the step's model drawn
// with the angles at `angles` of the record, the call at `site`, the return
// at `ret_pc`.
static void angle_sequence_draw(u32 angles, u32 site, u32 ret_pc) {
  gx::frame fr(48, 40, gx::charged);
  const u32 rec = g::r(g::A0);
  g::r(g::A3, rec);
  // The 3 words of the range that no step names (an estimate) are shared
  // out by the steps' estimates: the start test's, the release's and the
  // draw's stack words'.
  g::charge(3);
  const s32 n = sequence_step(rec, {.start = 1, .waiting = 0, .release = 1, .pause = 0, .count = 0});
  if (n < 0) gx::skips(8 + 1 + 4 + 2);  // the draw
  if (n >= 0 && !draw_angles(rec, fr.sp(), step_model(g::rd32(rec + SEQ_TABLE), n), rec + angles, site, 1)) return;
  g::pc(ret_pc);
  g::charge(2);  // the return is charged with the call
  fr.pop();
  g::ret();
}

// Sequence draw through the angle builder with the second angles.
GUEST_ROUTINE(80085A50, 80085B30) { angle_sequence_draw(DRAWN_ANGLES2, 0x80085B18u, 0x80085B20u); }

// Blended sequence draw: a step's model alone at its start frame, between
// two steps both models with a weight that grows toward the next step.
// The split between the steps is an estimate: a search pass of 17 words (the
// model's test 3, the start's 4, the next start's 8 and the branch back), the
// weight and the frame's update 23, the blended draw's last move in the jal's
// delay slot.
GUEST_ROUTINE(80086F70, 800870B8) {
  constexpr int kWait = 4, kPass = 3 + 4 + 8 + 2, kMark = 4, kEqual = 6 + 3 + 2, kSingle = 3 + 2, kBlend = 1 + 3 + 2,
                kBlended = 18 + 5 + kSingle + kBlend;
  gx::frame fr(56, 48);
  const u32 rec = g::r(g::A0);
  const s16 f0 = g::rds16(rec + SEQ_FRAME);
  const u32 seq = g::rd32(rec + SEQ_TABLE);
  g::charge(9);
  if (f0 < step_start(seq, 0)) {
    g::charge(kWait);
    if (!paused()) g::wr16(rec + SEQ_FRAME, u16(f0 + 1));
    gx::skips(kPass + kMark + kEqual + kBlended);  // the search and the draws
  } else {
    gx::skips(kWait);  // the waiting frame's count
    for (s32 n = 0;; ++n) {
      g::charge(3);
      if (step_model(seq, n) < 0) {
        mark_release(rec);
        g::charge(kMark);
        gx::skips(kPass - 3 + kEqual + kBlended);  // the rest of the pass and the draws
        break;
      }
      const s16 f = g::rds16(rec + SEQ_FRAME);
      g::charge(4);
      if (f == step_start(seq, n)) {
        gx::skips(kPass - 3 - 4 + kMark + kBlended);  // the rest of the pass, the mark, the blended draw
        g::charge(6);
        if (!paused()) g::wr16(rec + SEQ_FRAME, u16(f + 1));
        if (!gx::call3(kModelPacket, 0x80087040u, u32(s32(step_model(seq, n))), rec + SEQ_POS, rec + SEQ_MATRIX))
          return;
        break;
      }
      g::charge(8);
      if (f < step_start(seq, n + 1)) {
        gx::skips(2 + kMark + kEqual);  // the branch back, the mark, the single draw
        const s16 s0 = step_start(seq, n), s1 = step_start(seq, n + 1);
        g::fs t = g::fs::cvt(s32(f) - s32(s0));
        const g::fs scale = g::rdf(kBlendScale);
        t = t * scale;
        const g::fs span = g::fs::cvt(s32(s1) - s32(s0));
        t = t / span;
        const s32 w = g::fs::trunc(t);
        g::f(2, t);
        g::f(0, g::fs::of_bits(u32(w)));
        g::charge(18);
        if (!paused()) g::wr16(rec + SEQ_FRAME, u16(f + 1));
        g::charge(5);
        if (step_model(seq, n + 1) < 0) {
          gx::skips(kBlend);  // the blended draw
          if (!gx::call3(kModelPacket, 0x80087058u, u32(s32(step_model(seq, n))), rec + SEQ_POS, rec + SEQ_MATRIX))
            return;
        } else {
          gx::skips(kSingle);  // the draw of the one model
          g::wr32(fr.sp() + 16, u32(s32(s16(w))));
          g::r(g::A0, u32(s32(step_model(seq, n + 1))));
          g::r(g::A1, u32(s32(step_model(seq, n))));
          g::r(g::A2, rec + SEQ_POS);
          g::r(g::A3, rec + SEQ_MATRIX);
          g::charge(1 + 3);  // the stack word and three moves; the fourth sits in the jal's delay slot
          if (!g::call(kBlendPacket, 0x80087094u)) return;
        }
        break;
      }
      gx::loop_pass(2, kPass);
    }
  }
  g::charge(2);  // the return is charged with the call
  fr.pop();
  g::ret();
}

// Sequence draw through the angle builder with the record's angles.
GUEST_ROUTINE(800870BC, 8008719C) { angle_sequence_draw(SEQ_MATRIX, 0x80087184u, 0x8008718Cu); }

// As above, drawn only when the counted frame leaves 2 when divided by 3.
GUEST_ROUTINE(80087424, 80087548) {
  gx::frame fr(48, 40, gx::charged);
  const u32 rec = g::r(g::A0);
  g::r(g::A3, rec);
  // The 9 words of the range that no step names (an estimate) are shared
  // out by the steps' estimates: the entry 1, the start test 1, the waiting
  // block 1, the pause test 1, the frame count 1, the third-frame test 2,
  // the draw's stack words 2.
  g::charge(3 + 1);
  const s32 n = sequence_step(rec, {.start = 1, .waiting = 1, .release = 0, .pause = 1, .count = 1});
  // The third-frame test's 14 cycles are 11 words, its multiply's 3 cycles
  // beyond its word among them.
  if (n < 0) gx::skips(11 + 2 + 8 + 2 + 4 + 2);  // the third-frame test, the draw
  if (n >= 0) {
    const s32 gf = s16(g::rd16(rec + SEQ_FRAME));
    g::mult(u32(gf), 0x55555556u);
    const s32 q = s32(g::hi()) - (gf >> 31);
    g::r(g::T0, g::hi());
    const s16 rem = s16(gf - 3 * q);
    g::charge(14 + 2);
    if (rem != 2) gx::skips(8 + 2 + 4 + 2);  // the draw
    if (rem == 2 &&
        !draw_angles(rec, fr.sp(), step_model(g::rd32(rec + SEQ_TABLE), n), rec + SEQ_MATRIX, 0x80087530u, 2))
      return;
  }
  g::charge(2);  // the return is charged with the call
  fr.pop();
  g::ret();
}
