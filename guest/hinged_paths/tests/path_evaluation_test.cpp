// The path evaluation: the search from the cells, single keys, the straight
// and the curved blend, players' points and the failure exits.
#include <gtest/gtest.h>

#include <map>

#include "guest/hinged_paths/tests/hinged_test.h"

using namespace hinged_paths;

namespace {

constexpr u32 kEval = 0x8006FC20u;
constexpr u32 kPath = 0x80240040u;
constexpr u32 kCell = 0x80250000u, kStart = 0x80250010u, kOut = 0x80250020u;
constexpr u32 kRec = 0x802F4DB0u + 696u * 8u;
inline u32 key(int i) { return kPath + 24u * u32(i); }

class PathEvaluationTest : public HingedTest {
 protected:
  std::map<u32, u32> results;  // key address -> evaluator result
  bool fixed = false;          // positions (7, 7, 7) instead of the keys' words
  void SetUp() override {
    HingedTest::SetUp();
    results.clear();
    fixed = false;
    const float consts[] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 3.0f, 1.0f, -2.0f};
    for (u32 i = 0; i < 8; ++i) pokef(0x802C0B88u + 4 * i, consts[i]);
    // Keys: coordinates, duration, curve, code.
    keyw(0, {0, 0, 0}, 10, 0, 5);
    keyw(1, {100, 0, 0}, 10, 1, 6);
    keyw(2, {100, 200, 0}, 10, 0, 7);
    keyw(3, {0, 0, 0}, -1, 0, 8);
    stub(kKeyEval, [this](u32) {
      const u32 k = g::r(g::A1), a = g::r(g::A3);
      for (u32 j = 0; j < 3; ++j) g::wr32(a + 4 * j, fixed ? 7u : g::rd32(k + 4 * j));
      auto it = results.find(k);
      g::r(g::V0, it == results.end() ? 0u : it->second);
    });
  }
  void keyw(int i, const vec& c, s32 dur, s32 curve, s32 code) {
    put(key(i), c);
    poke32(key(i) + 12, u32(dur));
    poke32(key(i) + 16, u32(curve));
    poke32(key(i) + 20, u32(code));
  }
  s32 eval(u32 cell, s16 start, s32 time, s32 kind = 3) {
    poke32(kCell, cell);
    poke16(kStart, u16(start));
    put(kOut, {0x11, 0x22, 0x33});
    poke32(kStackTop + 16, kCell);
    poke32(kStackTop + 20, kStart);
    poke32(kStackTop + 24, kOut);
    g::r(g::A0, u32(kind));
    g::r(g::A1, 99);
    g::r(g::A2, u32(time) | 0xABCD0000u);  // only the low halfword counts
    g::r(g::A3, kRec);
    g::r(g::S0, 0x5050u);
    EXPECT_TRUE(run(kEval));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    return g::rs(g::V0);
  }
};

TEST_F(PathEvaluationTest, SearchAndKeys) {
  struct search_case {
    const char* name;
    u32 cell;
    s16 start;
    s32 time;
    s32 result;
    vec out;
    u32 cell_after;
    s16 start_after;
    int evals;
  };
  const search_case cases[] = {
      {"on the first key", key(0), 0, 0, 5, {0, 0, 0}, key(0), 0, 1},
      {"on the next key", key(0), 0, 10, 5, {100, 0, 0}, key(0), 0, 1},
      {"straight", key(0), 0, 5, 5, {50, 0, 0}, key(0), 0, 2},
      {"curve", key(0), 0, 15, 6, {136, 122, 0}, key(1), 10, 2},
      {"at the total", key(0), 0, 30, 7, {0, 0, 0}, key(2), 20, 1},
      {"past the end", key(0), 0, 31, 0, {0, 0, 0}, key(3), 30, 0},
      {"end marker's own key", key(3), 30, 30, 7, {0, 0, 0}, key(3), 30, 1},
      {"back from the end", key(2), 20, 5, 5, {50, 0, 0}, key(0), 0, 2},
      {"negative time", key(0), 0, -1, 0, {0, 0, 0}, key(0), 0, 0},
      {"negative start", key(1), -10, 5, 0, {0, 0, 0}, key(1), -10, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(eval(c.cell, c.start, c.time), c.result) << c.name;
    EXPECT_EQ(get(kOut), c.out) << c.name;
    EXPECT_EQ(peek32(kCell), c.cell_after) << c.name;
    EXPECT_EQ(s16(peek16(kStart)), c.start_after) << c.name;
    EXPECT_EQ(count(kKeyEval), c.evals) << c.name;
    for (const auto& k : calls_of(kKeyEval)) {
      EXPECT_EQ(k.a[0], 3u);
      EXPECT_EQ(k.a[2], kRec);
    }
    TearDown();
  }
}

TEST_F(PathEvaluationTest, BackwardSearchStopsAtAnEndMarker) {
  poke32(key(0) - 12, u32(-1));  // the word before the first key: a negative duration
  EXPECT_EQ(eval(key(0), 5, 2), 0);
  EXPECT_EQ(peek32(kCell), key(0) - 24);
  EXPECT_EQ(get(kOut), (vec{0, 0, 0}));
}

TEST_F(PathEvaluationTest, PlayersPointsAndFractionLimits) {
  results[key(1)] = 1;
  EXPECT_EQ(eval(key(0), 0, 10), -1);  // the single next key is a player's point
  results[key(1)] = 2;
  EXPECT_EQ(eval(key(0), 0, 5), 5);  // inside the interval the code is returned
  EXPECT_EQ(get(kOut), (vec{50, 0, 0}));
  pokef(0x802C0B8Cu, 0.4f);  // a fraction at the bound gives the next key
  EXPECT_EQ(eval(key(0), 0, 5), -2);
  EXPECT_EQ(get(kOut), (vec{100, 0, 0}));
  pokef(0x802C0B8Cu, 1.0f);
  pokef(0x802C0B88u, 20.0f);  // a short interval is divided by the minimum
  EXPECT_EQ(eval(key(0), 0, 5), 5);
  EXPECT_EQ(get(kOut), (vec{25, 0, 0}));
}

TEST_F(PathEvaluationTest, CurveTangentsOnTheFirstKeyAndWithoutChord) {
  poke32(key(0) + 16, 1);
  EXPECT_EQ(eval(key(0), 0, 5), 5);
  EXPECT_EQ(get(kOut), (vec{56, -11, 0}));
  fixed = true;  // both keys at one position: the raw tangents
  EXPECT_EQ(eval(key(0), 0, 5), 5);
  EXPECT_EQ(get(kOut), (vec{7, -18, 7}));
}

}  // namespace
