// The track-driven model object: the guard, the frame counter under the
// play-control bits, the wrap with and without reload, the move in the
// object's own axes through single precision, the draw, the angles read back
// from the matrix, the viewpoint aim and the read-outs.
#include <cmath>

#include "guest/testing/fixture_values.h"
#include "guest/view_tools/tests/tool_test.h"

using namespace view_tools;

namespace {

constexpr u32 kRec = 0x802F4DB0u + 696 * 3;
constexpr u32 kBankAddr = 0x80600000u;
constexpr float kPi = 3.14159274f;

// Record fields.
constexpr u32 kPos = kRec + 204, kAng = kRec + 254, kCounter = kRec + 286, kFrames = kRec + 288;
constexpr u32 kM = kRec + 584, kModel = kRec + 640, kState = kRec + 644;

// The rotation matrix the game builds from three 16-bit angles.
void angle_matrix(s32 a, s32 b, s32 c, s16 m[9]) {
  const double ra = a * M_PI / 32768, rb = b * M_PI / 32768, rc = c * M_PI / 32768;
  const double sa = std::sin(ra), ca = std::cos(ra), sb = std::sin(rb), cb = std::cos(rb), sc = std::sin(rc),
               cc = std::cos(rc);
  const double v[9] = {cb * cc - sa * sb * sc, sa * sb * cc + cb * sc,  -ca * sb, -ca * sc, ca * cc, sa,
                       sa * cb * sc + sb * cc, -sa * cb * cc + sb * sc, ca * cb};
  for (int i = 0; i < 9; ++i) m[i] = s16(std::trunc(v[i] * 16384.0));
}

u16 angle_of(float y, float x) {
  float a = std::atan2(y, x) * 32768.0f;
  a = a / kPi;
  return u16(s32(a));
}

class TrackObjectTest : public ViewToolTest {
 protected:
  s16 frames = 100;
  s32 move[3] = {0, 0, 0};
  s16 turn[3] = {0, 0, 0};

  void SetUp() override {
    ViewToolTest::SetUp();
    frames = 100;
    for (int i = 0; i < 3; ++i) move[i] = 0, turn[i] = 0;
    record(kRotationSelect);
    record(kTrackOpen, [this] {
      poke16(g::r(g::A2), 1);
      poke16(g::r(g::A2) + 2, u16(frames));
      poke16(g::r(g::A3), u16(frames));
    });
    record(kFloatRotation, [this] {
      s16 m[9];
      angle_matrix(g::rs(g::A0), g::rs(g::A1), g::rs(g::A2), m);
      for (u32 i = 0; i < 9; ++i) poke16(g::r(g::A3) + 2 * i, u16(m[i]));
      g::r(g::V0, g::r(g::A3));
    });
    record(kTrackEval, [this] {
      for (u32 i = 0; i < 3; ++i) poke32(g::r(g::A2) + 4 * i, u32(move[i]));
      for (u32 i = 0; i < 3; ++i) poke16(g::r(g::A3) + 2 * i, u16(turn[i]));
    });
    record(kMatrixProduct, [this] {
      const u32 a0 = g::r(g::A0), a1 = g::r(g::A1), a2 = g::r(g::A2);
      for (u32 i = 0; i < 3; ++i)
        for (u32 j = 0; j < 3; ++j) {
          s32 sum = 0;
          for (u32 k = 0; k < 3; ++k) sum += s16(peek16(a1 + 2 * (3 * i + k))) * s16(peek16(a0 + 2 * (3 * k + j)));
          poke16(a2 + 2 * (3 * i + j), u16(sum >> 14));
        }
      g::r(g::V0, a2);
    });
    record(kModelPacket);
    record(kArctan, [] { g::f(0, g::fs::of_bits(f32_bits(std::atan2(g::f(12).host(), g::f(14).host())))); });
    record(kPositionReadout);
    record(kPrintDec);

    poke32(kRec + 636, kBankAddr);
    poke16(kRec + 648, 3);
    poke16(kModel, 200);
    for (u32 i = 0; i < 3; ++i) poke32(kPos + 4 * i, 1000 * (i + 1));
    poke16(kCounter, 5);
    poke16(kFrames, u16(frames));
    set_matrix({16384, 0, 0, 0, 16384, 0, 0, 0, 16384});
    poke16(kM + 18, 0x5555);
    poke32(kToolPage, 0);
    for (u32 i = 0; i < 3; ++i) {
      poke32(kPointP + 4 * i, 0x00010000u * (i + 1));
      poke16(kPointAngles + 2 * i, 0);
    }
  }
  void set_matrix(std::initializer_list<s32> m) {
    u32 i = 0;
    for (s32 v : m) poke16(kM + 2 * i++, u16(v));
  }
  std::vector<s32> matrix() {
    std::vector<s32> v;
    for (u32 i = 0; i < 9; ++i) v.push_back(s16(peek16(kM + 2 * i)));
    return v;
  }
  bool frame(u32 control) {
    log.clear();
    poke32(kPlayControl, control);
    g::r(g::A0, kRec);
    return run(kTrackObject);
  }
  s16 counter() { return s16(peek16(kCounter)); }
  int count(u32 addr) const { return int(calls_of(addr).size()); }
};

}  // namespace

