// The two-stage sliding parts: a step that moves one value, waits, then moves
// a second one (and back in the reverse order), its two mirrored instances
// with their handlers, initialisers and setters, and a part placed at a
// fixed offset through the generic attached-part step.
#include "guest/sliding_parts/sliding_parts.h"

using namespace sliding_parts;

namespace {

// The words of the step's blocks. Only the draw's return address is given:
// the split of the 439 words before its jal is an estimate. The prologue 13
// (the frame and the eight stack arguments), the links 12, the flag merge
// 12, the release's way out 3, the state selection 8, the rest and out
// blocks 6 each, the two moving blocks 124 each (the pause test 3, two moves
// of 54 (the growth term 9, the value's update 31 and one compare of 6 for
// each direction, the arrival 2), the wait 11, the state's store 2), the
// offsets 11, the placement and draw 122; three words of the epilogue and the
// return after the draw.
constexpr int kPrologue = 13, kExit = 3, kSelect = 8, kSet = 6, kMoveWords = 54, kWaitWords = 11;
constexpr int kMoving = 3 + 2 * kMoveWords + kWaitWords + 2, kOffsets = 11, kPlaceDraw = 122;
constexpr move_words kWays{.side = 6};

// The wait between the stages: reloaded while the first stage moves, counted
// down once it has arrived; true when the second stage may move. Its test 2,
// the reload 2, the count 5, the end of the wait 2.
bool waited(u32 counter, u32 wait, bool arrived) {
  g::charge(2);
  if (!arrived) {
    g::wr16(counter, u16(wait));
    g::charge(2);
    gx::skips(kWaitWords - 4);  // the count
    return false;
  }
  gx::skips(2);  // the reload
  g::wr16(counter, u16(g::rd16(counter) - 1u));
  g::charge(5);
  if (g::rds16(counter) > 0) {
    gx::skips(2);  // the end of the wait
    return false;
  }
  g::wr16(counter, 0xFFFFu);
  g::charge(2);
  return true;
}

// A moving block past its pause test: the first stage's move, the wait, the
// second stage's move and, on its arrival, the new state; true when the
// second stage arrived.
bool stages(u32 first_h, u32 first_o, u32 first_t, u32 first_s, s32 first_f, u32 first_at, u32 second_h, u32 second_o,
            u32 second_t, u32 second_s, s32 second_f, u32 second_at, bool forward, u32 counter, u32 wait) {
  const bool first = move(first_h, first_o, first_t, first_s, first_f, forward, first_at, 31, 2, kWays);
  if (!waited(counter, wait, first)) {
    gx::skips(kMoveWords + 2);  // the second move and the state's store
    return false;
  }
  if (!move(second_h, second_o, second_t, second_s, second_f, forward, second_at, 31, 2, kWays)) {
    gx::skips(2);  // the state's store
    return false;
  }
  g::charge(2);
  return true;
}

}  // namespace

// a0 = part, a1 = rest 1, a2 = out 1, a3 = step 1; stack words: rest 2,
// out 2, step 2, wait, then &state, &value 1, &value 2, &wait counter.
GUEST_ROUTINE(800E8D44, 800E9438) {
  const u32 rest2 = gx::arg(4) & 0xFFFFu, out2 = gx::arg(5) & 0xFFFFu, step2 = gx::arg(6) & 0xFFFFu,
            wait = gx::arg(7) & 0xFFFFu;
  const u32 state_at = gx::arg(8), v1 = gx::arg(9), v2 = gx::arg(10), counter = gx::arg(11);
  gx::frame fr(32, 28);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  fr.keep(g::S2, 24);
  g::charge(kPrologue);
  auto leave = [&] {
    fr.restore(g::S0, 16);
    fr.restore(g::S1, 20);
    fr.restore(g::S2, 24);
    g::charge(3);
    fr.pop();
    g::ret();
  };
  const u32 part = g::r(g::A0), rest1 = g::r(g::A1), out1 = g::r(g::A2), step1 = g::r(g::A3);
  links l;
  g::pc(0x800E8D80u);
  const bool linked = part_links(part, l);
  if (!linked || tie_flags(part, l, true)) {
    if (!linked) gx::skips(12);  // the flag merge
    g::r(g::V0, 2);
    g::charge(kExit);
    gx::skips(kSelect + 2 * kSet + 2 * kMoving + kOffsets + kPlaceDraw);  // the step, the placement and draw
    return leave();
  }
  gx::skips(kExit);  // the release's way out
  const s32 s = g::rds16(state_at);
  g::charge(kSelect);
  auto paused = [] {
    g::charge(3);
    if (g::rds16(prog::kPause) == 0) return false;
    gx::skips(kMoving - 3);  // the moves
    return true;
  };
  if (s == 2) {
    g::wr16(v1, u16(out1));
    g::wr16(v2, u16(out2));
    g::wr16(counter, u16(wait));
    g::wr16(state_at, 2);
    g::charge(kSet);
    gx::skips(2 * kMoving + kSet);  // the moving blocks and the rest block
  } else if (s == 1) {
    // Each stage's move stands after the 57 words that the stage before it
    // and the wait run (an estimate of where, as the split).
    if (!paused() &&
        stages(v1, rest1, out1, step1, 8, 0x800E8E40u, v2, rest2, out2, step2, 10, 0x800E8F24u, true, counter, wait))
      g::wr16(state_at, 2);
    gx::skips(2 * kSet + kMoving);  // the other blocks
  } else if (s == 3) {
    if (!paused() &&
        stages(v2, out2, rest2, step2, 10, 0x800E9020u, v1, out1, rest1, step1, 8, 0x800E9104u, false, counter, wait))
      g::wr16(state_at, 0);
    gx::skips(2 * kSet + kMoving);  // the other blocks
  } else {
    g::wr16(v1, u16(rest1));
    g::wr16(v2, u16(rest2));
    g::wr16(counter, u16(wait));
    g::wr16(state_at, 0);
    g::charge(kSet);
    gx::skips(2 * kMoving + kSet);  // the moving blocks and the out block
  }
  g::wr32(part + PART_OFFSET, u32(s32(g::rds16(v1))));
  g::wr32(part + PART_OFFSET + 4, 0);
  g::wr32(part + PART_OFFSET + 8, u32(s32(g::rds16(v2))));
  for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
  g::charge(kOffsets);
  if (!place_and_draw(part, l, kTwoStageScale, 0x800E9420u)) return;
  leave();
}

