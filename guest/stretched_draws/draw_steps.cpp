// The steps that the draws between records found by id share: the draw
// record's links, flag merge and id block, the model gate, the base turn by
// the first found record's angle, and the choice of the drawn matrix.
#include "guest/stretched_draws/stretched_draws.h"
#include "guest/object_pool/part_flags.h"

namespace stretched_draws {

take_flow take_record(u32 rec, u32& owner, u32& parent) {
  if (!object_pool::part_links(rec, &owner, &parent)) return TAKE_LEFT_ALONE;  // hangs on nothing
  const u32 f = object_pool::merge_part_flags(
      rec, owner, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(24);
  if (f & object_pool::RECF_RELEASE) return TAKE_RELEASED;
  g::charge(3);
  return g::rd32(rec + STRETCHED_IDS) != 0 ? TAKE_TAKEN : TAKE_NO_IDS;
}

model_flow drawn_model(u32 rec, u32 owner, s32& model) {
  model = g::rds16(rec + PART_MODEL);
  g::charge(3);
  if (model < 128) return MODEL_LOW;
  g::charge(3);
  return (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_NO_PART_DRAW) == 0 ? MODEL_DRAWN : MODEL_HIDDEN;
}

void base_turn(u32 first, u32 out) {
  const u32 a = g::rd16(first + PART_ANGLE_Y);
  const s32 c = g::rds16(kSineTable + 2 * ((a + 0x4000u) & 0xFFFFu));
  const s32 s = g::rds16(kSineTable + 2 * (a & 0xFFFFu));
  const s32 base[9] = {c, 0, -s, 0, 0x4000, 0, s, 0, c};
  for (u32 k = 0; k < 9; ++k) g::wr16(out + 2 * k, u16(base[k]));
  g::charge(24);
}

u32 drawn_matrix(const stretch_constants& k, fs q, u32 offset, u32 base, u32 stretch, int charge) {
  fs len = fs::of_bits(0);
  g::charge(charge - 1);
  if (!g::lt(q, fs::of_bits(0))) {
    len = fs::sqrt(q);
    g::charge(1);
  } else {
    gx::skips(1);  // the root
  }
  if (!longer_than(len, g::rdf(k.t))) {
    gx::skips(kStretchWords);  // the stretch
    return base;
  }
  stretch_matrix(k, len, offset, base, stretch);
  return stretch;
}

}  // namespace stretched_draws
