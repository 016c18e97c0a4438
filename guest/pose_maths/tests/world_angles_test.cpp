// The world angles read back out of a Q14 rotation: the pole case on both
// signs of m7 (and m7 = 0), the upright shortcut and both sides of its
// bounds, the general path's x and z arguments (with the 32-bit wrap of the
// integer products), each angle through its own triple and call site, the
// matrix read again after every call, every projection order giving the
// same angles, the charges between the calls, the pole's y and z with their
// tails at places of their own, and the z address kept in a stack word
// across the last call.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "core/cpu_state.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/testing/routine_test.h"

namespace {

using pose_maths::world_angle_step;

constexpr u32 kMatrix = 0x80500000u;
constexpr u32 kAngles = 0x80500040u;
constexpr u32 kTriples = 0x802C0200u;  // pole y, y, x, z: multipliers 3, 5, 7, 9; divisor 2
constexpr u32 kSites[4] = {0x80041000u, 0x80041100u, 0x80041200u, 0x80041300u};
constexpr u32 kSlot = 0x803EFF00u;

struct arctan_call {
  u32 y, x, ra;
  u32 fcsr = 0;  // as the call finds it (not compared)
  bool operator==(const arctan_call& o) const { return y == o.y && x == o.x && ra == o.ra; }
};
std::ostream& operator<<(std::ostream& os, const arctan_call& c) {
  return os << std::hex << "{y " << c.y << ", x " << c.x << ", ra " << c.ra << "}" << std::dec;
}

u32 fb(float v) { return f32_bits(v); }

// The forms of the roots and length tests.
constexpr const pose_maths::world_angle_lengths& kAllGuarded = pose_maths::kRootsGuardedLengthsTested;
constexpr const pose_maths::world_angle_lengths& kXGuarded = pose_maths::kXRootGuardedLengthsTested;
constexpr const pose_maths::world_angle_lengths& kPlainTested = pose_maths::kRootsPlainLengthsTested;
constexpr const pose_maths::world_angle_lengths& kPlainUntested = pose_maths::kRootsPlainLengthsUntested;

world_angle_step step(pose_maths::projection_order order = pose_maths::PROJECT_ROW_BY_ROW,
                      const pose_maths::world_angle_lengths& lengths = kXGuarded) {
  return {.matrix = kMatrix,
          .angles = kAngles,
          .pole_triple = kTriples,
          .y_triple = kTriples + 12,
          .x_triple = kTriples + 24,
          .z_triple = kTriples + 36,
          .pole_site = kSites[0],
          .y_site = kSites[1],
          .x_site = kSites[2],
          .z_site = kSites[3],
          .order = order,
          .lengths = lengths,
          .charge = {.entry = 0,
                     .pole = 0,
                     .pole_tail = 0,
                     .y_args = 0,
                     .upright_test = 0,
                     .upright_second = 0,
                     .upright = 0,
                     .x_args = 0,
                     .z_vectors = 0,
                     .z_second = 0,
                     .z_args = 0,
                     .z_tail = 0,
                     .conv = 0,
                     .conv_high = 0},
          .z_slot = 0,
          .pcs = pose_maths::kPcsAsTheyStand};
}

class WorldAnglesTest : public GuestRoutineTest {
 protected:
  std::vector<arctan_call> seen;
  std::vector<float> answers = {10.0f, 20.0f, 30.0f, 40.0f};
  std::function<void(int)> on_call;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    seen.clear();
    for (u32 i = 0; i < 4; ++i) {
      pokef(kTriples + 12 * i, float(3 + 2 * i));
      pokef(kTriples + 12 * i + 4, 2.0f);
      pokef(kTriples + 12 * i + 8, 1.0e9f);
    }
    fill(kAngles - 4, 14, 0xCC);
    stub(prog::kArctan, [this](u32) {
      const int n = int(seen.size());
      seen.push_back({g::f(12).bits, g::f(14).bits, g::r(g::RA), g::cfc1()});
      if (on_call) on_call(n);
      g::f(0, g::fs::of_bits(fb(answers[size_t(n) % answers.size()])));
    });
  }
  void matrix(const std::array<s16, 9>& m) {
    for (u32 i = 0; i < 9; ++i) poke16(kMatrix + 2 * i, u16(m[i]));
  }
  std::array<u16, 3> angles() { return {peek16(kAngles), peek16(kAngles + 2), peek16(kAngles + 4)}; }
  void run_step(const world_angle_step& s) {
    kq_pc = 0x80040F00u;
    ASSERT_TRUE(pose_maths::world_angles(s));
    EXPECT_EQ(peek32(kAngles - 4), 0xCCCCCCCCu);
    EXPECT_EQ(peek32(kAngles + 6), 0xCCCCCCCCu);
  }
};

