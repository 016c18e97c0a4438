// A player record's chain of key-framed track segments: the set-up that
// prepares the record from its current parameter block, the segment step
// that ends a segment at the follow-on track's last pose, and the length in
// frames of the chain up to the next block that names a follow-on track.
#include "guest/sound_service/sound_service.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

using namespace sound_service;

namespace {

using prog::kBankTableB;
using prog::kGamePart;
constexpr u32 kEndFactor = 0x802C1330u;  // float applied to each Q14 element
constexpr u32 kOffsetX = 0x802C34A0u, kOffsetY = 0x802C34A4u, kOffsetZ = 0x802C34A8u;
using prog::kSegmentOpened;
using prog::kOpenById;
using prog::kTrackEval;    // (frame, track state, three words, three halfwords)
using prog::kAngleMatrix;  // (three angles, buffer): Q14 matrix
using prog::kSegmentStart;
using prog::kOnceSound;
constexpr s16 kNoLength = -30;
constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kMatrix = 16;  // nine halfwords in the segment step's frame

// Player record fields.
using player_record::PR_TARGET_POS;
using player_record::PR_TARGET_ANGLES;
using player_record::PR_OFFSET_POINT;
using player_record::PR_OFFSET_ANGLES;
using player_record::PR_OFFSET_STEP;
using player_record::PR_STATE;
using player_record::kStateSegmentBit;
using player_record::kStateEndBit;
using player_record::PR_ADVANCE_COUNT;
using player_record::PR_TRACK_POS;
using player_record::PR_TRACK_LEN;
using player_record::PR_COUNTDOWN;
using player_record::PR_TRACK_ID;
using player_record::PR_NEXT_TRACK;
using player_record::PR_IDLE_OBJECT;
using player_record::PR_SEGMENT_OBJECT;
using player_record::PR_SEGMENT_ROUTINE;
using player_record::PR_START_A;
using player_record::PR_START_B;
using player_record::PR_FRAME_ROUTINE_A;
using player_record::PR_FRAME_ROUTINE_B;
using player_record::PR_BLOCK_40;
using player_record::PR_BLOCK_48;
using player_record::PR_BLOCK_56;
using player_record::PR_BLOCK_60;
using player_record::PR_TRACK;
using player_record::PR_MODE;
using player_record::PR_NODE;
// Route node (parameter block) fields.
using player_record::NODE_TRACK;
using player_record::NODE_TRACK_ID;
using player_record::NODE_SETUP_FN;
using player_record::NODE_NEXT_TRACK;
using player_record::NODE_END_FN;
using player_record::NODE_40;
using player_record::NODE_PAIR_A;
using player_record::NODE_48;
using player_record::NODE_PAIR_B;
using player_record::NODE_56;
using player_record::NODE_60;
using player_record::NODE_FLAGS;
using player_record::NODE_NEXT;
using player_record::NODE_JUMP;

u32 frame_count(u32 id) { return g::rd16(kBankTableB + 8 * id + 4); }

// The chain walk from block p on, adding the chained blocks' frame counts to
// total: true when a block names a follow-on track, false when the walk ends
// first (a block that stops it, or the chain's end): the length is then -30.
// A pass (an estimate): the stop word's test 3 words, the next block's 3,
// the id's test 2, its frame count 3, the follow-on track's test 3; a pass
// that leaves at a test passes over the rest.
constexpr int kChainPass = 3 + 3 + 2 + 3 + 3;
bool chain_total(u32 p, u32& total) {
  for (;;) {
    g::charge(3);
    if (g::rd32(p + NODE_JUMP) != kNone) {
      gx::skips(kChainPass - 3);  // the rest of the pass
      return false;
    }
    p = g::rd32(p + NODE_NEXT);
    g::charge(3);
    if (p == kNone) {
      gx::skips(kChainPass - 6);  // the rest of the pass
      return false;
    }
    const s16 id = g::rds16(p + NODE_TRACK_ID);
    g::charge(2);
    if (id != -1) {
      total += frame_count(u16(id));
      g::charge(3);
    } else {
      gx::skips(3);  // the frame count
    }
    const bool more = g::rd32(p + NODE_NEXT_TRACK) == kNone;
    gx::pass_end(more, 3, kChainPass);
    if (!more) return true;
  }
}

// Calls the routine of the routine entry that an entry pointer leads to.
bool call_entry(u32 ptr, u32 rec, u32 site) {
  const u32 fn = g::rd32(g::rd32(ptr));
  g::r(g::A0, rec);
  g::charge(4);
  g::pc(site);
  return g::call_ptr(fn);
}

// `words`: the pair's estimate with its share of the words no step names.
void pair(u32 q, u32 rec, u32 first, u32 second, int words) {
  if (q == kNone) {
    g::wr32(rec + first, 0);
    g::wr32(rec + second, kNone);
  } else {
    const u32 w = g::rd32(q);
    g::wr32(rec + first, w == kNone ? 0 : w);
    g::wr32(rec + second, g::rd32(q + 4));
  }
  g::charge(words);
}

}  // namespace

