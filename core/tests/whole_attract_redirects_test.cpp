// The attract road on the demonstration set: in a game started after ten
// coins the stage script brings in the road's object, which stores scene
// entries and state entries that the attract cycle after the game runs
// (tools/demo_set/attract_redirects.cpp). The game's lives run out to its
// time limit and the continue is refused at the prompt's NO box; with
// credits left the set-up mode's entry sends the cycle to scene 0. What the
// screens leave behind is worked out from what each redirect, screen and
// panel routine does.
#include <cmath>
#include <cstring>

#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

// The opening's (and the title's) main timer, the opening's limit timer,
// the title's second timer, elapsed count and cue state; the overlay
// screen's timer.
constexpr u32 kMainTimer = 0x802CE8B8u, kLimitTimer = 0x802CE8BAu, kSecondTimer = 0x802CE8BCu;
constexpr u32 kElapsed = 0x802CE8BEu, kCueState = 0x802CE8C0u, kOverlayTimer = 0x802CE8C4u;
constexpr u32 kWindowCountdown = 0x802CE8CCu, kLocalStatus = 0x8033B1F5u;
constexpr u32 kStepCounter = 0x802CE910u;  // the 14-state machine's step counter
constexpr u32 kCredits = 0x802CEE40u, kCost = 0x802CEE48u;
constexpr u32 kMessages = 0x8011ADC0u;  // the credit message table: 8 bytes an entry

// The coins of the later courses come in the game after the handlers' gate
// has read the count (between frames 1,500 and 1,700: at eleven and twelve
// coins it takes other roads) and before the road's object counts them
// again, kChoiceWait frames after the gate.
std::string game_inputs(const std::string& extra = "") {
  std::string s;
  for (u32 k = 0; k < 10; ++k) s += press(kCoins, 500 + 25 * k, 6);
  return "VDL_PRESS=" + s + pulls(760, 860, 12) + extra + pulls(3000, 5200, 8) + " VDL_AIM=0.5:0.5@0,0.79:0.48@2900";
}

s16 sh(const whole_run& r, u32 a) { return s16(r.half(a)); }
u8 byte(const whole_run& r, u32 a) { return r.ram[a & 0x3FFFFFu]; }

// The tilemap cell at column c, row y of a text dump.
u16 cell(const std::string& dump, u32 c, u32 y) {
  const u8* p = reinterpret_cast<const u8*>(dump.data() + 0x1E000 + 128 * y + 2 * c);
  return u16(u32(p[0]) << 8 | p[1]);
}

// The cells a text of the set's credit message table `entry` puts from
// column x on: each byte plus the attribute, bytes from 0x5B up 901 further.
void expect_message(const whole_run& r, const std::string& dump, u32 entry, u32 x, u32 y, u16 attr) {
  const s16 len = sh(r, kMessages + 8 * entry);
  const u32 text = r.word(kMessages + 8 * entry + 4);
  ASSERT_GT(len, 0) << entry;
  for (s32 i = 0; i < len; ++i) {
    const u8 b = byte(r, text + u32(i));
    ASSERT_NE(b, 0) << entry;
    EXPECT_EQ(cell(dump, x + u32(i), y), u16(b + attr + (b >= 0x5B ? 901 : 0))) << "column " << x + u32(i);
  }
}

// The low value (the credits) and the high value (the cost) as the credit
// lines limit them.
s32 low_value(const whole_run& r) {
  const s32 v = r.sword(kCredits) >= 10 ? 9 : r.sword(kCredits);
  return v < 0 ? 0 : v;
}
s32 high_value(const whole_run& r) { return r.sword(kCost) >= 10 ? 9 : r.sword(kCost); }

// The fraction display at anchor x0 with the alignment (m, d): text k (2
// when high is below low, else 1), then the low digit, a slash and the high
// digit, all with the attribute.
void expect_fraction(const whole_run& r, const std::string& dump, s32 x0, s32 m, s32 d, u32 y, u16 attr) {
  const s32 low = low_value(r), high = high_value(r);
  ASSERT_GT(high, 0);
  const u32 k = high < low ? 2 : 1;
  const s32 x = x0 - ((sh(r, kMessages + 8 * k) + 3) * m) / d;
  expect_message(r, dump, k, u32(x), y, attr);
  const u32 c = u32(x + sh(r, kMessages + 8 * k));
  EXPECT_EQ(cell(dump, c, y), u16(48 + low + attr));
  EXPECT_EQ(cell(dump, c + 1, y), u16(47 + attr));
  EXPECT_EQ(cell(dump, c + 2, y), u16(48 + high + attr));
}

