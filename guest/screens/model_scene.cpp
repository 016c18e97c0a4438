// The timed model scene of a game-flow state: 3D models from a table in the
// program data, slid into place over the first 15 frames, one sound and
// three screen fades at fixed frame numbers, and the end reported after 216
// unpaused frames.
#include "guest/screens/screens.h"

using namespace screens;

namespace {

constexpr u32 kFrame = 56;
constexpr u32 kCounterSlot = 32;  // the draw loop's counter; also the sound's position record
constexpr u32 kBackdropModel = 0x0D9E;
constexpr u32 kModelDepth = 0x00FE4000u;

bool draw(u32 site, u32 model, u32 x, u32 y, u32 z, u32 extra) {
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16, 0);
  g::wr32(sp + 20, 0);
  g::wr32(sp + 24, 0);
  g::wr32(sp + 28, extra);
  g::charge(4);
  return call4(kModelDrawPrefixed, site, model, x, y, z);
}

// A pass of a draw loop: the entry's reads (10), the draw with its stacked
// words (10, the pair among them) and the count's step and test (4).
constexpr int kPassWords = 10 + 10 + 4;

// Entries [from, to) of the scene's table, the first position value moved
// by `shift`.
bool draw_entries(u32 from, u32 to, u32 shift, u32 site) {
  const u32 sp = g::r(g::SP);
  for (u32 i = from; i < to; ++i) {
    g::wr32(sp + kCounterSlot, i);
    const u32 e = kSceneModels + 16u * i;
    const u32 model = u32(s32(g::rds16(e + 2)));
    const u32 x = g::rd32(e + 4) + shift;
    const u32 y = g::rd32(e + 8);
    const u32 extra = u32(s32(g::rds16(e + 14)));
    g::charge(10);
    if (!draw(site, model, x, y, kModelDepth, extra)) return false;
    g::pc(site + 8);
    gx::pass_end(i + 1 < to, 4, kPassWords);
  }
  g::wr32(sp + kCounterSlot, to);
  return true;
}

bool fade(u32 routine, u32 site, u32 colour, u32 frames) { return call2(routine, site, colour, frames); }

}  // namespace

// One frame of the scene; v0 = 1 once frame 216 is reached.
// 192 words: the split between the steps is an estimate (only the range is
// given): the frame and the two backdrop draws with the first test (27); the
// sliding draws (58: their set-up 8, two loops of a pass each, the jump to
// the count); each further test 3; the settled draws and their two events
// (40), the full draws and their two fades (38); the end (8, with its
// return); the count (10, its store 1 of them); the return's pair.
GUEST_ROUTINE(80009F78, 8000A274) {
  constexpr int kTest = 3, kSliding = 8 + 2 * kPassWords + 2, kSettled = kPassWords + 3 + 4 + 3 + 6,
                kFull = kPassWords + 3 + 4 + 3 + 4, kEnd = 8, kCount = 10;
  gx::frame fr(kFrame, 48);
  const u32 sp = fr.sp();
  g::pc(0x80009F7Cu);
  g::wr32(sp + 44, g::r(g::S1));
  g::wr32(sp + 40, g::r(g::S0));
  g::charge(4);

  if (!draw(0x80009FB4u, kBackdropModel, 0, 0x3800, 0x00FE8000u, 0x7FFF)) return;
  if (!draw(0x80009FE0u, kBackdropModel, 0, u32(-0x3800), 0x00FE8000u, 0x7FFF)) return;

  g::pc(0x80009FE8u);
  s32 f = g::rds32(kSceneFrame);
  g::charge(3);
  if (f < 15) {
    gx::skips(3 * kTest + kSettled + kFull + kEnd);   // the other steps
    const u32 d = ((15u - u32(f)) * 5u * 15u) * 32u;  // 2400 per frame still to go
    g::charge(8);
    if (!draw_entries(0, 3, 0u - d, 0x8000A04Cu)) return;
    if (!draw_entries(3, 6, d, 0x8000A0B4u)) return;
    g::charge(2);
  } else if (g::charge(kTest), f < 25) {
    gx::skips(kSliding + 2 * kTest + kFull + kEnd);  // the other steps
    if (!draw_entries(0, 6, 0, 0x8000A10Cu)) return;
    g::pc(0x8000A11Cu);
    g::charge(3);
    if (g::rds32(kSceneFrame) == 20) {
      if (!fade(kFadeUp, 0x8000A12Cu, 0x00FFFFFFu, 5)) return;
    } else {
      gx::skips(4);  // the fade
    }
    g::pc(0x8000A134u);
    g::charge(3);
    if (g::rds32(kSceneFrame) == 15) {
      if (!call4(kSoundRequest, 0x8000A14Cu, 0x55, sp + kCounterSlot, 0, 1)) return;
    } else {
      gx::skips(6);  // the sound request
    }
  } else if (g::charge(kTest), f < 210) {
    gx::skips(kSliding + kSettled + kTest + kEnd);  // the other steps
    if (!draw_entries(0, 44, 0, 0x8000A19Cu)) return;
    g::pc(0x8000A1ACu);
    g::charge(3);
    if (g::rds32(kSceneFrame) == 25) {
      if (!fade(kFadeDown, 0x8000A1BCu, 0x00FFFFFFu, 30)) return;
    } else {
      gx::skips(4);  // the fade
    }
    g::pc(0x8000A1C4u);
    g::charge(3);
    if (g::rds32(kSceneFrame) == 160) {
      if (!fade(kFadeUp, 0x8000A1D4u, 0, 40)) return;
    } else {
      gx::skips(4);  // the fade
    }
  } else if (g::charge(kTest), f >= kSceneEnd) {
    gx::skips(kSliding + kSettled + kFull + kCount);  // the other steps and the count
    if (!call0(kFadeStop, 0x8000A1F0u)) return;
    g::pc(0x8000A1F8u);
    g::r(g::V0, 1);
    g::charge(2);
    g::pc(0x8000A254u);
    g::r(g::S1, g::rd32(sp + 44));
    g::r(g::S0, g::rd32(sp + 40));
    g::charge(4);
    fr.pop();
    g::ret();
    return;
  } else {
    gx::skips(kSliding + kSettled + kFull + kEnd);  // every step but the count
  }

  g::pc(0x8000A200u);
  f = g::rds32(kSceneFrame);
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    g::wr32(kSceneFrame, u32(f) + 1u);
    g::charge(1);
  } else {
    gx::skips(1);  // the store
  }
  g::r(g::V0, 0);
  g::pc(0x8000A254u);
  g::r(g::S1, g::rd32(sp + 44));
  g::r(g::S0, g::rd32(sp + 40));
  g::charge(6);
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
