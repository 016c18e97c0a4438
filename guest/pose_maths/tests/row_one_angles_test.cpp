// The angles read back out of a Ry.Rx.Rz rotation by its row 1: the general
// path with all three angles turning, the pole and the upright shortcut and
// both sides of their bounds, the 32-bit wrap of the integer products, each
// angle through its own conversion and call site, z left out, the stores as
// they come or at the end, the projections kept in f20/f22, and the charges
// between the calls.
#include "guest/pose_maths/row_one_angles.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/cpu_state.h"
#include "guest/program_addresses.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/world_angles.h"

namespace {

using pose_maths::row_one_step;

constexpr u32 kMatrix = 0x80500000u;
constexpr u32 kAngles = 0x80500040u;
constexpr u32 kConv = 0x802C0300u;
constexpr u32 kSites[5] = {0x800E1000u, 0x800E1100u, 0x800E1200u, 0x800E1300u, 0x800E1400u};  // pole, upright, z, x, y
const std::vector<float> kAnswers = {0.8125f, -1.3125f, 2.5625f};

struct call {
  float y, x;
  u32 ra;
  std::array<u16, 3> stored;  // the angles in memory when the call is made
  u32 fcsr;                   // as the call finds it
};

// Every root guarded and both lengths tested; and every root plain with
// both lengths tested, to set the guards apart.
constexpr const pose_maths::world_angle_lengths& kGuarded = pose_maths::kRootsGuardedLengthsTested;
constexpr const pose_maths::world_angle_lengths& kPlainTested = pose_maths::kRootsPlainLengthsTested;

class RowOneAnglesTest : public GuestRoutineTest {
 protected:
  std::vector<call> seen;
  std::array<fixture::conv_consts, 5> conv = fixture::row_one_consts(1);

