// A model that rides on a carrier (a parent object or one part of a
// multi-part object) and is drawn flat, facing the screen, where its world
// position projects: it is placed through the carrier each frame, shifted by
// the fixed world offset, and drawn unrotated at the projected point with a
// value graded by its distance. When the carrier goes away it stays put.
#include "guest/projected_models/projected_models.h"

using namespace projected_models;

namespace {
// The handler's range, and the stretches of it the description gives:
// through either carrier the placement and the angles after it, and the
// draw. The other steps' words are estimates, each named beside its step.
constexpr u32 kEntry = 0x80065674u, kLast = 0x800665F0u;
constexpr u32 kParentPlace = 0x8006577Cu, kParentAngles = 0x80065908u, kParentAnglesLast = 0x80065C50u;
constexpr u32 kPartPlace = 0x80065D4Cu, kPartAngles = 0x80065ED8u, kPartAnglesLast = 0x80066270u;
constexpr u32 kDrawStart = 0x8006631Cu, kDrawLast = 0x800665BCu;

// The placement's words are the shared step's (its steps' 95 and 4 more,
// one with each of its four steps).
static_assert(gx::words(kParentPlace, kParentAngles - 4) == kPlaceWords &&
              gx::words(kPartPlace, kPartAngles - 4) == kPlaceWords);
// The angles: the shared steps' charges, each step's estimate holding its
// share of the words its copy's range holds beyond them.
constexpr int kAngleStepWords = pose_maths::world_angle_words(kAttachAngleCharges).total;
constexpr pose_maths::world_angle_charges kParentAngleCharges =
    attach_angle_charges(gx::words(kParentAngles, kParentAnglesLast) - kAngleStepWords);
constexpr pose_maths::world_angle_charges kPartAngleCharges =
    attach_angle_charges(gx::words(kPartAngles, kPartAnglesLast) - kAngleStepWords);
static_assert(pose_maths::world_angle_words(kParentAngleCharges).total == gx::words(kParentAngles, kParentAnglesLast) &&
              pose_maths::world_angle_words(kPartAngleCharges).total == gx::words(kPartAngles, kPartAnglesLast));

// The draw's steps: the model's test, the projection with its result's
// place, then the grade's set-up with the grade, and the call's four moves
// with its pair, in the range's last two words. The word of the range its
// steps leave is shared out over them (the projection, the largest, holds
// it; the projection spreads its share over its own steps).
constexpr gx::step kDrawSteps[] = {{.name = "model", .words = 3},
                                   {.name = "project_setup", .words = 2},
                                   {.name = "project", .words = kProjectWords},
                                   {.name = "grade_setup", .words = 6},
                                   {.name = "grade", .words = kDepthGradeWords},
                                   {.name = "call", .fixed = 4 + 2}};
constexpr gx::layout kDraw = gx::lay_out({.first = kDrawStart, .last = kDrawLast}, kDrawSteps);
constexpr gx::laid<kDraw> draw;
constexpr gx::layout kProjectionCopy = projection_copy(draw.at("project"), draw.share("project"));

// The draw: the model at the projected screen point of the world position,
// unrotated, at the screen plane's view depth.
bool screen_draw(u32 rec, u32 sp) {
  g::pc(kDrawStart);
  const s32 model = g::rds16(rec + OBJ_MODEL);
  draw.run("model");
  if (model < kFirstModel) {
    draw.skip("project_setup", "call");  // not drawn: the projection and the draw
    return true;
  }
  const u32 res = sp + 32;
  draw.run("project_setup");
  if (project(kProjectionCopy, rec + OBJ_WORLD_POS, res, 0, kScreenProjK) >= 0) {
    draw.skip("grade_setup", "call");  // not projected: the grade and the draw
    return true;
  }
  const s32 gv = depth_grade(g::rds32(res + 8), kScreenGradeK);
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + 16 + 4 * i, 0);
  g::wr32(sp + 28, u32(s32(s16(gv))));
  draw.run("grade_setup");
  return gx::call4(kModelDrawPrefixed, draw.site("call", 4), u32(model), g::rd32(res), g::rd32(res + 4),
                   g::rd32(res + 12));
}