TEST_F(TrackObjectTest, ARecordBeingReleasedIsLeftAlone) {
  poke16(kRec + 8, 0x8000);
  fill(kRec + 12, 696 - 12, 0x3C);
  poke32(kLastFrame, 7);
  ASSERT_TRUE(frame(0x107));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(peek32(kPlayControl), 0x107u);
  EXPECT_EQ(peek32(kLastFrame), 7u);
  for (u32 i = 12; i < 696; ++i) ASSERT_EQ(peek8(kRec + i), 0x3C) << i;
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(TrackObjectTest, TheCounterRunsToTheLastFrameAndWraps) {
  poke16(kCounter, 98);
  ASSERT_TRUE(frame(0));
  EXPECT_EQ(counter(), 99);
  EXPECT_EQ(peek32(kLastFrame), 1u);
  EXPECT_EQ(peek16(kState), 2);
  EXPECT_EQ(count(kTrackOpen), 0);
  EXPECT_EQ(calls_of(kTrackEval).at(0).a0, 99u);
  ASSERT_EQ(log.at(0).addr, kRotationSelect);
  EXPECT_EQ(log[0].a[0], 2u);

  // The wrap without a reload: the counter to 1, the matrix rebuilt from the
  // angles read back on the frame before.
  poke16(kAng, 0x0400);
  poke32(kSelectedSlot, 2);
  poke16(kSlotTableC + 4, 3);
  poke32(kRepeatCountdown, 1);
  poke32(kSlotReload, 1);
  ASSERT_TRUE(frame(0));
  EXPECT_EQ(counter(), 1);
  EXPECT_EQ(peek32(kLastFrame), 0u);
  EXPECT_EQ(peek16(kState), 1);
  const auto open = calls_of(kTrackOpen);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0], (call5{kTrackOpen, kBankAddr, 3, kRec + 368, kRec + 288, open[0].a4}));
  const auto built = calls_of(kFloatRotation);
  EXPECT_EQ(built.at(0), (call5{kFloatRotation, 0x0400, 0, 0, kM, built[0].a4}));
  EXPECT_EQ(calls_of(kTrackEval).at(0).a0, 1u);
  EXPECT_EQ(s32(peek32(kPos)), 1000);  // no reload

  // The wrap with a reload: the countdown equals the slot's repeat count and
  // its reload is enabled.
  poke16(kCounter, 99);
  poke32(kRepeatCountdown, 3);
  ASSERT_TRUE(frame(0));
  EXPECT_EQ(counter(), 0);
  EXPECT_EQ(calls_of(kTrackEval).at(0).a0, 0u);
  EXPECT_EQ(peek32(kPos), 0x00010000u);
  EXPECT_EQ(peek32(kPos + 8), 0x00030000u);
  // The same with the reload disabled.
  poke16(kCounter, 99);
  poke32(kSlotReload, 0);
  ASSERT_TRUE(frame(0));
  EXPECT_EQ(counter(), 1);
}

