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
// The split of the words is an estimate, each step holding in proportion
// its share of the range's words that none of them names (60 of the
// sequence tool's 255 before its group's call, whose site the code gives,
// and one in its reloads; 49 of the track player's 236): the frame's saves,
// the clear's call 2, the projection's 8 and 5, the light's 8, the view's
// stores, the mode's start values (the sequence tool's stores, the slots'
// set-up and pass, the point's and the timers' stores; the track player's
// stores), the work area's, the record's call 2, the held bits' test and
// side, the colour's call 3, the fade's 6, the counters, the init's call 2,
// the group block's search 2, its test and table, the result's test and
// store, the spawn block (its search 2, its test, the block's word, the
// table, the group's call 3 and the leader's store) or the track bank (its
// search 2, its test, the table and the track, the result's test, the
// built-in bank and its track), the pass's call 2, the mode's step and the
// reloads, the return 2. The places are laid out from these estimates, word
// after word.
struct setup_words {
  int entry, view, mode_stores, slot_setup, slot_pass, point, work, held_test, held_side, counters, group_test,
      result_test, result_store, block_test, block_word, leader, built_in_test, built_in, reloads;
};
constexpr setup_words kSequenceWords{.entry = 10,
                                     .view = 23,
                                     .mode_stores = 10,
                                     .slot_setup = 2,
                                     .slot_pass = 10,
                                     .point = 35,
                                     .work = 12,
                                     .held_test = 7,
                                     .held_side = 12,
                                     .counters = 10,
                                     .group_test = 3,
                                     .result_test = 5,
                                     .result_store = 3,
                                     .block_test = 3,
                                     .block_word = 7,
                                     .leader = 2,
                                     .built_in_test = 0,
                                     .built_in = 0,
                                     .reloads = 11};
constexpr setup_words kTrackWords{.entry = 10,
                                  .view = 24,
                                  .mode_stores = 13,
                                  .slot_setup = 0,
                                  .slot_pass = 0,
                                  .point = 0,
                                  .work = 11,
                                  .held_test = 6,
                                  .held_side = 11,
                                  .counters = 10,
                                  .group_test = 3,
                                  .result_test = 5,
                                  .result_store = 3,
                                  .block_test = 3,
                                  .block_word = 0,
                                  .leader = 0,
                                  .built_in_test = 5,
                                  .built_in = 8,
                                  .reloads = 16};
// The words of the whole routine, laid out as tool_setup lays them.
constexpr int setup_total(const setup_words& x, bool first) {
  const int head = x.entry + 2 + 8 + 5 + 8 + x.view +
                   (first ? x.mode_stores + x.slot_setup + x.slot_pass + x.point : x.mode_stores) + x.work + 2 +
                   x.held_test + x.held_side + 3 + 6 + x.counters + 2 + 2 + x.group_test + table_words(true) +
                   x.result_test + x.result_store + 2;
  const int block = first ? x.block_test + x.block_word + table_words(false) + 3 + x.leader
                          : x.block_test + table_words(true) + kOpenTrack + x.built_in_test + x.built_in + kOpenTrack;
  return head + block + 2 + x.reloads + 2;
}
static_assert(setup_total(kSequenceWords, true) == gx::words(0x8002CBFCu, 0x8002CFF4u));
static_assert(setup_total(kTrackWords, false) == gx::words(0x8002E7BCu, 0x8002EB68u));

