// A part that takes over the pose of the record it hangs from (its parent
// part or its object) and draws its model with an angle toward the viewer,
// measured in the plane of its matrix's first and third rows.
#include <initializer_list>

#include "guest/view_facing_parts/view_facing_parts.h"
#include "guest/object_pool/part_flags.h"

using namespace view_facing_parts;

// a0 = the part record.
GUEST_ROUTINE(800FA870, 800FAAC4) {
  const u32 part = g::r(g::A0);
  gx::frame fr(56, 52);
  fr.keep(g::S2, 48);
  fr.keep(g::S1, 44);
  fr.keep(g::S0, 40);
  g::r(g::S2, part);
  g::r(g::S1, part + PART_POS);
  g::r(g::S0, part + PART_MATRIX);
  auto leave = [&]() {
    fr.restore(g::S2, 48);
    fr.restore(g::S1, 44);
    fr.restore(g::S0, 40);
    g::charge(5);
    fr.pop();
    g::ret();
  };
  // The words of the steps: the flags (30), the release (its store and the
  // jump to the return, 2 + 2), the pose's copy (40), the counter (its test
  // 3, its step 6, the limit 3, the end 5), the model's test (3), the draw
  // (the vector 15, the angle's call 5, its scaling 9, the packet 7). The
  // split between the steps is an estimate: the frame and its keeps take the
  // words the range holds beyond the others (13). The steps lie in that
  // order, their places and calls where those words lay them, up to the
  // angle's call at the site given for it.
  constexpr int kFlags = 30, kRelease = 2 + 2, kCopy = 40, kCounter = 3 + 6 + 3 + 5, kDraw = 15 + 5 + 9 + 7;
  g::charge(13);
  g::pc(0x800FA8A4u);
  // An owner or parent index outside the pool names no record: nothing to follow.
  const s32 oi = g::rds16(part + PART_OWNER), pi = g::rds16(part + PART_PARENT);
  if (!object_pool::in_pool(oi) || !object_pool::in_pool(pi)) {
    g::charge(6);
    gx::skips(kFlags - 6 + kRelease + kCopy + kCounter + 3 + kDraw);  // the part's steps
    return leave();
  }
  const u32 obj = object_pool::record(oi);
  const u32 par = object_pool::record(pi);
  const u32 flags = object_pool::merge_part_flags(
      part, obj, par, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(kFlags);
  if (flags & RECF_RELEASE) {
    g::wr16(part + PART_MODEL, 0xFFFFu);
    g::charge(kRelease);
    gx::skips(kCopy + kCounter + 3 + kDraw);  // the pose, the counter and the draw
    return leave();
  }
  gx::skips(kRelease);  // the release
  g::pc(0x800FA92Cu);
  for (u32 j = 0; j < 3; ++j) g::wr32(part + PART_OFFSET + 4 * j, 0);
  for (u32 j = 0; j < 3; ++j) g::wr16(part + PART_ANGLES + 2 * j, 0);
  const bool on_object = obj == par;
  const u32 pos = on_object ? obj + OBJ_WORLD_POS : par + PART_POS;
  const u32 mat = on_object ? obj + OBJ_WORLD_MATRIX : par + PART_MATRIX;
  const s16 ref_model = g::rds16(on_object ? obj + OBJ_MODEL : par + PART_MODEL);
  for (u32 j = 0; j < 3; ++j) g::wr32(part + PART_POS + 4 * j, g::rd32(pos + 4 * j));
  for (u32 e = 0; e < 9; ++e) g::wr16(part + PART_MATRIX + 2 * e, g::rd16(mat + 2 * e));
  g::charge(40);

  g::pc(0x800FA9CCu);
  g::charge(3);
  if (g::rds16(prog::kPause) == 0) {
    const u16 count = u16(g::rd16(part + VIEW_FACING_COUNTER) + 1u);
    g::wr16(part + VIEW_FACING_COUNTER, count);
    g::charge(6);
    if (s16(count) >= 16) {
      g::wr16(part + VIEW_FACING_COUNTER, 16);
      g::charge(3);
      if (ref_model < 0) {
        g::wr16(part + REC_FLAGS, u16(g::rd16(part + REC_FLAGS) | RECF_RELEASE));
        g::wr16(part + PART_MODEL, 0xFFFFu);
        g::charge(5);
      } else {
        gx::skips(5);  // the end
      }
    } else {
      gx::skips(3 + 5);  // the limit and the end
    }
  } else {
    gx::skips(6 + 3 + 5);  // the counter's step, limit and end
  }
  g::pc(0x800FAA10u);
  const s32 model = g::rds16(part + PART_MODEL);
  g::charge(3);
  if (model < kFirstModel) {
    gx::skips(kDraw);  // the draw
    return leave();
  }

  // The vector from the part to the viewer.
  const u32 v = fr.sp() + 24;
  for (u32 j = 0; j < 3; ++j) {
    g::pc(0x800FAA1Cu + 4 * 5 * j);
    const s32 d = s32(g::rd32(kCameraOrigin + 4 * j) - g::rd32(part + PART_POS + 4 * j));
    g::wrf(v + 4 * j, fs::cvt(d));
    g::charge(5);
  }
  if (!gx::call3(kPlaneAngle, 0x800FAA64u, v, part + PART_MATRIX + 12, part + PART_MATRIX)) return;
  g::pc(0x800FAA6Cu);
  const fs k1 = g::rdf(kAngleScale);
  const fs t = -g::f(0) * k1;
  const fs u = t / g::rdf(kAngleDivisor);
  const fs a = u - k1;
  const u32 angle = u32(s32(s16(u16(fs::trunc(a)))));
  g::charge(9);
  if (!gx::call5(kParamPacket, 0x800FAAA4u, u32(model), part + PART_POS, part + PART_MATRIX, angle, 0)) return;
  leave();
}
