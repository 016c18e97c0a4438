// The nearest-hit search: a ray tested against every model of the last draw
// pass's hit-id list and drawn-model list, keeping the hit nearest to its
// start; the scenery part of a shot's hit test.
#include "guest/draw_pass/draw_pass.h"

using namespace draw_pass;

namespace {
// One model test; false while an unwind passes.
bool test_model(u32 model, u32 pos, u32 mat, u32 start, u32 vec, u32 cand, u32 result, u32* best, u32 site) {
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16, vec);
  g::wr32(sp + 20, cand);
  g::charge(2);
  if (!gx::call4(kModelRayTest, site, sx16(model), pos, mat, start)) return false;
  const u32 h = g::r(g::V0);
  g::pc(site + 8);
  g::charge(6);
  if ((h & 0xFFFF) != 0 && g::rds32(cand + 12) < g::rds32(result + 12)) {
    for (u32 k = 0; k < 16; k += 4) g::wr32(result + k, g::rd32(cand + k));
    *best = h;
    g::charge(9);
  }
  return true;
}
}  // namespace

GUEST_ROUTINE(80094EE0, 800950A4) {
  const u32 start = g::r(g::A0), vec = g::r(g::A1), result = g::r(g::A2);
  gx::frame fr(80, 60);
  const u32 cand = fr.sp() + 24;
  g::pc(0x80094F0Cu);
  g::wr32(result, 0);
  g::wr32(result + 4, 0);
  g::wr32(result + 8, 0);
  g::wr32(result + 12, 0x7FFFFFFFu);
  u32 best = 0;
  g::wr32(kHitIdPtr, kHitIds);
  g::charge(16);
  // Both walks stop at the end of their list's room as well as at the end
  // mark, so a list without one is not read past its room.
  for (;;) {
    g::pc(0x80094F30u);
    const u32 p = g::rd32(kHitIdPtr);
    g::charge(4);
    if (p > kHitIdLast) break;
    const s32 model = g::rds16(p);
    if (model < 0) break;
    if (!test_model(u32(model), kFixedPos, kFixedMatrix, start, vec, cand, result, &best, 0x80094F5Cu)) return;
    g::pc(0x80094FA0u);
    g::wr32(kHitIdPtr, g::rd32(kHitIdPtr) + 2);
    g::loop(4);
  }
  for (u32 r = kDrawnModels; r <= kDrawnModelLast; r += kDrawnRecord) {
    g::pc(0x80094FC0u);
    const s32 model = g::rds16(r + 18);
    g::charge(3);
    if (model < 0) break;
    if (!test_model(u32(model), r + 20, r, start, vec, cand, result, &best, 0x80094FF4u)) return;
    g::pc(0x80095040u);
    g::loop(3);
  }
  g::pc(0x80095058u);
  g::charge(4);
  if ((best & 0xFFFF) == 0) g::wr32(result + 12, 0);
  g::r(g::V0, best & 0xFFFF);
  g::charge(12);
  fr.pop();
  g::ret();
}
