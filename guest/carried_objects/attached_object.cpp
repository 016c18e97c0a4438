// The handler of an object that hangs on a carrier (a parent object or one
// part record of a multi-part object): it follows the carrier's position
// and orientation, takes its world angles back from its world matrix,
// detaches when the carrier goes, steps its blink timer and draws its model.
#include "guest/carried_objects/carried_objects.h"
#include "guest/pose_maths/pose_maths.h"

namespace carried_objects {
namespace {

// What each copy of the world angles charges of its words, laid out against
// the second copy's calls (0x80041D44, 0x80041DBC, 0x80041E90, 0x80042028)
// and its block's end: 24 words up to the pole's call, 20 for the pole's
// conversion with its store tails, 8 up to the y call, 51 from its return
// to the x call (the y conversion 17, the upright test 12 and shortcut 3,
// the x arguments 17), 100 on to the z call (the x conversion 15, the
// projections 63 and 15, the z arguments 5) and 20 for the z conversion
// with its store tails. The split within each stretch is an estimate. The
// first copy runs the same steps, its pole and z conversions a word longer
// each (the jump into the second copy's store tails), and its calls stand
// where these words put them from its block's start.
constexpr pose_maths::world_angle_charges kAngleCharges{.entry = 11,
                                                        .pole = 11,
                                                        .pole_tail = 0,
                                                        .y_args = 6,
                                                        .upright_test = 12,
                                                        .upright_second = 0,
                                                        .upright = 3,
                                                        .x_args = 17,
                                                        .z_vectors = 63,
                                                        .z_second = 15,
                                                        .z_args = 5,
                                                        .z_tail = 0,
                                                        .conv = 12,
                                                        .conv_high = 3};
constexpr pose_maths::conversion_cost conv_of(int words) {
  return {.charge = words - 3, .split_charge = 3, .plain_charge = 0};
}
constexpr pose_maths::world_angle_conversions kPartConversions{
    .pole = conv_of(20), .y = conv_of(17), .x = conv_of(15), .z = conv_of(20)};
constexpr pose_maths::world_angle_conversions kParentConversions{
    .pole = conv_of(21), .y = conv_of(17), .x = conv_of(15), .z = conv_of(21)};

// World matrix (Rz.Rx.Ry) back into the world angles; the four sites of S,
// D, T start at `lit`, the arctangent calls at `calls`, the conversions'
// words `conv`. False while an unwind passes.
bool world_angles(u32 rec, u32 lit, const u32 calls[4], const pose_maths::world_angle_conversions& conv) {
  return pose_maths::world_angles_each({.matrix = rec + OBJ_WORLD_MATRIX,
                                        .angles = rec + OBJ_WORLD_ANGLES,
                                        .pole_triple = lit,
                                        .y_triple = lit + 12,
                                        .x_triple = lit + 24,
                                        .z_triple = lit + 36,
                                        .pole_site = calls[0],
                                        .y_site = calls[1],
                                        .x_site = calls[2],
                                        .z_site = calls[3],
                                        .order = pose_maths::PROJECT_ROW_BY_ROW,
                                        .lengths = pose_maths::kRootsGuardedLengthsTested,
                                        .charge = kAngleCharges,
                                        .z_slot = 0,
                                        .pcs = pose_maths::kPcsAsTheyStand},
                                       conv);
}

constexpr u32 kParentCalls[4] = {0x80041774u, 0x800417BCu, 0x80041888u, 0x80041A18u};
constexpr u32 kPartCalls[4] = {0x80041D44u, 0x80041DBCu, 0x80041E90u, 0x80042028u};
static_assert(pose_maths::world_angle_words_each(kAngleCharges, kPartConversions).total == 231);
// The first copy's 211 words and the two store tails of 11 it runs in the
// second copy.
static_assert(pose_maths::world_angle_words_each(kAngleCharges, kParentConversions).total == 211 + 22);

}  // namespace
}  // namespace carried_objects

using namespace carried_objects;

