// The carried waiting stage: the carrying through a kind-1 or kind-2
// parent's frame, the cut link, the pause, the waiting path, the five launch
// blocks (aim, flight frames, velocity, drift step back, speed, handler) and
// the release of other kinds.
#include "guest/flights/tests/flight_test.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/pool_bounds.h"
#include "core/stop.h"

using namespace flight_test;

namespace {
constexpr s16 kParentIndex = 3;
constexpr u32 kParent = object_pool::kPool + object_pool::kRecordSize * 3;
constexpr u32 kPartner = object_pool::kPool + object_pool::kRecordSize * 4;
constexpr u32 kBlockEntry[5] = {0x80071870u, 0x80071A68u, 0x80071D84u, 0x800720E8u, 0x80072404u};
constexpr u32 kBlockHandler[5] = {kFreeFlight, kFreeFlight, kTimedFlight, kSpinFlight, kPlainFlight};
// Float constants of block b: D, then E (multiplier, divisor, threshold), then H.
constexpr u32 consts(int b) { return 0x802C0C08u + 0x1Cu * u32(b); }
constexpr float elevation_divisor(int b) { return 0.625f + 0.25f * float(b); }  // 0.625 .. 1.625
constexpr float heading_divisor(int b) { return 1.5f + 0.375f * float(b); }     // 1.5 .. 3

class CarriedLaunchTest : public FlightTest {
 protected:
  void SetUp() override {
    FlightTest::SetUp();
    for (u32 h : {kFreeFlight, kTimedFlight, kSpinFlight, kPlainFlight})
      stub(h, [this](u32) { EXPECT_EQ(g::r(g::A0), kRec); });
    pokef(kCarryScale1, 1.0f / 16384);
    pokef(kCarryScale2, 1.0f / 16384);
    poke16(kParent + REC_KIND, 1);
    put9(kParent + OBJ_WORLD_MATRIX, {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000});
    set3(kParent + OBJ_WORLD_POS, {1000, 2000, 3000});
    poke16(kParent + PART_OWNER, 4);
    poke16(kRec + FLIGHT_PARENT, u16(kParentIndex));
    poke16(kRec + REC_KIND, 6);
    poke16(kRec + FLIGHT_COUNTDOWN, 5);
    poke16(kRec + FLIGHT_DRAW_DELAY, 2);
    poke32(kRec + REC_HANDLER, kCarriedLaunch);
    set3(kRec + FLIGHT_POS, {100, 200, 300});
    set3f(kRec + FLIGHT_FPOS, {-1.0f, -2.0f, -3.0f});
    set3(kRec + FLIGHT_DEST, {7, 8, 9});
    set3(kDriftVec, {1, 2, 3});
    // Each block's elevation and heading scale the answers by b + 1 and
    // 10 (b + 1) through a multiplier and a divisor of their own (none 1),
    // against thresholds of their own that these answers stay below.
    for (int b = 0; b < 5; ++b) {
      set3f(consts(b) + 4, {float(b + 1) * elevation_divisor(b), elevation_divisor(b), 30000.0f + 1000.0f * float(b)});
      set3f(consts(b) + 16,
            {float(10 * (b + 1)) * heading_divisor(b), heading_divisor(b), 35000.0f + 1000.0f * float(b)});
    }
    const u32 table[6] = {kBlockEntry[0], kBlockEntry[1], kBlockEntry[2], kBlockEntry[3], kBlockEntry[4], 0x80072720u};
    for (u32 i = 0; i < 6; ++i) poke32(kCarriedTable + 4 * i, table[i]);
  }
  void run_carried() { ASSERT_TRUE(run_on(kCarriedLaunch, kRec)); }
};
}  // namespace

TEST_F(CarriedLaunchTest, CarriesThenWaits) {
  run_carried();
  // (100, 200, 300) as a row vector times the quarter turn, plus the origin.
  EXPECT_EQ(get3f(kRec + FLIGHT_FPOS), (std::array<float, 3>{800.0f, 2100.0f, 3300.0f}));
  EXPECT_EQ(get3(kRec + FLIGHT_POS), (std::array<s32, 3>{100, 200, 300}));
  EXPECT_EQ(peek16(kRec + FLIGHT_PARENT), u16(kParentIndex));
  EXPECT_EQ(peek16(kRec + FLIGHT_COUNTDOWN), 4);
  EXPECT_EQ(peek16(kRec + FLIGHT_DRAW_DELAY), 1);
  EXPECT_EQ(get3(kRec + FLIGHT_DEST), (std::array<s32, 3>{8, 10, 12}));
  EXPECT_TRUE(calls().empty());
}

