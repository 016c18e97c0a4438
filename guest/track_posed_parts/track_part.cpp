// A part posed by its object's key-framed track: flags merged from object and
// parent, the track opened or played at the object's frame, the pose placed
// in the parent's frame, and one model drawn, scaled when the part says so.
#include <initializer_list>

#include "guest/track_posed_parts/track_posed_parts.h"
#include "guest/object_pool/part_flags.h"
#include "guest/pose_maths/pose_maths.h"

using namespace track_posed_parts;

namespace {

// Frame of 112 bytes: the frame count halfword at +16, the scaled matrix at
// +24, s0-s3 at +88..+100, ra at +104.
constexpr u32 kCountSlot = 16, kScaledSlot = 24;

void leave(const gx::frame& fr) {
  fr.restore(g::S3, 100);
  fr.restore(g::S2, 96);
  fr.restore(g::S1, 92);
  fr.restore(g::S0, 88);
  g::charge(5);
  fr.pop();
  g::ret();
}

// One model drawn with the builder of the draw mode: the mode's branch (its
// delay slot holds the third argument move), then the second builder's jal
// pair and the jump past the first, or the first builder's jal pair. False
// while an unwind passes.
bool draw_in_mode(u32 mode, u32 second_site, u32 first_site, s32 model, u32 part, u32 matrix) {
  g::charge(1);
  if (mode) {
    gx::skips(2);  // the first builder's jal pair
    if (!gx::call3(kPacketSecond, second_site, u32(model), part + PART_POS, matrix)) return false;
    g::charge(2);
    return true;
  }
  gx::skips(4);  // the second builder's jal pair, the jump past the first
  return gx::call3(kModelPacket, first_site, u32(model), part + PART_POS, matrix);
}

// The words of the steps (the split between them is an estimate, with the
// rotation's and the product's words, 184, what the other steps leave of
// the range): the frame, the records and the flag merge 24 (the frame and
// the index reads 10 of them), the state code's test 3, the reset 18, the
// open's test 3, the open 12, the evaluation 6, the mirror's test 4 and its
// negations 9, the parent frame 6 (the object's way 4), the position 72,
// the model's test 3, the scale's test 3, an unscaled draw 10, the scale
// factors' reads and tests 9, the draw with one factor 6, the scaled matrix
// 63, its draw 10, the return 7 (the sp move in the delay slot of its jr ra).
// The calls stand where these words put them in this order; no step inside
// the range has an address of its own.
constexpr int kUnscaledDraw = 10, kFactorTests = 9, kParamDraw = 6, kScaledMatrix = 63, kScaledDraw = 10;
constexpr int kAfterScaleTest = kFactorTests + kParamDraw + kScaledMatrix + kScaledDraw;
constexpr int kDrawWords = 3 + kUnscaledDraw + kAfterScaleTest;  // from the scale's test on
constexpr int kRotation = 184;
constexpr int kAfterOpen = 6 + 13 + 6 + 72 + kRotation + 3 + kDrawWords;  // from the evaluation on
constexpr int kAfterRelease = 3 + 18 + 3 + 12 + kAfterOpen;               // from the state code on

}  // namespace