// Angles of the stub's answers through the triples: trunc(r * M / 2).
constexpr u16 kPoleY = 15, kY = 25, kX = 70, kZ = 135;  // 10*3/2, 10*5/2, 20*7/2, 30*9/2

TEST_F(WorldAnglesTest, PoleCaseTakesXFromM7sSignAndYFromTheFirstRow) {
  struct row {
    s16 m7;
    u16 x;
  };
  const row rows[] = {{-16384, 0xC000}, {-1, 0xC000}, {0, 0x4000}, {16384, 0x4000}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.m7);
    SetUp();
    matrix({-300, 77, 500, 9, 9, 9, 0, r.m7, 0});
    run_step(step());
    EXPECT_EQ(angles(), (std::array<u16, 3>{r.x, kPoleY, 0}));
    EXPECT_EQ(seen, (std::vector<arctan_call>{{fb(-500.0f), fb(-300.0f), kSites[0] + 8}}));
    TearDown();
  }
}

TEST_F(WorldAnglesTest, UprightShortcutNeedsM3AndM5ZeroAndM4Positive) {
  struct row {
    s16 m3, m4, m5;
    bool shortcut;
  };
  const row rows[] = {
      {0, 16384, 0, true},   {0, 1, 0, true},      {0, 0, 0, false},
      {0, -16384, 0, false}, {1, 16384, 0, false}, {0, 16384, -1, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.m3 << " " << r.m4 << " " << r.m5);
    SetUp();
    matrix({100, 200, 300, r.m3, r.m4, r.m5, 3072, 1000, 4096});
    run_step(step());
    ASSERT_GE(seen.size(), 1u);
    EXPECT_EQ(seen[0], (arctan_call{fb(3072.0f), fb(4096.0f), kSites[1] + 8}));  // y from m6, m8
    if (r.shortcut) {
      EXPECT_EQ(seen.size(), 1u);
      EXPECT_EQ(angles(), (std::array<u16, 3>{0, kY, 0}));
    } else {
      EXPECT_EQ(seen.size(), 3u);
      EXPECT_EQ(angles(), (std::array<u16, 3>{kX, kY, kZ}));
    }
    TearDown();
  }
}

TEST_F(WorldAnglesTest, GeneralPathArgumentsOfXAndZ) {
  struct row {
    std::array<s16, 9> m;
    u32 h;       // sqrt(m6 m6 + m8 m8)
    u32 zy, zx;  // dw / |w|, du / |u|
  };
  const row rows[] = {
      // h = 5120 exactly; du = 4096*100 - 3072*300, |u| = 5120: x = -100.
      {{100, 200, 300, 5, 0, 0, 3072, 1000, 4096}, 0x45A00000u, 0x430AC8B0u, 0xC2C80000u},
      // m6 m6 + m8 m8 = 2^31 wraps to -2^31 before the conversion.
      {{-16000, 7, 123, 0, 0, 0, -32768, -32768, -32768}, 0x473504F3u, 0x45CA6057u, 0x463222BBu},
      // Small values: the rounding of every step shows.
      {{5, -9, 11, 0, -5, 0, 1, -2, 3}, 0x404A62C2u, 0xBF97739Eu, 0x3FA1E89Bu},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.m[0]);
    SetUp();
    matrix(r.m);
    run_step(step());
    const u32 m7 = fb(-float(r.m[7]));
    EXPECT_EQ(seen, (std::vector<arctan_call>{{fb(float(r.m[6])), fb(float(r.m[8])), kSites[1] + 8},
                                              {m7, r.h, kSites[2] + 8},
                                              {r.zy, r.zx, kSites[3] + 8}}));
    EXPECT_EQ(angles(), (std::array<u16, 3>{kX, kY, kZ}));
    TearDown();
  }
}

