// A decision made once for an object: it picks the target player and then
// either aims where the object's own axis meets the ground plane, or draws
// an aim variant from its chance word in use and steps on to the next one.
#include "guest/target_decisions/target_decisions.h"
#include "guest/divide_checks.h"

using namespace target_decisions;

namespace {

enum : u32 { FRAME_SIZE = 88, SLOT_RA = 80, FRAME_MATRIX = 56 };
// A quotient of the axis aim: the product 2 and the divide with its checks.
constexpr int kQuotient = 2 + gx::kCheckedQuotientWords;
// The axis aim: the angles 4, the matrix's call 6, the divisor's test 3, two
// quotients, the point 8, the request's call 6.
constexpr int kAxisAim = 4 + 6 + 3 + 2 * kQuotient + 8 + 6;

constexpr variant_sites kVariantSites[3] = {
    {0x800C4AC0u, 0x800C4AF8u, 0x800C4D10u},
    {0x800C4D60u, 0x800C4D98u, 0x800C4FB0u},
    {0x800C5000u, 0x800C5300u, 0x800C5520u},
};

// The aim along the object's axis: where the line from its position along
// the third row of its matrix meets the plane z = 0. False while an unwind
// passes.
bool own_axis_aim(u32 obj, u32 frame_sp) {
  const u32 m = frame_sp + FRAME_MATRIX;
  g::charge(4);
  if (!gx::call4(prog::kAngleMatrix, 0x800C4900u, u32(s32(g::rds16(obj + in_block(OBJ_WORLD_ANGLES)))),
                 u32(s32(g::rds16(obj + in_block(OBJ_WORLD_ANGLES) + 2))),
                 u32(s32(g::rds16(obj + in_block(OBJ_WORLD_ANGLES) + 4))), m))
    return false;
  const s32 d = g::rds16(m + 16);
  g::charge(3);
  if (d == 0) {
    gx::skips(2 * kQuotient + 8 + 6);  // the point and the request
    return true;
  }
  const u32 z = g::rd32(obj + in_block(OBJ_WORLD_POS) + 8);
  const u32 pt = frame_sp + FRAME_POINT;
  const u32 px = u32(s32(g::rds16(m + 12))) * z;
  gx::host_multiplies(1);
  g::charge(2 + 3 * 1);
  const s32 qx = gx::checked_quotient(px, d, 0x800C4950u, 36, 0x800C496Cu);
  g::wr32(pt, g::rd32(obj + in_block(OBJ_WORLD_POS)) - u32(qx));
  const u32 py = u32(s32(g::rds16(m + 14))) * z;
  gx::host_multiplies(1);
  g::charge(2 + 3 * 1);
  const s32 qy = gx::checked_quotient(py, d, 0x800C4990u, 36, 0x800C49ACu);
  g::wr32(pt + 4, g::rd32(obj + in_block(OBJ_WORLD_POS) + 4) - u32(qy));
  g::wr32(pt + 8, 0);
  g::charge(8);
  return gx::call4(kActionRequest, 0x800C49D0u, obj, pt, 0, 0);
}

}  // namespace

// a0 = object record. No result.
// Its words, an estimate (only the range is given): the entry 6, the
// selection 6, the two players' tests with their keys 20 and the test for
// none 2, the empty decision's call 3, the choice, the mode's test 2, the
// axis aim, the chance word 4, the variant's draw, the three variants' aims
// (one copy each), the chance's step, the exit 2 and the return 2; the 596
// words the named steps leave short of the 964 are charged with the chance
// word.
GUEST_ROUTINE(800C474C, 800C5658) {
  constexpr int kEmpty = 3, kChance = 4 + 596;
  constexpr int kVariant = kChance + kDrawVariantWords + 3 * kVariantAimWords + kChanceStepWords;
  constexpr int kAims = kPreferredChoiceWords + 2 + kAxisAim + kVariant;
  constexpr int kDecision = 6 + 20 + 2 + kEmpty + kAims;
  const u32 obj = g::r(g::A0);
  gx::frame fr(FRAME_SIZE, SLOT_RA);
  g::charge(6);
  if ((g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) != 0) gx::skips(kDecision);
  if ((g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) == 0) {
    const u32 e = admitted(obj, selection_of(obj), true);
    g::charge(2);
    if (e == 0) {
      gx::skips(kAims);
      if (!gx::call1(kEmptyDecision, 0x800C4880u, kNoTargetText)) return;
    } else {
      gx::skips(kEmpty);
      const s32 t = preferred_choice(e, 0x800C48C0u);
      if (t < 0) return;
      g::charge(2);
      if (g::rds16(obj + in_block(DECIDER_AIM_MODE)) == 0) {
        gx::skips(kVariant);
        if (!own_axis_aim(obj, fr.sp())) return;
      } else {
        gx::skips(kAxisAim);
        const u32 chance = g::rd16(obj + in_block(OBJ_CODES) + 2u * g::rd8(obj + in_block(OBJ_CODE_POS)));
        g::charge(kChance);
        const s32 v = draw_variant(chance, 0x800C4A30u);
        if (v < 0) return;
        gx::skips(2 * kVariantAimWords);  // the other variants' aims
        if (variant_aim(obj, u32(t), v, fr.sp(), kVariantSites[v]) == VARIANT_UNWIND) return;
        chance_step(obj);
      }
    }
  }
  g::pc(0x800C5640u);
  fr.pop();
  g::charge(2);
  g::ret();
}
