// The player's side of a whole game on the demonstration set: the play
// mode chosen with the gun, the gun firing, running empty and reloading in
// cover, lives lost to the node's time limit, the continue prompt taken
// with a coin and a shot at YES, refused with a shot at NO, and the screens
// after the play back to the attract cycle. Each run must end without a
// trap, an FP stop or a jump to no known instruction, and leave the game's
// own state words as the road demands.
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/descriptor.h"
#include "core/testing/whole_run.h"
#include "guest/object_pool/record_layout.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace {

using namespace whole_test;

// ---- inputs (the switch word's press and pulls in whole_run.h; the gun position) -----------------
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
constexpr u32 PR_NODE_ID = 860, PR_SEGMENT_ROUTINE = 124, PR_BOB_LEAD = 432, PR_BOB_RAMP = 434;
constexpr u32 kAutomaticGun = 0x08, kMayFire = 0x80, kFlowBit = 0x2000, kContinueTaken = 0x1000;
constexpr u32 kShotsCounted = 0x802F3D38u;  // every shot the aim step started
constexpr u32 kFlowState = 0x802CE85Cu;     // the continue prompt's state
constexpr u32 kSettings = 0x802CEE00u;
constexpr u32 kOneNameTable = 0x802F4B20u;                    // ranking rows of 20 bytes: three characters first
constexpr u32 kFirstNodes = 0x802F3FECu;                      // the route's first nodes, the local record's first
constexpr u32 kOwnEvents = 0x802F3FE4u;                       // u16: this cabinet's score events with positive points
constexpr u32 kComboRow = 0x802CF010u, kCombo = 0x802CF014u;  // the score run's row and its word
constexpr u32 kShownSum = 0x802CEBE4u;                        // the points of the run on show

u16 rec_half(const whole_run& r, u32 field) { return r.half(kRecord0 + field); }

// ---- the results screens' text layer ---------------------------------------------------------------
// The text layer as the screens draw it: 40 x 30 cells of the tilemap. A
// block of tile-table entries puts entry + 91 into each cell (the mirrored
// block from the right, with bit 0x400); the set's mode-3 tile table gives
// entry e the glyph number e mod 468.
constexpr u32 kColumns = 40, kRows = 30;
struct text_layer {
  u16 cell[kRows][kColumns];
  bool skip[kRows][kColumns] = {};
};
u16 tile(u32 entry) { return u16(entry % 468u + 91u); }
void block(text_layer& t, u32 col, u32 row, u32 first, u32 w, u32 h) {
  for (u32 r = 0; r < h; ++r)
    for (u32 c = 0; c < w; ++c) t.cell[row + r][col + c] = tile(first + r * w + c);
}
void mirrored(text_layer& t, u32 col, u32 row, u32 first, u32 w, u32 h) {
  for (u32 r = 0; r < h; ++r)
    for (u32 c = 0; c < w; ++c) t.cell[row + r][col + w - 1 - c] = u16(tile(first + r * w + c) | 0x400u);
}
void fill(text_layer& t, u32 col, u32 row, u32 entry, u32 w, u32 h) {
  for (u32 r = 0; r < h; ++r)
    for (u32 c = 0; c < w; ++c) t.cell[row + r][col + c] = tile(entry);
}
// A large digit (2 x 3 cells, entries 11 + 6d) and a medium one (2 x 2,
// entries 71 + 4d).
void large_digit(text_layer& t, u32 col, u32 row, u32 d) { block(t, col, row, 11 + 6 * d, 2, 3); }
void medium_digit(text_layer& t, u32 col, u32 row, u32 d) { block(t, col, row, 71 + 4 * d, 2, 2); }

// The closing results screen (screen 9) of one player alone (layout 0)
// once its label is up: the cleared page (blank 0x20), the final heading,
// the label, the time block, the count row with `count`, and the ratio
// band with the own ratio `ratio` (tenths of a per cent, below 100). The
// time's digits depend on how long the stage ran and are left out.
text_layer closing_screen(u32 count, u32 ratio) {
  text_layer t;
  for (auto& row : t.cell)
    for (u16& c : row) c = 0x20;
  // The final heading (rows 3-6) and the one player's label (rows 9-12).
  block(t, 5, 3, 675, 16, 4);
  block(t, 21, 3, 739, 14, 4);
  block(t, 17, 9, 199, 14, 4);
  // The time block on row 20: its label, then the time's digits and the
  // two separators over it.
  block(t, 10, 20, 535, 16, 3);
  block(t, 26, 20, 583, 4, 3);
  for (u32 col : {16u, 18u, 21u, 23u, 26u, 28u})
    for (u32 r = 20; r < 22; ++r) t.skip[r][col] = t.skip[r][col + 1] = true;
  block(t, 20, 20, 111, 1, 2);
  block(t, 25, 20, 113, 1, 2);
  // The count row on row 15: its label, then seven large digits, the
  // leading zeros blank.
  block(t, 10, 15, 595, 16, 4);
  block(t, 26, 15, 659, 4, 4);
  large_digit(t, 28, 15, count % 10);
  u32 q = count / 10;
  for (u32 col = 26; col >= 16; col -= 2) {
    if (q == 0)
      fill(t, col, 15, 112, 2, 3);
    else
      large_digit(t, col, 15, q % 10);
    q /= 10;
  }
  // The ratio band: edge and band cells over columns 11-28, the label, the
  // corners, then the value at (21, 25) with its point and sign.
  for (u32 col = 11; col <= 28; ++col) {
    block(t, col, 27, 840, 1, 1);
    fill(t, col, 25, 112, 1, 2);
  }
  block(t, 10, 25, 814, 10, 2);
  block(t, 10, 27, 839, 1, 1);
  mirrored(t, 29, 27, 839, 1, 1);
  medium_digit(t, 23, 25, ratio / 10);
  block(t, 25, 26, 838, 1, 1);
  medium_digit(t, 26, 25, ratio % 10);
  block(t, 28, 25, 834, 2, 2);
  return t;
}

