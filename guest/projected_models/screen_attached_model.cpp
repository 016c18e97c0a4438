// A model that rides on a carrier (a parent object or one part of a
// multi-part object) and is drawn flat, facing the screen, where its world
// position projects: it is placed through the carrier each frame, shifted by
// the fixed world offset, and drawn unrotated at the projected point with a
// value graded by its distance. When the carrier goes away it stays put.
#include "guest/projected_models/projected_models.h"

using namespace projected_models;

namespace {
// The draw: the model at the projected screen point of the world position,
// unrotated, at the screen plane's view depth.
bool screen_draw(u32 rec, u32 sp) {
  g::pc(0x8006631Cu);
  const s32 model = g::rds16(rec + OBJ_MODEL);
  g::charge(3);
  if (model < kFirstModel) return true;
  const u32 res = sp + 32;
  g::charge(2);
  if (project(rec + OBJ_WORLD_POS, res, 0, kScreenProjK, 0x80066330u) >= 0) return true;
  g::pc(0x80066540u);
  const s32 gv = depth_grade(g::rds32(res + 8), kScreenGradeK);
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + 16 + 4 * i, 0);
  g::wr32(sp + 28, u32(s32(s16(gv))));
  g::charge(6);
  return gx::call4(kModelDrawPrefixed, 0x800665ACu, u32(model), g::rd32(res), g::rd32(res + 4), g::rd32(res + 12));
}
}  // namespace

// Attached screen-aligned model: a0 = record.
GUEST_ROUTINE(80065674, 800665F0) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(104, 92);
  keep_saved(fr.sp(), 7, 64, 96, 100);
  g::r(g::S1, rec);
  g::charge(2);
  auto leave = [&] {
    restore_saved(fr.sp(), 7, 64, 96, 100);
    g::charge(1);
    fr.pop();
    g::ret();
  };
  switch (attach_entry(rec, {0x80065674u, 0x800656E0u, 0x80065768u})) {
    case ENTRY_UNWOUND:
      return;
    case ENTRY_RELEASED:
      return leave();
    case ENTRY_ON:
      break;
  }
  g::pc(0x80065770u);
  u32 carrier = 0;
  switch (choose_carrier(rec, &carrier)) {
    case CARRIER_NONE:
      copy_local_to_world(rec);
      break;
    case CARRIER_LOST:
      detach(rec);
      break;
    case CARRIER_PARENT:
      if (!place(rec, carrier + OBJ_WORLD_MATRIX, carrier + OBJ_WORLD_POS, kScreenParentScale, 0x8006577Cu,
                 0x800658F4u))
        return;
      if (!world_angles(rec, kScreenParentAngles, 0x80065908u)) return;
      break;
    case CARRIER_PART:
      if (!place(rec, carrier + PART_MATRIX, carrier + PART_POS, kScreenPartScale, 0x80065D4Cu, 0x80065EC4u)) return;
      if (!world_angles(rec, kScreenPartAngles, 0x80065ED8u)) return;
      break;
  }
  // The fixed world offset, added on every path.
  g::pc(0x800662F0u);
  for (u32 i = 0; i < 3; ++i)
    g::wr32(rec + OBJ_WORLD_POS + 4 * i, g::rd32(rec + OBJ_WORLD_POS + 4 * i) + g::rd32(kFollowOffset + 4 * i));
  g::charge(12);
  if (!screen_draw(rec, fr.sp())) return;
  leave();
}
