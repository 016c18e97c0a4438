// Player-following sound emitters: placement, the home and away groups of
// point indices, the heading offset and the line projection with their
// constants, and the movement sound called on every path.
#include <gtest/gtest.h>

#include "guest/player_record.h"
#include "guest/script_steps/script_steps.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

using namespace script_steps;

namespace {

constexpr u32 kRec = 0x80400018u;
constexpr u32 kPoints = 0x802D1990u;
constexpr u32 kLow = 0x800CBC98u, kHigh = 0x800CC11Cu;
constexpr u32 kPlayer = 0x802F44D4u;  // record 1: this cabinet's

// Constants: heading offsets 2^-2, 2^-4, 2^-6, 2^-8; projections 2^-14, 2^-15.
const std::pair<u32, float> kConstants[] = {
    {0x802C15FCu, 1.0f / 16384}, {0x802C1600u, 0.25f},     {0x802C1604u, 1.0f / 32768}, {0x802C1608u, 0.0625f},
    {0x802C160Cu, 1.0f / 16384}, {0x802C1610u, 1.0f / 64}, {0x802C1614u, 1.0f / 32768}, {0x802C1618u, 1.0f / 256},
};

struct Pos {
  s32 x, y, z;
  bool operator==(const Pos& o) const { return x == o.x && y == o.y && z == o.z; }
};
std::ostream& operator<<(std::ostream& os, const Pos& p) { return os << p.x << "," << p.y << "," << p.z; }

class SoundEmittersTest : public GuestRoutineTest {
 protected:
  std::vector<Pos> heard;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    heard.clear();
    stub(kEntryCopy, [this](u32) {
      const u32 e = kPoints + 16 * g::r(g::A0);
      for (u32 k = 0; k < 3; ++k) poke32(g::r(g::A1) + 4 * k, peek32(e + 4 * k));
      poke16(g::r(g::A2), 0);
      poke16(g::r(g::A2) + 2, u16(peek32(e + 12)));
      poke16(g::r(g::A2) + 4, 0);
    });
    stub(kMovementSound, [this](u32) {
      EXPECT_EQ(g::r(g::A0), kRec);
      const u32 p = g::r(g::A1);
      heard.push_back({s32(peek32(p)), s32(peek32(p + 4)), s32(peek32(p + 8))});
    });
    for (auto [a, s] : {std::pair{0x0000u, 0}, {0x2000u, 11585}, {0x4000u, 16384}, {0x6000u, 11585}, {0x8000u, 0}})
      poke16(kSineTable + 2 * a, u16(s16(s)));
    for (auto [at, v] : kConstants) pokef(at, v);
    pokef(kLayoutB, 2.0f);
    poke32(player_record::kLocalIndex, 1);
    poke32(kPlayer, 10000);
    poke32(kPlayer + 4, 7777);
    poke32(kPlayer + 8, 20000);
    poke32(kRec + in_block(OBJ_STATE_FLAGS), 0x40000000u);
  }
  // Entry n: x, z and heading; y is a canary the routines never use.
  void entry(s32 n, u32 x, u32 z, u16 heading) {
    const u32 e = kPoints + 16 * u32(n);
    poke32(e, x);
    poke32(e + 4, 0x5A5A5A5Au);
    poke32(e + 8, z);
    poke32(e + 12, 0xCDEF0000u | heading);
  }
  Pos run_emitter(u32 routine) {
    g::r(g::A0, kRec);
    EXPECT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(peek32(kRec + in_block(OBJ_STATE_FLAGS)), 0x40000000u);
    EXPECT_EQ(heard.size(), 1u);
    return heard.empty() ? Pos{} : heard[0];
  }
};

}  // namespace

TEST_F(SoundEmittersTest, PlacesOnItsOwnEntryAndKeepsThePlayerWithoutAMode) {
  for (u32 routine : {kLow, kHigh}) {
    for (s16 mode : {0, 4, -1}) {
      SetUp();
      const s32 own = routine == kLow ? 0 : 6;
      entry(own, 0x00800000u, 0x7F000001u, 0x1234);
      poke32(kPoints + 16 * u32(own) + 4, 0x12345678u);
      poke16(kRec + in_block(OBJ_LOCAL_ANGLES), 0x1111);
      poke16(kRec + in_block(OBJ_LOCAL_ANGLES) + 4, 0x2222);
      poke16(kPlayer + PR_MODE, u16(mode));
      EXPECT_EQ(run_emitter(routine), (Pos{10000, 7777, 20000})) << mode;
      EXPECT_EQ(calls_of(kEntryCopy)[0].a[0], u32(own));
      EXPECT_EQ(calls_of(kEntryCopy)[0].a[1], kRec + in_block(OBJ_LOCAL_POS));
      EXPECT_EQ(calls_of(kEntryCopy)[0].a[2], kRec + in_block(OBJ_LOCAL_ANGLES));
      EXPECT_EQ(peek32(kRec + 0xA8), 0xFF800000u);
      EXPECT_EQ(peek32(kRec + 0xAC), 0x00345678u);
      EXPECT_EQ(peek32(kRec + 0xB0), 0x00000001u);
      EXPECT_EQ(peek16(kRec + 0xE0), 0u);
      EXPECT_EQ(peek16(kRec + 0xE2), 0x1234u);
      EXPECT_EQ(peek16(kRec + 0xE4), 0u);
      TearDown();
    }
  }
}

