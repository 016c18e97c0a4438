// The steps that every per-frame routine of a multi-part model part runs:
// the flag merge with the root and the parent, the reset to the rest pose or
// the track open and evaluation at the root's frame, the mirror, the
// placement of the part in its parent's frame and its model draw.
#include "guest/multipart_models/multipart_models.h"
#include "guest/object_pool/part_flags.h"
#include "guest/pose_maths/pose_maths.h"

namespace multipart_models {

namespace {

// The draw step's words inside the stretches between its builders' call
// sites (an estimate: the step gives only those sites): a builder's branch
// past the builders after it, with its delay slot, and the third builder's
// flag test (the flag word's load, the mask, the branch and its delay slot).
constexpr int kBranchOut = 2, kThirdTest = 4;

// Step 5: offsets and position zero, the rest orientation.
void reset(const layout& L, u32 part) {
  g::pc(L.reset);
  pose_maths::rest_pose(part, pose_maths::WORDS_DOWN, kRestMatrix);
  g::charge(gx::words(L.reset, L.open - 4));
}

// Steps 11 and 12: the local rotation L = Rz(z) * Rx(x) * Ry(y) of the part's
// angles (column vectors), composed with the parent's matrix: the stored
// matrix, row-major like every record matrix, is L-transposed times the
// parent's, its row j being column j of L applied to the parent's rows.
void orient(const layout& L, u32 part, u32 m) {
  // The sines are read at their step, the rotation's products formed in the
  // compose (the sines' reads and the products come from one helper, run at
  // the compose so that its products fall in the step that forms them).
  g::pc(L.sines);
  g::charge(gx::words(L.sines, L.compose - 4));
  g::pc(L.compose);
  s32 r[9];
  pose_maths::local_rotation(part + PART_ANGLES, r, pose_maths::ROTATION_PLAIN);
  pose_maths::rotate_into(r, m, part + PART_MATRIX, {.reads = pose_maths::BASE_READ_PER_ELEMENT, .element_loop = 0});
  // The compose holds the rotation's fourteen multiplies and the product's
  // 27, 4 cycles each.
  g::charge(gx::words(L.compose, L.visible - 4) + pose_maths::kRotationProductCycles +
            pose_maths::kCompositionProductCycles);
}

}  // namespace

gx::frame enter(const layout& L) {
  const gx::frame fr(L.frame_size, int(L.ra_slot));
  gx::keep_regs(fr.sp(), L.saves, L.nsaves);
  g::r(L.part_reg, g::r(g::A0));
  g::charge(gx::words(L.start, L.related - 4));
  return fr;
}

void leave(const layout& L, const gx::frame& fr) {
  g::pc(L.ret);
  gx::restore_regs(fr.sp(), L.saves, L.nsaves);
  // The epilogue's words from `ret` to the return's delay slot `last`, less
  // the jr ra and its delay slot, which the call that entered the routine
  // charged.
  g::charge(gx::words(L.ret, L.last - 4) + 1 - 2);
  fr.pop();
  g::ret();
}

// Whether the part's two records lie in the pool (a part that hangs on
// nothing leaves before its related records' step).
bool linked(u32 part) {
  return object_pool::in_pool(g::rds16(part + PART_OWNER)) && object_pool::in_pool(g::rds16(part + PART_PARENT));
}

flow begin(const layout& L, records& rec, u32 sp) {
  const u32 part = rec.part;
  const bool links = linked(part);
  // The part keeps its bits 0x4007 and takes the others from root and parent.
  if (!object_pool::enter_part({.related = L.related,
                                .merge = L.merge,
                                .next = L.phase,
                                .owner_reg = L.root_reg,
                                .parent_reg = L.parent_reg,
                                .flags = {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS}},
                               part, &rec.root, &rec.parent)) {
    // Released: every step after the merge; hanging on nothing, every step
    // after the prologue.
    gx::skips(gx::words(links ? L.phase : L.related, L.ret - 4));
    return FINISH;
  }

  // The phase test's seven words: the reset path runs its first three, the
  // open path its first five, the evaluation path all seven.
  g::pc(L.phase);
  const s32 p = g::rds16(rec.root + OBJ_FRAME_STATE);
  if (p == 0) {
    g::charge(3);
    reset(L, part);
    gx::skips(gx::words(L.phase, L.reset - 4) - 3 +
              gx::words(L.open, L.ret - 4));  // the rest of the test, every step after the reset
    return FINISH;
  }
  if (p != 1) {
    g::charge(gx::words(L.phase, L.reset - 4));
    gx::skips(gx::words(L.reset, L.open_call + 4));  // the reset and the track open
    return GO_ON;
  }
  g::charge(5);
  gx::skips(gx::words(L.phase, L.reset - 4) - 5 + gx::words(L.reset, L.open - 4));  // the test's last words, the reset

  // Phase 1: open the part's track (the mirrored one under a mirrored root).
  g::pc(L.open);
  const s32 t = pose_maths::track_number(part, rec.root);
  g::r(g::A0, g::rd32(rec.root + OBJ_TRACK_BANK));
  g::r(g::A1, u32(t));
  g::r(g::A2, part + PART_TRACK_STATE);
  g::r(g::A3, sp + L.scratch);
  g::charge(gx::words(L.open, L.open_call + 4) - 2);
  if (!g::call(kTrackOpen, L.open_call)) return UNWIND;  // track open
  return GO_ON;
}

flow begin_zeroed(const layout& L, records& rec, u32 sp, u32 rest) {
  const u32 part = rec.part;
  const bool links = linked(part);
  // The part keeps its bits 0x4007 and takes the others from owner and parent.
  if (!object_pool::enter_part({.related = L.related,
                                .merge = L.merge,
                                .next = L.phase,
                                .owner_reg = L.root_reg,
                                .parent_reg = L.parent_reg,
                                .flags = {.order = object_pool::STORED_ONCE, .own = object_pool::PART_OWN_FLAGS}},
                               part, &rec.root, &rec.parent)) {
    // Released: every step after the merge; hanging on nothing, every step
    // after the prologue.
    gx::skips(gx::words(links ? L.phase : L.related, L.ret - 4));
    return FINISH;
  }

  g::pc(L.phase);
  const s32 command = g::rds16(rec.root + OBJ_FRAME_STATE);
  g::charge(5);
  if (command == 0) {
    g::pc(L.reset);
    pose_maths::rest_pose(part, pose_maths::WORDS_PAIRED, rest);
    g::charge(gx::words(L.reset, L.open - 4));
    gx::skips(gx::words(L.open, L.ret - 4));  // every step after the reset
    return FINISH;
  }
  // The reset left out, and under any command but 1 the track open.
  gx::skips(gx::words(L.reset, (command == 1 ? L.open : L.open_call + 8) - 4));
  if (command == 1) {
    g::pc(L.open);
    const s32 t = pose_maths::track_number(part, rec.root);
    g::charge(gx::words(L.open, L.open_call - 4) - 4);
    if (!gx::call4(kTrackOpen, L.open_call, g::rd32(rec.root + OBJ_TRACK_BANK), u32(t), part + PART_TRACK_STATE,
                   sp + L.scratch))
      return UNWIND;
  }
  return GO_ON;
}

flow evaluate(const layout& L, const records& rec) {
  g::pc(L.eval);
  g::r(g::A0, u32(g::rds16(rec.root + OBJ_TRACK_FRAME)));
  g::r(g::A1, rec.part + PART_TRACK_STATE);
  g::r(g::A2, rec.part + PART_OFFSET);
  g::r(g::A3, rec.part + PART_ANGLES);
  g::charge(gx::words(L.eval, L.eval_call + 4) - 2);
  if (!g::call(kTrackEval, L.eval_call)) return UNWIND;  // track evaluation at the root's frame
  return GO_ON;
}

void place(const layout& L, const records& rec) {
  const u32 part = rec.part;
  g::pc(L.mirror);
  if (pose_maths::mirror_track(part, rec.root)) {
    g::charge(gx::words(L.mirror, L.parent - 4));
  } else {
    g::charge(4);
    gx::skips(gx::words(L.mirror, L.parent - 4) - 4);  // the negations
  }

  g::pc(L.parent);
  const parent_frame src = rec.parent == rec.root ? parent_frame{rec.root + OBJ_WORLD_POS, rec.root + OBJ_WORLD_MATRIX}
                                                  : parent_frame{rec.parent + PART_POS, rec.parent + PART_MATRIX};
  g::charge(gx::words(L.parent, L.place - 4));

  g::pc(L.place);
  pose_maths::place_offset({.offset = part + PART_OFFSET,
                            .base = src.matrix,
                            .base_pos = src.pos,
                            .scale = L.scale,
                            .out = part + PART_POS,
                            .charge = 0,
                            .axis_pc = 0,  // the rows have no addresses of their own
                            .axis_step = 0,
                            .counted_loop = false});
  g::charge(gx::words(L.place, L.sines - 4));

  orient(L, part, src.matrix);
}

s32 choose_model(const layout& L, const records& rec, bool model_test) {
  g::pc(L.visible);
  const s32 look = g::rds16(rec.root + OBJ_DRAW_SELECT);
  if (look < 0) {
    g::charge(4);
    gx::skips(gx::words(L.visible, L.draw - 4) - 4);  // the model tests
    return -1;
  }
  s32 m = g::rds16(rec.part + PART_MODEL);
  if (model_test && m < kFirstModel) {
    g::charge(7);
    gx::skips(gx::words(L.visible, L.draw - 4) - 7);  // the alternate model's test
    return -1;
  }
  if (look > 0) {
    const s32 alt = g::rds16(rec.part + PART_MODEL_ALT);
    if (alt >= kFirstModel) m = alt;
  }
  g::charge(gx::words(L.visible, L.draw - 4));
  return m;
}

bool draw(const layout& L, const records& rec, s32 m, u32 sp) {
  // The step's words up to the last builder's jal pair. Every path runs the
  // words up to the second builder's jal: its flag test and two of the three
  // argument moves, which all builders take alike (the third sits in each
  // jal's delay slot). A builder's path then runs its own stretch, its jal
  // pair and its branch past the builders after it, and leaves out the
  // other builders' words.
  const int step = gx::words(L.draw, L.draw_call + 4);
  const int test = gx::words(L.draw, L.alt_call - 4);
  g::pc(L.draw);
  g::r(g::A0, u32(m));
  g::r(g::A1, rec.part + PART_POS);
  g::r(g::A2, rec.part + PART_MATRIX);
  g::charge(test);
  if (g::rd16(rec.root + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) {
    gx::skips(step - (test + 2 + kBranchOut));
    if (!g::call(kModelPacketAlt, L.alt_call)) return false;  // model packet, second kind
    g::pc(L.alt_call + 8);
    g::charge(kBranchOut);
    return true;
  }
  int ran = test + 2;  // the test and the plain builder's jal pair
  if (L.third_call) {
    // After the second builder's branch out: the third builder's flag test,
    // then its fifth argument's store and a3.
    const u32 third = L.alt_call + 8 + 4 * kBranchOut;
    g::pc(third);
    g::charge(kThirdTest);
    if (g::rd16(rec.root + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
      g::wr32(sp + 16, 0x060E);
      g::r(g::A3, 15);
      const int own = gx::words(third, L.third_call - 4);
      g::charge(own - kThirdTest);
      gx::skips(step - (test + own + 2 + kBranchOut));
      if (!g::call(kModelPacketThird, L.third_call)) return false;  // model packet with two prefix values
      g::pc(L.third_call + 8);
      g::charge(kBranchOut);
      return true;
    }
    // The plain builder's words after the third's branch out.
    const u32 plain = L.third_call + 8 + 4 * kBranchOut;
    g::pc(plain);
    g::charge(gx::words(plain, L.draw_call - 4));
    ran += kThirdTest + gx::words(plain, L.draw_call - 4);
  }
  gx::skips(step - ran);
  return g::call(kModelPacket, L.draw_call);  // model packet
}

}  // namespace multipart_models
