// The per-frame handler of an object held relative to a parent: the object
// update and removal, the world pose from the parent's frame (or from a part
// record's frame, or the local pose alone, or a detach that keeps the last
// world pose), the draw of its model, its movement sound and its particles.
// The quiet twin leaves the phase alone, has no movement sound, skips the
// draw under the no-draw bit and emits the other particle kind.
#include "guest/attached_objects/attached_objects.h"

using namespace attached_objects;
using attached_poses::carried;
using g::fs;

namespace {

// Where the twins differ: the code of the quiet one from the pause test on
// lies `code` bytes higher, its float constants `k` bytes higher.
struct member {
  bool quiet;
  u32 code;
  u32 k;
};
constexpr member kLoud{false, 0, 0};
constexpr member kQuiet{true, 0x1958u, 0xA8u};

constexpr u32 kFrame = 56, kSlotS0 = 16, kSlotRa = 44, kSlotF20 = 48, kSlotF22 = 52;
constexpr u32 kParentScale = 0x802C18B0u;  // single: scale of the parent matrix's elements
constexpr u32 kPartScale = 0x802C18E4u;    // single: scale of the part matrix's elements

// The charges of the two angle copies. The words of each sub-step follow
// from its addresses (the vertical row's y with its last stores 37 and 35,
// the y angle 29, the upright test 8 and 10, the x angle 43, the z angle's
// vectors and roots 83, its conversion 22 and 20); how a sub-step's words
// split between its arguments and its conversion, and the z step's between
// its vectors and its roots, is an estimate, held to the sites of the x and
// z calls, between which the x angle's conversion and the z step's vectors,
// roots and arguments lie: each conversion 19, the pole's and the z angle's
// 3 and 1 words more after them. Each conversion is charged whole on both
// its sides.
pose_maths::world_angle_charges copy_charges(bool second) {
  // The conversions' 19 words; the vertical row's pole keeps its arguments
  // of the first estimate (the conversion's 22 and 20), the rest after it.
  const int conv = 19, pole_conv = second ? 20 : 22;
  return {.entry = 11,
          .pole = (second ? 35 : 37) - 4 - pole_conv,
          .pole_tail = pole_conv - conv,
          .y_args = 29 - 4 - conv,
          .upright_test = second ? 7 : 5,
          .upright_second = 2,
          .upright = 1,
          .x_args = 43 - 4 - conv,
          .z_vectors = 52,
          .z_second = 16,
          .z_args = 83 - 4 - 52 - 16,
          .z_tail = pole_conv - conv,
          .conv = conv,
          .conv_high = 0};
}

// A link index; outside the pool it is no link.
s32 link(u32 rec, u32 field) { return object_pool::pool_index(g::rds16(rec + field)); }

enum class path { detach, posed, unwound };

// World position, world matrix and world angles from a frame: matrix `mat`
// (its elements scaled by the single at `scale`), position `pos`; the link
// path's copy of the angle step when `second`.
path compose(u32 rec, u32 mat, u32 pos, u32 scale, u32 product_site, u32 angles_k, const u32 sites[4], const member& v,
             bool second) {
  const fs s = g::rdf(scale + v.k);
  for (u32 j = 0; j < 3; ++j)
    g::wr32(rec + OBJ_WORLD_POS + 4 * j, u32(carried(rec + OBJ_LOCAL_POS, mat, j, s, pos + 4 * j)));
  g::r(g::S0, rec + OBJ_WORLD_MATRIX);
  g::charge(4);
  if (!gx::call_args(prog::kMatrixProduct, product_site + v.code, 3, mat, rec + OBJ_LOCAL_MATRIX,
                     rec + OBJ_WORLD_MATRIX))
    return path::unwound;
  const u32 k = angles_k + v.k;
  if (!pose_maths::world_angles({.matrix = rec + OBJ_WORLD_MATRIX,
                                 .angles = rec + OBJ_WORLD_ANGLES,
                                 .pole_triple = k,
                                 .y_triple = k + 12,
                                 .x_triple = k + 24,
                                 .z_triple = k + 36,
                                 .pole_site = sites[0] + v.code,
                                 .y_site = sites[1] + v.code,
                                 .x_site = sites[2] + v.code,
                                 .z_site = sites[3] + v.code,
                                 .order = pose_maths::PROJECT_ROW_BY_ROW,
                                 .lengths = pose_maths::kRootsGuardedLengthsTested,
                                 .charge = copy_charges(second),
                                 .z_slot = 0,
                                 .pcs = pose_maths::kPcsAsTheyStand}))
    return path::unwound;
  return path::posed;
}

// Steps 6 to 14, in their order, by the loud twin's addresses (the quiet
// one's lie 0x1958 bytes higher from the pause test on): the local matrix
// 5; the choice 8 (the parent's sign 4, the link tests 4); the parent's way
// (its test 16, the world position 94, the product 5, the first angle copy
// 200 with its last conversion's 11, 0x800DD020-0x800DD048); the link's way
// (its tests 29: the addresses 20, the parent's removal 5, the kind 4; the
// position, the product and the angle copy 220, 0x800DD2D0-0x800DD63C,
// which holds the first copy's last y stores 0x800DD35C-0x800DD384; the
// last z stores 11, 0x800DD640-0x800DD668, that both copies run); the
// detach 33 and the free pose 30.
constexpr int kLocalMatrix = 5, kSign = 4, kLinkTests = 4;
constexpr int kParentTest = 16, kPlace = 94, kProduct = 5, kFirstCopy = 200 + 11;
constexpr int kLinkAddresses = 20, kLinkParent = 5, kLinkKind = 4, kSecondCopy = 220, kSharedZ = 11;
constexpr int kSharedTail = 11;  // the first copy's last y stores, in the link's way
constexpr int kDetach = 33, kFree = 30;
constexpr int kParentWay = kParentTest + kPlace + kProduct + kFirstCopy;
constexpr int kLinkWay = kLinkAddresses + kLinkParent + kLinkKind + kPlace + kProduct + kSecondCopy + kSharedZ;
constexpr int kPoseWords = kLocalMatrix + kSign + kLinkTests + kParentWay + kLinkWay + kDetach + kFree;

// The local matrix and the world pose, each way declaring the steps it
// leaves out. False while an unwind passes.
bool pose(u32 rec, const member& v) {
  g::pc(0x800DCB00u + v.code);
  if (!gx::call_args(prog::kAngleMatrix, 0x800DCB0Cu + v.code, 3, u32(g::rds16(rec + OBJ_LOCAL_ANGLES)),
                     u32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2)), u32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4)),
                     rec + OBJ_LOCAL_MATRIX))
    return false;
  g::pc(0x800DCB14u + v.code);
  const s32 p = link(rec, OBJ_PARENT_INDEX);
  g::charge(kSign);
  if (p < 0) {
    gx::skips(kLinkTests + kParentWay + kLinkWay + kDetach);  // no parent: the attached ways and the detach left out
    g::pc(0x800DD66Cu + v.code);
    attached_poses::unattached_pose(rec);
    return true;
  }
  gx::skips(kFree);  // a parent: the free pose left out
  const s32 q = link(rec, OBJ_PARENT_PART);
  g::charge(kLinkTests);
  path r;
  if (q == p || q < 0) {
    gx::skips(kLinkWay - kSharedTail - kSharedZ);  // the parent's way: the link's left out but the shared stores
    g::pc(0x800DCB34u + v.code);
    const u32 a = object_pool::record(p);
    g::charge(kParentTest);
    if (g::rd32(a + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      gx::skips(kPlace + kProduct + kFirstCopy + kSharedTail + kSharedZ);  // removed: the placement left out
      r = path::detach;
    } else {
      static constexpr u32 sites[4] = {0x800DCD60u, 0x800DCDB4u, 0x800DCE80u, 0x800DD018u};
      gx::skips(kDetach);  // placed: the detach left out
      g::pc(0x800DCB74u + v.code);
      r = compose(rec, a + OBJ_WORLD_MATRIX, a + OBJ_WORLD_POS, kParentScale, 0x800DCCF8u, 0x802C18B4u, sites, v,
                  false);
    }
  } else {
    gx::skips(kParentWay);  // the link's way: the parent's left out
    g::pc(0x800DD04Cu + v.code);
    const u32 b = object_pool::record(q), a = object_pool::record(p);
    g::charge(kLinkAddresses);
    const bool removed = (g::rd32(a + OBJ_STATE_FLAGS) & OBJF_REMOVE) != 0;
    g::charge(kLinkParent);
    bool let_go = removed;
    if (removed) {
      gx::skips(kLinkKind);  // the parent removed: the kind test left out
    } else {
      g::charge(kLinkKind);
      let_go = g::rds16(b + object_pool::REC_KIND) != object_pool::KIND_PART;
    }
    if (let_go) {
      gx::skips(kPlace + kProduct + kSecondCopy + kSharedZ);  // let go: the placement left out
      r = path::detach;
    } else {
      static constexpr u32 sites[4] = {0x800DD330u, 0x800DD3A8u, 0x800DD47Cu, 0x800DD614u};
      gx::skips(kDetach);  // placed: the detach left out
      g::pc(0x800DD144u + v.code);
      r = compose(rec, b + PART_MATRIX, b + PART_POS, kPartScale, 0x800DD2C8u, 0x802C18E8u, sites, v, true);
    }
  }
  if (r == path::unwound) return false;
  if (r == path::detach) {
    g::pc(0x800DD0C0u + v.code);
    attached_poses::detach(rec);
  }
  return true;
}

