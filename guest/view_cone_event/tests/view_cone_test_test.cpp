// The view-cone test: the status bits, the inclusive distance band and
// smallest cosine, the facing direction from the two angles, the choice of
// this cabinet's record, and the event raised with its result.
#include <gtest/gtest.h>

#include <array>

#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"
#include "guest/view_cone_event/view_cone_event.h"

using namespace view_cone_event;

namespace {

constexpr u32 kPoint = 0x80200000u;
constexpr u32 kSine = 0xA02D3090u;

class ViewConeTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub_ret(prog::kPlayerHitEvent, 0);  // the event's own conditions refuse: the result stays 2
    // Sine table entries at the quarter turns.
    for (auto [a, v] : std::array<std::pair<u32, s16>, 4>{{{0, 0}, {0x4000, 0x4000}, {0x8000, 0}, {0xC000, -0x4000}}})
      poke16(kSine + 2 * a, u16(v));
    pokef(kFarthest, 8.0f);
    pokef(kNearest, 8.0f);
    pokef(kMinCosine, 1.0f);
  }
  void player(u32 index, std::array<s32, 3> pos, s16 pitch, s16 yaw, u32 status) {
    const u32 pl = player_record::record(index);
    for (u32 i = 0; i < 3; ++i) poke32(pl + 4 * i, u32(pos[i]));
    poke16(pl + PR_ANGLES, u16(pitch));
    poke16(pl + PR_ANGLES + 2, u16(yaw));
    poke32(pl + PR_FLAGS, status);
  }
  u32 test(std::array<s32, 3> p) {
    for (u32 i = 0; i < 3; ++i) poke32(kPoint + 4 * i, u32(p[i]));
    g::r(g::A0, kPoint);
    g::r(g::V0, 0x55);
    EXPECT_TRUE(run(kViewConeTest));
    return g::r(g::V0);
  }
};

TEST_F(ViewConeTest, BandConeAndFacing) {
  struct Case {
    const char* what;
    s16 pitch, yaw;
    std::array<s32, 3> point;  // relative to the player at (100, -200, 300)
    float farthest, nearest, min_cos;
    u32 want;
  } cases[] = {
      {"ahead at both bounds and cosine 1", 0, 0, {0, 0, -8}, 8, 8, 1, 2},
      {"beyond the largest distance", 0, 0, {0, 0, -9}, 8, 1, 0.5f, 0},
      {"inside the smallest distance", 0, 0, {0, 0, -7}, 8, 8, 0.5f, 0},
      {"cosine just below the smallest", 0, 0, {0, 0, -8}, 8, 8, 1.0000001f, 0},
      {"behind the player", 0, 0, {0, 0, 8}, 8, 8, 0, 0},
      {"yaw a quarter turn faces -x", 0, 0x4000, {-8, 0, 0}, 8, 8, 1, 2},
      {"yaw a quarter turn: -z is aside", 0, 0x4000, {0, 0, -8}, 8, 8, 0.5f, 0},
      {"yaw -1/4 faces +x", 0, -0x4000, {8, 0, 0}, 8, 8, 1, 2},
      {"pitch a quarter turn faces up", 0x4000, 0, {0, 8, 0}, 8, 8, 1, 2},
      {"pitch a quarter turn: -z is aside", 0x4000, 0, {0, 0, -8}, 8, 8, 0.5f, 0},
      {"distance 5 inside a band 4..6, cone 3/5", 0, 0, {0, 4, -3}, 6, 4, 0.6f, 2},
      {"cosine 3/5 below 0.61", 0, 0, {0, 4, -3}, 6, 4, 0.61f, 0},
      // Pitch 1/8 and yaw -1/8 turn together: sines 11585 and -11585, cosines
      // 11585. Facing x = -((-11585 * 11585) >> 14) = 8192, y = 11585,
      // z = -((11585 * 11585) >> 14) = -8191, length 16383.33. The point
      // (300, 800, -100) off every axis lies at 860.23; its dot 2457600 +
      // 9268000 + 819100 = 12544700 gives the cosine 0.8901069 (with the x
      // facing 8191 of a quotient rounded toward 0 it would be 0.890113).
      {"turned on both angles, cosine above 0.8901", 0x2000, -0x2000, {300, 800, -100}, 861, 860, 0.8901f, 2},
      {"turned on both angles, cosine below 0.89011", 0x2000, -0x2000, {300, 800, -100}, 861, 860, 0.89011f, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    fixture::fill_sine_table(kSine);
    poke32(player_record::kLocalIndex, 0);
    player(0, {100, -200, 300}, c.pitch, c.yaw, 0x40);
    pokef(kFarthest, c.farthest);
    pokef(kNearest, c.nearest);
    pokef(kMinCosine, c.min_cos);
    EXPECT_EQ(test({100 + c.point[0], -200 + c.point[1], 300 + c.point[2]}), c.want) << c.what;
    const auto ev = calls_of(prog::kPlayerHitEvent);
    ASSERT_EQ(ev.size(), c.want ? 1u : 0u) << c.what;
    if (c.want) {
      EXPECT_EQ(ev[0].a[0], player_record::record(0));
      EXPECT_EQ(ev[0].a[1], 12u);
    }
    TearDown();
  }
}

TEST_F(ViewConeTest, StatusBitsAndTheCabinetsOwnRecord) {
  struct Case {
    u32 local;
    u32 status0, status1;
    u32 want;
  } cases[] = {
      {0, 0x40, 0x40, 2},  {0, 0x840, 0x40, 0}, {0, 0x00, 0x40, 0},       {0, 0xFFFFF7FF, 0, 2},
      {1, 0x40, 0x840, 0}, {1, 0x840, 0x40, 2}, {1, 0x40, 0xFFFFFFBF, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(player_record::kLocalIndex, c.local);
    player(0, {0, 0, 0}, 0, 0, c.status0);
    player(1, {0, 0, 0}, 0, 0, c.status1);
    EXPECT_EQ(test({0, 0, -8}), c.want) << c.local << " " << std::hex << c.status0 << " " << c.status1;
    const auto ev = calls_of(prog::kPlayerHitEvent);
    ASSERT_EQ(ev.size(), c.want ? 1u : 0u);
    if (c.want) {
      EXPECT_EQ(ev[0].a[0], player_record::record(c.local));
    }
    TearDown();
  }
}

TEST_F(ViewConeTest, AFacingOfZeroLengthRejects) {
  // A sine table of zeros gives a zero direction.
  poke16(kSine + 0x8000, 0);
  poke32(player_record::kLocalIndex, 0);
  player(0, {0, 0, 0}, 0, 0, 0x40);
  pokef(kMinCosine, -2.0f);
  EXPECT_EQ(test({0, 0, -8}), 0u);
  EXPECT_EQ(count(prog::kPlayerHitEvent), 0);
}

}  // namespace
