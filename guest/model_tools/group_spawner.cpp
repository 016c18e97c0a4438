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

// Leader and part fields.
enum : u32 {
  REC_HANDLER = 0, REC_NEXT = 6, REC_FLAGS = 8, REC_ROLE = 10, REC_INDEX = 12,
  REC_STATE_DATA = 32, REC_FRAME = 286, REC_FRAMES = 288, REC_TRACK_B = 290,
  LEAD_BANK = 636, LEAD_MODEL = 640, LEAD_FRAME_STATE = 644, LEAD_COUNT = 646,
  LEAD_TRACK = 648, LEAD_TRACK_B = 650, LEAD_CONTROL = 652, LEAD_668 = 668,
  PART_80 = 80, PART_HANDLER = 88, PART_LEADER = 96, PART_PARENT = 98, PART_MODEL = 100, PART_BITS = 108,
};

void clear_14_to_20(u32 rec) {
  for (u32 o = 14; o <= 20; o += 2) g::wr16(rec + o, 0);
  g::charge(4);
}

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
    g::charge(3);
    leave(0xFFFFFFFFu);
  };

  g::pc(0x8002C80Cu);
  const bool second = g::rd16(pos) == 0xFFFFu;
  u32 n;
  if (second) {
    n = g::rd16(pos + 2);
    pos += 4;
    g::charge(5);
  } else {
    n = g::rd16(pos);
    pos += 2;
    g::charge(5);
    if (n >= 256) return fail();
  }

  if (!call4(kAllocChain, 0x8002C844u, n)) return;
  g::pc(0x8002C84Cu);
  const s32 first = g::rs(g::V0);
  g::charge(2);
  if (first < 0) return fail();

  // The scratch array of member indexes, below the frame.
  g::r(g::SP, fp - ((4 * n + 7) & ~7u));
  const u32 scratch = g::r(g::SP) + 16;
  g::charge(6);
  s32 q = s16(first);
  for (u32 j = 0; j < n; ++j) {
    g::pc(0x8002C878u);
    g::wr32(scratch + 4 * j, u32(q));
    q = g::rds16(pool_record(q) + REC_NEXT);
    g::loop(9);
  }

  const s32 r = s16(first);
  const u32 lead = pool_record(r);
  g::pc(0x8002C8A0u);
  g::wr16(lead + REC_INDEX, u16(r));
  g::wr16(lead + REC_FLAGS, 0);
  if (second) {
    g::wr16(lead + REC_ROLE, 1);
    clear_14_to_20(lead);
    g::wr32(lead + REC_HANDLER, kTrackObject);
    g::wr16(lead + LEAD_COUNT, u16(n));
    g::wr16(lead + LEAD_MODEL, g::rd16(pos));
    const u16 track = g::rd16(pos + 2);
    g::wr16(lead + LEAD_TRACK, track);
    g::wr16(lead + LEAD_TRACK_B, track);
    pos += 4;
  } else {
    g::wr32(lead + REC_HANDLER, kTrackObject);
    g::wr16(lead + REC_ROLE, 1);
    g::wr16(lead + LEAD_COUNT, u16(n));
    g::wr16(lead + LEAD_MODEL, g::rd16(pos + 2));  // h1 is skipped unread
    g::wr16(lead + LEAD_TRACK, 0);
    g::wr16(lead + LEAD_TRACK_B, 0);
    pos += 4;
  }
  g::wr16(lead + LEAD_668, 0);
  g::wr32(lead + REC_STATE_DATA, 0);
  g::charge(28);
  if (!call4(kInitBody, 0x8002C98Cu, lead + 24)) return;
  g::pc(0x8002C994u);
  g::wr16(lead + LEAD_CONTROL, 0);
  g::wr16(lead + LEAD_FRAME_STATE, 0);
  g::charge(6);

  q = r;
  for (u32 j = 1; j < n; ++j) {
    g::pc(0x8002C9B8u);
    q = g::rds16(pool_record(q) + REC_NEXT);
    const u32 part = pool_record(q);
    g::wr16(part + REC_INDEX, u16(q));
    g::wr16(part + REC_FLAGS, 0);
    if (second) {
      g::wr16(part + REC_ROLE, 2);
      clear_14_to_20(part);
      g::wr32(part + REC_HANDLER, kPartRoutine);
    } else {
      g::wr32(part + REC_HANDLER, kPartRoutine);
      g::wr16(part + REC_ROLE, 2);
    }
    for (u32 o = PART_80; o <= PART_80 + 12; o += 4) g::wr32(part + o, 0);
    g::wr16(part + PART_LEADER, u16(r));
    const s32 parent = g::rds16(pos);
    g::wr16(part + PART_PARENT, u16(g::rd32(scratch + 4 * u32(parent))));
    g::wr16(part + PART_MODEL, g::rd16(pos + 2));
    g::wr16(part + PART_BITS, 0);
    const u16 track = second ? g::rd16(pos + 4) : u16(j);
    g::wr16(part + REC_FRAMES, track);
    g::wr16(part + REC_TRACK_B, track);
    pos += second ? 6 : 4;
    g::loop(second ? 40 : 34);
  }

  g::pc(0x8002CB8Cu);
  g::wr32(lead + LEAD_BANK, pos);
  g::wr16(lead + REC_FRAME, 0xFF00);
  g::wr16(lead + REC_FRAMES, 0xFE00);
  g::charge(8);
  leave(u32(r));
}
