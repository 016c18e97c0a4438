// The target tracking: the hold bit, the reference and target choice (record
// by id, players by flags and status), the heading and elevation rates with
// their dead zones and the drag band, and the no-target heading follow.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <utility>

#include "guest/heading_tracking/heading_tracking.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

using namespace heading_tracking;

namespace {

u32 pool(u32 i) { return 0x802F4DB0u + 696u * i; }
const u32 kRec = pool(2), kRef = pool(3), kTarget = pool(4);
const u32 kPlayer1 = 0x802F4060u, kPlayer2 = 0x802F44D4u;

class TargetTrackingTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    atan_results.clear();
    atan_args.clear();
    ids.clear();
    for (u32 e = 0; e < 9; ++e) poke16(kRec + OBJ_WORLD_MATRIX + 2 * e, (e % 4 == 0) ? 0x4000 : 0);
    pokef(kMatrixScale, 1.0f / 16384.0f);
    for (u32 a : {kHeadingMul, kHeadingDiv, kElevMul, kElevDiv}) pokef(a, 1.0f);
    pokef(kHeadingSplit, 100000.0f);
    pokef(kElevSplit, 100000.0f);
    pokef(kXDamp, 0.5f);
    pokef(kXGain, 0.25f);
    pokef(kYDamp, 0.0f);
    pokef(kYGain, 0.5f);
    pokef(kYDrag, 0.25f);
    pokef(kYDragGain, 1.0f);
    pokef(kDragHigh, 10.0f);
    pokef(kDragLow, 2.0f);
    pokef(kDragDiv, 2.0f);
    poke16(kRec + PLACED_REFERENCE_ID, 0xFFFF);
    poke16(kRec + OBJ_TARGET_ID, 0xFFFF);
    poke16(kRec + OBJ_PARENT_INDEX, 0xFFFF);
    poke16(kRec + OBJ_LOCAL_ANGLE_Y, 100);
    poke16(kRec + OBJ_LOCAL_ANGLES, 10);
    poke16(kRec + PLACED_LAST_HEADING, 0x0100);
    for (u32 j = 0; j < 3; ++j) {
      poke32(kRec + OBJ_WORLD_POS + 4 * j, 1000);
      poke32(kTarget + OBJ_WORLD_POS + 4 * j, 1000 - 10 * (j + 1));  // L = (10, 20, 30)
      poke32(kPlayer1 + 4 * j, 1000 - (j + 1));                      // L = (1, 2, 3)
      poke32(kPlayer2 + 4 * j, 1000 - 100 * (j + 1));                // L = (100, 200, 300)
    }
    // The id lookup: id 0x33 is the reference record, 0x44 the target.
    stub(kFindBody, [this](u32) {
      const s32 id = g::rs(g::A0);
      ids.push_back(id);
      g::r(g::V0, id == 0x33 ? kRef + 24 : id == 0x44 ? kTarget + 24 : 0xFFFFFFFFu);
    });
    stub(kArctan, [this](u32) {
      atan_args.push_back({g::f(12).host(), g::f(14).host()});
      const float v = atan_results.empty() ? 0.0f : atan_results.front();
      if (!atan_results.empty()) atan_results.pop_front();
      g::f(0, g::fs::of_bits(f32_bits(v)));
    });
  }
  void track(u32 heading, u32 mode) {
    g::r(g::A0, kRec);
    g::r(g::A1, heading);
    g::r(g::A2, mode);
    g::r(g::S4, 0x44);
    ASSERT_TRUE(run(kTrackTarget));
    EXPECT_EQ(g::r(g::S4), 0x44u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  std::deque<float> atan_results;
  std::vector<std::pair<float, float>> atan_args;
  std::vector<s32> ids;
};

TEST_F(TargetTrackingTest, HoldOnlyRemembersTheHeading) {
  poke32(kRec + OBJ_STATE_FLAGS, PLACED_HOLD);
  pokef(kRec + PLACED_Y_RATE, 3.0f);
  track(0xFFFF8123u, 1);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(peek16(kRec + PLACED_LAST_HEADING), 0x8123u);
  EXPECT_EQ(peekf(kRec + PLACED_Y_RATE), 3.0f);
  EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLE_Y), 100u);
}

