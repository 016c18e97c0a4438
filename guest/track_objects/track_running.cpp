// The running pass of a track object: the track evaluated at the current
// frame (twice with the two-frame flag) and integrated into the local pose,
// with the fall toward a landing height; the end-of-track, hold and
// peer-driven cases; trail mode, which takes the pose from the companion's
// trail; and the local angles made to agree with the local matrix again.
#include "guest/track_objects/track_objects.h"

namespace track_objects {
namespace {

bool rebuild(u32 rec, u32 site) {
  return gx::call4(kRotYXZ, site, half(g::rd16(rec + OBJ_LOCAL_ANGLES)), half(g::rd16(rec + OBJ_LOCAL_ANGLES + 2)),
                   half(g::rd16(rec + OBJ_LOCAL_ANGLES + 4)), rec + OBJ_LOCAL_MATRIX);  // local matrix of the angles
}

// One evaluation: frame f moves the local pose.
bool evaluate(u32 rec, u32 sp, s32 f, bool mirror, fs q, u32 site) {
  s32 p[3], w[3];
  for (u32 i = 0; i < 3; ++i) p[i] = g::rds32(rec + OBJ_LOCAL_POS + 4 * i);
  g::charge(6);
  if (!link_step(rec, sp, f, mirror, q, p, rec + OBJ_LOCAL_MATRIX, w, site)) return false;
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + FR_LINK_POS + 4 * i, u32(w[i]));
  const u32 ps = rec + OBJ_POS_STEP;
  const s32 height = g::rds32(rec + OBJ_HEIGHT_OFFSET);
  g::charge(8);
  if (height == 0) {
    for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_LOCAL_POS + 4 * i, u32(w[i]) + u32(s32(g::rds16(ps + 2 * i))));
    g::charge(12);
    return true;
  }
  // Falling: the y step grows by 34 per evaluation until the landing height.
  g::wr32(rec + OBJ_LOCAL_POS, u32(w[0]) + u32(s32(g::rds16(ps))));
  g::wr32(rec + OBJ_LOCAL_POS + 8, u32(w[2]) + u32(s32(g::rds16(ps + 4))));
  const u16 dy = u16(g::rd16(ps + 2) - 34);
  g::wr16(ps + 2, dy);
  const s32 y = s32(u32(w[1]) + u32(s32(s16(dy))));
  g::charge(18);
  if (height < y) {
    g::wr32(rec + OBJ_LOCAL_POS + 4, u32(y));
    g::charge(3);
    return true;
  }
  g::wr32(rec + OBJ_LOCAL_POS + 4, u32(height));
  g::wr16(ps + 2, 0);
  g::wr32(rec + OBJ_HEIGHT_OFFSET, 0);
  g::charge(5);
  return true;
}

// Trail mode: the pose of one trail point of the companion record.
void trail_pose(u32 rec) {
  g::pc(0x8003F4F4u);
  const s32 last = s32(g::rds16(rec + OBJ_FRAME_COUNT)) - 1;
  if (last < g::rds16(rec + OBJ_TRACK_FRAME)) g::wr16(rec + OBJ_TRACK_FRAME, u16(last));
  const s16 comp = g::rds16(rec + OBJ_COMPANION);
  g::charge(10);
  if (!object_pool::in_pool(comp)) return;  // no companion: an index outside the pool
  s32 k = g::rds16(rec + OBJ_TRACK_FRAME);
  if (k >= 21) k = 20;
  // A negative frame (no track open) has no trail point: point 0 is taken.
  if (k < 0) k = 0;
  const u32 b = pool_record(comp);
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_LOCAL_POS + 4 * i, g::rd32(trail_pos(b, k) + 4 * i));
  copy_halves(trail_angles(b, k), rec + OBJ_LOCAL_ANGLES, 3);
  g::charge(30);
}

}  // namespace

bool running_pass(u32 rec, u32 sp, bool from_start) {
  if (from_start) {
    g::pc(0x8003F4D4u);
    if (!rebuild(rec, 0x8003F4D8u)) return false;
  }
  g::pc(0x8003F4E8u);
  if (g::rds16(rec + OBJ_TRACK_STATE) == 0) g::wr16(rec + OBJ_FRAME_STATE, 0);
  g::charge(5);
  bool done = false;
  if (g::rd32(rec + OBJ_STATE_FLAGS) & TRACKF_TRAIL) {
    trail_pose(rec);
    done = true;
  }
  if (!done) {
    g::pc(0x8003F5E0u);
    const bool mirror = (g::rd16(rec + OBJ_PART_CONTROL) & PARTC_MIRRORED) != 0;
    const s32 last = s32(g::rds16(rec + OBJ_FRAME_COUNT)) - 1;
    g::charge(8);
    if (last < g::rds16(rec + OBJ_TRACK_FRAME)) {
      g::wr16(rec + OBJ_TRACK_FRAME, u16(last));
      g::charge(3);
      if (!rebuild(rec, 0x8003F600u)) return false;
      done = true;
    } else if ((g::rd16(rec + OBJ_PART_CONTROL) & PARTC_HOLD) && g::rds16(rec + OBJ_FRAME_STATE) != 1) {
      g::charge(6);
      if (!rebuild(rec, 0x8003F620u)) return false;
      done = true;
    } else if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_LINK_FED) {
      g::charge(8);
      done = true;
    }
    if (!done) {
      g::charge(8);
      if (!evaluate(rec, sp, g::rds16(rec + OBJ_TRACK_FRAME), mirror, g::rdf(kRunQ1), 0x8003F640u)) return false;
      g::pc(0x8003F980u);
      g::charge(3);
      if (g::rd16(rec + OBJ_PART_CONTROL) & PARTC_TWO_FRAMES) {
        const u16 f = u16(g::rd16(rec + OBJ_TRACK_FRAME) + 1);
        g::wr16(rec + OBJ_TRACK_FRAME, f);
        const s32 last2 = s32(g::rds16(rec + OBJ_FRAME_COUNT)) - 1;
        g::charge(8);
        if (last2 < s16(f)) {
          g::wr16(rec + OBJ_TRACK_FRAME, u16(last2));
          g::charge(2);
        } else if (!evaluate(rec, sp, s16(f), mirror, g::rdf(kRunQ2), 0x8003F9A0u)) {
          return false;
        }
      }
    }
  }
  // The angles and the matrix made to agree.
  g::pc(0x8003FF5Cu);
  g::charge(4);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & (OBJF_LINK_FED | TRACKF_TRAIL)) return rebuild(rec, 0x8003FF70u);
  const u32 la = rec + OBJ_LOCAL_ANGLES;
  return angles_yxz(rec + OBJ_LOCAL_MATRIX, la, la + 2, la + 4, conv_copy_at(kLocalConv, 0x8003FFE0u, 0x50u));
}

}  // namespace track_objects
