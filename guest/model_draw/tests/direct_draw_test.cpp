// Direct drawing: the four entries built on the program's template from three
// screen points and a texel word (corner order by the sign of the cross
// products, depth key from the first point), each framed by the two
// acknowledges; and the fixed perspective projection with its division
// checks.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "guest/model_draw/model_draw.h"
#include "guest/testing/routine_test.h"

using namespace model_draw;

namespace {

using Entry = std::array<u16, 28>;
struct Pt {
  s32 x, y, z;
};

constexpr u32 kP0 = 0x80110000u, kP1 = 0x80110010u, kP2 = 0x80110020u;
constexpr u16 kG2x = 0x0111, kG2y = 0x0222, kG3x = 0x0333, kG3y = 0x0444;

class DirectDrawTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 i = 0; i < 28; ++i) poke16(kDirectTemplate + 2 * i, template_word(i));
  }
  // Distinct template words; vertices 2 and 3 at G2 and G3.
  static u16 template_word(u32 i) {
    switch (i) {
      case 18:
        return kG2x;
      case 19:
        return kG2y;
      case 24:
        return kG3x;
      case 25:
        return kG3y;
      default:
        return u16(0xB000 + i);
    }
  }
  static void point(u32 at, Pt p) {
    g::wr32(at, u32(p.x));
    g::wr32(at + 4, u32(p.y));
    g::wr32(at + 8, u32(p.z));
  }
  // The entry the chip should see: template words, the texel in every U and
  // V, the depth key, and the four corner positions.
  static Entry entry(u16 h0, u16 texel, const std::array<std::array<u16, 2>, 4>& corners) {
    Entry e;
    for (u32 i = 0; i < 28; ++i) e[i] = template_word(i);
    e[0] = h0;
    for (u32 k = 0; k < 4; ++k) {
      e[4 + 6 * k] = e[5 + 6 * k] = texel;
      e[6 + 6 * k] = corners[k][0];
      e[7 + 6 * k] = corners[k][1];
    }
    return e;
  }
  // The entries in the chip writes, each checked for its acknowledges.
  std::vector<Entry> sent() const {
    std::vector<Entry> v;
    const auto& w = chip_writes();
    EXPECT_EQ(w.size() % 30, 0u);
    for (size_t at = 0; at + 30 <= w.size(); at += 30) {
      EXPECT_EQ(w[at], (chip_write{kK3p7IrqAck, 2, 6}));
      EXPECT_EQ(w[at + 29], (chip_write{kK3p7IrqAck, 2, 8}));
      Entry e;
      for (u32 i = 0; i < 28; ++i) {
        EXPECT_EQ(w[at + 1 + i].addr, kDirectPort);
        e[i] = u16(w[at + 1 + i].value);
      }
      v.push_back(e);
    }
    return v;
  }
};

std::array<u16, 2> xy(Pt p) { return {u16(p.x), u16(p.y)}; }

}  // namespace