TEST_F(TargetTrackingTest, TargetChoice) {
  struct choice_case {
    s16 ref_id;     // on the record
    s16 target_id;  // on the reference record
    u16 flags;      // on the reference record
    u32 st1, st2;
    float l0, l2;  // the target in the record's frame, 0 = no target
    bool target;
  };
  const choice_case cases[] = {
      {-1, 0x44, 0, 0, 0, 10, 30, true},
      {-1, 0x55, 0x8C, 0x01008000u, 0, 0, 0, false},  // id not found: players not looked at
      {-1, -1, 0x84, 0x01008000u, 0, 1, 3, true},
      {-1, -1, 0x88, 0x02008000u, 0x02008000u, 100, 300, true},  // both: the second
      {-1, -1, 0x88, 0x01008000u, 0x02008000u, 100, 300, true},
      {-1, -1, 0x84, 0x01000000u, 0, 0, 0, false},            // no bit 15
      {-1, -1, 0x0C, 0x03008000u, 0x03008000u, 0, 0, false},  // no bit 7
      {-1, -1, 0x80, 0x03008000u, 0x03008000u, 0, 0, false},  // mask 0
      {0x33, -1, 0x84, 0x01008000u, 0, 1, 3, true},           // the reference's settings, not the own id 0x44
      {0x66, -1, 0x84, 0x01008000u, 0, 1, 3, true},           // not found: the record's own
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + PLACED_REFERENCE_ID, u16(c.ref_id));
    const u32 ref = c.ref_id == 0x33 ? kRef : kRec;
    poke16(ref + OBJ_TARGET_ID, u16(c.target_id));
    poke16(ref + OBJ_DRAW_FLAGS, c.flags);
    if (c.ref_id == 0x33) {
      poke16(kRec + OBJ_TARGET_ID, 0x44);  // the record's own settings are not used
    }
    poke32(kPlayer1 + PR_FLAGS, c.st1);
    poke32(kPlayer2 + PR_FLAGS, c.st2);
    pokef(kRec + PLACED_Y_RATE, 3.0f);
    track(0x0100, 1);
    EXPECT_EQ(ids.front(), s32(c.ref_id));
    if (c.target) {
      ASSERT_EQ(atan_args.size(), 1u) << c.flags;
      EXPECT_EQ(atan_args[0].first, c.l0);
      EXPECT_EQ(atan_args[0].second, c.l2);
    } else {
      EXPECT_TRUE(atan_args.empty()) << c.flags;
      EXPECT_EQ(peek32(kRec + PLACED_Y_RATE), 0u);
    }
    TearDown();
  }
}

