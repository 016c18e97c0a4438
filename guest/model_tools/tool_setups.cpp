// First-frame set-ups of the tool's two modes (the sequence tool and the
// track player): screen, projection and light, the work area's start values
// under the persistent record, colour and depth curve, the tagged data
// blocks' entry tables, the first object group or track, and the mode word
// moved on to the mode's per-frame routine.
#include <array>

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
// reloads, the return 2. The steps' words below hold their shares already,
// so they take none (a set-up's steps that the other does not run have no
// words); the places are laid out from these words, word after word.
constexpr std::array<gx::step, 37> setup_steps(bool first) {
  const int seq = first ? 1 : 0, track = first ? 0 : 1;
  return {{
      {.name = "entry", .fixed = 10},
      {.name = "clear_call", .fixed = 2},
      {.name = "projection_call", .fixed = 2 + 4 + 2},
      {.name = "projection2_call", .fixed = 3 + 2},
      {.name = "light_call", .fixed = 2 + 4 + 2},
      {.name = "view", .fixed = first ? 23 : 24},
      {.name = "mode_stores", .fixed = first ? 10 : 13},
      {.name = "slot_setup", .fixed = 2 * seq},
      {.name = "slot_pass", .fixed = 10 * seq},
      {.name = "point", .fixed = 35 * seq},
      {.name = "work", .fixed = first ? 12 : 11},
      {.name = "record_call", .fixed = 2},
      {.name = "held_test", .fixed = first ? 7 : 6},
      {.name = "held_side", .fixed = first ? 12 : 11},
      {.name = "backdrop_call", .fixed = 1 + 2},
      {.name = "fade_call", .fixed = 4 + 2},
      {.name = "counters", .fixed = 10},
      {.name = "init_call", .fixed = 2},
      {.name = "group_search_call", .fixed = 2},
      {.name = "group_test", .fixed = 3},
      {.name = "group_table", .fixed = table_words(true)},
      {.name = "result_test", .fixed = 5},
      {.name = "result_store", .fixed = 3},
      {.name = "block_search_call", .fixed = 2},
      {.name = "block_test", .fixed = 3},
      {.name = "block_word", .fixed = 7 * seq},
      {.name = "spawn_table", .fixed = table_words(false) * seq},
      {.name = "spawn_group_call", .fixed = (1 + 2) * seq},
      {.name = "leader", .fixed = 2 * seq},
      {.name = "bank_table", .fixed = table_words(true) * track},
      {.name = "bank_track", .fixed = kOpenTrack * track},
      {.name = "built_in_test", .fixed = 5 * track},
      {.name = "built_in", .fixed = 8 * track},
      {.name = "built_in_track", .fixed = kOpenTrack * track},
      {.name = "pass_call", .fixed = 2},
      {.name = "reloads", .fixed = first ? 11 : 16},
      {.name = "return_pair", .fixed = 2},
  }};
}
constexpr gx::layout kSequenceSetup = gx::lay_out({.first = 0x8002CBFCu, .last = 0x8002CFF4u}, setup_steps(true));
constexpr gx::layout kTrackSetup = gx::lay_out({.first = 0x8002E7BCu, .last = 0x8002EB68u}, setup_steps(false));
static_assert(gx::same_steps(kSequenceSetup, kTrackSetup));
using setup_layout = gx::laid_member<kSequenceSetup>;

