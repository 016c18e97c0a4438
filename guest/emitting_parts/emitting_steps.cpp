// The steps the emitting part routines share: posing the part (flag merge,
// reset, track open, gates, evaluation, placement on the parent) and the
// recovery of three angles from the part's world matrix for the emitter.
#include "guest/emitting_parts/emitting_parts.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/pose_maths/row_one_angles.h"
#include "guest/object_pool/part_flags.h"

namespace emitting_parts {

member_shares share_out(const int* own, int n, int leftover) {
  member_shares r{};
  int words[kPoseCount + kMaxOwn], share[kPoseCount + kMaxOwn];
  int count = 0, total = 0;
  for (int k = 0; k < kPoseCount; ++k) words[count++] = kPoseStretches[k];
  for (int k = 0; k < n && k < kMaxOwn; ++k) words[count++] = own[k];
  for (int k = 0; k < count; ++k) total += words[k];
  gx::share_out(words, count, leftover, total, 0, share);
  for (int k = 0; k < kPoseCount; ++k) r.pose[k] = share[k];
  for (int k = 0; k < n && k < kMaxOwn; ++k) r.own[k] = share[kPoseCount + k];
  return r;
}

layout member_layout(u32 s, u32 last, u32 scale, const int* sh) {
  layout L{};
  L.frame_size = FRAME_SIZE;
  L.ra_slot = SLOT_RA;
  L.saves[0] = {g::S0, SLOT_S0, false};
  L.saves[1] = {g::S1, SLOT_S1, false};
  L.saves[2] = {g::S2, SLOT_S2, false};
  L.saves[3] = {g::S3, SLOT_S3, false};
  L.saves[4] = {20, SLOT_F20, true};
  L.saves[5] = {22, SLOT_F22, true};
  L.nsaves = 6;
  L.scratch = SLOT_COUNT;
  L.part_reg = g::S0;
  L.root_reg = g::S1;
  L.parent_reg = g::S2;
  L.scale = scale;
  auto after = [&sh](u32 at, int k) { return at + 4u * u32(kPoseStretches[k] + sh[k]); };
  L.start = s;
  L.related = after(s, 0);
  L.merge = after(L.related, 1);
  L.phase = after(L.merge, 2);
  L.reset = L.phase + 4u * 5u;  // the phase test
  L.open = after(L.reset, 3);
  L.open_call = after(L.open, 4);
  L.eval = L.open_call + 8u + 4u * 8u;  // past the open's pair and the gates
  L.eval_call = after(L.eval, 5);
  L.mirror = L.eval_call + 8u;
  L.parent = after(L.mirror, 6);
  L.place = after(L.parent, 7);
  L.sines = after(L.place, 8);
  L.compose = after(L.sines, 9);
  L.visible = after(L.compose, 10);
  L.draw = L.visible;
  L.ret = last + 4u - 4u * u32(kPoseStretches[11] + sh[11] + 2);
  L.last = last;
  return L;
}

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

namespace {

// The step's calls stand where its words lay them from `entry`: the entry,
// the pole's way, the upright test, the upright's way, then the general
// way's z (unless `no_z`), x and y; the angles are stored together at the
// end, which is where a length test that ends the step goes.
pose_maths::row_one_step angles_step(u32 m, u32 block, bool no_z, u32 out, u32 entry, int share) {
  const pose_maths::row_one_step::charges c{.entry = 10 + share,
                                            .pole = 0,
                                            .upright = 0,
                                            .general = 0,
                                            .arctan = 3,
                                            .x_args = 8,
                                            .projections = 46,
                                            .w_length = 12,
                                            .y_args = 0,
                                            .tail = 4,
                                            .conv = 8,
                                            .length_exit = 0,
                                            .upright_test = 0,
                                            .conv_high = 2,
                                            .pole_tail = 0,
                                            .upright_tail = 0,
                                            .general_tail = 0};
  const int angle = c.arctan + 2 + c.conv + c.conv_high;  // a call with its moves and its conversion
  const int z = no_z ? 0 : angle;
  const u32 upright_way = entry + 4u * u32(c.entry + c.pole + z + c.pole_tail + c.upright_test);
  const u32 general_way = upright_way + 4u * u32(c.upright + angle + c.upright_tail);
  return {.matrix = m,
          .angles = out,
          .conv = conversion(block, 1),
          .pole_site = entry + 4u * u32(c.entry + c.pole + c.arctan),
          .upright_site = upright_way + 4u * u32(c.upright + c.arctan),
          .z_site = general_way + 4u * u32(c.general + c.arctan),
          .x_site = general_way + 4u * u32(c.general + z + c.x_args + c.arctan),
          .y_site = general_way +
                    4u * u32(c.general + z + c.x_args + angle + c.projections + c.w_length + c.y_args + c.arctan),
          .no_z = no_z,
          .store_at_end = true,
          .keeps_projections = true,
          .entry_pc = entry,
          .pc_after_calls = false,
          .rereads = false,
          .lengths = pose_maths::kRootsGuardedLengthsTested,
          .charge = c};
}

}  // namespace

bool matrix_angles(u32 m, u32 block, bool no_z, u32 out, u32 entry, int share) {
  return pose_maths::row_one_angles(angles_step(m, block, no_z, out, entry, share));
}

int matrix_angles_words(bool no_z) { return pose_maths::row_one_words(angles_step(0, 0, no_z, 0, 0, 0)); }

int movement_dust_words(const sound_and_dust& d) {
  return 4 + kDustGate + d.gate_share + matrix_angles_words(false) + d.angles_share + kDustStrength + d.strength_share +
         6;
}

bool movement_dust(const sound_and_dust& d, const records& rec, u32 sp, u32 at) {
  const u32 part = rec.part, owner = rec.root;
  g::pc(at);
  if (!gx::call2(d.sound, at + 8u, owner + REC_BLOCK, part + d.point)) return false;
  g::pc(at + 16u);
  g::charge(kDustGate + d.gate_share);
  const u32 angles_at = at + 16u + 4u * u32(kDustGate + d.gate_share);
  const int angles_words = matrix_angles_words(false) + d.angles_share;
  if (g::rd16(owner + OBJ_DRAW_FLAGS) & EMITTING_NO_DUST) {
    gx::skips(angles_words + kDustStrength + d.strength_share + 6);  // the angles, the strength and the dust
    return true;
  }
  const u32 angles = sp + SLOT_ANGLES;
  if (!matrix_angles(part + PART_MATRIX, d.consts, false, angles, angles_at, d.angles_share)) return false;
  const u32 strength_at = angles_at + 4u * u32(angles_words);
  g::pc(strength_at);
  const u32 strength = (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_SOUND_ON) ? g::rd32(owner + OBJ_MOVED) : 0u;
  g::charge(kDustStrength + d.strength_share);
  return gx::call4(kDustParticles, strength_at + 4u * u32(kDustStrength + d.strength_share + 4), part + d.point, angles,
                   u32(s32(g::rds16(owner + REC_ID))), strength);
}

}  // namespace emitting_parts
