// The sliding part step: the travel sequences of the four moving states, the
// held and invalid states, pause, the table dispatch, placement on the
// parent's first axis, the draw limit, the start and stop sounds and their
// point, and the release test.
#include <array>

#include "guest/sliding_parts/tests/sliding_parts_test.h"

using namespace sliding_test;

namespace {

constexpr u32 kStep = 0x800E79B8u;
constexpr u32 kState = 0x80220000u, kTravel = 0x80220002u;

class SlideStepTest : public SlidingTest {
 protected:
  // One step with rate k and sound mode `mode`; the fifth argument is the
  // travel's address.
  void step(u32 k, u32 mode = 2) {
    g::r(g::A0, kPart);
    g::r(g::A1, k);
    g::r(g::A2, mode);
    g::r(g::A3, kState);
    poke32(kStackTop + 16, kTravel);
    ASSERT_TRUE(run(kStep));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  s16 travel() { return s16(peek16(kTravel)); }
  u16 state() { return peek16(kState); }
};

TEST_F(SlideStepTest, MovingStatesFollowTheirSequences) {
  struct Case {
    u16 state;
    s16 from;
    u32 rate;
    std::vector<s16> first;   // the first values
    int steps;                // step on which the end is reached
    std::vector<s16> before;  // the three values before the end
    s16 end;
    u16 end_state;
  } cases[] = {
      {1, 0, 234, {234, 473, 717, 966, 1220, 1480}, 40, {12969, 13480, 14002}, 14080, 2},
      {1, 0, 281, {281, 567, 858, 1154}, 37, {}, 14080, 2},
      {3, 14080, 234, {13846, 13607, 13363}, 40, {1111, 600, 78}, 0, 0},
      {4, 0, 0x7777, {576, 1157, 1743, 2334, 2930, 3531}, 19, {9834, 10495, 11162}, 11520, 5},
      {6, 11520, 0x7777, {10944, 10363, 9777}, 19, {1686, 1025, 358}, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(kState, c.state);
    poke16(kTravel, u16(c.from));
    std::vector<s16> seen;
    for (int i = 0; i < c.steps; ++i) {
      EXPECT_EQ(state(), c.state) << "step " << i + 1;
      step(c.rate);
      seen.push_back(travel());
    }
    for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(seen[i], c.first[i]) << c.state << " step " << i + 1;
    for (size_t i = 0; i < c.before.size(); ++i)
      EXPECT_EQ(seen[size_t(c.steps) - 1 - c.before.size() + i], c.before[i]) << c.state;
    EXPECT_EQ(seen.back(), c.end) << c.state;
    EXPECT_EQ(state(), c.end_state) << c.state;
    // A move back ends with the stop sound in its last step, and only then.
    const bool back = c.state == 3 || c.state == 6;
    ASSERT_EQ(count(prog::kSoundCodePick), back ? 1 : 0) << c.state;
    if (back) {
      EXPECT_EQ(calls_of(prog::kSoundCodePick)[0].a[0], 201u);
    }
    EXPECT_EQ(peek16(kSoundTrigger), 0);
    TearDown();
  }
}

TEST_F(SlideStepTest, RestHeldAndInvalidStatesAndPause) {
  struct Case {
    u16 state;
    s16 pause;
    u16 end_state;
    s16 end_travel;
  } cases[] = {
      {0, 1, 0, 0},    {7, 1, 0, 0},    {0xFFFF, 0, 0, 0},                   // rest and invalid: forced, also paused
      {2, 0, 2, 5000}, {5, 0, 5, 5000},                                      // held: untouched
      {1, 1, 1, 5000}, {3, 1, 3, 5000}, {4, 1, 4, 5000},   {6, 1, 6, 5000},  // paused moves keep
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    poke16(kState, c.state);
    poke16(kTravel, 5000);
    step(234);
    EXPECT_EQ(state(), c.end_state) << c.state;
    EXPECT_EQ(travel(), c.end_travel) << c.state;
    // Placed and drawn whatever the state: the travel along the root's first row.
    EXPECT_EQ(pos(), on_root(c.end_travel, 0, 0, 1.5f / 16384)) << c.state;
    EXPECT_EQ(count(prog::kModelPacket), 1) << c.state;
    TearDown();
  }
}

TEST_F(SlideStepTest, EdgesOfTheMoves) {
  struct Case {
    const char* what;
    u16 state;
    s16 from;
    u32 rate;
    s16 travel;
    u16 end_state;
    s16 trigger;
  } cases[] = {
      // A rate with zero low bits adds nothing to the travel.
      {"zero low bits out", 1, 100, 0x10000u, 100, 1, 0},
      {"zero low bits back", 3, 100, 0x10000u, 100, 3, 0},
      // Back from 0: -300 growth and -234 land below 0: ends with the stop sound.
      {"back at rest", 3, 0, 234, 0, 0, 0},
      // Out when already at the end: the rate and clamp, state 2, no sound.
      {"out at end", 1, 14080, 234, 14080, 2, 0},
      // Travel that lands on each end, and one short of it: 13015 + 1000 +
      // 5 x 13015 / 1000 (65) = 14080; 1065 - 65 - 1000 = 0;
      // 10850 + 576 + 5 x 10850 / 576 (94) = 11520; 670 - 576 - 94 = 0.
      {"out lands on the far end", 1, 13015, 1000, 14080, 2, 0},
      {"out one short of the far end", 1, 13014, 1000, 14079, 1, 0},
      {"back lands on 0", 3, 1065, 1000, 0, 0, 0},
      {"back one short of 0", 3, 1066, 1000, 1, 3, 0},
      {"fixed out lands on the near end", 4, 10850, 234, 11520, 5, 0},
      {"fixed out one short of the near end", 4, 10849, 234, 11519, 4, 0},
      {"fixed back lands on 0", 6, 670, 234, 0, 0, 0},
      {"fixed back one short of 0", 6, 671, 234, 1, 6, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(kState, c.state);
    poke16(kTravel, u16(c.from));
    step(c.rate);
    EXPECT_EQ(travel(), c.travel) << c.what;
    EXPECT_EQ(state(), c.end_state) << c.what;
    EXPECT_EQ(peek16(kSoundTrigger), u16(c.trigger)) << c.what;
    const bool stopped = (c.state == 3 || c.state == 6) && c.end_state == 0;
    EXPECT_EQ(count(prog::kSoundCodePick), stopped ? 1 : 0) << c.what;
    TearDown();
  }
}

TEST_F(SlideStepTest, PlacesOnAParentPartsFirstAxisWithItsOrientation) {
  parent_part();
  poke16(kParentPart + object_pool::REC_FLAGS, 0x4020);  // 0x4000 is not taken
  poke16(kRoot + object_pool::REC_FLAGS, 0x0010);
  poke16(kPart + object_pool::REC_FLAGS, 0x400F);  // 0x0008 is not kept
  poke16(kState, 2);
  poke16(kTravel, 1000);
  for (u32 i = 0; i < 3; ++i) poke16(kPart + PART_ANGLES + 2 * i, 0x1111);
  poke32(kPart + PART_OFFSET + 4, 77);
  poke32(kPart + PART_OFFSET + 8, 88);
  step(234);
  EXPECT_EQ(peek16(kPart + object_pool::REC_FLAGS), 0x4037u);
  // Offset (1000, 0, 0) along the parent's first row, scaled by 1.5 / 16384:
  // 10 + 13501500 / 16384 = 834.07, 20 - 4501500 / 16384 = -254.75, 30 +
  // 7504500 / 16384 = 488.04, truncated toward zero.
  EXPECT_EQ(pos(), (std::vector<s32>{834, -254, 488}));
  EXPECT_EQ(part_matrix(), parent_matrix());
  EXPECT_EQ(peek32(kPart + PART_OFFSET), 1000u);
  EXPECT_EQ(peek32(kPart + PART_OFFSET + 4), 0u);
  EXPECT_EQ(peek32(kPart + PART_OFFSET + 8), 0u);
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek16(kPart + PART_ANGLES + 2 * i), 0u);
  ASSERT_EQ(count(prog::kModelPacket), 1);
  EXPECT_EQ(calls()[0].a[0], 200u);
  EXPECT_EQ(calls()[0].a[1], kPart + PART_POS);
  EXPECT_EQ(calls()[0].a[2], kPart + PART_MATRIX);
}

// Each sliding step reads its own matrix factor: with the three set to 3, 5
// and 7 sixteen-thousandths, a held travel of 1000 lies 1000 x 3 / 16384
// times the root's first row from it.
TEST_F(SlideStepTest, PlacesThroughItsOwnScale) {
  pokef(kSlideScale, 3.0f / 16384);
  pokef(kTwoWayScale, 5.0f / 16384);
  pokef(kTwoStageScale, 7.0f / 16384);
  poke16(kState, 2);
  poke16(kTravel, 1000);
  step(234);
  EXPECT_EQ(pos(), on_root(1000, 0, 0, 3.0f / 16384));
}

TEST_F(SlideStepTest, DrawLimit) {
  for (auto [model, drawn] : {std::pair{127, false}, {128, true}, {-1, false}}) {
    SetUp();
    poke16(kPart + PART_MODEL, u16(model));
    step(234);
    EXPECT_EQ(count(prog::kModelPacket), drawn ? 1 : 0) << model;
    if (drawn) {
      EXPECT_EQ(calls()[0].a[0], u32(model));
    }
    TearDown();
  }
}

TEST_F(SlideStepTest, TriggerSoundsAtAPointFixedOnThePart) {
  struct Case {
    s16 trigger;
    u32 mode;
    u16 gate;
    u32 code;  // 0 = no request
    std::vector<s32> point;
  } cases[] = {
      // At rest the part sits on the root at (1000, 2000, 3000) with the root's
      // rows N(1) = (8009, -2011, 10007), N(2) = (14009, 4003, -6011): first
      // (25856 N(1, c)) >> 14 = (12639, -3174, 15792), then (-736 N(2, c)) >> 6
      // = (-161104, -46035, 69126) in mode 1, (21 N(2, c)) >> 4 = (18386, 5253,
      // -7890) in any other (shifts floor).
      {1, 1, 1, 200, {-147465, -47209, 87918}},
      {2, 2, 1, 201, {32025, 4079, 10902}},
      {1, 7, 1, 200, {32025, 4079, 10902}},  // any mode but 1 takes the second term
      {3, 1, 1, 0, {}},                      // not a sound trigger
      {1, 1, 0, 0, {}},                      // the set's switch +4 off
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(kSounds + 4, c.gate);
    poke16(kSounds + 2, 1);
    poke16(kSoundTrigger, u16(c.trigger));
    std::vector<s32> point;
    stub(prog::kSoundRequest, [&](u32) {
      for (u32 i = 0; i < 3; ++i) point.push_back(s32(g::rd32(g::r(g::A1) + 4 * i)));
    });
    step(234, c.mode);
    EXPECT_EQ(peek16(kSoundTrigger), 0u) << c.trigger;
    ASSERT_EQ(count(prog::kSoundRequest), c.code ? 1 : 0) << c.trigger << " " << c.mode;
    if (!c.code) continue;
    EXPECT_EQ(calls_of(prog::kSoundCodePick)[0].a[0], c.code);
    const auto r = calls_of(prog::kSoundRequest)[0];
    EXPECT_EQ(r.a[0], 0xFFFFFFF0u);  // the chosen code's low halfword, sign-extended
    EXPECT_EQ(r.a[2], 0u);
    EXPECT_EQ(r.a[3], 0x0321u);
    EXPECT_EQ(point, c.point) << c.trigger << " " << c.mode;
    EXPECT_EQ(pos(), (std::vector<s32>{1000, 2000, 3000}));  // the part itself stays
    TearDown();
  }
}

// The sound point from a part matrix with no 0 and no symmetric pair: row 1
// N(1) = (-3001, 12007, 5003), row 2 N(2) = (7013, -2011, 13001), each axis c
// of the point the part's position plus (25856 N(1, c)) >> 14 = (-4736,
// 18948, 7895), then (-736 N(2, c)) >> 6 = (-80650, 23126, -149512) in mode 1
// or (21 N(2, c)) >> 4 = (9204, -2640, 17063) in any other (shifts floor).
TEST_F(SlideStepTest, SoundPointTakesRowsOneAndTwoOfThePartsMatrix) {
  const std::vector<s16> rows = {11003, 4001, -6007, -3001, 12007, 5003, 7013, -2011, 13001};
  struct Case {
    s16 trigger;
    u32 mode;
    std::array<s32, 3> second;
  } cases[] = {
      {1, 1, {-80650, 23126, -149512}},
      {2, 2, {9204, -2640, 17063}},
  };
  for (const Case& c : cases) {
    SetUp();
    matrix(kRoot + OBJ_WORLD_MATRIX, {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7], rows[8]});
    poke16(kSoundTrigger, u16(c.trigger));
    std::vector<s32> point;
    stub(prog::kSoundRequest, [&](u32) {
      for (u32 i = 0; i < 3; ++i) point.push_back(s32(g::rd32(g::r(g::A1) + 4 * i)));
    });
    step(234, c.mode);
    ASSERT_EQ(part_matrix(), rows);  // no angles: the part takes its parent's orientation
    const std::vector<s32> p = pos();
    const s32 first[3] = {-4736, 18948, 7895};
    std::vector<s32> want;
    for (u32 i = 0; i < 3; ++i) want.push_back(p[i] + first[i] + c.second[i]);
    EXPECT_EQ(point, want) << c.mode;
    TearDown();
  }
}

TEST_F(SlideStepTest, ReleasedRootOrParentStopsAfterTheFlags) {
  for (bool from_root : {true, false}) {
    SetUp();
    parent_part();
    poke16((from_root ? kRoot : kParentPart) + object_pool::REC_FLAGS, 0x8000);
    poke16(kState, 1);
    poke16(kTravel, 500);
    poke16(kSoundTrigger, 1);
    poke32(kPart + PART_POS, 0x5A5A5A5Au);
    step(234);
    EXPECT_EQ(peek16(kPart + object_pool::REC_FLAGS), 0x8000u);
    EXPECT_EQ(travel(), 500);
    EXPECT_EQ(state(), 1u);
    EXPECT_EQ(peek16(kSoundTrigger), 1u);
    EXPECT_EQ(peek32(kPart + PART_POS), 0x5A5A5A5Au);
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

TEST_F(SlideStepTest, IndexPastThePoolDoesNothing) {
  poke16(kPart + PART_PARENT, 400);
  poke16(kState, 1);
  poke16(kTravel, 500);
  poke32(kPart + PART_POS, 0x5A5A5A5Au);
  step(234);
  EXPECT_EQ(travel(), 500);
  EXPECT_EQ(peek32(kPart + PART_POS), 0x5A5A5A5Au);
  EXPECT_TRUE(calls().empty());
}

using SlideStepDeathTest = SlideStepTest;

TEST_F(SlideStepDeathTest, UnknownTableEntryStopsAtTheCoresTrap) {
  poke32(kStateTable + 4, 0x00001230u);  // state 2's entry
  poke16(kState, 2);
  EXPECT_EXIT(step(234), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00001230: jump to an address that is no known instruction");
}

}  // namespace
