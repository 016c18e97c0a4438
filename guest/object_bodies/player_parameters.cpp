// Puts a player record's parameter block into effect: the music track, the
// game-state words and status switch, one step of every live object's
// removal countdown (for this cabinet's record), the record's player bits,
// and in the full step the keyed and companion objects and a value slot.
#include "guest/object_bodies/object_bodies.h"

using namespace object_bodies;

namespace {

// The music selection for request t: -1 keeps, -2 stops, -3 plays the
// closing track without recording it, any other value is the track. The
// split of its 36 words between the steps is an estimate: the tests for -2,
// -3 and -1 take 3, 2 and 2; the stop its call, the store of -1 and the jump
// to the end 8; the closing track its call and the store 6; any other track
// the test of the current one 4, the music switch's test 5, the call with
// the track's extension 4, the store and the jump 2. The three calls' sites
// are placed by these words, laid out in this order: `site` is the stop's.
bool select_music(s32 t, u32 site) {
  constexpr int kStop = 8, kClosing = 6, kOther = 15;
  g::charge(3);
  if (t == -2) {
    gx::skips(2 + 2 + kClosing + kOther);
    if (!gx::call1(kMusicSelect, site, 0xFFFFFFFFu)) return false;
    g::wr16(kMusicTrack, 0xFFFF);
    g::charge(5);
    return true;
  }
  g::charge(2);
  if (t == -3) {
    gx::skips(kStop + 2 + kOther);
    if (!gx::call1(kMusicSelect, site + 4 * 10, kStopTrack)) return false;
    g::wr16(kMusicTrack, 0xFFFF);
    g::charge(3);
    return true;
  }
  g::charge(2);
  gx::skips(kStop + kClosing);
  if (t == -1) {
    gx::skips(kOther);
    return true;
  }
  g::charge(4);
  if (s32(g::rds16(kMusicTrack)) == t) {
    gx::skips(5 + 4 + 2);  // the switch's test, the call and the store
    return true;
  }
  g::charge(5);
  if (g::rd16(g::rd32(prog::kSoundSet)) != 0) {
    g::charge(1);
    if (!gx::call1(kMusicSelect, site + 4 * 28, u32(s32(s16(t))))) return false;
  } else {
    gx::skips(4);  // the call
  }
  g::wr16(kMusicTrack, u16(t));
  g::charge(2);
  return true;
}

}  // namespace

