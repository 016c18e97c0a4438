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
    u32 list = 0x80232324u;
    if (sub >= 41) list = 0x80232360u;
    if (sub >= 120) list = 0x80232518u;
    if (sub >= 255) list = 0x802323B0u;
    if (sub >= 335) list = 0x80232518u;
    if (sub >= 409) list = 0x80232400u;
    if (sub >= 526) list = 0x80232518u;
    if (sub >= 661) list = 0x80232450u;
    if (sub >= 718) list = 0x802324B4u;
    return {list, 268};
  }
  if (code >= 431 && code <= 443)
    return by_sub(sub,
                  {{210, 0x80231E74u}, {266, 0x80231F14u}, {280, 0x80231FB4u}, {413, 0x80232054u},
                   {476, 0x80232108u}, {545, 0x80232194u}, {645, 0x80232248u}},
                  0x80231DE8u);
  if (code >= 204 && code <= 208) return {0x80232AF4u, 338};
  if (code >= 448 && code <= 451) return {0x80232AF4u, 338};
  switch (code) {
    case 185: return {0x80231960u, 198};
    case 186: return {0x802318C0u, 198};
    case 200: return {0x80231B40u, 198};
    case 201: return {0x80231BF4u, 198};
    case 202: return {0x802326F8u, 268};
    case 203: return {0x80232540u, 268};
    case 213: return {0x802327E8u, 268};
    case 214: return {0x802329B4u, 338};
    case 429: return {0x80231AA0u, 198};
    case 430: return {0x80231A00u, 198};
    case 444: return {0x80231C94u, 198};
    case 445: return {0x80231D34u, 198};
    case 446: return {0x80232770u, 268};
    case 447: return {0x80232608u, 268};
    case 452: return {0x80232B44u, 338};
    case 457: return {0x802328ECu, 268};
    case 458: return {0x80232A54u, 338};
    default: return {0x802318ACu, 198};
  }
}

}  // namespace

// Scene routine (record).
GUEST_ROUTINE(80092A1C, 80093160) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(144, 140);
  g::pc(0x80092A50u);
  const u32 flags = g::rd32(rec + 92);
  const s32 code = (flags & 1) ? g::rds16(rec + 112) : g::rds16(rec + 110);
  const s32 sub = (flags & 0x01000000u) ? g::rds16(rec + 440) : 0;
  const choice ch = pick(code, sub);
  g::charge(30);
  const u32 grid = g::rd32(rec + 148);
  const grid_walk w = grid_probe(grid, 0x80092E40u);
  const u32 base_a = g::rd16(grid + 24);
  g::charge(4);
  for (u32 i = 0; i < 80; ++i) {
    g::pc(0x80092ED0u);
    const u16 e = g::rd16(w.list + 2 * i);
    g::charge(4);
    if (e == 0 && i > 0) break;
    u32 index = 0;
    if (grid_cell(w, e, &index)) {
      const u32 ma = base_a + index, mb = ch.base_b + index;
      if (!gx::call3(kPacketDraw, 0x80092FB0u, sx16(ma), kFixedPos, kFixedMatrix)) return;
      append_hit_id(ma);
      if (!gx::call3(kPacketDraw, 0x80092FE8u, sx16(mb), kFixedPos, kFixedMatrix)) return;
      append_hit_id(mb);
    }
    g::pc(0x80093010u);
    g::loop(4);
  }
  for (u32 e = ch.list;; e += 20) {
    g::pc(0x80093040u);
    const s32 model = g::rds16(e);
    g::charge(3);
    if (model == -1) break;
    if (!angle_draw(0x80093080u, u32(model), g::rd32(e + 4), g::rd32(e + 8), g::rd32(e + 12), 0,
                    sx16(g::rd16(e + 16)), 0))
      return;
    g::pc(0x80093088u);
    g::loop(3);
  }
  g::pc(0x80093130u);
  g::charge(12);
  fr.pop();
  g::ret();
}