TEST_F(WorldAnglesTest, EveryProjectionOrderGivesTheSameAngles) {
  for (auto order : {pose_maths::PROJECT_ROW_BY_ROW, pose_maths::PROJECT_INTERLEAVED,
                     pose_maths::PROJECT_WITHOUT_ZERO_TERM, pose_maths::PROJECT_U_THEN_W}) {
    SCOPED_TRACE(int(order));
    SetUp();
    matrix({5, -9, 11, 0, -5, 0, 1, -2, 3});
    run_step(step(order));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], (arctan_call{0xBF97739Eu, 0x3FA1E89Bu, kSites[3] + 8}));
    TearDown();
  }
}

TEST_F(WorldAnglesTest, AnglesAtOrAboveTheSplitKeepTheRestOnly) {
  pokef(kTriples + 24 + 8, 50.0f);  // x: 20*7/2 = 70 reaches the split 50
  matrix({100, 200, 300, 5, 0, 0, 3072, 1000, 4096});
  run_step(step());
  EXPECT_EQ(angles(), (std::array<u16, 3>{20, kY, kZ}));
}

TEST_F(WorldAnglesTest, MatrixIsReadAgainAfterEveryCall) {
  matrix({100, 200, 300, 0, 16384, 0, 3072, 1000, 4096});
  // An interrupt during the y call tilts the second row: no shortcut, and
  // x reads the m7 written meanwhile.
  on_call = [this](int n) {
    if (n == 0) {
      poke16(kMatrix + 6, 1);
      poke16(kMatrix + 14, u16(-2000));
    }
  };
  run_step(step());
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].y, fb(2000.0f));
}

// Charges that tell every step apart in a budget's difference.
constexpr pose_maths::world_angle_charges kDistinctCharges = {.entry = 1,
                                                              .pole = 10,
                                                              .pole_tail = 100,
                                                              .y_args = 1000,
                                                              .upright_test = 3,
                                                              .upright_second = 30,
                                                              .upright = 300,
                                                              .x_args = 7,
                                                              .z_vectors = 70,
                                                              .z_second = 700,
                                                              .z_args = 7000,
                                                              .z_tail = 11,
                                                              .conv = 5,
                                                              .conv_high = 50};

TEST_F(WorldAnglesTest, ChargesBetweenTheCalls) {
  world_angle_step s = step();
  s.charge = kDistinctCharges;
  constexpr s32 kCall = 2 + 2 + 2;  // the two moves, the call, the stub's return
  constexpr s32 kProducts = 3 * 4;  // the z vectors' four products, 3 cycles each beyond the instruction
  struct row {
    std::array<s16, 9> m;
    s32 want;
  };
  const row rows[] = {
      {{1, 2, 3, 4, 5, 6, 0, 7, 0}, 1 + 10 + kCall + 5 + 100},
      {{1, 2, 3, 0, 5, 0, 1, 7, 1}, 1 + 1000 + kCall + 5 + 3 + 30 + 300},
      {{1, 2, 3, 0, -5, 0, 1, 7, 1},
       1 + 1000 + kCall + 5 + 3 + 30 + 7 + kCall + 5 + 70 + kProducts + 700 + 7000 + kCall + 5 + 11},
      {{1, 2, 3, 4, 5, 0, 1, 7, 1},
       1 + 1000 + kCall + 5 + 3 + 7 + kCall + 5 + 70 + kProducts + 700 + 7000 + kCall + 5 + 11},
  };
  for (const row& r : rows) {
    SetUp();
    matrix(r.m);
    const s32 before = kq_budget;
    run_step(s);
    EXPECT_EQ(before - kq_budget, r.want) << r.m[3] << " " << r.m[4];
    TearDown();
  }
  // The split's extra charge: the y angle 25 reaches a split of 20.
  SetUp();
  matrix({1, 2, 3, 0, 5, 0, 1, 7, 1});
  pokef(kTriples + 12 + 8, 20.0f);
  const s32 before = kq_budget;
  run_step(s);
  EXPECT_EQ(before - kq_budget, 1 + 1000 + kCall + 5 + 50 + 3 + 30 + 300);
}

