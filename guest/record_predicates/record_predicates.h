// Guest data of the small routines that the game's callback tables call on
// objects and player records: predicates answering 0 or 1, setters of guest
// globals, and object routines that track, follow, pick or turn by the
// player records.
#pragma once
#include <initializer_list>

#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/game_states/game_states.h"
#include "guest/player_records/player_records.h"
#include "guest/required_field.h"
#include "guest/object_pool/player_selection.h"

namespace record_predicates {

using player_record::kRecords;  // 0x802F4060
using player_record::kRecord1;  // 0x802F44D4
using player_record::kLocalIndex;
using player_record::PR_FLAGS;
using prog::kLinkMode;
using prog::kGameFlagWord;
using prog::kLeads;
// The shot callback's words and the stand input (the player records' update reads them).
using player_records::kShotRequest;
using player_records::kShotX;
using player_records::kShotY;
using player_records::kStandInput;
// The freeze words of the game states and the count that starts a fade.
using game_states::kPlayAFreeze;
using game_states::kPlayBFreeze;
using game_states::kPlayBTimer;

// Player record fields.
using player_record::PR_BLEND_MARK;
using player_record::PR_CHANGES;
using player_record::PR_FOLLOW_TRACK;
using player_record::PR_LAST_SEEN;
using player_record::PR_NODE;  // the parameter block's address
using player_record::PR_POINTS;
using player_record::PR_SEG_FRAMES;
using player_record::PR_SEG_POINTS;  // the order the pickers compare
using player_record::PR_STATE;
using player_record::kStateSegmentBit;
using player_record::kStateEndBit;
using player_record::kStatePathBit;
using player_record::PR_TARGET_POS;  // its y word is copied less 0x3000 into a following object
using player_record::PR_TRACK_LEN;
using player_record::PR_TRACK_POS;
using player_record::PR_WORK_HALF;
using player_record::PR_WORK_PICK;
using player_record::PR_WORK_STEP;
using player_record::kStateCounterBit;  // lets PR_WORK_PICK count

// Object fields (the routines are handed the state block and reach a field
// at block + in_block(FIELD)). The script's registers R4, R5 and R7
// (OBJ_SCRIPT_REGS + 4k) carry the sine drift's phase, the record
// followers' step table and the pickers' answers.
using object_record::in_block;
using object_record::OBJ_STATE_FLAGS;
using object_record::OBJ_SCRIPT_REGS;
using object_record::OBJ_SCRIPT_CC;  // the predicates' byte sets its Z flag (4)
using object_record::OBJ_AGE;
using object_record::OBJ_PARTNER_ID;  // the word at it is cleared by the drift's clears
using object_record::OBJ_LOCAL_POS;   // its y word receives the sine step
using object_record::OBJ_WORLD_POS;
using object_record::OBJ_LOCAL_ANGLES;
using object_record::OBJ_LOCAL_ANGLE_Y;  // turned by the homing and eased turns
using object_record::OBJ_LOCAL_ANGLE_Z;  // driven by the turn rate
using object_record::OBJ_WORLD_ANGLES;   // the homing turn's matrix angles
using object_record::OBJ_DRAW_FLAGS;  // DRAWF_TARGET_1/2 the player selection, DRAWF_SECOND_PLAYER the referred record
using object_record::OBJ_TRACK_FRAME;
using object_record::OBJ_TRACK_SELECT;
using object_record::OBJ_TARGET_ID;  // the homing turn's target object, -1 a player
using object_record::OBJ_ACTION_SETUP;
using object_record::TIMED_START;  // the eased turn's start, target, steps left and cleared word
using object_record::TIMED_END;
using object_record::TIMED_LEFT;
using object_record::TIMED_CLEARED;
using object_record::EASED_RUNNING;
using object_record::DRIFT_TURN_RATE;
using object_record::FOLLOW_COUNTER;
using object_record::TRACK_TARGET;  // the record followers copy a step-table entry's target here
using object_record::TRACK_TARGET_YAW;
using object_record::TRACKF_TRAIL;
using object_record::TRACKF_TURN;
using object_record::TRACKF_END_POINT;
using object_record::TRACKF_SCALE;
using object_record::TRACKSEL_NUMBER;
using object_record::OBJF_LINK_FED;  // objects fed by the link are held out of these routines
using object_record::OBJF_WAITING;   // the two-phase and eased-turn marker
using object_record::DRAWF_TARGET_1;
using object_record::DRAWF_TARGET_2;
using object_record::DRAWF_AIMING;  // the homing turn aims at a player only with it

// Routines of other topics.
using prog::kPlayerOf;
using prog::kRunBoth;
using prog::kRunBothArg;
using prog::kFindObject;    // (id): v0 = pool index or -1
using prog::kFindBody;      // (id): v0 = the object's script block or -1
using prog::kActionHelper;  // (code, repeats, flags, block)
using prog::kAngleMatrix;   // (x, y, z, nine halfwords): Q14 matrix
using prog::kArctan;        // f0 := atan2(f12, f14)
using prog::kSineTable;     // Q14 sine halfwords, read uncached
using prog::kOpenById;
using prog::kWindowHex;

// The sine-table entry of a 16-bit angle (the low 16 bits of `a`).
inline s32 sine(u32 a) { return g::rds16(kSineTable + 2u * (a & 0xFFFFu)); }

// The answer of a predicate.
inline void answer(bool v) { g::r(g::V0, v ? 1u : 0u); }

// The words of a routine that runs straight through them, from its first to
// its return's delay slot: the stretch its charge is worked out from.
struct straight_words {
  gx::required<u32> first, last;
};
// The end of such a routine that answers `v`: its words charged, the return.
inline void answer_straight(bool v, const straight_words& at) {
  answer(v);
  gx::exit_stretch(at.first, at.last);
  g::ret();
}

// The player records that the selection bits of an object's OBJ_DRAW_FLAGS
// `h` choose (object_pool::selected_players), with the words of its steps:
// each bit's test 3 and its move 1, each record's mask test 4, its player
// bit's test 3 and the answer's bit 1 (estimates; the descriptions give only
// the routines' counts).
inline u32 selection_of(u32 h) {
  gx::step_if((h & object_record::DRAWF_TARGET_1) != 0, 1);
  g::charge(3);
  gx::step_if((h & object_record::DRAWF_TARGET_2) != 0, 1);
  g::charge(3);
  const u32 mask = object_pool::selection_mask(h);
  for (const u32 rec : {kRecords, kRecord1}) {
    g::charge(4);
    if ((g::rd32(rec + PR_FLAGS) & mask) == 0) {
      gx::skips(3 + 1);  // the player bit's test and the answer's bit
    } else {
      g::charge(3);
      gx::step_if(object_pool::player_answers(rec, mask), 1);
    }
  }
  return object_pool::selected_players(mask);
}

// The choice among a selection's cases, the first record (1), the second
// (2), both (3) and none: three tests of 3 words in that order, then the
// case, whose words (`words`, in the same order) the case charges itself.
// Charges the tests the path runs and declares the tests and the cases it
// leaves out.
inline void selection_case(u32 s, const int (&words)[4]) {
  const int tests = s == 1 ? 1 : s == 2 ? 2 : 3;
  const int run = s >= 1 && s <= 3 ? int(s) - 1 : 3;
  g::charge(3 * tests);
  int left = 3 * (3 - tests);
  for (int c = 0; c < 4; ++c)
    if (c != run) left += words[c];
  gx::skips(left);  // the cases not taken and the tests past this one
}

}  // namespace record_predicates