  void SetUp() override {
    GuestRoutineTest::SetUp();
    seen.clear();
    fixture::put_row_one_consts(kConv, conv);
    fill(kAngles - 4, 14, 0xCC);
    stub(prog::kArctan, [this](u32) {
      seen.push_back({g::f(12).host(), g::f(14).host(), g::r(g::RA), angles(), g::cfc1()});
      g::f(0, g::fs::of_bits(f32_bits(kAnswers[(seen.size() - 1) % kAnswers.size()])));
    });
  }
  void matrix(const fixture::q14_matrix& m) {
    for (u32 i = 0; i < 9; ++i) poke16(kMatrix + 2 * i, u16(m[i]));
  }
  std::array<u16, 3> angles() { return {peek16(kAngles), peek16(kAngles + 2), peek16(kAngles + 4)}; }
  static row_one_step step(bool no_z = false, bool at_end = false,
                           const pose_maths::world_angle_lengths& lengths = kGuarded) {
    return {.matrix = kMatrix,
            .angles = kAngles,
            .conv = kConv,
            .pole_site = kSites[0],
            .upright_site = kSites[1],
            .z_site = kSites[2],
            .x_site = kSites[3],
            .y_site = kSites[4],
            .no_z = no_z,
            .store_at_end = at_end,
            .keeps_projections = false,
            .entry_pc = 0,
            .pc_after_calls = true,
            .rereads = false,
            .lengths = lengths,
            .charge = {.entry = 0,
                       .pole = 0,
                       .upright = 0,
                       .general = 0,
                       .arctan = 0,
                       .x_args = 0,
                       .projections = 0,
                       .w_length = 0,
                       .y_args = 0,
                       .tail = 0,
                       .conv = 0,
                       .length_exit = 0,
                       .upright_test = 0,
                       .conv_high = 0,
                       .pole_tail = 0,
                       .upright_tail = 0,
                       .general_tail = 0}};
  }
  void run_step(const row_one_step& s) {
    ASSERT_TRUE(pose_maths::row_one_angles(s));
    EXPECT_EQ(peek32(kAngles - 4), 0xCCCCCCCCu);
    EXPECT_EQ(peek32(kAngles + 6), 0xCCCCCCCCu);
  }
};

// Which call each path asks for, by site, for the row's expected path.
std::vector<u32> sites_of(const fixture::q14_matrix& m, bool no_z) {
  if (m[3] == 0 && m[4] == 0) return no_z ? std::vector<u32>{} : std::vector<u32>{kSites[0]};
  if (m[3] == 0 && m[4] > 0 && m[5] == 0) return {kSites[1]};
  std::vector<u32> v;
  if (!no_z) v.push_back(kSites[2]);
  v.push_back(kSites[3]);
  v.push_back(kSites[4]);
  return v;
}

TEST_F(RowOneAnglesTest, EachPathAsksItsArctangentsAndStoresItsAngles) {
  struct row {
    const char* what;
    fixture::q14_matrix m;
    bool no_z;
  };
  const row rows[] = {
      {"general, all three turning", fixture::kFrameA, false},
      {"general, m4 negative", fixture::kFrameB, false},
      {"general without z", fixture::kFrameA, true},
      {"pole, m5 above 0", {9001, -3001, 5003, 0, 0, 7001, -4001, 6007, 13001}, false},
      {"pole, m5 below 0", {9001, -3001, 5003, 0, 0, -1, -4001, 6007, 13001}, false},
      {"pole, m5 = 0 counts as up", {9001, -3001, 5003, 0, 0, 0, -4001, 6007, 13001}, false},
      {"pole without z", {9001, -3001, 5003, 0, 0, -7001, -4001, 6007, 13001}, true},
      {"off the pole by m3 = 1", {9001, -3001, 5003, 1, 0, -7001, -4001, 6007, 13001}, false},
      {"off the pole by m4 = -1", {9001, -3001, 5003, 0, -1, -7001, -4001, 6007, 13001}, false},
      {"upright", {9001, -3001, 5003, 0, 11003, 0, -4001, 6007, 13001}, false},
      {"upright at m4 = 1", {9001, -3001, 5003, 0, 1, 0, -4001, 6007, 13001}, true},
      {"not upright: m4 = -1", {9001, -3001, 5003, 0, -1, 0, -4001, 6007, 13001}, false},
      {"not upright: m5 = 1", {9001, -3001, 5003, 0, 11003, 1, -4001, 6007, 13001}, false},
      {"not upright: m3 = -1", {9001, -3001, 5003, -1, 11003, 0, -4001, 6007, 13001}, false},
      // m3 m3 + m4 m4 = 2^31 wraps to a negative third component of w.
      {"the integer square sum wraps", {-32768, 12007, -3011, -32768, -32768, 10007, 14009, 4003, -6011}, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    matrix(r.m);
    run_step(step(r.no_z, r.no_z));  // without z the angles are stored at the end, z as 0
    const fixture::world_angle_steps want = fixture::row_one_angles(r.m, kAnswers, conv, r.no_z);
    const std::vector<u32> sites = sites_of(r.m, r.no_z);
    ASSERT_EQ(seen.size(), want.asked.size());
    ASSERT_EQ(seen.size(), sites.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(f32_bits(seen[i].y), f32_bits(want.asked[i].y)) << i;
      EXPECT_EQ(f32_bits(seen[i].x), f32_bits(want.asked[i].x)) << i;
      EXPECT_EQ(seen[i].ra, sites[i] + 8) << i;
    }
    EXPECT_EQ(angles(), want.angles);
    TearDown();
  }
}

TEST_F(RowOneAnglesTest, StoresAsTheyComeWithYClearedFirstOrAllAtTheEnd) {
  // General path, one call per angle: z, x, y.
  const fixture::world_angle_steps want = fixture::row_one_angles(fixture::kFrameA, kAnswers, conv, false);
  matrix(fixture::kFrameA);
  run_step(step(false, false));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].stored, (std::array<u16, 3>{0xCCCC, 0, 0xCCCC}));
  EXPECT_EQ(seen[1].stored, (std::array<u16, 3>{0xCCCC, 0, want.angles[2]}));
  EXPECT_EQ(seen[2].stored, (std::array<u16, 3>{want.angles[0], 0, want.angles[2]}));
  EXPECT_EQ(angles(), want.angles);

  SetUp();
  matrix(fixture::kFrameA);
  run_step(step(false, true));
  ASSERT_EQ(seen.size(), 3u);
  for (const call& c : seen) EXPECT_EQ(c.stored, (std::array<u16, 3>{0xCCCC, 0xCCCC, 0xCCCC}));
  EXPECT_EQ(angles(), want.angles);

  // The pole without z at the end: x alone, y and z stored as 0; the pc
  // the entry's.
  SetUp();
  matrix({9001, -3001, 5003, 0, 0, -7001, -4001, 6007, 13001});
  row_one_step s = step(true, true);
  s.entry_pc = 0x800E0F00u;
  run_step(s);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(angles(), (std::array<u16, 3>{0xC000, 0, 0}));
  EXPECT_EQ(kq_pc, 0x800E0F00u);
}

