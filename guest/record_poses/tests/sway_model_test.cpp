// The model drawn beside this cabinet's player: the side test, the sway step
// with its 24-bit differences and rounding, the local offset of each case,
// the carry into the pose and the draw call.
#include <gtest/gtest.h>

#include <cstring>

#include "guest/record_poses/tests/pose_test.h"

using namespace record_poses;

namespace {

struct sway {
  s32 last, pos, off, vel;
  s32 vel_out, off_out;
};

class SwayModelTest : public PoseTest {
 protected:
  static constexpr u32 kSp = kStackTop - 0x68;
  struct draw_call {
    u32 a[4];
    u32 angles[3];
  };
  std::vector<draw_call> draws;

  void SetUp() override {
    PoseTest::SetUp();
    draws.clear();
    stub_rotation();
    stub(kModelDraw, [this](u32) {
      draw_call c;
      for (int i = 0; i < 4; ++i) c.a[i] = g::r(g::A0 + i);
      for (u32 i = 0; i < 3; ++i) c.angles[i] = peek32(g::r(g::SP) + 16 + 4 * i);
      draws.push_back(c);
    });
    pokef(0x802C1360u, 2.0f);
    pokef(0x802C1364u, 4.0f);
    pokef(0x802C1368u, 0.5f);
    pokef(0x802C136Cu, 8.0f);
    pokef(0x802C1370u, 0.25f);
    pokef(0x802C1374u, -16.0f);
    pokef(0x802C1378u, 0.125f);
    pokef(kRec + 0x1C4, 1000.0f);
    pose(kRec, {0x1000, -0x2000, 0x3000}, {0x100, -0x200, 0x300});
    pose(kRec, {-0x4000, 0x5000, 0x6000}, {0x1400, -0x1500, 0x1600}, PR_TARGET_POS);
  }
  void axes(const sway& x, const sway& z) {
    poke32(kRec + 0x1CC, u32(x.last));
    poke32(kRec + PR_POS, u32(x.pos));
    poke32(kRec + 0x1D8, u32(x.off));
    poke32(kRec + 0x1E4, u32(x.vel));
    poke32(kRec + 0x1D4, u32(z.last));
    poke32(kRec + 8, u32(z.pos));
    poke32(kRec + 0x1E0, u32(z.off));
    poke32(kRec + 0x1EC, u32(z.vel));
  }
  void frames(s16 c, s16 n, s16 l) {
    poke16(kRec + PR_TRACK_POS, u16(c));
    poke16(kRec + PR_TRACK_LEN, u16(n));
    poke16(kRec + 0x1B2, u16(l));
  }
  bool run_on(u32 routine) {
    g::r(g::A0, kRec);
    return run(routine);
  }
};

}  // namespace

