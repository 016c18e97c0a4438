// A fixed scene with markers: a tile grid whose cells draw one run of model
// numbers, a backdrop chosen by the viewer's Z, five swaying models, eleven
// distance-scaled markers and one fixed model.
#include "guest/scenes/scenes.h"

using namespace scenes;

namespace {
constexpr u32 kGrid = 0x80142220u;
constexpr u32 kSway = 0x80232BA4u;     // five swaying-model records
constexpr u32 kMarkers = 0x80232BF4u;  // eleven marker records
constexpr u32 kCellModels = 1610;
}  // namespace

// Each phase of the walk is a loop whose pass runs 39 words: the entry and
// its test 4, the cell 22, the draw 5 and the hit id 4, the count and the
// branch back 4.
GUEST_ROUTINE(80093310, 80093888) {
  constexpr int kPass = 39, kVisit = 5 + 4;
  gx::frame fr(160, 156);
  // The frame's stores (14), and 115 words more than the named steps' own
  // charges give, an estimate charged here.
  g::charge(14 + 115);
  const grid_walk w = grid_probe(kGrid, 0x80093390u);
  const u32 hit_base = g::rd16(kGrid + 24);
  g::charge(4);
  u32 j = 0;  // list position
  s32 k = 0;  // visits
  // A visit of entry e: false while an unwind passes.
  const auto visit = [&](u16 e) {
    u32 index = 0;
    if (grid_cell(w, e, &index)) {
      if (!gx::call3(kPacketDraw, 0x800934F0u, sx16(kCellModels + index), kFixedPos, kFixedMatrix)) return false;
      append_hit_id(hit_base + index);
    } else {
      gx::skips(kVisit);  // the draw and the hit id
    }
    ++k;
    return true;
  };
  // Phase 1, while k < 56: a 0 entry after the first leaves it uncounted.
  for (;;) {
    g::pc(0x80093430u);
    const u16 e = g::rd16(w.list + 2 * j++);
    g::charge(4);
    if (e == 0 && k > 0) {
      gx::skips(kPass - 4);  // the rest of the pass
      break;
    }
    if (!visit(e)) return;
    g::pc(0x80093520u);
    gx::pass_end(k < 56, 4, kPass);
    if (k >= 56) break;
  }
  // Phase 2, while k < 80: a 0 entry ends the walk.
  while (k < 80) {
    g::pc(0x80093560u);
    const u16 e = g::rd16(w.list + 2 * j++);
    g::charge(4);
    if (e == 0) {
      gx::skips(kPass - 4);  // the rest of the pass
      break;
    }
    if (!visit(e)) return;
    g::pc(0x80093650u);
    gx::pass_end(k < 80, 4, kPass);
  }
  g::pc(0x800936A0u);
  const s32 vz = g::rds32(kViewZ);
  const u32 backdrop = vz <= 0x2FFFF ? 0x25Du : vz <= 0x7FFFF ? 0x25Eu : 0x25Fu;
  g::charge(8);
  if (!gx::call3(kPacketDraw, 0x800936D8u, backdrop, kFixedPos, kFixedMatrix)) return;
  u32 at = 0x800936E0u;  // past the backdrop's call
  if (!sway_set(kSway, 5, 0x811, 5, 4, 0, at)) return;
  if (!marker_run(kMarkers, 11, true, at)) return;
  if (!gx::call3(kPacketDraw, 0x80093840u, 0x22E, kFixedPos, kFixedMatrix)) return;
  g::pc(0x80093848u);
  g::charge(24);
  fr.pop();
  g::ret();
}
