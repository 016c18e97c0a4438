// The steps the emitting part routines share: posing the part (flag merge,
// reset, track open, gates, evaluation, placement on the parent) and the
// recovery of three angles from the part's world matrix for the emitter
// (its step and the sound and dust after it in emitting_parts.h).
#include "guest/emitting_parts/emitting_parts.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/pose_maths/row_one_angles.h"
#include "guest/object_pool/part_flags.h"

namespace emitting_parts {

namespace {

// The evaluation's and the placement's words, as their steps charge them.
int posed_words(const layout& L) { return gx::words(L.eval, L.eval_call + 4) + gx::words(L.mirror, L.visible - 4); }

}  // namespace

flow pose(const layout& L, records& rec, u32 sp, bool gates, int after) {
  const u32 part = rec.part;
  // The reset takes the identity orientation.
  const flow begun = multipart_models::begin_zeroed(L, rec, sp, 0);
  if (begun != GO_ON) return begun;
  // Gates: an open track and a model number of 128 or more, four words
  // each, between the track open's pair and the evaluation.
  if (gates) {
    g::pc(L.eval - 0x20);
    g::charge(4);
    if (g::rd16(part + PART_TRACK_STATE) == 0) {
      gx::skips(4 + posed_words(L) + after);  // the model's gate and every step after it
      return FINISH;
    }
    g::charge(4);
    if (g::rds16(part + PART_MODEL) < kFirstModel) {
      gx::skips(posed_words(L) + after);  // every step after the gates
      return FINISH;
    }
  }
  if (evaluate(L, rec) == UNWIND) return UNWIND;
  place(L, rec);
  return GO_ON;
}

bool matrix_angles(u32 m, u32 block, bool no_z, u32 out, u32 entry, int share) {
  return pose_maths::row_one_angles(angles_step(m, block, no_z, out, entry, share));
}

}  // namespace emitting_parts
