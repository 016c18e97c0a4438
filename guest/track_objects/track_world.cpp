// The world pose of a track object (free, on its parent object or on a part
// record of kind 2, detached when the carrier goes) and its class against
// the view: far, outside the view cone, hidden on its own or with its
// anchor; then the one-call flags cleared.
#include "guest/track_objects/track_objects.h"

namespace track_objects {

bool world_pose(u32 rec) {
  g::pc(0x8004039Cu);
  // The carrier by the two indices: one outside the pool names none (no
  // carrier, or the parent itself for the part index).
  const object_pool::carrier_kind carrier = object_pool::carrier_of(rec, 6, 0);
  if (carrier == object_pool::CARRIED_BY_NONE) {
    g::pc(0x80040FBCu);
    free_copy(rec);
    return true;
  }
  const s16 a = g::rds16(rec + OBJ_PARENT_INDEX);
  const s16 b = g::rds16(rec + OBJ_PARENT_PART);
  const bool on_parent = carrier == object_pool::CARRIED_BY_PARENT;
  bool gone = (g::rd32(pool_record(a) + OBJ_STATE_FLAGS) & OBJF_REMOVE) != 0;
  g::charge(8);
  if (!gone && !on_parent) {
    gone = g::rds16(pool_record(b) + REC_KIND) != 2;
    g::charge(4);
  }
  if (gone) {
    g::pc(0x8004099Cu);
    g::r(g::V0, 0xFFFFFFFFu);  // the value the two link stores write
    detach_copy(rec);
    return true;
  }
  const u32 wa = rec + OBJ_WORLD_ANGLES;
  if (on_parent) {
    const u32 p = pool_record(a);
    g::pc(0x800403BCu);
    if (!carrier_transform(rec, p + OBJ_WORLD_MATRIX, p + OBJ_WORLD_POS, kParentK, 0x80040578u)) return false;
    return angles_yxz(rec + OBJ_WORLD_MATRIX, wa, wa + 2, wa + 4, conv_copy_at(kParentConv, 0x800405E0u, 0x50u));
  }
  const u32 q = pool_record(b);
  g::pc(0x80040A20u);
  if (!carrier_transform(rec, q + PART_MATRIX, q + PART_POS, kPartK, 0x80040B9Cu)) return false;
  return angles_yxz(rec + OBJ_WORLD_MATRIX, wa, wa + 2, wa + 4, conv_copy_at(kPartConv, 0x80040C00u, 0x60u));
}

bool view_class(u32 rec) {
  g::pc(0x80041034u);
  g::wr16(rec + OBJ_DRAW_SELECT, 0);
  fs d[3];
  for (u32 j = 0; j < 3; ++j) {
    const u32 e = u32(g::rds32(rec + OBJ_WORLD_POS + 4 * j)) - u32(g::rds32(kCameraOrigin + 4 * j));
    d[j] = cvt(s32(e << 8) >> 8);
  }
  fs s = d[0] * d[0];
  s = s + d[1] * d[1];
  s = s + d[2] * d[2];
  const fs dist = sqrt0(s);
  fs a[3];
  for (u32 j = 0; j < 3; ++j) a[j] = cvt(-s32(g::rds16(kViewMatrix + 12 + 2 * j)));
  fs t = a[0] * a[0];
  t = t + a[1] * a[1];
  t = t + a[2] * a[2];
  const fs alen = sqrt0(t);
  g::charge(50);
  if (g::lt(g::rdf(kFarDistance), dist)) {
    g::wr16(rec + OBJ_DRAW_SELECT, 1);
    g::charge(2);
  }
  g::charge(4);
  if (g::lt(g::rdf(kConeNear), dist)) {
    const fs n = dist * alen;
    g::charge(4);
    if (g::lt(zero(), n)) {
      fs c = d[0] * a[0];
      c = c + d[1] * a[1];
      c = c + d[2] * a[2];
      c = c / n;
      const fs limit = g::lt(g::rdf(kConeFar), dist) ? g::rdf(kConeLimit) : zero();
      g::charge(14);
      if (g::lt(c, limit)) {
        g::wr16(rec + OBJ_DRAW_SELECT, 0xFFFF);
        g::charge(2);
      }
    }
  }
  g::pc(0x800411E0u);
  const u32 mode = g::rd32(rec + OBJ_STATE_FLAGS);
  g::charge(4);
  if (mode & OBJF_NO_DRAW) {
    g::wr16(rec + OBJ_DRAW_SELECT, 0xFFFE);
    g::charge(3);
    if (mode & OBJF_SHARED) {
      bool drop = true;
      const s16 id = g::rds16(rec + TRACK_ANCHOR_ID);
      g::charge(4);
      if (id != -1) {
        if (!gx::call_args(kFindObject, 0x80041214u, 1, half(u16(id)))) return false;  // object by id
        const s16 i = s16(g::r(g::V0));
        // An anchor that is not found counts as no anchor.
        if (object_pool::in_pool(i)) drop = (g::rd32(pool_record(i) + OBJ_STATE_FLAGS) & OBJF_NO_DRAW) != 0;
        g::charge(8);
      }
      if (drop && g::rds16(rec + OBJ_FRAME_STATE) == 2) g::wr16(rec + OBJ_FRAME_STATE, 0);
      g::charge(4);
    }
  }
  g::pc(0x80041280u);
  if (g::rds16(rec + OBJ_HIDE_REQUEST) != 0) g::wr16(rec + OBJ_DRAW_SELECT, 0xFFFE);
  g::charge(4);
  if (!paused()) {
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(7);
  }
  g::charge(3);
  return true;
}

}  // namespace track_objects
