// The two switched part pairs: a part waits attached to its parent (the
// set-up routine runs only the swinging part step) until its state-word field
// arms it; then it follows its key-framed track on its base frame until the
// field returns to 0, when it captures its pose relative to its parent and
// goes back to waiting.
#include <initializer_list>

#include "guest/object_parts/object_parts.h"
#include "guest/switched_parts/switched_parts.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/pose_maths/row_one_angles.h"
#include "guest/object_pool/part_flags.h"
#include "guest/object_pool/part_search.h"

using namespace switched_parts;
using namespace object_parts;

namespace {

// What tells the two pairs apart.
struct pair_kind {
  u32 setup, frame;           // the routines (pcs of the per-frame steps are placed from `frame`)
  int shift;                  // the field's position in the state word
  u32 keep, one;              // first-call write: word AND keep OR one
  u32 drive;                  // drive while word AND drive
  u16 rest;                   // the swing's rest angle written on the drive path
  s32 dir;                    // the swinging part's direction
  u32 lit;                    // the literal block
  u32 frame_site, part_site;  // the set-up routine's two calls
  int test_words;             // the set-up's frame and field test, to its branch's delay slot
};
constexpr pair_kind kPairA = {kSetupA, kFrameA, 30,         0x3FFFFFFFu, 0x40000000u, 0xC0000000u,
                              0x00B6,  -1,      kLiteralsA, 0x800D80D8u, 0x800D80ECu, 8};
// The second set-up routine's test has one word more (the andi at 0x800D8EF8).
constexpr pair_kind kPairB = {kSetupB, kFrameB, 28,         0xCFFFFFFFu, 0x10000000u, 0x30000000u,
                              0xFF4A,  1,       kLiteralsB, 0x800D8F70u, 0x800D8F84u, 9};

// The set-up routine's words (45, the second's 46): the frame and the field
// test to its branch's delay slot (k.test_words), the initialisation up to
// the call of the per-frame routine with its jal pair and the branch to the
// epilogue (30 words, to the part call's a0 move at part_site - 4), the part
// call (the a0 move and its jal pair, a1 := 1 in the slot) and the epilogue
// (4 words). Where the test's branch stands (right after the sltiu) is an
// estimate, and so the split between the test and the initialisation.
void setup(const pair_kind& k) {
  constexpr int kInitWords = 30, kPartCallWords = 3;
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::A2, rec);
  const u32 field = (g::rd32(kPartCommandWord) >> k.shift) & 3u;
  g::charge(k.test_words);  // the frame, the word's load and test, the branch pair
  if (field < 2) {
    gx::skips(kInitWords);
    g::pc(k.part_site - 4);
    g::r(g::A0, u32(k.dir));
    g::r(g::A1, 1);
    g::charge(1);
    if (!g::call(kSwingingPart, k.part_site)) return;  // the part step
  } else {
    g::wr16(rec + SWITCHED_FIRST_CALL, 0);
    // A root index outside the pool names no record: no kind, the part's
    // parent -3 as for a root of another kind.
    const s32 l = g::rds16(rec + PART_OWNER);
    const u32 root = kPool + kRecordSize * u32(l);
    const s32 kind = object_pool::in_pool(l) ? g::rds16(root + REC_KIND) : 0;
    s32 q = -3;
    if (kind == 1)
      q = l;
    else if (kind == 2)
      q = g::rds16(root + PART_OWNER);
    g::wr16(rec + PART_PARENT, u16(q));
    g::wr32(rec + REC_HANDLER, k.frame);
    g::charge(kInitWords - 4);
    g::r(g::A0, rec);                             // in the jal's delay slot
    if (!g::call(k.frame, k.frame_site)) return;  // the per-frame routine at once
    g::charge(2);                                 // the branch to the epilogue
    gx::skips(kPartCallWords);
  }
  g::pc(k.part_site + 8);
  g::charge(2);
  fr.pop();
  g::ret();
}

