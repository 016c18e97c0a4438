// First-frame set-ups of the tool's two modes (the sequence tool and the
// track player): screen, projection and light, the work area's start values
// under the persistent record, colour and depth curve, the tagged data
// blocks' entry tables, the first object group or track, and the mode word
// moved on to the mode's per-frame routine.
#include "guest/model_tools/model_tools.h"

using namespace model_tools;

namespace {

constexpr u32 kFrame = 64;
constexpr u32 kSaveS0 = 40, kSaveRa = 56;
constexpr s16 kGroupMarker = -3, kTrackMarker = -2;

// The entry table of a block: T = block + the word at block + `table_word`;
// count n (8 at most) into `count_word`; entry i's address (the table plus its
// offset, plus 2 past a marker when `marker` is not 0) into `addr_words` + 4i.
// An entry without its marker sets `flag_word` to 2. Returns T. Its words
// (table_words): the table, the count and its test 8, the limit 2, an
// entry's pass (with a marker 14, the flag's store 2 of them; without 9).
constexpr int table_words(bool marker) { return 8 + 2 + (marker ? 14 : 9); }
u32 entry_table(u32 block, u32 table_word, u32 count_word, u32 addr_words, s16 marker, u32 flag_word, u32 at) {
  const int pass = marker != 0 ? 14 : 9;
  g::pc(at);
  const u32 t = block + g::rd32(block + table_word);
  s32 n = g::rds32(t);
  g::wr32(count_word, u32(n));
  g::charge(8);
  if (n >= 9) {
    g::wr32(count_word, 8);
    n = 8;
    g::charge(2);
  } else {
    gx::skips(2);  // the limit
  }
  if (n <= 0) gx::skips(pass);  // the entries' loop
  for (s32 i = 0; i < n; ++i) {
    g::pc(at + 0x28);
    const u32 off = g::rd32(t + 4 + 4 * u32(i));
    if (marker != 0) {
      if (g::rds16(t + off) != marker) {
        g::wr32(flag_word, 2);
        g::charge(2);
      } else {
        gx::skips(2);  // the flag's store
      }
      g::wr32(addr_words + 4 * u32(i), t + off + 2);
      gx::pass_end(i + 1 < n, 12, pass);
    } else {
      g::wr32(addr_words + 4 * u32(i), t + off);
      gx::pass_end(i + 1 < n, 9, pass);
    }
  }
  return t;
}

// 8 words: the call with its moves 6, the frame's clear 2.
constexpr int kOpenTrack = 8;
bool open_track(u32 site, u32 bank) {
  if (!call4(kTrackOpen, site, bank, 0, kToolTrack, kTrackFrames)) return false;
  g::pc(site + 8);
  g::wr16(kTrackFrame, 0);
  g::charge(2);
  return true;
}

// The two set-ups, `first` for the sequence tool; `s` is the routine's start.
// The split of the words is an estimate: the frame 6, the clear's call 2, the
// projection's 8 and 5, the light's 8, the view's stores 14, the mode's
// start values (the sequence tool's 35: the stores 6, the slots' set-up 1
// and pass 6, the point's and the timers' stores 22; the track player's 8),
// the work area's 7, the record's call 2, the held bits' test 4 and side 7,
// the colour's call 3, the fade's 6, the counters 6, the init's call 2, the
// group block's search 2, its test 2 and table, the result's test 3 and
// store 2, the spawn block (its search 2, its test 2, the block's word 4,
// the table, the group's call 3 and the leader's store 2) or the track bank
// (its search 2, its test 2, the table and the track, the result's test 3,
// the built-in bank 5 and its track), the pass's call 2, the mode's step
// and the reloads 10, the return 2; the words the steps so split leave over
// (61 of the sequence tool's 255, 49 of the track player's 236) are charged
// with the frame, but for one of the sequence tool's, charged with the
// reloads: its group's call lies where the first words put it. The places
// are laid out from these estimates, word after word.
void tool_setup(bool first, u32 s) {
  const int lead = first ? 60 : 49, mode_words = first ? 35 : 8;
  const auto word = [s](int w) { return s + 4 * u32(w); };
  const int B = 43 + lead, W = B + mode_words;  // the mode's start values, the work area
  constexpr int kHeldSide = 7, kGroupSide = table_words(true), kResultSide = 2;
  constexpr int kSpawnSide = 4 + table_words(false) + 3 + 2, kTrackSide = table_words(true) + kOpenTrack;
  constexpr int kBuiltIn = 5 + kOpenTrack;
  gx::frame fr(kFrame, kSaveRa);
  const u32 sp = fr.sp();
  for (int i = 0; i < 4; ++i) g::wr32(sp + kSaveS0 + 4 * u32(i), g::r(g::S0 + i));
  g::charge(6 + lead);

  if (!g::call(kClearPage, word(6 + lead))) return;
  if (!callv(kProjection, word(14 + lead), {1440, 320, 240, 0, 0, 0})) return;
  if (!call3(kProjection2, word(19 + lead), 0, 0, 0)) return;
  if (!callv(kLightSetup, word(27 + lead), {0x2000, 0, 0, 0, 4, 0x2000})) return;

  g::pc(word(29 + lead));
  g::wr32(kStepSize, 1024);
  g::wr32(kToolViewOrigin, 0);
  g::wr32(kToolViewOrigin + 4, first ? 4800 : 0);
  g::wr32(kToolViewOrigin + 8, first ? 64000 : 0);
  for (u32 i = 0; i < 3; ++i) g::wr16(kToolViewAngles + 2 * i, 0);
  g::wr32(kViewRecall, 0);
  g::charge(14);
  if (first) {
    g::wr32(kToolPage, 0);
    g::wr32(kTimerState, 0);
    g::wr32(kLastFrame, 0);
    g::wr32(kPlayControl, 0);
    g::charge(6 + 1);
    for (u32 i = 0; i < 8; ++i) {
      g::wr16(kSlotA + 2 * i, 0);
      g::wr16(kSlotB + 2 * i, 1);
      g::wr16(kSlotC + 2 * i, 0);
      gx::counted_pass(i, 8, 6);
    }
    g::pc(word(B + 13));
    g::wr16(kTableToggle, 0);
    for (u32 i = 0; i < 3; ++i) g::wr32(kPointP + 4 * i, 0);
    for (u32 i = 0; i < 3; ++i) g::wr16(kPointAngles + 2 * i, 0);
    g::wr32(kPointRecall, 0);
    g::wr32(kSelectedSlot, 0);
    g::wr32(kWait, u32(60 * s32(g::rds16(kSlotA))));
    g::wr32(kSlotReload, sh(kSlotB));
    g::wr32(kRepeatCountdown, sh(kSlotC));
    g::charge(22);
  } else {
    g::wr32(kTrackBankIndex, 0);
    g::wr32(kToolPage, 4);
    g::wr32(kTimerState, 2);
    g::wr32(kBankRequest, 1);
    g::charge(8);
  }
  g::pc(word(W));
  g::wr32(kSceneColour, 64);
  g::wr32(kFirstModel, 0xFFFFFFFFu);
  g::wr32(kLastModel, 0xFFFFFFFFu);
  g::wr32(kModelGroup, 0xFFFFFFFFu);
  g::charge(7);
  if (!g::call(kRecordLoad, word(W + 7))) return;  // the persistent record over the start values

  // Bits 0 and 1 held together: no models, no group, depth curve (3, 0).
  g::pc(word(W + 9));
  g::charge(4);
  if ((g::rd16(kHeld) & 3) == 3) {
    g::wr32(kFirstModel, 0xFFFFFFFFu);
    g::wr32(kLastModel, 0xFFFFFFFFu);
    g::wr32(kModelGroup, 0xFFFFFFFFu);
    g::wr8(kDepthCurve, 3);
    g::wr16(kDepthLength, 0);
    g::charge(kHeldSide);
  } else {
    gx::skips(kHeldSide);  // the held bits' side
  }
  if (!call1(kBackdrop, word(W + 21), g::rd32(kSceneColour))) return;
  if (!call4(kDepthFade, word(W + 27), g::rd8(kDepthCurve), sh(kDepthLength), g::rd32(kSceneColour), 1)) return;
  g::pc(word(W + 29));
  for (u32 i = 5; i-- > 0;) g::wr8(kTapCounters + i, 0);
  g::charge(6);
  if (!g::call(kInit, word(W + 35))) return;

  // The model-group block.
  if (!g::call(kGroupSearch, word(W + 37))) return;
  g::pc(word(W + 39));
  g::charge(2);
  if (g::r(g::V0) == 0) {
    entry_table(g::rd32(kGroupBlock), 32, kGroupCount, kGroupTable, kGroupMarker, kGroupResult, word(W + 41));
  } else {
    gx::skips(kGroupSide);  // the group table
  }
  g::pc(word(W + 65));
  g::charge(3);
  if (g::rd32(kGroupResult) != 0) {
    g::wr32(kModelGroup, 0xFFFFFFFFu);
    g::charge(kResultSide);
  } else {
    gx::skips(kResultSide);  // the group's clear
  }

  if (first) {
    // The spawn-list block and the first group.
    if (!g::call(kSpawnSearch, word(W + 70))) return;
    g::pc(word(W + 72));
    g::charge(2);
    if (g::r(g::V0) == 0) {
      const u32 x = g::rd32(kSpawnBlock);
      g::wr32(kSpawnBlockWord, g::rd32(x + 16));
      g::charge(4);
      entry_table(x, 24, kSlotCount, kSpawnLists, 0, 0, word(W + 78));
      if (!call1(kSpawnGroup, 0x8002CFACu, g::rd32(kSpawnLists))) return;
      g::pc(0x8002CFB4u);
      g::wr16(kLeader, u16(g::r(g::V0)));
      g::charge(2);
    } else {
      gx::skips(kSpawnSide);  // the spawn lists and the group
    }
  } else {
    // The track-bank block and its first track, or the built-in bank.
    if (!g::call(kTrackSearch, word(W + 70))) return;
    g::pc(word(W + 72));
    g::charge(2);
    if (g::r(g::V0) == 0) {
      entry_table(g::rd32(kTrackBlock), 28, kTrackBankCount, kTrackBanks, kTrackMarker, kSearchResult, word(W + 74));
      if (!open_track(word(W + 102), g::rd32(kTrackBanks))) return;
    } else {
      gx::skips(kTrackSide);  // the bank table and its track
    }
    g::pc(word(W + 106));
    g::charge(3);
    if (g::rd32(kSearchResult) != 0) {
      g::wr32(kTrackBankCount, 1);
      g::wr32(kTrackBanks, kBuiltInTrackBank);
      g::charge(5);
      if (!open_track(word(W + 118), kBuiltInTrackBank)) return;
    } else {
      gx::skips(kBuiltIn);  // the built-in bank
    }
  }

  const u32 pass_site = word(W + (first ? 102 : 122));
  if (!g::call(kObjectPass, pass_site)) return;
  g::pc(pass_site + 8);
  g::wr32(kTopMode, g::rd32(kTopMode) + 1);
  for (int i = 0; i < 4; ++i) g::r(g::S0 + i, g::rd32(sp + kSaveS0 + 4 * u32(i)));
  g::charge(10 + (first ? 1 : 0));
  fr.pop();
  g::ret();
}

}  // namespace

// Set-up of the sequence tool: spawns the group of the first spawn list.
GUEST_ROUTINE(8002CBFC, 8002CFF4) { tool_setup(true, 0x8002CBFCu); }

// Set-up of the second tool mode: opens the first track of the first bank.
GUEST_ROUTINE(8002E7BC, 8002EB68) { tool_setup(false, 0x8002E7BCu); }
