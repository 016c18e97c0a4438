// The continue prompt's progress gauge: 60 segments under the pictures, 20
// for each part of the game, each segment shown by giving its own palette
// entry its colour. The set-up draws the pieces with every segment black;
// the fill shows one more segment every second frame up to the player's
// progress.
#include "guest/continue_flow/continue_flow.h"

using namespace continue_flow;

namespace {
constexpr s32 kLastSegment = 59;
// Palette entry of segment s: its group's first entry plus its place in the
// group of ten, quotient and remainder of one divide by 10.
u32 segment_entry(s32 s) {
  gx::host_divides(1);
  g::charge(35);
  return g::rd32(kGaugeGroups + 4u * u32(s / 10)) + u32(s % 10);
}
u32 segment_word(s32 s) { return kSegmentWords + 4u * u32(s); }

struct piece {
  s32 col;
  u32 entry;
  s32 width;
};
constexpr piece kPieces[6] = {{3, 0x13E2, 6},  {9, 0x13EE, 5},  {14, 0x13F8, 6},
                              {20, 0x1404, 5}, {25, 0x140E, 6}, {31, 0x141A, 6}};
}  // namespace

// Gauge set-up (once the flow has run 10 frames): every segment black and
// hidden, nothing shown, the six pieces drawn, next second display step.
GUEST_ROUTINE(80016180, 800162CC) {
  gx::frame fr(40, 32);
  g::charge(4);
  if (g::rds32(kFlowFrames) < 10) {
    gx::skips(8 + 20 + 2 + 42 + 3);  // the set-up
    g::charge(3);
    fr.pop();
    g::ret();
    return;
  }
  // The frame's keeps and the walk's start (the split between the steps is
  // an estimate).
  g::charge(8);
  for (s32 s = kLastSegment; s >= 0; --s) {
    const u32 entry = segment_entry(s);
    g::charge(10);
    if (!colour(0x800161E4u, entry, 0)) return;
    g::wr32(segment_word(s), 0);
    gx::pass_end(s > 0, 5, 20);  // the store, the step and the test close every pass
  }
  g::wr32(kGaugeShown, 0);
  g::charge(2);
  // Each piece's call after its five moves, the first 2 words past the walk.
  static constexpr u32 kSites[6] = {0x8001621Cu, 0x80016238u, 0x80016254u, 0x80016270u, 0x8001628Cu, 0x800162A8u};
  for (int i = 0; i < 6; ++i)
    if (!block(kSites[i], kPieces[i].col, 23, kPieces[i].entry, kPieces[i].width, 2)) return;
  g::wr32(kSecondStep, g::rd32(kSecondStep) + 1);
  g::charge(3);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Gauge fill: the target from the part of the game and the progress byte;
// all shown segments coloured again; one more shown every second frame. The
// split of the 94 words between the steps is an estimate: the frame, the
// target and the two tests that return 43, the shown word's test 5, a pass
// 17, the frame counter's test 7, the step 9 and the clamp's store 2, the
// return 9. The steps out of the pass hold their share of the range's words
// no step names; the pass's call lies where these words put it.
GUEST_ROUTINE(800162D0, 80016444) {
  constexpr int kTarget = 43, kShownTest = 5, kPass = 17, kCounterTest = 7, kStep = 9 + 2, kReturn = 9;
  static_assert(kTarget + kShownTest + kPass + kCounterTest + kStep + kReturn + 2 ==
                gx::words(0x800162D0u, 0x80016444u));
  gx::frame fr(32, 24);
  const u32 progress = g::rd8(local_record() + PR_PROGRESS);
  s32 a = s32(progress / 5u) - 1;
  if (a > 19) a = 19;
  s32 target = s32(20u * (g::rd32(kGamePart) - 1u) + u32(a));
  // A part past the third would reach beyond the 60 segment words and the
  // six groups: the gauge is full there.
  if (target > kLastSegment) target = kLastSegment;
  g::wr32(kGaugeTarget, u32(target));
  gx::host_divides(1);  // the progress byte by 5
  g::charge(kTarget + 35);
  if (g::rds16(kPause) != 0 || target < 0) {
    gx::skips(kShownTest + kPass + kCounterTest + kStep);  // the colours and the step
    g::charge(kReturn);
    fr.pop();
    g::ret();
    return;
  }
  const s32 shown = g::rds32(kGaugeShown);
  g::charge(kShownTest);
  if (shown >= 0) {
    const s32 last = shown > kLastSegment ? kLastSegment : shown;
    for (s32 s = 0; s <= last; ++s) {
      g::wr32(segment_word(s), 0x20);
      const u32 entry = segment_entry(s);
      g::charge(10);
      if (!gx::call_args(kColourCopy, 0x800163BCu, 1, entry)) return;
      gx::pass_end(s < last, 4, kPass);
    }
  } else {
    gx::skips(kPass);  // no segment shown yet
  }
  g::charge(kCounterTest);
  if ((g::rd32(kFrameCounter) & 1u) == 0) {
    const s32 next = s32(g::rd32(kGaugeShown) + 1u);
    g::wr32(kGaugeShown, u32(next));
    g::charge(9);
    if (target < next) {
      g::wr32(kGaugeShown, u32(target));
      g::charge(2);
    } else {
      gx::skips(2);  // the target's store
    }
  } else {
    gx::skips(kStep);  // an odd frame shows no more
  }
  g::charge(kReturn);
  fr.pop();
  g::ret();
}