// P4: the relative orientation turned into the three angles, each stored
// as it comes. The words between the five call sites hold: 20 before the
// pole's call (the entry's tests, the pole's x and the moves); 35 after it
// (its conversion, its jump to P5, the upright test, the upright's x and
// moves); 29 after the upright's call (its conversion, z's 0 and jump, the
// general way's start); 41 after z's (its conversion, the root of h and x's
// moves); 101 after x's (its conversion, the projections, the lengths and
// y's moves); 19 after y's (its conversion and the way to P5). The split of
// each stretch between its steps is an estimate: a conversion 10 words on
// its plain side and 2 more on the split's.
bool relative_angles(const pair_kind& k, u32 rec) {
  const u32 off = k.frame - kFrameA;
  const pose_maths::row_one_step s{.matrix = rec + SWITCHED_RELATIVE,
                                   .angles = rec + PART_ANGLES,
                                   .conv = k.lit + LIT_CASE1,
                                   .pole_site = 0x800D83A8u + off,
                                   .upright_site = 0x800D843Cu + off,
                                   .z_site = 0x800D84B8u + off,
                                   .x_site = 0x800D8564u + off,
                                   .y_site = 0x800D8700u + off,
                                   .no_z = false,
                                   .store_at_end = false,
                                   .keeps_projections = false,
                                   .entry_pc = 0x800D8358u + off,
                                   .pc_after_calls = true,
                                   .rereads = false,
                                   .lengths = pose_maths::kRootsGuardedLengthsTested,
                                   .charge = {.entry = 8,
                                              .pole = 10,
                                              .upright = 14,
                                              .general = 12,
                                              .arctan = 2,
                                              .x_args = 27,
                                              .projections = 60,
                                              .w_length = 20,
                                              .y_args = 7,
                                              .tail = 0,
                                              .conv = 10,
                                              .length_exit = 0,
                                              .upright_test = 5,
                                              .conv_high = 2,
                                              .pole_tail = 2,
                                              .upright_tail = 3,
                                              .general_tail = 7}};
  return pose_maths::row_one_angles(s);
}

// The phases' words, from their addresses: P2 0x800D81A0-0x800D82B0, P3
// 0x800D82B4-0x800D8354, P4 0x800D8358-0x800D8750, P5 0x800D8754-0x800D88FC,
// P7 0x800D8900-0x800D89DC, P8 0x800D89E0-0x800D8A7C, P9 0x800D8A80-
// 0x800D8BF4, P10 0x800D8BF8-0x800D8E74, P11 0x800D8E78-0x800D8EAC; P1's
// drive side, its last 14 of 27 words (the swing values and the jump to
// P7), is an estimate.
constexpr int kP2 = 69, kP3 = 41, kP4 = 255, kP5 = 107, kP7 = 56, kP8 = 40, kP9 = 94, kP10 = 160, kP11 = 14;
constexpr int kDriveSide = 14;
constexpr int kCaptureWords = kP2 + kP3 + kP4 + kP5;
constexpr int kAfterP7 = kP8 + kP9 + kP10 + kP11;

// P12: ten reloads, the frame's release and the return (13 words).
void leave(const gx::frame& fr, u32 frame_start) {
  g::pc(frame_start + 0xDAC);
  for (int r = g::S6; r >= g::S0; --r) fr.restore(r, 0x68 + 4 * u32(r - g::S0));
  g::f(22, g::rdf(fr.sp() + 0x8C));
  g::f(20, g::rdf(fr.sp() + 0x88));
  g::charge(13 - 2);
  fr.pop();
  g::ret();
}