void tool_setup(bool first, u32 s) {
  const setup_words& x = first ? kSequenceWords : kTrackWords;
  int w = 0;  // the layout's words so far
  // The jal of a call with `moves` argument moves at the layout's position,
  // which then moves past the call.
  const auto call_at = [s, &w](int moves) {
    const u32 site = s + 4u * u32(w + moves);
    w += moves + 2;
    return site;
  };
  const auto word = [s, &w]() { return s + 4u * u32(w); };
  gx::frame fr(kFrame, kSaveRa);
  const u32 sp = fr.sp();
  for (int i = 0; i < 4; ++i) g::wr32(sp + kSaveS0 + 4 * u32(i), g::r(g::S0 + i));
  g::charge(x.entry);
  w = x.entry;

  if (!g::call(kClearPage, call_at(0))) return;
  if (!callv(kProjection, call_at(2 + 4), {1440, 320, 240, 0, 0, 0})) return;
  if (!call3(kProjection2, call_at(3), 0, 0, 0)) return;
  if (!callv(kLightSetup, call_at(2 + 4), {0x2000, 0, 0, 0, 4, 0x2000})) return;

  g::wr32(kStepSize, 1024);
  g::wr32(kToolViewOrigin, 0);
  g::wr32(kToolViewOrigin + 4, first ? 4800 : 0);
  g::wr32(kToolViewOrigin + 8, first ? 64000 : 0);
  for (u32 i = 0; i < 3; ++i) g::wr16(kToolViewAngles + 2 * i, 0);
  g::wr32(kViewRecall, 0);
  g::charge(x.view);
  w += x.view;
  if (first) {
    g::wr32(kToolPage, 0);
    g::wr32(kTimerState, 0);
    g::wr32(kLastFrame, 0);
    g::wr32(kPlayControl, 0);
    g::charge(x.mode_stores + x.slot_setup);
    for (u32 i = 0; i < 8; ++i) {
      g::wr16(kSlotA + 2 * i, 0);
      g::wr16(kSlotB + 2 * i, 1);
      g::wr16(kSlotC + 2 * i, 0);
      gx::counted_pass(i, 8, x.slot_pass);
    }
    w += x.mode_stores + x.slot_setup + x.slot_pass;
    g::pc(word());
    g::wr16(kTableToggle, 0);
    for (u32 i = 0; i < 3; ++i) g::wr32(kPointP + 4 * i, 0);
    for (u32 i = 0; i < 3; ++i) g::wr16(kPointAngles + 2 * i, 0);
    g::wr32(kPointRecall, 0);
    g::wr32(kSelectedSlot, 0);
    g::wr32(kWait, u32(60 * s32(g::rds16(kSlotA))));
    g::wr32(kSlotReload, sh(kSlotB));
    g::wr32(kRepeatCountdown, sh(kSlotC));
    g::charge(x.point);
    w += x.point;
  } else {
    g::wr32(kTrackBankIndex, 0);
    g::wr32(kToolPage, 4);
    g::wr32(kTimerState, 2);
    g::wr32(kBankRequest, 1);
    g::charge(x.mode_stores);
    w += x.mode_stores;
  }
  g::wr32(kSceneColour, 64);
  g::wr32(kFirstModel, 0xFFFFFFFFu);
  g::wr32(kLastModel, 0xFFFFFFFFu);
  g::wr32(kModelGroup, 0xFFFFFFFFu);
  g::charge(x.work);
  w += x.work;
  if (!g::call(kRecordLoad, call_at(0))) return;  // the persistent record over the start values

  // Bits 0 and 1 held together: no models, no group, depth curve (3, 0).
  g::charge(x.held_test);
  if ((g::rd16(kHeld) & 3) == 3) {
    g::wr32(kFirstModel, 0xFFFFFFFFu);
    g::wr32(kLastModel, 0xFFFFFFFFu);
    g::wr32(kModelGroup, 0xFFFFFFFFu);
    g::wr8(kDepthCurve, 3);
    g::wr16(kDepthLength, 0);
    g::charge(x.held_side);
  } else {
    gx::skips(x.held_side);  // the held bits' side
  }
  w += x.held_test + x.held_side;
  if (!call1(kBackdrop, call_at(1), g::rd32(kSceneColour))) return;
  if (!call4(kDepthFade, call_at(4), g::rd8(kDepthCurve), sh(kDepthLength), g::rd32(kSceneColour), 1)) return;
  for (u32 i = 5; i-- > 0;) g::wr8(kTapCounters + i, 0);
  g::charge(x.counters);
  w += x.counters;
  if (!g::call(kInit, call_at(0))) return;

  // The model-group block.
  if (!g::call(kGroupSearch, call_at(0))) return;
  g::charge(x.group_test);
  w += x.group_test;
  if (g::r(g::V0) == 0) {
    entry_table(g::rd32(kGroupBlock), 32, kGroupCount, kGroupTable, kGroupMarker, kGroupResult, word());
  } else {
    gx::skips(table_words(true));  // the group table
  }
  w += table_words(true);
  g::pc(word());
  g::charge(x.result_test);
  if (g::rd32(kGroupResult) != 0) {
    g::wr32(kModelGroup, 0xFFFFFFFFu);
    g::charge(x.result_store);
  } else {
    gx::skips(x.result_store);  // the group's clear
  }
  w += x.result_test + x.result_store;

  if (first) {
    // The spawn-list block and the first group.
    if (!g::call(kSpawnSearch, call_at(0))) return;
    g::charge(x.block_test);
    w += x.block_test;
    const int spawn_words = x.block_word + table_words(false) + 3 + x.leader;
    if (g::r(g::V0) == 0) {
      const u32 block = g::rd32(kSpawnBlock);
      g::wr32(kSpawnBlockWord, g::rd32(block + 16));
      g::charge(x.block_word);
      entry_table(block, 24, kSlotCount, kSpawnLists, 0, 0, s + 4u * u32(w + x.block_word));
      const u32 group_site = s + 4u * u32(w + x.block_word + table_words(false) + 1);
      if (!call1(kSpawnGroup, group_site, g::rd32(kSpawnLists))) return;
      g::wr16(kLeader, u16(g::r(g::V0)));
      g::charge(x.leader);
    } else {
      gx::skips(spawn_words);  // the spawn lists and the group
    }
    w += spawn_words;
  } else {
    // The track-bank block and its first track, or the built-in bank.
    if (!g::call(kTrackSearch, call_at(0))) return;
    g::charge(x.block_test);
    w += x.block_test;
    if (g::r(g::V0) == 0) {
      entry_table(g::rd32(kTrackBlock), 28, kTrackBankCount, kTrackBanks, kTrackMarker, kSearchResult, word());
      if (!open_track(s + 4u * u32(w + table_words(true) + 4), g::rd32(kTrackBanks))) return;
    } else {
      gx::skips(table_words(true) + kOpenTrack);  // the bank table and its track
    }
    w += table_words(true) + kOpenTrack;
    g::pc(word());
    g::charge(x.built_in_test);
    if (g::rd32(kSearchResult) != 0) {
      g::wr32(kTrackBankCount, 1);
      g::wr32(kTrackBanks, kBuiltInTrackBank);
      g::charge(x.built_in);
      if (!open_track(s + 4u * u32(w + x.built_in_test + x.built_in + 4), kBuiltInTrackBank)) return;
    } else {
      gx::skips(x.built_in + kOpenTrack);  // the built-in bank
    }
    w += x.built_in_test + x.built_in + kOpenTrack;
  }

  if (!g::call(kObjectPass, call_at(0))) return;
  g::wr32(kTopMode, g::rd32(kTopMode) + 1);
  for (int i = 0; i < 4; ++i) g::r(g::S0 + i, g::rd32(sp + kSaveS0 + 4 * u32(i)));
  g::charge(x.reloads);
  fr.pop();
  g::ret();
}

}  // namespace

// Set-up of the sequence tool: spawns the group of the first spawn list.
GUEST_ROUTINE(8002CBFC, 8002CFF4) { tool_setup(true, 0x8002CBFCu); }

// Set-up of the second tool mode: opens the first track of the first bank.
GUEST_ROUTINE(8002E7BC, 8002EB68) { tool_setup(false, 0x8002E7BCu); }
