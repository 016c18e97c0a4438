// The effect particle table's draw pass: every particle in use drawn once as
// one to three models spaced along its heading, then freed (kept while the
// game is paused); and the stand-alone step-table lookup.
#include "guest/draw_pass/draw_pass.h"

using namespace draw_pass;

namespace {

s32 div_q14(s32 v) { return v / 16384; }  // toward zero, as the guest's rounded shift

// One part drawn at (x, y, z) with the current heading.
bool draw_part(u32 e, s32 model, s32 x, s32 y, s32 z, s32 h, u32 site) {
  return scaled_draw(site, sx16(u32(model)), u32(x), u32(y), u32(z), 0, sx16(u32(h)), sx16(g::rd16(e + kThird)),
                     sx16(g::rd16(e + kScale)));
}

// The spacing from one part to the next: against (sin h, cos h), by step
// units at scale 1.0. Its words, an estimate: 44.
constexpr int kSpacing = 44;
void space(u32 e, s32 step, s32& x, s32& z, s32& h) {
  const s32 scale = g::rds16(e + kScale);
  x = s32(u32(x) - u32(div_q14(div_q14(step * sine_table::sine(u32(h))) * scale)));
  z = s32(u32(z) - u32(div_q14(div_q14(step * sine_table::cosine(u32(h))) * scale)));
  h += g::rds16(e + kTurn);
  gx::host_multiplies(2);  // the two products by the scale
  g::charge(kSpacing + 3 * 2);
}

}  // namespace