TEST_F(SwayModelTest, OtherCabinetsRecordIsLeftAlone) {
  for (u32 routine : {kSwayDrawRamp, kSwayDrawRise}) {
    SetUp();
    poke32(kLocalIndex, 1);
    poke32(kRec + PR_FLAGS, 0x7FFFFFFF);  // side 0: the other cabinet's
    frames(0, 20, 5);
    axes({0, 0x40, 0, 0, 0, 0}, {0, 0x40, 0, 0, 0, 0});
    std::vector<u8> before(kRecordSize);
    std::memcpy(before.data(), vdl_ram + (kRec & 0xFFFFFF), kRecordSize);
    g::r(g::S0, 0x1111);
    g::r(g::S1, 0x2222);
    g::r(g::A0, kRec);
    EXPECT_EQ(spent(routine), cost(17));
    EXPECT_EQ(std::memcmp(before.data(), vdl_ram + (kRec & 0xFFFFFF), kRecordSize), 0);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(g::r(g::S0), 0x1111u);
    EXPECT_EQ(g::r(g::S1), 0x2222u);
    EXPECT_EQ(peek32(kSp + 0x58), 0x1111u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(SwayModelTest, SwayStepRoundsTowardZeroAndWrapsAt24Bits) {
  const sway cases[] = {
      {0x7FFFC0, s32(0xFF800000u), 0, 0, 2, 2},  // across the 24-bit wrap: d = 64
      {0, -31, -33, -3, -2, -35},                // d / 32 = 0, off / 32 = -1, vel / 4 = 0
      {0, -32, 100, 9, 3, 103},                  // d / 32 = -1
      {0, 0x800000, 0, 0, -0x40000, -0x40000},   // a difference of 0x800000 counts negative
  };
  for (u32 routine : {kSwayDrawRamp, kSwayDrawRise}) {
    for (const sway& x : cases) {
      for (u16 pause : {u16(0), u16(1)}) {
        SetUp();
        poke16(kPause, pause);
        frames(5, 20, 5);
        const sway z = {x.last + 1, x.pos + 1, x.off, x.vel, x.vel_out, x.off_out};
        axes(x, z);
        ASSERT_TRUE(run_on(routine));
        EXPECT_EQ(s32(peek32(kRec + 0x1E4)), pause ? x.vel : x.vel_out) << x.pos << " " << pause;
        EXPECT_EQ(s32(peek32(kRec + 0x1D8)), pause ? x.off : x.off_out) << x.pos << " " << pause;
        EXPECT_EQ(s32(peek32(kRec + 0x1CC)), pause ? x.last : x.pos);
        EXPECT_EQ(s32(peek32(kRec + 0x1EC)), pause ? z.vel : z.vel_out);
        EXPECT_EQ(s32(peek32(kRec + 0x1E0)), pause ? z.off : z.off_out);
        EXPECT_EQ(s32(peek32(kRec + 0x1D4)), pause ? z.last : z.pos);
        ASSERT_EQ(draws.size(), 1u) << "drawn also while paused";
        TearDown();
      }
    }
  }
}

TEST_F(SwayModelTest, RampCasesPlaceTheModel) {
  struct row {
    const char* what;
    s16 c, n, l;
    bool end_pose;  // the start case carries into the end pose
    s32 y, z;
    float s;
    s32 own;
    std::array<s32, 3> p;  // the offset (0, y, z) carried by kM x s onto the pose
  };
  // bob 1000: end case / 2, start case / 4, steady case / 8. The carried
  // point in single precision, e.g. "start": x = ((0 x 8192 + -12538 x 1250)
  // + -1638 x -1450) + -16384 = (-15672500 + 2375100) - 16384 = -13313784.
  const row rows[] = {
      {"start, first frame", 0, 20, 5, true, -0x3000 - 250, 0, 0.5f, 245, {-15688884, -94014520, 25727476}},
      {"start", 2, 20, 5, true, -0x3000 - 250, -8192 / 5, 0.5f, 245, {-13313784, -98191424, 14261476}},
      {"steady", 5, 20, 5, false, -0x3000 - 125, -0x1000, 0.25f, 199, {-4788493, -51779344, -1612579}},
      {"n = L is steady", 14, 20, 5, false, -0x3000 - 125, -0x1000, 0.25f, 199, {-4788493, -51779344, -1612579}},
      {"end, first frame", 15, 20, 5, false, -0x3000 - 500, -0x1000, 0.25f, 242, {-5022868, -53185592, -1228204}},
      {"end, last frame", 19, 20, 5, false, -0x1800 - 500, -0x1000, 0.25f, 242, {-1182868, -30145592, -7525804}},
      {"short count: end before steady",
       3,
       8,
       5,
       false,
       -0x3000 - 500,
       -0x1000,
       0.25f,
       242,
       {-5022868, -53185592, -1228204}},
      {"short count: start", 2, 8, 5, true, -0x3000 - 250, -8192 / 5, 0.5f, 245, {-13313784, -98191424, 14261476}},
  };
  for (const row& r : rows) {
    SetUp();
    frames(r.c, r.n, r.l);
    axes({0, 0x20, 0x40, 0, 0, 0}, {0, 0x60, 0x80, 0, 0, 0});  // the sway moves both offsets by -1
    g::r(g::A0, kRec);
    EXPECT_EQ(spent(kSwayDrawRamp), cost(r.own, 2)) << r.what;
    EXPECT_EQ(s32(peek32(kSp + 0x24)), r.y) << r.what;
    EXPECT_EQ(s32(peek32(kSp + 0x28)), r.z) << r.what;
    const auto rot = calls_of(kAngleMatrix);
    ASSERT_EQ(rot.size(), 1u);
    EXPECT_EQ(rot[0].a[0], r.end_pose ? 0x1400u : 0x100u) << r.what;
    EXPECT_EQ(rot[0].a[1], r.end_pose ? 0xFFFFEB00u : 0xFFFFFE00u) << r.what;
    EXPECT_EQ(rot[0].a[3], kSp + 0x40);
    const std::array<s32, 3>& p = r.p;
    EXPECT_EQ(words(kSp + 0x30), p) << r.what;
    ASSERT_EQ(draws.size(), 1u);
    const draw_call& d = draws[0];
    EXPECT_EQ(d.a[0], 0x0A4Fu);
    EXPECT_EQ(s32(d.a[1]), 0x3F + p[0]) << r.what;
    EXPECT_EQ(s32(d.a[2]), 0x5000 - 0x3000);
    EXPECT_EQ(s32(d.a[3]), 0x7F + p[2]) << r.what;
    EXPECT_EQ(d.angles[0], 0x1400u);
    EXPECT_EQ(d.angles[1], 0xFFFFEB00u);
    EXPECT_EQ(d.angles[2], 0x1600u);
    TearDown();
  }
}

TEST_F(SwayModelTest, EndCaseWithOneFrameDividesByZero) {
  frames(19, 20, 1);
  expect_reports(1, 2);  // the division's two reports and the program's break 7
  const u32 traps = kq_n_traps;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(run_on(kSwayDrawRamp));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(kq_n_traps, traps + 1);
  EXPECT_NE(err.find("0x00001C00"), std::string::npos) << err;
  EXPECT_EQ(s32(peek32(kSp + 0x24)), -0x3000 - 500);  // the quotient is 0
}

TEST_F(SwayModelTest, RiseGoesFromHalfToFullDepth) {
  struct row {
    s16 c, n;
    s32 y;
    s32 own;
    std::array<s32, 3> p;  // (0, y, -0x1000) carried by kM x 0.125 onto (0x1000, -0x2000, 0x3000)
  };
  // bob 1000 / -16 = -62.5: Y = trunc(q - 0x3000 + 62.5). Own: the range's
  // 215 words less what the path leaves out (the divisor's floor 1, the test
  // of a -1 divisor 4, the six raises of negative dividends, none here),
  // with the divide's 35 cycles: 239, and 240 where the floor is taken.
  const row rows[] = {
      {0, 11, -0x1800 + 63, 239, {-411416, -14021267, -4039199}},
      {10, 11, -0x3000 + 63, 239, {-2331416, -25541268, -890399}},
      {5, 11, -0x2400 + 63, 239, {-1371416, -19781268, -2464799}},
      {0, 1, -0x1800 + 63, 240, {-411416, -14021267, -4039199}},  // one frame: the divisor becomes 1
  };
  for (const row& r : rows) {
    SetUp();
    frames(r.c, r.n, 99);
    g::r(g::A0, kRec);
    EXPECT_EQ(spent(kSwayDrawRise), cost(r.own, 2)) << r.c << " " << r.n;
    EXPECT_EQ(s32(peek32(kSp + 0x24)), r.y) << r.c << " " << r.n;
    EXPECT_EQ(s32(peek32(kSp + 0x28)), -0x1000);
    const auto rot = calls_of(kAngleMatrix);
    ASSERT_EQ(rot.size(), 1u);
    EXPECT_EQ(rot[0].a[0], 0x100u);
    const std::array<s32, 3>& p = r.p;
    EXPECT_EQ(words(kSp + 0x30), p);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(s32(draws[0].a[1]), 0x80 + p[0]);  // the sway of this frame: 0x1000 / 32
    EXPECT_EQ(s32(draws[0].a[3]), 0x180 + p[2]);
    TearDown();
  }
}
