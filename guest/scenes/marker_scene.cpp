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
// other as the steps run: the frame 11 (sp, ra, fp, s0-s7), the probe 42,
// the hit id base 4, a pass of each walk phase 39 (the entry and its test
// 4, the cell 22, the draw's moves 3 and its call's pair, the hit id 4, the
// count and the branch back 4), the backdrop 11 (its choice 8 and the
// draw's moves 3) and its call's pair, the sway set 42, the marker run 12,
// the last model's moves 3 and its call's pair, the closing 24 (the
// reloads) and the return 2. The frame, the probe, the sway set, the marker
// run and the pairs keep their words; the words of the range no step names
// are shared out over the others by their words, and a phase's share over
// the steps of its pass. The places and the calls' sites lie where these
// words put them.
constexpr gx::step kMarkerSceneSteps[] = {
    {.name = "frame", .fixed = 11},  // sp, ra, fp, s0-s7
    {.name = "probe", .fixed = 42},    {.name = "hit_base", .words = 4},  {.name = "phase1", .words = 39},
    {.name = "phase2", .words = 39},   {.name = "backdrop", .words = 11}, {.name = "backdrop_call", .fixed = 2},
    {.name = "sway", .fixed = 42},     {.name = "markers", .fixed = 12},  {.name = "last", .words = 3},
    {.name = "last_call", .fixed = 2}, {.name = "closing", .words = 24},  {.name = "return", .fixed = 2},
};
constexpr gx::layout kMarkerScene = gx::lay_out({.first = 0x80093310u, .last = 0x80093888u}, kMarkerSceneSteps);
using scene_lay = gx::laid<kMarkerScene>;
// A pass of a walk phase, laid over that phase's words.
constexpr gx::step kPassSteps[] = {
    {.name = "entry", .words = 4},     {.name = "cell", .words = 22}, {.name = "draw", .words = 3},
    {.name = "draw_call", .fixed = 2}, {.name = "hit", .words = 4},   {.name = "count", .words = 4},
};
constexpr gx::layout kPhase1 =
    gx::lay_out({.first = scene_lay::at("phase1"), .last = scene_lay::end("phase1") - 4}, kPassSteps);
constexpr gx::layout kPhase2 =
    gx::lay_out({.first = scene_lay::at("phase2"), .last = scene_lay::end("phase2") - 4}, kPassSteps);

GUEST_ROUTINE(80093310, 80093888) {
  constexpr scene_lay lay;
  constexpr gx::laid<kPhase1> p1;
  constexpr gx::laid<kPhase2> p2;
  constexpr int kPass = lay.with("phase1");
  static_assert(lay.with("phase2") == kPass);
  gx::frame fr(160, 156);
  lay.run("frame");
  const grid_walk w = grid_probe(kGrid, lay.at("probe") + 4u * 20);
  const u32 hit_base = g::rd16(kGrid + 24);
  lay.run("hit_base");
  s32 k = 0;  // visits
  // A visit of entry e in a phase's pass: false while an unwind passes.
  const auto visit = [&](auto pass, u16 e) {
    u32 index = 0;
    pass.lead("cell");  // its words are the cell's own
    if (grid_cell(w, e, &index)) {
      pass.lead("draw");  // its moves are the call's
      if (!gx::call3(kPacketDraw, pass.at("draw_call"), sx16(kCellModels + index), kFixedPos, kFixedMatrix))
        return false;
      pass.lead("hit");  // its words are the append's own
      append_hit_id(hit_base + index);
    } else {
      pass.skip("draw", "hit");
    }
    ++k;
    g::pc(pass.at("count"));
    return true;
  };
  u32 j = 0;  // list position
  // Phase 1, while k < 56: a 0 entry after the first leaves it uncounted.
  for (;;) {
    g::pc(p1.at("entry"));
    const u16 e = g::rd16(w.list + 2 * j++);
    p1.run("entry");
    if (e == 0 && k > 0) {
      p1.skip("cell", "count");  // the rest of the pass
      break;
    }
    if (!visit(p1, e)) return;
    gx::pass_end(k < 56, p1.with("count"), kPass);
    if (k >= 56) break;
  }
  // Phase 2, while k < 80: a 0 entry ends the walk.
  while (k < 80) {
    g::pc(p2.at("entry"));
    const u16 e = g::rd16(w.list + 2 * j++);
    p2.run("entry");
    if (e == 0) {
      p2.skip("cell", "count");  // the rest of the pass
      break;
    }
    if (!visit(p2, e)) return;
    gx::pass_end(k < 80, p2.with("count"), kPass);
  }
  g::pc(lay.at("backdrop"));
  const s32 vz = g::rds32(kViewZ);
  const u32 backdrop = vz <= 0x2FFFF ? 0x25Du : vz <= 0x7FFFF ? 0x25Eu : 0x25Fu;
  lay.lead("backdrop", 8);  // its choice; the moves are the call's
  if (!gx::call3(kPacketDraw, lay.at("backdrop_call"), backdrop, kFixedPos, kFixedMatrix)) return;
  u32 at = lay.at("sway");
  if (!sway_set(kSway, 5, 0x811, 5, 4, 0, at)) return;
  if (!marker_run(kMarkers, 11, true, at)) return;
  lay.lead("last");  // its moves are the call's
  if (!gx::call3(kPacketDraw, lay.at("last_call"), 0x22E, kFixedPos, kFixedMatrix)) return;
  g::pc(lay.at("closing"));
  lay.run("closing");
  fr.pop();
  g::ret();
}
