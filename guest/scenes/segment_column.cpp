// A scene with a tall column: a model at the fixed placement (entered in the
// hit-id list), the column's segments near the scene height, a backdrop that
// follows the viewer and a model that blinks between two forms.
#include "guest/scenes/scenes.h"

using namespace scenes;

namespace {
constexpr s32 kSegmentHeight = 96000;
constexpr u32 kSegments = 0x230;  // 11 segment models
}  // namespace

GUEST_ROUTINE(80094BF4, 80094D54) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(48, 40);
  // The split between the steps is an estimate, and so are the places and
  // the calls' sites it lays out.
  g::charge(13);  // the frame, its keeps and the first model's moves
  if (!gx::call3(kPacketDraw, 0x80094C34u, 0x79F, kFixedPos, kFixedMatrix)) return;
  g::pc(0x80094C3Cu);
  const s32 n = gx::div_checked(g::rd32(kMoverPosition), u32(kSegmentHeight), 0x80094C3Cu, 38);
  const s32 hi = n + 3 >= 12 ? 11 : n + 3;
  const s32 lo = n - 1 < 0 ? 0 : n - 1;
  g::charge(8);
  if (lo >= hi) gx::skips(13);  // the segment's pass
  for (s32 k = lo; k < hi; ++k) {
    g::pc(0x80094C68u);
    const u32 h = g::rd32(kMoverPosition);
    g::charge(3);
    if (!gx::call5(kValueDraw, 0x80094C88u, kSegments + u32(k), 0, 0u - h, 0, kFixedMatrix)) return;
    g::pc(0x80094C90u);
    gx::pass_end(k + 1 < hi, 3, 13);  // the step, the test and the branch back close every pass
  }
  g::pc(0x80094C9Cu);
  append_hit_id(0x79F);
  const s32 h = g::rds32(kMoverPosition);
  const u32 y = g::rd32(rec + PR_BLOCK_60) + g::rd32(kViewY) - u32(h / 2);
  g::charge(8);
  if (!angle_draw(0x80094CE8u, 0x801, g::rd32(kViewX), y, g::rd32(kViewZ), 0, 0, 0)) return;
  g::pc(0x80094CF0u);
  g::wr32(kDrawPassWord, 0);
  u32 m = 0x795;
  if (g::rds16(kPause) == 0 && (g::rd32(kFrameClock) & 0x40) == 0) m = 0x796;
  g::charge(10);
  if (!gx::call3(kPacketDraw, 0x80094D24u, m, kFixedPos, kFixedMatrix)) return;
  g::pc(0x80094D2Cu);
  g::charge(9);
  fr.pop();
  g::ret();
}