TEST_F(TrackObjectTest, RestartReloadsEveryFrameWithoutEvaluating) {
  for (u32 i = 0; i < 3; ++i) poke16(kPointAngles + 2 * i, u16(0x0800 * (i + 1)));
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(frame(1));
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(s16(peek16(kFrames)), 100);
    EXPECT_EQ(peek16(kState), 1);
    EXPECT_EQ(peek32(kLastFrame), 0u);
    EXPECT_EQ(count(kTrackEval), 0);
    EXPECT_EQ(peek32(kPos + 4), 0x00020000u);
    s16 m[9];
    angle_matrix(0x0800, 0x1000, 0x1800, m);
    EXPECT_EQ(matrix(), std::vector<s32>(m, m + 9));
    // The angles come back from the matrix, b differing since a and c are
    // both non-zero.
    EXPECT_NEAR(peek16(kAng), 0x0800, 3);
    EXPECT_NEAR(peek16(kAng + 4), 0x1800, 3);
    EXPECT_NE(peek16(kAng + 2), 0);
  }
  // With the single step the restart frame evaluates frame 0.
  ASSERT_TRUE(frame(5));
  EXPECT_EQ(calls_of(kTrackEval).at(0).a0, 0u);
  EXPECT_EQ(peek32(kPlayControl), 1u);
}

TEST_F(TrackObjectTest, HoldAndSingleStep) {
  turn[0] = 0x100;
  ASSERT_TRUE(frame(2));
  EXPECT_EQ(counter(), 5);
  EXPECT_EQ(count(kTrackEval), 0);
  const call5 t = calls_of(kFloatRotation).at(0);
  EXPECT_EQ((std::vector<u32>{t.a0, t.a1, t.a2}), (std::vector<u32>{0, 0, 0}));
  EXPECT_TRUE(t.a3 > kStackTop - 256 && t.a3 < kStackTop);  // a temporary of the frame
  EXPECT_EQ(matrix(), (std::vector<s32>{16384, 0, 0, 0, 16384, 0, 0, 0, 16384}));
  ASSERT_TRUE(frame(6));
  EXPECT_EQ(counter(), 6);
  EXPECT_EQ(count(kTrackEval), 1);
  EXPECT_EQ(peek32(kPlayControl), 2u);
  // Two leaders in one pass: the second sees the cleared step bit and holds.
  const u32 second = kRec + 696;
  for (u32 i = 0; i < 696; ++i) poke8(second + i, peek8(kRec + i));
  poke32(kPlayControl, 6);
  g::r(g::A0, kRec);
  ASSERT_TRUE(run(kTrackObject));
  g::r(g::A0, second);
  ASSERT_TRUE(run(kTrackObject));
  EXPECT_EQ(counter(), 7);
  EXPECT_EQ(s16(peek16(second + 286)), 6);
}

TEST_F(TrackObjectTest, TheMoveRunsAlongTheObjectsAxesThroughSingles) {
  s16 m[9];
  angle_matrix(0x0800, 0x1000, 0x1800, m);
  for (u32 i = 0; i < 9; ++i) poke16(kM + 2 * i, u16(m[i]));
  move[0] = 100, move[1] = -200, move[2] = 300;
  poke32(kPos, u32(-5000));
  poke32(kPos + 4, 16777217);
  poke32(kPos + 8, 7);
  const s32 pos[3] = {-5000, 16777217, 7};
  ASSERT_TRUE(frame(0));
  const float k = 1.0f / 16384.0f;
  for (u32 j = 0; j < 3; ++j) {
    float v = float(move[0]) * (float(m[j]) * k);
    v = v + float(move[1]) * (float(m[3 + j]) * k);
    v = v + float(move[2]) * (float(m[6 + j]) * k);
    v = v + float(pos[j]);
    EXPECT_EQ(s32(peek32(kPos + 4 * j)), s32(v)) << j;
  }
  EXPECT_EQ(matrix(), std::vector<s32>(m, m + 9));  // times a zero turn
  // The turn is applied about the object's own axes: T x M.
  const auto product = calls_of(kMatrixProduct);
  ASSERT_EQ(product.size(), 1u);
  EXPECT_EQ(product[0].a0, kM);
  EXPECT_EQ(product[0].a1, calls_of(kFloatRotation).back().a3);
  // The drawn packet carries the moved position and the new matrix.
  EXPECT_EQ(calls_of(kModelPacket).at(0).a0, 200u);
  EXPECT_EQ(calls_of(kModelPacket).at(0).a1, kPos);
  EXPECT_EQ(calls_of(kModelPacket).at(0).a2, kM);
}

