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

GUEST_ROUTINE(80093310, 80093888) {
  gx::frame fr(160, 156);
  g::charge(14);
  const grid_walk w = grid_probe(kGrid, 0x80093390u);
  const u32 hit_base = g::rd16(kGrid + 24);
  g::charge(4);
  u32 j = 0;  // list position
  s32 k = 0;  // visits
  bool phase2 = false;
  while (k < 80) {
    g::pc(0x80093430u);
    const u16 e = g::rd16(w.list + 2 * j++);
    g::charge(4);
    if (e == 0) {
      if (phase2) break;
      if (k > 0) {
        phase2 = true;
        g::loop(2);
        continue;
      }
    }
    u32 index = 0;
    if (grid_cell(w, e, &index)) {
      if (!gx::call3(kPacketDraw, 0x800934F0u, sx16(kCellModels + index), kFixedPos, kFixedMatrix)) return;
      append_hit_id(hit_base + index);
    }
    ++k;
    if (k >= 56) phase2 = true;
    g::pc(0x80093520u);
    g::loop(4);
  }
  g::pc(0x800936A0u);
  const s32 vz = g::rds32(kViewZ);
  const u32 backdrop = vz <= 0x2FFFF ? 0x25Du : vz <= 0x7FFFF ? 0x25Eu : 0x25Fu;
  g::charge(8);
  if (!gx::call3(kPacketDraw, 0x800936D8u, backdrop, kFixedPos, kFixedMatrix)) return;
  if (!sway_set(kSway, 5, 0x811, 5, 4, 0, 0x80093790u)) return;
  if (!marker_run(kMarkers, 11, true, 0x800937C8u)) return;
  if (!gx::call3(kPacketDraw, 0x80093840u, 0x22E, kFixedPos, kFixedMatrix)) return;
  g::pc(0x80093848u);
  g::charge(24);
  fr.pop();
  g::ret();
}