// Step 15 of the loud twin, its steps in their order: the model's test,
// the builder's test, the alternative's pair and its jump over the plain
// builder or the plain one's pair, the pause test, the movement sound's
// pair, the amount (its word one of them), the particles' moves and pair.
constexpr int kModelTest = 4, kBuilderTest = 4, kBuilderPair = 2, kBuilderJump = 2, kDrawPauseTest = 3;
constexpr int kSoundPair = 2, kAmount = 5, kAmountWord = 1, kTrailCall = 4;
constexpr int kLoudLast = kModelTest + kBuilderTest + kBuilderPair + kBuilderJump + kBuilderPair + kDrawPauseTest +
                          kSoundPair + kAmount + kTrailCall;
bool draw_and_effects(u32 rec) {
  g::pc(0x800DD6E4u);
  const s32 model = g::rds16(rec + OBJ_MODEL);
  g::charge(kModelTest);
  if (model < 128) {
    gx::skips(kLoudLast - kModelTest);  // no model: the draw and the effects left out
    return true;
  }
  const bool alt = (g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) != 0;
  g::charge(kBuilderTest);
  g::r(g::A0, u32(model));
  g::r(g::A1, rec + OBJ_WORLD_POS);
  g::r(g::A2, rec + OBJ_WORLD_MATRIX);
  if (!g::call(alt ? prog::kModelPacketAlt : prog::kModelPacket, alt ? 0x800DD704u : 0x800DD714u)) return false;
  if (alt) {
    g::charge(kBuilderJump);  // the jump over the plain builder
    gx::skips(kBuilderPair);  // the plain builder's pair left out
  } else {
    gx::skips(kBuilderPair + kBuilderJump);  // the alternative's pair and jump left out
  }
  g::pc(0x800DD71Cu);
  g::charge(kDrawPauseTest);
  if (g::rds16(prog::kPause) != 0) {
    gx::skips(kSoundPair + kAmount + kTrailCall);  // paused: the sound and the particles left out
    return true;
  }
  g::r(g::A0, rec + OBJ_STATE_FLAGS);
  g::r(g::A1, rec + OBJ_WORLD_POS);
  if (!g::call(kMovementSound, 0x800DD728u)) return false;
  g::pc(0x800DD730u);
  const bool moved = (g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_SOUND_ON) != 0;
  const u32 amount = moved ? g::rd32(rec + OBJ_MOVED) : 0u;
  g::charge(kAmount - kAmountWord);
  gx::step_if(moved, kAmountWord);  // the amount's word
  return gx::call_args(kTrailParticles, 0x800DD74Cu, 2, rec + OBJ_WORLD_POS, rec + OBJ_WORLD_ANGLES, g::r(g::A2),
                       amount);
}