TEST_F(CarriedLaunchTest, ParentValidity) {
  struct Case {
    u16 flags;
    s16 kind;
    u32 state, partner_state;
    bool carried;
    std::array<float, 3> pos;
  } cases[] = {
      {0, 1, 0x04000000u, kCarryStop, true, {800.0f, 2100.0f, 3300.0f}},
      {0x8000, 1, 0, 0, false, {-1.0f, -2.0f, -3.0f}},
      {0, 3, 0, 0, false, {-1.0f, -2.0f, -3.0f}},
      {0, 1, kCarryStop, 0, false, {-1.0f, -2.0f, -3.0f}},
      {0, 2, kCarryStop, 0, true, {105.0f, 206.0f, 307.0f}},
      {0, 2, 0, kCarryStop, false, {-1.0f, -2.0f, -3.0f}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kParent + REC_FLAGS, c.flags);
    poke16(kParent + REC_KIND, u16(c.kind));
    poke32(kParent + OBJ_STATE_FLAGS, c.state);
    poke32(kPartner + OBJ_STATE_FLAGS, c.partner_state);
    if (c.kind == 2) {
      put9(kParent + PART_MATRIX, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
      set3(kParent + PART_POS, {5, 6, 7});
    }
    run_carried();
    EXPECT_EQ(get3f(kRec + FLIGHT_FPOS), c.pos) << c.kind << " " << c.flags;
    EXPECT_EQ(peek16(kRec + FLIGHT_PARENT), c.carried ? u16(kParentIndex) : 0xFFFF);
    TearDown();
  }
}

// The carrying record's index on both sides of the pool's end: the last
// record carries; an index past the pool, or negative, names no carrier, and
// the record waits uncarried with its index left as it was.
TEST_F(CarriedLaunchTest, CarrierIndexAtThePoolsEnd) {
  struct Case {
    s16 index;
    bool carried;
  } cases[] = {{399, true}, {400, false}, {0x7FFF, false}, {-2, false}, {-1, false}};
  for (const auto& c : cases) {
    SetUp();
    pool_bounds::fill_past_pool();
    pool_bounds::copy_record(kParentIndex, 399);
    poke16(kRec + FLIGHT_PARENT, u16(c.index));
    run_carried();
    const std::array<float, 3> pos =
        c.carried ? std::array<float, 3>{800.0f, 2100.0f, 3300.0f} : std::array<float, 3>{-1.0f, -2.0f, -3.0f};
    EXPECT_EQ(get3f(kRec + FLIGHT_FPOS), pos) << c.index;
    EXPECT_EQ(peek16(kRec + FLIGHT_PARENT), u16(c.index)) << c.index;
    EXPECT_EQ(peek16(kRec + FLIGHT_COUNTDOWN), 4) << c.index;
    TearDown();
  }
}

// A kind-2 carrier's linked record on both sides of the pool's end: the
// pool's last record, without the stop bit, lets the carrier carry; an index
// past the pool, or below 0 other than -1, is no linked record, and the
// carrier no longer carries (the record is let go, as by the stop bit),
// though the record past the pool has no stop bit either.
TEST_F(CarriedLaunchTest, LinkedIndexOfAPartCarrierAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    pool_bounds::fill_past_pool();
    poke16(kParent + REC_KIND, 2);
    poke32(kParent + OBJ_STATE_FLAGS, kCarryStop);
    put9(kParent + PART_MATRIX, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    set3(kParent + PART_POS, {5, 6, 7});
    poke32(kPartner + OBJ_STATE_FLAGS, kCarryStop);
    poke32(object_pool::record(399) + OBJ_STATE_FLAGS, 0);
    poke32(object_pool::record(-2) + OBJ_STATE_FLAGS, 0);
    poke16(kParent + PART_OWNER, u16(e.index));
    run_carried();
    EXPECT_EQ(get3f(kRec + FLIGHT_FPOS),
              e.in_pool ? (std::array<float, 3>{105.0f, 206.0f, 307.0f}) : (std::array<float, 3>{-1.0f, -2.0f, -3.0f}));
    EXPECT_EQ(peek16(kRec + FLIGHT_PARENT), e.in_pool ? u16(kParentIndex) : 0xFFFF);
    TearDown();
  }
}

// Either kind's full frame with its own scale (the other kind's another
// one), the offset off every axis: the offset through the frame's columns.
TEST_F(CarriedLaunchTest, EachKindCarriesThroughItsOwnScale) {
  for (s16 kind : {s16(1), s16(2)}) {
    SetUp();
    pokef(kCarryScale1, 3.0f / 65536.0f);
    pokef(kCarryScale2, 5.0f / 65536.0f);
    poke16(kParent + REC_KIND, u16(kind));
    // The kind-1 origin overlaps the last kind-2 element: one frame only.
    fixture::put(kParent + (kind == 1 ? OBJ_WORLD_MATRIX : PART_MATRIX), fixture::kFrameA);
    set3(kParent + (kind == 1 ? OBJ_WORLD_POS : PART_POS),
         {fixture::kFramePos[0], fixture::kFramePos[1], fixture::kFramePos[2]});
    set3(kRec + FLIGHT_POS, {fixture::kTrackOffset[0], fixture::kTrackOffset[1], fixture::kTrackOffset[2]});
    run_carried();
    const auto w = fixture::part_position(fixture::kTrackOffset, fixture::kFrameA, fixture::kFramePos,
                                          kind == 1 ? 3.0f / 65536.0f : 5.0f / 65536.0f);
    EXPECT_EQ(get3f(kRec + FLIGHT_FPOS), (std::array<float, 3>{float(w[0]), float(w[1]), float(w[2])})) << kind;
    TearDown();
  }
}

TEST_F(CarriedLaunchTest, PauseStillCarries) {
  poke16(prog::kPause, 1);
  run_carried();
  EXPECT_EQ(get3f(kRec + FLIGHT_FPOS), (std::array<float, 3>{800.0f, 2100.0f, 3300.0f}));
  EXPECT_EQ(peek16(kRec + FLIGHT_COUNTDOWN), 5);
  EXPECT_EQ(peek16(kRec + FLIGHT_DRAW_DELAY), 2);
  EXPECT_EQ(get3(kRec + FLIGHT_DEST), (std::array<s32, 3>{7, 8, 9}));
}

TEST_F(CarriedLaunchTest, LaunchBlocks) {
  // Not carried; the float position truncates to (10, 20, 30) and the
  // destination lies (300, 0, 400) away: 500 units.
  struct Case {
    float d;  // per-frame distance
    s16 frames;
  } cases[5] = {{20.0f, 25}, {100.0f, 5}, {1000.0f, 1}, {12.5f, 35}, {62.5f, 8}};
  for (int b = 0; b < 5; ++b) {
    SetUp();
    poke16(kRec + FLIGHT_PARENT, 0xFFFF);
    poke16(kRec + REC_KIND, u16(6 + b));
    poke16(kRec + FLIGHT_COUNTDOWN, 1);
    poke16(kRec + FLIGHT_FRAMES, 3);
    poke16(kRec + FLIGHT_SPIN, 0x7777);
    pokef(kRec + FLIGHT_SPEED, 99.0f);
    set3f(kRec + FLIGHT_FPOS, {10.75f, 20.0f, 30.0f});
    set3(kRec + FLIGHT_DEST, {310, 20, 430});
    pokef(consts(b), cases[b].d);
    atan_answers = {7.5f, -2.0f};
    run_carried();
    const s16 n = cases[b].frames;
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kArctan, kArctan, kBlockHandler[b]})) << b;
    EXPECT_EQ(peek32(kRec + REC_HANDLER), kBlockHandler[b]);
    EXPECT_EQ(get3(kRec + FLIGHT_POS), (std::array<s32, 3>{10, 20, 30}));
    ASSERT_EQ(atans.size(), 2u);
    EXPECT_EQ(f32(atans[0].y), 0x80000000u);  // -(+100): minus zero
    EXPECT_EQ(atans[0].x, 500.0f);
    EXPECT_EQ(atans[1].y, 300.0f);
    EXPECT_EQ(atans[1].x, 400.0f);
    EXPECT_EQ(peek16(kRec + FLIGHT_ANGLES), u16(s32(7.5f * float(b + 1))));
    EXPECT_EQ(peek16(kRec + FLIGHT_HEADING), u16(-20 * (b + 1)));
    EXPECT_EQ(peek16(kRec + FLIGHT_SPIN), 0);
    EXPECT_EQ(s16(peek16(kRec + FLIGHT_FRAMES)), n) << b;
    EXPECT_EQ(get3f(kRec + FLIGHT_VEL), (std::array<float, 3>{300.0f / float(n), 0.0f / float(n), 400.0f / float(n)}));
    // One drift step back.
    EXPECT_EQ(get3(kRec + FLIGHT_DEST), (std::array<s32, 3>{309, 18, 427}));
    EXPECT_EQ(get3f(kRec + FLIGHT_FPOS), (std::array<float, 3>{9.0f, 18.0f, 27.0f}));
    EXPECT_EQ(peekf(kRec + FLIGHT_SPEED), b == 2 ? 500.0f : 99.0f);
    EXPECT_EQ(peek16(kRec + REC_FLAGS), 0);
    TearDown();
  }
}

