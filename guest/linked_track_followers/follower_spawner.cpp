// The spawner of track followers: a new kind-3 record that starts from a
// part's pose, is linked to a record its root names, and plays a track chosen
// by the quarter in which the root's second angle lies (printed on the way).
#include "guest/linked_track_followers/linked_track_followers.h"

using namespace linked_track_followers;

namespace {
constexpr u32 kFrameSize = 40, kRaSlot = 36, kS0 = 24, kS1 = 28, kS2 = 32, kScratch = 16;
}

// 103 words: the split between the steps is an estimate (only the range is
// given); the link's choice and the copies take 49.
GUEST_ROUTINE(800EFE18, 800EFFB0) {
  gx::frame fr(kFrameSize, kRaSlot);
  fr.keep(g::S0, kS0);
  fr.keep(g::S1, kS1);
  fr.keep(g::S2, kS2);
  g::r(g::S0, g::r(g::A0));
  g::r(g::S1, g::r(g::A1));
  g::charge(8);
  auto leave = [&] {
    fr.restore(g::S0, kS0);
    fr.restore(g::S1, kS1);
    fr.restore(g::S2, kS2);
    fr.pop();
    g::charge(4);  // the four reloads; the return and the sp move in its delay slot follow
    g::ret();
  };
  if (!g::call(kAlloc, 0x800EFE38u)) return;
  const s32 index = g::rs(g::V0);
  g::charge(2);
  if (!object_pool::in_pool(index)) {  // a full pool (or an answer outside it)
    gx::skips(16 + 49 + 4 + 10 + 6);   // the record's set-up, the print and the track's opening
    return leave();
  }
  const u32 part = g::r(g::S0), root = g::r(g::S1);
  const u32 rec = object_pool::record(index);
  g::r(g::S2, rec);
  g::wr16(rec + REC_INDEX, u16(index));
  g::wr16(rec + REC_FLAGS, kFollowerFlags);
  g::wr16(rec + REC_KIND, kFollowerKind);
  for (u32 k = 0; k < 4; ++k) g::wr16(rec + FOLLOWER_FRAME + 2 * k, 0);
  g::wr32(rec + REC_HANDLER, kFollowerHandler);
  g::charge(16);

  const s32 a = g::rds16(root + OBJ_PARENT_INDEX), b = g::rds16(root + OBJ_PARENT_PART);
  s32 link;
  if (a < 0)
    link = -1;
  else if (b >= 0 && b != a)
    link = b;
  else
    link = a;
  g::wr16(rec + PART_OWNER, u16(link));
  g::wr16(rec + PART_MODEL, u16(g::rd32(part + PART_SPAWN_MODEL)));
  for (u32 k = 0; k < 3; ++k) g::wr32(rec + FOLLOWER_START_POS + 4 * k, g::rd32(part + PART_POS + 4 * k));
  for (u32 k = 0; k < 9; ++k) g::wr16(rec + FOLLOWER_START_MATRIX + 2 * k, g::rd16(part + PART_MATRIX + 2 * k));
  g::charge(49);

  // h stays in a register across the print.
  const u32 h = g::rd16(root + OBJ_LOCAL_ANGLE_Y);
  if (!gx::call2(kWindowHex, 0x800EFF54u, h, 4)) return;
  u32 id;
  if (h - 0x1000u > 0xBFFFu)
    id = 0x1AB;
  else if (h < 0x5000u)
    id = 0x1AD;
  else if (h > 0x8FFFu)
    id = 0x1AC;
  else
    id = 0x1AA;
  g::charge(10);
  if (!gx::call4(kOpenById, 0x800EFF94u, id, 1, g::r(g::S2) + PART_TRACK_STATE, fr.sp() + kScratch)) return;
  leave();
}
