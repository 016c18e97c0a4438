// Per-frame draws of drawn records that play a model sequence: each call
// counts the sequence frame on (unless paused), draws the current step's
// model through one of the packet builders and releases the record at the
// terminating step. Variants drift, turn with the view, draw every third
// frame, count the model number up or blend two models; beside them the
// spawn routine that starts one of four effect records.
#include "guest/drawn_records/drawn_records.h"

namespace drawn_records {
namespace {

// The waiting block before step 0's start, the step "waiting" (4 words, an
// estimate): the pause's test 2 and, unless paused, the frame's store 2 of
// the frame `f` read.
template <class Lay>
void count_waiting(Lay lay, u32 rec, s16 f) {
  lay.lead("waiting", 2);
  if (!paused()) g::wr16(rec + SEQ_FRAME, u16(f + 1));
  gx::step_if(!paused(), 2);  // the frame's store
}

// The frame's count after the draw's step is found: the steps "pause" (its
// test, 3 words) and, unless paused, "count" (3).
template <class Lay>
void count_on(Lay lay, u32 rec) {
  lay.run("pause");
  if (!paused()) count_frame(rec);
  lay.run_if(!paused(), "count");
}

// Start test, step search and frame count shared by the sequence draws: the
// step to draw, or -1 when the call ends here (waiting, or released). Its
// steps (estimates): the start test 6, the waiting block 4, a search pass
// 10 (which stands as each pass runs it and takes no share), the release 4,
// the pause's test 3 and the frame's count 3; a path passes over the steps
// it does not run and the rest of the search pass it leaves in.
constexpr int kSearchPass = 10;
constexpr gx::step kSequenceSteps[] = {
    {.name = "start", .words = 6},   {.name = "waiting", .words = 4}, {.name = "search", .fixed = kSearchPass},
    {.name = "release", .words = 4}, {.name = "pause", .words = 3},   {.name = "count", .words = 3}};
template <class Lay>
s32 sequence_step(Lay lay, u32 rec) {
  const s16 f = g::rds16(rec + SEQ_FRAME);
  const u32 seq = g::rd32(rec + SEQ_TABLE);
  lay.run("start");
  if (f < step_start(seq, 0)) {
    count_waiting(lay, rec, f);
    lay.skip("search", "count");
    return -1;
  }
  lay.skip("waiting");
  const s32 n = find_step(rec, seq, kSearchPass);
  if (n < 0) {
    gx::skips(kSearchPass - 3);  // the rest of the pass
    lay.skip("pause", "count");
    mark_release(rec);
    lay.run("release");
    return -1;
  }
  gx::skips(kSearchPass - 9);  // the rest of the pass
  lay.skip("release");
  count_on(lay, rec);
  return n;
}

// The draw through the builder with the draw parameter, the step "draw":
// its share before the four moves.
template <class Lay>
bool draw_param(Lay lay, u32 rec, s32 model) {
  lay.lead("draw");
  return gx::call4(kModelPacketParam, lay.site("draw", 4), u32(model), rec + SEQ_POS, rec + SEQ_MATRIX,
                   u32(s32(g::rds16(rec + (SEQ_PARAM + 2)))));
}

// The draw through the angle builder, with the three angles at `angles`, the
// step "draw": the stack words 8, then the four moves.
template <class Lay>
bool draw_angles(Lay lay, u32 rec, u32 sp, s32 model, u32 angles) {
  g::wr32(sp + 16, u32(s32(g::rds16(angles))));
  g::wr32(sp + 20, u32(s32(g::rds16(angles + 2))));
  g::wr32(sp + 24, u32(s32(g::rds16(angles + 4))));
  g::wr32(sp + 28, u32(s32(g::rds16(rec + (SEQ_PARAM + 2)))));
  lay.lead("draw", 8);
  return gx::call4(kModelDrawPrefixed, lay.site("draw", 12), u32(model), g::rd32(rec + SEQ_POS),
                   g::rd32(rec + SEQ_POS + 4), g::rd32(rec + SEQ_POS + 8));
}

// The steps of the draws through one builder: the frame (sp, ra), the
// entry's move and loads 3, the sequence step, the draw, the closing words
// 2, ra's reload with the return pair. The words of a range that no step
// names (an estimate) are shared out over the steps.
constexpr gx::step kBuilderDrawSteps[] = {
    {.name = "frame", .fixed = 2}, {.name = "entry", .words = 3}, {.name = "sequence", .part = kSequenceSteps},
    {.name = "draw", .words = 5},  // three moves and the pair
    {.name = "end", .words = 2},   {.name = "return", .fixed = 3}};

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
constexpr gx::layout kPlainDraw = gx::lay_out({.first = 0x80085500u, .last = 0x800855B8u}, kBuilderDrawSteps);
GUEST_ROUTINE(80085500, 800855B8) {
  constexpr gx::laid<kPlainDraw> lay;
  gx::frame fr(32, 24, gx::charged);
  const u32 rec = g::r(g::A0);
  g::r(g::A2, rec);
  lay.run("entry");
  const s32 n = sequence_step(lay, rec);
  if (n >= 0) {
    const u32 seq = g::rd32(rec + SEQ_TABLE);
    lay.lead("draw");
    if (!gx::call3(kModelPacket, lay.site("draw", 3), u32(s32(step_model(seq, n))), rec + SEQ_POS, rec + SEQ_MATRIX))
      return;
  } else {
    lay.skip("draw");
  }
  lay.run("end");
  fr.pop();
  g::ret();
}

// Frame-offset draw: the model number counts up from step 0's by the frames
// past its start; released below model 128 or at step 1's start.
// Its steps (estimates): the frame (sp, ra), the start test 9, the waiting
// block 4, the model number 4 and its two tests 2 each, the release 4, the
// pause's test 3 and the frame's count 3, the draw 5 (three moves and the
// pair), the closing words 2, ra's reload with the return pair; the words of
// the range that no step names shared out over them.
constexpr gx::step kOffsetDrawSteps[] = {
    {.name = "frame", .fixed = 2},   {.name = "start", .words = 9},    {.name = "waiting", .words = 4},
    {.name = "model", .words = 4},   {.name = "low_test", .words = 2}, {.name = "end_test", .words = 2},
    {.name = "release", .words = 4}, {.name = "pause", .words = 3},    {.name = "count", .words = 3},
    {.name = "draw", .words = 5},    {.name = "end", .words = 2},      {.name = "return", .fixed = 3}};
constexpr gx::layout kOffsetDraw = gx::lay_out({.first = 0x800855BCu, .last = 0x8008566Cu}, kOffsetDrawSteps);
GUEST_ROUTINE(800855BC, 8008566C) {
  constexpr gx::laid<kOffsetDraw> lay;
  gx::frame fr(32, 24, gx::charged);
  const u32 rec = g::r(g::A0);
  g::r(g::A2, rec);
  const s16 f = g::rds16(rec + SEQ_FRAME);
  const u32 seq = g::rd32(rec + SEQ_TABLE);
  lay.run("start");
  if (f < step_start(seq, 0)) {
    count_waiting(lay, rec, f);
    lay.skip("model", "draw");
  } else {
    lay.skip("waiting");
    const s16 f2 = g::rds16(rec + SEQ_FRAME);
    const s32 m = s32(u32(s32(step_model(seq, 0))) + u32(s32(f2)) - u32(s32(step_start(seq, 0))));
    lay.run("model");
    lay.run("low_test");
    bool release = m < 128;
    if (release) {
      lay.skip("end_test");
    } else {
      lay.run("end_test");
      release = f2 >= step_start(seq, 1);
    }
    if (release) {
      mark_release(rec);
      lay.run("release");
      lay.skip("pause", "draw");
    } else {
      lay.skip("release");
      count_on(lay, rec);
      lay.lead("draw");
      if (!gx::call3(kModelPacket, lay.site("draw", 3), u32(s32(s16(m))), rec + SEQ_POS, rec + SEQ_MATRIX)) return;
    }
  }
  lay.run("end");
  fr.pop();
  g::ret();
}

// Sequence draw with the draw parameter: its draw four moves and the pair.
constexpr gx::step kParamDrawSteps[] = {
    {.name = "frame", .fixed = 2}, {.name = "entry", .words = 3}, {.name = "sequence", .part = kSequenceSteps},
    {.name = "draw", .words = 6},  {.name = "end", .words = 2},   {.name = "return", .fixed = 3}};
constexpr gx::layout kParamDraw = gx::lay_out({.first = 0x80085670u, .last = 0x80085730u}, kParamDrawSteps);
GUEST_ROUTINE(80085670, 80085730) {
  constexpr gx::laid<kParamDraw> lay;
  gx::frame fr(32, 24, gx::charged);
  const u32 rec = g::r(g::A0);
  g::r(g::A3, rec);
  lay.run("entry");
  const s32 n = sequence_step(lay, rec);
  if (n < 0) lay.skip("draw");
  if (n >= 0 && !draw_param(lay, rec, step_model(g::rd32(rec + SEQ_TABLE), n))) return;
  lay.run("end");
  fr.pop();
  g::ret();
}

// Sequence draw that drifts: after each unpaused draw the position moves by
// the velocity and the velocity is scaled by the Q14 drift factor.
// Its steps (estimates): the frame (sp, ra, s0), the entry's other words 4,
// the sequence step, the draw 6 (four moves and the pair), the pause's test
// 3, the drift 27 (the three adds 12: a load, a load, the add and the store
// each; the three scalings 15: the two loads, the multiply, the shift and
// the store each, the multiply's cycles beyond its word charged by it), the
// closing words 3, s0's and ra's reloads with the return pair. The steps name
// the whole range.
constexpr gx::step kDriftDrawSteps[] = {
    {.name = "frame", .fixed = 3}, {.name = "entry", .words = 4},      {.name = "sequence", .part = kSequenceSteps},
    {.name = "draw", .words = 6},  {.name = "drift_test", .words = 3}, {.name = "drift", .words = 12 + 3 * 5},
    {.name = "end", .words = 3},   {.name = "return", .fixed = 4}};
constexpr gx::layout kDriftDraw = gx::lay_out({.first = 0x80085734u, .last = 0x80085870u}, kDriftDrawSteps);
GUEST_ROUTINE(80085734, 80085870) {
  constexpr gx::laid<kDriftDraw> lay;
  gx::frame fr(32, 28, gx::charged);
  fr.keep(g::S0, 24);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  lay.run("entry");
  const s32 n = sequence_step(lay, rec);
  if (n >= 0) {
    if (!draw_param(lay, rec, step_model(g::rd32(rec + SEQ_TABLE), n))) return;
    lay.run("drift_test");
    if (!paused()) {
      for (u32 i = 0; i < 3; ++i)
        g::wr32(rec + SEQ_POS + 4 * i, g::rd32(rec + SEQ_POS + 4 * i) + g::rd32(rec + DRAWN_VELOCITY + 4 * i));
      for (u32 i = 0; i < 3; ++i) {
        const s32 v = g::rds32(rec + DRAWN_VELOCITY + 4 * i);
        g::wr32(rec + DRAWN_VELOCITY + 4 * i, u32(mul32(v, g::rds16(rec + DRAWN_DRIFT_FACTOR)) >> 14));
      }
      lay.run("drift");
    } else {
      lay.skip("drift");
    }
  } else {
    lay.skip("draw", "drift");
  }
  fr.restore(g::S0, 24);
  lay.run("end");
  fr.pop();
  g::ret();
}

// Sequence draw through the second packet form.
constexpr gx::layout kAltDraw = gx::lay_out({.first = 0x80085874u, .last = 0x8008592Cu}, kBuilderDrawSteps);
GUEST_ROUTINE(80085874, 8008592C) {
  constexpr gx::laid<kAltDraw> lay;
  gx::frame fr(32, 24, gx::charged);
  const u32 rec = g::r(g::A0);
  g::r(g::A2, rec);
  lay.run("entry");
  const s32 n = sequence_step(lay, rec);
  if (n < 0) lay.skip("draw");
  if (n >= 0) lay.lead("draw");
  if (n >= 0 && !gx::call3(kModelPacketAlt, lay.site("draw", 3), u32(s32(step_model(g::rd32(rec + SEQ_TABLE), n))),
                           rec + SEQ_POS, rec + SEQ_MATRIX))
    return;
  lay.run("end");
  fr.pop();
  g::ret();
}

// Sequence draw turned with the view: the record's matrix becomes the
// rotation by the second view angle about the second axis before each draw.
// The matrix's words 24 (an estimate).
constexpr gx::step kTurnedDrawSteps[] = {
    {.name = "frame", .fixed = 2},   {.name = "entry", .words = 3}, {.name = "sequence", .part = kSequenceSteps},
    {.name = "matrix", .words = 24}, {.name = "draw", .words = 6},  {.name = "end", .words = 2},
    {.name = "return", .fixed = 3}};
constexpr gx::layout kTurnedDrawLayout = gx::lay_out({.first = 0x80085930u, .last = 0x80085A4Cu}, kTurnedDrawSteps);
GUEST_ROUTINE(80085930, 80085A4C) {
  constexpr gx::laid<kTurnedDrawLayout> lay;
  gx::frame fr(40, 32, gx::charged);
  const u32 rec = g::r(g::A0);
  g::r(g::A3, rec);
  lay.run("entry");
  const s32 n = sequence_step(lay, rec);
  if (n < 0) lay.skip("matrix", "draw");
  if (n >= 0) {
    const u32 a = u32(s32(g::rds16(kViewAngleY)));
    const s16 c = g::rds16(kSineTable + 2 * ((a + 0x4000u) & 0xFFFFu));
    const s16 s = g::rds16(kSineTable + 2 * (a & 0xFFFFu));
    const u16 m[9] = {u16(c), 0, u16(-s), 0, 0x4000, 0, u16(s), 0, u16(c)};
    for (u32 i = 0; i < 9; ++i) g::wr16(rec + SEQ_MATRIX + 2 * i, m[i]);
    lay.run("matrix");
    if (!draw_param(lay, rec, step_model(g::rd32(rec + SEQ_TABLE), n))) return;
  }
  lay.run("end");
  fr.pop();
  g::ret();
}

// The body both angle-builder sequence draws share: the step's model drawn
// with the angles at `angles` of the record, its return at the draw's end.
// The draw's words 14: the stack words 8, four moves and the pair.
constexpr gx::step kAngleDrawSteps[] = {
    {.name = "frame", .fixed = 2}, {.name = "entry", .words = 3}, {.name = "sequence", .part = kSequenceSteps},
    {.name = "draw", .words = 14}, {.name = "end", .words = 2},   {.name = "return", .fixed = 3}};
template <class Lay>
static void angle_sequence_draw(Lay lay, u32 angles) {
  gx::frame fr(48, 40, gx::charged);
  const u32 rec = g::r(g::A0);
  g::r(g::A3, rec);
  lay.run("entry");
  const s32 n = sequence_step(lay, rec);
  if (n < 0) lay.skip("draw");
  if (n >= 0 && !draw_angles(lay, rec, fr.sp(), step_model(g::rd32(rec + SEQ_TABLE), n), rec + angles)) return;
  g::pc(lay.end("draw"));
  lay.run("end");
  fr.pop();
  g::ret();
}

// Sequence draw through the angle builder with the second angles.
constexpr gx::layout kSecondAnglesDraw = gx::lay_out({.first = 0x80085A50u, .last = 0x80085B30u}, kAngleDrawSteps);
GUEST_ROUTINE(80085A50, 80085B30) { angle_sequence_draw(gx::laid<kSecondAnglesDraw>(), DRAWN_ANGLES2); }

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
constexpr gx::layout kAnglesDraw = gx::lay_out({.first = 0x800870BCu, .last = 0x8008719Cu}, kAngleDrawSteps);
GUEST_ROUTINE(800870BC, 8008719C) { angle_sequence_draw(gx::laid<kAnglesDraw>(), SEQ_MATRIX); }

// As above, drawn only when the counted frame leaves 2 when divided by 3.
// The third-frame test's 11 words (an estimate): its 14 cycles, its
// multiply's 3 cycles beyond its word among them.
constexpr gx::step kThirdFrameDrawSteps[] = {
    {.name = "frame", .fixed = 2},  {.name = "entry", .words = 3}, {.name = "sequence", .part = kSequenceSteps},
    {.name = "third", .words = 11}, {.name = "draw", .words = 14}, {.name = "end", .words = 2},
    {.name = "return", .fixed = 3}};
constexpr gx::layout kThirdFrameDrawLayout =
    gx::lay_out({.first = 0x80087424u, .last = 0x80087548u}, kThirdFrameDrawSteps);
GUEST_ROUTINE(80087424, 80087548) {
  constexpr gx::laid<kThirdFrameDrawLayout> lay;
  gx::frame fr(48, 40, gx::charged);
  const u32 rec = g::r(g::A0);
  g::r(g::A3, rec);
  lay.run("entry");
  const s32 n = sequence_step(lay, rec);
  if (n < 0) lay.skip("third", "draw");
  if (n >= 0) {
    const s32 gf = s16(g::rd16(rec + SEQ_FRAME));
    g::mult(u32(gf), 0x55555556u);
    const s32 q = s32(g::hi()) - (gf >> 31);
    g::r(g::T0, g::hi());
    const s16 rem = s16(gf - 3 * q);
    lay.run("third");
    g::charge(3);  // the multiply's cycles beyond its word
    if (rem != 2) lay.skip("draw");
    if (rem == 2 && !draw_angles(lay, rec, fr.sp(), step_model(g::rd32(rec + SEQ_TABLE), n), rec + SEQ_MATRIX)) return;
  }
  lay.run("end");
  fr.pop();
  g::ret();
}