// Every way through the step accounts for the whole step's words: what it
// charges (less the stubs' returns and the z products' extra cycles) and
// what it declares left out add up to the words its callers name for it.
void (*g_check_seen)(int, u32, u32) = nullptr;
int g_declared = 0;
void declared_seen(int words, u32 first, u32 last) {
  g_declared += words;
  if (g_check_seen) g_check_seen(words, first, last);
}

TEST_F(WorldAnglesTest, EveryWayAccountsForTheWordsItsCallersName) {
  world_angle_step s = step(pose_maths::PROJECT_ROW_BY_ROW, kAllGuarded);
  s.charge = kDistinctCharges;
  // An arctangent with its conversion: 2 moves + 2 (jal pair) + 5 + 50 = 59.
  // The whole step: 1 + (10 + 59 + 100) + 1000 + 59 + 3 + (30 + 300) + (7 + 59)
  // + (70 + 700 + 7000 + 59 + 11) = 9468.
  constexpr int kTotal = 9468;
  const pose_maths::world_angle_word_counts w = pose_maths::world_angle_words(s.charge);
  EXPECT_EQ(w.angle, 59);
  EXPECT_EQ(w.pole, 169);
  EXPECT_EQ(w.general, 9298);
  EXPECT_EQ(w.total, kTotal);
  EXPECT_EQ(pose_maths::world_angle_total(s), kTotal);
  struct row {
    const char* what;
    std::array<s16, 9> m;
    bool flatten_u;  // m6 = m8 = 0 after the first call, so that |u| is 0
    size_t calls;
    s32 products;  // extra cycles of the z vectors' four products, when reached
  };
  const row rows[] = {
      {"pole", {1, 2, 3, 4, 5, 6, 0, 7, 0}, false, 1, 0},
      {"upright", {1, 2, 3, 0, 5, 0, 1, 7, 1}, false, 1, 0},
      {"m4 not above 0", {1, 2, 3, 0, -5, 0, 1, 7, 1}, false, 3, 12},
      {"m3 set", {1, 2, 3, 4, 5, 0, 1, 7, 1}, false, 3, 12},
      {"|u| not above 0", {100, 200, 300, 5, 0, 0, 3072, 1000, 4096}, true, 2, 12},
  };
  g_check_seen = gx::left_out_seen;
  gx::left_out_seen = declared_seen;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    seen.clear();
    matrix(r.m);
    on_call = [&](int n) {
      if (r.flatten_u && n == 0) {
        poke16(kMatrix + 12, 0);
        poke16(kMatrix + 16, 0);
      }
    };
    g_declared = 0;
    const s32 before = kq_budget;
    run_step(s);
    EXPECT_EQ(seen.size(), r.calls);
    const s32 words = before - kq_budget - 2 * s32(seen.size()) - r.products;
    EXPECT_EQ(words + g_declared, kTotal);
  }
  gx::left_out_seen = g_check_seen;
}

