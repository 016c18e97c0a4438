// The steps the emitting part routines share: posing the part (flag merge,
// reset, track open, gates, evaluation, placement on the parent) and the
// recovery of three angles from the part's world matrix for the emitter.
#include "guest/emitting_parts/emitting_parts.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/pose_maths/row_one_angles.h"
#include "guest/object_pool/part_flags.h"

namespace emitting_parts {

layout member_layout(u32 s, u32 last, u32 scale) {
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
  L.start = s;
  L.related = s + 0x2C;
  L.merge = s + 0x3C;
  L.phase = s + 0x78;
  L.reset = s + 0x8C;
  L.open = s + 0xCC;
  L.open_call = s + 0x104;
  L.eval = s + 0x11C;
  L.eval_call = s + 0x158;
  L.mirror = s + 0x164;
  L.parent = s + 0x19C;
  L.place = s + 0x1BC;
  L.sines = s + 0x3A4;
  L.compose = s + 0x414;
  L.visible = s + 0x5D4;
  L.draw = s + 0x5D4;
  L.ret = last - 0x30;
  L.last = last;
  L.draw_call = s + 0x5E8;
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
  // each.
  if (gates) {
    g::pc(L.eval - 0x14);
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

// The calls lie 0x40 apart from `site`, the y call after a gap; the angles
// are stored together at the end, which is where a length test that ends
// the step goes.
pose_maths::row_one_step angles_step(u32 m, u32 block, bool no_z, u32 out, u32 site) {
  return {.matrix = m,
          .angles = out,
          .conv = conversion(block, 1),
          .pole_site = site,
          .upright_site = site + 0x40,
          .z_site = site + 0x80,
          .x_site = site + 0xC0,
          .y_site = site + 0x180,
          .no_z = no_z,
          .store_at_end = true,
          .keeps_projections = true,
          .entry_pc = site - 0x40,
          .pc_after_calls = false,
          .rereads = false,
          .lengths = pose_maths::kRootsGuardedLengthsTested,
          .charge = {.entry = 10,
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
                     .general_tail = 0}};
}

}  // namespace

bool matrix_angles(u32 m, u32 block, bool no_z, u32 out, u32 site) {
  return pose_maths::row_one_angles(angles_step(m, block, no_z, out, site));
}

int matrix_angles_words(bool no_z) { return pose_maths::row_one_words(angles_step(0, 0, no_z, 0, 0)); }

int movement_dust_words() { return 4 + 4 + matrix_angles_words(false) + 6 + 6; }

bool movement_dust(const sound_and_dust& d, const records& rec, u32 sp) {
  const u32 part = rec.part, owner = rec.root;
  g::pc(d.sound_site);
  if (!gx::call2(d.sound, d.sound_site, owner + REC_BLOCK, part + d.point)) return false;
  g::charge(4);
  if (g::rd16(owner + OBJ_DRAW_FLAGS) & EMITTING_NO_DUST) {
    gx::skips(matrix_angles_words(false) + 6 + 6);  // the angles, the strength and the dust
    return true;
  }
  const u32 angles = sp + SLOT_ANGLES;
  if (!matrix_angles(part + PART_MATRIX, d.consts, false, angles, d.angles_site)) return false;
  g::pc(d.strength_pc);
  const u32 strength = (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_SOUND_ON) ? g::rd32(owner + OBJ_MOVED) : 0u;
  g::charge(6);
  return gx::call4(kDustParticles, d.dust_site, part + d.point, angles, u32(s32(g::rds16(owner + REC_ID))), strength);
}

}  // namespace emitting_parts