// Only the id -1 names no target: the ids 0, -2, 0x7FFF and -0x8000 are
// looked up like any other. The lookup's answer is read where it points, on
// the pool's first record, on its last, and on the record past the pool's
// end that an unchecked cache hit can name; an id it does not find is no
// target. The record's frame is the identity, so the arctangent gets the
// offset from the own position (1000, 1000, 1000) to the target point.
TEST_F(TargetTrackingTest, EveryTargetIdButMinusOneIsLookedUp) {
  struct id_case {
    s16 id;
    u32 found;     // the lookup's answer, or 0xFFFFFFFF
    float l0, l2;  // the target's offset in the record's frame
  };
  const id_case cases[] = {
      {0, pool(0) + 24, 11, 13},
      {-2, pool(399) + 24, 17, 19},
      {0x7FFF, pool(400) + 24, 23, 29},
      {-32768, 0xFFFFFFFFu, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    for (const u32 r : {pool(0), pool(399), pool(400)})
      for (u32 j = 0; j < 3; ++j) poke32(r + OBJ_WORLD_POS + 4 * j, 0xEEEEEEEEu);
    if (c.found != 0xFFFFFFFFu) {
      const u32 t = c.found - 24;
      poke32(t + OBJ_WORLD_POS, u32(1000 - s32(c.l0)));
      poke32(t + OBJ_WORLD_POS + 4, 993);
      poke32(t + OBJ_WORLD_POS + 8, u32(1000 - s32(c.l2)));
    }
    stub(kFindBody, [this, c](u32) {
      const s32 id = g::rs(g::A0);
      ids.push_back(id);
      g::r(g::V0, id == s32(c.id) ? c.found : 0xFFFFFFFFu);
    });
    poke16(kRec + OBJ_TARGET_ID, u16(c.id));
    poke16(kRec + OBJ_DRAW_FLAGS, 0x84);  // a player would do, were the id -1
    poke32(kPlayer1 + PR_FLAGS, 0x01008000u);
    pokef(kRec + PLACED_Y_RATE, 3.0f);
    track(0x0100, 1);
    ASSERT_EQ(ids.size(), 2u) << c.id;
    EXPECT_EQ(ids[1], s32(c.id));
    if (c.found != 0xFFFFFFFFu) {
      ASSERT_EQ(atan_args.size(), 1u) << c.id;
      EXPECT_EQ(atan_args[0].first, c.l0) << c.id;
      EXPECT_EQ(atan_args[0].second, c.l2) << c.id;
    } else {
      EXPECT_TRUE(atan_args.empty()) << c.id;
      EXPECT_EQ(peek32(kRec + PLACED_Y_RATE), 0u);
    }
    TearDown();
  }
  // The id -1 is not looked up: the players decide.
  SetUp();
  poke16(kRec + OBJ_DRAW_FLAGS, 0x84);
  poke32(kPlayer1 + PR_FLAGS, 0x01008000u);
  track(0x0100, 1);
  EXPECT_EQ(ids.size(), 1u);
  ASSERT_EQ(atan_args.size(), 1u);
  EXPECT_EQ(atan_args[0].first, 1.0f);
  EXPECT_EQ(atan_args[0].second, 3.0f);
}

TEST_F(TargetTrackingTest, NoTargetFollowsTheReferenceHeadingWithAParent) {
  // Only an index inside the pool (0 .. 399) names a parent: past the pool
  // end and below 0 there is none, and the local heading stays.
  struct parent_case {
    s16 parent;
    bool turns;
  };
  for (const parent_case c :
       {parent_case{-1, false}, {-32768, false}, {0, true}, {7, true}, {399, true}, {400, false}, {0x7FFF, false}}) {
    SetUp();
    poke16(kRec + OBJ_PARENT_INDEX, u16(c.parent));
    poke16(kRec + OBJ_LOCAL_ANGLE_Y, 0xFFF0);
    track(0xFFFF8050u, 0);  // 0x8050 - 0x0100 + 0xFFF0
    EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLE_Y), c.turns ? 0x7F40u : 0xFFF0u) << c.parent;
    EXPECT_EQ(peek16(kRec + PLACED_LAST_HEADING), 0x8050u);
    TearDown();
  }
}

TEST_F(TargetTrackingTest, HeadingDeadZone) {
  struct zone_case {
    float theta;
    u16 y_angle;
  };
  // y-rate 0, gain 0.5, no damping: a push of s16(u) / 2 outside -1791..1791.
  const zone_case cases[] = {{1791.0f, 100}, {1792.0f, 996}, {-1791.0f, 100}, {-1792.0f, 0xFCE4}, {0.0f, 100}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + OBJ_TARGET_ID, 0x44);
    atan_results = {c.theta};
    track(0, 1);
    EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLE_Y), c.y_angle) << c.theta;
    TearDown();
  }
}