void tool_setup(bool first) {
  const setup_layout lay{first ? kSequenceSetup : kTrackSetup};
  gx::frame fr(kFrame, kSaveRa);
  const u32 sp = fr.sp();
  for (int i = 0; i < 4; ++i) g::wr32(sp + kSaveS0 + 4 * u32(i), g::r(g::S0 + i));
  lay.run("entry");

  if (!g::call(kClearPage, lay.site("clear_call"))) return;
  if (!callv(kProjection, lay.site("projection_call", 2 + 4), {1440, 320, 240, 0, 0, 0})) return;
  if (!call3(kProjection2, lay.site("projection2_call", 3), 0, 0, 0)) return;
  if (!callv(kLightSetup, lay.site("light_call", 2 + 4), {0x2000, 0, 0, 0, 4, 0x2000})) return;

  g::wr32(kStepSize, 1024);
  g::wr32(kToolViewOrigin, 0);
  g::wr32(kToolViewOrigin + 4, first ? 4800 : 0);
  g::wr32(kToolViewOrigin + 8, first ? 64000 : 0);
  for (u32 i = 0; i < 3; ++i) g::wr16(kToolViewAngles + 2 * i, 0);
  g::wr32(kViewRecall, 0);
  lay.run("view");
  if (first) {
    g::wr32(kToolPage, 0);
    g::wr32(kTimerState, 0);
    g::wr32(kLastFrame, 0);
    g::wr32(kPlayControl, 0);
    lay.run("mode_stores");
    lay.run("slot_setup");
    for (u32 i = 0; i < 8; ++i) {
      g::wr16(kSlotA + 2 * i, 0);
      g::wr16(kSlotB + 2 * i, 1);
      g::wr16(kSlotC + 2 * i, 0);
      gx::counted_pass(i, 8, lay.with("slot_pass"));
    }
    g::pc(lay.at("point"));
    g::wr16(kTableToggle, 0);
    for (u32 i = 0; i < 3; ++i) g::wr32(kPointP + 4 * i, 0);
    for (u32 i = 0; i < 3; ++i) g::wr16(kPointAngles + 2 * i, 0);
    g::wr32(kPointRecall, 0);
    g::wr32(kSelectedSlot, 0);
    g::wr32(kWait, u32(60 * s32(g::rds16(kSlotA))));
    g::wr32(kSlotReload, sh(kSlotB));
    g::wr32(kRepeatCountdown, sh(kSlotC));
    lay.run("point");
  } else {
    g::wr32(kTrackBankIndex, 0);
    g::wr32(kToolPage, 4);
    g::wr32(kTimerState, 2);
    g::wr32(kBankRequest, 1);
    lay.run("mode_stores");
  }
  g::wr32(kSceneColour, 64);
  g::wr32(kFirstModel, 0xFFFFFFFFu);
  g::wr32(kLastModel, 0xFFFFFFFFu);
  g::wr32(kModelGroup, 0xFFFFFFFFu);
  lay.run("work");
  if (!g::call(kRecordLoad, lay.site("record_call"))) return;  // the persistent record over the start values

  // Bits 0 and 1 held together: no models, no group, depth curve (3, 0).
  lay.run("held_test");
  if ((g::rd16(kHeld) & 3) == 3) {
    g::wr32(kFirstModel, 0xFFFFFFFFu);
    g::wr32(kLastModel, 0xFFFFFFFFu);
    g::wr32(kModelGroup, 0xFFFFFFFFu);
    g::wr8(kDepthCurve, 3);
    g::wr16(kDepthLength, 0);
    lay.run("held_side");
  } else {
    lay.skip("held_side");  // the held bits' side
  }
  if (!call1(kBackdrop, lay.site("backdrop_call", 1), g::rd32(kSceneColour))) return;
  if (!call4(kDepthFade, lay.site("fade_call", 4), g::rd8(kDepthCurve), sh(kDepthLength), g::rd32(kSceneColour), 1))
    return;
  for (u32 i = 5; i-- > 0;) g::wr8(kTapCounters + i, 0);
  lay.run("counters");
  if (!g::call(kInit, lay.site("init_call"))) return;

  // The model-group block.
  if (!g::call(kGroupSearch, lay.site("group_search_call"))) return;
  lay.run("group_test");
  if (g::r(g::V0) == 0) {
    entry_table(g::rd32(kGroupBlock), 32, kGroupCount, kGroupTable, kGroupMarker, kGroupResult, lay.at("group_table"));
  } else {
    lay.skip("group_table");  // the group table
  }
  g::pc(lay.at("result_test"));
  lay.run("result_test");
  if (g::rd32(kGroupResult) != 0) {
    g::wr32(kModelGroup, 0xFFFFFFFFu);
    lay.run("result_store");
  } else {
    lay.skip("result_store");  // the group's clear
  }

  if (first) {
    // The spawn-list block and the first group.
    if (!g::call(kSpawnSearch, lay.site("block_search_call"))) return;
    lay.run("block_test");
    if (g::r(g::V0) == 0) {
      const u32 block = g::rd32(kSpawnBlock);
      g::wr32(kSpawnBlockWord, g::rd32(block + 16));
      lay.run("block_word");
      entry_table(block, 24, kSlotCount, kSpawnLists, 0, 0, lay.at("spawn_table"));
      if (!call1(kSpawnGroup, lay.site("spawn_group_call", 1), g::rd32(kSpawnLists))) return;
      g::wr16(kLeader, u16(g::r(g::V0)));
      lay.run("leader");
    } else {
      lay.skip("block_word", "leader");  // the spawn lists and the group
    }
  } else {
    // The track-bank block and its first track, or the built-in bank.
    if (!g::call(kTrackSearch, lay.site("block_search_call"))) return;
    lay.run("block_test");
    if (g::r(g::V0) == 0) {
      entry_table(g::rd32(kTrackBlock), 28, kTrackBankCount, kTrackBanks, kTrackMarker, kSearchResult,
                  lay.at("bank_table"));
      if (!open_track(lay.site("bank_track", 4), g::rd32(kTrackBanks))) return;
    } else {
      lay.skip("bank_table", "bank_track");  // the bank table and its track
    }
    g::pc(lay.at("built_in_test"));
    lay.run("built_in_test");
    if (g::rd32(kSearchResult) != 0) {
      g::wr32(kTrackBankCount, 1);
      g::wr32(kTrackBanks, kBuiltInTrackBank);
      lay.run("built_in");
      if (!open_track(lay.site("built_in_track", 4), kBuiltInTrackBank)) return;
    } else {
      lay.skip("built_in", "built_in_track");  // the built-in bank
    }
  }

  if (!g::call(kObjectPass, lay.site("pass_call"))) return;
  g::wr32(kTopMode, g::rd32(kTopMode) + 1);
  for (int i = 0; i < 4; ++i) g::r(g::S0 + i, g::rd32(sp + kSaveS0 + 4 * u32(i)));
  lay.run("reloads");
  fr.pop();
  g::ret();
}

}  // namespace

// Set-up of the sequence tool: spawns the group of the first spawn list.
GUEST_ROUTINE(8002CBFC, 8002CFF4) { tool_setup(true); }

// Set-up of the second tool mode: opens the first track of the first bank.
GUEST_ROUTINE(8002E7BC, 8002EB68) { tool_setup(false); }