TEST_F(RowOneAnglesTest, MatrixReadAgainAfterEachCallOnlyWhereTheRoutineDoes) {
  // The z call rewrites the matrix (as an interrupt might): a routine that
  // reads it again takes x and y from the new one, the others from the old.
  const fixture::world_angle_steps before = fixture::row_one_angles(fixture::kFrameA, kAnswers, conv, false);
  const fixture::world_angle_steps after = fixture::row_one_angles(fixture::kFrameB, kAnswers, conv, false);
  for (bool rereads : {false, true}) {
    SCOPED_TRACE(rereads);
    SetUp();
    matrix(fixture::kFrameA);
    stub(prog::kArctan, [this](u32) {
      seen.push_back({g::f(12).host(), g::f(14).host(), g::r(g::RA), angles(), g::cfc1()});
      if (seen.size() == 1) matrix(fixture::kFrameB);
      g::f(0, g::fs::of_bits(f32_bits(kAnswers[(seen.size() - 1) % kAnswers.size()])));
    });
    row_one_step s = step();
    s.rereads = rereads;
    run_step(s);
    const fixture::world_angle_steps& want = rereads ? after : before;
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(f32_bits(seen[0].y), f32_bits(before.asked[0].y));
    for (size_t i = 1; i < 3; ++i) {
      EXPECT_EQ(f32_bits(seen[i].y), f32_bits(want.asked[i].y)) << i;
      EXPECT_EQ(f32_bits(seen[i].x), f32_bits(want.asked[i].x)) << i;
    }
    TearDown();
  }
}

TEST_F(RowOneAnglesTest, ProjectionsKeptInF20AndF22OnlyWhenAsked) {
  const fixture::q14_matrix m = fixture::kFrameA;
  // du / |u| and dw / |w| in single precision, in the described order.
  const float u0 = float(m[4]), u1 = float(-m[3]);
  const float w0 = float(s32(u32(m[5]) * u32(m[3]))), w1 = float(s32(u32(m[4]) * (0u - u32(m[5]))));
  const float w2 = float(s32(u32(m[3]) * u32(m[3]) + u32(m[4]) * u32(m[4])));
  const float du = ((u0 * float(m[0]) + u1 * float(m[1])) + float(m[2]) * 0.0f) / std::sqrt((u0 * u0 + u1 * u1) + 0.0f);
  const float dw =
      ((w0 * float(m[0]) + w1 * float(m[1])) + w2 * float(m[2])) / std::sqrt((w0 * w0 + w1 * w1) + w2 * w2);
  matrix(m);
  g::f(20, g::fs::of_bits(0x3F800001u));
  g::f(22, g::fs::of_bits(0x3F800002u));
  row_one_step s = step();
  s.keeps_projections = true;
  run_step(s);
  EXPECT_EQ(g::f(20).bits, f32_bits(du));
  EXPECT_EQ(g::f(22).bits, f32_bits(dw));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(f32_bits(seen[2].y), f32_bits(-dw));
  EXPECT_EQ(f32_bits(seen[2].x), f32_bits(du));

  SetUp();
  matrix(m);
  g::f(20, g::fs::of_bits(0x3F800001u));
  g::f(22, g::fs::of_bits(0x3F800002u));
  run_step(step());
  EXPECT_EQ(g::f(20).bits, 0x3F800001u);
  EXPECT_EQ(g::f(22).bits, 0x3F800002u);
}

// The words each way declares left out, told beside the check that is
// told them too.
int g_declared = 0;
void (*g_check_seen)(int, u32, u32) = nullptr;
void declared_seen(int words, u32 first, u32 last) {
  g_declared += words;
  if (g_check_seen) g_check_seen(words, first, last);
}