// Heading 0x2000 (c = s = 11585), D = 2: the offset is 23170 x K.
TEST_F(SoundEmittersTest, OneIndexModesOffsetFromAnAwayEntry) {
  struct Case {
    u32 routine;
    s16 mode, index;
    Pos p;
  } cases[] = {
      {kLow, 1, 5, {10000, 7777, 20000}},  // home: stays
      {kLow, 1, 6, {8551, 7777, 21448}},   // 10000 - 1448.125, 20000 + 1448.125 (2^-4)
      {kLow, 3, 6, {8551, 7777, 21448}},    {kLow, 1, -1, {10000, 7777, 20000}},  // negative: low group, home
      {kHigh, 1, 5, {10090, 7777, 19909}},  // mirrored: + 90.5078125, - 90.5078125 (2^-8)
      {kHigh, 3, 5, {10090, 7777, 19909}},  {kHigh, 1, 6, {10000, 7777, 20000}},
      {kHigh, 1, -1, {10090, 7777, 19909}},  // the 16 bytes before the table
  };
  for (const auto& c : cases) {
    SetUp();
    entry(c.index, 0x11, 0x22, 0x2000);
    poke16(kPlayer + PR_MODE, u16(c.mode));
    poke16(kPlayer + PR_WORK_POINT, u16(c.index));
    EXPECT_EQ(run_emitter(c.routine), c.p) << std::hex << c.routine << std::dec << " " << c.mode << " " << c.index;
    if (c.p.x != 10000)
      EXPECT_EQ(calls_of(kEntryCopy)[1].a[0], u32(s32(c.index)));
    else
      EXPECT_EQ(count(kEntryCopy), 1);
    TearDown();
  }
}

// Projection entries have heading 0 and x = 100 (0xAB000064 before its 24
// bits are taken); the player is at x 1100: with 2^-14 the position lands
// on x = 100, with 2^-15 it moves half way in two halvings (to 850). The
// other entry has heading 0x2000 so that using it shows.
TEST_F(SoundEmittersTest, TwoIndexModeProjectsOnTheHomeEntryOrOffsetsFromTheFirst) {
  struct Case {
    u32 routine;
    s16 i, j;
    Pos p;
  } cases[] = {
      {kLow, 2, 3, {1100, 7777, 20000}},  {kLow, 2, 7, {100, 7777, 20000}},  // projection on i, 2^-14
      {kLow, 7, 2, {850, 7777, 20000}},                                      // projection on j, 2^-15
      {kLow, 7, 8, {-4692, 7777, 25792}},  // offset from i, 2^-2: 1100 - 5792.5, 20000 + 5792.5
      {kHigh, 7, 8, {1100, 7777, 20000}}, {kHigh, 7, 2, {100, 7777, 20000}},  // projection on i, 2^-14
      {kHigh, 2, 7, {850, 7777, 20000}},                                      // projection on j, 2^-15
      {kHigh, 2, 3, {1462, 7777, 19637}},  // offset from i, 2^-6: 1100 + 362.03125, 20000 - 362.03125
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kPlayer, 1100);
    const s32 home = (c.routine == kLow) == (c.i < 6) ? c.i : c.j;
    const s32 other = home == c.i ? c.j : c.i;
    entry(home, 0xAB000064u, 0x22, 0);
    entry(other, 0x258, 0x22, 0x2000);
    if ((c.routine == kLow) != (c.i < 6) && (c.routine == kLow) != (c.j < 6)) entry(c.i, 0x258, 0x22, 0x2000);
    poke16(kPlayer + PR_MODE, 2);
    poke16(kPlayer + PR_WORK_POINT_FIRST, u16(c.i));
    poke16(kPlayer + PR_WORK_POINT_SECOND, u16(c.j));
    EXPECT_EQ(run_emitter(c.routine), c.p) << std::hex << c.routine << std::dec << " " << c.i << " " << c.j;
    TearDown();
  }
}

