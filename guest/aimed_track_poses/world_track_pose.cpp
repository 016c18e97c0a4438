// A player's view pose straight from a key-framed track, its angles eased
// from a start frame on toward an aim (aim tables B) steered at a target
// object in world coordinates; and the set-up of a slot of those tables
// from the track's last frame before the track plays.
#include "guest/aimed_track_poses/aimed_track_poses.h"

using namespace aimed_track_poses;

namespace {

// The split of the track pose's 343 words between its steps is an
// estimate: each step's own words, and its share of the range's words that
// no step names (122 of them, in proportion to the step's own words, over
// the aimed pose's steps), written `own + share`, stand with the step.
// Its steps in their order, and the words from the entry to each place,
// laid out from them:
// - the frame's stores, the stack arguments and the start frame's tests
//   12; the plain evaluation's four moves and the call's pair, 6;
constexpr int kEntryWords = 12, kPlainEval = 6;
constexpr int kPlainSiteAt = kEntryWords + kPlainEval - 2, kPoseAt = kEntryWords + kPlainEval;
// - the aimed pose's set-up 10 + 6; the target's tests with their shares;
//   the aim's direction 12 + 8, its sum and arctangents; the steering's
//   damping, pull and move, the evaluation 6 + 4 (the share, the four
//   moves, the call's pair) and the easing's test and body, each with its
//   share;
constexpr aim_shares kShares{.index_test = 3,
                             .record_test = 5,
                             .kind_test = 2,
                             .sum = 23,
                             .damp = 19,
                             .pull = 15,
                             .move = 6,
                             .ease_test = 2,
                             .ease_body = 29};
constexpr int kSetUpWords = 10 + 6, kDirectionWords = 12 + 8, kEvalShare = 4;
constexpr int kTestWords = kTargetTestWords + kShares.index_test + kShares.record_test + kShares.kind_test;
constexpr int kAimWords = kDirectionWords + kAimAnglesWords + kShares.sum;  // at a found target
constexpr int kSteerAllWords = kSteerWords + kShares.damp + kShares.pull + kShares.move;
constexpr int kEaseAllWords = kEaseWords + kShares.ease_test + kShares.ease_body;
constexpr int kAimAt = kPoseAt + kSetUpWords + kTestWords;
constexpr int kTxSiteAt = kAimAt + kDirectionWords + kAimSum + kShares.sum + kArctanMoves;
constexpr int kTySiteAt = kTxSiteAt + kArctanPair + kArctanConv + kArctanMoves;
constexpr int kSteerAt = kAimAt + kAimWords;
constexpr int kEvalSiteAt = kSteerAt + kSteerAllWords + kEvalShare + 4;
constexpr int kEaseAt = kEvalSiteAt + 2;
// - the end: the branch to it 2, the reloads of ra and s0-s5 7, the return
//   2.
constexpr int kEndAt = kEaseAt + kEaseAllWords;
constexpr int kBranchToEnd = 2, kReloads = 7, kReturn = 2;
constexpr int kPoseWords = kEndAt - kPoseAt;
constexpr u32 word_at(int w) { return 0x8003A494u + 4u * u32(w); }
static_assert(kEndAt + kBranchToEnd + kReloads + kReturn == 343, "the steps hold the range's 343 words");

constexpr aim_steps kAim{0x802BFD80u, 0x802BFD8Cu, word_at(kTxSiteAt), word_at(kTySiteAt), 0x802BFD98u,
                         0x802BFD9Cu, 0x802BFDA0u, 0x802BFDA4u,        0x802BFDA8u,        kShares};

bool pose(s32 frame, u32 track, u32 slot, s16 target, s32 start, u32 out_pos, u32 out_ang) {
  g::pc(word_at(kPoseAt));
  const u32 e = state_entry(kAimStateB, slot);
  const u32 pivot = pivot_entry(kAimPivotB, slot);
  u16 tx = g::rd16(e + AIM_REST), ty = g::rd16(e + AIM_REST + 2);
  g::charge(kSetUpWords);
  u32 tp;
  if (!target_position(target, &tp, kShares)) {
    gx::skips(kAimWords);  // no target: the aim stays at rest
  } else {
    g::pc(word_at(kAimAt));
    s32 d[3];
    for (u32 i = 0; i < 3; ++i) d[i] = s32(g::rd32(tp + 4 * i) - g::rd32(pivot + 4 * i));
    g::charge(kDirectionWords);
    if (!aim_angles(d[0], d[1], d[2], kAim, &tx, &ty)) return false;
  }
  g::pc(word_at(kSteerAt));
  steer(e, tx, ty, kAim);
  g::charge(kEvalShare);
  if (!gx::call4(kTrackEval, word_at(kEvalSiteAt), u32(frame), track, out_pos, out_ang)) return false;
  g::pc(word_at(kEaseAt));
  ease(e, out_ang, frame, start, g::rds16(track + TRACK_COUNT), kAim);
  return true;
}

}  // namespace

