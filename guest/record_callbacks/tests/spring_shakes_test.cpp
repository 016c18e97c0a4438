// The spring and wave shakes: amplitudes by frame, random bytes in their
// order, the spring step (z, y, x), the clearing on the first frame of the
// random chase only, the wave's fade and rounding, and their cost.
#include <gtest/gtest.h>

#include "guest/record_callbacks/tests/shake_test.h"

using namespace shake_test;

namespace {

// Indexed by the frame count, 0 to 8; the cases expect amplitude 0 at frames 9 and 39, after its
// last entry.
const std::vector<int> kOpening = {200, 17, 33, 250, 5, 99, 1, 128, 77};
// Read from frame 40 on and repeated after sixteen frames: frame 56 takes entry 0 (255) again and
// frame 71 entry 15 (45).
const std::vector<int> kCycle = {255, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45};
// Signed amplitudes taken by frame modulo 12. They are poked as u8, so -128 is stored as 0x80 and
// has to be sign-extended on reading.
const std::vector<int> kWave = {100, -90, 80, -70, 60, -50, 40, -30, 20, -10, 127, -128};
// Unsigned amplitudes taken by the low four bits of the frame. Frames 1 and 17 both take 255,
// which a signed read would turn into -1.
const std::vector<int> kFading = {10, 255, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};

class SpringShakesTest : public ShakeTest {
 protected:
  void SetUp() override {
    ShakeTest::SetUp();
    bytes(kSpringOpening, kOpening);
    bytes(kSpringCycle, kCycle);
    bytes(kWaveTable, kWave);
    bytes(kFadingTable, kFading);
  }
  // Runs a shake with the record's working words, the position and the
  // random bytes given; returns the budget spent.
  s32 run_with(u32 routine, u32 frame, u32 matrix_at, s16 c, s16 l, vec3 d, vec3 v, std::vector<u32> random) {
    slot(c, l);
    set3(rec + PR_POS, kPos);
    set3(rec + PR_CB_OFFSET, d);
    set3(rec + PR_CB_RATE, v);
    stub_seq(kRandomByte, random);
    // The budget counts down, so the cost is its value here less its value after the run.
    const s32 before = kq_budget;
    run_shake(routine, frame, matrix_at);
    return before - kq_budget;
  }
  static constexpr vec3 kPos = {40000, -30000, 20000};
};

// The spring step worked independently on host integers.
void spring(vec3& d, vec3& v, vec3 t) {
  for (int k = 2; k >= 0; --k) {
    // The offset moves by the old rate first, and the new rate is worked from the moved offset.
    // The shifts round down: with d = 3, v = -6 and t = 17, d becomes -3 and v becomes -6 + 10 + 2
    // = 6, as -6 >> 2 is -2.
    d[k] += v[k];
    v[k] = v[k] + ((t[k] - d[k]) >> 1) - (v[k] >> 2);
  }
}

}  // namespace

TEST_F(SpringShakesTest, RandomChaseTakesItsAmplitudeByFrameAndJoltsY) {
  struct Case {
    s16 c;
    int amplitude;
    bool clears;
    s32 own;
  } cases[] = {
      {0, 200, true, 226},  {5, 99, false, 219},   {8, 77, false, 219},  {9, 0, false, 216},
      {39, 0, false, 216},  {40, 255, false, 216}, {41, 3, false, 216},  {56, 255, false, 216},
      {71, 45, false, 216}, {-1, 0, false, 216},   {-40, 0, false, 216},
  };
  const std::vector<u32> random = {0, 255, 100, 7};
  for (const auto& c : cases) {
    // Each case gets its own set-up and tear-down, because the call checks expect the calls of a
    // single run.
    SetUp();
    vec3 d = {1000, -2000, 3000}, v = {-400, 500, -600};
    const s32 spent_ = run_with(kRandomSpringShake, 0x50, 0x20, c.c, 30, d, v, random);
    EXPECT_EQ(spent_, cost(c.own + 6 * 3, 5)) << c.c;
    if (c.clears) d = v = {0, 0, 0};
    const int a = c.amplitude;
    // The first three random bytes drive x, y and z in that order. The amplitude is multiplied in
    // before the division, which drops the fraction: 99 x -4096 / 100 gives -4055.
    spring(d, v, {a * ((0 - 128) * 32) / 100, a * ((255 - 128) * 16) / 100, a * ((100 - 128) * 8) / 100});
    // The fourth byte is added after the spring step, so it shifts the stored offset but not this
    // frame's rate.
    d[1] += 7 - 128;
    EXPECT_EQ(get3(rec + PR_CB_OFFSET), d) << c.c;
    EXPECT_EQ(get3(rec + PR_CB_RATE), v) << c.c;
    EXPECT_EQ(get3(rec + PR_POS), moved(kRandomSpringShake, kPos, d)) << c.c;
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kRandomByte, kRandomByte, kRandomByte, kRandomByte, kAngleMatrix}));
    // The targets are read from the shake's released stack frame, where they still lie at sp +
    // 0x10.
    EXPECT_EQ(get3(kStackTop - 0x50 + 0x10), (vec3{a * -4096 / 100, a * 2032 / 100, a * -224 / 100})) << "targets";
    TearDown();
  }
}