// Attached object: a0 = record. Its blocks' words: the prologue 11, the
// update gate with the local matrix 31, the dispatch 8, the parent's lookup
// and check 16, the parent's transform 99, the first copy of the world
// angles 211, the part's checks 29, the detach 33, the part's transform 99,
// the second copy of the world angles 231 (with the two store tails the
// first copy shares), the free copy 30, the blink step 86, the model draw 32
// and the epilogue 13. Within a block the split is an estimate: the gate's
// pause test 3, its tests 6, the update's move and pair 3, the flags 8 and
// the release 5 (the local matrix's moves and pair 6); the dispatch's parent
// test 3 and part tests 5; the part's parent test 25 and kind test 4; the
// transform's words besides the position and the product 4; the draw's
// tests 3, 3, 3 and 2 with the two exits' branches 2 each. A copy of the
// world angles charges its words in its steps (see kAngleCharges).
GUEST_ROUTINE(80041480, 80042300) {
  constexpr int kLocalMatrix = 6, kDispatch = 8, kParentCheck = 16, kTransform = 99, kAngles1 = 211;
  constexpr int kPartChecks = 29, kDetach = 33, kAngles2 = 231, kTails = 22, kFree = 30, kBlink = 86, kDraw = 32;
  constexpr int kCarried = kParentCheck + kTransform + kAngles1 + kPartChecks + kDetach + kTransform + kAngles2;
  constexpr int kAfterGate = kLocalMatrix + kDispatch + kCarried + kFree + kBlink + kDraw;
  constexpr int kUpdate = 1 + 2, kRelease = 5, kPartKind = 4, kTransformRest = 4;
  const u32 rec = g::r(g::A0);
  gx::frame fr(64, 52);
  for (int r = g::S0; r <= g::S6; ++r) fr.keep(r, u32(24 + 4 * (r - g::S0)));
  g::wr32(fr.sp() + 56, g::f(20).bits);
  g::wr32(fr.sp() + 60, g::f(22).bits);
  g::r(g::S1, rec);
  g::charge(11);
  auto leave = [&] {
    g::pc(0x800422D0u);
    for (int r = g::S0; r <= g::S6; ++r) fr.restore(r, u32(24 + 4 * (r - g::S0)));
    g::f(20, fs::of_bits(g::rd32(fr.sp() + 56)));
    g::f(22, fs::of_bits(g::rd32(fr.sp() + 60)));
    g::charge(11);
    fr.pop();
    g::ret();
  };

  // Update gate.
  g::pc(0x800414ACu);
  g::charge(3);
  if (!paused()) {
    g::charge(6);
    if (g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0) {
      if (!gx::call_args(kObjectUpdate, 0x800414D4u, 1, rec + OBJ_STATE_FLAGS)) return;  // the generic object update
    } else {
      gx::skips(kUpdate);  // the update
    }
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(8);
    if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      release_record(rec);
      g::charge(kRelease);
      gx::skips(kAfterGate);  // all past the gate but the epilogue
      return leave();
    }
    gx::skips(kRelease);  // the release
  } else {
    gx::skips(6 + kUpdate + 8 + kRelease);  // paused: the gate's steps
  }
  // Local matrix.
  if (!gx::call4(kAngleMatrix, 0x80041518u, half(g::rd16(rec + OBJ_LOCAL_ANGLES)),
                 half(g::rd16(rec + OBJ_LOCAL_ANGLES + 2)), half(g::rd16(rec + OBJ_LOCAL_ANGLES + 4)),
                 rec + OBJ_LOCAL_MATRIX))
    return;  // Rz.Rx.Ry of the local angles
  // Dispatch.
  g::pc(0x80041528u);
  // The carrier by the two indices: one outside the pool names none (no
  // carrier, or the parent itself for the part index).
  const object_pool::carrier_kind carrier = object_pool::carrier_of(rec, 3, 5);
  if (carrier == object_pool::CARRIED_BY_NONE) {
    gx::skips(5 + kCarried);  // the part tests and the carried ways
    g::pc(0x80042080u);
    free_copy(rec);
  } else {
    const s16 p = g::rds16(rec + OBJ_PARENT_INDEX), q = g::rds16(rec + OBJ_PARENT_PART);
    const bool on_parent = carrier == object_pool::CARRIED_BY_PARENT;
    bool gone = (g::rd32(pool_record(p) + OBJ_STATE_FLAGS) & OBJF_REMOVE) != 0;
    if (on_parent) {
      g::charge(kParentCheck);
      gx::skips(kPartChecks);  // the part's checks
    } else {
      gx::skips(kParentCheck);  // the parent's lookup
      g::charge(kPartChecks - kPartKind);
      if (!gone) {
        gone = g::rds16(pool_record(q) + REC_KIND) != 2;
        g::charge(kPartKind);
      } else {
        gx::skips(kPartKind);  // the kind's test
      }
    }
    if (gone) {
      gx::skips(kTransform + kAngles1 + kTransform + kAngles2 + kFree);  // the transforms and the free copy
      g::pc(0x80041AD4u);
      g::r(g::V0, 0xFFFFFFFFu);
      detach_copy(rec);
      g::charge(1);  // the jump to the tail
    } else if (on_parent) {
      gx::skips(kDetach + kTransform + (kAngles2 - kTails) + kFree);  // the part's ways and the free copy
      const u32 c = pool_record(p);
      g::pc(0x80041588u);
      if (!carrier_transform(rec, c + OBJ_WORLD_MATRIX, c + OBJ_WORLD_POS, kAttachedParentK, 0x800416FCu)) return;
      g::charge(kTransformRest);
      if (!world_angles(rec, kAttachedParentConv, kParentCalls, kParentConversions)) return;
    } else {
      gx::skips(kTransform + kAngles1 + kDetach + kFree);  // the parent's ways, the detach and the free copy
      const u32 c = pool_record(q);
      g::pc(0x80041B58u);
      if (!carrier_transform(rec, c + PART_MATRIX, c + PART_POS, kAttachedPartK, 0x80041CCCu)) return;
      g::charge(kTransformRest);
      if (!world_angles(rec, kAttachedPartConv, kPartCalls, kPartConversions)) return;
    }
  }

  // Tail: blink timer, then the model.
  g::pc(0x800420F8u);
  if (!blink_step(rec, rec + TRACK_BLINK, 0x80042190u, 0x80042230u)) return;
  g::pc(0x80042250u);
  constexpr int kAlt = 5 + 2, kThird = 7 + 2, kPlain = 5;
  const s16 model = g::rds16(rec + OBJ_MODEL);
  g::charge(3);
  if (model < kFirstModel) {
    gx::skips(kDraw - 3);  // the draw
    return leave();
  }
  g::charge(3);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_NO_DRAW) {
    gx::skips(kDraw - 6);  // the draw
    return leave();
  }
  const u32 a0 = u32(s32(model)), pos = rec + OBJ_WORLD_POS, mat = rec + OBJ_WORLD_MATRIX;
  g::charge(3);
  if (g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) {
    gx::skips(2 + kThird + kPlain);                                             // the other builders
    if (!gx::call_args(kModelPacketAlt, 0x80042284u, 3, a0, pos, mat)) return;  // model draw, own prefix
    g::charge(2);                                                               // the branch to the epilogue
  } else {
    gx::skips(kAlt);  // the own prefix's builder
    g::charge(2);
    if (g::rd16(rec + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
      gx::skips(kPlain);                                                                 // the plain builder
      if (!gx::call5(kModelPacketThird, 0x800422A8u, a0, pos, mat, 15, 0x060E)) return;  // model draw with parameters
      g::charge(2);                                                                      // the branch to the epilogue
    } else {
      gx::skips(kThird);                                                       // the builder with parameters
      if (!gx::call_args(kModelPacket, 0x800422C4u, 3, a0, pos, mat)) return;  // model draw
    }
  }
  leave();
}