// Track-chain length of player record a0, or -30. The split between the
// steps is an estimate (the head 8, the walk's pass, the end 3); the 4 words
// of the range that no step names are shared out over the head (3) and the
// end (1) by their estimates; the walk's pass stands as each pass runs it.
GUEST_ROUTINE(800A0B70, 800A0BE8) {
  const u32 rec = g::r(g::A0);
  const u32 p = g::rd32(rec + PR_NODE);
  u32 total = frame_count(g::rd16(rec + PR_TRACK_ID));
  g::charge(8 + 3);
  bool ok = true;
  if (g::rd32(p + NODE_NEXT_TRACK) == kNone)
    ok = chain_total(p, total);
  else
    gx::skips(kChainPass);  // the walk
  g::r(g::V0, ok ? u32(s32(s16(total))) : u32(s32(kNoLength)));
  g::charge(3 + 1);
  g::ret();
}

// The set-up's words, on the path that runs them (a four-argument call 6,
// the set-up routine's call 6, the once sound's 3). The split between the
// steps is an estimate: the description gives only the range. The 54 words
// the steps' estimates leave of it are shared out over the routine's own
// steps by their estimates (the head 16 takes 12, the no-track block 5
// takes 4, the opened store 2 takes 1, the length 10 takes 8, the blocks 4
// take 3, the pairs 7 take 5 and 6, the fields 16 take 12, the once test 4
// takes 3); the calls stand where the words with their shares put them.
constexpr int kSetupHead = 16 + 12, kNoTrack = 5 + 4, kOpenCall = 6, kOpened = 2 + 1, kLength = 10 + 8, kBlocks = 4 + 3,
              kPairA = 7 + 5, kPairB = 7 + 6, kFields = 16 + 12, kSetupCall = 6, kOnceTest = 4 + 3, kOnceCall = 3,
              kSetupReturn = 2;
constexpr int kOpenSide = kOpenCall + kOpened + kLength + kChainPass;
constexpr int kSetupSteps = kSetupHead + kNoTrack + kOpenSide + kBlocks + kPairA + kPairB + kFields + kSetupCall +
                            kOnceTest + kOnceCall + kSetupReturn;
static_assert(kSetupSteps == 156, "the set-up's range");

