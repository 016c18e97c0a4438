// The pose of a multi-part model part, shared by its handlers: the part takes
// its flags from its object and parent, is reset or follows its key-framed
// track at the object's frame (mirrored with the object), and is placed in
// its parent's world transform: position by the parent matrix, orientation
// as the local rotation times the parent matrix.
#include "guest/aiming_parts/aiming_parts.h"
#include "guest/object_pool/part_flags.h"
#include "guest/pose_maths/pose_maths.h"

namespace aiming_parts {

namespace {

// Offsets and position zero, the rest orientation from guest data.
void reset(const pose_layout& L, u32 part) {
  g::pc(L.reset);
  pose_maths::rest_pose(part, pose_maths::WORDS_DOWN, kRestMatrix);
  g::charge(gx::words(L.reset, L.open - 4));
}

// The position's axes share its words after the first four in three equal
// parts (an estimate, worked out on the host: no guest divide).
int axis_share(int words) { return (words - 4) / 3; }

}  // namespace

gx::frame enter(const frame_layout& F, int part_reg, u32 start, u32 next) {
  g::pc(start);
  const gx::frame fr(F.size, int(F.ra_slot));
  gx::keep_regs(fr.sp(), F.saves, F.nsaves);
  g::r(part_reg, g::r(g::A0));
  g::charge(gx::words(start, next - 4));
  return fr;
}

void leave(const frame_layout& F, const gx::frame& fr, u32 ret, u32 last) {
  g::pc(ret);
  gx::restore_regs(fr.sp(), F.saves, F.nsaves);
  // The epilogue's words from `ret` to the return's delay slot `last`, less
  // the jr ra and its delay slot, which the call that entered the routine
  // charged.
  g::charge(gx::words(ret, last - 4) + 1 - 2);
  fr.pop();
  g::ret();
}

flow pose(const pose_layout& L, records& rec, u32 sp) {
  const u32 part = rec.part;
  g::pc(L.records);
  // A part that hangs on nothing (or whose parent does, where the
  // grandparent is read) is left alone, like a released one.
  if (!object_pool::part_links(part, &rec.object, &rec.parent)) {
    gx::skips(gx::words(L.records, L.ret - 4));  // everything up to the epilogue
    return FINISH;
  }
  g::r(L.object_reg, rec.object);
  g::r(L.parent_reg, rec.parent);
  if (L.grandparent_reg >= 0) {
    g::charge(gx::words(L.records, L.grandparent - 4));
    g::pc(L.grandparent);
    const s32 grand = g::rds16(rec.parent + PART_PARENT);
    if (!object_pool::in_pool(grand)) {
      gx::skips(gx::words(L.grandparent, L.ret - 4));  // everything up to the epilogue
      return FINISH;
    }
    g::r(L.grandparent_reg, object_pool::record(grand));
    g::charge(gx::words(L.grandparent, L.merge - 4));
  } else {
    g::charge(gx::words(L.records, L.merge - 4));
  }

  // The part keeps its bits 0x4007 and takes the others from object and parent.
  g::pc(L.merge);
  const u32 f = object_pool::merge_part_flags(
      part, rec.object, rec.parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(gx::words(L.merge, L.dispatch - 4));
  if (f & RECF_RELEASE) {
    gx::skips(gx::words(L.dispatch, L.ret - 4));  // everything up to the epilogue
    return FINISH;
  }

  // The dispatch's seven words: the state's load, then a branch to the
  // reset for state 0 (3 words with its delay slot), a branch to the track
  // open for state 1 (5), a jump to the evaluation for any other (all 7).
  g::pc(L.dispatch);
  const s32 state = g::rds16(rec.object + OBJ_FRAME_STATE);
  if (state == 0) {
    g::charge(3);
    reset(L, part);
    gx::skips(4 + gx::words(L.open, L.ret - 4));  // the dispatch's rest, the track and all after it
    return FINISH;
  }
  if (state == 1) {
    g::charge(5);
    gx::skips(2 + gx::words(L.reset, L.open - 4));  // the jump to the evaluation, the reset
    g::pc(L.open);
    const bool mirrored = (g::rd16(rec.object + OBJ_PART_CONTROL) & PARTC_MIRRORED) != 0;
    const s32 track = g::rds16(part + (mirrored ? PART_TRACK_MIRROR : PART_NO));
    g::r(g::A0, g::rd32(rec.object + OBJ_TRACK_BANK));
    g::r(g::A1, u32(track));
    g::r(g::A2, part + PART_TRACK_STATE);
    g::r(g::A3, sp + L.open_out);
    // The other number's load is left out unless the part is mirrored; a3
    // is set in the call's delay slot.
    g::charge(gx::words(L.open, L.open_call - 4) - (mirrored ? 0 : 1));
    if (!mirrored) gx::skips(1);
    if (!g::call(kTrackOpen, L.open_call)) return UNWIND;  // open the part's track
    if (L.clears_aim_ready) {
      g::pc(L.clear);
      if (g::rd16(rec.object + OBJ_DRAW_FLAGS) & DRAWF_RESET_AIM) g::wr16(part + PART_AIM_SETUP, 0);
      g::charge(gx::words(L.clear, L.eval - 4));
    }
  } else {
    g::charge(7);
    gx::skips(gx::words(L.reset, L.eval - 4));  // the reset and the track open
  }

  g::pc(L.eval);
  g::r(g::A0, u32(g::rds16(rec.object + OBJ_TRACK_FRAME)));
  g::r(g::A1, part + PART_TRACK_STATE);
  g::r(g::A2, part + PART_OFFSET);
  g::r(g::A3, part + PART_ANGLES);
  g::charge(gx::words(L.eval, L.eval_call - 4));         // a3 is set in the call's delay slot
  if (!g::call(kTrackEval, L.eval_call)) return UNWIND;  // evaluate the track at the object's frame

  g::pc(L.mirror);
  if (pose_maths::mirror_track(part, rec.object)) {
    g::charge(gx::words(L.mirror, L.parent - 4));
  } else {
    g::charge(4);
    gx::skips(gx::words(L.mirror, L.parent - 4) - 4);  // the mirroring
  }
  return GO_ON;
}

void world_transform(const pose_layout& L, const records& rec) {
  const u32 part = rec.part;
  g::pc(L.parent);
  const bool on_object = rec.parent == rec.object;
  const u32 p = on_object ? rec.object + OBJ_WORLD_POS : rec.parent + PART_POS;
  const u32 m = on_object ? rec.object + OBJ_WORLD_MATRIX : rec.parent + PART_MATRIX;
  // The parent's test with its delay slot (2), then the object's three
  // words (with the branch over the parent's one) or the parent's one.
  if (on_object) {
    g::charge(gx::words(L.parent, L.position - 4) - 1);
    gx::skips(1);  // the parent's matrix address
  } else {
    g::charge(gx::words(L.parent, L.position - 4) - 3);
    gx::skips(3);  // the object's addresses and the branch over the parent's
  }

  // The position: four words before the first axis, then the axes' words
  // in three equal parts (their split an estimate), each charged after its
  // axis's place, the odd words after the last.
  const int axis_words = axis_share(gx::words(L.position, L.angles - 4));
  g::charge(4);
  pose_maths::place_offset({.offset = part + PART_OFFSET,
                            .base = m,
                            .base_pos = p,
                            .scale = L.scale,
                            .out = part + PART_POS,
                            .charge = axis_words,
                            .axis_pc = L.position + 0x10,
                            .axis_step = 4u * u32(axis_words),
                            .counted_loop = false});
  g::charge(gx::words(L.position, L.angles - 4) - 4 - 3 * axis_words);

  g::pc(L.angles);
  s32 r[9];
  pose_maths::local_rotation(part + PART_ANGLES, r, pose_maths::ROTATION_MADD);
  g::charge(gx::words(L.angles, L.matrix - 4) + 3 * int(L.rotation_products));

  // The local rotation turned into the parent's frame, the parent matrix
  // read afresh for each element.
  g::pc(L.matrix);
  pose_maths::rotate_into(r, m, part + PART_MATRIX, {.reads = pose_maths::BASE_READ_PER_ELEMENT, .element_loop = 0});
  g::charge(gx::words(L.matrix, L.end - 4) + 3 * int(L.matrix_products));
}

}  // namespace aiming_parts
