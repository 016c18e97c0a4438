// A model that rides on a carrier (a parent object or one part of a
// multi-part object) and is drawn flat, facing the screen, where its world
// position projects: it is placed through the carrier each frame, shifted by
// the fixed world offset, and drawn unrotated at the projected point with a
// value graded by its distance. When the carrier goes away it stays put.
#include "guest/projected_models/projected_models.h"

using namespace projected_models;

namespace {
// The words of the steps, by the ranges the handler's code gives them: each
// placement 99 (its steps' 95 and 4 more, one with each of its four steps),
// the angles after a parent 211 and after a part 231 (the shared steps'
// charges and 39 and 59 more, each step's estimate holding its share), the
// draw 169 (its steps' 168 and 1 more, held by the projection, its largest
// step). The rest of the 992, 183 words, holds the frame, the entry, the
// choice, the two copies, the offset and the return: their charges hold 161.
// The frame, the entry and the choice fill the words before the first
// placement's start but for a few, so the other 22 belong to the steps after
// it. The return stands after the draw's range, in the range's last 13
// words: its own 10 and its pair leave it one of them; the free copy, the
// detach and the offset each hold a share of the other 21 in proportion to
// their own words (the split of these words between the steps is an
// estimate).
constexpr int kFrameExtra = 22, kDrawExtra = 1;
constexpr int kFrameWords = 7 + 2 + 2;  // the registers kept and the record's move
constexpr u32 kLast = 0x800665F0u, kDrawLast = 0x800665BCu;
constexpr int kOwnFreeWords = 30, kOwnDetachWords = 33, kOwnOffsetWords = 12, kOwnReturnWords = 7 + 2 + 1;
constexpr int kReturnShare = gx::words(kDrawLast + 4, kLast) - 2 - kOwnReturnWords;
constexpr int kTailExtra = kFrameExtra - kReturnShare;
constexpr int kTailSteps = kOwnFreeWords + kOwnDetachWords + kOwnOffsetWords;
constexpr int kFreeShare = running_share(kTailExtra, 0, kOwnFreeWords, kTailSteps);
constexpr int kDetachShare = running_share(kTailExtra, kOwnFreeWords, kOwnDetachWords, kTailSteps);
constexpr int kOffsetShare = running_share(kTailExtra, kOwnFreeWords + kOwnDetachWords, kOwnOffsetWords, kTailSteps);
static_assert(kReturnShare == 1 && kFreeShare + kDetachShare + kOffsetShare == kTailExtra);
constexpr pose_maths::world_angle_charges kParentAngleCharges = attach_angle_charges(39);
constexpr pose_maths::world_angle_charges kPartAngleCharges = attach_angle_charges(59);
constexpr int kParentSiteWords = kPlaceWords + pose_maths::world_angle_words(kParentAngleCharges).total;
constexpr int kPartSiteWords = kPlaceWords + pose_maths::world_angle_words(kPartAngleCharges).total;
constexpr int kFreeWords = kOwnFreeWords + kFreeShare, kDetachWords = kOwnDetachWords + kDetachShare;
constexpr int kOffsetWords = kOwnOffsetWords + kOffsetShare;
constexpr int kModelTestWords = 3, kGradeSetUpWords = 6, kDrawCallWords = 4 + 2;
constexpr int kAfterProjectWords = kGradeSetUpWords + kDepthGradeWords + kDrawCallWords;
constexpr int kDrawWords = kModelTestWords + 2 + kDrawExtra + kProjectWords + kAfterProjectWords;
static_assert(kParentSiteWords == 99 + 211 && kPartSiteWords == 99 + 231 && kDrawWords == 169);
// The draw's given range, and its call where the words before it lay it:
// the range's last two words.
constexpr u32 kDrawStart = 0x8006631Cu;
constexpr u32 kDrawSite = kDrawStart + 4u * u32(kDrawWords - 2);
static_assert(gx::words(kDrawStart, kDrawLast) == kDrawWords && kDrawSite + 4 == kDrawLast);

// The draw: the model at the projected screen point of the world position,
// unrotated, at the screen plane's view depth.
bool screen_draw(u32 rec, u32 sp) {
  g::pc(kDrawStart);
  const s32 model = g::rds16(rec + OBJ_MODEL);
  g::charge(kModelTestWords);
  if (model < kFirstModel) {
    gx::skips(kDrawWords - kModelTestWords);  // not drawn: the projection and the draw
    return true;
  }
  const u32 res = sp + 32;
  g::charge(2);
  if (project(rec + OBJ_WORLD_POS, res, 0, kScreenProjK, kDrawExtra) >= 0) {
    gx::skips(kAfterProjectWords);  // not projected: the grade and the draw
    return true;
  }
  const s32 gv = depth_grade(g::rds32(res + 8), kScreenGradeK);
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + 16 + 4 * i, 0);
  g::wr32(sp + 28, u32(s32(s16(gv))));
  g::charge(kGradeSetUpWords);
  return gx::call4(kModelDrawPrefixed, kDrawSite, u32(model), g::rd32(res), g::rd32(res + 4), g::rd32(res + 12));
}
}  // namespace

