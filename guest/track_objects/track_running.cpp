// The running pass of a track object: the track evaluated at the current
// frame (twice with the two-frame flag) and integrated into the local pose,
// with the fall toward a landing height; the end-of-track, hold and
// peer-driven cases; trail mode, which takes the pose from the companion's
// trail; and the local angles made to agree with the local matrix again.
#include "guest/track_objects/track_objects.h"

namespace track_objects {
namespace {

// The running pass 0x8003F4D4-0x80040398, laid out by the addresses of its
// parts: the rebuild that ends the start pass 0x8003F4D4-0x8003F4E4, the
// status of a closed track 0x8003F4E8-0x8003F4F0, trail mode
// 0x8003F4F4-0x8003F5DC (its test first), the end, hold and peer tests with
// the two evaluations 0x8003F5E0-0x8003FF58, the finish 0x8003FF5C-0x8003FF8C
// and the local conversion 0x8003FF90-0x80040398. Inside each, the words of
// a step are an estimate.
enum : int {
  R_REBUILD = 5,       // the three angles read, the matrix's address in the jal's slot
  R_STATUS = 3,        // the format halfword, track_status := 0
  R_TRAIL_TEST = 4,    // mode_word's trail bit and its branch
  R_TRAIL_CLAMP = 7,   // frame against frame_count - 1
  R_TRAIL_COMP = 3,    // the companion's index and its branch to the finish
  R_TRAIL_POINT = 45,  // the point's number, its record, the position and angles, the jump to the finish
  R_END_TEST = 8,      // the mirror bit, frame against frame_count - 1
  R_END = 3,           // the clamp's store, the branch to the finish (with the rebuild)
  R_HOLD_TEST = 6,     // the hold bit and track_status 1
  R_HOLD = 2,          // the branch to the finish (with the rebuild)
  R_PEER_TEST = 4,     // mode_word's bit 31 and its branch to the finish
  R_TWO_TEST = 3,      // the two-frame bit
  R_TWO = 8,           // frame + 1 stored, against frame_count - 1
  R_TWO_CLAMP = 2,     // the clamp's store, the branch to the finish
  E_HEAD = 2,          // the frame and the factor
  E_HEIGHT_TEST = 8,   // the moved point kept, height_offset and its branch
  E_PLAIN = 12,        // local_pos := W + pos_step, the branch over the fall
  E_FALL = 18,         // x, z, the y step less 34, y, the comparison
  E_FALL_ON = 3,       // y stored, the branch over the landing
  E_LANDING = 5,       // y := height_offset, the y step and height_offset := 0
  R_FINISH_TEST = 6,   // mode_word against 0x80000080
  R_FINISH_JUMP = 2,   // the jump to the world pose after the rebuild
};
// The evaluations' link steps; the first one's columns a word longer.
constexpr link_words kFirstLink = link_estimates(38);
constexpr link_words kSecondLink = link_estimates(37);
constexpr int kEvalRest = E_HEAD + E_HEIGHT_TEST + E_PLAIN + E_FALL + E_FALL_ON + E_LANDING;
static_assert(R_REBUILD == gx::words(0x8003F4D4u, 0x8003F4E4u));
static_assert(R_STATUS == gx::words(0x8003F4E8u, 0x8003F4F0u));
static_assert(R_TRAIL_TEST + R_TRAIL_CLAMP + R_TRAIL_COMP + R_TRAIL_POINT == gx::words(0x8003F4F4u, 0x8003F5DCu));
constexpr int kSteps = gx::words(0x8003F5E0u, 0x8003FF58u);
static_assert(R_END_TEST + R_END + R_REBUILD + R_HOLD_TEST + R_HOLD + R_REBUILD + R_PEER_TEST + link_total(kFirstLink) +
                  kEvalRest + R_TWO_TEST + R_TWO + R_TWO_CLAMP + link_total(kSecondLink) + kEvalRest ==
              kSteps);
static_assert(R_FINISH_TEST + R_REBUILD + R_FINISH_JUMP == gx::words(0x8003FF5Cu, 0x8003FF8Cu));
constexpr int kTrailWords = R_TRAIL_CLAMP + R_TRAIL_COMP + R_TRAIL_POINT;
constexpr conv_words kLocalConvLayout =
    conv_estimates({.pq = 28, .way_on = 0, .pole_shared = 0, .yaw_shared = 0, .gy_shared = 0});
static_assert(conv_total(kLocalConvLayout) == gx::words(0x8003FF90u, 0x80040398u));

// The call sites of the steps 0x8003F5E0-0x8003FF58 and of the finish, where
// the words of the steps before them put them: the rebuilds after their
// three moves, each evaluation's link step after its head.
constexpr u32 at_words(u32 first, int n) { return first + 4u * u32(n); }
constexpr int kToEndRebuild = R_END_TEST + R_END;
constexpr int kToHoldRebuild = kToEndRebuild + R_REBUILD + R_HOLD_TEST + R_HOLD;
constexpr int kToFirstLink = kToHoldRebuild + R_REBUILD + R_PEER_TEST + E_HEAD;
constexpr int kToSecondLink =
    kToFirstLink + link_total(kFirstLink) + kEvalRest + R_TWO_TEST + R_TWO + R_TWO_CLAMP + E_HEAD;
constexpr u32 kEndRebuild = at_words(0x8003F5E0u, kToEndRebuild + R_REBUILD - 2);
constexpr u32 kHoldRebuild = at_words(0x8003F5E0u, kToHoldRebuild + R_REBUILD - 2);
constexpr u32 kFirstEval = link_site(at_words(0x8003F5E0u, kToFirstLink), kFirstLink);
constexpr u32 kSecondEval = link_site(at_words(0x8003F5E0u, kToSecondLink), kSecondLink);
constexpr u32 kFinishRebuild = at_words(0x8003FF5Cu, R_FINISH_TEST + R_REBUILD - 2);

// The local matrix of the local angles: three moves, the fourth argument in
// the jal's delay slot.
bool rebuild(u32 rec, u32 site) {
  return gx::call_args(kRotYXZ, site, R_REBUILD - 2, half(g::rd16(rec + OBJ_LOCAL_ANGLES)),
                       half(g::rd16(rec + OBJ_LOCAL_ANGLES + 2)), half(g::rd16(rec + OBJ_LOCAL_ANGLES + 4)),
                       rec + OBJ_LOCAL_MATRIX);  // local matrix of the angles
}

// One evaluation: frame f moves the local pose.
bool evaluate(u32 rec, u32 sp, s32 f, bool mirror, fs q, const link_at& at) {
  s32 p[3], w[3];
  for (u32 i = 0; i < 3; ++i) p[i] = g::rds32(rec + OBJ_LOCAL_POS + 4 * i);
  g::charge(E_HEAD);
  if (!link_step(rec, sp, f, mirror, q, p, rec + OBJ_LOCAL_MATRIX, w, at)) return false;
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + FR_LINK_POS + 4 * i, u32(w[i]));
  const u32 ps = rec + OBJ_POS_STEP;
  const s32 height = g::rds32(rec + OBJ_HEIGHT_OFFSET);
  g::charge(E_HEIGHT_TEST);
  if (height == 0) {
    for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_LOCAL_POS + 4 * i, u32(w[i]) + u32(s32(g::rds16(ps + 2 * i))));
    g::charge(E_PLAIN);
    gx::skips(E_FALL + E_FALL_ON + E_LANDING);
    return true;
  }
  gx::skips(E_PLAIN);
  // Falling: the y step grows by 34 per evaluation until the landing height.
  g::wr32(rec + OBJ_LOCAL_POS, u32(w[0]) + u32(s32(g::rds16(ps))));
  g::wr32(rec + OBJ_LOCAL_POS + 8, u32(w[2]) + u32(s32(g::rds16(ps + 4))));
  const u16 dy = u16(g::rd16(ps + 2) - 34);
  g::wr16(ps + 2, dy);
  const s32 y = s32(u32(w[1]) + u32(s32(s16(dy))));
  g::charge(E_FALL);
  if (height < y) {
    g::wr32(rec + OBJ_LOCAL_POS + 4, u32(y));
    g::charge(E_FALL_ON);
    gx::skips(E_LANDING);
    return true;
  }
  gx::skips(E_FALL_ON);
  g::wr32(rec + OBJ_LOCAL_POS + 4, u32(height));
  g::wr16(ps + 2, 0);
  g::wr32(rec + OBJ_HEIGHT_OFFSET, 0);
  g::charge(E_LANDING);
  return true;
}