// Slot a1 & 3 of aim tables B from the track's last frame: pivot and rest
// angles from the track, the aim at rest, no turn rate. Returns the slot.
GUEST_ROUTINE(8003A3F8, 8003A490) {
  const u32 track = g::r(g::A0);
  const u32 slot = g::r(g::A1) & 3u;
  // The 32-byte frame keeps ra, s0 and s1: four words in, three reloads out.
  gx::frame fr(32, 24, gx::charged);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  g::pc(0x8003A408u);  // after the frame's four words (an estimate, as the rest)
  const u32 e = state_entry(kAimStateB, slot);
  const s32 last = s32(g::rds16(track + TRACK_COUNT)) - 1;
  g::charge(10);
  if (!gx::call4(kTrackEval, 0x8003A440u, u32(last), track, pivot_entry(kAimPivotB, slot), e)) return;
  g::pc(0x8003A448u);
  for (u32 i = 0; i < 3; ++i) g::wr16(e + AIM_AIM + 2 * i, g::rd16(e + AIM_REST + 2 * i));
  for (u32 i = 0; i < 3; ++i) g::wr16(e + AIM_RATE + 2 * i, 0);
  g::r(g::V0, slot);
  // With the two words of its range left beside the frame, the copies and
  // the call; the range runs straight, their place here is an estimate.
  g::charge(12 + 2);
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.pop();
  g::ret();
}

// Track pose without a base, with the aim of aim tables B steered at a
// target.
GUEST_ROUTINE(8003A494, 8003A9EC) {
  const s32 frame = g::rs(g::A0);
  const u32 track = g::r(g::A1), slot_arg = g::r(g::A2);
  const s16 target = s16(g::r(g::A3));
  const s32 start = s32(gx::arg(4));
  const u32 out_pos = gx::arg(5), out_ang = gx::arg(6);
  gx::frame fr(112, 104);
  for (int i = 0; i < 6; ++i) fr.keep(g::S0 + i, 80u + 4u * u32(i));
  const s32 count = g::rds16(track + TRACK_COUNT);
  g::charge(kEntryWords);
  bool ok;
  if (start < 0 || start >= count - 1) {
    gx::skips(kPoseWords);  // the aimed pose
    ok = gx::call4(kTrackEval, word_at(kPlainSiteAt), u32(frame), track, out_pos, out_ang);
  } else {
    gx::skips(kPlainEval);  // the plain evaluation
    ok = pose(frame, track, slot_arg & 3u, target, start, out_pos, out_ang);
  }
  if (!ok) return;
  g::pc(word_at(kEndAt));
  for (int i = 0; i < 6; ++i) fr.restore(g::S0 + i, 80u + 4u * u32(i));
  fr.pop();
  g::charge(kBranchToEnd + kReloads);
  g::ret();
}