// (request).
GUEST_ROUTINE(800B6340, 800B63EC) {
  gx::frame fr(24, 16);
  g::charge(4);  // the frame, s0 kept and the request held in it
  if (!select_music(g::rs(g::A0), 0x800B6360u)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// (player record): v0 = 1 when the record has no block, else 0.
// The split of the 187 words is an estimate (only the range is given): the
// frame 4 (sp, ra, s0, s1), the clears and the block's test 13; the ranking
// entry's move and pair and the jump to the end 2; the id's store and the
// record's test 8; this cabinet's steps: the split's three moves and pair,
// the music 36 (its own split, shared with the music selection), the status
// 10 and its call's move and pair, the walk's set-up 3 and a pass 19 (the
// index's test 2, the live test 7, the countdown 4, the next index and the
// branch back 6); the player bits' test 4 and stores 16; bit 7's test 2 and
// store 4; the byte's test 4 and store 1; the record's call, its move and
// pair; the key's store 3; 0's move 1, the end's reloads 3 and the return 2.
// The 38 words the steps leave of the range are shared out over them by
// their words (the frame, the pairs, the music and the return take none),
// each charged at its step's start, so that a record without a block
// charges only the steps it runs. The call sites stand where that layout
// puts them.
constexpr gx::step kSetUpSteps[] = {
    {.name = "frame", .fixed = 4},                                      // sp, ra, s0, s1
    {.name = "clears", .words = 13},     {.name = "rank", .words = 1},  // its argument's move
    {.name = "rank_call", .fixed = 2},   {.name = "rank_jump", .words = 2}, {.name = "id", .words = 8},
    {.name = "split", .words = 3},  // its three argument moves
    {.name = "split_call", .fixed = 2},  {.name = "music", .fixed = 36},    {.name = "status", .words = 10},
    {.name = "switch", .words = 1},  // its argument's move
    {.name = "switch_call", .fixed = 2}, {.name = "walk", .words = 3},      {.name = "index", .words = 2},
    {.name = "live", .words = 7},        {.name = "countdown", .words = 4}, {.name = "next", .words = 6},
    {.name = "flags", .words = 4},       {.name = "bits", .words = 16},     {.name = "flag_test", .words = 2},
    {.name = "flag_or", .words = 4},     {.name = "byte_test", .words = 4}, {.name = "byte", .words = 1},
    {.name = "record", .words = 1},  // its argument's move
    {.name = "record_call", .fixed = 2}, {.name = "key", .words = 3},       {.name = "zero", .words = 1},
    {.name = "reloads", .words = 3},     {.name = "return", .fixed = 2},
};
constexpr gx::layout kSetUp = gx::lay_out({.first = 0x800B63F0u, .last = 0x800B66D8u}, kSetUpSteps);

GUEST_ROUTINE(800B63F0, 800B66D8) {
  constexpr gx::laid<kSetUp> lay;
  constexpr int kPass = lay.steps("index", "next");
  gx::frame fr(32, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  lay.run("frame");
  auto end = [&](u32 v0) {
    g::r(g::V0, v0);
    lay.run("reloads");
    fr.restore(g::S0, 16);
    fr.restore(g::S1, 20);
    fr.pop();
    g::ret();
  };
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::wr32(rec + PR_FLAGS, g::rd32(rec + PR_FLAGS) & ~(player_record::kNodeDoneBit | player_record::kDoneByConditionBit |
                                                      player_record::kAdvanceBit));
  g::wr8(rec + PR_BLEND_MARK, 0);
  g::wr16(rec + PR_NODE_HALF, 0);
  g::wr32(rec + PR_UPDATE, 0);
  const u32 p = g::rd32(rec + PR_NODE);
  g::r(g::S1, p);
  lay.run("clears");
  if (p == 0xFFFFFFFFu) {
    lay.lead("rank");
    if (!gx::call1(kRankingEntry, lay.at("rank_call"), rec)) return;  // end-of-game ranking entry
    lay.run("rank_jump");
    lay.skip("id", "zero");  // the block's steps
    return end(1);
  }
  lay.skip("rank", "rank_jump");  // the ranking entry
  g::wr16(rec + PR_NODE_ID, g::rd16(p));
  lay.run("id");
  if (player_record::is_local(g::rd32(rec + PR_FLAGS), g::rd32(player_record::kLocalIndex))) {
    lay.lead("split");
    if (!gx::call3(kSplitFields, lay.at("split_call"), u32(s32(g::rds16(p))), kGamePart, kStagePoint)) return;
    if (!select_music(g::rds16(p + 68), lay.site("music", 3 + 1))) return;  // the stop's call after its test and move
    const u16 fl = g::rd16(p + 70);
    u32 s = 0;
    if (!(fl & 2u) && g::rd32(p + 84) == 0xFFFFFFFFu) s = g::rd8(p + 70) != 0 ? 1u : 0u;
    lay.run("status");
    lay.lead("switch");
    if (!gx::call1(kStatusSwitch, lay.at("switch_call"), s)) return;
    // One step of the removal countdown of every live object.
    s32 j = object_pool::first_active();
    lay.run("walk");
    for (;;) {
      lay.run("index");
      if (j < 0) {
        lay.skip("live", "next");  // the rest of the pass
        break;
      }
      const u32 r = object_pool::record(j);
      lay.run("live");
      if (live(g::rd16(r + REC_FLAGS))) {
        const u32 b = r + object_pool::REC_BLOCK;
        g::wr16(b + in_block(OBJ_REMOVAL), u16(g::rd16(b + in_block(OBJ_REMOVAL)) - 1));
        lay.run("countdown");
      } else {
        lay.skip("countdown");
      }
      j = object_pool::next_index(r);
      gx::loop_pass(lay.with("next"), kPass);
    }
  } else {
    lay.skip("split", "next");  // this cabinet's steps
  }
  const u16 fl = g::rd16(p + 70);
  lay.run("flags");
  if (!(fl & 0x10u)) {
    const u32 f24 =
        (g::rd32(rec + PR_FLAGS) & ~player_record::kPlayer1Bit) | ((fl & 4u) ? player_record::kPlayer1Bit : 0u);
    g::wr32(rec + PR_FLAGS, f24);
    const u32 f25 =
        (g::rd32(rec + PR_FLAGS) & ~player_record::kPlayer2Bit) | ((fl & 8u) ? player_record::kPlayer2Bit : 0u);
    g::wr32(rec + PR_FLAGS, f25);
    lay.run("bits");
  } else {
    lay.skip("bits");  // the player bits
  }
  lay.run("flag_test");
  if (fl & 0x80u) {
    g::wr8(prog::kGameFlags, u8(g::rd8(prog::kGameFlags) | 2u));
    lay.run("flag_or");
  } else {
    lay.skip("flag_or");  // bit 7's store
  }
  const u8 b70 = g::rd8(p + 70);
  lay.run("byte_test");
  if (b70 != 0xFF) {
    g::wr8(rec + PR_PROGRESS, b70);
    lay.run("byte");
  } else {
    lay.skip("byte");  // the byte's store
  }
  lay.lead("record");
  if (!gx::call1(kRecordFromBlock, lay.at("record_call"), rec)) return;  // record fields from the block
  g::wr32(rec + PR_OBJECT_KEY, g::rd32(p + 20));
  lay.run("key");
  lay.run("zero");
  end(0);
}

// (player record): the full step. v0 = 1 without a block, -1 without a
// value entry, else the new value record's first word.
GUEST_ROUTINE(800B66DC, 800B680C) {
  gx::frame fr(48, 40);
  fr.keep(g::S1, 36);
  fr.keep(g::S0, 32);
  auto leave = [&](u32 v0) {
    g::r(g::V0, v0);
    g::charge(5);
    fr.restore(g::S0, 32);
    fr.restore(g::S1, 36);
    fr.pop();
    g::ret();
  };
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  const u32 p = g::rd32(rec + PR_NODE);
  g::r(g::S1, p);
  g::charge(5);
  if (!g::call(kApplyBlock, 0x800B66F0u)) return;
  g::charge(2);
  // Each value slot has its call and its stores of the three bytes (10 words;
  // the split between the steps is an estimate, and so are the call sites
  // placed by it), a path running one.
  constexpr int kSlotSide = 2 + 2 + 6;
  constexpr int kValue = 18 + 2 * kSlotSide + 14;  // the value record, its slot and its copy
  if (g::r(g::V0) != 0) {
    gx::skips(2 * (1 + 2) + 3 + kValue);  // the object calls and the value
    return leave(g::r(g::V0));
  }
  if (!gx::call1(kKeyedCreate, 0x800B6704u, g::rd32(p + 20))) return;  // the keyed object
  if (!gx::call1(kCompanions, 0x800B6710u, rec)) return;               // the companion pair
  const u32 e = g::rd32(p + 88);
  g::charge(3);
  if (e == 0xFFFFFFFFu) {
    gx::skips(kValue);
    return leave(0xFFFFFFFFu);
  }
  const u32 v = fr.sp() + 16;
  for (u32 n = 0; n < 4; ++n) g::wr16(v + 2 * n, u16(g::rd32(e + 4 * n)));
  for (u32 n = 0; n < 3; ++n) g::wr8(v + 8 + n, g::rd8(e + 17 + n));
  g::charge(18);
  const bool second = (g::rd32(rec + PR_FLAGS) & player_record::kSecondSetBit) != 0;
  gx::skips(kSlotSide);  // the other slot's side
  if (!gx::call2(second ? kSetSlot2 : kSetSlot1, 0x800B679Cu, v, 0)) return;
  const u32 bytes = second ? kValueSlot2Bytes : kValueSlot1Bytes;
  for (u32 n = 0; n < 3; ++n) g::wr8(bytes + n, g::rd8(v + 8 + n));
  g::charge(6);
  for (u32 n = 0; n < 6; ++n) g::wr16(rec + PR_LIGHT + 2 * n, g::rd16(v + 2 * n));
  g::charge(14);
  leave(g::rd32(v));
}