TEST_F(TargetTrackingTest, ElevationStep) {
  struct elevation_case {
    float phi;
    u16 x_angle;
    float x_rate;
  };
  // x-rate 8, damping 0.5 (4), gain 0.25 on s16(p - 512); none for p in 513..1023.
  const elevation_case cases[] = {
      {512.0f, 14, 4.0f},     {513.0f, 14, 4.0f}, {1023.0f, 14, 4.0f},
      {1024.0f, 142, 132.0f}, {0.0f, 0, -124.0f},  // 10 - 124 is negative: 0
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + OBJ_TARGET_ID, 0x44);
    pokef(kRec + PLACED_X_RATE, 8.0f);
    // L = (3, 7, 4) for the elevation's arguments.
    poke32(kTarget + OBJ_WORLD_POS, 997);
    poke32(kTarget + OBJ_WORLD_POS + 4, 993);
    poke32(kTarget + OBJ_WORLD_POS + 8, 996);
    atan_results = {0.0f, c.phi};
    track(0, 2);
    ASSERT_EQ(atan_args.size(), 2u);
    EXPECT_EQ(atan_args[1].first, -7.0f);
    EXPECT_EQ(atan_args[1].second, 5.0f);
    EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLES), c.x_angle) << c.phi;
    EXPECT_EQ(peekf(kRec + PLACED_X_RATE), c.x_rate) << c.phi;
    TearDown();
  }
  // Only bit 15 of the new x-angle clears it: starting angles that the x-rate
  // of 4 (no push at 512) carries to 0x4000, to 0x7FFC and to 0x8000.
  const std::pair<u16, u16> clamp_cases[] = {{0x3FFC, 0x4000}, {0x7FF8, 0x7FFC}, {0x7FFC, 0}};
  for (const auto& [start, want] : clamp_cases) {
    SetUp();
    poke16(kRec + OBJ_TARGET_ID, 0x44);
    pokef(kRec + PLACED_X_RATE, 8.0f);
    poke16(kRec + OBJ_LOCAL_ANGLES, start);
    atan_results = {0.0f, 512.0f};
    track(0, 2);
    EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLES), want) << start;
    TearDown();
  }
  // Modes 0 and 1 leave the x-angle alone.
  for (const u32 mode : {0u, 1u}) {
    SetUp();
    poke16(kRec + OBJ_TARGET_ID, 0x44);
    pokef(kRec + PLACED_X_RATE, 8.0f);
    track(0, mode);
    EXPECT_EQ(atan_args.size(), 1u);
    EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLES), 10u);
    EXPECT_EQ(peekf(kRec + PLACED_X_RATE), 8.0f);
    TearDown();
  }
}

TEST_F(TargetTrackingTest, DragBandOfModeZero) {
  struct drag_case {
    float rate, theta, high, low;
    float rate_end;
  };
  // drag = rate^2 / 4; r1 = rate + theta.
  const drag_case cases[] = {
      {4.0f, 0.0f, 10.0f, 2.0f, 2.0f},      // inside the band: r1 / 2
      {4.0f, 0.0f, 4.0f, 4.0f, 2.0f},       // bounds included
      {4.0f, 10.0f, 3.0f, 2.0f, 10.0f},     // above: 14 - 4
      {-4.0f, 10.0f, 3.0f, 2.0f, 2.0f},     // r1 = 6 >= 0: 6 - 4
      {-4.0f, -10.0f, 3.0f, 2.0f, -10.0f},  // r1 = -14: -14 + 4
      {4.0f, -4.0f, 3.0f, 2.0f, -4.0f},     // r1 = 0 counts as not negative: 0 - 4
      {4.0f, 0.0f, 10.0f, 5.0f, 0.0f},      // below the low bound: 4 - 4
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + OBJ_TARGET_ID, 0x44);
    pokef(kRec + PLACED_Y_RATE, c.rate);
    pokef(kDragHigh, c.high);
    pokef(kDragLow, c.low);
    atan_results = {c.theta};
    track(0, 0);
    EXPECT_EQ(peekf(kRec + PLACED_Y_RATE), c.rate_end) << c.rate << " " << c.theta;
    EXPECT_EQ(s16(peek16(kRec + OBJ_LOCAL_ANGLE_Y)), s16(100 + s32(c.rate_end)));
    TearDown();
  }
}