// Every block with a vector to the destination off every axis, (300, 1200,
// 400), 1300 units, and thresholds that the answers reach: the elevation
// 7.5 (b + 1) against 5 (b + 1) keeps the excess 2.5 (b + 1) with bit 31,
// the heading 30 (b + 1) against 20 (b + 1) keeps 10 (b + 1); reading
// another block's or the other angle's threshold gives another word.
TEST_F(CarriedLaunchTest, LaunchBlocksOffEveryAxisWithTheirOwnThresholds) {
  struct Case {
    float d;  // per-frame distance
    s16 frames;
    u16 elevation;
  } cases[5] = {{52.0f, 25, 2}, {260.0f, 5, 5}, {2600.0f, 1, 7}, {32.5f, 35, 10}, {162.5f, 8, 12}};
  for (int b = 0; b < 5; ++b) {
    SetUp();
    for (int o = 0; o < 5; ++o) {
      pokef(consts(o) + 12, 5.0f * float(o + 1));
      pokef(consts(o) + 24, 20.0f * float(o + 1));
    }
    poke16(kRec + FLIGHT_PARENT, 0xFFFF);
    poke16(kRec + REC_KIND, u16(6 + b));
    poke16(kRec + FLIGHT_COUNTDOWN, 1);
    pokef(kRec + FLIGHT_SPEED, 99.0f);
    set3f(kRec + FLIGHT_FPOS, {10.75f, 20.0f, 30.0f});
    set3(kRec + FLIGHT_DEST, {310, 1220, 430});
    pokef(consts(b), cases[b].d);
    atan_answers = {7.5f, 3.0f};
    run_carried();
    const s16 n = cases[b].frames;
    ASSERT_EQ(atans.size(), 2u);
    EXPECT_EQ(atans[0].y, -1200.0f) << b;
    EXPECT_EQ(atans[0].x, 500.0f) << b;  // sqrt(300^2 + 400^2)
    EXPECT_EQ(atans[1].y, 300.0f) << b;
    EXPECT_EQ(atans[1].x, 400.0f) << b;
    EXPECT_EQ(peek16(kRec + FLIGHT_ANGLES), cases[b].elevation) << b;
    EXPECT_EQ(peek16(kRec + FLIGHT_HEADING), u16(10 * (b + 1))) << b;
    EXPECT_EQ(s16(peek16(kRec + FLIGHT_FRAMES)), n) << b;
    EXPECT_EQ(get3f(kRec + FLIGHT_VEL),
              (std::array<float, 3>{300.0f / float(n), 1200.0f / float(n), 400.0f / float(n)}))
        << b;
    EXPECT_EQ(get3(kRec + FLIGHT_DEST), (std::array<s32, 3>{309, 1218, 427})) << b;
    EXPECT_EQ(get3f(kRec + FLIGHT_FPOS), (std::array<float, 3>{9.0f, 18.0f, 27.0f})) << b;
    EXPECT_EQ(peekf(kRec + FLIGHT_SPEED), b == 2 ? 1300.0f : 99.0f) << b;
    TearDown();
  }
}

