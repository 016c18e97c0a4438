// The three-point draw held inside limits: what lies beyond a limit in its
// direction is pulled onto it, the overrun gives the squash factor of a
// column and pushes the three points on (truncated toward zero), the
// answer is 1 only when both squashes are complete.
#include <gtest/gtest.h>

#include <array>

#include "guest/stretched_draws/stretched_draws.h"
#include "guest/testing/routine_test.h"

using namespace stretched_draws;

namespace {

using vec = std::array<s32, 3>;
constexpr u32 kRoutine = 0x800F3624u;
constexpr s16 kRecIdx = 80, kOwnerIdx = 81, kStartIdx = 82;
constexpr s16 kFound[3] = {83, 84, 85};
constexpr u32 kIdBlock = 0x80212000u;
constexpr u32 kFrameSp = 0x803F0000u - 176;

class LimitSquashDrawTest : public GuestRoutineTest {
 protected:
  const u32 rec = object_pool::record(kRecIdx), owner = object_pool::record(kOwnerIdx);
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke16(rec + 12, u16(kStartIdx));
    poke16(rec + 96, u16(kOwnerIdx));
    poke16(rec + 98, u16(kOwnerIdx));
    poke16(rec + 100, 500);
    poke32(rec + 84, kIdBlock);
    poke32(kIdBlock, 0);
    poke32(owner + 208, 64);
    const u32 start = object_pool::record(kStartIdx);
    poke16(start + 10, 1);
    poke16(start + 6, u16(kFound[0]));
    for (u32 i = 0; i < 3; ++i) {
      poke16(kIdBlock + 4 + 2 * i, u16(31 + i));
      const u32 a = object_pool::record(kFound[i]);
      poke16(a + 10, 2);
      poke16(a + 288, u16(31 + i));
      poke16(a + 6, u16(i < 2 ? kFound[i + 1] : -1));
    }
    pokef(0x802C1D30u, 1e9f);
    stub(kScaledDraw);
  }
  void found_at(const vec& x, const vec& z) {
    for (u32 i = 0; i < 3; ++i) {
      poke32(object_pool::record(kFound[i]) + 128, u32(x[i]));
      poke32(object_pool::record(kFound[i]) + 136, u32(z[i]));
    }
  }
  vec xs() { return {s32(peek32(kPoint1)), s32(peek32(kPoint2)), s32(peek32(kPoint3))}; }
  vec zs() { return {s32(peek32(kPoint1 + 8)), s32(peek32(kPoint2 + 8)), s32(peek32(kPoint3 + 8))}; }
  bool go(s32 xl, s32 xd, s32 zl, s32 zd) {
    g::r(g::A0, rec);
    g::r(g::A1, 0x3500);
    g::r(g::A2, u32(xl));
    g::r(g::A3, u32(xd));
    poke32(kStackTop + 16, u32(zl));
    poke32(kStackTop + 20, u32(zd));
    return run(kRoutine);
  }
};

TEST_F(LimitSquashDrawTest, LimitsSquashAndPush) {
  struct row {
    const char* what;
    vec x, z;
    s32 xl, xd, zl, zd;
    vec x_after, z_after;
    u32 fx, fz, v0;
  };
  const row rows[] = {
      {"no directions", {1100, 0, 500}, {10, -5, -5}, 1000, 0, 0, 0, {1100, 0, 500}, {10, -5, -5}, 0x4000, 0x4000, 0},
      // overrun 100: F = 15984, push 400 * 1920 / 16384 = 46.875 -> 46
      {"x beyond, direction 1", {1100, 0, 500}, {0, 0, 0}, 1000, 1, 0, 0, {1046, 46, 546}, {0, 0, 0}, 15984, 0x4000, 0},
      // -768000 / 16384 = -46.875 -> -46 (toward zero)
      {"x beyond, direction -1", {900, 2000, 1500}, {0, 0, 0}, 1000, -1, 0, 0, {954, 1954, 1454}, {0, 0, 0}, 15984, 0x4000, 0},
      {"x on the limit", {1000, 0, 500}, {0, 0, 0}, 1000, 1, 0, 0, {1000, 0, 500}, {0, 0, 0}, 0x4000, 0x4000, 0},
      // z overrun 10: F = 16344, push 76800 / 16384 -> 4
      {"z beyond", {0, 0, 0}, {10, -5, -5}, 0, 0, 0, 1, {0, 0, 0}, {4, -1, -1}, 0x4000, 16344, 0},
      // overruns 4096 and 5000: both factors 0, full pushes of 1920
      {"both complete", {5096, 0, 0}, {0, 0, -5000}, 1000, 1, 0, -1, {2920, 1920, 1920}, {-1920, -1920, -1920}, 0, 0, 1},
      {"only x complete", {5096, 0, 0}, {0, 0, -4095}, 1000, 1, 0, -1, {2920, 1920, 1920}, {-1919, -1919, -1919}, 0, 4, 0},
  };
  for (const auto& c : rows) {
    SetUp();
    found_at(c.x, c.z);
    ASSERT_TRUE(go(c.xl, c.xd, c.zl, c.zd));
    EXPECT_EQ(xs(), c.x_after) << c.what;
    EXPECT_EQ(zs(), c.z_after) << c.what;
    ASSERT_EQ(count(kScaledDraw), 1) << c.what;
    const auto d = calls_of(kScaledDraw)[0];
    EXPECT_EQ(d.a[0], 500u);
    EXPECT_EQ(d.a[1], kFrameSp + 56);
    EXPECT_EQ(d.a[3], 0x3500u);
    EXPECT_EQ(peek32(kFrameSp + 16), c.fx) << c.what;
    EXPECT_EQ(peek32(kFrameSp + 20), c.fz) << c.what;
    EXPECT_EQ(peek32(kFrameSp + 24), 1u);
    EXPECT_EQ(g::r(g::V0), c.v0) << c.what;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(LimitSquashDrawTest, AModelBelow128IsClampedButNotPushed) {
  poke16(rec + 100, 127);
  found_at({1100, 0, 500}, {0, 0, 0});
  g::r(g::S4, 0x4444);
  ASSERT_TRUE(go(1000, 1, 0, 0));
  EXPECT_EQ(xs(), (vec{1000, 0, 500}));
  EXPECT_EQ(s32(peek32(kPoint2 + 4)), 64);
  EXPECT_EQ(count(kScaledDraw), 0);
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(g::r(g::S4), 0x4444u);
  EXPECT_EQ(peek32(kFrameSp + 168), 0x4444u);  // s4 kept at +168
}

}  // namespace
