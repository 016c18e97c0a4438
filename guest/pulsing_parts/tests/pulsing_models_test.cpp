// Pulsing models: the entry routines' model numbers and the one-shot pulse,
// the flag merge with the own bits stored first, the heading from the root or
// from the mount's matrix, the heading-turned view matrix, the pulse level and
// counter, and the elements' placement and draws.
#include <cmath>

#include "guest/pulsing_parts/pulsing_parts.h"
#include "guest/spinning_parts/tests/spinning_test.h"
#include "guest/testing/world_angles.h"

using namespace spt;
using pulsing_parts::kArctan;
using pulsing_parts::PULSE_COUNTER;
using pulsing_parts::OBJ_WORLD_ANGLE_Y;

namespace {

constexpr u32 kPair = 0x800EE29Cu, kTrio = 0x800EEAF8u;

class PulsingModelsTest : public SpinningTest {
 protected:
  std::vector<std::array<u32, 2>> atan_args;  // f12, f14 bits
  float atan_result = 0.0f;
  void SetUp() override {
    SpinningTest::SetUp();
    atan_args.clear();
    stub(kArctan, [this](u32) {
      atan_args.push_back({g::f(12).bits, g::f(14).bits});
      g::f(0, fs::of_bits(f32_bits(atan_result)));
    });
    pokef(0x802C1C30u, 4.0f);  // pair: multiplier, divisor, threshold
    pokef(0x802C1C34u, 2.0f);
    pokef(0x802C1C38u, 32768.0f);
    pokef(0x802C1C44u, 4.0f);  // trio
    pokef(0x802C1C48u, 2.0f);
    pokef(0x802C1C4Cu, 32768.0f);
    pokef(0x802C1C3Cu, 1.0f / 16384.0f);  // pair: A, B
    pokef(0x802C1C40u, 1.0f / 32768.0f);
    pokef(0x802C1C50u, 1.0f / 16384.0f);  // trio: 1, 2, 3
    pokef(0x802C1C54u, 1.0f / 32768.0f);
    pokef(0x802C1C58u, 1.0f / 65536.0f);
    set_mat(prog::kViewMatrix, kIdentity);
  }
  void run_with(u32 routine, u32 a1, u32 a2, u32 a3 = 0) {
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    g::r(g::A3, a3);
    run_part(routine);
  }
};

TEST_F(PulsingModelsTest, EntryRoutinesPassTheirModelNumbers) {
  struct entry_case {
    u32 entry, target, a1, a2, a3;
  };
  const entry_case cases[] = {
      {0x800EEA54u, kPair, 0x1437, 0x1457, 0xA3A3A3A3u},
      {0x800EEAD4u, kPair, 0x1437, 0x1457, 0xA3A3A3A3u},
      {0x800EF45Cu, kTrio, 0x1437, 0x1457, 0x1497},
      {0x800EF484u, kTrio, 0xFFFFFFFFu, 0x1457, 0x1497},
  };
  for (const entry_case& c : cases) {
    SetUp();
    stub(c.target);
    g::r(g::A3, 0xA3A3A3A3u);
    run_part(c.entry);
    ASSERT_EQ(calls().size(), 1u) << std::hex << c.entry;
    const auto& k = calls()[0];
    EXPECT_EQ(k.addr, c.target);
    EXPECT_EQ(k.a[0], kPart);
    EXPECT_EQ(k.a[1], c.a1);
    EXPECT_EQ(k.a[2], c.a2);
    EXPECT_EQ(k.a[3], c.a3);
    TearDown();
  }
}

TEST_F(PulsingModelsTest, OneShotStartsAtThirtyAndEndsOnTheWrap) {
  struct shot_case {
    s16 before;  // counter on entry
    s16 seen;    // counter the pair routine sees
    s16 left;    // counter the pair routine leaves
    bool released;
  };
  const shot_case cases[] = {
      {0, 30, 31, false},  // a fresh record starts near the peak
      {0, 30, 0, true},    // wrapped: the record ends
      {5, 5, 6, false},    // a running counter is used as it is
      {63, 63, 0, true},
  };
  for (const shot_case& c : cases) {
    SetUp();
    poke16(kPart + PULSE_COUNTER, u16(c.before));
    poke16(kPart + REC_FLAGS, 0x0002);
    s16 seen = -99;
    stub(kPair, [&](u32) {
      seen = s16(g::rd16(g::r(g::A0) + PULSE_COUNTER));
      g::wr16(g::r(g::A0) + PULSE_COUNTER, u16(c.left));
    });
    run_part(0x800EEA78u);
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(calls_of(kPair).at(0).a[1], 0x1437u);
    EXPECT_EQ(calls_of(kPair).at(0).a[2], 0x1457u);
    EXPECT_EQ(peek16(kPart + REC_FLAGS), c.released ? 0x8002 : 0x0002) << c.before << " " << c.left;
    TearDown();
  }
}

TEST_F(PulsingModelsTest, FlagMergeStoresTheOwnBitsFirst) {
  struct flag_case {
    s32 root, mount;
    u16 part, root_flags, mount_flags, merged;
    bool ends;
  };
  const flag_case cases[] = {
      {kRootIndex, kRootIndex, 0x4007, 0x8000, 0, 0xC007, true},
      {kRootIndex, kMountIndex, 0x0001, 0x0000, 0xC010, 0x8011, true},   // bit 14 is never taken
      {kRootIndex, kMountIndex, 0x0FF0, 0x0100, 0x0000, 0x0100, false},  // own high bits are lost
      // Linked to itself: its release bit is cleared before it is read.
      {kPartIndex, kPartIndex, 0x8008, 0x8008, 0x8008, 0x0000, false},
  };
  for (auto routine : {kPair, kTrio}) {
    for (const flag_case& c : cases) {
      SetUp();
      poke16(kPart + PART_OWNER, u16(c.root));
      poke16(kPart + PART_PARENT, u16(c.mount));
      if (c.root != kPartIndex) {
        poke16(kRoot + REC_FLAGS, c.root_flags);
        poke16(kMount + REC_FLAGS, c.mount_flags);
      }
      poke16(kPart + REC_FLAGS, c.part);
      poke16(kPart + PULSE_COUNTER, 7);
      run_with(routine, 200, 200, 200);
      EXPECT_EQ(peek16(kPart + REC_FLAGS), c.merged) << std::hex << routine << " " << c.part;
      EXPECT_EQ(calls().empty(), c.ends);
      EXPECT_EQ(peek16(kPart + PULSE_COUNTER), c.ends ? 7 : 8);
      TearDown();
    }
  }
}

TEST_F(PulsingModelsTest, HeadingFromTheRootRecordTurnsTheViewMatrix) {
  for (auto routine : {kPair, kTrio}) {
    SetUp();
    poke16(kRoot + OBJ_WORLD_ANGLE_Y, 0x4000);
    set_mat(prog::kViewMatrix, kCycle);
    // Angles left from an earlier frame: the first two are cleared before the turn.
    poke16(kPart + PART_ANGLES, 0x1C72);
    poke16(kPart + PART_ANGLE_Y, 0x2E39);
    poke16(kPart + PART_ANGLE_Z, 0x0D05);
    run_with(routine, 200, 200, 200);
    EXPECT_TRUE(atan_args.empty());
    EXPECT_EQ(peek16(kPart + PART_ANGLES), 0);
    EXPECT_EQ(peek16(kPart + PART_ANGLE_Y), 0);
    EXPECT_EQ(peek16(kPart + PART_ANGLE_Z), 0x4000);
    // E = rows (0, 1, 0), (-1, 0, 0), (0, 0, 1) for a quarter turn; E x V takes V's rows 1, -0, 2.
    EXPECT_EQ(get_mat(kPart + PART_MATRIX), (mat9{0, 0, 0x4000, 0, -0x4000, 0, 0x4000, 0, 0}));
    TearDown();
  }
}

TEST_F(PulsingModelsTest, HeadingFromTheMountMatrix) {
  struct heading_case {
    float angle;
    u16 heading;
  };
  const heading_case cases[] = {
      {100.0f, 200},      // t = 200
      {16384.0f, 0},      // t = T takes the subtracting branch: 0 OR 0x80000000
      {20000.0f, 7232},   // 40000 - 32768
      {-100.0f, 0xFF38},  // -200 wraps
      {2.75f, 5},         // 5.5 truncated
  };
  for (auto routine : {kPair, kTrio}) {
    for (const heading_case& c : cases) {
      SetUp();
      poke16(kPart + PART_PARENT, kMountIndex);
      poke16(kMount + OBJ_WORLD_ANGLE_Y, 0x1234);
      set_mat(kMount + PART_MATRIX, {3, 0, -7, 0, 0x4000, 0, 0, 0, 0x4000});
      atan_result = c.angle;
      run_with(routine, 200, 200, 200);
      ASSERT_EQ(atan_args.size(), 1u);
      EXPECT_EQ(atan_args[0][0], f32_bits(3.0f));   // y = M(0,0)
      EXPECT_EQ(atan_args[0][1], f32_bits(-7.0f));  // x = M(0,2)
      EXPECT_EQ(peek16(kPart + PART_ANGLE_Z), c.heading) << std::hex << routine << " " << c.angle;
      TearDown();
    }
  }
}

// On the mount's frame of primes (the root's differs in every element):
// the pair and the trio each turn the arctangent into a heading through
// their own triple (different from each other, none 0 or 1), and each
// element takes its own scale (all five different, none a power of two)
// through every element of the frame.
TEST_F(PulsingModelsTest, EachRoutineThroughItsOwnConstantsOnAPrimeFrame) {
  const std::array<s32, 3> kMountPos = {5003, -7001, 9007};
  const fixture::conv_consts kPairTriple = {2.75f, 1.25f, 30000.0f}, kTrioTriple = {3.5f, 0.875f, 25000.0f};
  const float kPairScales[2] = {0.000071f, 0.000053f}, kTrioScales[3] = {0.000067f, 0.000047f, 0.000059f};
  const std::array<s32, 3> kPairOffsets[2] = {{0x4600, 0x6680, -0x12700}, {-0x4600, 0x6680, -0x12700}};
  const std::array<s32, 3> kTrioOffsets[3] = {
      {0x7723, -0x796F, 0x70E0}, {-0x7723, -0x796F, 0x70E0}, {0, -0x88D0, 0xD84C}};
  for (auto routine : {kPair, kTrio}) {
    SetUp();
    const fixture::conv_consts* triples[2] = {&kPairTriple, &kTrioTriple};
    for (u32 r = 0; r < 2; ++r) {
      const u32 at = r ? 0x802C1C44u : 0x802C1C30u;
      pokef(at, triples[r]->k1);
      pokef(at + 4, triples[r]->k2);
      pokef(at + 8, triples[r]->split);
    }
    for (u32 e = 0; e < 2; ++e) pokef(0x802C1C3Cu + 4 * e, kPairScales[e]);
    for (u32 e = 0; e < 3; ++e) pokef(0x802C1C50u + 4 * e, kTrioScales[e]);
    poke16(kPart + PART_PARENT, kMountIndex);
    fixture::put(kMount + PART_MATRIX, fixture::kFrameA);
    fixture::put(kRoot + OBJ_WORLD_MATRIX, fixture::kFrameB);
    set_pos(kMount + PART_POS, {kMountPos[0], kMountPos[1], kMountPos[2]});
    atan_result = 1234.5f;
    run_with(routine, 200, 201, 202);
    const bool trio = routine == kTrio;
    ASSERT_EQ(atan_args.size(), 1u);
    EXPECT_EQ(atan_args[0][0], f32_bits(9001.0f));  // M(0,0)
    EXPECT_EQ(atan_args[0][1], f32_bits(5003.0f));  // M(0,2)
    EXPECT_EQ(peek16(kPart + PART_ANGLE_Z), fixture::conv_angle(1234.5f, trio ? kTrioTriple : kPairTriple)) << trio;
    ASSERT_EQ(draws.size(), trio ? 3u : 2u);
    for (size_t e = 0; e < draws.size(); ++e) {
      const auto p = fixture::part_position(trio ? kTrioOffsets[e] : kPairOffsets[e], fixture::kFrameA, kMountPos,
                                            trio ? kTrioScales[e] : kPairScales[e]);
      EXPECT_EQ(draws[e].p, (vec3{p[0], p[1], p[2]})) << trio << " " << e;
    }
    TearDown();
  }
}

TEST_F(PulsingModelsTest, PulseLevelAndCounter) {
  struct pulse_case {
    s16 counter;
    u16 pause;
    u32 level;
    s16 after;
  };
  const pulse_case cases[] = {
      {0, 0, 0, 1},        {1, 0, 2, 2},         {2, 0, 5, 3},  {31, 0, 77, 32},
      {32, 0, 77, 33},     {33, 0, 75, 34},      {63, 0, 0, 0},  // 63 counts to 64 and wraps
      {10, 1, 25, 10},                                           // paused: frozen
      {64, 1, u32(-2), 0},                                       // paused, still reset
      {-1, 0, u32(-2), 0}, {-2, 0, u32(-5), -1},                 // below 0: negative levels
  };
  for (auto routine : {kPair, kTrio}) {
    for (const pulse_case& c : cases) {
      SetUp();
      poke16(kPart + PULSE_COUNTER, u16(c.counter));
      poke16(kPause, c.pause);
      run_with(routine, 200, 200, 200);
      ASSERT_FALSE(draws.empty());
      for (const auto& d : draws) EXPECT_EQ(d.a3, c.level) << std::hex << routine << " " << c.counter;
      EXPECT_EQ(s16(peek16(kPart + PULSE_COUNTER)), c.after) << c.counter;
      TearDown();
    }
  }
}

TEST_F(PulsingModelsTest, ElementsArePlacedAndDrawnInOrder) {
  struct element_case {
    u32 routine;
    u32 a1, a2, a3;
    std::vector<std::pair<u32, vec3>> draws;
    vec3 offset_after, pos_after;
  };
  const element_case cases[] = {
      {kPair,
       0x1437,
       0x1457,
       0,
       {{0x1437, {18920, 28240, -72520}}, {0x1457, {-7960, 15120, -34760}}},
       {-0x4600, 0x6680, -0x12700},
       {-7960, 15120, -34760}},
      {kPair,
       5,
       u32(-1),
       0,  // the pair draws whatever the numbers
       {{5, {18920, 28240, -72520}}, {u32(-1), {-7960, 15120, -34760}}},
       {-0x4600, 0x6680, -0x12700},
       {-7960, 15120, -34760}},
      {kTrio,
       0x1437,
       0x1457,
       0x1497,
       {{0x1437, {31499, -29087, 31896}}, {0x1457, {-14249, -13543, 17448}}, {0x1497, {1000, -6756, 16843}}},
       {0, -0x88D0, 0xD84C},
       {1000, -6756, 16843}},
      {kTrio,
       u32(-1),
       127,
       128,  // below 128 placed, not drawn
       {{128, {1000, -6756, 16843}}},
       {0, -0x88D0, 0xD84C},
       {1000, -6756, 16843}},
  };
  for (const element_case& c : cases) {
    SetUp();
    run_with(c.routine, c.a1, c.a2, c.a3);
    ASSERT_EQ(draws.size(), c.draws.size()) << std::hex << c.routine << " " << c.a1;
    for (size_t k = 0; k < draws.size(); ++k) {
      EXPECT_EQ(draws[k].model, c.draws[k].first) << k;
      EXPECT_EQ(draws[k].p, c.draws[k].second) << k;
      EXPECT_EQ(draws[k].pos, kPart + PART_POS);
      EXPECT_EQ(draws[k].mat, kPart + PART_MATRIX);
    }
    EXPECT_EQ(get_pos(kPart + PART_OFFSET), c.offset_after);
    EXPECT_EQ(get_pos(kPart + PART_POS), c.pos_after);
    TearDown();
  }
}

TEST_F(PulsingModelsTest, TrioEntryWithoutItsFirstModelDrawsTheOtherTwo) {
  run_part(0x800EF484u);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].model, 0x1457u);
  EXPECT_EQ(draws[1].model, 0x1497u);
  EXPECT_EQ(draws[0].p, (vec3{-14249, -13543, 17448}));
}

}  // namespace
