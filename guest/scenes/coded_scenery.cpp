// Scenery chosen by the record's code: the record's tile grid with a second
// model layer picked by the code, then a list of placed models the code (and
// for two ranges of codes the sub-code) picks.
#include <utility>

#include "guest/scenes/scenes.h"

using namespace scenes;

namespace {

struct choice {
  u32 list;
  u32 base_b;
};

choice by_sub(s32 sub, std::initializer_list<std::pair<s32, u32>> ranges, u32 rest) {
  // ranges: {first sub-code, list} pairs in ascending order; below the first
  // one the first list applies.
  u32 list = rest;
  for (const auto& [from, l] : ranges)
    if (sub >= from) list = l;
  return {list, 268};
}

choice pick(s32 code, s32 sub) {
  if (code >= 187 && code <= 199) {
    u32 list = kList187Sub0;
    if (sub >= 41) list = kList187Sub41;
    if (sub >= 120) list = kList187Sub120;
    if (sub >= 255) list = kList187Sub255;
    if (sub >= 335) list = kList187Sub120;
    if (sub >= 409) list = kList187Sub409;
    if (sub >= 526) list = kList187Sub120;
    if (sub >= 661) list = kList187Sub661;
    if (sub >= 718) list = kList187Sub718;
    return {list, 268};
  }
  if (code >= 431 && code <= 443)
    return by_sub(sub,
                  {{210, kList431Sub210},
                   {266, kList431Sub266},
                   {280, kList431Sub280},
                   {413, kList431Sub413},
                   {476, kList431Sub476},
                   {545, kList431Sub545},
                   {645, kList431Sub645}},
                  kList431Sub0);
  if (code >= 204 && code <= 208) return {kList204, 338};
  if (code >= 448 && code <= 451) return {kList204, 338};
  switch (code) {
    case 185:
      return {kList185, 198};
    case 186:
      return {kList186, 198};
    case 200:
      return {kList200, 198};
    case 201:
      return {kList201, 198};
    case 202:
      return {kList202, 268};
    case 203:
      return {kList203, 268};
    case 213:
      return {kList213, 268};
    case 214:
      return {kList214, 338};
    case 429:
      return {kList429, 198};
    case 430:
      return {kList430, 198};
    case 444:
      return {kList444, 198};
    case 445:
      return {kList445, 198};
    case 446:
      return {kList446, 268};
    case 447:
      return {kList447, 268};
    case 452:
      return {kList452, 338};
    case 457:
      return {kList457, 268};
    case 458:
      return {kList458, 338};
    default:
      return {kListDefault, 198};
  }
}

}  // namespace

// Scene routine (record). A pass of the grid walk runs 48 words: the entry
// and its stop test 4, the cell 22, each layer's draw 5 and hit id 4, the
// count and the branch back 4; a pass of the placement list 15: the model
// and its end test 3, the draw 9, the step and the branch back 3.
GUEST_ROUTINE(80092A1C, 80093160) {
  constexpr int kGridPass = 48, kLayers = 2 * (5 + 4), kListPass = 15;
  const u32 rec = g::r(g::A0);
  gx::frame fr(144, 140);
  g::pc(0x80092A50u);
  const u32 flags = g::rd32(rec + PR_STATE);
  const s32 code = (flags & kStateSegmentBit) ? g::rds16(rec + PR_NEXT_TRACK) : g::rds16(rec + PR_TRACK_ID);
  const s32 sub = (flags & kStatePathBit) ? g::rds16(rec + PR_WORK_HALF) : 0;
  const choice ch = pick(code, sub);
  g::charge(30);
  // The code table's tests and ends take the bulk of the range: a path runs
  // the 30 words of the frame, the reads and the tests on its way, and
  // leaves out the other 313 words of the range (an estimate).
  gx::skips(313);
  const u32 grid = g::rd32(rec + PR_BLOCK_40);
  const grid_walk w = grid_probe(grid, 0x80092E40u);
  const u32 base_a = g::rd16(grid + 24);
  g::charge(4);
  for (u32 i = 0; i < 80; ++i) {
    g::pc(0x80092ED0u);
    const u16 e = g::rd16(w.list + 2 * i);
    g::charge(4);
    if (e == 0 && i > 0) {
      gx::skips(kGridPass - 4);  // the rest of the pass
      break;
    }
    u32 index = 0;
    if (grid_cell(w, e, &index)) {
      const u32 ma = base_a + index, mb = ch.base_b + index;
      if (!gx::call3(kPacketDraw, 0x80092FB0u, sx16(ma), kFixedPos, kFixedMatrix)) return;
      append_hit_id(ma);
      if (!gx::call3(kPacketDraw, 0x80092FE8u, sx16(mb), kFixedPos, kFixedMatrix)) return;
      append_hit_id(mb);
    } else {
      gx::skips(kLayers);  // both layers
    }
    g::pc(0x80093010u);
    gx::pass_end(i + 1 < 80, 4, kGridPass);
  }
  for (u32 e = ch.list;; e += 20) {
    g::pc(0x80093040u);
    const s32 model = g::rds16(e);
    g::charge(3);
    if (model == -1) {
      gx::skips(kListPass - 3);  // the draw, the step and the branch back
      break;
    }
    if (!angle_draw(0x80093080u, u32(model), g::rd32(e + 4), g::rd32(e + 8), g::rd32(e + 12), 0, sx16(g::rd16(e + 16)),
                    0))
      return;
    g::pc(0x80093088u);
    gx::loop_pass(3, kListPass);
  }
  g::pc(0x8009312Cu);
  g::charge(12);
  fr.pop();
  g::ret();
}
