// The tool's object group spawner: a spawn list (its count, the leader's
// model and, per part, the parent member and model, with track entries in
// the second format) becomes a chain of pool records, a track-driven leader
// followed by its part records; the track bank follows the list in memory.
#include "guest/model_tools/model_tools.h"

using namespace model_tools;

namespace {

constexpr u32 kFrame = 64;
// Saved registers: s0-s4, fp and ra.
constexpr u32 kSaveS0 = 36, kSaveFp = 56, kSaveRa = 60;

// Leader and part fields: the object record's layout.
using namespace object_record;

// The words of the steps: their split is an estimate (the description
// gives only the range), each step holding in proportion its share of the
// range's words that none of them names.
constexpr int kClear = 7;  // the second format's words 14 to 20 cleared
void clear_14_to_20(u32 rec) {
  for (u32 o = REC_WORK; o <= REC_MODEL_FIRST; o += 2) g::wr16(rec + o, 0);
  g::charge(kClear);
}
constexpr int kEntry = 16, kLeave = 17;  // the saves; the restores and the result
constexpr int kFormatSide = 8;           // a format's count read (the first's bound test)
constexpr int kAnswerTest = 3, kScratch = 10, kScratchPass = 15;
constexpr int kLeaderSecond = 23 + kClear;  // the second format's leader fields, its clear
constexpr int kLeaderFirst = 23;            // the first format's leader fields
constexpr int kLeaderCommon = 23;           // index, flags, skip and descriptor words
constexpr int kAfterInit = 10;
constexpr int kPartSecond = 10 + kClear, kPartFirst = 7;  // a part's kind and handler in each format
constexpr int kPartPass = 49 + kPartSecond + kPartFirst;
constexpr int kFinish = 13;
constexpr int kFailure = 5;  // the search result word
// From the scratch array to the leader's finish.
constexpr int kAfterAlloc =
    kScratch + kScratchPass + kLeaderCommon + kLeaderSecond + kLeaderFirst + 3 + kAfterInit + kPartPass + kFinish;
static_assert(kEntry + 2 * kFormatSide + 3 + kAnswerTest + kAfterAlloc + kFailure + kLeave + 2 ==
                  gx::words(0x8002C7E4u, 0x8002CBF8u),
              "the steps fill the range");
// The calls stand where the steps before them put them, each jal past its
// move: the allocation after both formats' counts, the body's set-up after
// the leader's fields.
constexpr u32 kAllocSite = 0x8002C7E4u + 4u * (kEntry + 2 * kFormatSide + 1);
constexpr u32 kInitSite =
    kAllocSite + 8u + 4u * (kAnswerTest + kScratch + kScratchPass + kLeaderSecond + kLeaderFirst + kLeaderCommon + 1);

}  // namespace

