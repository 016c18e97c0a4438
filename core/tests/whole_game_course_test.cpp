// The player's side of a whole game on the demonstration set: the play
// mode chosen with the gun, the gun firing, running empty and reloading in
// cover, lives lost to the node's time limit, the continue prompt taken
// with a coin and a shot at YES, refused with a shot at NO, and the screens
// after the play back to the attract cycle. Each run must end without a
// trap, an FP stop or a jump to no known instruction, and leave the game's
// own state words as the road demands.
#include <string>

#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

// ---- inputs (the I/O board's switch word and the gun position) -----------------------------------
constexpr u32 kCoins = 0x01, kTrigger = 0x10, kPedal = 0x20;

// One input held for `frames` frames from `first`.
std::string press(u32 bits, u32 first, u32 frames) {
  char b[40];
  std::snprintf(b, sizeof b, "%x@%u+%u,", bits, first, frames);
  return b;
}
// Trigger pulls of three frames, every `step` frames in [first, end).
std::string pulls(u32 first, u32 end, u32 step) {
  std::string s;
  for (u32 f = first; f < end; f += step) s += press(kTrigger, f, 3);
  return s;
}
// Two coins, then the play-mode choice shot into its lower area (single
// play) long before the choice's 900-frame countdown would run out.
std::string coins_and_choice() { return press(kCoins, 600, 6) + press(kCoins, 640, 6) + pulls(700, 800, 12); }
// Gun positions as fractions of the picture: the choice's lower area, then
// the picture's centre once the stage runs.
constexpr const char* kChoiceAim = "0.5:0.69@0";
// The continue prompt's YES and NO boxes.
constexpr const char* kYesAim = "0.21:0.48";
constexpr const char* kNoAim = "0.79:0.48";

// ---- the game's words ----------------------------------------------------------------------------
constexpr u32 kRecord0 = 0x802F4060u;  // this cabinet's player record
constexpr u32 PR_STATE = 92, PR_TRACK_POS = 104, PR_TRACK_LEN = 106, PR_TRACK_ID = 110, PR_NEXT_TRACK = 112;
constexpr u32 PR_NODE = 856, PR_FLAGS = 880, PR_RESULT = 924, PR_SHOTS = 926, PR_LIVES = 928;
constexpr u32 kAutomaticGun = 0x08, kMayFire = 0x80, kFlowBit = 0x2000, kContinueTaken = 0x1000;
constexpr u32 kShotsCounted = 0x802F3D38u;  // every shot the aim step started
constexpr u32 kFlowState = 0x802CE85Cu;     // the continue prompt's state
constexpr u32 kSettings = 0x802CEE00u;
constexpr u32 kOneNameTable = 0x802F4B20u;  // ranking rows of 20 bytes: three characters first
constexpr u32 kFirstNodes = 0x802F3FECu;    // the route's first nodes, the local record's first

u16 rec_half(const whole_run& r, u32 field) { return r.half(kRecord0 + field); }