// Set-up of player record a0 from its current parameter block.
GUEST_ROUTINE(800A0BEC, 800A0E58) {
  gx::frame fr(32, 24);
  const u32 rec = g::r(g::A0);
  u32 p = g::rd32(rec + PR_NODE);
  // The whole state word: only kStateEndAtOnceBit (bit 12), from bit 0 of
  // the node's flags.
  g::wr32(rec + PR_STATE, (g::rd32(p + NODE_FLAGS) & 1u) << 12);
  g::wr32(rec + PR_IDLE_OBJECT, g::rd32(p + NODE_SETUP_FN));
  g::wr16(rec + PR_NEXT_TRACK, u16(g::rd32(p + NODE_NEXT_TRACK)));
  g::wr32(rec + PR_SEGMENT_OBJECT, g::rd32(p + NODE_END_FN));
  g::wr32(rec + PR_ADVANCE_COUNT, 0x0000FA00u);
  g::wr16(rec + PR_MODE, 0);
  g::charge(kSetupHead);
  const u32 track = g::rd32(p + NODE_TRACK);
  bool opened = false;
  if (s16(track) == -1) {
    g::wr16(rec + PR_TRACK_ID, 0);
    g::wr16(rec + PR_TRACK_POS, u16(g::rd16(rec + PR_TRACK_LEN) - 1));
    g::charge(kNoTrack);
    gx::skips(kOpenSide);  // the open and the length
  } else {
    gx::skips(kNoTrack);
    g::wr16(rec + PR_TRACK_ID, u16(track));
    if (!gx::call4(kOpenById, 0x800A0C90u, track & 0xFFFFu, kNone, rec + PR_TRACK, rec + PR_TRACK_LEN)) return;
    g::wr16(rec + PR_TRACK_POS, 0);
    opened = true;
    g::charge(kOpened);
    if (g::rds16(rec + PR_COUNTDOWN) != kNoLength) gx::skips(kLength + kChainPass);  // the length is known
    if (g::rds16(rec + PR_COUNTDOWN) == kNoLength) {
      p = g::rd32(rec + PR_NODE);
      u32 n = frame_count(g::rd16(rec + PR_TRACK_ID));
      g::charge(kLength);
      bool ok = true;
      if (g::rd32(p + NODE_NEXT_TRACK) == kNone)
        ok = chain_total(p, n);
      else
        gx::skips(kChainPass);  // the walk
      g::wr16(rec + PR_COUNTDOWN, ok ? u16(n) : u16(kNoLength));
    }
  }
  p = g::rd32(rec + PR_NODE);
  g::wr32(rec + PR_OFFSET_STEP, 0);
  g::wr32(rec + PR_OFFSET_STEP + 4, 0);
  g::wr32(rec + PR_OFFSET_STEP + 8, 0);
  g::charge(kBlocks);
  pair(g::rd32(p + NODE_PAIR_A), rec, PR_START_A, PR_FRAME_ROUTINE_A, kPairA);
  pair(g::rd32(p + NODE_PAIR_B), rec, PR_START_B, PR_FRAME_ROUTINE_B, kPairB);
  g::wr32(rec + PR_BLOCK_40, g::rd32(p + NODE_40));
  g::wr32(rec + PR_BLOCK_48, g::rd32(p + NODE_48));
  const u32 w56 = g::rd32(p + NODE_56);
  if (w56 != kNone) {
    g::wr16(rec + PR_BLOCK_56, u16(w56));
  } else {
    const s32 d = g::rds32(kGamePart);
    g::wr16(rec + PR_BLOCK_56, d < 4 ? u16(d) : 1);
  }
  const u32 w60 = g::rd32(p + NODE_60);
  g::wr32(rec + PR_BLOCK_60, w60 == kNone ? 0 : w60);
  g::charge(kFields);
  const u32 setup = g::rd32(rec + PR_IDLE_OBJECT);
  if (setup != kNone) {
    if (!call_entry(setup, rec, 0x800A0E24u)) return;
  } else {
    gx::skips(kSetupCall);
  }
  g::charge(kOnceTest);
  if (opened && g::rds16(rec + PR_COUNTDOWN) != kNoLength) {
    if (!sound_service::call1(kOnceSound, 0x800A0E4Cu, rec)) return;
  } else {
    gx::skips(kOnceCall);
  }
  fr.pop();
  g::ret();
}

// Segment step of player record a0: the follow-on track's last pose, the
// end point, the record's restart, then the segment-end routine.
namespace {
// The segment step's words, on the path that runs them (a four-argument
// call 6, the segment-end routine's call 6). The split between the steps is
// an estimate: the description gives only the range. The 19 words the
// steps' estimates leave of it are shared out over the routine's own steps
// by their estimates (the entry 1, the open's head 1, the factors 2, each
// end-point row 4, the copies 1, the opened flag 1, the routine word 1);
// the calls stand where the words with their shares put them.
constexpr int kStepEntry = 6 + 1, kOpenHead = 5 + 1, kCall4 = 6, kFactors = 10 + 2, kEndRow = 24 + 4, kCopies = 9 + 1,
              kStartCall = 3, kOpenedFlag = 2 + 1, kObjectTest = 3, kEntryCall = 6, kRoutineWord = 5 + 1,
              kStepReturn = 2;
constexpr int kFollowOn = kOpenHead + 3 * kCall4 + kFactors + 3 * kEndRow + kCopies + kStartCall + kOpenedFlag;
constexpr int kSegmentSteps = kStepEntry + kFollowOn + kObjectTest + kEntryCall + kRoutineWord + kStepReturn;
static_assert(kSegmentSteps == 160, "the segment step's range");
}  // namespace

