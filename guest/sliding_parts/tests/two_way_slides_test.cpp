// The two-way sliding parts: the sequences of A and B out and back through
// their handlers and setters, pause, the held and invalid states, moves that
// start at the far end, zero rates, the release result, the draw limit, the
// initialisers and the state fields of the game-state word.
#include "guest/sliding_parts/tests/sliding_parts_test.h"

using namespace sliding_test;

namespace {

constexpr u32 kStep = 0x800E85C8u;
constexpr u32 kHandlerA = 0x800E8A7Cu, kInitA = 0x800E8AF8u, kOutA = 0x800E8CBCu, kBackA = 0x800E8CE4u;
constexpr u32 kHandlerB = 0x800E8B9Cu, kInitB = 0x800E8C18u, kOutB = 0x800E8D00u, kBackB = 0x800E8D28u;
constexpr u32 kState = 0x80220000u, kTravel = 0x80220002u;
constexpr u32 kOthers = 0xF87FFFFFu;  // every bit outside A's and B's fields

class TwoWaySlidesTest : public SlidingTest {
 protected:
  void handler(u32 routine) {
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  void step(u32 start, u32 end, u32 k) {
    g::r(g::A0, kPart);
    g::r(g::A1, start);
    g::r(g::A2, end);
    g::r(g::A3, k);
    poke32(kStackTop + 16, kState);
    poke32(kStackTop + 20, kTravel);
    ASSERT_TRUE(run(kStep));
  }
  u32 field(bool a) { return (peek32(kPartCommandWord) >> (a ? 25 : 23)) & 3; }
};

TEST_F(TwoWaySlidesTest, InstancesMoveOutAndBackThroughTheirSequences) {
  struct Case {
    bool a;
    bool out;
    std::vector<s16> first, last3;
    s16 end;
    u32 end_state;
  } cases[] = {
      {true, true, {586, 1180, 1782, 2392, 3010, 3637}, {26051, 26992, 27946}, 28160, 2},
      {true, false, {27574, 26980, 26378, 25768, 25150, 24523}, {2109, 1168, 214}, 0, 0},
      {false, true, {-586, -1180, -1782, -2392, -3010, -3637}, {-26051, -26992, -27946}, -28160, 2},
      {false, false, {-27574, -26980, -26378, -25768, -25150, -24523}, {-2109, -1168, -214}, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    const u32 travel_at = c.a ? kTravelA : kTravelB;
    poke32(kPartCommandWord, kOthers | (c.out ? 0u : (c.a ? 0x04000000u : 0x01000000u)));  // at rest or held
    poke16(travel_at, c.out ? 0 : u16(c.a ? 28160 : -28160));
    ASSERT_TRUE(run(c.a ? (c.out ? kOutA : kBackA) : (c.out ? kOutB : kBackB)));
    std::vector<s16> seen;
    for (int i = 0; i < 38; ++i) {
      EXPECT_EQ(field(c.a), c.out ? 1u : 3u) << "step " << i + 1;
      handler(c.a ? kHandlerA : kHandlerB);
      seen.push_back(s16(peek16(travel_at)));
      EXPECT_EQ(s32(peek32(kPart + PART_OFFSET + 8)), seen.back());
    }
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(seen[i], c.first[i]) << c.a << c.out << " step " << i + 1;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(seen[34 + i], c.last3[i]) << c.a << c.out;
    EXPECT_EQ(seen[37], c.end);
    EXPECT_EQ(field(c.a), c.end_state);
    EXPECT_EQ(peek32(kPartCommandWord) & kOthers, kOthers);
    EXPECT_EQ(peek32(kPart + PART_OFFSET), 0u);
    TearDown();
  }
}

TEST_F(TwoWaySlidesTest, StatesPauseAndEdgesOfTheStep) {
  struct Case {
    const char* what;
    s16 state, pause;
    u32 k;
    s16 from, travel;
    u16 end_state;
  } cases[] = {
      {"paused out keeps", 1, 1, 586, 500, 500, 1},
      {"paused back keeps", 3, 1, 586, 500, 500, 3},
      {"rest forces start, paused", 0, 1, 586, 500, 0, 0},
      {"held forces end, paused", 2, 1, 586, 500, 28160, 2},
      {"state 4 is rest", 4, 0, 586, 500, 0, 0},
      {"negative state is rest", -1, 0, 586, 500, 0, 0},
      // -384 growth from the end value and -586 land at -970: at the start.
      {"back at rest", 3, 0, 586, 0, 0, 0},
      // 384 growth and 586 pass the end.
      {"out at the end", 1, 0, 586, 28160, 28160, 2},
      {"zero low bits", 1, 0, 0x10000u, 100, 100, 1},
      {"zero rate never ends", 1, 0, 0, 100, 100, 1},
      {"zero rate past the end", 1, 0, 0, 30000, 28160, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    poke16(kState, u16(c.state));
    poke16(kTravel, u16(c.from));
    step(0, 28160, c.k);
    EXPECT_EQ(s16(peek16(kTravel)), c.travel) << c.what;
    EXPECT_EQ(peek16(kState), c.end_state) << c.what;
    EXPECT_EQ(count(prog::kModelPacket), 1) << c.what;  // placed and drawn in every case
    TearDown();
  }
}

// A decreasing rate k = -586 from 0 toward -28160 (the growth term D_8 is
// q = 8x / d, negated when bit 15 of q ^ d is set): out from -27203 adds
// -371 - 586 and lands on -28160 (arrived: at or below the end); from -27202
// it stops one short. Back (by 586, growth counted from the end) from -957
// adds 371 + 586 and lands on 0 (arrived: at or above the start); from -958
// one short. A rate of 3 from 15000 gives q = 40000, whose bit 15 is set: it
// is negated although q and the rate are both positive, 15000 - 40000 + 3.
TEST_F(TwoWaySlidesTest, DecreasingRatesArriveOnTheirTargetsAndTheGrowthSignIsBit15) {
  struct Case {
    const char* what;
    s16 state;
    u32 k;
    s16 start, end, from, travel;
    u16 end_state;
  } cases[] = {
      {"out lands on the end", 1, u32(-586), 0, -28160, -27203, -28160, 2},
      {"out one short of the end", 1, u32(-586), 0, -28160, -27202, -28159, 1},
      {"back lands on the start", 3, u32(-586), 0, -28160, -957, 0, 0},
      {"back one short of the start", 3, u32(-586), 0, -28160, -958, -1, 3},
      {"a quotient with bit 15 set is negated", 1, 3, 0, 31000, 15000, -24997, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(kState, u16(c.state));
    poke16(kTravel, u16(c.from));
    step(u32(s32(c.start)), u32(s32(c.end)), c.k);
    EXPECT_EQ(s16(peek16(kTravel)), c.travel) << c.what;
    EXPECT_EQ(peek16(kState), c.end_state) << c.what;
    TearDown();
  }
}

TEST_F(TwoWaySlidesTest, PlacesOnTheThirdAxisAndDrawsFrom128) {
  for (auto [model, drawn] : {std::pair{127, false}, {128, true}, {-1, false}}) {
    SetUp();
    poke16(kPart + PART_MODEL, u16(model));
    poke16(kState, 2);
    poke32(kPart + PART_OFFSET, 55);
    step(0, 1000, 586);
    EXPECT_EQ(pos(), on_root(0, 0, 1000, 2.5f / 16384)) << model;  // along the root's third row
    EXPECT_EQ(peek32(kPart + PART_OFFSET), 0u);
    EXPECT_EQ(count(prog::kModelPacket), drawn ? 1 : 0) << model;
    if (!drawn) {
      EXPECT_EQ(g::r(g::V0), 1u);
    }
    TearDown();
  }
  SetUp();
  parent_part();
  poke16(kState, 2);
  step(0, 1000, 586);
  // Offset (0, 0, 1000) along the parent's third row, scaled by 2.5 / 16384:
  // 10 - 10002500 / 16384 = -600.50, 20 + 15017500 / 16384 = 936.60, 30 +
  // 32502500 / 16384 = 2013.80, truncated toward zero.
  EXPECT_EQ(pos(), (std::vector<s32>{-600, 936, 2013}));
  EXPECT_EQ(part_matrix(), parent_matrix());
}

// Each sliding step reads its own matrix factor: with the three set to 3, 5
// and 7 sixteen-thousandths, the held end 1000 lies along the root's third
// row, each element times 5 / 16384.
TEST_F(TwoWaySlidesTest, PlacesThroughItsOwnScale) {
  pokef(kSlideScale, 3.0f / 16384);
  pokef(kTwoWayScale, 5.0f / 16384);
  pokef(kTwoStageScale, 7.0f / 16384);
  poke16(kState, 2);
  step(0, 1000, 586);
  EXPECT_EQ(pos(), on_root(0, 0, 1000, 5.0f / 16384));
}

TEST_F(TwoWaySlidesTest, ReleasedPartReturnsTwoAndKeepsItsState) {
  poke16(kRoot + object_pool::REC_FLAGS, 0x8000);
  poke32(kPartCommandWord, kOthers | 0x02000000u);
  poke16(kTravelA, 700);
  handler(kHandlerA);
  EXPECT_EQ(peek32(kPartCommandWord), kOthers | 0x02000000u);
  EXPECT_EQ(peek16(kTravelA), 700u);
  EXPECT_EQ(peek16(kPart + object_pool::REC_FLAGS), 0x8000u);
  EXPECT_TRUE(calls().empty());
  SetUp();
  poke16(kRoot + object_pool::REC_FLAGS, 0x8000);
  step(0, 1000, 586);
  EXPECT_EQ(g::r(g::V0), 2u);
}

TEST_F(TwoWaySlidesTest, InitialisersPutTheirInstanceAtRestAndPlaceIt) {
  for (bool a : {true, false}) {
    SetUp();
    poke32(kPartCommandWord, 0xFFFFFFFFu);
    poke16(a ? kTravelA : kTravelB, 9000);
    poke16(a ? kTravelB : kTravelA, 1234);
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(a ? kInitA : kInitB));
    EXPECT_EQ(peek32(kPartCommandWord), a ? 0xF9FFFFFFu : 0xFE7FFFFFu);
    EXPECT_EQ(peek16(a ? kTravelA : kTravelB), 0u);
    EXPECT_EQ(peek16(a ? kTravelB : kTravelA), 1234u);
    EXPECT_EQ(peek32(kPart + object_pool::REC_HANDLER), a ? kHandlerA : kHandlerB);
    EXPECT_EQ(pos(), (std::vector<s32>{1000, 2000, 3000}));
    EXPECT_EQ(count(prog::kModelPacket), 1);
    TearDown();
  }
}

TEST_F(TwoWaySlidesTest, SettersWriteOnlyTheirField) {
  struct Case {
    u32 routine, mask, field;
  } cases[] = {{kOutA, 0x06000000u, 0x02000000u},
               {kBackA, 0x06000000u, 0x06000000u},
               {kOutB, 0x01800000u, 0x00800000u},
               {kBackB, 0x01800000u, 0x01800000u}};
  for (const Case& c : cases) {
    for (u32 before : {0u, 0x55555555u, 0xFFFFFFFFu}) {
      SetUp();
      poke32(kPartCommandWord, before);
      ASSERT_TRUE(run(c.routine));
      EXPECT_EQ(peek32(kPartCommandWord), (before & ~c.mask) | c.field) << std::hex << c.routine << " " << before;
      TearDown();
    }
  }
}

}  // namespace

// The handlers (31 instructions) and initialisers (41) run straight through
// their ranges with the one call of the step.
TEST_F(TwoWaySlidesTest, HandlersAndInitialisersRunTheirWholeRange) {
  const struct {
    u32 routine;
    s32 words;
  } rows[] = {{kHandlerA, 31}, {kInitA, 41}, {kHandlerB, 31}, {kInitB, 41}};
  for (const auto& r : rows) {
    SetUp();
    stub(kStep);
    g::r(g::A0, kPart);
    EXPECT_EQ(spent(r.routine), cost(r.words, 1)) << std::hex << r.routine;
    TearDown();
  }
}