// Step 15 of the quiet twin: no draw and no particles under the no-draw bit;
// no movement sound. Its steps in their order: the model's test, the
// no-draw test, the draw's pair, the pause test, the amount (its word one
// of them), the particles' moves and pair.
constexpr int kNoDrawTest = 4, kDustCall = 6;
constexpr int kQuietLast = kModelTest + kNoDrawTest + kBuilderPair + kDrawPauseTest + kAmount + kDustCall;
bool quiet_draw_and_effects(u32 rec) {
  g::pc(0x800DF03Cu);
  const s32 model = g::rds16(rec + OBJ_MODEL);
  g::r(g::V1, OBJF_NO_DRAW);
  g::charge(kModelTest);
  if (model < 128) {
    gx::skips(kQuietLast - kModelTest);  // no model: the draw and the particles left out
    return true;
  }
  g::pc(0x800DF04Cu);
  g::charge(kNoDrawTest);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_NO_DRAW) {
    gx::skips(kBuilderPair + kDrawPauseTest + kAmount + kDustCall);  // not drawn: the draw and the particles left out
    return true;
  }
  g::r(g::A0, u32(model));
  g::r(g::A1, rec + OBJ_WORLD_POS);
  g::r(g::A2, rec + OBJ_WORLD_MATRIX);
  if (!g::call(prog::kModelPacket, 0x800DF05Cu)) return false;
  g::pc(0x800DF064u);
  g::charge(kDrawPauseTest);
  if (g::rds16(prog::kPause) != 0) {
    gx::skips(kAmount + kDustCall);  // paused: the particles left out
    return true;
  }
  g::pc(0x800DF070u);
  const bool moved = (g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_SOUND_ON) != 0;
  const u32 amount = moved ? g::rd32(rec + OBJ_MOVED) : 0u;
  g::charge(kAmount - kAmountWord);
  gx::step_if(moved, kAmountWord);  // the amount's word
  return gx::call_args(kDustParticles, 0x800DF094u, 4, rec + OBJ_WORLD_POS, rec + OBJ_WORLD_ANGLES, g::r(g::A2),
                       amount);
}