// Two coins, the mode chosen by a shot, then at the firing spot: out of
// cover (pedal held) fifteen pulls, of which the full magazine of nine
// fire; back in cover, the gun is reloaded; out again, three more shots.
TEST(WholeGameCourse, AShotChoosesThePlayModeAndTheGunFiresRunsEmptyAndReloadsInCover) {
  const std::string inputs = coins_and_choice() + press(kPedal, 900, 250) + pulls(950, 1100, 10) +
                             press(kPedal, 1230, 200) + pulls(1250, 1280, 10);
  const whole_run r = run_whole("gun", 1350, "VDL_PRESS=" + inputs + " VDL_AIM=" + kChoiceAim + ",0.5:0.5@850");
  expect_clean(r);
  // The stage runs long before the choice's countdown would have ended it
  // (frame 1,610 without the shot).
  EXPECT_EQ(r.sword(kTopMode), 6);
  // The log's end says a game alone is in play, with this cabinet's player.
  EXPECT_NE(r.log.find(" passes of the game's main loop, top-level mode 6, a game in play (not linked), part 1, "),
            std::string::npos)
      << r.log.substr(r.log.size() > 2000 ? r.log.size() - 2000 : 0);
  EXPECT_NE(r.log.find("; players in play: 1 (this cabinet's, "), std::string::npos);
  for (u32 routine : {0x8001EBA4u, 0x8001FCCCu, 0x80012CB0u}) EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  // The settings came from the set's defaults into the formatted backup
  // RAM: three lives, the gun's horizontal reference.
  EXPECT_EQ(r.ram[(kSettings + 4) & 0x3FFFFFu], 3u);
  EXPECT_EQ(r.half(kSettings + 0x0C), 457u);
  // The record stands at the end of the firing spot's track (20 frames,
  // opened when the approach ended), where it may fire.
  EXPECT_EQ(rec_half(r, PR_TRACK_ID), 640u);
  EXPECT_EQ(s16(rec_half(r, PR_NEXT_TRACK)), 641);
  EXPECT_EQ(r.word(kRecord0 + PR_STATE) & 1u, 1u);
  EXPECT_EQ(rec_half(r, PR_TRACK_LEN), 20u);
  EXPECT_EQ(rec_half(r, PR_TRACK_POS), 19u);
  EXPECT_EQ(r.word(kRecord0 + PR_FLAGS) & kMayFire, kMayFire);
  // One shot chose the mode. A hand gun fires nine of the fifteen pulls
  // (the magazine; the six pulls on an empty gun fire nothing), is
  // reloaded in cover and fires three more: six left. The stage's objects
  // may give the player the automatic gun (bit 2 of its character byte,
  // bit 3 of the flags), which fires every pull and keeps the magazine
  // full.
  const bool automatic = (r.word(kRecord0 + PR_FLAGS) & kAutomaticGun) != 0;
  std::printf("[WHOLE] the player's gun is %s\n", automatic ? "automatic" : "a hand gun");
  EXPECT_EQ(r.word(kShotsCounted), 1u + (automatic ? 15u : 9u) + 3u);
  EXPECT_EQ(s16(rec_half(r, PR_SHOTS)), automatic ? 9 : 6);
  EXPECT_EQ(s16(rec_half(r, PR_LIVES)), 3);
  // The segment step, the status bits with the reload, the local gun's
  // frame, the aim reading and step, the shot's hit test.
  for (u32 routine :
       {0x800A0E5Cu, 0x80034A8Cu, 0x80013170u, 0x80013644u, 0x80090C88u, 0x80091010u, 0x80013BB4u, 0x80084598u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// Trigger and pedal held as the screen sequence starts ask for the gun
// adjustment: after the single-play start screen the adjustment screen
// opens (mode 16); a shot at the picture's centre confirms the references,
// a shot at its exit box closes it, and the game starts.
TEST(WholeGameCourse, TriggerAndPedalHeldAtTheStartOpenTheGunAdjustmentBeforeThePlay) {
  const std::string inputs =
      press(kCoins, 600, 6) + press(kCoins, 640, 6) + press(kTrigger | kPedal, 600, 80) + pulls(720, 1000, 12);
  const whole_run r = run_whole("gun adjustment", 1100,
                                "VDL_PRESS=" + inputs + " VDL_AIM=" + kChoiceAim + ",0.5:0.5@790,0.8875:0.35@850");
  expect_clean(r);
  EXPECT_EQ(r.word(0x802CE934u), 1u);   // the adjustment asked for
  EXPECT_EQ(r.sword(0x802CEAB4u), 41);  // the screen closed
  EXPECT_EQ(r.sword(kTopMode), 6);
  // The sequence's second mode and its adjustment step; the screen's
  // opening and steps.
  for (u32 routine : {0x800213D4u, 0x8001FF2Cu, 0x80091A00u, 0x80091ADCu})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// Standing in cover at the firing spot, the node's time limit (40 seconds,
// then five after each reload) takes the three lives one by one and the
// continue prompt comes up; pulls at its NO box (the gun points there from
// well before the prompt, so the first pull once its aim is open counts)
// refuse it, and the screen after the play leads back to the attract
// cycle. The route does not end meanwhile: its end needs the player out of
// cover.
TEST(WholeGameCourse, LivesRunOutAndARefusedContinueEndsTheGame) {
  const std::string inputs = coins_and_choice() + pulls(3000, 5200, 8);
  const whole_run r =
      run_whole("continue refused", 5400, "VDL_PRESS=" + inputs + " VDL_AIM=" + kChoiceAim + "," + kNoAim + "@2900");
  expect_clean(r);
  EXPECT_EQ(r.sword(kTopMode), 11);  // the attract cycle again
  EXPECT_EQ(s16(rec_half(r, PR_LIVES)), 0);
  EXPECT_EQ(rec_half(r, PR_RESULT) & kContinueTaken, 0u);
  EXPECT_EQ(r.word(kRecord0 + PR_FLAGS) & kFlowBit, kFlowBit);
  EXPECT_EQ(r.sword(kFlowState), 5);                           // closed by the shot at NO
  EXPECT_EQ(r.word(kRecord0 + PR_NODE), r.word(kFirstNodes));  // still the stage node
  // The time limit's step and the hit event; the flow's entry, handler and
  // states 0-3 and 5; the NO display step; the panel screen after the play
  // with the link hand-over's wait and answer states.
  for (u32 routine : {0x80014BA8u, 0x80026E00u, 0x80016698u, 0x80016B3Cu, 0x80017024u, 0x800166D4u, 0x8001685Cu,
                      0x800170BCu, 0x80016F64u, 0x80015D24u, 0x8001541Cu, 0x80015550u, 0x80014E50u, 0x80014F3Cu})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// The lives run out as above; a coin put in before, the prompt offers YES
// and pulls at its box take the continue (three lives again, the result's
// continue bit; the time limit may take one before the stage ends). The stage's pace object brings in the area results
// screen (its object opens the statistics screen of the area) and then
// ends the stage script's object; out of cover (the pedal held), the
// player leaves the stage node, and the route ends: the result ranks (place 11, above the defaults' empty rows),
// the name entry runs (the same pulls hit the grid's Z cell three times,
// its timer closes it) and stores the name into the one-name table, the
// word screen follows and then the ranking display.
TEST(WholeGameCourse, AContinueIsTakenAndTheRouteEndsInTheNameEntryAndTheRankings) {
  const std::string inputs =
      coins_and_choice() + press(kCoins, 3600, 6) + pulls(3610, 5100, 8) + press(kPedal, 4250, 3000);
  const whole_run r = run_whole("continue taken, name entry", 6700,
                                "VDL_PRESS=" + inputs + " VDL_AIM=" + kChoiceAim + "," + kYesAim + "@3550");
  expect_clean(r);
  EXPECT_EQ(rec_half(r, PR_RESULT) & kContinueTaken, kContinueTaken);
  EXPECT_GT(s16(rec_half(r, PR_LIVES)), 0);  // the continued game went on to the route's end
  EXPECT_EQ(r.word(kRecord0 + PR_NODE), 0xFFFFFFFFu);
  EXPECT_EQ(r.sword(kCredits), 0);
  // The name entry: the ranked place, its state 4 (stored), three codes
  // entered, and the row in the one-name table with the name's characters.
  EXPECT_EQ(r.sword(0x802CE968u), 11);
  EXPECT_EQ(s16(r.half(0x802CE974u)), 4);
  EXPECT_EQ(s16(r.half(0x802CE97Au)), 3);
  const u32 row = kOneNameTable + 20u * (11u - 1u);
  EXPECT_EQ(r.word(row) >> 8, 0x5A5A5Au);  // "ZZZ"
  // Then the screen-sequence mode with the ranking display.
  EXPECT_EQ(r.sword(kTopMode), 13);
  // The continue's YES step; the results screen's object, its step and
  // the statistics screen's opening; the route's end and the ranking entry
  // and insertion; the name entry's start, frame, controller and board; the
  // word screen; the ranking display's start.
  for (u32 routine : {0x80016938u, 0x80017090u, 0x80016EACu, 0x80104BBCu, 0x8010437Cu, 0x8009A5FCu, 0x80013E9Cu,
                      0x800151DCu, 0x80024128u, 0x800238FCu, 0x800237F4u, 0x80015AE8u, 0x80015958u, 0x80025444u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

}  // namespace
