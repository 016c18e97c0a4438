// Scenery chosen by the record's code: the record's tile grid with a second
// model layer picked by the code, then a list of placed models the code (and
// for two ranges of codes the sub-code) picks.
#include "guest/scenes/scenes.h"

using namespace scenes;

namespace {

// The code table, row by row in ascending codes: a row of one code or of a
// range of codes gives a placement list and layer B's base; the two rows
// with sub-codes walk their sub-code bounds in ascending order, the list
// of the first bound the sub-code lies below, else the row's own list.
struct sub_bound {
  s32 below;
  u32 list;
};
struct code_row {
  s32 first, last;
  u32 list, base_b;
  const sub_bound* subs = nullptr;
  int n_subs = 0;
};
constexpr sub_bound k187Subs[] = {{41, kList187Sub0},    {120, kList187Sub41},  {255, kList187Sub120},
                                  {335, kList187Sub255}, {409, kList187Sub120}, {526, kList187Sub409},
                                  {661, kList187Sub120}, {718, kList187Sub661}};
constexpr sub_bound k431Subs[] = {{210, kList431Sub0},   {266, kList431Sub210}, {280, kList431Sub266},
                                  {413, kList431Sub280}, {476, kList431Sub413}, {545, kList431Sub476},
                                  {645, kList431Sub545}};
constexpr code_row kRows[] = {
    {185, 185, kList185, 198},
    {186, 186, kList186, 198},
    {187, 199, kList187Sub718, 268, k187Subs, 8},
    {200, 200, kList200, 198},
    {201, 201, kList201, 198},
    {202, 202, kList202, 268},
    {203, 203, kList203, 268},
    {204, 208, kList204, 338},
    {213, 213, kList213, 268},
    {214, 214, kList214, 338},
    {429, 429, kList429, 198},
    {430, 430, kList430, 198},
    {431, 443, kList431Sub645, 268, k431Subs, 7},
    {444, 444, kList444, 198},
    {445, 445, kList445, 198},
    {446, 446, kList446, 268},
    {447, 447, kList447, 268},
    {448, 451, kList204, 338},
    {452, 452, kList452, 338},
    {457, 457, kList457, 268},
    {458, 458, kList458, 338},
};
constexpr int kRowCount = int(sizeof kRows / sizeof kRows[0]);

// The words of the steps, an estimate (only the routine's range is given),
// in their order from the entry: the frame with its ten stores 11; the
// code's test 4 and each of its two reads 2; the sub-code's test 4 and its
// read 2; in the code table a row's test 3 (4 for a range of codes), a
// sub-code bound's test 3, a choice (the list's address, the jump to the
// table's end with the base) 4, the table's last choice, every other
// code's, 3; the grid's word 1; the probe; layer A's base and the walk's
// start 3; a pass of the grid walk 48 (the entry and its stop test 4, the
// cell 22, each layer's draw 5 and hit id 4, the count and the branch back
// 4); a pass of the placement list 15 (the model and its end test 3, the
// draw 9, the step and the branch back 3); the restores 12 and the return's
// pair. The probe, the passes and the pair keep their words; the others
// take the words of the range that no estimate names, word by word in
// their order (the rounded split), so that the code table's walk charges
// each row's test, bound and choice with its share as it runs them.
constexpr int kCodeEq = 3, kCodeRange = 4, kBoundTest = 3, kChoice = 4, kLastChoice = 3;
constexpr int kVisit = 4, kCell = 22, kLayerDraw = 3 + 2, kHitId = 4, kCount = 4;
constexpr int kLayers = 2 * (kLayerDraw + kHitId), kGridPass = kVisit + kCell + kLayers + kCount;
constexpr int kModel = 3, kPlaceDraw = 3 + 4 + 2, kNext = 3, kListPass = kModel + kPlaceDraw + kNext;

constexpr int row_test(const code_row& r) { return r.first == r.last ? kCodeEq : kCodeRange; }
// A row's words after its test: its choice, or its bounds' tests and
// choices and its own choice after them.
constexpr int row_body(const code_row& r) { return r.n_subs * (kBoundTest + kChoice) + kChoice; }
// The table's words before row `k`, and from it on with its last choice.
constexpr int rows_before(int k) {
  int n = 0;
  for (int i = 0; i < k; ++i) n += row_test(kRows[i]) + row_body(kRows[i]);
  return n;
}
constexpr int rows_from(int k) { return rows_before(kRowCount) - rows_before(k) + kLastChoice; }

constexpr gx::step kSceneSteps[] = {{.name = "frame", .words = 11},
                                    {.name = "code_test", .words = 4},
                                    {.name = "second_read", .words = 2},
                                    {.name = "first_read", .words = 2},
                                    {.name = "sub_test", .words = 4},
                                    {.name = "sub_read", .words = 2},
                                    {.name = "table", .words = rows_from(0)},
                                    {.name = "grid_word", .words = 1},
                                    {.name = "probe", .fixed = 42},
                                    {.name = "base", .words = 3},
                                    {.name = "grid_pass", .fixed = kGridPass},
                                    {.name = "list_pass", .fixed = kListPass},
                                    {.name = "exit", .words = 12},
                                    {.name = "return_pair", .fixed = 2}};
constexpr gx::layout kScene =
    gx::lay_out({.first = 0x80092A1Cu, .last = 0x80093160u, .by = gx::split::rounded}, kSceneSteps);
constexpr gx::laid<kScene> lay;

struct choice {
  u32 list;
  u32 base_b;
};

// The code table's walk: each row's test, and at the row that holds the
// code its choice (through its sub-code bounds), the rest of the table left
// out; a row passed over leaves out its body.
choice pick(s32 code, s32 sub) {
  for (int k = 0; k < kRowCount; ++k) {
    const code_row& r = kRows[k];
    const int test = rows_before(k), bounds = test + row_test(r);
    lay.run_piece("table", test, row_test(r));
    if (code < r.first || code > r.last) {
      lay.skip_piece("table", bounds, row_body(r));
      continue;
    }
    choice ch{r.list, r.base_b};
    int i = 0;
    for (; i < r.n_subs; ++i) {
      lay.run_piece("table", bounds + i * (kBoundTest + kChoice), kBoundTest);
      if (sub < r.subs[i].below) {
        ch.list = r.subs[i].list;
        break;
      }
      lay.skip_piece("table", bounds + i * (kBoundTest + kChoice) + kBoundTest, kChoice);  // the bound's choice
    }
    // The choosing bound's choice, or the row's own after its bounds.
    const int chosen = bounds + i * (kBoundTest + kChoice) + (i < r.n_subs ? kBoundTest : 0);
    lay.run_piece("table", chosen, kChoice);
    // The bounds after the one that chose, the row's own choice with them,
    // and the rows after it.
    if (i < r.n_subs) lay.skip_piece("table", chosen + kChoice, (r.n_subs - 1 - i) * (kBoundTest + kChoice) + kChoice);
    lay.skip_piece("table", rows_before(k + 1), rows_from(k + 1));
    return ch;
  }
  lay.run_piece("table", rows_before(kRowCount), kLastChoice);
  return {kListDefault, 198};
}

}  // namespace