// The split of the 261 words is an estimate (only the range is given): the
// frame 10, the loop's set-up 4 and the first call 3 (the move and the jal
// pair); a particle's pass: the stage's test 4, the reads 12, the kind's
// dispatch 12, the first and the second part each the lookup, the draw 10
// (its eight argument words and the jal pair) and the spacing 44, the third
// part the lookup and the draw, kind 3's model 9 and its draw, the free's
// test 4 and its store 1, the step and the branch back 4; the last call 3,
// the reloads 10 and the return. The 19 words the steps leave of the range
// are shared out over them by their words (the lookups and the draws take
// none), so that a particle not in use charges only the shares of the
// steps it runs.
constexpr int kDraw = 10;
constexpr gx::step kPassSteps[] = {
    {.name = "frame", .fixed = 10},  // sp, ra, s0-s7
    {.name = "setup", .words = 4},
    {.name = "select", .words = 3},
    {.name = "stage_test", .words = 4},
    {.name = "reads", .words = 12},
    {.name = "dispatch", .words = 12},
    {.name = "first_lookup", .fixed = kStepLookupWords},
    {.name = "first_draw", .fixed = kDraw},
    {.name = "first_spacing", .words = kSpacing},
    {.name = "second_lookup", .fixed = kStepLookupWords},
    {.name = "second_draw", .fixed = kDraw},
    {.name = "second_spacing", .words = kSpacing},
    {.name = "third_lookup", .fixed = kStepLookupWords},
    {.name = "third_draw", .fixed = kDraw},
    {.name = "kind3_model", .words = 9},
    {.name = "kind3_draw", .fixed = kDraw},
    {.name = "free_test", .words = 4},
    {.name = "free", .words = 1},
    {.name = "back", .words = 4},
    {.name = "select_back", .words = 3},
    {.name = "reloads", .words = 10},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kParticleLayout = gx::lay_out({.first = 0x800953C0u, .last = 0x800957D0u}, kPassSteps);

GUEST_ROUTINE(800953C0, 800957D0) {
  constexpr gx::laid<kParticleLayout> lay;
  constexpr int kPass = lay.steps("stage_test", "back");
  gx::frame fr(96, 92);
  lay.run("frame");
  lay.run("setup");
  lay.lead("select");
  if (!gx::call1(kSelect, lay.site("select", 1), 1)) return;
  for (u32 i = 0; i < kParticleCount; ++i) {
    const u32 e = kParticles + kParticleSize * i;
    const s32 stage = g::rds16(e + kStage);
    lay.run("stage_test");
    if (stage == 0) {
      lay.skip("reads", "free");  // the particle's drawing and its free
      gx::pass_end(i + 1 < kParticleCount, lay.with("back"), kPass);
      continue;
    }
    s32 x = g::rds32(e + kX), z = g::rds32(e + kZ), h = g::rds16(e + kHeading);
    const s32 y = g::rds32(e + kY);
    const s32 kind = g::rds16(e + kKind);
    lay.run("reads");
    lay.run("dispatch");
    const s32 v = stage - 1;
    // The parts a kind starts after, and the kind 3 model when it is not
    // kind 3.
    if (kind == 1) lay.skip("first_lookup", "first_spacing");
    if (kind == 2) lay.skip("first_lookup", "second_spacing");
    if (kind != 3) lay.skip("kind3_model", "kind3_draw");
    if (kind == 0 || kind == 1 || kind == 2) {
      bool go = true;
      if (kind == 0) {
        const s32 m = step_model(kStepFirst, v);
        if (m < 0) {
          go = false;
          lay.skip("first_draw", "third_draw");  // the rest of the parts
        } else {
          if (!draw_part(e, m, x, y, z, h, lay.site("first_draw", 8))) return;
          lay.lead("first_spacing");
          space(e, 51200, x, z, h);
        }
      }
      if (go && kind <= 1) {
        const s32 m = step_model(kStepSecond, v);
        if (m < 0) {
          go = false;
          lay.skip("second_draw", "third_draw");  // the rest of the parts
        } else {
          if (!draw_part(e, m, x, y, z, h, lay.site("second_draw", 8))) return;
          lay.lead("second_spacing");
          space(e, 25600, x, z, h);
        }
      }
      if (go) {
        const s32 m = step_model(kStepThird, v);
        if (m < 0) lay.skip("third_draw");
        if (m >= 0 && !draw_part(e, m, x, y, z, h, lay.site("third_draw", 8))) return;
      }
    } else if (kind == 3) {
      lay.skip("first_lookup", "third_draw");  // the parts
      const s32 model = 4768 + stage / 2;
      lay.run("kind3_model");
      if (model >= 4776) lay.skip("kind3_draw");
      if (model < 4776 && !draw_part(e, model, x, y, z, h, lay.site("kind3_draw", 8))) return;
    } else {
      lay.skip("first_lookup", "third_draw");  // the parts
    }
    lay.run("free_test");
    if (g::rds16(kPause) == 0) {
      g::wr16(e + kStage, 0);
      lay.run("free");
    } else {
      lay.skip("free");  // the free's store
    }
    gx::pass_end(i + 1 < kParticleCount, lay.with("back"), kPass);
  }
  lay.lead("select_back");
  if (!gx::call1(kSelect, lay.site("select_back", 1), 2)) return;
  lay.run("reloads");
  fr.pop();
  g::ret();
}

// (step table, value): v0 = the model of the first pair whose limit is above
// the value, or -1.
GUEST_ROUTINE(80095110, 80095170) {
  // The split of the range's words between the steps is an estimate: the
  // table's address 6, a pass of 10 (the model's test 4, the limit's test 4,
  // the step and the branch back 2), the found model's tail 3, the end's -1
  // 1, the result and the frame's return 3.
  const u32 n = g::r(g::A0);
  const s32 v = g::rs(g::A1);
  g::frame fr(8);
  g::charge(6);
  const u32 t = g::rd32(kKindTable + 8 * n);
  s32 model = -1;
  for (u32 e = t + 2;; e += 4) {
    const s32 m = g::rds16(e);
    g::charge(4);
    if (m < 0) {
      gx::skips(4 + 2 + 3);  // the limit's test, the step, the found model's tail
      g::charge(1);
      break;
    }
    g::charge(4);
    if (v < g::rds16(e + 2)) {
      model = m;
      gx::skips(2 + 1);  // the step, the end's -1
      g::charge(3);
      break;
    }
    gx::loop_pass(2, 10);
  }
  g::r(g::V1, u32(model));
  g::r(g::A0, t);
  g::r(g::V0, u32(model));
  g::charge(3);
  fr.pop();
  g::ret();
}