// The frame: the seven s registers, f20 and f22 kept (the keep charges
// them), and 2 more with the record's move. The return: their restores and
// ra's reload, its pair charged by our caller's call; it stands after the
// draw's range, in the range's last words, and holds the one of them that
// its own words leave.
constexpr int kKeptWords = 7 + 2;
constexpr int kFrameWords = kKeptWords + 2;
constexpr int kOwnReturnWords = kKeptWords + 1;
constexpr int kReturnShare = gx::words(kDrawLast + 4, kLast) - 2 - kOwnReturnWords;
// The steps after the choice that lie outside the given stretches: the
// free copy and the detach (their shared copies' words) and the world
// offset 12. The words of the range that no estimate names (what the
// frame, the entry and the choice leave before the first placement, and
// the rest after it) belong to them, each holding a share in proportion to
// its own words.
// These shares are not laid out stretch by stretch (the entry to the
// parent's placement, the parent's angles to the part's placement, the
// part's angles to the draw), for nothing says which of these steps lies
// in which stretch: the routine's steps read in their order would put the
// free copy, the detach and the offset after the part's angles, and those
// 75 words do not fit in the 42 before the draw (the two copies alone
// hold 63, two words a field). Laid out in a stretch, they would move a
// given address or put words where no path runs them.
constexpr int kOwnFreeWords = 30, kOwnDetachWords = 33, kOwnOffsetWords = 12;
static_assert(kOwnFreeWords + kOwnDetachWords > gx::words(kPartAnglesLast + 4, kDrawStart - 4));
constexpr int kTailExtra = gx::words(kEntry, kLast) - gx::words(kParentPlace, kParentAnglesLast) -
                           gx::words(kPartPlace, kPartAnglesLast) - gx::words(kDrawStart, kDrawLast) -
                           (kFrameWords + kAttachEntryWords + kCarrierChoiceWords) -
                           (kOwnFreeWords + kOwnDetachWords + kOwnOffsetWords) - (kOwnReturnWords + kReturnShare + 2);
constexpr int kTailSteps = kOwnFreeWords + kOwnDetachWords + kOwnOffsetWords;
constexpr int kFreeShare = running_share(kTailExtra, 0, kOwnFreeWords, kTailSteps);
constexpr int kDetachShare = running_share(kTailExtra, kOwnFreeWords, kOwnDetachWords, kTailSteps);
constexpr int kOffsetShare = running_share(kTailExtra, kOwnFreeWords + kOwnDetachWords, kOwnOffsetWords, kTailSteps);
constexpr int kFreeWords = kOwnFreeWords + kFreeShare, kDetachWords = kOwnDetachWords + kDetachShare;
constexpr int kOffsetWords = kOwnOffsetWords + kOffsetShare;
}  // namespace

// Attached screen-aligned model: a0 = record.
GUEST_ROUTINE(80065674, 800665F0) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(104, 92);
  keep_saved(fr.sp(), 7, 64, 96, 100);  // its kKeptWords
  g::r(g::S1, rec);
  g::charge(kFrameWords - kKeptWords);
  auto leave = [&] {
    restore_saved(fr.sp(), 7, 64, 96, 100);  // its kKeptWords
    g::charge(kOwnReturnWords - kKeptWords + kReturnShare);
    fr.pop();
    g::ret();
  };
  switch (attach_entry(rec, attach_sites_from(kEntry, kFrameWords))) {
    case ENTRY_UNWOUND:
      return;
    case ENTRY_RELEASED:
      // Released: the choice, the poses, the offset and the draw.
      gx::skips(kCarrierChoiceWords + kFreeWords + kDetachWords + kOffsetWords);
      gx::skips(kParentPlace, kParentAnglesLast);
      gx::skips(kPartPlace, kPartAnglesLast);
      gx::skips(kDrawStart, kDrawLast);
      return leave();
    case ENTRY_ON:
      break;
  }
  u32 carrier = 0;
  switch (choose_carrier(rec, &carrier)) {
    case CARRIER_NONE:
      copy_local_to_world(rec);
      g::charge(kFreeShare);
      gx::skips(kDetachWords);  // free: the detach and both carriers' steps
      gx::skips(kParentPlace, kParentAnglesLast);
      gx::skips(kPartPlace, kPartAnglesLast);
      break;
    case CARRIER_LOST:
      detach(rec);
      g::charge(kDetachShare);
      gx::skips(kFreeWords);  // lost: the free copy and both carriers' steps
      gx::skips(kParentPlace, kParentAnglesLast);
      gx::skips(kPartPlace, kPartAnglesLast);
      break;
    case CARRIER_PARENT:
      gx::skips(kFreeWords + kDetachWords);  // the copies and the part's steps
      gx::skips(kPartPlace, kPartAnglesLast);
      if (!place(rec, carrier + OBJ_WORLD_MATRIX, carrier + OBJ_WORLD_POS, kScreenParentScale, kParentPlace)) return;
      if (!world_angles(rec, kScreenParentAngles, kParentAngles, kParentAngleCharges)) return;
      break;
    case CARRIER_PART:
      gx::skips(kFreeWords + kDetachWords);  // the copies and the parent's steps
      gx::skips(kParentPlace, kParentAnglesLast);
      if (!place(rec, carrier + PART_MATRIX, carrier + PART_POS, kScreenPartScale, kPartPlace)) return;
      if (!world_angles(rec, kScreenPartAngles, kPartAngles, kPartAngleCharges)) return;
      break;
  }
  // The fixed world offset, added on every path.
  for (u32 i = 0; i < 3; ++i)
    g::wr32(rec + OBJ_WORLD_POS + 4 * i, g::rd32(rec + OBJ_WORLD_POS + 4 * i) + g::rd32(kFollowOffset + 4 * i));
  g::charge(kOffsetWords);
  if (!screen_draw(rec, fr.sp())) return;
  leave();
}