TEST_F(DirectDrawTest, FourEntriesWithCornersOrderedByTheCrossProducts) {
  struct Case {
    std::string name;
    Pt p0, p1, p2;
    u32 texel;
    u16 h0;
    bool c1, c2;  // the cross products P0 x P1, P0 x P2 negative
  };
  const std::array<u16, 2> g2 = {kG2x, kG2y}, g3 = {kG3x, kG3y};
  const Case cases[] = {
      {"both not negative", {10, 0, -100}, {0, 10, 0}, {-5, 3, 0}, 0x12345, 0x00C8, false, false},
      {"both negative", {0, 10, 100}, {10, 0, 0}, {3, -5, 0}, 0x4000, 0x0000, true, true},
      {"both zero, depth key negative", {4, 2, 101}, {2, 1, 0}, {0, 0, 0}, 0x8000, 0xFFFF, false, false},
      {"wide coordinates keep their low halves",
       {0x00012345, -1, 0},
       {0x7FFF0000, 0x00010001, 0},
       {-70000, 2, 0},
       0,
       0x0064,
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    point(kP0, c.p0);
    point(kP1, c.p1);
    point(kP2, c.p2);
    g::r(g::A0, kP0);
    g::r(g::A1, kP1);
    g::r(g::A2, kP2);
    g::r(g::A3, c.texel);
    ASSERT_TRUE(run(kDirectDraw));
    const u16 t = u16(c.texel);
    const auto p0 = xy(c.p0), p1 = xy(c.p1), p2 = xy(c.p2);
    const auto v1 = c.c2 ? p2 : p0;  // vertex 1 of entries 2-4
    const std::vector<Entry> want = {
        entry(c.h0, t, {c.c1 ? p0 : p1, c.c1 ? p1 : p0, g2, g3}),
        entry(c.h0, t, {c.c2 ? p0 : p2, v1, g2, g3}),
        entry(c.h0, t, {p2, v1, p1, p1}),
        entry(c.h0, t, {p1, v1, p2, p2}),
    };
    EXPECT_EQ(sent(), want);
    EXPECT_EQ(g::r(g::V0), 8u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    for (u32 i = 0; i < 28; ++i) EXPECT_EQ(peek16(kDirectTemplate + 2 * i), template_word(i));
    TearDown();
  }
}

TEST_F(DirectDrawTest, PointProjection) {
  struct Case {
    Pt in, out;
  } cases[] = {
      {{100, 100, 0}, {100, -100, 0}},
      {{100, 50, 1000}, {200, -100, 1000}},
      {{-3, 3, -2000}, {-1, -1, -2000}},    // truncating toward zero
      {{1073742, 0, 0}, {-1073741, 0, 0}},  // 2000 x wraps
      // 10000 / 10 and 6000 / 10: a divisor of 9 or 11 gives 1111 or 909.
      {{5, -3, 1990}, {1000, 600, 1990}},
  };
  for (const auto& c : cases) {
    for (bool in_place : {false, true}) {
      SetUp();
      point(kP0, c.in);
      fill(kP1, 12, 0xA5);
      g::r(g::A0, kP0);
      g::r(g::A1, in_place ? kP0 : kP1);
      ASSERT_TRUE(run(0x800089C8u));
      const u32 out = in_place ? kP0 : kP1;
      EXPECT_EQ(s32(peek32(out)), c.out.x) << c.in.x << " " << in_place;
      EXPECT_EQ(s32(peek32(out + 4)), c.out.y) << c.in.x << " " << in_place;
      EXPECT_EQ(s32(peek32(out + 8)), c.out.z);
      EXPECT_EQ(g::rs(g::V0), c.out.z);
      TearDown();
    }
  }
}

TEST_F(DirectDrawTest, ProjectionDivisionChecksReportAndGoOn) {
  struct Case {
    Pt in, out;
    int traps;
    u32 div0;  // each division by 0 reports its quotient and its remainder
    const char* code;
  } cases[] = {
      {{5, 5, 2000}, {0, 0, 2000}, 2, 4, "0x00001C00"},                          // break 7 for a divisor of 0, twice
      {{0x08000000, 0, 2001}, {s32(0x80000000u), 0, 2001}, 1, 0, "0x00001800"},  // break 6: -2^31 / -1
  };
  for (const auto& c : cases) {
    SetUp();
    expect_reports(u32(c.traps), c.div0);
    point(kP0, c.in);
    g::r(g::A0, kP0);
    g::r(g::A1, kP1);
    const u32 before = kq_n_traps;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(run(0x800089C8u));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(int(kq_n_traps - before), c.traps);
    EXPECT_NE(err.find(std::string("-> ") + c.code + ": trap instruction"), std::string::npos) << err;
    EXPECT_EQ(s32(peek32(kP1)), c.out.x);
    EXPECT_EQ(s32(peek32(kP1 + 4)), c.out.y);
    EXPECT_EQ(s32(peek32(kP1 + 8)), c.out.z);
    TearDown();
  }
}