// The flight frames on both sides of their floor of 1 and below the cap of
// 25: 1300 units at 650, 1300, 1400 and 54.5 a frame give 2, 1, 0 -> 1 and
// 23 frames.
TEST_F(CarriedLaunchTest, FlightFramesFloorAndCap) {
  struct Case {
    float d;
    s16 frames;
  } cases[] = {{650.0f, 2}, {1300.0f, 1}, {1400.0f, 1}, {54.5f, 23}, {50.0f, 25}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + FLIGHT_PARENT, 0xFFFF);
    poke16(kRec + FLIGHT_COUNTDOWN, 1);
    set3f(kRec + FLIGHT_FPOS, {10.0f, 20.0f, 30.0f});
    set3(kRec + FLIGHT_DEST, {310, 1220, 430});
    pokef(consts(0), c.d);
    run_carried();
    EXPECT_EQ(s16(peek16(kRec + FLIGHT_FRAMES)), c.frames) << c.d;
    TearDown();
  }
}

TEST_F(CarriedLaunchTest, LaunchReducesTo24Bits) {
  poke16(kRec + FLIGHT_PARENT, 0xFFFF);
  poke16(kRec + REC_KIND, 10);
  poke16(kRec + FLIGHT_COUNTDOWN, 0);
  set3f(kRec + FLIGHT_FPOS, {16777215.0f, 0.0f, 0.0f});
  set3(kRec + FLIGHT_DEST, {0x017FFFFF, 0x01000005, 0});
  set3(kDriftVec, {0, 0, 0});
  pokef(consts(4), 1.0e9f);
  run_carried();
  EXPECT_EQ(atans[1].y, -8388608.0f);
  EXPECT_EQ(peekf(kRec + FLIGHT_VEL + 4), 5.0f);
  EXPECT_EQ(peekf(kRec + FLIGHT_FPOS), -1.0f);
  EXPECT_EQ(peek16(kRec + FLIGHT_COUNTDOWN), 0xFFFF);
}