// Attached screen-aligned model: a0 = record.
GUEST_ROUTINE(80065674, 800665F0) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(104, 92);
  keep_saved(fr.sp(), 7, 64, 96, 100);
  g::r(g::S1, rec);
  g::charge(2);
  auto leave = [&] {
    restore_saved(fr.sp(), 7, 64, 96, 100);
    g::charge(1 + kReturnShare);
    fr.pop();
    g::ret();
  };
  switch (attach_entry(rec, attach_sites_from(0x80065674u, kFrameWords))) {
    case ENTRY_UNWOUND:
      return;
    case ENTRY_RELEASED:
      // Released: the choice, the poses, the offset and the draw.
      gx::skips(kCarrierChoiceWords + kFreeWords + kDetachWords + kParentSiteWords + kPartSiteWords + kOffsetWords +
                kDrawWords);
      return leave();
    case ENTRY_ON:
      break;
  }
  u32 carrier = 0;
  switch (choose_carrier(rec, &carrier)) {
    case CARRIER_NONE:
      copy_local_to_world(rec);
      g::charge(kFreeShare);
      gx::skips(kDetachWords + kParentSiteWords + kPartSiteWords);  // free: the detach and both sites
      break;
    case CARRIER_LOST:
      detach(rec);
      g::charge(kDetachShare);
      gx::skips(kFreeWords + kParentSiteWords + kPartSiteWords);  // lost: the free copy and both sites
      break;
    case CARRIER_PARENT:
      gx::skips(kFreeWords + kDetachWords + kPartSiteWords);  // the copies and the part's site
      if (!place(rec, carrier + OBJ_WORLD_MATRIX, carrier + OBJ_WORLD_POS, kScreenParentScale, 0x8006577Cu)) return;
      if (!world_angles(rec, kScreenParentAngles, 0x80065908u, kParentAngleCharges)) return;
      break;
    case CARRIER_PART:
      gx::skips(kFreeWords + kDetachWords + kParentSiteWords);  // the copies and the parent's site
      if (!place(rec, carrier + PART_MATRIX, carrier + PART_POS, kScreenPartScale, 0x80065D4Cu)) return;
      if (!world_angles(rec, kScreenPartAngles, 0x80065ED8u, kPartAngleCharges)) return;
      break;
  }
  // The fixed world offset, added on every path.
  for (u32 i = 0; i < 3; ++i)
    g::wr32(rec + OBJ_WORLD_POS + 4 * i, g::rd32(rec + OBJ_WORLD_POS + 4 * i) + g::rd32(kFollowOffset + 4 * i));
  g::charge(kOffsetWords);
  if (!screen_draw(rec, fr.sp())) return;
  leave();
}
