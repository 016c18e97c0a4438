// A decision made once for an object: it picks the target player and then
// either aims where the object's own axis meets the ground plane, or draws
// an aim variant from its chance word in use and steps on to the next one.
#include "guest/target_decisions/target_decisions.h"
#include "guest/divide_checks.h"

using namespace target_decisions;

namespace {

enum : u32 { FRAME_SIZE = 88, SLOT_RA = 80, FRAME_MATRIX = 56 };
// Only the range is given: the steps' words are estimates (below), each
// holding its share of the range's words that no step names, and the call
// sites and divides are placed by them from the entry on.
constexpr u32 at(int words) { return 0x800C474Cu + 4u * u32(words); }
// A quotient of the axis aim: the product 6 and the divide with its checks.
constexpr int kProduct = 6, kQuotient = kProduct + gx::kCheckedQuotientWords;
// The axis aim: the angles 12, the matrix's call 18, the divisor's test 9,
// two quotients, the point 24, the request's call 18.
constexpr int kAxisAt = 131, kAxisAim = 12 + 18 + 9 + 2 * kQuotient + 24 + 18;
// A quotient's divide, after its product; its break 6 seven words on.
constexpr int kDivide0 = kAxisAt + 12 + 18 + 9 + kProduct, kDivide1 = kDivide0 + kQuotient;

// Each copy: the segment's test 6, the flag's test 4, the point from the
// position block 22, the point from the aim-point routine 20, the chain
// search 37, the arming 29, the block 18 and the message 12 beyond the
// estimates of the variant aim.
constexpr int kCopy = 221, kCopies = 281;
constexpr variant_copy copy_of(int v) {
  return {.at = at(kCopies + v * kCopy),
          .segment = 6,
          .flag = 4,
          .block_point = 22,
          .routine_point = 20,
          .search = 37,
          .arming = 29,
          .block = 18,
          .message = 12};
}
static_assert(copy_words(copy_of(0)) == kCopy);
constexpr variant_copy kVariantCopies[3] = {copy_of(0), copy_of(1), copy_of(2)};

// The aim along the object's axis: where the line from its position along
// the third row of its matrix meets the plane z = 0. False while an unwind
// passes.
bool own_axis_aim(u32 obj, u32 frame_sp) {
  const u32 m = frame_sp + FRAME_MATRIX;
  g::charge(12 + 12);  // the angles, and the matrix call's share before its moves
  if (!gx::call4(prog::kAngleMatrix, at(kAxisAt + 12 + 16), u32(s32(g::rds16(obj + in_block(OBJ_WORLD_ANGLES)))),
                 u32(s32(g::rds16(obj + in_block(OBJ_WORLD_ANGLES) + 2))),
                 u32(s32(g::rds16(obj + in_block(OBJ_WORLD_ANGLES) + 4))), m))
    return false;
  const s32 d = g::rds16(m + 16);
  g::charge(9);
  if (d == 0) {
    gx::skips(2 * kQuotient + 24 + 18);  // the point and the request
    return true;
  }
  const u32 z = g::rd32(obj + in_block(OBJ_WORLD_POS) + 8);
  const u32 pt = frame_sp + FRAME_POINT;
  const u32 px = u32(s32(g::rds16(m + 12))) * z;
  gx::host_multiplies(1);
  g::charge(kProduct + 3 * 1);
  const s32 qx = gx::checked_quotient(px, d, at(kDivide0), 36, at(kDivide0 + 7));
  g::wr32(pt, g::rd32(obj + in_block(OBJ_WORLD_POS)) - u32(qx));
  const u32 py = u32(s32(g::rds16(m + 14))) * z;
  gx::host_multiplies(1);
  g::charge(kProduct + 3 * 1);
  const s32 qy = gx::checked_quotient(py, d, at(kDivide1), 36, at(kDivide1 + 7));
  g::wr32(pt + 4, g::rd32(obj + in_block(OBJ_WORLD_POS) + 4) - u32(qy));
  g::wr32(pt + 8, 0);
  g::charge(24 + 12);  // the point, and the request call's share before its moves
  return gx::call4(kActionRequest, at(kAxisAt + kAxisAim - 2), obj, pt, 0, 0);
}

}  // namespace

// a0 = object record. No result.
// Its words, an estimate: the entry 18, the selection 18, the two players'
// tests with their keys 60 and the test for none 6, the empty decision's
// call 9, the choice 14, the mode's test 6, the axis aim, the chance word
// 12, the variant's draw 23, the three variants' aims (221 each), the
// chance's step 12, the exit 6 and the return 2; the choice, the draw, the
// chance's step and the divides' checks hold their own estimates, the other
// steps their share of the range's words no step names.
GUEST_ROUTINE(800C474C, 800C5658) {
  constexpr int kEmpty = 9, kChance = 12;
  constexpr int kVariant = kChance + kDrawVariantWords + 3 * kCopy + kChanceStepWords;
  constexpr int kAims = kPreferredChoiceWords + 6 + kAxisAim + kVariant;
  constexpr int kDecision = 18 + 60 + 6 + kEmpty + kAims;
  static_assert(18 + kDecision + 6 + 2 == gx::words(0x800C474Cu, 0x800C5658u));
  static_assert(kAxisAt == 18 + 18 + 60 + 6 + kEmpty + kPreferredChoiceWords + 6);
  static_assert(kCopies == kAxisAt + kAxisAim + kChance + kDrawVariantWords);
  const u32 obj = g::r(g::A0);
  gx::frame fr(FRAME_SIZE, SLOT_RA);
  g::charge(18);
  if ((g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) != 0) gx::skips(kDecision);
  if ((g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) == 0) {
    const u32 sel = selection_of(obj);
    g::charge(18 - 6);
    const u32 e = admitted(obj, sel, true);
    g::charge(60 - 20 + 6);  // the players' share and the test for none
    if (e == 0) {
      gx::skips(kAims);
      g::charge(kEmpty - 3);
      if (!gx::call1(kEmptyDecision, at(109), kNoTargetText)) return;
    } else {
      gx::skips(kEmpty);
      const s32 t = preferred_choice(e, at(121));
      if (t < 0) return;
      g::charge(6);
      if (g::rds16(obj + in_block(DECIDER_AIM_MODE)) == 0) {
        gx::skips(kVariant);
        if (!own_axis_aim(obj, fr.sp())) return;
      } else {
        gx::skips(kAxisAim);
        const u32 chance = g::rd16(obj + in_block(OBJ_CODES) + 2u * g::rd8(obj + in_block(OBJ_CODE_POS)));
        g::charge(kChance);
        const s32 v = draw_variant(chance, at(kCopies - kDrawVariantWords));
        if (v < 0) return;
        gx::skips(2 * kCopy);  // the other variants' aims
        if (variant_aim(obj, u32(t), v, fr.sp(), kVariantCopies[v]) == VARIANT_UNWIND) return;
        chance_step(obj);
      }
    }
  }
  fr.pop();
  g::charge(6);
  g::ret();
}
