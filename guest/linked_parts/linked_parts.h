// Guest data of the linked object parts: a part hangs from a parent record,
// takes its pose from a key-framed track under the parent's pose and draws
// its model; some parts also draw a span model stretched between three
// published points, or turn toward a target before drawing. The record
// fields, globals and literals they use, the routines of other parts of the
// program they call, and the steps that several part routines share.
#pragma once
#include <array>

#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"
#include "guest/sine_table/sine_table.h"
#include "guest/player_record.h"

namespace linked_parts {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

// ---- object pool ------------------------------------------------------------------------------
using object_pool::kPool;
using object_pool::kRecordSize;
inline u32 pool_record(s32 index) { return object_pool::record(index); }

// The owner's OBJ_DRAW_FLAGS: DRAWF_NO_PART_DRAW leaves out the span model.

// Player records.
using player_record::kRecords;
using player_record::kRecord1;
using player_record::PR_FLAGS;
using player_record::PR_POOL_INDEX;

// ---- globals and guest data -------------------------------------------------------------------
using prog::kPointSlot1;  // three s32 each
using prog::kPointSlot3;
using prog::kPointSlot2;
using prog::kRestMatrix;  // nine s16
using prog::kSineTable;   // Q14 sine table, uncached alias

// Scale literals of the pose.
constexpr u32 kScaleGSpan = 0x802C02D4u;
constexpr u32 kScalePointA = 0x802C02E8u;
constexpr u32 kScaleRestSpan = 0x802C02ECu;
// Span literals: threshold, stretch numerator, direction scale, diagonal.
struct span_literals {
  u32 limit, stretch, unit, diagonal;
};
constexpr span_literals kSpanG = {0x802C02D8u, 0x802C02DCu, 0x802C02E0u, 0x802C02E4u};
constexpr span_literals kSpanRest = {0x802C02F0u, 0x802C02F4u, 0x802C02F8u, 0x802C02FCu};
constexpr span_literals kSpanAnchors = {0x802C0300u, 0x802C0304u, 0x802C0308u, 0x802C030Cu};
// The turn toward a direction: weight limit, blend base, row lengths.
constexpr u32 kTurnLimit = 0x802C0310u, kTurnBase = 0x802C0314u;
constexpr u32 kTurnRow2 = 0x802C0318u, kTurnRow1 = 0x802C031Cu;
// The aim literals of the two aimed parts (sixteen singles each, same order).
constexpr u32 kAimLiterals = 0x802C0320u;
constexpr u32 kAimLiterals3 = 0x802C0360u;
enum : u32 {
  AIM_POS = 0x00,
  AIM_T_SETUP = 0x04,
  AIM_T_NEW = 0x08,
  AIM_T_STEP = 0x0C,
  AIM_T_MAX = 0x10,
  AIM_T_BASE = 0x14,
  AIM_INV = 0x18,
  AIM_COS = 0x1C,
  AIM_DIR = 0x20,
  AIM_COS_MIN = 0x24,
  AIM_PERP = 0x28,
  AIM_PERP_INV = 0x2C,
  AIM_TURN = 0x30,
  AIM_W_UP = 0x34,
  AIM_W_MAX = 0x38,
  AIM_W_DOWN = 0x3C,
};

// ---- routines of this topic -------------------------------------------------------------------
constexpr u32 kSpanPart = 0x8004D12Cu;
constexpr u32 kPointAPart = 0x8004DCB0u;
constexpr u32 kRestSpanPart = 0x8004E3F0u;
constexpr u32 kAnchorSpan = 0x8004F074u;
using prog::kTurnToward;
using prog::kAimedPart;
constexpr u32 kAimedPart3 = 0x80050C14u;
using prog::kPlaneAngle;

// ---- routines of other parts of the program ---------------------------------------------------
using prog::kTrackOpen;
using prog::kTrackEval;
using prog::kModelPacket;       // (model, &position words, &Q14 matrix)
using prog::kModelPacketAlt;    // the same, second packet form
using prog::kModelPacketThird;  // (model, &position, &matrix, value), stack: word
using prog::kFindObject;
using prog::kArctan;  // f12 = y, f14 = x: f0 = angle

// ---- shared steps -----------------------------------------------------------------------------
inline u32 half(u16 v) { return u32(s32(s16(v))); }  // a halfword sign-extended to a register
using sine_table::sine;
using sine_table::cosine;
inline s32 sra14(u32 v) { return s32(v) >> 14; }
// Length of a sum of squares: 0.0 for a negative sum (a NaN is rooted).
inline fr guarded_root(fs sum) {
  g::charge(4);
  if (g::lt(sum, fs::of_bits(0))) return g::fr(fs::of_bits(0));
  return fs::sqrt(sum);
}

// How one member of the linked part family poses and draws.
struct member {
  u32 start;  // the routine's first address (its steps' pcs are placed from it)
  u32 frame;  // stack frame size
  u32 ra_slot, s2_slot, s1_slot, s0_slot;
  u32 count_slot;                       // frame-count halfword of the track open
  bool rest;                            // the rest-pose form
  bool aim;                             // the aim members (set-up flag cleared on reopen)
  u32 scale;                            // scale literal of the world position
  u32 open_site, eval_site, draw_site;  // the calls' addresses
  bool third = false;                   // the third draw form (owner +0x122 bit 0x1000)
  const gx::layout* pose = nullptr;     // its pose's steps laid out (pose_lay_out)
};

// The words of the pose's steps. The split between the steps is an
// estimate: the links 12, the flag merge 12, the mode's test 4, the reset
// 26, the track's opening 13 (the aim members' set-up test 4 and its store
// 1 after it), the rest-pose gates 4, 2 and 3 and the rest pose 34, the
// evaluation 8, the mirror's test 4 and its negations 9, the world position
// 96, the local rotation 58 and the world orientation 90.
namespace pose_estimates {
enum : int {
  kLinks = 12,
  kFlags = 12,
  kModeTest = 4,
  kReset = 26,
  kOpen = 13,
  kAimTest = 4,
  kAimStore = 1,
  kGateKeep = 4,
  kGateNegative = 2,
  kGateModel = 3,
  kRestPose = 34,
  kEval = 8,
  kMirrorTest = 4,
  kNegations = 9,
  kPosition = 6 + 3 * 30,
  kRotation = 58,
  kOrientation = 90,
};
}  // namespace pose_estimates
// The pose's steps in their order; a step the member does not have (the
// rest-pose gates and the rest pose of the forms without it) holds no words.
constexpr std::array<gx::step, 13> pose_steps(bool rest, bool aim) {
  using namespace pose_estimates;
  return {{
      {.name = "links", .words = kLinks},
      {.name = "flags", .words = kFlags},
      {.name = "mode", .words = kModeTest},
      {.name = "reset", .words = kReset},
      {.name = "open", .words = kOpen + (aim ? kAimTest + kAimStore : 0)},
      {.name = "gate", .words = rest ? kGateKeep + kGateNegative + kGateModel : 0},
      {.name = "rest", .words = rest ? kRestPose : 0},
      {.name = "eval", .words = kEval},
      {.name = "mirror", .words = kMirrorTest},
      {.name = "negations", .words = kNegations},
      {.name = "position", .words = kPosition},
      {.name = "rotation", .words = kRotation},
      {.name = "orient", .words = kOrientation},
  }};
}
// The frame's own words before the pose: the three kept registers and the
// part's register.
constexpr int kPosePrologue = 6;
// The pose of the member whose routine starts at `start`, laid out from the
// prologue's end: its steps and the words of the member's range that no
// step names (`extra`, an estimate), shared out over the pose's steps.
consteval gx::layout pose_lay_out(u32 start, bool rest, bool aim, int extra) {
  const std::array<gx::step, 13> steps = pose_steps(rest, aim);
  int named = 0;
  for (const gx::step& s : steps) named += s.words;
  const u32 first = start + 4u * u32(kPosePrologue);
  return gx::lay_out({.first = first, .last = first + 4u * u32(named + extra - 1)}, steps);
}
// Where the pose laid out in L puts the track's open and evaluation calls
// (each jal pair the last two words of its step's own estimate, the aim
// members' set-up test after the open's), and the first word after the pose.
template <const gx::layout& L>
inline constexpr u32 kPoseOpenSite = gx::laid<L>::site("open", pose_estimates::kOpen - 2);
template <const gx::layout& L>
inline constexpr u32 kPoseEvalSite = gx::laid<L>::site("eval", pose_estimates::kEval - 2);
template <const gx::layout& L>
inline constexpr u32 kPoseEnd = gx::laid<L>::end("orient");

// Outcome of the pose steps.
enum pose_result : int {
  POSE_UNWIND = 0,  // an unwind passes: return at once
  POSE_DONE = 1,    // stopped (flags, reset pose, rest pose): restore and return
  POSE_ON = 2,      // posed: the member's stage and the draw follow
};

// Links and flag merge, pose mode, rest-pose gates, evaluation, mirror,
// world position and world orientation of the part in s0 (owner in s1,
// parent in s2), with the member's frame at `sp`.
pose_result pose(const member& m, u32 sp);
// The words of the whole draw, and its words up to its call's jal (the
// third form's call follows that call).
int draw_words(const member& m);
int draw_words_to_call(const member& m);
// The draw gate, model choice and draw of the part with `orient` (the
// drawn orientation); false while an unwind passes. *drawn tells whether
// the draw call was made.
bool draw_part(const member& m, u32 orient, bool* drawn);
// The published point: x and z from the part's position, y from the owner.
void publish(u32 point, u32 part, u32 owner);
constexpr int kPublishWords = 12;
// Restores s0-s2 and ra, pops the frame and returns.
void finish(const member& m, const gx::frame& fr);

// Where the span stage keeps its locals in the frame.
struct span_frame {
  u32 centre, span_a, span_g, span_b, stretch;
};
// The sites of the span stage's two draw calls: unstretched, stretched.
struct span_sites {
  u32 plain, stretched;
};
// The span stage from the centroid on: the model `model` drawn at the
// centroid of A, B and G with the orientation at `base`, stretched along the
// longest centroid-to-point span; the draw calls at `sites`. False while an
// unwind passes.
bool span_stage(u32 sp, const span_frame& lay, const span_literals& lit, s32 model, u32 base, const span_sites& sites);
// The words of the whole span stage, its exclusive steps included.
int span_words();
// The sites where the span stage's estimates put its draws, the stage
// starting at `at`.
span_sites span_sites_from(u32 at);

}  // namespace linked_parts