// A copy whose four conversions differ: each conversion charges its own
// words on both sides and on the side it takes, and declares the other
// side's left out, so that every way through still accounts for the words
// its callers name.
TEST_F(WorldAnglesTest, EachConversionChargesItsOwnSides) {
  world_angle_step s = step();
  // The step's own conv and conv_high stay as kDistinctCharges gives them:
  // the copy's conversions take their words from `each` alone, so a stray
  // read of either shows in the totals.
  s.charge = kDistinctCharges;
  const pose_maths::world_angle_conversions each{.pole = {.charge = 4, .split_charge = 40, .plain_charge = 400},
                                                 .y = {.charge = 6, .split_charge = 60, .plain_charge = 600},
                                                 .x = {.charge = 8, .split_charge = 80, .plain_charge = 800},
                                                 .z = {.charge = 9, .split_charge = 90, .plain_charge = 900}};
  // angle (y) 4 + 666; pole 10 + 448 + 100; x 7 + 892; z 70 + 700 + (7000 +
  // 1003 + 11); general 1000 + 670 + 3 + 330 + 899 + 8784; the whole step
  // 1 + 558 + 11686.
  constexpr int kTotal = 12245;
  const pose_maths::world_angle_word_counts w = pose_maths::world_angle_words_each(s.charge, each);
  EXPECT_EQ(w.angle, 670);
  EXPECT_EQ(w.pole, 558);
  EXPECT_EQ(w.x, 899);
  EXPECT_EQ(w.z, 8784);
  EXPECT_EQ(w.general, 11686);
  EXPECT_EQ(w.total, kTotal);
  constexpr s32 kCall = 2 + 2 + 2;  // the two moves, the call, the stub's return
  constexpr s32 kProducts = 3 * 4;  // the z vectors' four products
  struct row {
    const char* what;
    std::array<s16, 9> m;
    bool y_split;  // the y angle reaches its triple's split
    size_t calls;
    s32 want;
  };
  const row rows[] = {
      {"pole, plain", {1, 2, 3, 4, 5, 6, 0, 7, 0}, false, 1, 1 + 10 + kCall + 404 + 100},
      {"upright, plain", {1, 2, 3, 0, 5, 0, 1, 7, 1}, false, 1, 1 + 1000 + kCall + 606 + 3 + 30 + 300},
      {"upright, y split", {1, 2, 3, 0, 5, 0, 1, 7, 1}, true, 1, 1 + 1000 + kCall + 66 + 3 + 30 + 300},
      {"m4 not above 0",
       {1, 2, 3, 0, -5, 0, 1, 7, 1},
       false,
       3,
       1 + 1000 + kCall + 606 + 3 + 30 + 7 + kCall + 808 + 70 + kProducts + 700 + 7000 + kCall + 909 + 11},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    g_check_seen = gx::left_out_seen;
    gx::left_out_seen = declared_seen;
    matrix(r.m);
    if (r.y_split) pokef(kTriples + 12 + 8, 20.0f);
    g_declared = 0;
    const s32 before = kq_budget;
    kq_pc = 0x80040F00u;
    ASSERT_TRUE(pose_maths::world_angles_each(s, each));
    EXPECT_EQ(seen.size(), r.calls);
    EXPECT_EQ(before - kq_budget, r.want);
    const s32 words = before - kq_budget - 2 * s32(seen.size()) - (r.calls == 3 ? kProducts : 0);
    EXPECT_EQ(words + g_declared, kTotal);
    gx::left_out_seen = g_check_seen;
    TearDown();
  }
}