TEST_F(SpringShakesTest, RandomChaseFirstFrameStartsTheSpringFromRest) {
  run_with(kRandomSpringShake, 0x50, 0x20, 0, 30, {1, 2, 3}, {4, 5, 6}, {228, 28, 128, 130});
  // a = 200: Tx = 200 x 3200 / 100, Ty = 200 x -1600 / 100, Tz = 0.
  EXPECT_EQ(get3(rec + PR_CB_OFFSET), (vec3{0, 2, 0}));
  // The rate is half the target because the offset is still 0 in the spring step. Had the jolt of
  // 2 come first, y would be -3202 >> 1 = -1601 instead of -1600.
  EXPECT_EQ(get3(rec + PR_CB_RATE), (vec3{6400 >> 1, -3200 >> 1, 0}));
}

TEST_F(SpringShakesTest, WaveShakeFadesItsTableOverTheLength) {
  struct Case {
    s16 c, l;
    u32 r;
  } cases[] = {{0, 30, 200},  {12, 30, 200}, {1, 30, 0},   {29, 30, 255}, {13, 20, 128},
               {10, 20, 129}, {11, 12, 127}, {23, 24, 64}, {5, 6, 3},     {0, 1, 250}};
  for (const auto& c : cases) {
    SetUp();
    const s32 l = c.l, k = c.c % 12;
    // The product is formed before the division by the length, which truncates. Frame 11 of 12
    // gives 512 x -128 / 12 = -5461.
    const s32 q = (l - c.c) * 512 * kWave[k] / l;
    const s32 spent_ = run_with(kWaveShake, 0x40, 0x10, c.c, c.l, {9, 9, 9}, {-1, -2, -3}, {c.r});
    EXPECT_EQ(spent_, cost((q < 0 ? 150 : 149) + 2 * 3 + 35, 2)) << c.c;
    // x rounds down and y towards zero: a random byte of 127 gives -1 >> 2 = -1, while -5461 / 128
    // gives -42, where a shift would give -43.
    const vec3 want = {(s32(c.r) - 128) >> 2, q / 128, 0};
    EXPECT_EQ(get3(rec + PR_CB_OFFSET), want) << c.c << " " << c.l;
    // The wave overwrites the offset but leaves the rate words as they were.
    EXPECT_EQ(get3(rec + PR_CB_RATE), (vec3{-1, -2, -3}));
    EXPECT_EQ(get3(rec + PR_POS), moved(kWaveShake, kPos, want));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kRandomByte, kAngleMatrix}));
    TearDown();
  }
}

TEST_F(SpringShakesTest, FadingChaseGoesOnFromTheSlotsWordsWithTargetsThatFade) {
  struct Case {
    s16 c, l;
    u32 r1, r2;
    vec3 d, v;
  } cases[] = {
      {0, 30, 0, 255, {0, 0, 0}, {0, 0, 0}},
      {1, 30, 255, 0, {500, -600, 700}, {-80, 90, -100}},
      {17, 20, 128, 128, {1, 2, 3}, {4, 5, 6}},
      {14, 15, 3, 250, {-7000, 7000, 0}, {0, -1, 1}},
      {29, 30, 100, 1, {0, 0, 0}, {10, 10, 10}},
      {15, 15, 0, 0, {20, 20, 20}, {0, 0, 0}},  // A = 0 on a frame past the length
      // A = 8 x 30 = 240: the z target before its quarter is 240 x -17 / 100
      // / 10 = -4, a negative multiple of 4, so Tz = -1 exactly.
      {2, 10, 200, 111, {3, -4, 5}, {-6, 7, -8}},
  };
  for (const auto& c : cases) {
    SetUp();
    const s32 l = c.l, a = (l - c.c) * kFading[c.c & 15];
    const s32 zq = a * (s32(c.r2) - 128) / 100 / l;
    // Each division truncates in turn. Frame 17 of 20 has a = 3 x 255 = 765, so y is 97920 / 100 =
    // 979, then 979 / 20 = 48.
    const vec3 t = {a * (s32(c.r1) - 128) / 100 / l, a * 128 / 100 / l, zq / 4};
    const s32 spent_ = run_with(kFadingSpringShake, 0x50, 0x20, c.c, c.l, c.d, c.v, {c.r1, c.r2});
    EXPECT_EQ(spent_, cost((zq < 0 ? 230 : 229) + 6 * 3 + 3 * 35, 3)) << c.c;
    // The y target uses a fixed 128 in place of a random byte, so it is not negative while the
    // frame is within the length.
    EXPECT_GE(t[1], 0);
    vec3 d = c.d, v = c.v;
    spring(d, v, t);
    EXPECT_EQ(get3(kStackTop - 0x50 + 0x10), t) << c.c;
    EXPECT_EQ(get3(rec + PR_CB_OFFSET), d) << c.c;
    EXPECT_EQ(get3(rec + PR_CB_RATE), v) << c.c;
    EXPECT_EQ(get3(rec + PR_POS), moved(kFadingSpringShake, kPos, d));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kRandomByte, kRandomByte, kAngleMatrix}));
    TearDown();
  }
}

TEST_F(SpringShakesTest, CalleeSavedRegistersSurviveAndStayInTheirSlots) {
  const u32 s[4] = {0x1111, 0x2222, 0x3333, 0x4444};
  for (int i = 0; i < 4; ++i) g::r(g::S0 + i, s[i]);
  run_with(kWaveShake, 0x40, 0x10, 0, 10, {0, 0, 0}, {0, 0, 0}, {128});
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g::r(g::S0 + i), s[i]);
    // Four different values show which register went to which stack slot, even though the shake
    // has already returned.
    EXPECT_EQ(peek32(kStackTop - 0x40 + 0x28 + 4 * u32(i)), s[i]);
  }
  EXPECT_EQ(peek32(kStackTop - 0x40 + 0x38), kHostSite + 8);
}