GUEST_ROUTINE(800A0E5C, 800A10D8) {
  gx::frame fr(48, 40);
  const u32 rec = g::r(g::A0);
  g::wr32(rec + PR_STATE, g::rd32(rec + PR_STATE) & ~kStateEndBit);
  g::wr16(rec + PR_MODE, 0);
  g::charge(kStepEntry);
  if (g::rds16(rec + PR_NEXT_TRACK) == -1) gx::skips(kFollowOn);  // no follow-on track
  if (g::rds16(rec + PR_NEXT_TRACK) != -1) {
    g::wr32(rec + PR_STATE, g::rd32(rec + PR_STATE) | kStateSegmentBit);
    g::wr16(rec + PR_TRACK_POS, 0);
    g::charge(kOpenHead);
    if (!gx::call4(kOpenById, 0x800A0EA0u, g::rd16(rec + PR_NEXT_TRACK), kNone, rec + PR_TRACK, rec + PR_TRACK_LEN))
      return;
    g::wr16(rec + PR_COUNTDOWN, 0xFFFFu);  // length unknown while the follow-on track runs
    if (!gx::call4(kTrackEval, 0x800A0EB8u, u32(s32(g::rds16(rec + PR_TRACK_LEN)) - 1), rec + PR_TRACK,
                   rec + PR_TARGET_POS, rec + PR_TARGET_ANGLES))
      return;
    const u32 buf = fr.sp() + kMatrix;
    if (!gx::call4(kAngleMatrix, 0x800A0ED0u, u32(s32(g::rds16(rec + PR_TARGET_ANGLES))),
                   u32(s32(g::rds16(rec + PR_TARGET_ANGLES + 2))), u32(s32(g::rds16(rec + PR_TARGET_ANGLES + 4))), buf))
      return;
    const u32 m = g::r(g::V0);
    const g::fs k = g::rdf(kEndFactor);
    const g::fs x = g::fs::cvt(g::rds32(kOffsetX));
    const g::fs y = g::fs::cvt(g::rds32(kOffsetY));
    const g::fs z = g::fs::cvt(g::rds32(kOffsetZ));
    g::charge(kFactors);
    for (u32 j = 0; j < 3; ++j) {  // the three rows, one after the other
      const g::fs a = g::fs::cvt(g::rds16(m + 2 * j)) * k;
      const g::fs b = g::fs::cvt(g::rds16(m + 2 * (3 + j))) * k;
      const g::fs c = g::fs::cvt(g::rds16(m + 2 * (6 + j))) * k;
      g::fs s = x * a;
      s = s + y * b;
      s = s + z * c;
      s = s + g::fs::cvt(g::rds32(rec + PR_TARGET_POS + 4 * j));
      g::wr32(rec + PR_OFFSET_POINT + 4 * j, u32(g::fs::trunc(s)));
      g::charge(kEndRow);
    }
    for (u32 j = 0; j < 3; ++j) g::wr16(rec + PR_OFFSET_ANGLES + 2 * j, g::rd16(rec + PR_TARGET_ANGLES + 2 * j));
    g::wr32(rec + PR_OFFSET_STEP, 0);
    g::wr32(rec + PR_OFFSET_STEP + 4, 0);
    g::wr32(rec + PR_OFFSET_STEP + 8, 0);
    g::charge(kCopies);
    if (!sound_service::call1(kSegmentStart, 0x800A1084u, rec)) return;
    g::wr32(kSegmentOpened, 1);
    g::charge(kOpenedFlag);
  }
  g::charge(kObjectTest);
  if (g::rd32(rec + PR_SEGMENT_OBJECT) != kNone) {
    if (!call_entry(g::rd32(rec + PR_SEGMENT_OBJECT), rec, 0x800A10B4u)) return;
    g::wr32(rec + PR_SEGMENT_ROUTINE, g::rd32(g::rd32(g::rd32(rec + PR_SEGMENT_OBJECT)) + 4));
    g::charge(kRoutineWord);
  } else {
    gx::skips(kEntryCall + kRoutineWord);
  }
  fr.pop();
  g::ret();
}