TEST_F(CarriedLaunchTest, OtherKindsAreReleased) {
  for (u16 kind : {u16(5), u16(11), u16(12)}) {
    SetUp();
    poke16(kRec + REC_KIND, kind);
    poke16(kRec + FLIGHT_COUNTDOWN, 1);
    run_carried();
    EXPECT_EQ(peek16(kRec + REC_FLAGS), 0x8000) << kind;
    EXPECT_EQ(peek32(kRec + REC_HANDLER), kCarriedLaunch);
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

TEST_F(CarriedLaunchTest, TableWordOfNoInstructionTraps) {
  poke32(kCarriedTable, 0x00000010u);
  poke16(kRec + FLIGHT_COUNTDOWN, 1);
  EXPECT_EXIT(run_carried(), testing::ExitedWithCode(EXIT_CAME_BACK), "\\[TRAP\\].*no known instruction");
}

TEST_F(CarriedLaunchTest, LaunchBlockEnteredDirectlyOnTheOpenFrame) {
  // The state of the kind switch: s0 = the record, the 56-byte frame open.
  set3(kRec + FLIGHT_POS, {10, 20, 30});
  set3(kRec + FLIGHT_DEST, {310, 20, 430});
  pokef(consts(2), 100.0f);
  const u32 sp = kStackTop - 56;
  poke32(sp + 40, kHostSite + 8);
  poke32(sp + 36, 0x5151);
  poke32(sp + 32, 0x5050);
  poke32(sp + 48, 0x20202020u);
  g::r(g::SP, sp);
  g::r(g::S0, kRec);
  ASSERT_TRUE(run(0x80071D84u));
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_EQ(g::r(g::S0), 0x5050u);
  EXPECT_EQ(peek32(kRec + REC_HANDLER), kTimedFlight);
  EXPECT_EQ(peek16(kRec + FLIGHT_FRAMES), 5);
  EXPECT_EQ(peekf(kRec + FLIGHT_SPEED), 100.0f);
}