TEST_F(TrackObjectTest, OnlyModelsFrom128AreDrawn) {
  struct Case {
    u16 model;
    int drawn;
  } cases[] = {{127, 0}, {0xFFFF, 0}, {128, 1}, {0x7FFF, 1}};
  for (const auto& c : cases) {
    poke16(kModel, c.model);
    ASSERT_TRUE(frame(0));
    EXPECT_EQ(count(kModelPacket), c.drawn) << c.model;
  }
}

TEST_F(TrackObjectTest, TheAnglesComeBackFromTheMatrix) {
  struct Case {
    std::vector<s32> m;
    u16 a, b, c;
  } cases[] = {
      {{16384, 0, 0, 0, 16384, 0, 0, 0, 16384}, 0, 0, 0},                        // case B
      {{16384, 0, 0, 0, 0, -16384, 0, 16384, 0}, 0xC000, 0, 0},                  // case A, m5 < 0
      {{0, 16384, 0, 0, 0, 16384, 16384, 0, 0}, 0x4000, 0, angle_of(16384, 0)},  // case A, m5 >= 0
      {{0, 0, -16384, 0, 16384, 0, 16384, 0, 0}, 0, angle_of(16384, 0), 0},      // case B, b = 90 degrees
  };
  for (const auto& c : cases) {
    set_matrix({c.m[0], c.m[1], c.m[2], c.m[3], c.m[4], c.m[5], c.m[6], c.m[7], c.m[8]});
    poke16(kAng + 2, 0x7777);
    ASSERT_TRUE(frame(2));
    EXPECT_EQ(peek16(kAng), c.a) << c.m[4];
    EXPECT_EQ(peek16(kAng + 2), c.b) << c.m[4];
    EXPECT_EQ(peek16(kAng + 4), c.c) << c.m[4];
  }
  EXPECT_EQ(angle_of(1.0f, 0.0f), 0x4000);
  EXPECT_EQ(angle_of(-1.0f, 0.0f), 0xC000);

  // Case C: a matrix with a = 0 gives back b and c; the atan2 calls take
  // (-m3, m4), (m5, h) and then (-q, p).
  s16 m[9];
  angle_matrix(0, 0x1000, 0x2000, m);
  set_matrix({m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]});
  ASSERT_TRUE(frame(2));
  const auto at = calls_of(kArctan);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(peek16(kAng + 4), 0x2000, 3);
  EXPECT_NEAR(peek16(kAng + 2), 0x1000, 3);
  EXPECT_LE(std::min<int>(peek16(kAng), 0x10000 - peek16(kAng)), 3);
  std::vector<u32> f12;
  for (const auto& c : log)
    if (c.addr == kArctan) f12.push_back(c.f12);
  EXPECT_EQ(f12[0], f32_bits(-float(m[3])));
}

TEST_F(TrackObjectTest, TheViewpointAimsAtTheObject) {
  poke32(kPos, 1000);
  poke32(kPos + 4, 500);
  poke32(kPos + 8, 2000);
  poke32(kToolViewOrigin, 4000);
  poke32(kToolViewOrigin + 4, u32(-1500));
  poke32(kToolViewOrigin + 8, u32(-2000));
  poke16(kToolViewAngles + 4, 0x1234);
  ASSERT_TRUE(frame(0x102));
  const float dx = float(1000 - 4000), dz = float(2000 - (-2000));
  const float g = std::sqrt(dx * dx + dz * dz);
  EXPECT_EQ(peek16(kToolViewAngles + 2), angle_of(float(4000 - 1000), float(-2000 - 2000)));
  EXPECT_EQ(peek16(kToolViewAngles), angle_of(float(500 - (-1500)), g));
  EXPECT_EQ(peek16(kToolViewAngles + 4), 0x1234);
  // Without bit 8 the viewpoint stays.
  poke16(kToolViewAngles, 0x1111);
  ASSERT_TRUE(frame(2));
  EXPECT_EQ(peek16(kToolViewAngles), 0x1111);
}

