// Roads of the cabinet that the other whole runs do not take: a coin put in
// during the name entry, which leaves the play for the panel screen of
// modes 21 and 22; a coin during the title's second run, which leads to
// the first overlay screen of the timed screens (scenes 10 and 11), and a
// start paid there. Each run must end without a trap, an FP stop or a jump
// to no known instruction, and leave the game's own state words as the
// road demands.
#include <cmath>
#include <string>

#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

// ---- the set-up mode's words ----------------------------------------------------------------------
constexpr u32 kCreditAdded = 0x802CEE44u;  // 1 in a frame in which the credits rose
constexpr u32 kStartRequest = 0x802CE8ACu;
constexpr u32 kTimedTimer = 0x802CE8D4u;    // the timed screens' frames left
constexpr u32 kOverlayTimer = 0x802CE8C4u;  // the overlay screen's of scenes 0 and 1

// ---- the panel screen of modes 21 and 22 ---------------------------------------------------------
// The road of the continue taken to the route's end (as the game course's
// run): two coins, the mode chosen by a shot, the lives run out at the
// firing spot, a coin and pulls at YES take the continue, out of cover the
// player leaves the stage for the later nodes and the route ends in the
// name entry (mode 24 from before frame 5,800 to after 7,000), whose step
// runs the coin step with the link flag 1 at the end of every frame.
std::string continued_to_the_name_entry() {
  return press(kCoins, 600, 6) + press(kCoins, 640, 6) + pulls(700, 800, 12) + press(kCoins, 3600, 6) +
         pulls(3610, 6250, 8) + press(kPedal, 4250, 3000);
}
constexpr const char* kAims = "VDL_AIM=0.5:0.69@0,0.21:0.48@3550";

constexpr u32 kCoinStepArmed = 0x802CE854u, kPanelLinkFlag = 0x802CE856u;
constexpr u32 kScreenCountdown = 0x802CE84Cu, kEndPoint = 0x802F3FCCu;

// The set's panel 9 as its picture's rows give it: glyph 1 for '=', 2 for
// '#', a character's glyph its code, in pen group 11. The drawer leaves the
// picture's column 16 undrawn.
constexpr const char* kPanelNine[2] = {"=#=#=#=#=#=#=#=# #=#=#=#=#=#=#=#", "       GAME OVER   INSERT COIN  "};
u16 panel_cell(char c) { return u16((c == '=' ? 1u : c == '#' ? 2u : u32(u8(c))) + (0xBu << 12) + 91u); }