// a0 = spawn list: v0 = the leader's pool index (sign-extended halfword), or
// -1 with the search result word set to 2 when no group was made.
GUEST_ROUTINE(8002C7E4, 8002CBF8) {
  gx::frame fr(kFrame, kSaveRa);
  const u32 fp = fr.sp();
  g::wr32(fp + kSaveFp, g::r(g::FP));
  for (int i = 0; i < 5; ++i) g::wr32(fp + kSaveS0 + 4 * u32(i), g::r(g::S0 + i));
  const u32 saved_fp = g::r(g::FP);
  g::r(g::FP, fp);
  u32 pos = g::r(g::A0);
  g::charge(kEntry);

  auto leave = [&](u32 v0) {
    g::r(g::SP, fp);  // the scratch array goes with sp back at the frame
    g::r(g::V0, v0);
    g::r(g::FP, saved_fp);
    g::charge(kLeave);
    fr.pop();
    g::ret();
  };
  auto fail = [&]() {
    g::wr32(kSearchResult, 2);
    g::charge(kFailure);
    leave(0xFFFFFFFFu);
  };

  const bool second = g::rd16(pos) == 0xFFFFu;
  u32 n;
  if (second) {
    n = g::rd16(pos + 2);
    pos += 4;
    g::charge(kFormatSide);
    gx::skips(kFormatSide);  // the first format's count
  } else {
    n = g::rd16(pos);
    pos += 2;
    g::charge(kFormatSide);
    gx::skips(kFormatSide);  // the second format's count
    if (n >= 256) {
      gx::skips(3 + kAnswerTest + kAfterAlloc);  // the allocation and the group
      return fail();
    }
  }

  if (!call1(kAllocChain, kAllocSite, n)) return;
  const s32 first = g::rs(g::V0);
  g::charge(kAnswerTest);
  if (!object_pool::in_pool(first)) {  // no chain (or an answer outside the pool)
    gx::skips(kAfterAlloc);            // the group
    return fail();
  }

  // The scratch array of member indexes, below the frame.
  g::r(g::SP, fp - ((4 * n + 7) & ~7u));
  const u32 scratch = g::r(g::SP) + 16;
  g::charge(kScratch);
  s32 q = s16(first);
  for (u32 j = 0; j < n; ++j) {
    g::wr32(scratch + 4 * j, u32(q));
    q = g::rds16(object_pool::record(q) + REC_NEXT);
    gx::counted_pass(j, n, kScratchPass);
  }

  const s32 r = s16(first);
  const u32 lead = object_pool::record(r);
  g::wr16(lead + REC_INDEX, u16(r));
  g::wr16(lead + REC_FLAGS, 0);
  if (second) {
    g::wr16(lead + REC_KIND, 1);
    clear_14_to_20(lead);
    g::wr32(lead + REC_HANDLER, kTrackObject);
    g::wr16(lead + OBJ_PART_COUNT, u16(n));
    g::wr16(lead + OBJ_MODEL, g::rd16(pos));
    const u16 track = g::rd16(pos + 2);
    g::wr16(lead + OBJ_TRACK_ENTRY, track);
    g::wr16(lead + OBJ_TRACK_ENTRY_MIRROR, track);
    pos += 4;
    g::charge(kLeaderSecond - kClear);
    gx::skips(kLeaderFirst);  // the first format's fields
  } else {
    g::wr32(lead + REC_HANDLER, kTrackObject);
    g::wr16(lead + REC_KIND, 1);
    g::wr16(lead + OBJ_PART_COUNT, u16(n));
    g::wr16(lead + OBJ_MODEL, g::rd16(pos + 2));  // h1 is skipped unread
    g::wr16(lead + OBJ_TRACK_ENTRY, 0);
    g::wr16(lead + OBJ_TRACK_ENTRY_MIRROR, 0);
    pos += 4;
    g::charge(kLeaderFirst);
    gx::skips(kLeaderSecond);  // the second format's fields
  }
  g::wr16(lead + OBJ_SKIP_UPDATE, 0);
  g::wr32(lead + REC_DESCRIPTOR, 0);
  g::charge(kLeaderCommon);
  if (!call1(kInitBody, kInitSite, lead + REC_BLOCK)) return;
  g::wr16(lead + OBJ_PART_CONTROL, 0);
  g::wr16(lead + OBJ_FRAME_STATE, 0);
  g::charge(kAfterInit);

  q = r;
  if (n < 2) gx::skips(kPartPass);  // no part
  for (u32 j = 1; j < n; ++j) {
    q = g::rds16(object_pool::record(q) + REC_NEXT);
    const u32 part = object_pool::record(q);
    g::wr16(part + REC_INDEX, u16(q));
    g::wr16(part + REC_FLAGS, 0);
    if (second) {
      g::wr16(part + REC_KIND, 2);
      clear_14_to_20(part);
      g::wr32(part + REC_HANDLER, kPartRoutine);
      g::charge(kPartSecond - kClear);
      gx::skips(kPartFirst);  // the first format's order
    } else {
      g::wr32(part + REC_HANDLER, kPartRoutine);
      g::wr16(part + REC_KIND, 2);
      g::charge(kPartFirst);
      gx::skips(kPartSecond);  // the second format's kind, clear and handler
    }
    for (u32 o = PART_WORK_WORDS; o <= PART_WORK_WORDS + 12; o += 4) g::wr32(part + o, 0);
    g::wr16(part + PART_OWNER, u16(r));
    const s32 parent = g::rds16(pos);
    g::wr16(part + PART_PARENT, u16(g::rd32(scratch + 4 * u32(parent))));
    g::wr16(part + PART_MODEL, g::rd16(pos + 2));
    g::wr16(part + PART_REQUESTS, 0);
    const u16 track = second ? g::rd16(pos + 4) : u16(j);
    g::wr16(part + PART_NO, track);
    g::wr16(part + PART_TRACK_MIRROR, track);
    pos += second ? 6 : 4;
    gx::pass_end(j + 1 < n, kPartPass - kPartSecond - kPartFirst, kPartPass);
  }

  g::wr32(lead + OBJ_TRACK_BANK, pos);
  g::wr16(lead + OBJ_TRACK_FRAME, 0xFF00);
  g::wr16(lead + OBJ_FRAME_COUNT, 0xFE00);
  g::charge(kFinish);
  gx::skips(kFailure);  // the search result word
  leave(u32(r));
}