// Steps 2 to 15; false while an unwind passes.
bool body(u32 rec, const member& v) {
  const int last = v.quiet ? kQuietLast : kLoudLast;  // the last step's words
  if (!v.quiet) {
    g::pc(0x800DCA90u);
    g::wr16(rec + OBJ_FRAME_STATE, 2);
    g::charge(2);  // the phase's store
  }
  // The pause test; unpaused, the update (its tests, the call's pair with a0
  // in the delay slot, the flags' clear) and the removal test (its release
  // and jump 4 of its 9 words).
  constexpr int kPauseTest = 3, kUpdateTests = 6, kUpdateCall = 2, kFlagsClear = 6, kRemovalTest = 5, kRelease = 4;
  g::pc(0x800DCA98u + v.code);
  g::charge(kPauseTest);
  if (g::rds16(prog::kPause) == 0) {
    g::pc(0x800DCAA4u + v.code);
    g::charge(kUpdateTests);
    if (g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0) {
      // a0 set in the jal's delay slot.
      if (!gx::call_args(prog::kObjectUpdate, 0x800DCABCu + v.code, 0, rec + OBJ_STATE_FLAGS)) return false;
    } else {
      gx::skips(kUpdateCall);  // held: the update's call left out
    }
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(kFlagsClear);
    g::pc(0x800DCADCu + v.code);
    g::charge(kRemovalTest);
    if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      g::wr16(rec + object_pool::REC_FLAGS, u16(g::rd16(rec + object_pool::REC_FLAGS) | object_pool::RECF_RELEASE));
      g::charge(kRelease);
      gx::skips(kPoseWords + last);  // removed: the pose, the draw and the effects left out
      return true;
    }
    gx::skips(kRelease);  // not removed: the release left out
  } else {
    // paused: the update and the removal test left out
    gx::skips(kUpdateTests + kUpdateCall + kFlagsClear + kRemovalTest + kRelease);
  }
  if (!pose(rec, v)) return false;
  return v.quiet ? quiet_draw_and_effects(rec) : draw_and_effects(rec);
}

void run(const member& v) {
  gx::frame fr(kFrame, int(kSlotRa));
  attached_poses::keep_regs(fr.sp(), kSlotS0, 7, kSlotF20, kSlotF22);
  const u32 rec = g::r(g::A0);
  g::r(g::S1, rec);
  // The sp move and the stores beyond keep_regs' (the quiet twin moves a0 to
  // s1 in the pause branch's delay slot).
  g::charge(v.quiet ? 2 : 3);
  if (!body(rec, v)) return;
  g::pc(v.quiet ? 0x800DF09Cu : 0x800DD754u);
  attached_poses::restore_regs(fr.sp(), kSlotS0, 7, kSlotF20, kSlotF22);
  fr.pop();
  g::charge(2);
  g::ret();
}

}  // namespace

// Held relative to a parent: phase 2, update, pose, draw, movement sound, trail particles.
GUEST_ROUTINE(800DCA60, 800DD784) { run(kLoud); }

// The quiet twin: no phase, no movement sound, dust particles.
GUEST_ROUTINE(800DE3C4, 800DF0CC) { run(kQuiet); }
