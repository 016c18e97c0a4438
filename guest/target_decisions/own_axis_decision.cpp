// A decision made once for an object: it picks the target player and then
// either aims where the object's own axis meets the ground plane, or draws
// an aim variant from its chance word in use and steps on to the next one.
#include "guest/target_decisions/target_decisions.h"

using namespace target_decisions;

namespace {

enum : u32 { FRAME_SIZE = 88, SLOT_RA = 80, FRAME_MATRIX = 56 };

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
  if (d == 0) return true;
  const u32 z = g::rd32(obj + in_block(OBJ_WORLD_POS) + 8);
  const u32 pt = frame_sp + FRAME_POINT;
  const s32 qx = gx::div_checked(u32(s32(g::rds16(m + 12))) * z, u32(d), 0x800C4950u, 6, 0x800C496Cu);
  gx::host_multiplies(1);
  g::charge(3 * 1);
  g::wr32(pt, g::rd32(obj + in_block(OBJ_WORLD_POS)) - u32(qx));
  const s32 qy = gx::div_checked(u32(s32(g::rds16(m + 14))) * z, u32(d), 0x800C4990u, 6, 0x800C49ACu);
  gx::host_multiplies(1);
  g::charge(3 * 1);
  g::wr32(pt + 4, g::rd32(obj + in_block(OBJ_WORLD_POS) + 4) - u32(qy));
  g::wr32(pt + 8, 0);
  g::charge(8);
  return gx::call4(kActionRequest, 0x800C49D0u, obj, pt, 0, 0);
}

}  // namespace

// a0 = object record. No result.
GUEST_ROUTINE(800C474C, 800C5658) {
  const u32 obj = g::r(g::A0);
  gx::frame fr(FRAME_SIZE, SLOT_RA);
  g::charge(6);
  if ((g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) == 0) {
    const u32 e = admitted(obj, selection_of(obj), true);
    g::charge(2);
    if (e == 0) {
      if (!gx::call1(kEmptyDecision, 0x800C4880u, kNoTargetText)) return;
    } else {
      const s32 t = e == 1 ? 0 : e == 2 ? 1 : preferred_or_toss(0x800C48C0u);
      if (t < 0) return;
      g::charge(2);
      if (g::rds16(obj + in_block(DECIDER_AIM_MODE)) == 0) {
        if (!own_axis_aim(obj, fr.sp())) return;
      } else {
        const u32 chance = g::rd16(obj + in_block(OBJ_CODES) + 2u * g::rd8(obj + in_block(OBJ_CODE_POS)));
        g::charge(4);
        const s32 v = draw_variant(chance, 0x800C4A30u);
        if (v < 0) return;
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
