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

GUEST_ROUTINE(800953C0, 800957D0) {
  // The split of the range's words between the steps is an estimate, each
  // step's count holding its share, in proportion to its words, of the
  // range's words no step names (the lookups, the draws' argument words and
  // the calls take none): the entry 18 and the first call 3; a particle's
  // pass of 218: the stage's test 6, the reads 18, the kind's dispatch 12,
  // the first and the second part 66 each (the lookup 12, the draw 10, the
  // spacing 44), the third part 22, kind 3's model 9 and its draw 10, the
  // free's test 4 and its store 1, the step and the branch back 4; the last
  // call 3, the frame's return 17 and the return. The call sites stand where
  // these words put them (a draw's after its eight argument words).
  constexpr int kEntry = 18, kStageTest = 6, kReads = 18 + 12, kBack = 4, kLeave = 17, kDraw = 10;
  constexpr int kPart = kStepLookupWords + kDraw + kSpacing, kThird = kStepLookupWords + kDraw;
  constexpr int kKind3Model = 9, kKind3 = kKind3Model + kDraw, kFreeTest = 4, kFree = kFreeTest + 1;
  constexpr int kPass = kStageTest + kReads + 2 * kPart + kThird + kKind3 + kFree + kBack;
  gx::frame fr(96, 92);
  g::charge(kEntry);
  if (!gx::call1(kSelect, 0x8009540Cu, 1)) return;
  for (u32 i = 0; i < kParticleCount; ++i) {
    const u32 e = kParticles + kParticleSize * i;
    const s32 stage = g::rds16(e + kStage);
    g::charge(kStageTest);
    if (stage == 0) {
      gx::skips(kPass - kStageTest - kBack);  // the particle's drawing and its free
      gx::pass_end(i + 1 < kParticleCount, kBack, kPass);
      continue;
    }
    s32 x = g::rds32(e + kX), z = g::rds32(e + kZ), h = g::rds16(e + kHeading);
    const s32 y = g::rds32(e + kY);
    const s32 kind = g::rds16(e + kKind);
    g::charge(kReads);
    const s32 v = stage - 1;
    // The parts a kind starts after, and the kind 3 model when it is not
    // kind 3.
    if (kind == 1) gx::skips(kPart);
    if (kind == 2) gx::skips(2 * kPart);
    if (kind != 3) gx::skips(kKind3);
    if (kind == 0 || kind == 1 || kind == 2) {
      bool go = true;
      if (kind == 0) {
        const s32 m = step_model(kStepFirst, v);
        if (m < 0) {
          go = false;
          gx::skips(kDraw + kSpacing + kPart + kThird);  // the rest of the parts
        } else {
          if (!draw_part(e, m, x, y, z, h, 0x800954F4u)) return;
          space(e, 51200, x, z, h);
        }
      }
      if (go && kind <= 1) {
        const s32 m = step_model(kStepSecond, v);
        if (m < 0) {
          go = false;
          gx::skips(kDraw + kSpacing + kThird);  // the rest of the parts
        } else {
          if (!draw_part(e, m, x, y, z, h, 0x800955FCu)) return;
          space(e, 25600, x, z, h);
        }
      }
      if (go) {
        const s32 m = step_model(kStepThird, v);
        if (m < 0) gx::skips(kDraw);  // the third part's draw
        if (m >= 0 && !draw_part(e, m, x, y, z, h, 0x80095704u)) return;
      }
    } else if (kind == 3) {
      gx::skips(2 * kPart + kThird);  // the parts
      const s32 model = 4768 + stage / 2;
      g::charge(kKind3Model);
      if (model >= 4776) gx::skips(kDraw);  // its draw
      if (model < 4776 && !draw_part(e, model, x, y, z, h, 0x80095750u)) return;
    } else {
      gx::skips(2 * kPart + kThird);  // the parts
    }
    g::charge(kFreeTest);
    if (g::rds16(kPause) == 0) {
      g::wr16(e + kStage, 0);
      g::charge(1);
    } else {
      gx::skips(1);  // the free's store
    }
    gx::pass_end(i + 1 < kParticleCount, kBack, kPass);
  }
  if (!gx::call1(kSelect, 0x80095780u, 2)) return;
  g::charge(kLeave);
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