namespace {

struct two_stage {
  u32 handler, values, keep, shift, out2, step2;
};
constexpr two_stage k1{0x800E943Cu, kStage1Values, kKeep1, 21, 19200, 600};
constexpr two_stage k2{0x800E95C4u, kStage2Values, kKeep2, 19, u32(-19200), u32(-600)};
constexpr u32 kRest1 = 1024, kOut1 = 0, kStep1 = u32(-51), kWait = 20;

// Where a handler or initialiser lies: its first word, the jal of its step
// call and the return's delay slot. Each runs straight through its range,
// the words before the call (the frame, an initialiser's stores, the state
// copy and the step's twelve arguments) and after it (the state written
// back, the frame closed).
struct placed {
  u32 first, site, last;
};

// State field into the frame (sp + 48), one step, the copy back into the
// word read again after the step.
void run(const two_stage& p, bool init, const placed& at) {
  gx::frame fr(64, 60);
  fr.keep(g::S0, 56);
  const u32 part = g::r(g::A0);
  if (init) {
    g::wr32(kPartCommandWord, g::rd32(kPartCommandWord) & p.keep);
    g::wr16(p.values, u16(kRest1));
    g::wr16(p.values + 2, 0);
    g::wr16(p.values + 4, u16(kWait));
    g::wr32(part + object_pool::REC_HANDLER, p.handler);
  }
  const u32 copy = fr.sp() + 48;
  g::wr16(copy, u16((g::rd32(kPartCommandWord) >> p.shift) & 3u));
  const u32 sp = fr.sp();
  const u32 words[8] = {0u, p.out2, p.step2, kWait, copy, p.values, p.values + 2, p.values + 4};
  for (u32 i = 0; i < 8; ++i) g::wr32(sp + 16 + 4 * i, words[i]);
  g::r(g::A0, part);
  g::r(g::A1, kRest1);
  g::r(g::A2, kOut1);
  g::r(g::A3, kStep1);
  gx::stretch(at.first, at.site - 4);
  if (!g::call(kTwoStageStep, at.site)) return;
  g::pc(at.site + 8);
  g::wr32(kPartCommandWord, (g::rd32(kPartCommandWord) & p.keep) | ((u32(g::rds16(copy)) & 3u) << p.shift));
  fr.restore(g::S0, 56);
  gx::exit_stretch(at.site + 8, at.last);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800E943C, 800E94E0) { run(k1, false, {.first = 0x800E943Cu, .site = 0x800E94A8u, .last = 0x800E94E0u}); }
GUEST_ROUTINE(800E94E4, 800E95C0) { run(k1, true, {.first = 0x800E94E4u, .site = 0x800E9588u, .last = 0x800E95C0u}); }
GUEST_ROUTINE(800E95C4, 800E9668) { run(k2, false, {.first = 0x800E95C4u, .site = 0x800E9630u, .last = 0x800E9668u}); }
GUEST_ROUTINE(800E966C, 800E9748) { run(k2, true, {.first = 0x800E966Cu, .site = 0x800E9710u, .last = 0x800E9748u}); }
GUEST_ROUTINE(800E974C, 800E9770) { set_state(0x800E974Cu, 0x800E9770u, kKeep1, 0x00200000u); }
GUEST_ROUTINE(800E9774, 800E978C) { set_state(0x800E9774u, 0x800E978Cu, 0xFFFFFFFFu, 0x00600000u); }
GUEST_ROUTINE(800E9790, 800E97B4) { set_state(0x800E9790u, 0x800E97B4u, kKeep2, 0x00080000u); }
GUEST_ROUTINE(800E97B8, 800E97D0) { set_state(0x800E97B8u, 0x800E97D0u, 0xFFFFFFFFu, 0x00180000u); }

// A part at a fixed offset from its parent, a0 = the part record.
GUEST_ROUTINE(800E97D4, 800E980C) {
  gx::frame fr(24, 16);
  const u32 part = g::r(g::A0);
  g::wr32(part + PART_OFFSET, u32(-13696));
  g::wr32(part + PART_OFFSET + 4, 46720);
  g::wr32(part + PART_OFFSET + 8, 0);
  for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
  gx::stretch(0x800E97D4u, 0x800E97F8u);  // the frame, the offset and the angles
  if (!g::call(kAttachedPartStep, 0x800E97FCu)) return;
  gx::exit_stretch(0x800E9804u, 0x800E980Cu);  // ra back, the frame released
  fr.pop();
  g::ret();
}
