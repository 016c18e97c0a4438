// The per-frame body of a light object: the object's update and end test,
// its world placement (its own, on a carrier, or kept where it was when the
// carrier is gone), and its light handed to the player records whose current
// sequence step belongs to one of the object's light groups.
#include "guest/light_objects/light_objects.h"
#include "guest/object_pool/player_selection.h"
#include "guest/pose_maths/pose_maths.h"

using namespace light_objects;

namespace {

constexpr update_costs kBodyUpdate = {18, 3, 3, 8, 16, 0x800A8904u};
constexpr u32 kSavedSlots[] = {0x20, 0x24, 0x28, 0x2C, 0x30, 0x34, 0x38};  // s0..s6

// The words of the steps, by their ranges: the update and end test 42 (the
// release mark and its way to the return 8 of them), the local matrix 5,
// the choice 8 (the part index 4), the variants, the detachment 33, the copy
// 30, the light publication 146 and the return 13. The split of the
// publication between its steps is an estimate: the groups' tests 46, each
// record's block 50.
constexpr int kReleaseWords = 8, kMatrixWords = 3 + 2, kChoiceWords = 8, kPartIndexWords = 4;
constexpr int kDetachWords = 33, kCopyWords = 30, kGroupsWords = 46, kBlockWords = 50, kReturnWords = 11;
constexpr int kPublishWords = kGroupsWords + 2 * kBlockWords;
static_assert(kPublishWords == 146 && kReturnWords + 2 == 13);
constexpr int kAfterUpdateWords =
    kMatrixWords + kChoiceWords + kParentVariantWords + kPartVariantWords + kDetachWords + kCopyWords + kPublishWords;

// An intensity into the block: a negative value gives 0, one above 0x4000
// gives 0x4000.
void put_intensity(u32 at, u16 v) {
  g::wr16(at, v);
  if (v & 0x8000) g::wr16(at, 0);
  if (g::rds16(at) >= 0x4001) g::wr16(at, 0x4000);
}

void publish(u32 rec, u32 b) {
  put_intensity(b + PR_LIGHT1, g::rd16(rec + LIGHT_INTENSITY1));
  put_intensity(b + PR_LIGHT2, g::rd16(rec + LIGHT_INTENSITY2));
  const s32 first = g::rds16(b + PR_LIGHT1);
  if (first + g::rds16(b + PR_LIGHT2) >= 0x4001) g::wr16(b + PR_LIGHT2, u16(0x4000 - first));
  g::wr16(b + PR_LIGHT_X, g::rd16(rec + OBJ_WORLD_ANGLES));
  g::wr16(b + PR_LIGHT_Y, g::rd16(rec + OBJ_WORLD_ANGLES + 2));
  copy_colour(rec, b + PR_LIGHT_RGB);
  g::charge(kBlockWords);
}

}  // namespace

GUEST_ROUTINE(800A88A0, 800A97A4) {
  gx::frame fr(0x48, 0x3C);
  for (u32 i = 0; i < 7; ++i) fr.keep(g::S0 + int(i), kSavedSlots[i]);
  g::wr32(fr.sp() + 0x44, g::f(22).bits);
  g::wr32(fr.sp() + 0x40, g::f(20).bits);
  const auto leave = [&fr] {
    for (u32 i = 0; i < 7; ++i) fr.restore(g::S0 + int(i), kSavedSlots[i]);
    g::f(22, g::fs::of_bits(g::rd32(fr.sp() + 0x44)));
    g::f(20, g::fs::of_bits(g::rd32(fr.sp() + 0x40)));
    g::charge(kReturnWords);
    fr.pop();
    g::ret();
  };
  const u32 rec = g::r(g::A0);
  const update_result u = update_and_end_test(rec, kBodyUpdate);
  if (u == UPDATE_UNWOUND) return;
  if (u == UPDATE_ENDED) {
    gx::skips(kAfterUpdateWords);  // ended: the placement and the light
    g::pc(0x800A9774u);
    return leave();
  }
  if (u == UPDATE_PAUSED) {
    const update_costs& c = kBodyUpdate;
    gx::skips(c.skip_test + c.want_test + 2 + c.ended);  // paused: the update and the end test
  } else {
    gx::skips(kReleaseWords);  // the release mark and its way to the return
  }

  // The local matrix from the local angles.
  g::r(g::A0, u32(g::rds16(rec + OBJ_LOCAL_ANGLES)));
  g::r(g::A1, u32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2)));
  g::r(g::A2, u32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4)));
  g::r(g::A3, rec + OBJ_LOCAL_MATRIX);
  g::charge(3);
  if (!g::call(kAngleMatrix, 0x800A8954u)) return;

  // The world placement.
  g::pc(0x800A895Cu);
  // The carrier by the two indices; one outside the pool names none.
  const object_pool::carrier_kind carrier =
      object_pool::carrier_of(rec, kChoiceWords - kPartIndexWords, kPartIndexWords);
  if (carrier == object_pool::CARRIED_BY_NONE) {
    g::pc(0x800A94B4u);
    pose_maths::copy_pose(rec, pose_maths::LOCAL_TO_WORLD, pose_maths::POSE_WITH_MATRIX);
    g::charge(kCopyWords);
    // Free: the part index, both variants and the detachment.
    gx::skips(kPartIndexWords + kParentVariantWords + kPartVariantWords + kDetachWords);
  } else {
    const bool part = carrier == object_pool::CARRIED_BY_PART;
    // The copy, and the other variant (less the tails the parent variant runs).
    gx::skips(kCopyWords + (part ? kParentVariantWords : kPartVariantWords - kSharedTailWords));
    const placement pl = attached_transform(rec, part);
    if (pl == PLACEMENT_UNWOUND) return;
    if (pl == CARRIER_GONE) {
      // The carrier is gone: the object stays where its last attached run
      // placed it, and rides on nothing from now on.
      g::pc(0x800A8F08u);
      pose_maths::detach_pose(rec, pose_maths::POSE_WITH_MATRIX);
      g::charge(kDetachWords);
    } else {
      gx::skips(kDetachWords);  // placed: the detachment
    }
  }

  // The light, to each player record of one of the object's groups.
  g::pc(0x800A952Cu);
  const u16 groups = g::rd16(rec + OBJ_DRAW_FLAGS);
  const u32 lit = object_pool::selected_players(object_pool::selection_mask(groups));
  g::charge(kGroupsWords);
  if (lit & 1) {
    publish(rec, kRecords);
  } else {
    gx::skips(kBlockWords);  // the first record not lit
  }
  if (lit & 2) {
    publish(rec, kRecords + kRecordSize);
  } else {
    gx::skips(kBlockWords);  // the second record not lit
  }
  g::pc(0x800A9774u);
  leave();
}