void per_frame(const pair_kind& k) {
  const u32 off = k.frame - kFrameA;
  gx::frame fr(144, 0x84);
  for (int r = g::S6; r >= g::S0; --r) fr.keep(r, 0x68 + 4 * u32(r - g::S0));
  g::wrf(fr.sp() + 0x8C, g::f(22));
  g::wrf(fr.sp() + 0x88, g::f(20));
  const u32 sp = fr.sp();
  const u32 rec = g::r(g::A0);
  g::r(g::S1, rec);
  g::charge(12);

  // P1: the state-word handshake.
  g::pc(0x800D8134u + off);
  g::charge(3);
  if (g::rds16(rec + SWITCHED_FIRST_CALL) == 0) {
    g::wr32(kPartCommandWord, (g::rd32(kPartCommandWord) & k.keep) | k.one);
    g::charge(6);
  } else {
    gx::skips(6);  // the acknowledgement
  }
  g::charge(4);
  if ((g::rd32(kPartCommandWord) & k.drive) == 0) {
    gx::skips(kDriveSide + kP7 + kAfterP7);  // the drive path
    // P2: the parent search.
    g::pc(0x800D81A0u + off);
    // The root L and, for a part root, its owner M: an index outside the
    // pool names no record (L: no kind, the parent -3 as for a root of
    // another kind; M: no next index, the walk finds none).
    const s32 l = g::rds16(rec + PART_OWNER);
    const u32 root = kPool + kRecordSize * u32(l);
    const s32 kind = object_pool::in_pool(l) ? g::rds16(root + REC_KIND) : 0;
    s32 r = -3;
    // The split of P2's 69 words is an estimate: the head 10, the other
    // kinds' answer 3, the first index 2 (a root) or 6 (a part root), the
    // walk's pass, 6 after it, and what is left at the store.
    // The part numbered 2 along the chain; an index past the pool ends the
    // walk as the end of the list does.
    static constexpr object_pool::part_walk kWalk{.pass_pc = 0,
                                                  .pass = 0,
                                                  .pass_loop = 0,
                                                  .in_pool = 0,
                                                  .in_pool_loop = 0,
                                                  .kind = 0,
                                                  .not_object = 0,
                                                  .wrong = 0,
                                                  .part = 0,
                                                  .next_loop = 16,
                                                  .none = -2,
                                                  .wrong_kind = -3};
    constexpr int kHead = 10, kOther = 3, kRootFirst = 2, kPartFirst = 6, kAfterWalk = 6;
    const int walk_words = object_pool::walk_words(kWalk);
    g::charge(kHead);
    if (kind == 1 || kind == 2) {
      const s32 m = kind == 1 ? 0 : g::rds16(root + PART_OWNER);
      const s32 i = kind == 1                 ? object_pool::next_index(root)
                    : object_pool::in_pool(m) ? object_pool::next_index(kPool + kRecordSize * u32(m))
                                              : object_pool::kNone;
      g::charge(kind == 1 ? kRootFirst : kPartFirst);
      gx::skips(kOther + (kind == 1 ? kPartFirst : kRootFirst));  // the other kinds' answer, the other first index
      r = object_pool::walk_part_chain(i, 2, kWalk);
      g::charge(kAfterWalk);
    } else {
      g::charge(kOther);
      gx::skips(kRootFirst + kPartFirst + walk_words + kAfterWalk);  // no walk
    }
    g::wr16(rec + PART_PARENT, u16(r));
    g::charge(kP2 - kHead - kOther - kRootFirst - kPartFirst - walk_words - kAfterWalk);
    // P3: own orientation against the parent's.
    g::pc(0x800D82B4u + off);
    const u32 par = kPool + kRecordSize * u32(s32(s16(u16(r))));
    g::r(g::S5, par + PART_POS);
    static constexpr u32 kTransposed[9] = {0, 6, 12, 2, 8, 14, 4, 10, 16};
    for (u32 n = 0; n < 9; ++n) g::wr16(sp + 0x20 + 2 * n, g::rd16(par + PART_MATRIX + kTransposed[n]));
    // 34 words up to the product's jal, a2 set in its delay slot.
    g::charge(34 - 2);
    if (!gx::call3_in_slot(prog::kMatrixProduct, 0x800D833Cu + off, sp + 0x20, rec + PART_MATRIX,
                           rec + SWITCHED_RELATIVE))
      return;
    g::pc(0x800D8344u + off);
    g::r(g::S3, rec + PART_ANGLES);
    g::r(g::S6, rec + PART_ANGLES + 2);
    g::r(g::S4, rec + PART_ANGLES + 4);
    g::r(g::S2, rec + SWITCHED_RELATIVE);
    g::r(g::S0, rec + SWITCHED_RELATIVE + 6);
    g::charge(5);
    // P4: the relative angles.
    if (!relative_angles(k, rec)) return;
    // P5: the relative position, and back to waiting.
    g::pc(0x800D8754u + off);
    const u32 ppos = g::r(g::S5);
    for (u32 j = 0; j < 3; ++j) g::wr32(sp + 0x10 + 4 * j, g::rd32(rec + PART_POS + 4 * j) - g::rd32(ppos + 4 * j));
    const fs kk = g::rdf(k.lit + LIT_CAPTURE);
    // P5's words up to the part call's jal are 103: the split between its
    // head (25), the three axes (24 each), the hand-back (4) and the call's
    // two moves is an estimate; a2 is set in the jal's delay slot, and the
    // jump to P12 follows the call.
    g::charge(25);
    for (u32 j = 0; j < 3; ++j) {
      const fs a = fs::cvt(g::rds16(sp + 0x20 + 2 * j)) * kk;
      const fs b = fs::cvt(g::rds16(sp + 0x26 + 2 * j)) * kk;
      const fs c = fs::cvt(g::rds16(sp + 0x2C + 2 * j)) * kk;
      const fs s0 = fs::cvt(g::rds32(sp + 0x10)) * a;
      const fs s1 = fs::cvt(g::rds32(sp + 0x14)) * b;
      const fs s01 = s0 + s1;
      const fs s2 = fs::cvt(g::rds32(sp + 0x18)) * c;
      g::wr32(rec + PART_OFFSET + 4 * j, u32(fs::trunc(s01 + s2)));
      g::charge(24);
    }
    g::wr32(rec + REC_HANDLER, k.setup);
    g::charge(4);
    if (!gx::call3_in_slot(kSwingingPart, 0x800D88F0u + off, u32(k.dir), 1, rec)) return;  // the part step
    g::charge(2);
    return leave(fr, k.frame);
  }
  gx::skips(kCaptureWords);  // the capture path

  // Drive path. P1's swing values, then P7: flags and pose mode. P7's
  // split is an estimate: the merge 33, the mode's test 3, the reset 20
  // with its jump to P12.
  g::wr16(rec + SWINGING_PART_REST, k.rest);
  g::wr16(rec + SWINGING_PART_RATE, 0x80);
  g::wr16(rec + SWINGING_PART_SPEED, 0x10);
  g::wr16(rec + SWINGING_PART_DRIVE, 0x1E);
  g::wr32(rec + SWINGING_PART_STATE, 2);
  g::charge(kDriveSide);
  g::pc(0x800D8900u + off);
  constexpr int kMerge = 33, kModeTest = 3, kReset = 20;
  u32 root, par;
  if (!object_pool::part_links(rec, &root, &par)) {
    gx::skips(kP7 + kAfterP7);  // hangs on nothing: left alone
    return leave(fr, k.frame);
  }
  g::r(g::S2, root);
  g::r(g::S0, par);
  const u16 flags = object_pool::merge_part_flags(
      rec, root, par, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(kMerge);
  if (flags & RECF_RELEASE) {
    gx::skips(kP7 - kMerge + kAfterP7);  // released: the mode and every step after it
    return leave(fr, k.frame);
  }
  const s32 mode = g::rds16(root + OBJ_FRAME_STATE);
  g::charge(kModeTest);
  if (mode == 0) {
    rest_pose(rec, kReset);
    gx::skips(kAfterP7);  // the track, the pose and the draw
    return leave(fr, k.frame);
  }
  gx::skips(kReset);  // the reset
  // P8: the track. Its split is an estimate: the test of mode 1 (2), the
  // open's choice and moves (6) before its jal at 0x800D8A00; the two tests
  // (3 each) and the evaluation's two moves before its jal at 0x800D8A28
  // (the others shared or in the delay slot); the mirror (3 and 10) and the
  // base choice (7) up to P9.
  constexpr int kOpen = 6 + 2, kTest = 3;
  const int after_tests = 2 + 2 + 3 + 10 + 7 + kP9 + kP10 + kP11;
  g::charge(2);
  if (mode == 1) {
    if (!open_track(rec, root, sp + 0x38, 0x800D8A00u + off, 2)) return;
    g::pc(0x800D8A08u + off);
  } else {
    gx::skips(kOpen);  // the open
  }
  g::charge(kTest);
  if (g::rds16(rec + PART_TRACK_STATE) == 0) {
    gx::skips(kTest + after_tests);  // no track: the model test and every step after it
    return leave(fr, k.frame);
  }
  g::charge(kTest);
  if (g::rds16(rec + PART_MODEL) < kFirstDrawnModel) {
    gx::skips(after_tests);  // no model: every step after the tests
    return leave(fr, k.frame);
  }
  g::r(g::A0, u32(s32(g::rds16(root + OBJ_TRACK_FRAME))));
  g::r(g::A1, rec + PART_TRACK_STATE);
  g::r(g::A2, rec + PART_OFFSET);
  g::r(g::A3, rec + PART_ANGLES);
  g::charge(2);
  if (!g::call(kTrackEval, 0x800D8A28u + off)) return;  // the track at the root's frame
  g::pc(0x800D8A30u + off);
  mirror_track_values(rec, root, {.test = 3, .negations = 10});
  const bool on_root = root == par;
  const u32 bp = on_root ? root + OBJ_WORLD_POS : par + PART_POS;
  const u32 bm = on_root ? root + OBJ_WORLD_MATRIX : par + PART_MATRIX;
  g::r(g::V1, bp);
  g::r(g::T5, bm);
  g::r(g::T7, rec + PART_POS);
  g::charge(7);
  // P9, P10: the world pose on the base frame; P9's three axes charge 90 of
  // its 94 words, the scale's load and the moves around them the other 4
  // (an estimate).
  g::pc(0x800D8A80u + off);
  compose_position(rec, bm, bp, k.lit + LIT_DRIVE);
  g::charge(kP9 - 90);
  g::pc(0x800D8BF8u + off);
  compose_orientation(rec, bm, PART_MATRIX, pose_maths::ROTATION_MADD);
  // P11: the draw. Its split is an estimate: the model and the builder's
  // test 4, the second builder's two moves, jal pair and jump to P12 6, the
  // first builder's two moves and jal pair 4 (each call's third move in its
  // delay slot).
  g::pc(0x800D8E78u + off);
  const u32 model = u32(s32(g::rds16(rec + PART_MODEL)));
  g::charge(4);
  if (g::rd16(root + OBJ_DRAW_FLAGS) & 0x200) {
    if (!gx::call3_in_slot(kModelPacketAlt, 0x800D8E90u + off, model, rec + PART_POS, rec + PART_MATRIX)) return;
    g::charge(2);
    gx::skips(4);  // the first builder
  } else {
    if (!gx::call3_in_slot(kModelPacket, 0x800D8EA8u + off, model, rec + PART_POS, rec + PART_MATRIX)) return;
    gx::skips(6);  // the second builder
  }
  leave(fr, k.frame);
}

}  // namespace

GUEST_ROUTINE(800D8050, 800D8100) { setup(kPairA); }
GUEST_ROUTINE(800D8104, 800D8EE0) { per_frame(kPairA); }
GUEST_ROUTINE(800D8EE4, 800D8F98) { setup(kPairB); }
GUEST_ROUTINE(800D8F9C, 800D9D78) { per_frame(kPairB); }
