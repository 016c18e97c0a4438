// Tumbling copies: the in-place model four frames behind, the copy's frame
// scan, its motion and pause, the second form's per-place differences and
// its four corners from one motion state.
#include <gtest/gtest.h>

#include "guest/record_setters/tests/record_test.h"

using namespace record_setters;

namespace {

// Drives the per-frame routines on one record whose draw and rotation calls are stubbed, and
// compares what was drawn with the state left in the record. The rotation stub notes the angles
// and writes a marker matrix; the draw stub checks that matrix and stores the angles with the
// model and position. The vectors therefore hold the calls in drawing order. The four-place test
// stubs the per-place step as well, so that it sees only how the corners are set up and the motion
// state is put back.
constexpr u32 kFallA = 0x802C10C8u, kFallB = 0x802C1108u;
constexpr u32 kTable = 0x80150000u;
constexpr s16 kA = 0x222, kB = 0x333;
// A marker rather than a rotation: finding it in the draw call proves that the matrix came from
// the rotation call.
constexpr RecordTest::matrix kTurned = {1, 2, 3, 4, 5, 6, 7, 8, 9};

class TumblingTest : public RecordTest {
 protected:
  const u32 self = rec(60);
  // One drawn copy. A draw call receives only a matrix, so spin and tilt are taken from the latest
  // rotation call. The four-place test fills the fields itself and keeps the frame counter in
  // tilt.
  struct copy {
    s32 model;
    vec at;
    u32 spin, tilt;
  };
  std::vector<s32> in_place;  // +26 seen by the in-place drawer
  std::vector<copy> copies;
  u32 last_spin = 0, last_tilt = 0;
  u16 drawer_flags = 0;  // flags the in-place drawer adds
  void SetUp() override {
    RecordTest::SetUp();
    in_place.clear();
    copies.clear();
    drawer_flags = 0;
    auto drawer = [this](u32) {
      const u32 r = g::r(g::A0);
      in_place.push_back(s16(peek16(r + SEQ_FRAME)));
      poke16(r + SEQ_FRAME, u16(peek16(r + SEQ_FRAME) + 5));  // its own step, to be undone
      poke16(r + REC_FLAGS, u16(peek16(r + REC_FLAGS) | drawer_flags));
    };
    stub(kSequenceDraw, drawer);
    stub(kSequenceDrawParam, drawer);
    stub(kRotXYZ, [this](u32) {
      EXPECT_EQ(g::r(g::A2), 0u);
      last_spin = g::r(g::A0);
      last_tilt = g::r(g::A1);
      put(g::r(g::A3), kTurned);
    });
    auto draw = [this](u32) {
      EXPECT_EQ(get_matrix(g::r(g::A2)), kTurned);
      copies.push_back({g::rs(g::A0), get_vec(g::r(g::A1)), last_spin, last_tilt});
    };
    stub(kModelPacket, draw);
    stub(kModelPacketParam, draw);
    pokef(kFallA, 2.5f);
    pokef(kFallB, 0.75f);
    // The copy shows kA for frames 2 to 5 and kB for 6 to 8. The negative model ends the sequence
    // at frame 9, and before frame 2 only the counter moves.
    put_table(kTable, {{2, kA}, {6, kB}, {9, -1}});
    poke32(self + SEQ_TABLE, kTable);
    put(self + SEQ_POS, vec{100, 200, 300});
    // The top bit is set so that the sign extension of the draw parameter can be seen in the call.
    poke16(self + (SEQ_PARAM + 2), 0x9000);
  }
  bool go(u32 routine) {
    g::r(g::A0, self);
    return run(routine);
  }
};

TEST_F(TumblingTest, OnePlaceFormPlaysOnceWithTheInPlaceModelFourBehind) {
  // Spin starts at -128 and passes through 0 to 0x0080 after one step; tilt is negative as a
  // halfword. Both must reach the rotation call sign-extended.
  poke16(self + COPY_SPIN, 0xFF80);
  poke16(self + COPY_TILT, 0x9234);
  poke16(self + COPY_SPIN_RATE, 0x0100);
  poke32(self + COPY_DROP, 10);
  poke32(self + COPY_FALL, 3);
  std::vector<s32> counters;
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(go(kTumblingA));
    counters.push_back(s16(peek16(self + SEQ_FRAME)));
  }
  // The drawer sees f - 4, raised to 1 when that is 0 or less: f = 0 to 5 all give 1, and f = 9
  // gives 5.
  EXPECT_EQ(in_place, (std::vector<s32>{1, 1, 1, 1, 1, 1, 2, 3, 4, 5}));
  // The tenth call finds the end entry at f = 9, sets the release flag and returns before the
  // motion, so the counter stays at 9.
  EXPECT_EQ(counters, (std::vector<s32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 9}));
  EXPECT_EQ(peek16(self + REC_FLAGS), kRelease);
  // Copies at f = 2..8, each one frame's motion further on.
  ASSERT_EQ(copies.size(), 7u);
  u16 spin = 0xFF80;
  s32 drop = 10, fall = 3;
  for (size_t i = 0; i < copies.size(); ++i) {
    EXPECT_EQ(copies[i].model, i < 4 ? kA : kB) << i;
    EXPECT_EQ(copies[i].at, (vec{100, 200 + drop, 300})) << i;
    EXPECT_EQ(copies[i].spin, u32(s32(s16(spin)))) << i;
    EXPECT_EQ(copies[i].tilt, 0xFFFF9234u);
    spin = u16(spin + 0x100);
    // The drop takes the old speed before the speed changes, and the speed is cut toward zero each
    // frame. Speeds run 3, 0, -2, -4, so the drops drawn are 10, 13, 13, 11, 7.
    drop += fall;
    volatile float f = float(fall);
    f = f - 2.5f;
    fall = s32(f);
  }
  EXPECT_EQ(peek16(self + COPY_SPIN), spin);
  EXPECT_EQ(s32(peek32(self + COPY_DROP)), drop);
  EXPECT_EQ(s32(peek32(self + COPY_FALL)), fall);
  EXPECT_EQ(peek16(self + COPY_SPIN_RATE), 0x0100u);
  EXPECT_EQ(get_vec(self + SEQ_POS), (vec{100, 200, 300}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(TumblingTest, PauseDrawsBothWithoutMovingAndADrawersReleaseStays) {
  poke16(kPause, 1);
  poke16(self + SEQ_FRAME, 3);
  poke16(self + COPY_SPIN, 0x10);
  poke16(self + COPY_SPIN_RATE, 0x20);
  poke32(self + COPY_DROP, 7);
  poke32(self + COPY_FALL, -9);
  // The drawer sets the release flag during the step. The step must not overwrite the flags with
  // an earlier value, and it still draws the copy.
  drawer_flags = kRelease;
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(go(kTumblingA));
  EXPECT_EQ(in_place, (std::vector<s32>{1, 1}));
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[1].at, (vec{100, 207, 300}));
  EXPECT_EQ(peek16(self + SEQ_FRAME), 3u);
  EXPECT_EQ(peek16(self + COPY_SPIN), 0x10u);
  EXPECT_EQ(peek16(self + COPY_SPIN_RATE), 0x20u);
  EXPECT_EQ(s32(peek32(self + COPY_DROP)), 7);
  EXPECT_EQ(s32(peek32(self + COPY_FALL)), -9);
  EXPECT_EQ(peek16(self + REC_FLAGS), kRelease);
}

TEST_F(TumblingTest, PerPlaceStepDrawsInPlaceOnlyAfterFrameFourAndSpeedsItsSpin) {
  struct place_case {
    s16 f;
    std::vector<s32> in_place;
  };
  // The in-place model needs f - 4 above 0: f = 4 draws nothing and f = 5 draws frame 1. Unlike
  // the one-place form, there is no raising to 1.
  const place_case cases[] = {{4, {}}, {5, {1}}, {8, {4}}, {2, {}}};
  for (const auto& c : cases) {
    SetUp();
    poke16(self + SEQ_FRAME, u16(c.f));
    poke16(self + COPY_SPIN, 0);
    poke16(self + COPY_SPIN_RATE, 0xFE00);
    poke32(self + COPY_FALL, 0);
    ASSERT_TRUE(go(kTumblingStepB));
    EXPECT_EQ(in_place, c.in_place) << c.f;
    EXPECT_EQ(peek16(self + SEQ_FRAME), u16(c.f + 1));
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(calls_of(kModelPacketParam)[0].a[3], 0xFFFF9000u);
    EXPECT_EQ(count(kModelPacket), 0);
    // The spin takes the rate as it was before its growth by 64, so it gets 0xFE00 and not 0xFE40.
    EXPECT_EQ(peek16(self + COPY_SPIN), 0xFE00u);
    EXPECT_EQ(peek16(self + COPY_SPIN_RATE), 0xFE40u);
    EXPECT_EQ(s32(peek32(self + COPY_FALL)), 0);  // 0 - 0.75 truncates to 0
    TearDown();
  }
}

TEST_F(TumblingTest, FourPlaceFormVisitsTheCornersFromOneMotionState) {
  // Each visit must find the same starting state, and then changes all of it. A field that is not
  // put back between the corners fails these checks at the next visit.
  stub(kTumblingStepB, [this](u32) {
    const u32 r = g::r(g::A0);
    copies.push_back({0, get_vec(r + SEQ_POS), peek16(r + COPY_SPIN), peek16(r + SEQ_FRAME)});
    EXPECT_EQ(peek16(r + COPY_SPIN_RATE), 0x0400u);
    EXPECT_EQ(peek32(r + COPY_DROP), 0x11u);
    EXPECT_EQ(peek32(r + COPY_FALL), 0xFFFFFFF0u);
    poke16(r + SEQ_FRAME, u16(peek16(r + SEQ_FRAME) + 1));
    poke16(r + COPY_SPIN, u16(peek16(r + COPY_SPIN) + 0x400));
    poke16(r + COPY_SPIN_RATE, 0x0440);
    poke32(r + COPY_DROP, 0x01);
    poke32(r + COPY_FALL, 0xFFFFFFE0u);
    // The flag is set at the second of four visits: the other corners must still be visited, and
    // putting the motion state back must not clear it.
    if (copies.size() == 2) poke16(r + REC_FLAGS, kRelease);
  });
  const vec p{100000, -5000, 77};
  put(self + SEQ_POS, p);
  // Rows 1 and 2 of the matrix.
  put(self + SEQ_MATRIX, matrix{9, 9, 9, 16384, -3001, 5, 0, 16384, -77});
  poke16(self + SEQ_FRAME, 6);
  poke16(self + COPY_SPIN, 0x1000);
  poke16(self + COPY_SPIN_RATE, 0x0400);
  poke32(self + COPY_DROP, 0x11);
  poke32(self + COPY_FALL, 0xFFFFFFF0u);
  const u32 mults = kq_n_mults;
  ASSERT_TRUE(go(kTumblingB));
  // Three corners of three elements, each a 32-bit product by its factor.
  EXPECT_EQ(kq_n_mults - mults, 9u);
  // The shift rounds down, not toward zero: 49 * -3001 = -147049 gives -1149, and 7961 * -77 =
  // -612997 gives -38. The first elements come to 6272 and 7961.
  const vec a{(49 * 16384) >> 7, (49 * -3001) >> 7, (49 * 5) >> 7};
  const vec b{0, (7961 * 16384) >> 14, (7961 * -77) >> 14};
  ASSERT_EQ(copies.size(), 4u);
  EXPECT_EQ(copies[0].at, p);
  EXPECT_EQ(copies[1].at, (vec{p[0] + a[0], p[1] + a[1], p[2] + a[2]}));
  EXPECT_EQ(copies[2].at, (vec{p[0] + a[0] + b[0], p[1] + a[1] + b[1], p[2] + a[2] + b[2]}));
  // The way back subtracts the same shifted offset that was added, so no rounding remains and only
  // the row 2 offset is left.
  EXPECT_EQ(copies[3].at, (vec{p[0] + b[0], p[1] + b[1], p[2] + b[2]}));
  for (const auto& c : copies) {
    EXPECT_EQ(c.spin, 0x1000u);
    EXPECT_EQ(c.tilt, 6u);  // the frame counter
  }
  // The position returns to its start, but the motion fields keep what the last visit wrote. The
  // record thus advances by one frame, not four.
  EXPECT_EQ(get_vec(self + SEQ_POS), p);
  EXPECT_EQ(peek16(self + SEQ_FRAME), 7u);
  EXPECT_EQ(peek16(self + COPY_SPIN), 0x1400u);
  EXPECT_EQ(peek16(self + COPY_SPIN_RATE), 0x0440u);
  EXPECT_EQ(peek32(self + COPY_DROP), 1u);
  EXPECT_EQ(peek32(self + COPY_FALL), 0xFFFFFFE0u);
  EXPECT_EQ(peek16(self + REC_FLAGS), kRelease);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

}  // namespace