// The pole's y and z with their tails at places of their own: a path that
// converts one charges its head where the conversion stands (the head's
// sides not read) and, at the tail's address, the tail's common words with
// the side it takes, and the words after the store (the pole's 100, z's 11)
// follow there; the other tail and the other side are declared left out, so
// every way through still accounts for the words, tails included.
TEST_F(WorldAnglesTest, TailedConversionsChargeTheirTailsAtTheTailsPlaces) {
  world_angle_step s = step();
  s.charge = kDistinctCharges;
  const pose_maths::world_angle_conversions each{.pole = {.charge = 4, .split_charge = 40, .plain_charge = 400},
                                                 .y = {.charge = 6, .split_charge = 60, .plain_charge = 600},
                                                 .x = {.charge = 8, .split_charge = 80, .plain_charge = 800},
                                                 .z = {.charge = 9, .split_charge = 90, .plain_charge = 900}};
  constexpr u32 kPoleTail = 0x80042000u, kZTail = 0x80042100u;
  const pose_maths::world_angle_tails tails{.pole = {.at = kPoleTail, .common = 13, .split = 17, .plain = 19},
                                            .z = {.at = kZTail, .common = 23, .split = 29, .plain = 31}};
  // The untailed whole step's 12245 with the pole's conversion 4 + 4 + 13 +
  // 17 + 19 = 57 in place of 448 and z's 4 + 9 + 23 + 29 + 31 = 96 in place
  // of 1003.
  constexpr int kTotal = 12245 - 448 + 57 - 1003 + 96;
  constexpr s32 kCall = 2 + 2 + 2;  // the two moves, the call, the stub's return
  constexpr s32 kProducts = 3 * 4;  // the z vectors' four products
  constexpr s32 kGeneral = 1 + 1000 + kCall + 606 + 3 + 30 + 7 + kCall + 808 + 70 + kProducts + 700 + 7000 + kCall;
  struct row {
    const char* what;
    std::array<s16, 9> m;
    u32 split_at;  // the triple whose split is lowered below its angle (0: none)
    size_t calls;
    s32 want, at_pole, at_z;
  };
  const row rows[] = {
      {"pole, plain", {1, 2, 3, 4, 5, 6, 0, 7, 0}, 0, 1, 1 + 10 + kCall + 4 + 13 + 19 + 100, 13 + 19 + 100, 0},
      {"pole, split", {1, 2, 3, 4, 5, 6, 0, 7, 0}, kTriples, 1, 1 + 10 + kCall + 4 + 13 + 17 + 100, 13 + 17 + 100, 0},
      {"upright", {1, 2, 3, 0, 5, 0, 1, 7, 1}, 0, 1, 1 + 1000 + kCall + 606 + 3 + 30 + 300, 0, 0},
      {"general, plain", {1, 2, 3, 0, -5, 0, 1, 7, 1}, 0, 3, kGeneral + 9 + 23 + 31 + 11, 0, 23 + 31 + 11},
      {"general, split", {1, 2, 3, 0, -5, 0, 1, 7, 1}, kTriples + 36, 3, kGeneral + 9 + 23 + 29 + 11, 0, 23 + 29 + 11},
  };
  static s32 at_pole = 0, at_z = 0;
  static void (*next_charge)(int, const g::place&) = nullptr;
  int cases = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    g_check_seen = gx::left_out_seen;
    gx::left_out_seen = declared_seen;
    next_charge = g::charge_seen;
    g::charge_seen = [](int n, const g::place& at) {
      if (kq_pc == kPoleTail) at_pole += n;
      if (kq_pc == kZTail) at_z += n;
      if (next_charge) next_charge(n, at);
    };
    matrix(r.m);
    if (r.split_at != 0) pokef(r.split_at + 8, 1.0f);
    g_declared = 0;
    at_pole = at_z = 0;
    const s32 before = kq_budget;
    kq_pc = 0x80040F00u;
    ASSERT_TRUE(pose_maths::world_angles_tailed(s, each, tails));
    g::charge_seen = next_charge;
    gx::left_out_seen = g_check_seen;
    EXPECT_EQ(seen.size(), r.calls);
    EXPECT_EQ(before - kq_budget, r.want);
    EXPECT_EQ(at_pole, r.at_pole);
    EXPECT_EQ(at_z, r.at_z);
    const s32 words = before - kq_budget - 2 * s32(seen.size()) - (r.calls == 3 ? kProducts : 0);
    EXPECT_EQ(words + g_declared, kTotal);
    ++cases;
    TearDown();
  }
  EXPECT_EQ(cases, 5);
}

TEST_F(WorldAnglesTest, ZAddressKeptInTheStackWordAcrossTheLastCall) {
  matrix({100, 200, 300, 5, 0, 0, 3072, 1000, 4096});
  world_angle_step s = step();
  s.z_slot = kSlot;
  u32 slot_at_call = 0;
  on_call = [&](int n) {
    if (n == 2) {
      slot_at_call = peek32(kSlot);
      poke32(kSlot, kAngles + 0x20);  // the word read back decides where z goes
    }
  };
  fill(kAngles + 0x20, 2, 0xCC);
  run_step(s);
  EXPECT_EQ(slot_at_call, kAngles + 4);
  EXPECT_EQ(peek16(kAngles + 4), 0u);
  EXPECT_EQ(peek16(kAngles + 0x20), kZ);
}