// A coin in the name entry: the armed coin step (the name entry's first
// call armed it through the conversion that re-reads the coin settings)
// sees the credits rise, stores the link flag 1 and selects mode 21. The
// set-up closes the play record with the end position 9, clears the text
// page and draws panel 9 at column 4, row 13 in text mode 6, then hands over
// to its step (mode 22), which with the link flag set runs the link's
// receive and send steps instead of the hand-over machine. The screen
// countdown of 240 ends the screen in the step that brings it to -1 (mode
// 10, then the set-up mode's attract cycle).
//
// Panel 9 is a striped panel 32 columns wide: one strip of 16 columns
// (columns 4-19), then, as for no other panel, one column left out (20),
// then the rest of 16 - 1 = 15 columns (21-35) from the entries after the
// strip. Each cell is the tile-table entry + 91; the rest of the page is
// the cleared page's blank 0x20.
TEST(WholeRoads, ACoinInTheNameEntryLeavesThePlayForThePanelScreenOfModes21And22) {
  const whole_run r = run_whole("coin in the name entry", 6300,
                                "VDL_PRESS=" + continued_to_the_name_entry() + press(kCoins, 6000, 6) + " " + kAims +
                                    " VDL_TEXTDUMP=6100:panel-text.bin");
  expect_clean(r);
  EXPECT_EQ(r.half(kCoinStepArmed), 1u);
  EXPECT_EQ(r.half(kPanelLinkFlag), 1u);
  EXPECT_EQ(r.sword(kEndPoint), 9);
  EXPECT_EQ(r.sword(kScreenCountdown), -1);
  EXPECT_EQ(r.sword(kTopMode), 11);  // through mode 10 to the attract cycle
  EXPECT_EQ(r.sword(kCredits), 1);   // the coin's credit stays
  // The coin step, the screen's set-up and step, the link's receive and
  // send steps of the play.
  for (u32 routine : {0x80015B80u, 0x800155ECu, 0x80015710u, 0x800B2968u, 0x800B27A8u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;

  // Frame 6,100, about 90 frames into the screen: the text page.
  const std::string dump = slurp(r.dir + "/panel-text.bin");
  ASSERT_GE(dump.size(), 0x1E000u + 128u * 30u);
  u32 wrong = 0;
  for (u32 row = 0; row < 30; ++row)
    for (u32 col = 0; col < 40; ++col) {
      u16 want = 0x20;
      if ((row == 13 || row == 14) && col >= 4 && col <= 35 && col != 20)
        want = panel_cell(kPanelNine[row - 13][col - 4]);
      const u8* p = reinterpret_cast<const u8*>(dump.data() + 0x1E000 + 128 * row + 2 * col);
      const u16 got = u16(p[0] << 8 | p[1]);
      if (got != want && ++wrong <= 10)
        ADD_FAILURE() << "column " << col << ", row " << row << ": " << std::hex << got << " for " << want;
    }
  EXPECT_EQ(wrong, 0u);
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// ---- the first overlay screen of the timed screens -------------------------------------------------
// The attract cycle runs the title's second run (scenes 26 and 27) from
// about frame 1,100 to 1,500; the set's case entry of those scenes leads a
// coin (or a paid start) to scene 10.
constexpr u32 kTitleCoin = 1250;

// A coin in the title: scene 10's set-up finds the credit (1) below the
// cost of a start (2), so it requests no start and runs its step: scene 11
// with 180 frames on the timer, one a frame. When the timer has run out
// (the step that finds it -1) the link agreement code is not 5 (no other
// cabinet), so the next scene would be 26; the credit turns that into scene
// 0, the overlay screen that waits for a start, and clears the credit-added
// flag. Scene 0's set-up stores 1,800 and runs its first step in the next
// frame, one count a frame from there.
TEST(WholeRoads, ACoinInTheTitleLeadsToTheFirstOverlayScreenAndAfterItToScene0) {
  const std::string inputs = "VDL_PRESS=" + press(kCoins, kTitleCoin, 6);
  const whole_run a = run_whole("first overlay screen", 1400, inputs);
  expect_clean(a);
  EXPECT_EQ(a.sword(kTopMode), 11);
  EXPECT_EQ(a.ram[kSceneByte & 0x3FFFFFu], 11u);
  const s32 left = a.sword(kTimedTimer);
  // 180 - 1 after the set-up's frame, one less each frame since; the
  // coin's credit came after frame 1,250.
  EXPECT_GT(left, 179 - (1400 - s32(kTitleCoin)));
  EXPECT_LE(left, 179);
  EXPECT_EQ(a.sword(kCredits), 1);
  EXPECT_EQ(a.word(kStartRequest), 0u);
  for (u32 routine : {0x8001A008u, 0x8001A18Cu}) EXPECT_TRUE(entered(a, routine)) << std::hex << routine;

  // 100 frames on: the timer reached -1 in frame 1,400 + left + 1, scene 0
  // came in the next, and its timer has counted from 1,799 since.
  const whole_run b = run_whole("after the first overlay screen", 1500, inputs);
  expect_clean(b);
  EXPECT_EQ(b.ram[kSceneByte & 0x3FFFFFu], 1u);
  EXPECT_EQ(b.sword(kTimedTimer), -1);
  EXPECT_EQ(b.sword(kOverlayTimer), 1799 - (1500 - (1400 + left + 2)));
  EXPECT_EQ(b.sword(kCredits), 1);
  EXPECT_EQ(b.word(kCreditAdded), 0u);
  if (!HasFailure()) {
    shell_run("rm -rf " + a.dir);
    shell_run("rm -rf " + b.dir);
  }
}

// A second coin while the first overlay screen runs: the credits (2) now
// pay a start and the credit-added flag is set, so the step's start check
// requests the start and does nothing else (the timer stops); the set-up
// mode leaves for mode 14, the scene byte keeps scene 11.
TEST(WholeRoads, ASecondCoinInTheFirstOverlayScreenStartsAGame) {
  const whole_run stopped = run_whole("first overlay screen", 1400, "VDL_PRESS=" + press(kCoins, kTitleCoin, 6));
  expect_clean(stopped);
  const whole_run r = run_whole("start in the first overlay screen", 1450,
                                "VDL_PRESS=" + press(kCoins, kTitleCoin, 6) + press(kCoins, kTitleCoin + 100, 6));
  expect_clean(r);
  EXPECT_EQ(r.word(kStartRequest), 1u);
  EXPECT_NE(r.sword(kTopMode), 11);
  EXPECT_GE(r.sword(kTopMode), 14);
  EXPECT_EQ(r.ram[kSceneByte & 0x3FFFFFu], 11u);
  // Stopped before frame 1,400, where the screen without the second coin
  // still counts.
  EXPECT_GT(r.sword(kTimedTimer), stopped.sword(kTimedTimer));
  if (!HasFailure()) {
    shell_run("rm -rf " + stopped.dir);
    shell_run("rm -rf " + r.dir);
  }
}

// ---- the shared routines by the player set ---------------------------------------------------------
// Two coins, the mode chosen by a shot: the game starts about frame 850.
std::string coins_and_choice() { return press(kCoins, 600, 6) + press(kCoins, 640, 6) + pulls(700, 800, 12); }
constexpr const char* kChoiceAim = "VDL_AIM=0.5:0.69@0,0.5:0.5@850";

// The per-side flag bytes: the first player's (the record with bit 1 of
// its flags word +0x370 clear) and the second player's.
constexpr u32 kFirstSideByte = 0x802F404Fu, kSecondSideByte = 0x802F4050u;
constexpr u32 kGauge = 0x802CEC32u;  // s16: the status display's gauge, full at 0x2C00

// At the game's start each record applies its first node and gets that
// node's companion objects, shared ones that belong to the record. The
// first record's (the stage node's pace object) runs the voice selector's
// two bits with argument 1 and two value commands, one selecting the first
// record (its node is in light group 1) with -1, one the second (light
// group 2) with 5; the second record's (second player's set) runs the voice
// selector's bit with operands 1 and 0 and its two bits with argument 3.
// The shared routine of each follows from the object's record or from the
// side set of the records selected: 0x6B on the first player's byte (bit
// 0x08 set, 0x10 cleared), the gauge starter 0x62 (bit 0x02 cleared; the
// gauge is empty, so no fall starts) and 0x63 (bit 0x02 of the second
// player's byte set; the gauge is not the second player's); 0x60 and 0x61
// on the second player's byte (bit 0 set, then cleared) and 0x6C (bits 0x08
// and 0x10 set). Both bytes held bit 0 alone before. The second record's
// companion (its flags halfword +258 has bit 8, the second record's object,
// and no target player in bits 2-3) then runs the wait forms of the two
// decision commands: the target decision and the targeting decision find
// no player selection and choose none, so its chance index stays 0. It
// gives this cabinet's record (selected by its light group)
// the per-frame routines 0, 2 and 3 of the set's table, the approach, wave
// and periodic shakes, two frames each: the record's slot last held the
// periodic shake, ran it twice and was switched off. Thirty frames into the
// stage its command objects' value command selects both records (7, both
// bits): the side set of both players runs 0x64, which sets bit 0x02 of
// both bytes and starts the gauge's climb, full after seven frames.
//
// Each node also names a value entry, which its application puts into the
// light slot of the record's player set and the record's own light record
// (+842): the stage node's the set's default light (0) through the first
// slot's setter, the other record's (halfwords 0x100-0x400, bytes 0x11,
// 0x22, 0x33) through the second slot's. The game's set-up then fills both
// slots from the defaults again (its play globals come after the players'
// initialisation); the second record's light record keeps its entry.
TEST(WholeRoads, EachRecordsCompanionsRunTheSharedRoutinesOfItsPlayerSet) {
  const std::string env = "VDL_PRESS=" + coins_and_choice() + " " + kChoiceAim;
  const whole_run r = run_whole("companions' routines", 875, env);
  expect_clean(r);
  EXPECT_EQ(r.sword(kTopMode), 6);
  EXPECT_EQ(u32(r.ram[kFirstSideByte & 0x3FFFFFu]), 0x01u | 0x08u);
  EXPECT_EQ(u32(r.ram[kSecondSideByte & 0x3FFFFFu]), 0x02u | 0x08u | 0x10u);
  EXPECT_EQ(s16(r.half(kGauge)), 0);
  for (u32 routine : {0x800BD878u, 0x800C7390u, 0x800BD70Cu, 0x800BD6F4u, 0x800BD8E8u, 0x800C741Cu, 0x800A7E34u,
                      0x800A7BCCu, 0x800A8618u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  for (u32 routine : {0x800BEE8Cu, 0x800BFEF4u}) EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  u32 companion = 0, n = 0;
  for (s32 i = s16(r.half(kActiveHead)); i >= 0 && n <= kPoolRecords && !companion; ++n) {
    const u32 rec = kPool + kPoolRecordSize * u32(i);
    if (r.half(rec + 154) == 0x0F70u) companion = rec;  // its id
    i = s16(r.half(rec + 6));
  }
  ASSERT_NE(companion, 0u) << "the second player's companion is not in the pool";
  EXPECT_EQ(r.half(companion + 24 + 258) & 0x10Fu, 0x100u);
  EXPECT_EQ(r.ram[(companion + 24 + 340) & 0x3FFFFFu], 0u);
  for (u32 routine : {0x800A1844u, 0x800A18ACu}) EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  constexpr u32 kRecord1 = 0x802F44D4u, kLight = 842, kSlot2 = 0x8033A75Cu;
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(r.half(kRecord1 + kLight + 2 * k), 0x100u * (k + 1)) << k;
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(u32(r.ram[(kRecord1 + kLight + 8 + k) & 0x3FFFFFu]), 0x11u * (k + 1)) << k;
  for (u32 k = 0; k < 12; k += 4) EXPECT_EQ(r.word(kSlot2 + k), 0u) << k;
  constexpr u32 kRecord0 = 0x802F4060u;
  EXPECT_EQ(r.word(kRecord0 + 0xC0), 0x800A8618u);  // the slot's routine
  EXPECT_EQ(r.half(kRecord0 + 0xDC), 2u);           // frames run
  EXPECT_EQ(r.half(kRecord0 + 0xDE), 2u);           // frames asked for
  EXPECT_EQ(r.word(kRecord0 + 0x5C) & 0x20u, 0u);   // the slot off
  EXPECT_FALSE(entered(r, 0x800C74A8u));

  const whole_run later = run_whole("both players' gauge starter", 1000, env);
  expect_clean(later);
  EXPECT_EQ(u32(later.ram[kFirstSideByte & 0x3FFFFFu]) & 0x1Au, 0x02u | 0x08u);
  EXPECT_EQ(u32(later.ram[kSecondSideByte & 0x3FFFFFu]) & 0x1Au, 0x02u | 0x08u | 0x10u);
  EXPECT_EQ(s16(later.half(kGauge)), 0x2C00);
  // The gauge starter of both sides, the gauge's change and the view
  // value its draw reads while the gauge is not empty.
  for (u32 routine : {0x800C74A8u, 0x800CF588u, 0x80004174u})
    EXPECT_TRUE(entered(later, routine)) << std::hex << routine;
  if (!HasFailure()) {
    shell_run("rm -rf " + r.dir);
    shell_run("rm -rf " + later.dir);
  }
}

// ---- the follow markers on the screen ----------------------------------------------------------------
// Follow markers (pool records run by 0x80089C78) hang on the stage's
// first object, at the world's origin, while the player approaches the
// firing spot (about frames 880-945). Each frame the marker projects its
// point: the difference to the view origin through the camera matrix of the
// negated view angles (Q14) times the set's scale -1/16384 (a point ahead
// of the view at negative z), then, ahead of z = -199, onto the screen
// plane with the factor 773; a point within 320 of the centre on both axes
// is on the screen, and the rising screen marker draws its model there.
TEST(WholeRoads, FollowMarkersAheadOfTheApproachAreSeenOnTheScreen) {
  const whole_run r = run_whole("follow markers", 900, "VDL_PRESS=" + coins_and_choice() + " " + kChoiceAim);
  expect_clean(r);
  u32 marker = 0, n = 0;
  for (s32 i = s16(r.half(kActiveHead)); i >= 0 && n <= kPoolRecords && !marker; ++n) {
    const u32 rec = kPool + kPoolRecordSize * u32(i);
    if (r.word(rec) == 0x80089C78u && (r.half(rec + 8) & 0x8000u) == 0) marker = rec;
    i = s16(r.half(rec + 6));
  }
  ASSERT_NE(marker, 0u) << "no live follow marker";
  // Its point, the view and the projection as the routine computes them.
  double d[3], v[3];
  for (u32 k = 0; k < 3; ++k) d[k] = double(r.sword(marker + 48 + 4 * k) - r.sword(0x802CED80u + 4 * k));
  for (u32 c = 0; c < 3; ++c) {
    v[c] = 0;
    for (u32 row = 0; row < 3; ++row) v[c] += d[row] * s16(r.half(0x802CED40u + 2 * (3 * row + c)));
    v[c] = std::trunc(v[c] * (-1.0 / 16384.0));
  }
  ASSERT_LT(v[2], -199.0);
  EXPECT_LE(std::fabs(v[0] * 773.0 / v[2]), 320.0);
  EXPECT_LE(std::fabs(v[1] * 773.0 / v[2]), 320.0);
  for (u32 routine : {0x80089C78u, 0x80064FACu, 0x800B6810u}) EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// ---- the title's reaction to a shot -----------------------------------------------------------------
constexpr u32 kTitleMain = 0x802CE8B8u, kTitleElapsed = 0x802CE8BEu, kReaction = 0x802CE8C2u;
constexpr u32 kLocalFlags = 0x8033B1FCu;  // the local set-up record's flag word
constexpr u32 kTitleShot = 950;

// The title (scenes 24 and 25, from about frame 850) reads the gun each
// frame. A shot off the screen (the gun pointing past the picture's corner)
// while no leave is under way (the idle test of the request countdown) is
// this cabinet's leave wish: the countdown starts at 4 in the next frame
// and the leave request that it raises at 0 ends the title, whose step
// moves on to scene 26, the title's second run: by frame 1,000 it has run
// its set-up (main timer 300, elapsed 0) after the shot and counted since.
// A shot on the screen instead extends the title by 600 frames (main timer
// 300 + 600) and marks it in the flag word (bit 26); the title goes on.
TEST(WholeRoads, AShotOffTheScreenEndsTheTitleAndOneOnTheScreenExtendsIt) {
  const std::string shot = "VDL_PRESS=" + press(kTrigger, kTitleShot, 3);
  const whole_run off = run_whole("shot off the screen", 1000, shot + " VDL_AIM=3:3@0");
  expect_clean(off);
  EXPECT_EQ(off.ram[kSceneByte & 0x3FFFFFu], 27u);
  const s32 elapsed = s16(off.half(kTitleElapsed));
  EXPECT_GT(elapsed, 0);
  EXPECT_LT(elapsed, 1000 - s32(kTitleShot));
  EXPECT_EQ(s16(off.half(kTitleMain)) + elapsed, 300);
  EXPECT_TRUE(entered(off, 0x80017658u));

  const whole_run on = run_whole("shot on the screen", 1000, shot + " VDL_AIM=0.5:0.5@0");
  expect_clean(on);
  EXPECT_EQ(on.ram[kSceneByte & 0x3FFFFFu], 25u);
  EXPECT_EQ(s16(on.half(kTitleMain)) + s16(on.half(kTitleElapsed)), 300 + 600);
  EXPECT_EQ(on.word(kLocalFlags) & 0x04000000u, 0x04000000u);
  EXPECT_EQ(u32(on.ram[kReaction & 0x3FFFFFu]), 1u);
  EXPECT_FALSE(entered(on, 0x80017658u));
  if (!HasFailure()) {
    shell_run("rm -rf " + off.dir);
    shell_run("rm -rf " + on.dir);
  }
}

// ---- the opening's fixed text screen ---------------------------------------------------------------
// Test-menu presses, one every 8 frames from `first`, each 3 frames long:
// D down (switch 0x80), U up (0x40), S select (0x100); blanks only group
// them. Sets `end` to the frame after the last.
std::string menu_presses(const char* actions, u32 first, u32* end) {
  std::string out;
  u32 t = first;
  for (const char* a = actions; *a; ++a) {
    if (*a == ' ') continue;
    if (*a == 'D') out += press(0x80, t, 3);
    if (*a == 'U') out += press(0x40, t, 3);
    if (*a == 'S') out += press(0x100, t, 3);
    t += 8;
  }
  *end = t;
  return out;
}

constexpr u32 kSettingsSelector = 0x802CEE10u, kTextMode = 0x802CED28u;
// The set's fixed text screen as its images' rows give them (glyph 1 for
// '=', 2 for '#', a character's glyph its code, pen group 13): the four
// blocks at their places.
struct fixed_block {
  u32 column, row;
  const char* rows[3];
};
constexpr fixed_block kFixedScreen[] = {
    {7, 5, {"=#=#=#=#=#=#=#=#=#=#=#=#=#=", "  THE SECOND SCREEN SET    ", "=#=#=#=#=#=#=#=#=#=#=#=#=#="}},
    {9, 11, {"                       ", "  SELECTOR SETTING 1   ", "                       "}},
    {5, 16, {"    A DEMONSTRATION ROUTE      ", "===============================", nullptr}},
    {13, 25, {" SHOOT TO START", "===============", nullptr}},
};

// The test switch held: on the system menu page the selector's editor
// steps the settings selector from the set's 0 to 1 (after the clear of
// all backup memory, as the walk of every page does it) and saves it;
// releasing the switch leaves the test mode for the set-up mode. The
// opening's set-up, finding the selector 1, selects text mode 24 and draws
// the fixed text screen of the other screen set (each cell its tile-table
// entry + 91); the opening's case entry keeps text mode 24 while the
// selector is 1, so the screen stays; the rest of the page is blank.
TEST(WholeRoads, TheSettingsSelectorOneShowsTheFixedTextScreenInTheOpening) {
  u32 end = 0;
  const std::string presses = menu_presses("US DSS DDSUS USUS DDS", 670, &end);
  const whole_run r = run_whole(
      "fixed text screen", 900,
      "VDL_AIM=0.5:0.5@0 VDL_PRESS=" + press(0x08, 650, end - 650) + presses + " VDL_TEXTDUMP=895:fixed-text.bin");
  expect_clean(r);
  EXPECT_EQ(r.sword(kTopMode), 11);
  EXPECT_EQ(r.ram[kSettingsSelector & 0x3FFFFFu], 1u);
  EXPECT_EQ(r.ram[kSceneByte & 0x3FFFFFu], 21u);  // the opening's step
  EXPECT_EQ(r.sword(kTextMode), 24);
  for (u32 routine : {0x8000EE3Cu, 0x80018660u, 0x80009B58u}) EXPECT_TRUE(entered(r, routine)) << std::hex << routine;

  u16 want[30][40];
  for (auto& row : want)
    for (u16& c : row) c = 0x20;
  for (const fixed_block& b : kFixedScreen)
    for (u32 y = 0; y < 3 && b.rows[y]; ++y)
      for (u32 x = 0; b.rows[y][x]; ++x) {
        const char c = b.rows[y][x];
        want[b.row + y][b.column + x] = u16((c == '=' ? 1u : c == '#' ? 2u : u32(u8(c))) + (0xDu << 12) + 91u);
      }
  const std::string dump = slurp(r.dir + "/fixed-text.bin");
  ASSERT_GE(dump.size(), 0x1E000u + 128u * 30u);
  u32 wrong = 0;
  for (u32 row = 0; row < 30; ++row)
    for (u32 col = 0; col < 40; ++col) {
      const u8* p = reinterpret_cast<const u8*>(dump.data() + 0x1E000 + 128 * row + 2 * col);
      const u16 got = u16(p[0] << 8 | p[1]);
      if (got != want[row][col] && ++wrong <= 10)
        ADD_FAILURE() << "column " << col << ", row " << row << ": " << std::hex << got << " for " << want[row][col];
    }
  EXPECT_EQ(wrong, 0u);
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// DIP switch 0x0100 on (the frame synchronisation's hold): at the end of
// every pass of the main loop, with the chip ready, the synchronisation
// reads the beam position until two vertical blanks have passed since the
// frame start, so each pass from the first (frame 213) takes two frames
// instead of one.
TEST(WholeRoads, TheDipSwitchsHoldMakesEveryPassOfTheMainLoopWaitTwoVerticalBlanks) {
  constexpr u32 kFrames = 700, kFirstPass = 213;
  const whole_run r = run_whole("frame synchronisation held", kFrames, "VDL_DSW=1FF");
  expect_clean(r);
  EXPECT_TRUE(entered(r, 0x800026B4u));  // the beam position
  const u32 passes = r.word(kFrameCounter), half = (kFrames - kFirstPass) / 2;
  EXPECT_GE(passes + 2, half) << passes;
  EXPECT_LE(passes, half + 2) << passes;
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

}  // namespace
