// The record draw pass: empties the hit-test lists, latches the frame clock,
// lets the record's two scene routines draw (or draws its tile grids), ends
// the hit-id list and draws the viewer-centred model.
#include "guest/draw_pass/draw_pass.h"

using namespace draw_pass;

GUEST_ROUTINE(80094D58, 80094EDC) {
  // The split of the range's words between the steps is an estimate: the
  // lists' set-up 26, the pause test 3 and the clock's store 1, the opening
  // call 3; the first slot's test 4, its routine's call and the branch over
  // the grid 4, the grid's test 3 and its call 4; the second slot's test 3,
  // its grid's test 3, the compare 3 and the call 4, its routine's compare 3
  // and call 2; the list's end and the request's test 5, the model's choice
  // 8 and its draw 9, the closing call 3, the frame's return 5 and the
  // return. The call sites are placed by these words.
  const u32 rec = g::r(g::A0);
  gx::frame fr(64, 56);
  const u32 sp = fr.sp();
  g::wr32(sp + 32, g::rd32(kModelChoice));
  g::wr32(sp + 36, g::rd32(kModelChoice + 4));
  g::wr16(sp + 40, g::rd16(kModelChoice + 8));
  g::wr16(kViewMarker, 0);
  g::wr32(kDrawPassWord, 1);
  g::charge(16);
  if (!g::call(kClearOverlay, 0x80094D98u)) return;  // clears the overlay halfword
  g::wr32(kHitIdPtr, kHitIds);
  g::wr16(kDrawnModelEnd, 0xFFFFu);
  g::charge(8 + 3);
  if (g::rds16(kPause) == 0) {
    g::wr32(kFrameClock, g::rd16(kLinkFrameCounter));
    g::charge(1);
  } else {
    gx::skips(1);  // the clock's store
  }
  if (!gx::call1(kEmptyHook, 0x80094DD4u, 0)) return;  // opens the drawing stretch
  const u32 keep = g::r(g::V0);
  const u32 r1 = g::rd32(rec + PR_FRAME_ROUTINE_A);
  g::charge(4);
  if (r1 != kNone) {
    gx::skips(3 + 4);  // the first grid
    g::pc(0x80094DECu);
    g::r(g::A0, rec);
    if (!g::call_ptr(r1)) return;
    g::charge(2);
  } else {
    gx::skips(4);  // the first routine
    const u32 g1 = g::rd32(rec + PR_BLOCK_40);
    g::charge(3);
    if (g1 == kNone) gx::skips(4);  // the grid's call
    if (g1 != kNone && !gx::call2(kTileGrid, 0x80094E10u, g1, 56)) return;
  }
  const u32 r2 = g::rd32(rec + PR_FRAME_ROUTINE_B);
  g::charge(3);
  if (r2 != kNone) {
    gx::skips(3 + 3 + 4);  // the second grid
    g::charge(3);
    if (r2 != g::rd32(rec + PR_FRAME_ROUTINE_A)) {
      g::pc(0x80094E58u);
      g::r(g::A0, rec);
      if (!g::call_ptr(r2)) return;
    } else {
      gx::skips(2);  // the routine's call
    }
  } else {
    gx::skips(3 + 2);  // the second routine
    const u32 g2 = g::rd32(rec + PR_BLOCK_48);
    g::charge(3);
    if (g2 != kNone) {
      g::charge(3);
      const bool other = g2 != g::rd32(rec + PR_BLOCK_40);
      if (!other) gx::skips(4);  // the grid's call
      if (other && !gx::call2(kTileGrid, 0x80094E44u, g2, 56)) return;
    } else {
      gx::skips(3 + 4);  // the compare and the grid's call
    }
  }
  g::wr16(g::rd32(kHitIdPtr), 0xFFFFu);
  g::charge(5);
  if (g::rd32(kDrawPassWord) != 0) {
    const s32 idx = g::rds16(rec + PR_BLOCK_56);
    const s32 model = g::rds16(sp + 32 + 2u * u32(idx));
    g::charge(8);
    if (model >= 0) {
      const u32 y = g::rd32(kViewY) + g::rd32(rec + PR_BLOCK_60);
      if (!angle_draw(0x80094EB0u, u32(model), g::rd32(kViewX), y, g::rd32(kViewZ), 0, 0, 0)) return;
    } else {
      gx::skips(9);  // the model's draw
    }
  } else {
    gx::skips(8 + 9);  // the model's choice and draw
  }
  if (!gx::call1(kEmptyHook, 0x80094EBCu, keep)) return;  // closes the drawing stretch
  g::charge(5);
  fr.pop();
  g::ret();
}
