// A fixed scene: a tile grid of the program's data, then two models that a
// per-code table of continuation points draws, holds back, or draws only
// while the viewer is low enough.
#include "guest/scenes/scenes.h"

using namespace scenes;

namespace {
constexpr u32 kGrid = 0x8013C48Cu;
constexpr u32 kJumpTable = 0x801341F8u;  // 19 continuation addresses for codes 208..226
constexpr u32 kHeightTest = 0x800929B4u;
constexpr u32 kDrawBoth = 0x800929CCu;
constexpr u32 kDone = 0x80092A04u;
}  // namespace

// The continuation points split the range: the grid and the code's test
// 0x80092944-0x8009299C (23 words), the table's jump to 0x800929B0 (5), the
// height test to 0x800929C8 (6), the drawing to 0x80092A00 (14), the return
// from 0x80092A04 (6). Where the calls lie within them is an estimate.
GUEST_ROUTINE(80092944, 80092A18) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(32, 24);
  g::charge(5);
  if (!gx::call2(kTileGrid, 0x80092960u, kGrid, 100)) return;
  g::pc(0x80092968u);
  const u32 h =
      (g::rd32(rec + PR_STATE) & kStateSegmentBit) ? g::rd16(rec + PR_NEXT_TRACK) : g::rd16(rec + PR_TRACK_ID);
  const u32 k = u32(s32(s16(u16(h - 208))));
  g::charge(14);
  u32 target = kDrawBoth;
  if (k < 19) {
    g::pc(0x800929A0u);
    target = g::rd32(kJumpTable + 4 * k);
    g::charge(5);
  } else {
    gx::skips(5 + 6);  // the table's jump and the height test
  }
  switch (target) {
    case kHeightTest:
      g::pc(kHeightTest);
      g::charge(6);
      if (g::rds32(kViewY) > 0xAFFF) {
        gx::skips(14);  // the drawing
        break;
      }
      [[fallthrough]];
    case kDrawBoth:
      if (target == kDrawBoth && k < 19) gx::skips(6);  // the height test
      if (!gx::call3(kPacketDraw, 0x800929D8u, 0x7D7, kFixedPos, kFixedMatrix)) return;
      if (!gx::call3(kPacketDraw, 0x800929ECu, 0x7D8, kFixedPos, kFixedMatrix)) return;
      g::charge(4);
      break;
    case kDone:
      gx::skips(6 + 14);  // the height test and the drawing
      break;
    default:
      g::jump(target);
      return;  // the core resolves or reports it
  }
  g::pc(kDone);
  g::charge(4);
  fr.pop();
  g::ret();
}
