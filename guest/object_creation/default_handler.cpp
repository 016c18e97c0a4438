// The handler of the objects that the plain creator makes: the per-frame
// state update, the local matrix from the local angles, the world frame
// from the local frame alone or through the frame of the object it is bound
// to (detaching it when that binding is gone), and the growth into a
// multi-part object once the object is activated.
#include "guest/object_creation/object_creation.h"
#include "guest/pose_maths/pose_maths.h"

using namespace object_creation;
using object_math::angle_solver;
using object_math::conv_at;

namespace {

constexpr u32 kFrame = 56;
enum : u32 { F_S0 = 16, F_RA = 40, F_F20 = 44, F_F22 = 48 };

// The words of the steps, an estimate (only the count of 869 is given): the
// frame and its saves 12, the pause test 3, the state update's argument and
// jal pair 3, the local matrix's four arguments and pair 6, the bound
// index's test 3, the unbound copy 30 and its jump to the tail 2, the tests
// of the binding 10, the reference part's kind test 4, two copies of the
// frame code (one for each frame source), the detach 33, which runs on into
// the tail; the tail's test 3, the growth's four arguments, pair and outcome
// with the jump to the exit 16, the watched test 3 and mark 3, the
// restores and the return 12.
enum : int {
  W_ENTRY = 12,
  W_PAUSE = 3,
  W_UPDATE = 3,
  W_LOCAL_MATRIX = 6,
  W_MODE = 3,
  W_UNBOUND = 30,
  W_TO_TAIL = 2,
  W_BINDING = 10,
  W_KIND = 4,
  W_DETACH_MARK = 3,
  W_DETACH_COPY = 30,
  W_TAIL = 3,
  W_GROW_CALL = 6,
  W_GROW_OUTCOME = 10,
  W_WATCHED_TEST = 3,
  W_WATCHED = 3,
  W_EXIT = 12,
};
// One copy of the frame code: the lead 3, the position 40 an axis (three
// elements scaled, the three local coordinates, the sums, the frame's
// coordinate and the truncation under its rounding mode), the matrix
// product's three arguments and pair 6 (with a fourth move), the angles
// (each conversion 20: its compare and two truncations), the jump to the
// tail 2.
constexpr int kFollowLead = 3, kAxisWords = 40, kMatmulWords = 6;
constexpr object_math::angle_solver::charges kSolverCharges = {
    .entry = 10, .pole = 6, .upright = 6, .general = 8, .x_args = 12, .y_args = 70, .conv = 20};
constexpr int kCopyWords =
    kFollowLead + 3 * kAxisWords + kMatmulWords + object_math::solver_words(kSolverCharges).total + W_TO_TAIL;
constexpr int kDetachWords = W_DETACH_MARK + W_DETACH_COPY;
constexpr int kBodyWords = W_UPDATE + W_LOCAL_MATRIX + W_MODE + W_UNBOUND + W_TO_TAIL + W_BINDING + W_KIND +
                           2 * kCopyWords + kDetachWords + W_TAIL + W_GROW_CALL + W_GROW_OUTCOME + W_WATCHED_TEST +
                           W_WATCHED;
static_assert(W_ENTRY + W_PAUSE + kBodyWords + W_EXIT == 869, "the handler's range");

// The calls stand where these estimates put them, the steps laid out in the
// order above: the two copies follow the reference part's kind test, the
// detach follows them.
constexpr u32 kStart = 0x80030DA0u;
constexpr u32 kUpdateSite = kStart + 4u * (W_ENTRY + W_PAUSE + W_UPDATE - 2);
constexpr u32 kLocalMatrixSite = kUpdateSite + 8u + 4u * (W_LOCAL_MATRIX - 2);
constexpr u32 kBoundCopy = kLocalMatrixSite + 8u + 4u * (W_MODE + W_UNBOUND + W_TO_TAIL + W_BINDING + W_KIND);
constexpr u32 kReferenceCopy = kBoundCopy + 4u * kCopyWords;
constexpr u32 kGrowSite = kReferenceCopy + 4u * (kCopyWords + kDetachWords + W_TAIL + W_GROW_CALL - 2);
static_assert(kGrowSite + 8u + 4u * (W_GROW_OUTCOME + W_WATCHED_TEST + W_WATCHED + W_EXIT) == 0x80031B34u,
              "the steps fill the range");

// One frame source: its constants and the call sites of its copy of the
// frame code, which starts at `copy`: the product's after the lead and the
// three axes, each arctangent's after the steps the solver charges before it.
struct frame_source {
  u32 k;
  u32 matmul_site;
  angle_solver angles;
};
frame_source source(u32 consts, u32 copy) {
  constexpr object_math::angle_solver::charges c = kSolverCharges;
  const u32 matmul = copy + 4u * (kFollowLead + 3 * kAxisWords + kMatmulWords - 2);
  const u32 case1 = matmul + 8u + 4u * (c.entry + c.pole + 2);
  const u32 case2 = case1 + 8u + 4u * (c.conv + c.upright + 2);
  const u32 z = case2 + 8u + 4u * (c.conv + c.general + 2);
  const u32 x = z + 8u + 4u * (c.conv + c.x_args + 2);
  const u32 y = x + 8u + 4u * (c.conv + c.y_args + 2);
  return {.k = consts,
          .matmul_site = matmul,
          .angles = {.case1_z = conv_at(consts + 4),
                     .case2_y = conv_at(consts + 16),
                     .z = conv_at(consts + 28),
                     .x = conv_at(consts + 40),
                     .y = conv_at(consts + 52),
                     .site_case1 = case1,
                     .site_case2 = case2,
                     .site_z = z,
                     .site_x = x,
                     .site_y = y,
                     .difference_always = false,
                     .y_zero_first = true,
                     .charge = kSolverCharges,
                     .entry_pc = 0}};
}
const frame_source kBound = source(kBoundConstants, kBoundCopy);
const frame_source kReference = source(kReferenceConstants, kReferenceCopy);

// The world frame through the frame (position p, matrix f) of another
// record: position = p + local x (K f), matrix = local x f, then the angles
// of that matrix, and the jump to the tail.
bool follow(u32 obj, u32 p, u32 f, const frame_source& src) {
  g::charge(kFollowLead);
  pose_maths::place_offset({.offset = obj + OBJ_LOCAL_POS,
                            .base = f,
                            .base_pos = p,
                            .scale = src.k,
                            .out = obj + OBJ_WORLD_POS,
                            .charge = kAxisWords,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
  if (!call4(object_math::kMatrixProduct, src.matmul_site, f, obj + OBJ_LOCAL_MATRIX, obj + OBJ_WORLD_MATRIX, 0))
    return false;
  if (!object_math::matrix_angles(obj + OBJ_WORLD_MATRIX, src.angles, obj + OBJ_WORLD_ANGLES,
                                  obj + OBJ_WORLD_ANGLES + 2, obj + OBJ_WORLD_ANGLES + 4))
    return false;
  g::charge(W_TO_TAIL);
  return true;
}

// Copies three words, three halfwords and nine halfwords (position, angles,
// matrix) from one set of an object's frame fields to the other.
}  // namespace

// a0 = the object's record, run once a frame by the object pass.
GUEST_ROUTINE(80030DA0, 80031B30) {
  gx::frame fr(kFrame, F_RA);
  const u32 sp = fr.sp();
  const u32 obj = g::r(g::A0);
  for (u32 i = 0; i < 6; ++i) fr.keep(g::S0 + int(i), F_S0 + 4 * i);
  g::wr32(sp + F_F20, g::f(20).bits);
  g::wr32(sp + F_F22, g::f(22).bits);
  g::charge(W_ENTRY);

  g::charge(W_PAUSE);
  if (g::rds16(kPause) == 0) {
    g::r(g::A0, obj + REC_BLOCK);
    g::charge(W_UPDATE - 2);
    if (!g::call(kObjectUpdate, kUpdateSite)) return;
    if (!call4(object_math::kRotYXZ, kLocalMatrixSite, u32(s32(g::rds16(obj + OBJ_LOCAL_ANGLES))),
               u32(s32(g::rds16(obj + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(obj + OBJ_LOCAL_ANGLES + 4))),
               obj + OBJ_LOCAL_MATRIX))
      return;

    // The mode: unbound, through the bound object's frame, through the
    // reference part's frame, or detach. Each leaves out the others' words.
    // An index outside the pool is none: unbound, or no reference part.
    const s32 b = object_pool::pool_index(g::rds16(obj + OBJ_PARENT_INDEX));
    g::charge(W_MODE);
    if (b < 0) {
      pose_maths::copy_pose(obj, pose_maths::LOCAL_TO_WORLD, pose_maths::POSE_WITH_MATRIX);
      g::charge(W_UNBOUND + W_TO_TAIL);
      gx::skips(W_BINDING + W_KIND + 2 * kCopyWords + kDetachWords);
    } else {
      gx::skips(W_UNBOUND + W_TO_TAIL);
      const s32 ref = object_pool::pool_index(g::rds16(obj + OBJ_PARENT_PART));
      const bool ended = (g::rd32(record(b) + OBJ_STATE_FLAGS) & OBJF_REMOVE) != 0;
      g::charge(W_BINDING);
      bool detach = ended;
      if (ended) {
        gx::skips(W_KIND + 2 * kCopyWords);
      } else if (ref < 0 || ref == b) {
        gx::skips(W_KIND + kCopyWords + kDetachWords);
        if (!follow(obj, record(b) + OBJ_WORLD_POS, record(b) + OBJ_WORLD_MATRIX, kBound)) return;
      } else {
        g::charge(W_KIND);
        gx::skips(kCopyWords);
        if (g::rds16(record(ref) + REC_KIND) == KIND_PART) {
          gx::skips(kDetachWords);
          if (!follow(obj, record(ref) + PART_POS, record(ref) + PART_MATRIX, kReference)) return;
        } else {
          gx::skips(kCopyWords);
          detach = true;
        }
      }
      if (detach) {
        g::wr16(obj + OBJ_PARENT_INDEX, 0xFFFF);
        g::wr16(obj + OBJ_PARENT_PART, 0xFFFF);
        g::charge(W_DETACH_MARK);
        pose_maths::copy_pose(obj, pose_maths::WORLD_TO_LOCAL, pose_maths::POSE_WITH_MATRIX);
        g::charge(W_DETACH_COPY);
      }
    }

    // Activation: grow into the multi-part object of the type OBJ_ANNOUNCE.
    const u32 state = g::rd32(obj + OBJ_STATE_FLAGS);
    g::charge(W_TAIL);
    if (state & OBJF_ACTIVATE) {
      if (!call4(kAttachParts, kGrowSite, u32(s32(g::rds16(obj + REC_INDEX))), g::rd16(obj + OBJ_ANNOUNCE), 0, 0))
        return;
      const u32 v = g::r(g::V0);
      u32 w = g::rd32(obj + OBJ_STATE_FLAGS);
      w = (v & 0x8000u) ? (w | OBJF_ATTACH_FAILED) : ((w & ~OBJF_ATTACH_FAILED) | OBJF_TARGETABLE);
      g::wr32(obj + OBJ_STATE_FLAGS, w);
      g::charge(W_GROW_OUTCOME);
      gx::skips(W_WATCHED_TEST + W_WATCHED);
    } else {
      gx::skips(W_GROW_CALL + W_GROW_OUTCOME);
      g::charge(W_WATCHED_TEST);
      if (state & OBJF_REMOVE) {
        g::wr16(obj + REC_FLAGS, u16(g::rd16(obj + REC_FLAGS) | RECF_WATCHED));
        g::charge(W_WATCHED);
      } else {
        gx::skips(W_WATCHED);
      }
    }
  } else {
    gx::skips(kBodyWords);
  }

  g::f(22, g::rdf(sp + F_F22));
  g::f(20, g::rdf(sp + F_F20));
  for (u32 i = 0; i < 6; ++i) fr.restore(g::S0 + int(i), F_S0 + 4 * i);
  g::charge(W_EXIT - 2);
  fr.pop();
  g::ret();
}
