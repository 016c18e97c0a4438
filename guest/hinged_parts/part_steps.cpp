// The steps every part handler of the module runs: the flags taken over
// from the root and the parent, the local rotation multiplied onto the
// parent's frame, and the draw through the builder the root's flags choose
// or, for the placed parts, the plain one.
#include "guest/hinged_parts/hinged_parts.h"

namespace hinged_parts {

bool take_over(u32 part, links& l) {
  if (!jointed_part_poses::part_links(part, l)) {
    gx::skips(12);  // the flag merge
    return false;
  }
  return !jointed_part_poses::tie_flags(part, l, true);
}

bool orient(u32 part, const pose& f, u32 rotation, u32 local, u32 site, u32 product_site) {
  const u32 ax = half(g::rd16(part + PART_ANGLES)), ay = half(g::rd16(part + PART_ANGLES + 2)),
            az = half(g::rd16(part + PART_ANGLES + 4));
  g::charge(3);
  if (!gx::call4(rotation, site, ax, ay, az, local)) return false;
  return gx::call3(kMatrixProduct, product_site, f.matrix, local, part + PART_MATRIX);
}

bool draw_chosen(u32 part, u32 root, u32 linked, u32 site) {
  // The words of the step, an estimate: the model's test 3, the second
  // builder's test 4 and its block 7 (the moves, the jal pair, the branch to
  // the end), the third builder's test 3 and its block 9, the plain block 5.
  // So the third builder's jal stands 12 words after the second's, the
  // plain one's 19.
  constexpr int kAltTest = 4, kAlt = 3 + 2 + 2, kThirdTest = 3, kThird = 5 + 2 + 2, kPlain = 3 + 2;
  const s32 model = g::rds16(part + PART_MODEL);
  g::charge(3);
  if (model < 0) {
    gx::skips(kAltTest + kAlt + kThirdTest + kThird + kPlain);  // the draw
    return true;
  }
  const u32 draw = g::rd16(root + OBJ_DRAW_FLAGS);
  g::charge(kAltTest);
  if ((draw | linked) & DRAWF_ALT_BUILDER) {
    gx::skips(kThirdTest + kThird + kPlain);  // the other builders
    if (!gx::call3(kModelPacketAlt, site, u32(model), part + PART_POS, part + PART_MATRIX)) return false;
    g::charge(2);
    return true;
  }
  gx::skips(kAlt);  // the second builder's block
  const u32 mode = g::rd16(root + OBJ_TRACK_SELECT);
  g::charge(kThirdTest);
  if (mode & TRACKSEL_THIRD_BUILDER) {
    gx::skips(kPlain);  // the plain block
    if (!gx::call5(kModelPacketThird, site + 4u * (2 + 2 + kThirdTest + 5), u32(model), part + PART_POS,
                   part + PART_MATRIX, 15, 0x0000060Eu))
      return false;
    g::charge(2);
    return true;
  }
  gx::skips(kThird);  // the third builder's block
  return gx::call3(kModelPacket, site + 4u * (2 + 2 + kThirdTest + kThird + 3), u32(model), part + PART_POS,
                   part + PART_MATRIX);
}

bool place_model(u32 part, const links& l, u32 sp, const placement_step& s) {
  const pose f = parent_frame(l);
  g::r(g::S3, f.matrix);
  place(part + PART_POS, part + PART_OFFSET, f, s.scale);
  g::charge(s.position_share);
  if (!orient(part, f, s.rotation, sp + 16, s.orient_site, s.orient_site + 0x14u)) return false;
  const s32 model = g::rds16(part + PART_MODEL);
  g::charge(3);
  return model < 0 || gx::call3(kModelPacket, s.draw_site, u32(model), part + PART_POS, part + PART_MATRIX);
}

}  // namespace hinged_parts
