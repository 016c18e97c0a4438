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

// Its words, an estimate (only the range is given), laid out one after the
// other as the steps run: the frame's stores 14, the probe 42, the hit id
// base 4; a pass of each walk phase (the entry and its test 4, the cell 22,
// the draw 5, the hit id 4, the count and the branch back 4); the backdrop
// 13, the sway set 42, the marker run 12, the last model's draw 5 and the
// closing 24. The probe, the cell, the sway set and the marker run hold
// their own estimates; the other steps hold their share, in proportion, of
// the 115 words of the range no step names. The places and the calls'
// sites lie where these words put them.
GUEST_ROUTINE(80093310, 80093888) {
  constexpr int kEntry = 4 + 5, kCell = 22, kDraw = 5 + 6, kHit = 4 + 5, kCount = 4 + 5;
  constexpr int kPass = kEntry + kCell + kDraw + kHit + kCount;
  constexpr u32 kPhase1 = 0x80093458u, kPhase2 = kPhase1 + 4u * kPass;
  static_assert(kPhase2 == 0x80093548u);
  gx::frame fr(160, 156);
  g::charge(14 + 17);  // the frame's stores
  const grid_walk w = grid_probe(kGrid, 0x800933DCu);
  const u32 hit_base = g::rd16(kGrid + 24);
  g::charge(4 + 5);
  u32 j = 0;  // list position
  s32 k = 0;  // visits
  // A visit of entry e in the phase whose pass starts at `pass`: false
  // while an unwind passes.
  const auto visit = [&](u16 e, u32 pass) {
    u32 index = 0;
    if (grid_cell(w, e, &index)) {
      g::charge(6);  // the draw's share before its moves
      if (!gx::call3(kPacketDraw, pass + 4u * (kEntry + kCell + 9), sx16(kCellModels + index), kFixedPos, kFixedMatrix))
        return false;
      append_hit_id(hit_base + index);
      g::charge(5);  // the hit id's share
    } else {
      gx::skips(kDraw + kHit);  // the draw and the hit id
    }
    ++k;
    g::pc(pass + 4u * (kPass - kCount));
    return true;
  };
  // Phase 1, while k < 56: a 0 entry after the first leaves it uncounted.
  for (;;) {
    g::pc(kPhase1);
    const u16 e = g::rd16(w.list + 2 * j++);
    g::charge(kEntry);
    if (e == 0 && k > 0) {
      gx::skips(kPass - kEntry);  // the rest of the pass
      break;
    }
    if (!visit(e, kPhase1)) return;
    gx::pass_end(k < 56, kCount, kPass);
    if (k >= 56) break;
  }
  // Phase 2, while k < 80: a 0 entry ends the walk.
  while (k < 80) {
    g::pc(kPhase2);
    const u16 e = g::rd16(w.list + 2 * j++);
    g::charge(kEntry);
    if (e == 0) {
      gx::skips(kPass - kEntry);  // the rest of the pass
      break;
    }
    if (!visit(e, kPhase2)) return;
    gx::pass_end(k < 80, kCount, kPass);
  }
  g::pc(0x80093638u);
  const s32 vz = g::rds32(kViewZ);
  const u32 backdrop = vz <= 0x2FFFF ? 0x25Du : vz <= 0x7FFFF ? 0x25Eu : 0x25Fu;
  g::charge(8 + 16);
  if (!gx::call3(kPacketDraw, 0x800936A4u, backdrop, kFixedPos, kFixedMatrix)) return;
  u32 at = 0x800936ACu;  // past the backdrop's call
  if (!sway_set(kSway, 5, 0x811, 5, 4, 0, at)) return;
  if (!marker_run(kMarkers, 11, true, at)) return;
  g::charge(6);  // the last draw's share before its moves
  if (!gx::call3(kPacketDraw, at + 4 * (6 + 3), 0x22E, kFixedPos, kFixedMatrix)) return;
  g::pc(at + 4 * (6 + 5));
  g::charge(24 + 29);
  fr.pop();
  g::ret();
}
