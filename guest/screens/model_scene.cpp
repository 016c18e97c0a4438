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

// One frame of the scene; v0 = 1 once frame 216 is reached.
// 192 words: the split between the steps is an estimate (only the range is
// given; its words hold no others), and the call sites are where the steps'
// words put them. In the order they lie: the frame and the two kept
// registers 4, the two backdrop draws (10 each: the four stacked words, the
// four argument moves and the call), the first test 3; the sliding draws
// (their set-up 8, two loops of a pass each, the jump to the count 2); each
// further test 3; the settled draws and their two events (the frame
// numbers' tests 3 each, the fade, the sound request), the full draws and
// their two fades; the end (the fade's stop, v0 2 and the reloads 4); the
// count (its read 3, its store 1, v0 and the reloads 6); the return's pair.
constexpr gx::step kSceneSteps[] = {
    {.name = "frame", .words = 4},         {.name = "backdrop_a", .words = 10},  {.name = "backdrop_b", .words = 10},
    {.name = "test_1", .words = 3},        {.name = "slide_setup", .words = 8},  {.name = "slide_left", .words = 24},
    {.name = "slide_right", .words = 24},  {.name = "slide_jump", .words = 2},   {.name = "test_2", .words = 3},
    {.name = "settled", .words = 24},      {.name = "fade_20_test", .words = 3}, {.name = "fade_20", .words = 4},
    {.name = "sound_test", .words = 3},    {.name = "sound", .words = 6},        {.name = "test_3", .words = 3},
    {.name = "full", .words = 24},         {.name = "fade_25_test", .words = 3}, {.name = "fade_25", .words = 4},
    {.name = "fade_160_test", .words = 3}, {.name = "fade_160", .words = 4},     {.name = "test_4", .words = 3},
    {.name = "stop", .words = 2},          {.name = "end_v0", .words = 2},       {.name = "end_reloads", .words = 4},
    {.name = "count_read", .words = 3},    {.name = "count_store", .words = 1},  {.name = "count_end", .words = 6},
    {.name = "return_pair", .words = 2}};
constexpr gx::layout kScene = gx::lay_out({.first = 0x80009F78u, .last = 0x8000A274u}, kSceneSteps);
constexpr gx::laid<kScene> lay;

// A pass of a draw loop: the entry's reads, the draw with its stacked words
// (the pair among them) and the count's step and test; each loop's pass laid
// over its step.
constexpr gx::step kPassSteps[] = {
    {.name = "reads", .words = 10}, {.name = "draw", .words = 10}, {.name = "count", .words = 4}};
constexpr int kPassWords = 10 + 10 + 4;
constexpr gx::layout kSlideLeftPass =
    gx::lay_out({.first = lay.at("slide_left"), .last = lay.end("slide_left") - 4}, kPassSteps);
constexpr gx::layout kSlideRightPass =
    gx::lay_out({.first = lay.at("slide_right"), .last = lay.end("slide_right") - 4}, kPassSteps);
constexpr gx::layout kSettledPass =
    gx::lay_out({.first = lay.at("settled"), .last = lay.end("settled") - 4}, kPassSteps);
constexpr gx::layout kFullPass = gx::lay_out({.first = lay.at("full"), .last = lay.end("full") - 4}, kPassSteps);

// A model through the builder: the four stacked words, then the four
// argument moves before the call's `site`.
bool draw(u32 site, u32 model, u32 x, u32 y, u32 z, u32 extra) {
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16, 0);
  g::wr32(sp + 20, 0);
  g::wr32(sp + 24, 0);
  g::wr32(sp + 28, extra);
  g::charge(4);
  return call4(kModelDrawPrefixed, site, model, x, y, z);
}

// Entries [from, to) of the scene's table, the first position value moved
// by `shift`, by the loop whose pass is laid out as `P`.
template <const gx::layout& P>
bool draw_entries(u32 from, u32 to, u32 shift) {
  constexpr gx::laid<P> pass;
  const u32 sp = g::r(g::SP);
  for (u32 i = from; i < to; ++i) {
    g::wr32(sp + kCounterSlot, i);
    const u32 e = kSceneModels + 16u * i;
    const u32 model = u32(s32(g::rds16(e + 2)));
    const u32 x = g::rd32(e + 4) + shift;
    const u32 y = g::rd32(e + 8);
    const u32 extra = u32(s32(g::rds16(e + 14)));
    pass.run("reads");
    if (!draw(pass.site("draw", 4 + 4), model, x, y, kModelDepth, extra)) return false;
    gx::pass_end(i + 1 < to, 4, kPassWords);  // the count's step and test
  }
  g::wr32(sp + kCounterSlot, to);
  return true;
}