TEST_F(RowOneAnglesTest, ChargesBetweenTheCallsAndDeclaresTheWaysLeftOut) {
  row_one_step s = step();
  // entry, pole, upright, general, arctan, x_args, projections, w_length, y_args, tail, conv, length_exit,
  // upright_test, conv_high, pole_tail, upright_tail, general_tail
  s.charge = {.entry = 1,
              .pole = 10,
              .upright = 100,
              .general = 1000,
              .arctan = 3,
              .x_args = 30,
              .projections = 300,
              .w_length = 7,
              .y_args = 70,
              .tail = 700,
              .conv = 5,
              .length_exit = 9000,
              .upright_test = 20000,
              .conv_high = 50000,
              .pole_tail = 400,
              .upright_tail = 4000,
              .general_tail = 40};
  constexpr s32 kCall = 3 + 2 + 2;  // the two moves, the call, the stub's return
  constexpr s32 kProducts = 3 * 4;  // the general path's four products, 3 cycles each beyond the instruction
  // Every answer converts on the plain side, so each conversion run
  // declares the split's 50000 left out. An angle's words: its two moves,
  // the jal pair, the conversion's 5 and the split's 50000.
  constexpr int kAngle = 3 + 2 + 5 + 50000;
  // The general way: its 1000, z, x's 30 and angle, the projections' 300,
  // w's 7, y's 70 and angle, its own tail's 40.
  constexpr int kGeneral = 1000 + kAngle + 30 + kAngle + 300 + 7 + 70 + kAngle + 40;
  constexpr int kGeneralNoZ = kGeneral - kAngle;
  struct row {
    fixture::q14_matrix m;
    bool no_z;
    s32 want;
    int want_declared;
    bool pole_split = false;  // the pole's conversion on the split's side
  };
  const row rows[] = {
      // The pole: the upright test, the upright's y, the general way and
      // the length exit left out; its z converts once.
      {{1, 2, 3, 0, 0, 6, 7, 8, 9},
       false,
       1 + 10 + kCall + 5 + 400 + 700,
       20000 + (100 + kAngle + 4000) + kGeneral + 9000 + 50000},
      // On the split's side the conversion charges its 50000 and declares
      // nothing of its own.
      {{1, 2, 3, 0, 0, 6, 7, 8, 9},
       false,
       1 + 10 + kCall + 5 + 50000 + 400 + 700,
       20000 + (100 + kAngle + 4000) + kGeneral + 9000,
       true},
      {{1, 2, 3, 0, 0, 6, 7, 8, 9}, true, 1 + 10 + 400 + 700, 20000 + (100 + kAngle + 4000) + kGeneralNoZ + 9000},
      // Upright: the pole's 10 and z, the general way and the length exit.
      {{1, 2, 3, 0, 5, 0, 7, 8, 9},
       false,
       1 + 20000 + 100 + kCall + 5 + 4000 + 700,
       (10 + kAngle + 400) + kGeneral + 9000 + 50000},
      // m3 = 0 off the pole on the general path: the pole, the upright's y
      // and the length exit left out, three conversions.
      {{1, 2, 3, 0, 5, 6, 7, 8, 9},
       false,
       1 + 20000 + 1000 + kProducts + kCall + 5 + 30 + kCall + 5 + 300 + 7 + 70 + kCall + 5 + 40 + 700,
       (10 + kAngle + 400) + (100 + kAngle + 4000) + 9000 + 3 * 50000},
      // m3 set: the upright test left out too.
      {{1, 2, 3, 4, 5, 6, 7, 8, 9},
       false,
       1 + 1000 + kProducts + kCall + 5 + 30 + kCall + 5 + 300 + 7 + 70 + kCall + 5 + 40 + 700,
       (10 + kAngle + 400) + 20000 + (100 + kAngle + 4000) + 9000 + 3 * 50000},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9},
       true,
       1 + 1000 + kProducts + 30 + kCall + 5 + 300 + 7 + 70 + kCall + 5 + 40 + 700,
       (10 + 400) + 20000 + (100 + kAngle + 4000) + 9000 + 2 * 50000},
  };
  for (const row& r : rows) {
    SetUp();
    g_check_seen = gx::left_out_seen;
    gx::left_out_seen = declared_seen;
    if (r.pole_split) pokef(kConv + 8, -1.0e9f);
    matrix(r.m);
    s.no_z = r.no_z;
    g_declared = 0;
    const s32 before = kq_budget;
    run_step(s);
    EXPECT_EQ(before - kq_budget, r.want) << r.m[3] << " " << r.m[4] << " " << r.no_z;
    EXPECT_EQ(g_declared, r.want_declared) << r.m[3] << " " << r.m[4] << " " << r.no_z;
    // The step's words in the range: the entry's 1, the pole's 10, z and
    // tail, the upright test, the upright's 100, y and tail, the general
    // way, the length exit and the common tail.
    EXPECT_EQ(pose_maths::row_one_words(s), 1 + 10 + (r.no_z ? 0 : kAngle) + 400 + 20000 + 100 + kAngle + 4000 +
                                                (r.no_z ? kGeneralNoZ : kGeneral) + 9000 + 700);
    gx::left_out_seen = g_check_seen;
    TearDown();
  }
}

// A guard before the root of h is a compare that clears the condition bit
// before the x call; a plain root leaves it as the z angle's split test set
// it. The length tests clear it before the y call in both forms, and the
// arguments and angles are the same.
TEST_F(RowOneAnglesTest, TheGuardOfTheXRootShowsInTheConditionBitOnly) {
  fixture::world_angle_steps want{};
  for (const bool guarded : {true, false}) {
    SCOPED_TRACE(guarded);
    SetUp();
    pokef(kConv + 24 + 8, -1.0e9f);  // z: every angle reaches the split, the compare is true
    matrix(fixture::kFrameA);
    run_step(step(false, false, guarded ? kGuarded : kPlainTested));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ((seen[1].fcsr & FCSR_C) != 0, !guarded);
    EXPECT_EQ(seen[2].fcsr & FCSR_C, 0u);
    if (guarded) {
      want.angles = angles();
      for (const call& c : seen) want.asked.push_back({c.y, c.x});
    } else {
      EXPECT_EQ(angles(), want.angles);
      for (size_t i = 0; i < 3; ++i) EXPECT_EQ(f32_bits(seen[i].x), f32_bits(want.asked[i].x)) << i;
    }
    TearDown();
  }
}

}  // namespace