// The first course. The game's end leads to scene 0, whose entry is now the
// second scene-0 redirect: it stores scene 0 and runs the overlay screen's
// set-up (scene 1), and the screen runs its 1,801 frames to the end, which
// stores scene 20, whose entry is now the first scene-20 redirect: the
// opening, then the flash and the title's first run; the title's second run
// (scene 26) hands its first step to scene 27's entry, now the second
// scene-20 redirect, so the cycle goes back to the opening from there on.
// The opening steps the 14-state machine in state 0, whose entry is now the
// fraction display of state 13; the title steps it in state 1, whose entry
// is now the credit panel screen of state 7.
TEST(WholeAttractRedirects, TheRedirectsLeadTheCycleFromTheOverlayToTheOpeningAndBackFromTheTitle) {
  // In the opening, on the cycle's second round.
  const whole_run r = run_whole("attract redirects", 8900, game_inputs() + " VDL_TEXTDUMP=8900:opening-text.bin");
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 11);
  EXPECT_EQ(r.word(0x802F3D24u), 10u);  // the bookkeeping's coins
  EXPECT_EQ(byte(r, kSceneByte), 21u);
  // The overlay screen ran its whole time without a credit (its timer
  // ended at -1, where its step stored scene 20).
  EXPECT_EQ(r.sword(kOverlayTimer), -1);
  // The opening runs from its set-up's 120 and 1,200, both counted down
  // together once a frame (no pause, no link to align with).
  const s16 main = sh(r, kMainTimer), limit = sh(r, kLimitTimer);
  EXPECT_GE(main, 0);
  EXPECT_LT(main, 120);
  EXPECT_EQ(120 - main, 1200 - limit);
  // The title's second run was set up (scene 26: second timer 900, elapsed
  // 0, silent cue state 100) and its step never ran: the set-up's call of
  // scene 27's entry went to the redirect.
  EXPECT_EQ(sh(r, kSecondTimer), 900);
  EXPECT_EQ(sh(r, kElapsed), 0);
  EXPECT_EQ(sh(r, kCueState), 100);
  // The fraction display of state 13, run by the opening's state 0: on row
  // 28, right-aligned on column 39 (last tile at 38), attribute 0xE000.
  const std::string dump = slurp(r.dir + "/opening-text.bin");
  ASSERT_EQ(dump.size(), 0x20000u);
  expect_fraction(r, dump, 39, 1, 1, 28, 0xE000);
  for (u32 routine : {0x80019908u, 0x80019400u, 0x80019888u, 0x80018660u, 0x800198B4u, 0x80018C48u, 0x8001B634u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
}

// In the title's first run of the same course: the title steps state 1,
// whose entry is the credit panel screen of state 7: row 17, a blank run
// over columns 9-30 (attribute 0), the message centred on column 20
// (attribute 0xE000), its form by bit 0x40 of the step counter.
TEST(WholeAttractRedirects, TheTitleRunsTheCreditPanelScreenOfStateSeven) {
  const whole_run r = run_whole("attract title", 8650, game_inputs() + " VDL_TEXTDUMP=8650:title-text.bin");
  expect_clean(r);
  ASSERT_EQ(byte(r, kSceneByte), 25u);
  // The title counts from 300, 900 and 7,200, its elapsed count from 0.
  const s16 e = sh(r, kElapsed);
  EXPECT_EQ(sh(r, kMainTimer) + e, 300);
  EXPECT_EQ(sh(r, kSecondTimer) + e, 900);
  EXPECT_EQ(sh(r, kLimitTimer) + e, 7200);
  // The machine's counter restarted at the change to state 1 in the
  // title's first step and counts with the elapsed count.
  ASSERT_EQ(r.sword(kStepCounter), e);
  const std::string dump = slurp(r.dir + "/title-text.bin");
  ASSERT_EQ(dump.size(), 0x20000u);
  const s32 low = low_value(r), high = high_value(r);
  ASSERT_GT(high, 0);
  u32 first = 0, last = 0;  // the message's columns
  if (e & 0x40) {
    const u32 k = high < low ? 2 : 1;
    first = u32(20 - (sh(r, kMessages + 8 * k) + 3) / 2);
    last = first + u32(sh(r, kMessages + 8 * k)) + 3;
    expect_fraction(r, dump, 20, 1, 2, 17, 0xE000);
  } else {
    // The shortfall form: the low value is not below the high one, so text
    // 3 alone.
    ASSERT_GE(low, high);
    first = u32(20 - sh(r, kMessages + 8 * 3) / 2);
    last = first + u32(sh(r, kMessages + 8 * 3));
    expect_message(r, dump, 3, first, 17, 0xE000);
  }
  for (u32 c = 9; c <= 30; ++c) {
    if (c < first || c >= last) {
      EXPECT_EQ(cell(dump, c, 17), 32u) << "column " << c;
    }
  }
  EXPECT_TRUE(entered(r, 0x8001CC78u));
}

// The second course (one more coin in the game): scene 0's entry is the
// first scene-0 redirect and scene 1's the fourth scene-20 redirect, so the
// overlay screen runs only its set-up's frame and the opening follows; the
// opening's step entry (scene 21) is the link window countdown, which from
// then on runs in its place every frame and never changes the scene. Not
// linked, the link agreement code is 1 (no frame from another cabinet).
TEST(WholeAttractRedirects, TheLinkWindowCountdownRunsInTheOpeningsPlace) {
  const std::string extra = press(kCoins, 1700, 6);
  const whole_run a = run_whole("link window", 9000, game_inputs(extra));
  expect_clean(a);
  ASSERT_EQ(a.sword(kTopMode), 11);
  EXPECT_EQ(a.word(0x802F3D24u), 11u);
  EXPECT_EQ(byte(a, kSceneByte), 21u);
  // The overlay's step ran once (from its set-up: 1,800 to 1,799), the
  // opening's once (from its set-up: 120 and 1,200 to 119 and 1,199).
  EXPECT_EQ(a.sword(kOverlayTimer), 1799);
  EXPECT_EQ(sh(a, kMainTimer), 119);
  EXPECT_EQ(sh(a, kLimitTimer), 1199);
  // The countdown went from 0 by one a call; past the early window (-248
  // to -427), which wrote status 32 over the opening set-up's 0, it returns
  // 2 and keeps the status.
  const s32 n = -a.sword(kWindowCountdown);
  ASSERT_GT(n, 427);
  ASSERT_LT(n, 16380);
  EXPECT_EQ(byte(a, kLocalStatus), 32u);

  // 12,584 frames on: the countdown reached the late window at -16,384,
  // where code 1 (below 9) set it to -128 and the status to 16; it has gone
  // on by one a call since, and stays in the 119 calls before the early
  // window comes again.
  const whole_run b = run_whole("link window late", 21584, game_inputs(extra));
  expect_clean(b);
  EXPECT_EQ(byte(b, kSceneByte), 21u);
  const s32 calls = n + s32(b.word(kFrameCounter) - a.word(kFrameCounter));
  ASSERT_GT(calls, 16384);
  ASSERT_LT(calls, 16384 + 120);
  EXPECT_EQ(b.sword(kWindowCountdown), -128 - (calls - 16384));
  EXPECT_EQ(byte(b, kLocalStatus), 16u);
  EXPECT_EQ(sh(b, kMainTimer), 119);
  for (u32 routine : {0x800198E0u, 0x80019A84u, 0x80019930u}) EXPECT_TRUE(entered(b, routine)) << std::hex << routine;
}

// ---- the third course: the placement layout -----------------------------------------------------------
// What the road stores for the layout routines (the set's own values):
// the spacing table's extents, the straight rows' constants, the rings'.
constexpr u32 kPlacements = 0x802D1990u;  // 25 entries of x, y, z, turn
constexpr u32 kLayoutMode = 0x802CEAECu, kLayoutStamp = 0x802CEAE8u;
constexpr u32 kValueA = 0x802CEFA0u, kValueB = 0x802CEFA4u, kRateA = 0x802CEAE0u, kRateB = 0x802CEAE4u;
float front(u32 k) { return 1.5f + 0.25f * float(k); }
float back(u32 k) { return 2.0f + 0.5f * float(k); }

struct placement {
  s32 x, y, z, turn;
};
placement entry(const whole_run& r, u32 k) {
  const u32 e = kPlacements + 16 * k;
  return {r.sword(e), r.sword(e + 4), r.sword(e + 8), r.sword(e + 12)};
}

// The sway and hop step's computing branch for the value's integer part n.
void sway_hop(s32 n, s32* sway, s32* hop) {
  const s32 rem = n % 40, d = rem < 20 ? 10 - rem : rem - 30;
  *sway = (5 * d) / 2;
  const s32 m = n % 13;
  *hop = m < 7 ? 55 * m : 0;
}

// The straight rows of layout mode 0 at phase 0, A = 5.5, B = 3.25: the
// first row from slot 5 down, its values below the threshold 3.5 giving no
// sway and hop (slot 5 at 0 below it, slot 4 at 6.75 above), its z the
// distance times -1,000; the second row from A on, its value offset by 7
// against the threshold 14 (slot 11 at 12.5 below it, slot 10 at 23.75
// above), its x B times 800 plus ten times the sway, its z the distance
// times -800.
void expect_straight_rows(const whole_run& r, u32 first_entry) {
  float p = 0.0f, d = 0.0f;
  for (s32 k = 5; k >= 0; --k) {
    s32 sway = 0, hop = 0;
    if (!(p < 3.5f)) sway_hop(s32(p), &sway, &hop);
    const placement e = entry(r, first_entry + u32(k));
    EXPECT_EQ(e.x, 10 * sway) << k;
    EXPECT_EQ(e.y, hop) << k;
    EXPECT_EQ(e.z, s32((-d) * 1000.0f)) << k;
    EXPECT_EQ(e.turn, 0) << k;
    if (k == 4 && first_entry == 0) {
      const placement e24 = entry(r, 24);
      EXPECT_EQ(e24.x, 0);
      EXPECT_EQ(e24.y, 0);
      EXPECT_EQ(e24.z, e.z);
      EXPECT_EQ(e24.turn, 0);
    }
    if (k != 0) {
      const float g = front(u32(k)) + back(u32(k) - 1);
      p = p + g;
      d = d + g;
    }
  }
  d = 5.5f;
  p = 0.0f + 5.5f;
  for (s32 k = 11; k >= 6; --k) {
    const float v = p + 7.0f;
    s32 sway = 0, hop = 0;
    if (!(v < 14.0f)) sway_hop(s32(v), &sway, &hop);
    const placement e = entry(r, first_entry + u32(k));
    EXPECT_EQ(e.x, s32(3.25f * 800.0f + float(10 * sway))) << k;
    EXPECT_EQ(e.y, hop) << k;
    EXPECT_EQ(e.z, s32((-d) * 800.0f)) << k;
    EXPECT_EQ(e.turn, 0) << k;
    const float g = front(u32(k)) + back(u32(k) - 1);
    p = p + g;
    d = d + g;
  }
}

// The mode-2 rings at phase 0, A = 4 and B = 10, worked out in double
// precision with the arccosine the arc routine gives (its continued
// fraction agrees with it to a few units of single precision): positions
// within 2 units, turn angles within 2, the sway and hop exact where the
// value lies clear of an integer. First ring: radius 40, x and z the
// cosine and sine of the angle times 30,000 and 20,000, the angle and the
// path value stepping down by the arccosine of 1 - (gap / 40)^2 / 2, the
// turn 32,768 / pi times (arccosine of 1 - (front / 2 / 40)^2 / 2 - angle)
// minus the sway; entry 24 the same turn with 16,384 and no sway. Second
// ring: radius B + 50, from the angle -A / 8 and the path value -A / 8, x
// and z the radius times 400 and 300 times the cosine and sine, the sway
// and hop value (-p) times 50 / 2 + 3, the front extent halved as in the
// first. Both rings' thresholds (1,000) lie above every value: the sway and
// hop are computed all the same.
void expect_rings(const whole_run& r) {
  for (u32 ring = 0; ring < 2; ++ring) {
    const double R = ring ? 10.0 + 50.0 : 40.0;
    double theta = ring ? -4.0 / 8.0 : 0.0, p = ring ? -(4.0 / 8.0) : 0.0;
    for (s32 k = ring ? 11 : 5; k >= (ring ? 6 : 0); --k) {
      const double v = ring ? ((-p) * 50.0) / 2.0 + 3.0 : ((-p) * 40.0) / 2.0;
      s32 sway = 0, hop = 0;
      sway_hop(s32(v), &sway, &hop);
      const bool clear = std::fabs(v - std::round(v)) > 0.01;
      const double X = ring ? R * 400.0 * std::cos(theta) : std::cos(theta) * 30000.0;
      const double Z = ring ? R * 300.0 * std::sin(theta) : std::sin(theta) * 20000.0;
      const double f = (front(u32(k)) / 2.0) / R, a = std::acos(1.0 - (f * f) / 2.0);
      const placement e = entry(r, u32(k));
      EXPECT_NEAR(e.x, X, 2.0) << k;
      EXPECT_NEAR(e.z, Z, 2.0) << k;
      if (clear) {
        EXPECT_EQ(e.y, hop) << k;
      }
      EXPECT_NEAR(e.turn + (clear ? sway : 0), ((a - theta) * 32768.0) / M_PI, clear ? 2.0 : 40.0) << k;
      if (k == 4 && ring == 0) {
        const placement e24 = entry(r, 24);
        EXPECT_EQ(e24.x, e.x);
        EXPECT_EQ(e24.y, 0);
        EXPECT_EQ(e24.z, e.z);
        EXPECT_NEAR(e24.turn, ((a - theta) * 16384.0) / M_PI, 2.0);
      }
      if (ring == 1 || k != 0) {
        const double t = (front(u32(k)) + back(u32(k) - 1)) / R, g = std::acos(1.0 - (t * t) / 2.0);
        p = p - g;
        theta = theta - g;
      }
    }
  }
}

float single(const whole_run& r, u32 a) {
  const u32 w = r.word(a);
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

std::string two_more_coins() { return press(kCoins, 1700, 6) + press(kCoins, 1750, 6); }

// The third course, in the game: the helper object runs the mode-0 reset
// every frame: layout mode 0, stamp 0, A and B from the mode-0 starting
// values (5.5 and 3.25), both rates 0, and the slots on the straight rows
// at phase 0; each call shifted the slots into entries 12-23 first, and the
// slots did not change between the calls.
TEST(WholeAttractLayout, TheModeZeroResetLaysTheSlotsOutOnTheStraightRows) {
  const whole_run r = run_whole("layout reset", 2150, game_inputs(two_more_coins()));
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);
  EXPECT_EQ(r.word(0x802F3D24u), 12u);
  ASSERT_TRUE(entered(r, 0x80099470u));
  ASSERT_FALSE(entered(r, 0x800994D0u));
  EXPECT_EQ(s16(r.half(kLayoutMode)), 0);
  EXPECT_EQ(r.word(kLayoutStamp), 0u);
  EXPECT_EQ(single(r, kValueA), 5.5f);
  EXPECT_EQ(single(r, kValueB), 3.25f);
  EXPECT_EQ(single(r, kRateA), 0.0f);
  EXPECT_EQ(single(r, kRateB), 0.0f);
  expect_straight_rows(r, 0);
  expect_straight_rows(r, 12);
}

// Then the object ended the helper and called the mode-2 reset: mode 2, A
// and B from the mode-2 starting values (4 and 10), the rates 0, the slots
// on the rings, the straight rows shifted into entries 12-23. After the
// game, scene 0 runs the layout scene routine every frame: the draw-pass
// word 0 and halfword 2; the rates at 0, so A and B stay; both player
// records' time words are 0 and the stamp 0, so the layout time and the
// phase are 0 and every frame lays the same rings out (entries 12-23 equal
// to 0-11).
TEST(WholeAttractLayout, TheModeTwoResetAndTheLayoutSceneLayTheSlotsOutOnTheRings) {
  const whole_run a = run_whole("layout rings", 2250, game_inputs(two_more_coins()));
  expect_clean(a);
  ASSERT_EQ(a.sword(kTopMode), 6);
  ASSERT_TRUE(entered(a, 0x800994D0u));
  EXPECT_EQ(s16(a.half(kLayoutMode)), 2);
  EXPECT_EQ(a.word(kLayoutStamp), 0u);
  EXPECT_EQ(single(a, kValueA), 4.0f);
  EXPECT_EQ(single(a, kValueB), 10.0f);
  EXPECT_EQ(single(a, kRateA), 0.0f);
  EXPECT_EQ(single(a, kRateB), 0.0f);
  expect_rings(a);
  expect_straight_rows(a, 12);

  const whole_run b = run_whole("layout scene", 7000, game_inputs(two_more_coins()));
  expect_clean(b);
  ASSERT_EQ(b.sword(kTopMode), 11);
  EXPECT_EQ(byte(b, kSceneByte), 0u);
  EXPECT_EQ(b.word(0x802CEF90u), 0u);
  EXPECT_EQ(b.half(0x802CEF98u), 2u);
  EXPECT_EQ(s16(b.half(kLayoutMode)), 2);
  EXPECT_EQ(single(b, kValueA), 4.0f);
  EXPECT_EQ(single(b, kValueB), 10.0f);
  ASSERT_EQ(b.word(0x802F4204u), 0u);
  ASSERT_EQ(b.word(0x802F4678u), 0u);
  EXPECT_EQ(b.word(kLayoutStamp), 0u);
  expect_rings(b);
  for (u32 k = 0; k < 12; ++k) {
    const placement now = entry(b, k), before = entry(b, k + 12);
    EXPECT_EQ(before.x, now.x) << k;
    EXPECT_EQ(before.y, now.y) << k;
    EXPECT_EQ(before.z, now.z) << k;
    EXPECT_EQ(before.turn, now.turn) << k;
  }
  for (u32 routine : {0x80099534u, 0x80099F8Cu, 0x800986ECu, 0x80028EDCu, 0x80028D70u, 0x800CB53Cu})
    EXPECT_TRUE(entered(b, routine)) << std::hex << routine;
}

// The fourth course (three coins added in the game), in the game.
TEST(WholeAttractLayout, TheFixedPlaceObjectStandsWhereItsRoutinePutsIt) {
  const whole_run f = run_whole("fixed place", 2250, game_inputs(two_more_coins() + press(kCoins, 1800, 6)));
  expect_clean(f);
  ASSERT_EQ(f.sword(kTopMode), 6);
  EXPECT_EQ(f.word(0x802F3D24u), 13u);
  // The object called the fixed-place object's routine: side 0, so
  // type 76, which the set gives one record (a head of kind 1 with no
  // part behind it). Its index is kept in 0x802CE8C8; the record stands at
  // (-18,432, 31,631, -45,056) with angles 0, 0xBB50, 0, +290 = 612 and bit
  // 31 of +24 clear (bit 1, which it sets too, is a start request that the
  // head's handler takes up in its runs since). The search from the head
  // finds no next record (-2), so no +100/+102 is marked. The object has no
  // third part for the part handler (the program looks for it along the
  // part chain), so nothing here checks that step.
  ASSERT_EQ(f.word(0x802F3FD4u), 0u);
  const s16 first = s16(f.half(0x802CE8C8u));
  ASSERT_GE(first, 0);
  const u32 head = kPool + kPoolRecordSize * u32(first);
  const u32 items = f.word(0x80230360u + 4 * 76);
  EXPECT_EQ(f.half(items + 4), 1u);
  EXPECT_EQ(f.word(head), f.word(f.word(items) + 4));  // the layout entry's handler
  EXPECT_EQ(s16(f.half(head + 10)), 1);
  EXPECT_EQ(s16(f.half(head + 6)), -1);
  EXPECT_EQ(f.sword(head + 192), -18432);
  EXPECT_EQ(f.sword(head + 196), 31631);
  EXPECT_EQ(f.sword(head + 200), -45056);
  EXPECT_EQ(f.half(head + 248), 0u);
  EXPECT_EQ(f.half(head + 250), 0xBB50u);
  EXPECT_EQ(f.half(head + 252), 0u);
  EXPECT_EQ(f.half(head + 290), 612u);
  EXPECT_EQ(f.word(head + 24) & 0x80000000u, 0u);
  EXPECT_NE(s16(f.half(head + 100)), -2);
  EXPECT_NE(s16(f.half(head + 102)), -2);
  for (u32 routine : {0x80019670u, 0x80031BECu}) EXPECT_TRUE(entered(f, routine)) << std::hex << routine;
}

}  // namespace
