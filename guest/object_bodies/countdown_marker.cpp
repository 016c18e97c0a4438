// The rising count-down marker: a small model drawn at a screen point for a
// count of frames, rising 2 pixels a frame and blinking in its last 15
// frames; one routine uses its caller's count and point, the other its own,
// taking the point from the object being run.
#include "guest/object_bodies/object_bodies.h"

using namespace object_bodies;

namespace {

// The drawing step with count c (already lowered) and the point at `pt`.
// The split between the steps is an estimate: 3 for each of the two tests
// of the link and the latch, 10 for the point, 2 for each of the blink's two
// tests, 30 for the draw (its two divides among them); the draw's call site
// is placed by these words, from the step's first word `base`.
bool draw_step(s32 c, u32 pt, u32 base) {
  constexpr int kPoint = 10, kBlinkTest = 2, kDraw = 30;
  g::charge(3);
  if (g::rd32(prog::kLinkMode) == 0) {
    g::charge(3);
    if (g::rd32(kStateLatch) != 0) {
      gx::skips(kPoint + 2 * kBlinkTest + kDraw);  // the point and the draw
      return true;
    }
  } else {
    gx::skips(3);  // the latch's test
  }
  const s32 x = g::rds32(pt) - 320;
  g::wr32(pt, u32(x));
  const s32 d = 30 - c;
  const s32 y = s32(u32(2 * d + 240) - g::rd32(pt + 4));
  g::wr32(pt + 4, u32(y));
  g::charge(kPoint + kBlinkTest);
  if (d < 15) {
    gx::skips(kBlinkTest);  // the count's odd test
  } else {
    g::charge(kBlinkTest);
    if (!(c & 1)) {
      gx::skips(kDraw);  // the draw
      return true;
    }
  }
  // Screen pixels to model units: 3 * 65536 / 773, the product wrapping.
  const s32 px = s32(3u * u32(x) * 65536u) / 773;
  const s32 py = s32(3u * u32(y) * 65536u) / 773;
  gx::host_divides(2);  // the program's two DIVs, their cycles among the 90
  g::charge(90);
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 20, 0);
  g::wr32(sp + 24, 0);
  g::wr32(sp + 28, 0x4000);
  g::charge(3);
  return gx::call5(kModelDrawPrefixed, base + 4 * 48, kMarkerModel, u32(px), u32(py), 0xFFFD0000u, 0);
}

// The frame's words: sp down and ra kept at the entry, ra back and sp up at
// the end.
constexpr int kFrameOpen = 2, kFrameClose = 2;

}  // namespace

// (&count, &point).
GUEST_ROUTINE(800B6810, 800B690C) {
  gx::frame fr(40, 32);
  const u32 cnt = g::r(g::A0), pt = g::r(g::A1);
  const s32 c = g::rds32(cnt);
  g::charge(kFrameOpen + 4);
  if (c != 0) {
    g::wr32(cnt, u32(c - 1));
    g::charge(2);
    if (!draw_step(c - 1, pt, 0x800B6830u)) return;
  } else {
    gx::skips(2 + 50);  // the count's step and the drawing step
  }
  g::charge(kFrameClose + 2);
  fr.pop();
  g::ret();
}

// (record): its own count, started by bit 16 of the record's first word.
GUEST_ROUTINE(800B6910, 800B6A4C) {
  gx::frame fr(40, 32);
  const u32 rec = g::r(g::A0);
  // The split between the steps is an estimate: 4 for the start bit's
  // test, 5 for the game flag's, 2 for the count's start, 3 for the count's
  // test, 5 for the projection's call, 3 for the count's step; the call
  // sites are placed by these words.
  g::charge(kFrameOpen + 4);
  bool start = false;
  if (g::rd32(rec) & 0x10000u) {
    g::charge(5);
    start = !(g::rd8(prog::kGameFlags) & 0x08u);
  } else {
    gx::skips(5);  // the game flag's test
  }
  if (start) {
    g::wr32(kMarkerCount, 30);
    g::charge(2);
  } else {
    gx::skips(2);  // the count's start
  }
  g::charge(3);
  if (g::rd32(kMarkerCount) == 0) gx::skips(5 + 3 + 50);  // the projection, the count's step and the drawing step
  if (g::rd32(kMarkerCount) != 0) {
    // The screen point of part 3 of the object being run.
    if (!gx::call3(kObjectProject, 0x800B695Cu, 0xFFFFFFFFu, 3, kMarkerPoint)) return;
    const s32 c = g::rds32(kMarkerCount) - 1;
    g::wr32(kMarkerCount, u32(c));
    g::charge(3);
    if (!draw_step(c, kMarkerPoint, 0x800B6970u)) return;
  }
  g::charge(kFrameClose + 2);
  fr.pop();
  g::ret();
}