// a0 = the part record, a1 = draw mode (bit 0).
GUEST_ROUTINE(800FD744, 800FDE50) {
  const u32 part = g::r(g::A0);
  const u32 mode = g::r(g::A1) & 1u;
  gx::frame fr(112, 104);
  fr.keep(g::S3, 100);
  fr.keep(g::S2, 96);
  fr.keep(g::S1, 92);
  fr.keep(g::S0, 88);
  g::r(g::S0, part);
  g::r(g::S3, mode);
  // An owner or parent index outside the pool names no record: nothing to follow.
  const s32 oi = g::rds16(part + PART_OWNER), pi = g::rds16(part + PART_PARENT);
  g::charge(10);
  if (!object_pool::in_pool(oi) || !object_pool::in_pool(pi)) {
    gx::skips(14 + kAfterRelease);  // the records, the merge and every step after it
    return leave(fr);
  }
  const u32 obj = object_pool::record(oi);
  const u32 par = object_pool::record(pi);
  g::r(g::S1, obj);
  g::r(g::S2, par);
  const u32 flags = object_pool::merge_part_flags(
      part, obj, par, {.order = object_pool::STORED_ONCE, .own = object_pool::PART_OWN_FLAGS});
  g::charge(14);
  if (flags & RECF_RELEASE) {
    gx::skips(kAfterRelease);  // every step after the merge
    return leave(fr);
  }

  const s16 code = g::rds16(obj + OBJ_FRAME_STATE);
  g::charge(3);
  if (code == 0) {
    for (u32 o : {124u, 120u, 116u, 136u, 132u, 128u}) g::wr32(part + o, 0);
    for (u32 e = 0; e < 9; ++e) g::wr16(part + PART_MATRIX + 2 * e, (e % 4 == 0) ? 0x4000 : 0);
    g::charge(18);
    gx::skips(3 + 12 + kAfterOpen);  // the open and every step after it
    return leave(fr);
  }
  gx::skips(18);  // the reset
  g::charge(3);
  if (code == 1) {
    const s16 entry = s16(pose_maths::track_number(part, obj));
    g::charge(6);
    if (!gx::call4(kTrackOpen, 0x800FD82Cu, g::rd32(obj + OBJ_TRACK_BANK), u32(s32(entry)), part + PART_TRACK_STATE,
                   fr.sp() + kCountSlot))
      return;
  } else {
    gx::skips(12);  // the open
  }
  if (!gx::call4(kTrackEval, 0x800FD844u, u32(s32(g::rds16(obj + OBJ_TRACK_FRAME))), part + PART_TRACK_STATE,
                 part + PART_OFFSET, part + PART_ANGLES))
    return;

  // Mirror: offset x and angles y, z negated in the record.
  g::charge(4);
  if (pose_maths::mirror_track(part, obj))
    g::charge(9);
  else
    gx::skips(9);  // the negations

  // The parent frame.
  const bool on_object = obj == par;
  const u32 base_pos = on_object ? obj + OBJ_WORLD_POS : par + PART_POS;
  const u32 base_mat = on_object ? obj + OBJ_WORLD_MATRIX : par + PART_MATRIX;
  g::charge(4);
  if (on_object)
    gx::skips(2);  // the parent part's two moves
  else
    g::charge(2);

  // World position, axis by axis.
  pose_maths::place_offset({.offset = part + PART_OFFSET,
                            .base = base_mat,
                            .base_pos = base_pos,
                            .scale = kOffsetScale,
                            .out = part + PART_POS,
                            .charge = 24,
                            .axis_pc = 0,
                            .axis_step = 0x60,
                            .counted_loop = false});

  // The track angles' rotation with the program's roundings, times the
  // parent matrix.
  pose_maths::compose_rotation(part + PART_ANGLES, base_mat, part + PART_MATRIX,
                               {.rotation = pose_maths::ROTATION_PLAIN,
                                .product = {.reads = pose_maths::BASE_READ_PER_ELEMENT, .element_loop = 0}});
  // The builders tell the fourteen and the 27 products; their cycles beyond
  // the instruction are charged here.
  g::charge(kRotation + pose_maths::kRotationProductCycles + pose_maths::kCompositionProductCycles);

  const s32 model = g::rds16(part + PART_MODEL);
  g::charge(3);
  if (model < kFirstModel) {
    gx::skips(kDrawWords);  // the draw
    return leave(fr);
  }

  const u32 scale = g::rd32(part + TRACK_POSED_SCALE);
  g::charge(3);
  if (scale == 0) {
    gx::skips(kAfterScaleTest);  // the scaled draws
    if (!draw_in_mode(mode, 0x800FDCC0u, 0x800FDCD0u, model, part, part + PART_MATRIX)) return;
    return leave(fr);
  }
  gx::skips(kUnscaledDraw);  // the unscaled draw
  const s32 qx = g::rds16(scale), qy = g::rds16(scale + 2), qz = g::rds16(scale + 4);
  // The reads 3 and the mode's test 2, then a test of two factors 2 and 2.
  g::charge(5);
  bool one_factor = false;
  if (mode != 0) {
    gx::skips(2 + 2);  // the factors' tests
  } else {
    g::charge(2);
    if (qx != qy) {
      gx::skips(2);  // the second factors' test
    } else {
      g::charge(2);
      one_factor = qy == qz;
    }
  }
  if (one_factor) {
    gx::skips(kScaledMatrix + kScaledDraw);  // the scaled matrix and its draw
    if (!gx::call4(kModelPacketParam, 0x800FDD0Cu, u32(model), part + PART_POS, part + PART_MATRIX, u32(qz))) return;
    return leave(fr);
  }
  gx::skips(kParamDraw);  // the draw with one factor
  const s32 q[3] = {qx, qy, qz};
  const u32 scaled = fr.sp() + kScaledSlot;
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) {
      g::wr16(scaled + 2 * (3 * i + j), u16(q14(mul(g::rds16(part + PART_MATRIX + 2 * (3 * i + j)), q[i]))));
      g::charge(7);
    }
  if (!draw_in_mode(mode, 0x800FDE20u, 0x800FDE30u, model, part, scaled)) return;
  leave(fr);
}

namespace {

void run_track_part(u32 start, u32 mode) {
  gx::frame fr(24, 16);
  g::r(g::A1, mode);
  g::charge(2);
  if (!g::call(kTrackPart, start + 8)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800FDE54, 800FDE70) { run_track_part(0x800FDE54u, 0); }
GUEST_ROUTINE(800FDE74, 800FDE90) { run_track_part(0x800FDE74u, 1); }