// The text dump's tilemap (64 halfwords a row from byte 0x1E000) against
// the expected layer; every cell that differs is named.
void expect_text_layer(const std::string& dump, const text_layer& want) {
  ASSERT_GE(dump.size(), 0x1E000u + 128u * kRows);
  for (u32 r = 0; r < kRows; ++r)
    for (u32 c = 0; c < kColumns; ++c) {
      if (want.skip[r][c]) continue;
      const u8* p = reinterpret_cast<const u8*>(dump.data() + 0x1E000 + 128 * r + 2 * c);
      EXPECT_EQ(u32(p[0]) << 8 | p[1], want.cell[r][c]) << "column " << c << ", row " << r;
    }
}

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
  // The stage's targets stand while the gun fires at the picture's centre:
  // shots are answered, and each answered one scores its target's 100
  // points (the count of score events with positive points).
  EXPECT_GT(r.half(kOwnEvents), 0u);
  EXPECT_EQ(r.sword(kRecord0 + player_record::PR_SCORE), 100 * s32(r.half(kOwnEvents)));
  // The segment step, the status bits with the reload, the local gun's
  // frame, the aim reading and step, the shot's hit test.
  for (u32 routine :
       {0x800A0E5Cu, 0x80034A8Cu, 0x80013170u, 0x80013644u, 0x80090C88u, 0x80091010u, 0x80013BB4u, 0x80084598u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// The record of `kind` (and, for kind 1, id `id`; for another kind, the
// record that follows the pool record `parent`) in the pool's active list;
// 0 for none.
u32 find_record(const whole_run& r, s16 kind, u16 id, s32 parent = -1) {
  using namespace object_record;
  u32 n = 0;
  for (s32 i = s16(r.half(kActiveHead)); i >= 0 && n <= kPoolRecords; ++n) {
    const u32 rec = kPool + kPoolRecordSize * u32(i);
    if (s16(r.half(rec + REC_KIND)) == kind &&
        (parent >= 0 ? s16(r.half(rec + SEQ_PARENT)) == parent : r.half(rec + REC_ID) == id))
      return rec;
    i = s16(r.half(rec + REC_NEXT));
  }
  return 0;
}

// The stage's first target (an object of type 560, its id the type) stands
// from 120 frames into the stage (about frame 972) for 40 frames; its part
// is tested against the shot as a sphere (radius 0x7000, hit code 0x0001)
// around the world's origin, ahead of the firing spot. Two shots at the
// picture's centre while it stands: each is answered through the response
// table's entry 0 (class 0, the first hit-effect wrapper, which spawns the
// hit effect through the oriented spawner with the head as parent), the
// head being the anchor; each sets the head's point enable bit, with which
// its next point award (value 100, counted toward a run) scores.
TEST(WholeGameCourse, ShotsAtATargetAreAnsweredThroughItsResponseAndScore) {
  using namespace object_record;
  const std::string inputs =
      coins_and_choice() + press(kPedal, 900, 150) + press(kTrigger, 981, 3) + press(kTrigger, 991, 3);
  const whole_run r = run_whole("target", 1006, "VDL_PRESS=" + inputs + " VDL_AIM=" + kChoiceAim + ",0.5:0.5@850");
  expect_clean(r);
  // The target's head, found by its id in the active list.
  const u32 head = find_record(r, 1, 560);
  ASSERT_NE(head, 0u) << "the target is not in the pool";
  // The hit byte of the last answer: the hit nibble 1 of the code; the side
  // quadrant of the response's angle against the head's heading (0): the
  // wrapper returns the heading of the reversed ray, half a turn from the
  // view's heading at the firing spot (0x0400), so 0x8400, which lies in
  // the third quarter (0x20); and the hit sequence value of the second
  // answered hit of the game (0x40 a hit: 0x80). The response halfword
  // keeps the angle, the byte +361 its high byte.
  EXPECT_EQ(r.ram[(head + OBJ_ACTION_SETUP) & 0x3FFFFFu], 0x80u | 0x20u | 0x01u);
  EXPECT_EQ(r.half(head + OBJ_HIT_RESPONSE), 0x8400u);
  EXPECT_EQ(r.ram[(head + OBJ_ACTION_SETUP_B) & 0x3FFFFFu], 0x84u);
  // Two score events of 100 points each: the three score words, the count
  // of events with positive points, and a run of two counted events (its
  // run bit flipped once, the row stepped once an event over the empty
  // score table, whose rows' first words are 0), which the display
  // accumulator shows.
  for (u32 field : {player_record::PR_SEG_POINTS, player_record::PR_POINTS, player_record::PR_SCORE})
    EXPECT_EQ(r.sword(kRecord0 + field), 200) << field;
  EXPECT_EQ(r.half(kOwnEvents), 2u);
  EXPECT_EQ(r.word(kCombo), 0x80u | 2u);
  EXPECT_EQ(r.word(kComboRow), 2u);
  EXPECT_EQ(r.sword(kShownSum), 200);
  // The sphere test, the response wrapper and its spawner, the hit
  // sequence, the point award and the score event's apply and add.
  for (u32 routine :
       {0x80080F08u, 0x8008516Cu, 0x80083298u, 0x800B3368u, 0x800BDA5Cu, 0x800B3894u, 0x800B3540u, 0x80014B48u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// The stage's nine targets, one after another (each 40 frames, or later
// when the pool has no records for it), with the gun firing at the centre
// out of cover every ten frames: each target's hit code names its response
// class, and the response table gives each class its routine (entry 2n;
// 2n + 1 for the last two targets, whose heads set bit 15 of their second
// flag word): the three hit-effect wrappers and their spawners, the
// directed spawner's two wrappers (the spawner itself and its record's
// handler) and its message-only member, the ray's heading angle; then the
// two other wrappers. Every answered shot scores its target's 100 points.
TEST(WholeGameCourse, EachTargetsHitIsAnsweredThroughTheResponseOfItsClass) {
  const std::string inputs = coins_and_choice() + press(kPedal, 900, 700) + pulls(990, 1500, 10);
  const whole_run r = run_whole("targets", 1600, "VDL_PRESS=" + inputs + " VDL_AIM=" + kChoiceAim + ",0.5:0.5@850");
  expect_clean(r);
  for (u32 routine : {0x8008516Cu, 0x80083298u, 0x80085240u, 0x80085460u, 0x80084020u, 0x80085288u, 0x80085324u,
                      0x800838B8u, 0x80089FB0u, 0x80083C24u, 0x800850F4u, 0x800851F0u, 0x800853C0u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  EXPECT_GE(r.half(kOwnEvents), 9u);
  EXPECT_EQ(r.sword(kRecord0 + player_record::PR_SCORE), 100 * s32(r.half(kOwnEvents)));
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// The target types after the spheres, in the order they come in (each
// object's id its type), and the hit tests their part entries name.
constexpr u32 kFaceListTarget = 540, kModelTestedTarget = 549;
constexpr u32 kVolumeTests[] = {0x80082384u, 0x80082808u, 0x80082CCCu, 0x800810F4u, 0x8007FBA0u,
                                0x8008036Cu, 0x80080C0Cu, 0x80080C70u, 0x80080CE8u};
// The firing spot's pose at the end of its track: the view's origin.
constexpr s32 kFiringSpot[3] = {192, -192, -512};
// The shots at the targets: out of cover from frame 900, a pull every ten
// frames from 990 (the automatic gun the stage gives keeps firing).
std::string target_shots(u32 end, u32 from = 990) {
  return coins_and_choice() + press(kPedal, 900, 1000) + pulls(from, end, 10);
}

// A ray from the view's origin along the view's axis (the ray of the
// picture's centre: the third row of the view matrix) against the plane
// z = `plane` of a face whose corner is `corner`: the point where it
// crosses the plane, each coordinate relative to the corner plus the
// test's rounding addend 0.5, truncated toward zero, plus the corner.
void expect_crossing(const whole_run& r, u32 point, const s32 corner[3], s32 plane) {
  double o[3], f[3];
  for (u32 k = 0; k < 3; ++k) {
    o[k] = r.sword(prog::kCameraOrigin + 4 * k);
    f[k] = s16(r.half(prog::kViewMatrix + 6 * 2 + 2 * k));
  }
  const double t = (plane - o[2]) / f[2];
  for (u32 k = 0; k < 3; ++k) {
    const double rel = o[k] + t * f[k] - corner[k];
    EXPECT_EQ(r.sword(point + 4 * k), corner[k] + s32(rel + 0.5)) << "coordinate " << k;
  }
}

// The first target after the spheres (type 540) is tested through the
// one-face list: its face is the square of 0x6000 units in the plane z =
// -128 around the part (at the world's origin), its hit code 0x0001. The
// pull at frame 1,380 is answered through class 0, whose hit-effect
// wrapper spawns the hit effect at the hit point with the head as parent;
// the effect lives until the next pass of the pool, so the run ends within
// the frame that made it. The hit point is where the view's axis crosses
// the face's plane, rounded by the test's addend.
TEST(WholeGameCourse, TheHitPointOfAFaceIsWhereTheShotsRayCrossesItsPlane) {
  using namespace object_record;
  const whole_run r = run_whole("face hit point", 1383.5,
                                "VDL_PRESS=" + target_shots(1390) + " VDL_AIM=" + kChoiceAim + ",0.5:0.5@850");
  expect_clean(r);
  EXPECT_EQ(r.frames(), 1383u);
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(r.sword(prog::kCameraOrigin + 4 * k), kFiringSpot[k]) << k;
  const u32 head = find_record(r, 1, kFaceListTarget);
  ASSERT_NE(head, 0u) << "the target is not in the pool";
  // The hit nibble 1 and the third quarter of the wrapper's heading 0x8400
  // (the sequence bits count every answered hit of the run).
  EXPECT_EQ(r.ram[(head + OBJ_ACTION_SETUP) & 0x3FFFFFu] & 0x3Fu, 0x20u | 0x01u);
  EXPECT_EQ(r.half(head + OBJ_HIT_RESPONSE), 0x8400u);
  // The effect: kind 5, following the head.
  const u32 index = (head - kPool) / kPoolRecordSize;
  const u32 effect = find_record(r, 5, 0, s32(index));
  ASSERT_NE(effect, 0u) << "no hit effect follows the target";
  const s32 corner[3] = {-0x3000, -0x3000, -128};
  expect_crossing(r, effect + SEQ_POS, corner, -128);
  EXPECT_TRUE(entered(r, 0x80082384u));
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// Each candidate target after the spheres, looked at while it stands and
// after a shot answered on it: its head's hit byte carries the hit nibble
// of the code its own test returned (a face list's faces the ray misses
// carry other codes) and the third quarter of the class-0 wrapper's
// heading 0x8400. The frame of each case lies within its target's time,
// after its first answered pull.
struct volume_case {
  u32 type, frame, test;
  u8 nibble;
};
constexpr volume_case kVolumeCases[] = {
    {541, 1406, 0x80082808u, 2}, {542, 1436, 0x80082CCCu, 3}, {543, 1496, 0x800810F4u, 4}, {544, 1526, 0x8007FBA0u, 5},
    {545, 1556, 0x8008036Cu, 6}, {546, 1616, 0x80080C0Cu, 7}, {547, 1646, 0x80080C70u, 8}, {548, 1706, 0x80080CE8u, 9},
};
class WholeHitVolume : public ::testing::TestWithParam<volume_case> {};
TEST_P(WholeHitVolume, TheTargetsHitByteCarriesTheCodeOfItsOwnTest) {
  using namespace object_record;
  const volume_case& c = GetParam();
  const whole_run r = run_whole("hit volume", c.frame,
                                "VDL_PRESS=" + target_shots(c.frame) + " VDL_AIM=" + kChoiceAim + ",0.5:0.5@850");
  expect_clean(r);
  const u32 head = find_record(r, 1, u16(c.type));
  ASSERT_NE(head, 0u) << "the target is not in the pool";
  EXPECT_EQ(r.ram[(head + OBJ_ACTION_SETUP) & 0x3FFFFFu] & 0x3Fu, 0x20u | c.nibble);
  EXPECT_EQ(r.half(head + OBJ_HIT_RESPONSE), 0x8400u);
  EXPECT_TRUE(entered(r, c.test));
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}
INSTANTIATE_TEST_SUITE_P(WholeGameCourse, WholeHitVolume, ::testing::ValuesIn(kVolumeCases),
                         [](const ::testing::TestParamInfo<volume_case>& i) {
                           return "Type" + std::to_string(i.param.type);
                         });

// After the nine spheres, one target for each of the other hit tests (the
// face lists of one, two and eight faces, the box, the stored and the
// distance-scaled cylinder, the two gated cylinders, the offset sphere),
// each answered through class 0 and scoring its 100 points; then one whose
// part is tested against its model (the model test, no hit callback): its
// model's one face, tagged 3, lies in the plane z = -128, and its hit-code
// map gives code 3 the silent code 0x2003 (hit nibble 3, class 0). A silent
// record outcome answers through the response, writes the hit byte and
// plays the sound cue 3 at the hit point with the head's tag as owner; it
// neither sets the point enable bit nor sends the hit message. The cue's
// case block requests code 0x46 (a code of the plain kind, which the
// variant choice keeps), a request of its own in the sound ring. The run
// ends within the frame that answers the pull at frame 1,720, while that
// shot's hit effect lives and its request waits in the ring. The pulls
// start at frame 990. The request waits in the ring for the frame that
// makes it alone: a run that ends in another frame finds no request of the
// cue (the sound side has taken it, or the request routine dropped it
// while all 30 entries were taken), and one that ends a frame or two later
// finds the request but no longer the shot's hit effect. Which frame that
// is moves with the frames' charges: measured again on the grid from 990,
// of the runs ending at frames 1,703 to 1,793 those to 1,723 and 1,743 hold
// both, and the test runs to the first (the runs to 1,733 and 1,743 alone
// did while the object update charged the words no step of it names with
// its age's step, and some calls stood a word or two off the words before
// them; the runs to 1,723 and 1,743 alone
// did while the routines the lump scan finds charged words of later steps
// before their first decision and some topics kept hand shares of their
// own; the runs to 1,733 and 1,743 alone
// did while the calls of 0x8010AEA0 and of the record poses stood off the
// sites their descriptions give, and the words no step's estimate names
// were charged at one step of the view-cone test, the message queue and
// the other routines the lump scan found; the runs to 1,723, 1,733 and 1,743 did
// while many routines charged words at places their paths pass before the
// words run, or lumps of words some of their paths leave out; the run to 1,753
// alone did while the script's part values and part presets commands and
// the envelope object charged words of some paths on every path; the run
// to 1,723 alone did while the exception handler's frame,
// main's markers and the sound request's words were charged short; the run
// to 1,743 alone while the words of the larger routines that no step of
// theirs named were charged nowhere; the run to 1,733 while the frames and
// moves of the routines without a decision, and the loops' leaving passes,
// were partly uncharged; and the runs to 1,733, 1,743 and 1,753 while the
// boot's exception entry, the default object handler and the other
// routines then held from above only charged words of their ranges
// nowhere).
TEST(WholeGameCourse, EachHitVolumeIsMeasuredByItsTestAndAModelHitPlaysItsSoundCue) {
  using namespace object_record;
  const whole_run r = run_whole("hit volumes", 1723.5,
                                "VDL_PRESS=" + target_shots(1724, 990) + " VDL_AIM=" + kChoiceAim + ",0.5:0.5@850");
  expect_clean(r);
  EXPECT_EQ(r.frames(), 1723u);
  for (u32 routine : kVolumeTests) EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  // The model test, the sound cue and the sound request.
  for (u32 routine : {0x8007DBBCu, 0x80083190u, 0x8009FB1Cu}) EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  // The nine spheres and the nine volumes score at least once each.
  EXPECT_GE(r.half(kOwnEvents), 18u);
  EXPECT_EQ(r.sword(kRecord0 + player_record::PR_SCORE), 100 * s32(r.half(kOwnEvents)));
  const u32 head = find_record(r, 1, kModelTestedTarget);
  ASSERT_NE(head, 0u) << "the model-tested target is not in the pool";
  EXPECT_EQ(r.ram[(head + OBJ_ACTION_SETUP) & 0x3FFFFFu] & 0x3Fu, 0x20u | 0x03u);
  EXPECT_EQ(r.half(head + OBJ_HIT_RESPONSE), 0x8400u);
  EXPECT_EQ(r.ram[(head + OBJ_ACTION_SETUP_B) & 0x3FFFFFu], 0x84u);
  // The cue's request: code 0x46, owner the head's tag (its id), at the
  // model's hit point, the crossing of its face's plane (corner
  // (-0x3000, -0x3000, -128) at the part's position, the world's origin).
  constexpr u32 kRequests = prog::kSoundRequests, kRequestSize = 40, kRequestCount = 30;
  u32 cue = 0;
  for (u32 i = 0; i < kRequestCount && !cue; ++i) {
    const u32 e = kRequests + kRequestSize * i;
    if (r.half(e + 2) == 0x46u && r.word(e + 20) == kModelTestedTarget) cue = e;
  }
  ASSERT_NE(cue, 0u) << "no request of the cue's code with the target's tag";
  const s32 corner[3] = {-0x3000, -0x3000, -128};
  expect_crossing(r, cue + 28, corner, -128);
  // The response's hit effect at the same point.
  const u32 effect = find_record(r, 5, 0, s32((head - kPool) / kPoolRecordSize));
  ASSERT_NE(effect, 0u) << "no hit effect follows the target";
  expect_crossing(r, effect + SEQ_POS, corner, -128);
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// The first kind-5 record of the active list that follows no record (+24
// -1) and whose handler is `handler` (any, for 0) and whose position lies
// within `tol` of `at`; 0 for none.
u32 find_unparented(const whole_run& r, u32 handler, const s32 at[3], s32 tol) {
  using namespace object_record;
  u32 n = 0;
  for (s32 i = s16(r.half(kActiveHead)); i >= 0 && n <= kPoolRecords; ++n) {
    const u32 rec = kPool + kPoolRecordSize * u32(i);
    bool near = true;
    for (u32 k = 0; k < 3; ++k) near = near && std::abs(r.sword(rec + SEQ_POS + 4 * k) - at[k]) <= tol;
    if (s16(r.half(rec + REC_KIND)) == 5 && s16(r.half(rec + SEQ_PARENT)) == -1 &&
        (handler == 0 || r.word(rec + REC_HANDLER) == handler) && near)
      return rec;
    i = s16(r.half(rec + REC_NEXT));
  }
  return 0;
}

// The shooters' launch stubs throw at their action point (2048, -8192,
// 8192) from the part at the world's origin, without lift: the launcher's
// flight time is the descent's sqrt(((0 + 0) - -8192) * 2 / 8) (gravity 8,
// least time 1), its time factor 1, and the horizontal speeds the distances
// shifted left by 8 over that time; the handler's first step (gravity taken
// off the vertical speed first) carries the projectile to (11585, -8,
// 46340). Its flags carry the deferred release, which the stage's object of
// the deferred-release command turns into a release on the next pass: a
// projectile lives from the pass that throws it to the next. The pull at
// frame 1,795 is answered at frame 1,798, after the pass that throws one:
// the projectile is a candidate (kind 12), its sphere (radius 0x2000, code
// 0x0001) takes in the ray of the picture's centre, which passes some 6,750
// units from it. A kind-12 hit calls response entry 0, the first
// hit-effect wrapper, with no anchor: the hit effect at the hit point (the
// point of the ray nearest the projectile) follows no record; the
// projectile is marked finished, its hit message 0x34 is queued, and the
// player action 0 applies a score event of the kind's 50 points (not
// counted toward a run). The run ends within that frame.
TEST(WholeGameCourse, AThrownProjectileIsHitInItsFrameOfFlightAndItsActionScores) {
  using namespace object_record;
  const std::string inputs = coins_and_choice() + press(kPedal, 900, 1000) + press(kTrigger, 1795, 3);
  const whole_run r =
      run_whole("thrown projectile", 1798.5, "VDL_PRESS=" + inputs + " VDL_AIM=" + kChoiceAim + ",0.5:0.5@850");
  expect_clean(r);
  EXPECT_EQ(r.frames(), 1798u);
  // The projectile's place after its first step, from the launcher's and
  // the handler's arithmetic in single precision.
  const float time = std::sqrt(float((0 + 0 - -8192) * 2) / 8.0f);
  const s32 at[3] = {s32(float(2048 << 8) / time), -8, s32(float(8192 << 8) / time)};
  EXPECT_EQ(at[0], 11585);
  EXPECT_EQ(at[2], 46340);
  u32 thrown = 0, n = 0;
  for (s32 i = s16(r.half(kActiveHead)); i >= 0 && n <= kPoolRecords && !thrown; ++n) {
    const u32 rec = kPool + kPoolRecordSize * u32(i);
    if (s16(r.half(rec + REC_KIND)) == 12 && r.word(rec + REC_HANDLER) == 0x80079154u) thrown = rec;
    i = s16(r.half(rec + REC_NEXT));
  }
  ASSERT_NE(thrown, 0u) << "no thrown projectile in the pool";
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(r.sword(thrown + FLIGHT_POS + 4 * k), at[k]) << k;
  // Finished by the hit (released at the next pass).
  EXPECT_EQ(r.word(thrown + FLIGHT_STATE) & FLIGHT_FINISHED, FLIGHT_FINISHED);
  // The hit effect at the point of the centre's ray (the view's axis from
  // the view's origin) nearest the projectile: within one unit, the ray's
  // direction as the program forms it (in single precision) against the
  // view's axis in double.
  double o[3], d[3], e[3], w = 0, dd = 0;
  for (u32 k = 0; k < 3; ++k) {
    o[k] = r.sword(prog::kCameraOrigin + 4 * k);
    d[k] = s16(r.half(prog::kViewMatrix + 6 * 2 + 2 * k));
    e[k] = at[k] - o[k];
    w += d[k] * e[k];
    dd += d[k] * d[k];
  }
  double off = 0;
  s32 q[3];
  for (u32 k = 0; k < 3; ++k) {
    q[k] = s32(d[k] * w / dd + o[k]);
    off += (o[k] + d[k] * w / dd - at[k]) * (o[k] + d[k] * w / dd - at[k]);
  }
  EXPECT_LT(std::sqrt(off), 0x2000);
  EXPECT_GT(std::sqrt(off), 0x1000);  // far from the projectile: only its sphere takes the ray in
  EXPECT_NE(find_unparented(r, 0, q, 1), 0u) << "no hit effect at the ray's point nearest the projectile";
  // The action's score event: 50 points, one event with points, no run.
  for (u32 field : {player_record::PR_SEG_POINTS, player_record::PR_POINTS, player_record::PR_SCORE})
    EXPECT_EQ(r.sword(kRecord0 + field), 50) << field;
  EXPECT_EQ(r.half(kOwnEvents), 1u);
  EXPECT_EQ(r.word(kCombo), 0u);
  // The launcher and its per-frame handler, the sphere test, the response
  // wrapper and its spawner, the encoder of message 0x34, the player action
  // and the score event's apply.
  for (u32 routine :
       {0x80079668u, 0x80079154u, 0x80080F08u, 0x8008516Cu, 0x80083298u, 0x800ADECCu, 0x800B3960u, 0x800B3540u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// The seventh later node (id 9) draws the scenery in place of the
// record's tile grid; its third placed model, the world model 0x1F8 at
// (1024, 0, 2048), not turned, has one face (tag 7): the parallelogram from
// (-0x400, -0x800, 0) across 0x800 and up 0x1000 in the model's plane z =
// 0. The scenery's drawn-model list names it to the shot's world search.
// After the taken continue's road to the later nodes, the pull at frame
// 5,110 is answered at frame 5,113, at the picture's centre on node 9's
// path track: the search answers the face's code 0x8007 (no candidate takes
// the shot), whose low bits 7 run the random spawner at the hit point (the
// game-state flag byte's bit 3 clear) and then the sound cue 7. The
// spawner's record: kind 5, flags 0x4000, following no record, its handler
// and word +28 from the kind table's entry of the kind its first random
// byte chooses, its sequence counter +26 at 0 (the run ends within the
// frame, before the pool's next pass runs the handler); the set's random
// table is empty, so every draw is 0: kind 0x20 (bit 0x40 clear) and the
// three angles 0, whose matrix is the identity. Cue 7 is served by case
// block 1, code 0x41 (a plain kind, which the variant choice keeps),
// requested at the hit point with owner 0.
TEST(WholeGameCourse, AWorldModelHitWithCodeSevenSpawnsAnObjectAtTheHitPoint) {
  using namespace object_record;
  const std::string inputs = coins_and_choice() + press(kCoins, 3600, 6) + pulls(3610, 4600, 8) +
                             press(kPedal, 4250, 3000) + press(kTrigger, 5110, 3);
  const whole_run r =
      run_whole("world model hit", 5113.5,
                "VDL_PRESS=" + inputs + " VDL_AIM=" + kChoiceAim + "," + kYesAim + "@3550,0.5:0.5@4620");
  expect_clean(r);
  EXPECT_EQ(r.frames(), 5113u);
  EXPECT_EQ(rec_half(r, PR_NODE_ID), 9u);
  // The world corner of the face: the model's position plus its corner.
  const s32 corner[3] = {1024 - 0x400, -0x800, 2048};
  constexpr u32 kKindTable = 0x8014FFC4u, kSpawnedKind = 0x20;
  const u32 handler = r.word(kKindTable + 8 * kSpawnedKind + 4);
  ASSERT_NE(handler, 0u);
  // The hit point: the view's axis crossing the face's plane.
  double o[3], f[3];
  for (u32 k = 0; k < 3; ++k) {
    o[k] = r.sword(prog::kCameraOrigin + 4 * k);
    f[k] = s16(r.half(prog::kViewMatrix + 6 * 2 + 2 * k));
  }
  const double t = (corner[2] - o[2]) / f[2];
  s32 hit[3];
  for (u32 k = 0; k < 3; ++k) hit[k] = corner[k] + s32(o[k] + t * f[k] - corner[k] + 0.5);
  // Within the face, clear of its edges.
  EXPECT_GT(hit[0], corner[0] + 64);
  EXPECT_LT(hit[0], corner[0] + 0x800 - 64);
  const u32 rec = find_unparented(r, handler, hit, 0);
  ASSERT_NE(rec, 0u) << "no record of the random spawner at the hit point";
  expect_crossing(r, rec + SEQ_POS, corner, corner[2]);
  EXPECT_EQ(r.half(rec + REC_FLAGS), 0x4000u);
  EXPECT_EQ(r.word(rec + 28), r.word(kKindTable + 8 * kSpawnedKind));
  EXPECT_EQ(r.half(rec + 26), 0u);
  for (u32 k = 0; k < 9; ++k) EXPECT_EQ(s16(r.half(rec + SEQ_MATRIX + 2 * k)), k % 4 == 0 ? 0x4000 : 0) << k;
  // The cue's request: code 0x41, owner 0, at the hit point.
  constexpr u32 kRequests = prog::kSoundRequests, kRequestSize = 40, kRequestCount = 30;
  u32 cue = 0;
  for (u32 i = 0; i < kRequestCount && !cue; ++i) {
    const u32 e = kRequests + kRequestSize * i;
    if (r.half(e + 2) == 0x41u && r.word(e + 20) == 0 && r.sword(e + 28 + 8) == corner[2]) cue = e;
  }
  ASSERT_NE(cue, 0u) << "no request of cue 7's code at the face's plane";
  expect_crossing(r, cue + 28, corner, corner[2]);
  // The world search and the model test, the random spawner with its
  // orientation and its message's queueing, the cue (its case block is
  // reached by the computed jump, which the code 0x41 shows).
  for (u32 routine : {0x80094EE0u, 0x8007DBBCu, 0x80083E2Cu, 0x8008FD64u, 0x800A9F5Cu, 0x80083190u})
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
// continue bit; the time limit may take one before the stage ends). The
// stage's pace object brings in the area's results screen and then the one
// that closes a game, and ends the stage script's object; out of cover (the
// pedal held), the player leaves the stage node for the later nodes, each
// tied to a short-lived object and attaching commands to the record, and
// the route ends: the result ranks (place 11, above the defaults' empty
// rows), the name entry runs (the same pulls hit the grid's Z cell three
// times, its timer closes it) and stores the name into the one-name table,
// the word screen follows and then the ranking display.
TEST(WholeGameCourse, AContinueIsTakenAndTheRouteEndsInTheNameEntryAndTheRankings) {
  const std::string inputs =
      coins_and_choice() + press(kCoins, 3600, 6) + pulls(3610, 6250, 8) + press(kPedal, 4250, 3000);
  const whole_run r = run_whole(
      "continue taken, name entry", 7900,
      "VDL_PRESS=" + inputs + " VDL_AIM=" + kChoiceAim + "," + kYesAim + "@3550 VDL_TEXTDUMP=4600:results-text.bin");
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

  // The two results screens at the stage's end, each asked for its parts
  // by its request bits: the area's (its step and close, the heading, the
  // label's arming, the time with its bonus, the totals with their area
  // marks, the count row, the winner marks, the flash step) and then the
  // one that closes a game (screen 9: the same and the ratio boxes, the
  // flash with its backdrop and the final phase, the ranking table packed
  // for the link and the merge of a received one). The animator draws the
  // label three frames after its arming and closes each screen three
  // frames after its object has ended.
  for (u32 routine : {0x80104958u, 0x8009A724u, 0x8009AA7Cu, 0x8009B640u, 0x8009AA98u, 0x8009B494u, 0x8009B9E0u,
                      0x8009A6B0u, 0x80104C98u, 0x8009BC90u, 0x8009BA68u, 0x8009A4FCu, 0x8009A714u, 0x8009BF84u,
                      0x8009A968u, 0x8009BF0Cu, 0x80024234u, 0x80024644u, 0x80024650u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  // Frame 4,600, within the closing screen: its text layer. The player
  // scored no points (count 0), so no score event was counted and the own
  // ratio is 0.
  expect_text_layer(slurp(r.dir + "/results-text.bin"), closing_screen(0, 0));
  // Screen 9 found the other record not driven by the link (bit 30 of its
  // flags clear): the other side's area mask became 0x1000 and its counter
  // pair 0.
  const bool other_side_1 = (r.word(kRecord0 + 1140 + PR_FLAGS) & 2u) != 0;
  EXPECT_EQ(r.half(other_side_1 ? 0x802F4046u : 0x802F4044u), 0x1000u);
  EXPECT_EQ(r.half(0x802F3FE6u), 0u);
  EXPECT_EQ(r.half(0x802F3FEAu), 0u);

  // The later nodes, each attaching a first-track and a second-track
  // command to the record: every start and per-frame routine of the
  // record's behaviours (track lists, moves, target poses, trigger waits,
  // end-pose aiming, aimed steps and track starts, path tracks, wrappers
  // and installers) and of its pose commands (poses on a pool object,
  // placed, eased, blended, turned, the bob commands and the sway models
  // they install), and the motion step they share.
  for (u32 routine :
       {0x800A2010u, 0x800A207Cu, 0x800A2158u, 0x800A21B4u, 0x800A2370u, 0x800A25BCu, 0x800A2760u, 0x800A2768u,
        0x800A27DCu, 0x800A28FCu, 0x800A2944u, 0x800A2B74u, 0x800A2BBCu, 0x800A3004u, 0x800A301Cu, 0x800A3064u,
        0x800A3080u, 0x800A3110u, 0x800A3330u, 0x800A36E8u, 0x800A393Cu, 0x800A3D70u, 0x800A3D9Cu, 0x800A3E20u,
        0x800A3E4Cu, 0x800A3ED0u, 0x800A3EECu, 0x800A3F70u, 0x800A4014u, 0x800A4044u, 0x800A4070u, 0x800A409Cu,
        0x800A40A4u, 0x800A45E8u, 0x800A4944u, 0x800A4DD8u, 0x800A5124u, 0x800A5300u, 0x800A5400u, 0x800A5598u,
        0x800A577Cu, 0x800A5CA0u, 0x800A60E4u, 0x800A610Cu, 0x800A6138u, 0x800A6150u, 0x800A61C8u, 0x800A62F0u,
        0x800A6324u, 0x800A6458u, 0x800A66C8u, 0x800A6A4Cu, 0x800A6C14u, 0x800A6CB0u, 0x800A6D2Cu, 0x800A6EB8u,
        0x800A7044u, 0x800A72E0u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  // Each later node's record drew one more scene beside its tile grid: the
  // scenery with its pieces and placed models, the coded scenery, the fixed
  // grid, the marker scene, the other fixed scenes, the scrolling floor and
  // the segment column.
  for (u32 routine :
       {0x800923E4u, 0x80092A1Cu, 0x80092944u, 0x80093310u, 0x8009388Cu, 0x80093C78u, 0x80093F68u, 0x80094264u,
        0x800943E8u, 0x80094544u, 0x80094740u, 0x800947F8u, 0x8009489Cu, 0x80094940u, 0x800949E4u, 0x80094BF4u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  // The first two later nodes drew, in place of the record's tile grid,
  // the strip: the first through its entry fed from the player records
  // (their counters still 0 there, the entry drew the scenery's turned copy
  // and the strip at position 18,000), then the flip panel rows; the
  // second through its entry of the fixed position 1,575,000: step 5,250,
  // past the first 1,350 steps of sections 1-3 step 3,900 of the loop of
  // sections 4-13, which their 30 steps each bring round to step 0 of
  // section 4, with no fraction left. No later scene publishes the strip's
  // point: it stays that of the set's record 0 (X 1,000, Z -256, angle 8)
  // and section 4.
  for (u32 routine : {0x8009617Cu, 0x800A3D4Cu, 0x80092710u, 0x800961C8u, 0x80095958u, 0x800957D4u, 0x80095174u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  EXPECT_EQ(r.sword(0x802CEAC0u), 1000);
  EXPECT_EQ(r.sword(0x802CEAC8u), -256);
  EXPECT_EQ(r.sword(0x802CEACCu), 4);
  EXPECT_EQ(r.sword(0x802CEABCu), 8);
  // The route went through all sixteen later nodes (ids 3-18) to its end.
  EXPECT_EQ(rec_half(r, PR_NODE_ID), 18u);
  // The last second-track command's per-frame routine is kept at +0x7C
  // (the bob's drop; the last node attaches none). Its start routine took
  // the lead index +0x1B0 from its entry (1) after the first-track one of
  // the same node had taken 2; the bob command's start kept the approach's
  // frame count (60) in +0x1B2.
  EXPECT_EQ(r.word(kRecord0 + PR_SEGMENT_ROUTINE), 0x800A5300u);
  EXPECT_EQ(rec_half(r, PR_BOB_LEAD), 1u);
  EXPECT_EQ(rec_half(r, PR_BOB_RAMP), 60u);
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// ---- the scrolling text -----------------------------------------------------------------------------
// The set's message, rolled up the text layer by an object that the stage's
// pace object brings in 1,300 frames into the stage (about frame 2,157) at
// a speed of 240 (a text row every 4 frames). Each line: the rows left
// empty before it, its picture, column, width, height and its cells'
// colour; picture k lies at 0x3152 + 64 k (128-byte units) of the font
// area and its tile-table entries select its characters 0, 1, ... in row
// order; 57 is the special picture, -1 the end.
struct scroll_line {
  s32 space, picture;
  u32 column, width, height, colour;
};
constexpr scroll_line kScrollLines[] = {
    {0, 0, 12, 16, 2, 0xB}, {2, 1, 14, 12, 2, 0xC}, {2, 2, 14, 12, 2, 0xC},  {2, 3, 15, 10, 4, 0xC},
    {3, 4, 13, 14, 2, 0xB}, {2, 5, 16, 8, 2, 0xC},  {4, 57, 15, 10, 3, 0xD}, {6, -1, 0, 0, 0, 0},
};
constexpr u32 kScrollPosition = 0x802CEB08u, kScrollSpeed = 0x802CEB0Cu, kScrollLine = 0x802CEB10u,
              kScrollNextRow = 0x802CEB14u, kScreenMode = 0x802CED28u, kVerticalScroll = 0x802CE734u;
constexpr u32 kScrollTextHandler = 0x8010EE90u, kScrollTextId = 559;

// The 32 MB data ROM from the set's files: each 16 MB bank is a pair of
// files, the even bytes in the first.
struct data_rom {
  std::string files[4];
  explicit data_rom(const std::string& dir) {
    for (u32 i = 0; i < 4; ++i) files[i] = slurp(dir + "/extracted/" + vdl_game.data_roms[i]);
  }
  u8 at(u32 offset) const {
    const u32 k = offset & 0xFFFFFFu;
    const std::string& f = files[2 * (offset >> 24) + (k & 1)];
    return k / 2 < f.size() ? u8(f[k / 2]) : 0;
  }
};

// The road of the scrolling-text runs: two coins, the mode chosen by a
// shot, the player left at the firing spot.
whole_run scrolling_text_run(const char* name, u32 frames, const std::string& more = "") {
  return run_whole(name, frames, "VDL_PRESS=" + coins_and_choice() + " VDL_AIM=" + kChoiceAim + ",0.5:0.5@850" + more);
}

// The scrolling text's record among the active ones (its handler and its
// id), 0 when it has none.
u32 scrolling_text_record(const whole_run& r) {
  using namespace object_record;
  u32 n = 0;
  for (s32 i = s16(r.half(kActiveHead)); i >= 0 && n <= kPoolRecords; ++n) {
    const u32 rec = kPool + kPoolRecordSize * u32(i);
    if (r.word(rec) == kScrollTextHandler && r.half(rec + REC_ID) == kScrollTextId) return rec;
    i = s16(r.half(rec + REC_NEXT));
  }
  return 0;
}

// The text dump's tilemap, 64 rows of columns 0-39, against the expected
// cells. The play's status blocks, which the stage draws every frame (row 1
// from column 7, rows 25-27 from column 30), are left out.
void expect_tilemap(const std::string& dump, const u16 (&want)[64][40]) {
  ASSERT_EQ(dump.size(), 0x20000u);
  for (u32 y = 0; y < 64; ++y)
    for (u32 x = 0; x < 40; ++x) {
      if ((y == 1 && x >= 7 && x <= 13) || (y >= 25 && y <= 27 && x >= 30)) continue;
      const u8* p = reinterpret_cast<const u8*>(dump.data() + 0x1E000 + 128 * y + 2 * x);
      EXPECT_EQ(u32(p[0]) << 8 | p[1], want[y][x]) << "column " << x << ", row " << y;
    }
}

// The end record stopped the screen: the state block as it left it, the
// text library's screen mode the start's.
void expect_stopped(const whole_run& r) {
  EXPECT_EQ(r.sword(kScrollPosition), 136 * 240);
  EXPECT_EQ(r.sword(kScrollSpeed), 0);
  EXPECT_EQ(r.sword(kScrollLine), 7);
  EXPECT_EQ(r.sword(kScrollNextRow), 64);
  EXPECT_EQ(r.sword(kScreenMode), 1);
}

// The stage's pace object brings in the scrolling text while the player
// waits at the firing spot; it runs its screen to the end record. The step
// puts line j into character slot j (the index rem 12) and its cells at the
// rows from next row on: line 0 at the start's row 26 in the first step
// (top row 0); line 1 at row 30, due at once (30 is not more than 0 + 30)
// in the second step; every later line when the top row has come to 30
// rows above it: line 2 at row 34 (top 4, step 17), line 3 at 38 (top 8,
// step 33), whose fourth row 41 is the row that step blanks (top + 33),
// line 4 at 45 (step 61), line 5 at 49 (step 77), the special picture at 55
// (step 101); the end record's next row 64 is due at top 34, in step 137,
// which stops the screen: 136 steps of 240 have moved the position to
// 32,640, and the text stays as it is. The rows blanked on the way (33-63
// and 0-2, one each time the top row moves on) were blanked before their
// lines came. Frame 2,400 lies between the stop (about frame 2,293) and the
// object's end (360 frames after it came).
TEST(WholeGameCourse, APaceObjectsScrollingTextRollsItsLinesUpAndStopsAtItsEnd) {
  using namespace object_record;
  const whole_run r = scrolling_text_run("scrolling text stopped", 2410, " VDL_TEXTDUMP=2400:scroll-text.bin");
  expect_clean(r);
  EXPECT_EQ(r.sword(kTopMode), 6);  // still in play
  // The object's handler, the screen's start and step.
  for (u32 routine : {kScrollTextHandler, 0x8009C670u, 0x8009C7A4u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  expect_stopped(r);
  // The object stays, set up, its speed in its record.
  const u32 rec = scrolling_text_record(r);
  ASSERT_NE(rec, 0u) << "the scrolling text's object has gone";
  EXPECT_EQ(s16(r.half(rec + SYSTEM_SET_UP)), 1);
  EXPECT_EQ(s16(r.half(rec + SCREEN_PARAM)), 240);

  // Frame 2,400: the tilemap and the slots' pictures.
  const std::string dump = slurp(r.dir + "/scroll-text.bin");
  u16 want[64][40];
  for (auto& row : want)
    for (u16& c : row) c = 0x20;
  const u32 first_rows[] = {26, 30, 34, 38, 45, 49, 55};
  for (u32 j = 0; j < 7; ++j) {
    const scroll_line& l = kScrollLines[j];
    const u32 kept = l.height < 3 ? l.height : 3;  // rows from top + 33 on are blanked
    for (u32 y = 0; y < kept; ++y)
      for (u32 x = 0; x < l.width; ++x) {
        const u32 i = y * l.width + x;
        // A picture's cell: its tile-table entry (character i, the line's
        // colour) + 128 + 64 x slot; the special picture's: 0xD080 + 64 x
        // slot + i.
        want[first_rows[j] + y][l.column + x] =
            u16(l.picture == 57 ? 0xD080u + 64u * j + i : (l.colour << 12 | i) + 128u + 64u * j);
      }
  }
  EXPECT_EQ(want[26][12], 0xB080u);  // line 0's first cell: colour 11, slot 0, character 0
  expect_tilemap(dump, want);
  // Slot j (characters 128 + 64 j on) holds line j's picture from the data
  // ROM's font area (0x1D15C70); the special picture's 29 characters come
  // from its fixed place and a clear character follows them.
  const data_rom rom(r.dir);
  for (u32 j = 0; j < 7; ++j) {
    const s32 k = kScrollLines[j].picture;
    const u32 src = 0x1D15C70u + (k == 57 ? 0x57C00u : (0x3152u + 64u * u32(k)) * 128u);
    const u32 bytes = k == 57 ? 29 * 128 : 64 * 128;
    u32 wrong = 0;
    for (u32 b = 0; b < bytes; ++b) wrong += u8(dump[0x4000 + 8192 * j + b]) != rom.at(src + b);
    if (k == 57)
      for (u32 b = bytes; b < bytes + 128; ++b) wrong += u8(dump[0x4000 + 8192 * j + b]) != 0xFF;
    EXPECT_EQ(wrong, 0u) << "slot " << j;
  }
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// 360 frames after it came (about frame 2,517) the object ends: its
// handler marks its record for release and, the screen being set up,
// clears it: the 64 rows blank again; the state block stays as the end
// record left it.
TEST(WholeGameCourse, TheScrollingTextsObjectEndsAndClearsItsScreen) {
  const whole_run r = scrolling_text_run("scrolling text ended", 2560, " VDL_TEXTDUMP=2550:scroll-text.bin");
  expect_clean(r);
  EXPECT_TRUE(entered(r, 0x8009CB8Cu));
  EXPECT_EQ(scrolling_text_record(r), 0u) << "the scrolling text's object is still there";
  expect_stopped(r);
  u16 want[64][40];
  for (auto& row : want)
    for (u16& c : row) c = 0x20;
  expect_tilemap(slurp(r.dir + "/scroll-text.bin"), want);
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// Midway through the roll (about 73 frames after it came): each step adds
// the speed to the position, so the position is a whole number n of
// speeds, n the steps run; the lines placed by then and the next row are
// those of the first n steps (line j comes in step 1, 2, 17, 33, 61, 77,
// 101 and leaves next row at 30, 34, 38, 45, 49, 55, 64); the vertical
// scroll word is the scrolled pixel line made even, 4 n (the step's write
// comes after the stage's other scroll object's in each frame, so it is
// the word the picture takes).
TEST(WholeGameCourse, MidwayTheScrollingTextsStateIsThatOfTheStepsItsPositionCounts) {
  const whole_run r = scrolling_text_run("scrolling text midway", 2230);
  expect_clean(r);
  const s32 pos = r.sword(kScrollPosition);
  ASSERT_EQ(pos % 240, 0) << pos;
  const s32 n = pos / 240;
  ASSERT_GT(n, 2);
  ASSERT_LT(n, 137) << "the roll has already stopped";
  EXPECT_EQ(r.sword(kScrollSpeed), 240);
  const s32 placed_at[] = {1, 2, 17, 33, 61, 77, 101};
  const s32 next_rows[] = {30, 34, 38, 45, 49, 55, 64};
  s32 lines = 0;
  while (lines < 7 && placed_at[lines] <= n) ++lines;
  EXPECT_EQ(r.sword(kScrollLine), lines) << "after " << n << " steps";
  EXPECT_EQ(r.sword(kScrollNextRow), next_rows[lines - 1]) << "after " << n << " steps";
  EXPECT_EQ(r.sword(kVerticalScroll), (4 * n) & 0x3FE) << "after " << n << " steps";
  EXPECT_EQ(r.sword(kScreenMode), 1);
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

}  // namespace
