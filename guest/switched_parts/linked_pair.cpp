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
  g::pc(k.setup + 0x10);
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
// as it comes.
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
                                              .pole = 6,
                                              .upright = 8,
                                              .general = 6,
                                              .arctan = 2,
                                              .x_args = 12,
                                              .projections = 60,
                                              .w_length = 20,
                                              .y_args = 8,
                                              .tail = 0,
                                              .conv = 10,
                                              .length_exit = 0,
                                              .upright_test = 0}};
  return pose_maths::row_one_angles(s);
}

void leave(const gx::frame& fr, u32 frame_start) {
  g::pc(frame_start + 0xDAC);
  for (int r = g::S6; r >= g::S0; --r) fr.restore(r, 0x68 + 4 * u32(r - g::S0));
  g::f(22, g::rdf(fr.sp() + 0x8C));
  g::f(20, g::rdf(fr.sp() + 0x88));
  g::charge(12);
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
  }
  g::charge(4);
  if ((g::rd32(kPartCommandWord) & k.drive) == 0) {
    // P2: the parent search.
    g::pc(0x800D81A0u + off);
    // The root L and, for a part root, its owner M: an index outside the
    // pool names no record (L: no kind, the parent -3 as for a root of
    // another kind; M: no next index, the walk finds none).
    const s32 l = g::rds16(rec + PART_OWNER);
    const u32 root = kPool + kRecordSize * u32(l);
    const s32 kind = object_pool::in_pool(l) ? g::rds16(root + REC_KIND) : 0;
    s32 r = -3;
    g::charge(10);
    if (kind == 1 || kind == 2) {
      const s32 m = kind == 1 ? 0 : g::rds16(root + PART_OWNER);
      const s32 i = kind == 1                 ? object_pool::next_index(root)
                    : object_pool::in_pool(m) ? object_pool::next_index(kPool + kRecordSize * u32(m))
                                              : object_pool::kNone;
      g::charge(6);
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
      r = object_pool::walk_part_chain(i, 2, kWalk);
      g::charge(6);
    }
    g::wr16(rec + PART_PARENT, u16(r));
    // P3: own orientation against the parent's.
    g::pc(0x800D82B4u + off);
    const u32 par = kPool + kRecordSize * u32(s32(s16(u16(r))));
    g::r(g::S5, par + PART_POS);
    static constexpr u32 kTransposed[9] = {0, 6, 12, 2, 8, 14, 4, 10, 16};
    for (u32 n = 0; n < 9; ++n) g::wr16(sp + 0x20 + 2 * n, g::rd16(par + PART_MATRIX + kTransposed[n]));
    g::charge(30);
    if (!gx::call3(prog::kMatrixProduct, 0x800D833Cu + off, sp + 0x20, rec + PART_MATRIX, rec + SWITCHED_RELATIVE))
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
    g::charge(14);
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
    if (!gx::call3(kSwingingPart, 0x800D88F0u + off, u32(k.dir), 1, rec)) return;  // the part step
    return leave(fr, k.frame);
  }

  // Drive path. P1's swing values, then P7: flags and pose mode.
  g::wr16(rec + SWINGING_PART_REST, k.rest);
  g::wr16(rec + SWINGING_PART_RATE, 0x80);
  g::wr16(rec + SWINGING_PART_SPEED, 0x10);
  g::wr16(rec + SWINGING_PART_DRIVE, 0x1E);
  g::wr32(rec + SWINGING_PART_STATE, 2);
  g::pc(0x800D8900u + off);
  u32 root, par;
  if (!object_pool::part_links(rec, &root, &par)) return leave(fr, k.frame);  // hangs on nothing: left alone
  g::r(g::S2, root);
  g::r(g::S0, par);
  const u16 flags = object_pool::merge_part_flags(
      rec, root, par, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(36);
  if (flags & RECF_RELEASE) return leave(fr, k.frame);
  const s32 mode = g::rds16(root + OBJ_FRAME_STATE);
  g::charge(3);
  if (mode == 0) {
    rest_pose(rec, 20);
    return leave(fr, k.frame);
  }
  // P8: the track.
  if (mode == 1) {
    if (!open_track(rec, root, sp + 0x38, 0x800D8A00u + off, 8)) return;
    g::pc(0x800D8A08u + off);
  }
  g::charge(3);
  if (g::rds16(rec + PART_TRACK_STATE) == 0) return leave(fr, k.frame);
  g::charge(3);
  if (g::rds16(rec + PART_MODEL) < kFirstDrawnModel) return leave(fr, k.frame);
  if (!gx::call4(kTrackEval, 0x800D8A28u + off, u32(s32(g::rds16(root + OBJ_TRACK_FRAME))), rec + PART_TRACK_STATE,
                 rec + PART_OFFSET, rec + PART_ANGLES))
    return;  // the track at the root's frame
  g::pc(0x800D8A30u + off);
  mirror_track_values(rec, root, {.test = 3, .negations = 10});
  const bool on_root = root == par;
  const u32 bp = on_root ? root + OBJ_WORLD_POS : par + PART_POS;
  const u32 bm = on_root ? root + OBJ_WORLD_MATRIX : par + PART_MATRIX;
  g::r(g::V1, bp);
  g::r(g::T5, bm);
  g::r(g::T7, rec + PART_POS);
  g::charge(8);
  // P9, P10: the world pose on the base frame.
  g::pc(0x800D8A80u + off);
  compose_position(rec, bm, bp, k.lit + LIT_DRIVE);
  g::pc(0x800D8BF8u + off);
  compose_orientation(rec, bm, PART_MATRIX, pose_maths::ROTATION_MADD);
  // P11: the draw.
  g::pc(0x800D8E78u + off);
  const u32 model = u32(s32(g::rds16(rec + PART_MODEL)));
  g::charge(4);
  if (g::rd16(root + OBJ_DRAW_FLAGS) & 0x200) {
    if (!gx::call3(kModelPacketAlt, 0x800D8E90u + off, model, rec + PART_POS, rec + PART_MATRIX)) return;
  } else {
    if (!gx::call3(kModelPacket, 0x800D8EA8u + off, model, rec + PART_POS, rec + PART_MATRIX)) return;
  }
  leave(fr, k.frame);
}

}  // namespace

GUEST_ROUTINE(800D8050, 800D8100) { setup(kPairA); }
GUEST_ROUTINE(800D8104, 800D8EE0) { per_frame(kPairA); }
GUEST_ROUTINE(800D8EE4, 800D8F98) { setup(kPairB); }
GUEST_ROUTINE(800D8F9C, 800D9D78) { per_frame(kPairB); }