// The own frame and every constant at once: a matrix with no zero, one or
// mirrored element, an offset with three distinct components, and constants
// that differ from each other and from 0 and 1 (a multiplier read as its
// divisor, a damping read as a gain, or one rate's constants read for the
// other's, changes the result). The expected values follow the routine's
// steps in single precision.
struct tracking_consts {
  float scale = 3.0f / 65536.0f, hmul = 2.5f, hdiv = 0.625f, hsplit = 60000.0f;
  float emul = 3.5f, ediv = 1.75f, esplit = 60000.0f, xdamp = 0.3125f, xgain = 0.4375f;
  float ydamp = 0.375f, ygain = 0.75f, ydrag = 0.1875f, ydraggain = 1.25f, high = 40.0f, low = 1.5f, dragdiv = 2.5f;
};
s32 split_convert(float x, float k) { return k <= x ? s32(u32(s32(x - k)) | 0x80000000u) : s32(x); }

TEST_F(TargetTrackingTest, TheOwnFrameAndEveryConstantShow) {
  struct row {
    const char* what;
    u32 mode;
    float theta, phi;
    float hsplit, esplit;
    float low = 1.5f;  // the drag's low bound; the drag of a rate of 3 is 1.6875
  };
  const row rows[] = {
      {"mode 1, heading pushed", 1, 1234.5f, 0.0f, 60000.0f, 60000.0f},
      {"mode 1, heading above the split", 1, 1234.5f, 0.0f, 4000.0f, 60000.0f},  // 938: in the dead zone
      {"mode 1, heading on the split", 1, 1234.5f, 0.0f, 4938.0f, 60000.0f},     // 0
      {"mode 1, heading just below the split", 1, 1234.5f, 0.0f, 4938.5f, 60000.0f},
      {"mode 2, elevation pushed", 2, -1234.5f, 700.25f, 60000.0f, 60000.0f},         // e = 1400.5, p = 1400
      {"mode 2, elevation above the split", 2, -1234.5f, 700.25f, 60000.0f, 900.0f},  // p = 500 | bit 31
      {"mode 2, elevation on the split", 2, -1234.5f, 700.25f, 60000.0f, 1400.5f},
      {"mode 0, drag inside the band", 0, 1234.5f, 0.0f, 60000.0f, 60000.0f},
      {"mode 0, drag below the band", 0, 1234.5f, 0.0f, 60000.0f, 60000.0f, 1.75f},
      {"mode 0, drag below the band, negative rate", 0, -1234.5f, 0.0f, 60000.0f, 60000.0f, 1.75f},
  };
  const s32 own[3] = {1000, 2000, -500}, d[3] = {37, -53, 71};
  for (const auto& c : rows) {
    SetUp();
    tracking_consts k;
    k.hsplit = c.hsplit;
    k.esplit = c.esplit;
    k.low = c.low;
    pokef(kMatrixScale, k.scale);
    pokef(kHeadingMul, k.hmul);
    pokef(kHeadingDiv, k.hdiv);
    pokef(kHeadingSplit, k.hsplit);
    pokef(kElevMul, k.emul);
    pokef(kElevDiv, k.ediv);
    pokef(kElevSplit, k.esplit);
    pokef(kXDamp, k.xdamp);
    pokef(kXGain, k.xgain);
    pokef(kYDamp, k.ydamp);
    pokef(kYGain, k.ygain);
    pokef(kYDrag, k.ydrag);
    pokef(kYDragGain, k.ydraggain);
    pokef(kDragHigh, k.high);
    pokef(kDragLow, k.low);
    pokef(kDragDiv, k.dragdiv);
    fixture::put(kRec + OBJ_WORLD_MATRIX, fixture::kFrameA);
    for (u32 j = 0; j < 3; ++j) {
      poke32(kRec + OBJ_WORLD_POS + 4 * j, u32(own[j]));
      poke32(kTarget + OBJ_WORLD_POS + 4 * j, u32(own[j] - d[j]));
    }
    poke16(kRec + OBJ_TARGET_ID, 0x44);
    const float y_rate = 3.0f, x_rate = 8.0f;
    pokef(kRec + PLACED_Y_RATE, y_rate);
    pokef(kRec + PLACED_X_RATE, x_rate);
    atan_results = {c.theta, c.phi};
    track(0, c.mode);

    // The target in the own frame: row i of the matrix, scaled, against d.
    s32 l[3];
    for (int i = 0; i < 3; ++i) {
      const float m0 = float(fixture::kFrameA[size_t(3 * i)]) * k.scale;
      const float m1 = float(fixture::kFrameA[size_t(3 * i + 1)]) * k.scale;
      const float m2 = float(fixture::kFrameA[size_t(3 * i + 2)]) * k.scale;
      const float a = m0 * float(d[0]);
      const float b = m1 * float(d[1]);
      const float e = m2 * float(d[2]);
      l[i] = s32((a + b) + e);
    }
    EXPECT_EQ((std::array<s32, 3>{l[0], l[1], l[2]}), (std::array<s32, 3>{38, -46, 20}));
    ASSERT_EQ(atan_args.size(), c.mode == 2 ? 2u : 1u) << c.what;
    EXPECT_EQ(atan_args[0].first, float(l[0])) << c.what;
    EXPECT_EQ(atan_args[0].second, float(l[2])) << c.what;

    const u32 u = u32(split_convert((c.theta * k.hmul) / k.hdiv, k.hsplit)) & 0xFFFFu;
    s16 x_angle = 10;
    float x_rate_end = x_rate;
    if (c.mode == 2) {
      EXPECT_EQ(atan_args[1].first, -float(l[1])) << c.what;
      EXPECT_EQ(atan_args[1].second, std::sqrt(float(l[0]) * float(l[0]) + float(l[2]) * float(l[2]))) << c.what;
      const u32 p = u32(split_convert((c.phi * k.emul) / k.ediv, k.esplit));
      const float damp = x_rate * k.xdamp;
      float r = x_rate;
      if (((p - 513u) & 0xFFFFu) >= 511u) r = r + float(s16(u16(p - 512u))) * k.xgain;
      x_rate_end = r - damp;
      const s32 n = s32(float(x_angle) + x_rate_end);
      x_angle = (n & 0x8000) ? 0 : s16(n);
    }
    float next;
    if (c.mode != 0) {
      const float damp = y_rate * k.ydamp;
      float r = y_rate;
      if (((u + 1791u) & 0xFFFFu) >= 3583u) r = r + float(s16(u16(u))) * k.ygain;
      next = r - damp;
    } else {
      const float drag = (y_rate * y_rate) * k.ydrag;
      const float r1 = y_rate + float(s16(u16(u))) * k.ydraggain;
      if (k.high < drag || drag < k.low)
        next = 0.0f <= r1 ? r1 - drag : r1 + drag;
      else
        next = r1 / k.dragdiv;
    }
    EXPECT_EQ(peekf(kRec + PLACED_Y_RATE), next) << c.what;
    EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLE_Y), u16(s32(float(100) + next))) << c.what;
    EXPECT_EQ(peekf(kRec + PLACED_X_RATE), x_rate_end) << c.what;
    EXPECT_EQ(s16(peek16(kRec + OBJ_LOCAL_ANGLES)), x_angle) << c.what;
    TearDown();
  }
}

}  // namespace