bool fade(u32 site, u32 routine, u32 colour, u32 frames) { return call2(routine, site, colour, frames); }

}  // namespace

GUEST_ROUTINE(80009F78, 8000A274) {
  gx::frame fr(kFrame, 48);
  const u32 sp = fr.sp();
  g::wr32(sp + 44, g::r(g::S1));
  g::wr32(sp + 40, g::r(g::S0));
  lay.run("frame");

  if (!draw(lay.site("backdrop_a", 8), kBackdropModel, 0, 0x3800, 0x00FE8000u, 0x7FFF)) return;
  if (!draw(lay.site("backdrop_b", 8), kBackdropModel, 0, u32(-0x3800), 0x00FE8000u, 0x7FFF)) return;

  s32 f = g::rds32(kSceneFrame);
  lay.run("test_1");
  if (f < 15) {
    const u32 d = ((15u - u32(f)) * 5u * 15u) * 32u;  // 2400 per frame still to go
    lay.run("slide_setup");
    if (!draw_entries<kSlideLeftPass>(0, 3, 0u - d)) return;
    if (!draw_entries<kSlideRightPass>(3, 6, d)) return;
    lay.run("slide_jump");              // the jump to the count
    lay.skip("test_2", "end_reloads");  // the other steps
  } else if (lay.skip("slide_setup", "slide_jump"), lay.run("test_2"), f < 25) {
    if (!draw_entries<kSettledPass>(0, 6, 0)) return;
    lay.run("fade_20_test");
    if (g::rds32(kSceneFrame) == 20) {
      if (!fade(lay.site("fade_20", 2), kFadeUp, 0x00FFFFFFu, 5)) return;
    } else {
      lay.skip("fade_20");
    }
    lay.run("sound_test");
    if (g::rds32(kSceneFrame) == 15) {
      if (!call4(kSoundRequest, lay.site("sound", 4), 0x55, sp + kCounterSlot, 0, 1)) return;
    } else {
      lay.skip("sound");
    }
    lay.skip("test_3", "end_reloads");  // the other steps
  } else if (lay.skip("settled", "sound"), lay.run("test_3"), f < 210) {
    if (!draw_entries<kFullPass>(0, 44, 0)) return;
    lay.run("fade_25_test");
    if (g::rds32(kSceneFrame) == 25) {
      if (!fade(lay.site("fade_25", 2), kFadeDown, 0x00FFFFFFu, 30)) return;
    } else {
      lay.skip("fade_25");
    }
    lay.run("fade_160_test");
    if (g::rds32(kSceneFrame) == 160) {
      if (!fade(lay.site("fade_160", 2), kFadeUp, 0, 40)) return;
    } else {
      lay.skip("fade_160");
    }
    lay.skip("test_4", "end_reloads");  // the other steps
  } else if (lay.skip("full", "fade_160"), lay.run("test_4"), f >= kSceneEnd) {
    if (!call0(kFadeStop, lay.site("stop"))) return;
    g::r(g::V0, 1);
    lay.run("end_v0");
    g::r(g::S1, g::rd32(sp + 44));
    g::r(g::S0, g::rd32(sp + 40));
    lay.run("end_reloads");
    lay.skip("count_read", "count_end");  // the count
    fr.pop();
    g::ret();
    return;
  } else {
    lay.skip("stop", "end_reloads");  // the end
  }

  f = g::rds32(kSceneFrame);
  lay.run("count_read");
  const bool running = g::rds16(kPause) == 0;
  if (running) g::wr32(kSceneFrame, u32(f) + 1u);
  lay.run_if(running, "count_store");
  g::r(g::V0, 0);
  g::r(g::S1, g::rd32(sp + 44));
  g::r(g::S0, g::rd32(sp + 40));
  lay.run("count_end");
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