// Heading 0x4000 (c = 0, s = 16384) with 2^-14: the position lands on the
// entry's z (3000 from 0xFF000BB8), x stays.
TEST_F(SoundEmittersTest, ProjectionAlongZLandsOnTheEntryLine) {
  entry(2, 0x64, 0xFF000BB8u, 0x4000);
  poke32(kPlayer + 8, 5000);
  poke16(kPlayer + PR_MODE, 2);
  poke16(kPlayer + PR_WORK_POINT_FIRST, 2);
  poke16(kPlayer + PR_WORK_POINT_SECOND, 7);
  EXPECT_EQ(run_emitter(kLow), (Pos{10000, 7777, 3000}));
}

namespace {

// The steps of the player's move, worked in single precision in their order:
// along the heading a (c = cos, s = sin from the table) by D x K, x minus and
// z plus (or the opposite); onto the entry's line, t = (px - ex) c + (ez -
// pz) s in 32 bits, f = t K, x - (f c) K and z + (f s) K.
Pos offset_by(Pos p, u16 a, float d, float k, bool x_minus) {
  const float c = float(fixture::cosine(a)), s = float(fixture::sine(a));
  volatile float dc = d * c;
  volatile float ox = dc * k;
  const float px = float(p.x);
  p.x = s32(x_minus ? px - ox : px + ox);
  volatile float ds = d * s;
  volatile float oz = ds * k;
  const float pz = float(p.z);
  p.z = s32(x_minus ? pz + oz : pz - oz);
  return p;
}
Pos projected(Pos p, u16 a, s32 ex, s32 ez, float k) {
  const s32 c = fixture::cosine(a), s = fixture::sine(a);
  const u32 t = u32(p.x - ex) * u32(c) + u32(ez - p.z) * u32(s);
  volatile float f = float(s32(t)) * k;
  volatile float tc = f * float(c);
  volatile float ox = tc * k;
  volatile float ts = f * float(s);
  volatile float oz = ts * k;
  const float px = float(p.x), pz = float(p.z);
  p.x = s32(px - ox);
  p.z = s32(pz + oz);
  return p;
}

}  // namespace

// Every constant its own value, none a power of two (each emitter reading
// the other's, or another step's, changes the result); entries turned to
// 0x1234 so that both axes of every step show.
TEST_F(SoundEmittersTest, EachStepWithItsOwnConstantOnATurnedEntry) {
  const float k[8] = {3.0f / 65536, 0.375f,     5.0f / 131072,  0.15625f,
                      7.0f / 65536, 0.0234375f, 11.0f / 131072, 0.01171875f};
  const u32 at[8] = {0x802C15FCu, 0x802C1600u, 0x802C1604u, 0x802C1608u,
                     0x802C160Cu, 0x802C1610u, 0x802C1614u, 0x802C1618u};
  const u16 a = 0x1234;
  const s32 ex = 100, ez = 3000;
  const Pos player = {1100, 7777, 20000};
  struct Case {
    u32 routine;
    s16 mode, i, j;
    Pos want;
  } cases[] = {
      {kLow, 1, 6, 0, offset_by(player, a, 2.0f, k[3], true)},  // one index: offset 1-3
      {kLow, 2, 7, 8, offset_by(player, a, 2.0f, k[1], true)},  // two away: offset 2
      {kLow, 2, 2, 7, projected(player, a, ex, ez, k[0])},      // projection on i
      {kLow, 2, 7, 2, projected(player, a, ex, ez, k[2])},      // projection on j
      {kHigh, 1, 5, 0, offset_by(player, a, 2.0f, k[7], false)},
      {kHigh, 2, 2, 3, offset_by(player, a, 2.0f, k[5], false)},
      {kHigh, 2, 7, 2, projected(player, a, ex, ez, k[4])},
      {kHigh, 2, 2, 7, projected(player, a, ex, ez, k[6])},
  };
  for (const auto& c : cases) {
    SetUp();
    fixture::fill_sine_table(kSineTable);
    for (u32 n = 0; n < 8; ++n) pokef(at[n], k[n]);
    for (s32 n = 0; n < 12; ++n) entry(n, u32(ex), u32(ez), a);
    poke32(kPlayer, u32(player.x));
    poke16(kPlayer + PR_MODE, u16(c.mode));
    poke16(kPlayer + PR_WORK_POINT, u16(c.i));
    poke16(kPlayer + PR_WORK_POINT_FIRST, u16(c.i));
    poke16(kPlayer + PR_WORK_POINT_SECOND, u16(c.j));
    EXPECT_EQ(run_emitter(c.routine), c.want)
        << std::hex << c.routine << std::dec << " " << c.mode << " " << c.i << " " << c.j;
    TearDown();
  }
  SetUp();
}
