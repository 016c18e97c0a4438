// The timed model scene of a game-flow state: 3D models from a table in the
// program data, slid into place over the first 15 frames, one sound and
// three screen fades at fixed frame numbers, and the end reported after 216
// unpaused frames.
#include "guest/flow_steps/flow_steps.h"
#include "guest/screens/screens.h"

using namespace screens;

namespace {

constexpr u32 kFrame = 56;
constexpr u32 kCounterSlot = 32;  // the draw loop's counter; also the sound's position record
constexpr u32 kBackdropModel = 0x0D9E;
constexpr u32 kModelDepth = 0x00FE4000u;

using flow_steps::cursor;

// A model through the builder: the four stacked words and the four argument
// moves before the call's site.
bool draw(cursor& c, u32 model, u32 x, u32 y, u32 z, u32 extra) {
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16, 0);
  g::wr32(sp + 20, 0);
  g::wr32(sp + 24, 0);
  g::wr32(sp + 28, extra);
  c.run(4);
  return call4(kModelDrawPrefixed, c.site(4), model, x, y, z);
}

// A pass of a draw loop: the entry's reads (10), the draw with its stacked
// words (10, the pair among them) and the count's step and test (4).
constexpr int kPassWords = 10 + 10 + 4;

// Entries [from, to) of the scene's table, the first position value moved
// by `shift`.
bool draw_entries(cursor& c, u32 from, u32 to, u32 shift) {
  const u32 sp = g::r(g::SP);
  const u32 pass = c.a;
  for (u32 i = from; i < to; ++i) {
    c.a = pass;
    g::wr32(sp + kCounterSlot, i);
    const u32 e = kSceneModels + 16u * i;
    const u32 model = u32(s32(g::rds16(e + 2)));
    const u32 x = g::rd32(e + 4) + shift;
    const u32 y = g::rd32(e + 8);
    const u32 extra = u32(s32(g::rds16(e + 14)));
    c.run(10);
    if (!draw(c, model, x, y, kModelDepth, extra)) return false;
    gx::pass_end(i + 1 < to, 4, kPassWords);  // the count's step and test
    c.over(4);
  }
  g::wr32(sp + kCounterSlot, to);
  return true;
}

bool fade(cursor& c, u32 routine, u32 colour, u32 frames) { return call2(routine, c.site(2), colour, frames); }

// A step that one of the frame numbers runs.
void run_if(cursor& c, bool runs, int n, const g::place& at = g::place()) {
  if (runs)
    c.run(n, at);
  else
    c.left_out(n);
}

}  // namespace

// One frame of the scene; v0 = 1 once frame 216 is reached.
// 192 words: the split between the steps is an estimate (only the range is
// given), and the call sites are where a cursor from the entry, moved on by
// each step's words run or left out, puts them. In the order they lie: the
// frame and the two backdrop draws with the first test (27); the sliding
// draws (58: their set-up 8, two loops of a pass each, the jump to the
// count); each further test 3; the settled draws and their two events (40),
// the full draws and their two fades (38); the end (8: the fade's stop, v0
// and the reloads); the count (10, its store 1 of them); the return's pair.
GUEST_ROUTINE(80009F78, 8000A274) {
  constexpr int kTest = 3, kSliding = 8 + 2 * kPassWords + 2, kSettled = kPassWords + 3 + 4 + 3 + 6,
                kFull = kPassWords + 3 + 4 + 3 + 4, kEnd = 8, kCount = 10;
  gx::frame fr(kFrame, 48);
  cursor c{0x80009F78u};
  const u32 sp = fr.sp();
  g::wr32(sp + 44, g::r(g::S1));
  g::wr32(sp + 40, g::r(g::S0));
  c.run(4);  // the frame and the two kept registers

  if (!draw(c, kBackdropModel, 0, 0x3800, 0x00FE8000u, 0x7FFF)) return;
  if (!draw(c, kBackdropModel, 0, u32(-0x3800), 0x00FE8000u, 0x7FFF)) return;

  s32 f = g::rds32(kSceneFrame);
  c.run(kTest);
  if (f < 15) {
    const u32 d = ((15u - u32(f)) * 5u * 15u) * 32u;  // 2400 per frame still to go
    c.run(8);
    if (!draw_entries(c, 0, 3, 0u - d)) return;
    if (!draw_entries(c, 3, 6, d)) return;
    c.run(2);                                         // the jump to the count
    c.left_out(3 * kTest + kSettled + kFull + kEnd);  // the other steps
  } else if (c.left_out(kSliding), c.run(kTest), f < 25) {
    if (!draw_entries(c, 0, 6, 0)) return;
    c.run(3);
    if (g::rds32(kSceneFrame) == 20) {
      if (!fade(c, kFadeUp, 0x00FFFFFFu, 5)) return;
    } else {
      c.left_out(4);  // the fade
    }
    c.run(3);
    if (g::rds32(kSceneFrame) == 15) {
      if (!call4(kSoundRequest, c.site(4), 0x55, sp + kCounterSlot, 0, 1)) return;
    } else {
      c.left_out(6);  // the sound request
    }
    c.left_out(2 * kTest + kFull + kEnd);  // the other steps
  } else if (c.left_out(kSettled), c.run(kTest), f < 210) {
    if (!draw_entries(c, 0, 44, 0)) return;
    c.run(3);
    if (g::rds32(kSceneFrame) == 25) {
      if (!fade(c, kFadeDown, 0x00FFFFFFu, 30)) return;
    } else {
      c.left_out(4);  // the fade
    }
    c.run(3);
    if (g::rds32(kSceneFrame) == 160) {
      if (!fade(c, kFadeUp, 0, 40)) return;
    } else {
      c.left_out(4);  // the fade
    }
    c.left_out(kTest + kEnd);  // the other steps
  } else if (c.left_out(kFull), c.run(kTest), f >= kSceneEnd) {
    if (!call0(kFadeStop, c.site())) return;
    g::r(g::V0, 1);
    c.run(2);
    g::r(g::S1, g::rd32(sp + 44));
    g::r(g::S0, g::rd32(sp + 40));
    c.run(4);
    c.left_out(kCount);  // the count
    fr.pop();
    g::ret();
    return;
  } else {
    c.left_out(kEnd);  // the end
  }

  f = g::rds32(kSceneFrame);
  c.run(3);
  const bool running = g::rds16(kPause) == 0;
  if (running) g::wr32(kSceneFrame, u32(f) + 1u);
  run_if(c, running, 1);  // the store
  g::r(g::V0, 0);
  g::r(g::S1, g::rd32(sp + 44));
  g::r(g::S0, g::rd32(sp + 40));
  c.run(6);
  fr.pop();
  g::ret();
}

// End of the scene's state: the screen fade off.
GUEST_ROUTINE(8000A278, 8000A294) {
  gx::frame fr(24, 16);
  if (!call0(kFadeStop, 0x8000A278u)) return;
  g::charge(4);  // with the frame's words: the 8 words of the range
  fr.pop();
  g::ret();
}