// Trail mode: the pose of one trail point of the companion record.
void trail_pose(u32 rec) {
  g::pc(0x8003F504u);
  const s32 last = s32(g::rds16(rec + OBJ_FRAME_COUNT)) - 1;
  if (last < g::rds16(rec + OBJ_TRACK_FRAME)) g::wr16(rec + OBJ_TRACK_FRAME, u16(last));
  const s16 comp = g::rds16(rec + OBJ_COMPANION);
  g::charge(R_TRAIL_CLAMP + R_TRAIL_COMP);
  if (!object_pool::in_pool(comp)) {  // no companion: an index outside the pool
    gx::skips(R_TRAIL_POINT);
    return;
  }
  s32 k = g::rds16(rec + OBJ_TRACK_FRAME);
  if (k >= 21) k = 20;
  // A negative frame (no track open) has no trail point: point 0 is taken.
  if (k < 0) k = 0;
  const u32 b = pool_record(comp);
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_LOCAL_POS + 4 * i, g::rd32(trail_pos(b, k) + 4 * i));
  copy_halves(trail_angles(b, k), rec + OBJ_LOCAL_ANGLES, 3);
  g::charge(R_TRAIL_POINT);
}

}  // namespace

bool running_pass(u32 rec, u32 sp, bool from_start) {
  if (from_start) {
    g::pc(0x8003F4D4u);
    if (!rebuild(rec, 0x8003F4E0u)) return false;
  }
  g::pc(0x8003F4E8u);
  if (g::rds16(rec + OBJ_TRACK_STATE) == 0) g::wr16(rec + OBJ_FRAME_STATE, 0);
  g::charge(R_STATUS);
  g::pc(0x8003F4F4u);
  g::charge(R_TRAIL_TEST);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & TRACKF_TRAIL) {
    trail_pose(rec);
    gx::skips(kSteps);
  } else {
    gx::skips(kTrailWords);
    const bool mirror = (g::rd16(rec + OBJ_PART_CONTROL) & PARTC_MIRRORED) != 0;
    const s32 last = s32(g::rds16(rec + OBJ_FRAME_COUNT)) - 1;
    g::charge(R_END_TEST);
    // What each way to the finish leaves out of the steps after its test.
    constexpr int kAfterHold = R_PEER_TEST + link_total(kFirstLink) + kEvalRest + R_TWO_TEST + R_TWO + R_TWO_CLAMP +
                               link_total(kSecondLink) + kEvalRest;
    constexpr int kAfterEnd = R_HOLD_TEST + R_HOLD + R_REBUILD + kAfterHold;
    if (last < g::rds16(rec + OBJ_TRACK_FRAME)) {
      g::wr16(rec + OBJ_TRACK_FRAME, u16(last));
      g::charge(R_END);
      if (!rebuild(rec, kEndRebuild)) return false;
      gx::skips(kAfterEnd);
    } else {
      gx::skips(R_END + R_REBUILD);
      g::charge(R_HOLD_TEST);
      if ((g::rd16(rec + OBJ_PART_CONTROL) & PARTC_HOLD) && g::rds16(rec + OBJ_FRAME_STATE) != 1) {
        g::charge(R_HOLD);
        if (!rebuild(rec, kHoldRebuild)) return false;
        gx::skips(kAfterHold);
      } else {
        gx::skips(R_HOLD + R_REBUILD);
        g::charge(R_PEER_TEST);
        if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_LINK_FED) {
          gx::skips(kAfterHold - R_PEER_TEST);
        } else {
          if (!evaluate(rec, sp, g::rds16(rec + OBJ_TRACK_FRAME), mirror, g::rdf(kRunQ1),
                        {.site = kFirstEval, .words = kFirstLink}))
            return false;
          g::charge(R_TWO_TEST);
          if (g::rd16(rec + OBJ_PART_CONTROL) & PARTC_TWO_FRAMES) {
            const u16 f = u16(g::rd16(rec + OBJ_TRACK_FRAME) + 1);
            g::wr16(rec + OBJ_TRACK_FRAME, f);
            const s32 last2 = s32(g::rds16(rec + OBJ_FRAME_COUNT)) - 1;
            g::charge(R_TWO);
            if (last2 < s16(f)) {
              g::wr16(rec + OBJ_TRACK_FRAME, u16(last2));
              g::charge(R_TWO_CLAMP);
              gx::skips(link_total(kSecondLink) + kEvalRest);
            } else {
              gx::skips(R_TWO_CLAMP);
              if (!evaluate(rec, sp, s16(f), mirror, g::rdf(kRunQ2), {.site = kSecondEval, .words = kSecondLink}))
                return false;
            }
          } else {
            gx::skips(R_TWO + R_TWO_CLAMP + link_total(kSecondLink) + kEvalRest);
          }
        }
      }
    }
  }
  // The angles and the matrix made to agree.
  g::pc(0x8003FF5Cu);
  g::charge(R_FINISH_TEST);
  constexpr int kLocalConvWords = gx::words(0x8003FF90u, 0x80040398u);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & (OBJF_LINK_FED | TRACKF_TRAIL)) {
    if (!rebuild(rec, kFinishRebuild)) return false;
    g::charge(R_FINISH_JUMP);
    gx::skips(kLocalConvWords);
    return true;
  }
  gx::skips(R_REBUILD + R_FINISH_JUMP);
  const u32 la = rec + OBJ_LOCAL_ANGLES;
  conv_end end;
  return angles_yxz(rec + OBJ_LOCAL_MATRIX, la, la + 2, la + 4, conv_copy_at(kLocalConv, 0x8003FF90u, kLocalConvLayout),
                    end);
}

}  // namespace track_objects
