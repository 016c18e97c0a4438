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

void clear_14_to_20(u32 rec) {
  for (u32 o = REC_WORK; o <= REC_MODEL_FIRST; o += 2) g::wr16(rec + o, 0);
  g::charge(4);
}

// The words of the steps (their split is an estimate: the steps' charges
// leave 100 of the 262 words, charged with the leader's common fields).
constexpr int kFormatSide = 5;                      // a format's count read (the first's bound test)
constexpr int kLeaderSecond = 14 + 4;               // the second format's leader fields, its clear
constexpr int kLeaderFirst = 14;                    // the first format's leader fields
constexpr int kLeaderCommon = 14 + 100;             // index, flags, skip and descriptor words
constexpr int kPartSecond = 6 + 4, kPartFirst = 4;  // a part's kind and handler in each format
constexpr int kPartPass = 30 + kPartSecond + kPartFirst;
constexpr int kFailure = 3;  // the search result word
// From the scratch array to the leader's finish.
constexpr int kAfterAlloc = 6 + 9 + kLeaderCommon + kLeaderSecond + kLeaderFirst + 3 + 6 + kPartPass + 8;

}  // namespace

// a0 = spawn list: v0 = the leader's pool index (sign-extended halfword), or
// -1 with the search result word set to 2 when no group was made.
GUEST_ROUTINE(8002C7E4, 8002CBF8) {
  gx::frame fr(kFrame, kSaveRa);
  const u32 fp = fr.sp();
  g::pc(0x8002C7E8u);
  g::wr32(fp + kSaveFp, g::r(g::FP));
  for (int i = 0; i < 5; ++i) g::wr32(fp + kSaveS0 + 4 * u32(i), g::r(g::S0 + i));
  const u32 saved_fp = g::r(g::FP);
  g::r(g::FP, fp);
  u32 pos = g::r(g::A0);
  g::charge(10);

  auto leave = [&](u32 v0) {
    g::pc(0x8002CBC8u);
    g::r(g::SP, fp);  // the scratch array goes with sp back at the frame
    g::r(g::V0, v0);
    g::r(g::FP, saved_fp);
    g::charge(10);
    fr.pop();
    g::ret();
  };
  auto fail = [&]() {
    g::pc(0x8002CBB8u);
    g::wr32(kSearchResult, 2);
    g::charge(kFailure);
    leave(0xFFFFFFFFu);
  };

  g::pc(0x8002C80Cu);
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
      gx::skips(3 + 2 + kAfterAlloc);  // the allocation and the group
      return fail();
    }
  }

  if (!call1(kAllocChain, 0x8002C844u, n)) return;
  g::pc(0x8002C84Cu);
  const s32 first = g::rs(g::V0);
  g::charge(2);
  if (!object_pool::in_pool(first)) {  // no chain (or an answer outside the pool)
    gx::skips(kAfterAlloc);            // the group
    return fail();
  }

  // The scratch array of member indexes, below the frame.
  g::r(g::SP, fp - ((4 * n + 7) & ~7u));
  const u32 scratch = g::r(g::SP) + 16;
  g::charge(6);
  s32 q = s16(first);
  for (u32 j = 0; j < n; ++j) {
    g::pc(0x8002C878u);
    g::wr32(scratch + 4 * j, u32(q));
    q = g::rds16(object_pool::record(q) + REC_NEXT);
    gx::counted_pass(j, n, 9);
  }

  const s32 r = s16(first);
  const u32 lead = object_pool::record(r);
  g::pc(0x8002C8A0u);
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
    g::charge(kLeaderSecond - 4);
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
  if (!call1(kInitBody, 0x8002C98Cu, lead + REC_BLOCK)) return;
  g::pc(0x8002C994u);
  g::wr16(lead + OBJ_PART_CONTROL, 0);
  g::wr16(lead + OBJ_FRAME_STATE, 0);
  g::charge(6);

  q = r;
  if (n < 2) gx::skips(kPartPass);  // no part
  for (u32 j = 1; j < n; ++j) {
    g::pc(0x8002C9B8u);
    q = g::rds16(object_pool::record(q) + REC_NEXT);
    const u32 part = object_pool::record(q);
    g::wr16(part + REC_INDEX, u16(q));
    g::wr16(part + REC_FLAGS, 0);
    if (second) {
      g::wr16(part + REC_KIND, 2);
      clear_14_to_20(part);
      g::wr32(part + REC_HANDLER, kPartRoutine);
      g::charge(kPartSecond - 4);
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

  g::pc(0x8002CB8Cu);
  g::wr32(lead + OBJ_TRACK_BANK, pos);
  g::wr16(lead + OBJ_TRACK_FRAME, 0xFF00);
  g::wr16(lead + OBJ_FRAME_COUNT, 0xFE00);
  g::charge(8);
  gx::skips(kFailure);  // the search result word
  leave(u32(r));
}
