// Guest data of the results screens: the area results screen run on a pool
// record, the closing results screen that exchanges results, counters and
// rankings with the other cabinet, and the status caption kept up for an
// area. Shared by the screens' routines and their tests.
#pragma once
#include "guest/gx.h"
#include "guest/link_codecs/link_codecs.h"
#include "guest/link_control/link_control.h"
#include "guest/linked_play/linked_play.h"
#include "guest/object_pool/record_layout.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/rankings/rankings.h"
#include "guest/statistics_screen/statistics_screen.h"

namespace results_screens {

using namespace object_record;

// ---- the screens' own record fields --------------------------------------------------------
// RESULTS_PHASE, RESULTS_DONE and RESULTS_REQUESTS of the object record's layout.
// Request bits.
enum : u32 {
  RQ_HEADING = 0x0001,
  RQ_PAGE = 0x0002,  // once
  RQ_TOTALS = 0x0004,
  RQ_TIME = 0x0008,
  RQ_COUNT = 0x0010,
  RQ_PHASE_STEP = 0x0020,  // once
  RQ_WINNER = 0x0040,      // once
  RQ_RATIOS = 0x0080,
  RQ_FADE_OUT = 0x0100,   // once
  RQ_FINAL = 0x0200,      // once
  RQ_FADE_MODE = 0x0400,  // once
};

// ---- player records -----------------------------------------------------------------------------
using player_record::kLocalIndex;  // word: this cabinet's player index w
using player_record::record;
using player_record::PR_FLAGS;
using player_record::PR_POINTS;
using player_record::PR_RESULT;
using player_record::PR_SCORE;
using player_record::kSecondSetBit;  // the set whose results slots the record fills
using player_record::kLinkDrivenBit;
using player_record::PR_STATE;
using player_record::kStateSegmentBit;  // takes the caption down
using player_record::PR_TIME_A;         // time 1 in frames
using player_record::PR_TIME_B;         // time 2 in frames
inline u32 own_record() { return record(g::rd32(kLocalIndex)); }
inline u32 other_record() { return record(1u - g::rd32(kLocalIndex)); }

// ---- the results-exchange block: one set of slots per side ------------------------------------------
// link_control::kCopies[side]: w912 time 1, w916 time 2, w908 first total,
// w904 second total, h924 area mask.
using link_control::kCopies;
// The other side's slots cleared unless the other record is remote (its
// flags read with 8 instructions): its two times and two totals, then its
// area mask set to `mask`; `charge` for the clears. True when cleared.
inline bool clear_other_slots(u16 mask, int charge) {
  const u32 of = g::rd32(other_record() + PR_FLAGS);
  g::charge(8);
  if (of & kLinkDrivenBit) {
    gx::skips(charge);  // the clears
    return false;
  }
  const auto& other = kCopies[(of & kSecondSetBit) ? 1 : 0];
  g::wr32(other.w916, 0);
  g::wr32(other.w912, 0);
  g::wr32(other.w904, 0);
  g::wr32(other.w908, 0);
  g::wr16(other.h924, mask);
  g::charge(charge);
  return true;
}
// The slots of the side a player record's flags name.
inline const link_control::copies& side_slots(u32 player) {
  return kCopies[(g::rd32(player + PR_FLAGS) & kSecondSetBit) ? 1 : 0];
}
constexpr u32 kBonus = 0x802CED08u;        // s32: the area's time bonus
constexpr u32 kBonusTable1 = 0x80240974u;  // 16-byte entries per area: limit, base, step, amount
constexpr u32 kBonusTable2 = 0x80240A08u;  // the same while the link state is not 1
enum : u32 { BT_LIMIT = 0, BT_BASE = 4, BT_STEP = 8, BT_AMOUNT = 12, BT_SIZE = 16 };

// ---- link words, counter pairs and rankings -----------------------------------------------------
using prog::kLinkMode;  // s32: 1 selects the one-side layouts
using prog::kSide;      // s32: this cabinet's side
using prog::kGamePart;
using prog::kStagePoint;
using prog::kPause;
using linked_play::kOwnEvents;   // s16: this cabinet's count A
using linked_play::kOwnShots;    // s16: this cabinet's count B
using linked_play::kPeerEvents;  // s16: the other cabinet's count A
using linked_play::kPeerShots;   // s16: the other cabinet's count B
using prog::kRankingTable;
constexpr u32 kPackedRankings = 0x802D2800u;  // the ranking table packed for the link, 190 bytes
constexpr s32 kClosingScreen = 9;             // statistics screen index of the closing results
constexpr u16 kNoAreas = 0x1000;              // the other side's area mask before its results arrive

// ---- routines -------------------------------------------------------------------------------------
constexpr u32 kAreaStep = 0x8010437Cu;   // (record)
constexpr u32 kAreaClose = 0x80104958u;  // (record)
constexpr u32 kAreaScreen = 0x80104B14u;
constexpr u32 kAreaScreenPhased = 0x80104BBCu;
constexpr u32 kClosingResults = 0x80104C98u;
constexpr u32 kAreaCaption = 0x8010518Cu;
using statistics_screen::kOpen;        // (index, layout variant)
using statistics_screen::kStartFlash;  // statistics phase 1
using statistics_screen::kFinalPhase;  // statistics phase 2
using statistics_screen::kHeading;
using statistics_screen::kArmLabel;
using statistics_screen::kSidePanels;  // (side 0 total, side 1 total, side 0 mask, side 1 mask)
using statistics_screen::kTotalRow;    // (count)
using statistics_screen::kTimeBlock;   // (frames, bonus)
using statistics_screen::kResultMarks;
using statistics_screen::kPercentPanel;  // (side 0 ratio, side 1 ratio)
using statistics_screen::kReset;
using statistics_screen::kK5m1Regs24;       // (a, b, c): the three K5M1 registers
using prog::kFadeUp;                        // (colour, frames)
using prog::kObjectUpdate;                  // (state block)
constexpr u32 kSendResults = 0x800B1710u;   // (player record): link command 0x5D or 0x5E
constexpr u32 kSendRankings = 0x800B2674u;  // (packed table): link command 0x73
constexpr u32 kSendCounters = 0x800B26D8u;  // link command 0x74
using rankings::kPackRanking;               // (table, buffer)
using rankings::kClearReceived;
using rankings::kMerge;
constexpr u32 kSetCaption = 0x800CF6B4u;  // (caption index, negative none)

// The area index from the game's part and point words, in 32-bit arithmetic.
inline s32 area_index() {
  g::charge(6);
  return s32(g::rd32(kStagePoint) + 3u * (g::rd32(kGamePart) - 1u) - 1u);
}

// The statistics screen's layout variant: this cabinet's side, plus 2 while
// the link state is not 1 (6 instructions).
inline u32 screen_variant() {
  const u32 side = g::rd32(kSide);
  const u32 v = side + (g::rds32(kLinkMode) != 1 ? 2u : 0u);
  g::charge(6);
  return v;
}

// A one-shot request: its bit set in the results record's done halfword
// first, then true for the action; false when it was served already.
// `read_charge` is charged after the done halfword is read.
inline bool take_once(u32 rec, u32 bit, int read_charge) {
  const u32 done = g::rd16(rec + RESULTS_DONE);
  g::charge(read_charge);
  if (done & bit) {
    gx::skips(2);  // the bit's store
    return false;
  }
  g::wr16(rec + RESULTS_DONE, u16(done | bit));
  g::charge(2);
  return true;
}

// The side panels with the two sides' totals (worked out by the caller) and
// their area masks, read then; `charge` before the call at `site`. False
// while an unwind passes.
[[nodiscard]] inline bool side_panels(u32 total0, u32 total1, int charge, u32 site) {
  const u32 m0 = u32(s32(g::rds16(kCopies[0].h924)));
  const u32 m1 = u32(s32(g::rds16(kCopies[1].h924)));
  g::charge(charge);
  return gx::call4(kSidePanels, site, total0, total1, m0, m1);
}

// The opening step every pool-record routine of these screens shares: unless
// play is paused, the object's update (while it is not skipped and has a
// key), then bit 16 of the object flags and the skip halfword cleared; an
// ended object marks its record for release. `ended` is then true and the
// routine runs its end action. False while an unwind passes through.
// Its words are an estimate: 5 to the pause's test, 6 of the update's
// tests, the update's argument 1, then 9 of the flags' and the skip's
// stores and the end's test, 4 of the release mark; the update's call
// stands at `update_site`, 12 words past where the step begins.
[[nodiscard]] inline bool object_step(u32 rec, u32 update_site, bool& ended) {
  ended = false;
  g::charge(5);
  if (g::rds16(kPause) != 0) {
    gx::skips(6 + 3 + 9 + 4);  // the rest of the step
    return true;
  }
  g::charge(6);
  if (g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0) {
    g::r(g::A0, rec + OBJ_STATE_FLAGS);
    g::charge(1);
    if (!g::call(kObjectUpdate, update_site)) return false;
  } else {
    gx::skips(1 + 2);  // the update's call
  }
  g::pc(update_site + 8u);
  g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & 0xFFFEFFFFu);
  g::wr16(rec + OBJ_SKIP_UPDATE, 0);
  g::charge(9);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
    g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
    g::charge(4);
    ended = true;
  } else {
    gx::skips(4);  // the release mark
  }
  return true;
}

}  // namespace results_screens