TEST_F(TrackObjectTest, TheReadoutFromToolPage4AndTheCounterAlways) {
  for (u32 page : {3u, 4u, 0xFFFFFFFFu}) {
    poke32(kToolPage, page);
    poke16(kCounter, 0xFFF0);
    ASSERT_TRUE(frame(2 | 0x10 | 0x4));
    const auto rows = seen();
    std::vector<std::vector<u32>> tail(rows.end() - (page >= 4 ? 2 : 1), rows.end());
    std::vector<std::vector<u32>> want;
    if (page >= 4) want.push_back({kPositionReadout, 30, 1, kPos, kAng, 1});
    want.push_back({kPrintDec, 35, 28, 0xFFFFFFF1u, 4, 0xE000});
    EXPECT_EQ(tail, want) << page;
    EXPECT_EQ(peek32(kPlayControl), 0x12u);
  }
}

// The wrap's restart test is below -100: a counter of -101 reloads and
// restarts at 0, one of -100 takes the slot's repeat test (here no reload:
// counter 1, the position kept). Held, the counter does not step first.
TEST_F(TrackObjectTest, TheRestartBoundOfTheWrapIsBelowMinus100) {
  struct Case {
    s16 before, after;
    bool reload;
  } cases[] = {{-101, 0, true}, {-100, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    SetUp();
    poke16(kCounter, u16(c.before));
    poke16(kFrames, u16(-512));
    poke32(kSlotReload, 0);
    ASSERT_TRUE(frame(2));
    ASSERT_EQ(count(kTrackOpen), 1);
    EXPECT_EQ(counter(), c.after);
    EXPECT_EQ(peek32(kPos), c.reload ? 0x00010000u : 1000u);
    EXPECT_EQ(peek32(kPos + 8), c.reload ? 0x00030000u : 3000u);
    TearDown();
  }
  SetUp();
}

// Case C with every element non-zero (m5 too, so the first two components
// of w count): the angle about y worked out by the steps of the read-back in
// their order, in single precision.
TEST_F(TrackObjectTest, TheAngleAboutYFromAMatrixWithEveryTerm) {
  const fixture::q14_matrix& a = fixture::kFrameA;
  set_matrix({a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]});
  ASSERT_TRUE(frame(2));  // hold: M times the zero turn stays M
  ASSERT_EQ(matrix(), std::vector<s32>(a.begin(), a.end()));
  const s32 m0 = a[0], m1 = a[1], m2 = a[2], m3 = a[3], m4 = a[4], m5 = a[5];
  const float u0 = float(m4), u1 = float(-m3);
  const float w0 = float(m3 * m5), w1 = float((-m5) * m4), w2 = float(m4 * m4 + m3 * m3);
  float p = u0 * float(m0);
  p = p + u1 * float(m1);
  p = p + float(m2) * 0.0f;
  float q = w0 * float(m0);
  q = q + w1 * float(m1);
  q = q + w2 * float(m2);
  float nu = u0 * u0;
  nu = nu + u1 * u1;
  p = p / std::sqrt(nu + 0.0f);
  float nw = w0 * w0;
  nw = nw + w1 * w1;
  nw = nw + w2 * w2;
  q = q / std::sqrt(nw);
  const float h = std::sqrt(float(m3) * float(m3) + float(m4) * float(m4));
  EXPECT_EQ(peek16(kAng + 4), angle_of(-float(m3), float(m4)));
  EXPECT_EQ(peek16(kAng), angle_of(float(m5), h));
  EXPECT_EQ(peek16(kAng + 2), angle_of(-q, p));
}
