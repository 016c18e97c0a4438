// The pose of a turning part for this frame: its owner and parent records,
// the flags it inherits, the owner's drive state (park, open the track, run
// it), the track values at the owner's frame, the mirror, and the world
// position and Q14 world matrix built on the parent's (or owner's) transform.
#include "guest/turning_parts/turning_parts.h"
#include "guest/object_pool/part_flags.h"
#include "guest/pose_maths/pose_maths.h"

namespace turning_parts {

namespace {

// Drive state 0: local and world position zero, the rest matrix.
void park(const pose_layout& L, u32 part) {
  g::pc(L.park);
  pose_maths::rest_pose(part, pose_maths::WORDS_DOWN, kRestMatrix);
  g::charge(gx::words(L.park, L.open - 4));
}

// The world position: the local position as a row vector times the base
// matrix scaled by K, plus the base position; each axis reads its words anew.
void place(const pose_layout& L, u32 part, u32 base_pos, u32 base_mat) {
  g::pc(L.position);
  pose_maths::place_offset({.offset = part + PART_OFFSET,
                            .base = base_mat,
                            .base_pos = base_pos,
                            .scale = L.scale,
                            .out = part + PART_POS,
                            .charge = 0,
                            .axis_pc = 0,  // the axes have no addresses of their own
                            .axis_step = 0,
                            .counted_loop = false});
  g::charge(gx::words(L.position, L.matrix - 4));
}

// Element (i, j) of the world matrix: row i of the track rotation times
// column j of the base matrix, read just before (the base may be the part).
void store_row(u32 part, u32 base_mat, u32 i, s32 l0, s32 l1, s32 l2) {
  for (u32 j = 0; j < 3; ++j) {
    const u32 sum = mul(l0, g::rds16(base_mat + 2 * j)) + mul(l1, g::rds16(base_mat + 2 * (3 + j))) +
                    mul(l2, g::rds16(base_mat + 2 * (6 + j)));
    g::wr16(part + PART_MATRIX + 2 * (3 * i + j), u16(q14(sum)));
  }
}

// The world matrix: the rotation of the three track angles times the base.
void orient(const pose_layout& L, u32 part, u32 base_mat) {
  g::pc(L.matrix);
  const s32 ax = g::rds16(part + PART_ANGLES), ay = g::rds16(part + PART_ANGLES + 2),
            az = g::rds16(part + PART_ANGLES + 4);
  const s32 cx = sine(u32(ax + 0x4000)), cy = sine(u32(ay + 0x4000)), cz = sine(u32(az + 0x4000));
  const s32 sx = sine(u32(ax)), sy = sine(u32(ay)), sz = sine(u32(az));
  const s32 p = q14(mul(sx, sy));
  store_row(part, base_mat, 0, q14(mul(cy, cz) - mul(p, sz)), q14(mad_lo(mul(p, cz), cy, sz)), q14(0u - mul(cx, sy)));
  store_row(part, base_mat, 1, q14(0u - mul(cx, sz)), q14(mul(cx, cz)), sx);
  const s32 q = q14(mul(sx, cy));
  store_row(part, base_mat, 2, q14(mad_lo(mul(q, sz), sy, cz)), q14(mul(sy, sz) - mul(q, cz)), q14(mul(cx, cy)));
  g::charge(gx::words(L.matrix, L.end - 4) +
            3 * 2);  // the two multiply-adds' cycles (mad_lo counts them, mul the products)
}

}  // namespace

gx::frame enter(const pose_layout& L) {
  const gx::frame fr(L.frame_size, int(L.ra_slot));
  gx::keep_regs(fr.sp(), L.saves, L.nsaves);
  g::r(L.part_reg, g::r(g::A0));
  g::charge(gx::words(L.start, L.related - 4));
  return fr;
}

void leave(const pose_layout& L, const gx::frame& fr) {
  g::pc(L.epilogue);
  gx::restore_regs(fr.sp(), L.saves, L.nsaves);
  // The epilogue's words up to the return's delay slot, less the return's
  // pair (charged by the call that entered the routine).
  g::charge(gx::words(L.epilogue, L.last - 4) - 1);
  g::pc(L.last - 4);
  fr.pop();
  g::ret();
}

flow pose(const pose_layout& L, records& rec, u32 sp) {
  const u32 part = rec.part;
  g::r(g::A0, object_pool::kPool);
  // The part keeps its bits 0-2 and 14 and takes the others from owner and parent.
  if (!object_pool::enter_part({.related = L.related,
                                .merge = L.merge,
                                .next = L.drive,
                                .owner_reg = L.owner_reg,
                                .parent_reg = L.parent_reg,
                                .flags = {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS}},
                               part, &rec.owner, &rec.parent)) {
    // A record outside the pool leaves before the merge; a released one after it.
    gx::skips(rec.owner == 0 ? gx::words(L.related, L.epilogue - 4) : gx::words(L.drive, L.epilogue - 4));
    return FINISH;
  }
  const u32 owner = rec.owner;

  g::pc(L.drive);
  const s32 st = g::rds16(owner + OBJ_FRAME_STATE);
  if (st == 0) {
    g::charge(4);
    gx::skips(gx::words(L.drive, L.park - 4) - 4 +
              gx::words(L.open, L.epilogue - 4));  // the other states, all after the pose
    park(L, part);
    return FINISH;
  }
  if (st == 1) {
    g::charge(6);
    gx::skips(gx::words(L.drive, L.park - 4) - 6 +
              gx::words(L.park, L.open - 4));  // the last state's test, the parking
    g::pc(L.open);
    const s32 t = pose_maths::track_number(part, owner);
    g::r(g::A0, g::rd32(owner + OBJ_TRACK_BANK));
    g::r(g::A1, u32(t));
    g::r(g::A2, part + PART_TRACK_STATE);
    g::r(g::A3, sp + L.count_slot);
    g::charge(gx::words(L.open, L.open_call + 4) - 2);
    if (!g::call(kTrackOpen, L.open_call)) return UNWIND;  // opens the part's track of the owner's bank

    // A restart makes the aim state start afresh in this same pass.
    g::pc(L.restart);
    if (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_RESET_AIM) {
      g::wr16(part + PART_AIM_SETUP, 0);
      if (L.clears_selector)
        g::wr16(owner + TURNING_SELECT, u16(g::rd16(owner + TURNING_SELECT) & TURNING_SELECT_OTHER));
      g::charge(gx::words(L.restart, L.eval - 4));
    } else {
      const int ran = L.restart_likely ? gx::words(L.restart, L.eval - 4) - 1 : 4;
      g::charge(ran);
      gx::skips(gx::words(L.restart, L.eval - 4) - ran);  // the restart's stores
    }
  } else {
    g::charge(gx::words(L.drive, L.park - 4));
    gx::skips(gx::words(L.park, L.eval - 4));  // the parking, the track's open
  }

  g::pc(L.eval);
  g::r(g::A0, u32(g::rds16(owner + OBJ_TRACK_FRAME)));
  g::r(g::A1, part + PART_TRACK_STATE);
  g::r(g::A2, part + PART_OFFSET);
  g::r(g::A3, part + PART_ANGLES);
  g::charge(gx::words(L.eval, L.eval_call + 4) - 2);
  if (!g::call(kTrackEval, L.eval_call)) return UNWIND;  // the track's values at the owner's frame

  g::pc(L.mirror);
  if (pose_maths::mirror_track(part, owner)) {
    g::charge(gx::words(L.mirror, L.base - 4));
  } else {
    g::charge(4);
    gx::skips(gx::words(L.mirror, L.base - 4) - 4);  // the three negations
  }

  // The base transform: the parent's, or the owner's own when it is the parent.
  g::pc(L.base);
  const bool same = rec.owner == rec.parent;
  const u32 base_pos = same ? owner + OBJ_WORLD_POS : rec.parent + PART_POS;
  const u32 base_mat = same ? owner + OBJ_WORLD_MATRIX : rec.parent + PART_MATRIX;
  g::charge(gx::words(L.base, L.position - 4));

  place(L, part, base_pos, base_mat);
  orient(L, part, base_mat);
  return GO_ON;
}

}  // namespace turning_parts