// Scene routine (record).
GUEST_ROUTINE(80092A1C, 80093160) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(144, 140);
  lay.run("frame");
  g::pc(lay.at("code_test"));
  const u32 flags = g::rd32(rec + PR_STATE);
  const bool second = (flags & kStateSegmentBit) != 0, by_sub = (flags & kStatePathBit) != 0;
  const s32 code = second ? g::rds16(rec + PR_NEXT_TRACK) : g::rds16(rec + PR_TRACK_ID);
  lay.run("code_test");
  lay.run_if(second, "second_read");
  lay.run_if(!second, "first_read");
  const s32 sub = by_sub ? g::rds16(rec + PR_WORK_HALF) : 0;
  lay.run("sub_test");
  lay.run_if(by_sub, "sub_read");
  const choice ch = pick(code, sub);

  g::pc(lay.at("grid_word"));
  const u32 grid = g::rd32(rec + PR_BLOCK_40);
  lay.run("grid_word");
  const grid_walk w = grid_probe(grid, lay.at("probe") + 4u * 20);
  const u32 base_a = g::rd16(grid + 24);
  lay.run("base");
  const u32 walk = lay.at("grid_pass");
  for (u32 i = 0; i < 80; ++i) {
    g::pc(walk);
    const u16 e = g::rd16(w.list + 2 * i);
    g::charge(kVisit);
    if (e == 0 && i > 0) {
      gx::skips(kGridPass - kVisit);  // the rest of the pass
      break;
    }
    u32 index = 0;
    if (grid_cell(w, e, &index)) {
      const u32 ma = base_a + index, mb = ch.base_b + index;
      if (!gx::call3(kPacketDraw, walk + 4u * (kVisit + kCell + 3), sx16(ma), kFixedPos, kFixedMatrix)) return;
      append_hit_id(ma);
      if (!gx::call3(kPacketDraw, walk + 4u * (kVisit + kCell + kLayerDraw + kHitId + 3), sx16(mb), kFixedPos,
                     kFixedMatrix))
        return;
      append_hit_id(mb);
    } else {
      gx::skips(kLayers);  // both layers
    }
    g::pc(walk + 4u * (kVisit + kCell + kLayers));
    gx::pass_end(i + 1 < 80, kCount, kGridPass);
  }
  const u32 placing = lay.at("list_pass");
  for (u32 e = ch.list;; e += 20) {
    g::pc(placing);
    const s32 model = g::rds16(e);
    g::charge(kModel);
    if (model == -1) {
      gx::skips(kListPass - kModel);  // the draw, the step and the branch back
      break;
    }
    if (!angle_draw(placing + 4u * (kModel + 3 + 4), u32(model), g::rd32(e + 4), g::rd32(e + 8), g::rd32(e + 12), 0,
                    sx16(g::rd16(e + 16)), 0))
      return;
    g::pc(placing + 4u * (kModel + kPlaceDraw));
    gx::loop_pass(kNext, kListPass);
  }
  g::pc(lay.at("exit"));
  lay.run("exit");
  fr.pop();
  g::ret();
}