// The forms differ only where a compare or a division shows: a guard
// before the root of h sets the condition bit (false) before the x call,
// where a plain root leaves it as the y angle's split test set it; a length
// test sets it (false) before the z call, where no test leaves it as the x
// angle's split test set it.
TEST_F(WorldAnglesTest, EachGuardAndLengthTestSetsTheConditionBitBeforeItsCall) {
  struct row {
    const char* what;
    pose_maths::world_angle_lengths lengths;
    bool c_at_x, c_at_z;
  };
  const row rows[] = {
      {"every root guarded, both lengths tested", kAllGuarded, false, false},
      {"the x root guarded, both lengths tested", kXGuarded, false, false},
      {"plain roots, both lengths tested", kPlainTested, true, false},
      {"plain roots, no length tested", kPlainUntested, true, true},
      {"plain roots, no length tested, the |w| root guarded",
       {.h_root = pose_maths::ROOT_PLAIN,
        .u_root = pose_maths::ROOT_PLAIN,
        .w_root = pose_maths::ROOT_ZERO_BELOW_ZERO,
        .u_test = pose_maths::LENGTH_NOT_TESTED,
        .w_test = pose_maths::LENGTH_NOT_TESTED},
       true,
       false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    pokef(kTriples + 12 + 8, 1.0f);  // y: 25 reaches the split, the compare is true
    pokef(kTriples + 24 + 8, 1.0f);  // x: 70 too
    matrix({100, 200, 300, 5, 0, 0, 3072, 1000, 4096});
    run_step(step(pose_maths::PROJECT_ROW_BY_ROW, r.lengths));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ((seen[1].fcsr & FCSR_C) != 0, r.c_at_x);
    EXPECT_EQ((seen[2].fcsr & FCSR_C) != 0, r.c_at_z);
    // The same arguments and angles in every form.
    EXPECT_EQ(seen[1], (arctan_call{fb(-1000.0f), 0x45A00000u, kSites[2] + 8}));
    EXPECT_EQ(seen[2], (arctan_call{0x430AC8B0u, 0xC2C80000u, kSites[3] + 8}));
    EXPECT_EQ(angles(), (std::array<u16, 3>{69, 24, kZ}));
    TearDown();
  }
}

// A third row that loses its x and z during the y call (an interrupt
// rewrites the matrix) leaves u and w of length 0: a routine that tests the
// lengths ends with z = 0 and no z call; one that does not divides 0 by 0,
// the invalid-operation cause raised and NaN handed to the z call.
TEST_F(WorldAnglesTest, ZeroLengthsEndTheStepOnlyWhereTheyAreTested) {
  struct row {
    const char* what;
    pose_maths::world_angle_lengths lengths;
    bool tested;
  };
  const row rows[] = {
      {"every root guarded, both lengths tested", kAllGuarded, true},
      {"the x root guarded, both lengths tested", kXGuarded, true},
      {"plain roots, both lengths tested", kPlainTested, true},
      {"plain roots, no length tested", kPlainUntested, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    matrix({100, 200, 300, 5, 0, 0, 3072, 1000, 4096});
    on_call = [this](int n) {
      if (n == 0) {
        poke16(kMatrix + 12, 0);
        poke16(kMatrix + 16, 0);
      }
    };
    g::ctc1(0);
    run_step(step(pose_maths::PROJECT_ROW_BY_ROW, r.lengths));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[1], (arctan_call{fb(-1000.0f), 0u, kSites[2] + 8}));  // h = sqrt(0) = 0
    if (r.tested) {
      EXPECT_EQ(seen.size(), 2u);
      EXPECT_EQ(angles(), (std::array<u16, 3>{kX, kY, 0}));
      EXPECT_EQ(g::cfc1() & FPC_V, 0u);
    } else {
      ASSERT_EQ(seen.size(), 3u);
      EXPECT_TRUE(std::isnan(bits_f32(seen[2].y)));
      EXPECT_TRUE(std::isnan(bits_f32(seen[2].x)));
      EXPECT_EQ(seen[2].fcsr & FPC_V, FPC_V);  // the cause of the last division
      EXPECT_EQ(angles(), (std::array<u16, 3>{kX, kY, kZ}));
    }
    TearDown();
  }
}

}  // namespace
