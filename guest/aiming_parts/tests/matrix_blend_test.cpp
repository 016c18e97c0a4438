// The matrix blend toward two targets: the weight's clamp and complement,
// the new orthogonal rows, the two zero-length exits (before anything is
// written, and after row 1), and the output over the source itself.
#include "guest/aiming_parts/tests/aim_test.h"

using namespace aim_test;

namespace {

constexpr u32 kRoutine = 0x80053DE4u;
constexpr u32 kSrc = 0x80500000u, kOut = 0x80500040u, kP = 0x80500080u, kQ = 0x80500090u;

class MatrixBlendTest : public AimTest {
 protected:
  void SetUp() override {
    AimTest::SetUp();
    pokef(0x802C044Cu, 1.0f);  // weight maximum
    pokef(0x802C0450u, 2.0f);  // the whole after a clamp
    pokef(0x802C0454u, 16384.0f);
    pokef(0x802C0458u, 16384.0f);
    fill(kSrc, 0x100, 0xCC);
  }
  // Runs the blend; v0.
  u32 blend(u32 src, float t, u32 out) {
    g::r(g::A0, src);
    g::r(g::A1, kP);
    g::r(g::A2, kQ);
    g::r(g::A3, fbits(t));
    poke32(kStackTop + 16, out);
    EXPECT_TRUE(run(kRoutine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::A1), kP);
    EXPECT_EQ(g::r(g::A2), kQ);
    return g::r(g::V0);
  }
};

TEST_F(MatrixBlendTest, WeightClampAndNewRows) {
  struct blend_case {
    float t;
    mat9 want;
  };
  const blend_case cases[] = {
      // Below 0: w = 0, complement 2 - 0: row 1 stays along y.
      {-0.5f, kIdentity},
      // 0 is not clamped: complement 1 - 0.
      {0.0f, kIdentity},
      // The maximum itself is not clamped: complement 1 - 1, row 1 along the target.
      {1.0f, {0, -0x4000, 0, 0x4000, 0, 0, 0, 0, 0x4000}},
      // Above: w = 1 and complement 2 - 1, row 1 halfway.
      {1.5f, {11585, -11585, 0, 11585, 11585, 0, 0, 0, 16383}},
  };
  for (const blend_case& c : cases) {
    SetUp();
    set_mat(kSrc, {0x1234, -0x777, 0x0555, 0, 0x4000, 0, 0, 0, 0x4000});  // row 0 does not count
    set_vec(kP, {16384.0f, 0.0f, 0.0f});
    set_vec(kQ, {0.0f, 0.0f, 16384.0f});
    EXPECT_EQ(blend(kSrc, c.t, kOut), 1u) << c.t;
    EXPECT_EQ(get_mat(kOut), c.want) << c.t;
  }
}

// The blended row 2 stays unnormalised in the frame (sp+12..20, below the
// caller's sp after the return): with source row 2 along x and the second
// target along z it reads (16384 m, 0, 16384 w), so the weight and its
// complement show one by one (max 1, whole after a clamp 2).
TEST_F(MatrixBlendTest, ComplementShowsInTheBlendedRowTwo) {
  struct complement_case {
    float t;
    float v0, v2;  // 16384 m, 16384 w
  };
  const complement_case cases[] = {
      {-0.5f, 32768.0f, 0.0f},     // clamped at 0: m = 2 - 0
      {-0.0f, 16384.0f, 0.0f},     // -0 is not below 0: m = 1 - (-0)
      {0.25f, 12288.0f, 4096.0f},  // unclamped: m = 1 - 0.25, not 2 - 0.25
      {1.0f, 0.0f, 16384.0f},      // the maximum is not clamped: m = 1 - 1
      {1.5f, 16384.0f, 16384.0f},  // clamped at 1: m = 2 - 1, not 1 - 1
  };
  const u32 v = kStackTop - 24 + 12;
  for (const complement_case& c : cases) {
    SetUp();
    set_mat(kSrc, {0x1234, -0x777, 0x0555, 0, 0x4000, 0, 0x4000, 0, 0});
    set_vec(kP, {0.0f, 16384.0f, 0.0f});
    set_vec(kQ, {0.0f, 0.0f, 16384.0f});
    EXPECT_EQ(blend(kSrc, c.t, kOut), 1u) << c.t;
    EXPECT_EQ(peek32(v), fbits(c.v0)) << c.t;
    EXPECT_EQ(peek32(v + 4), 0u) << c.t;
    EXPECT_EQ(peek32(v + 8), fbits(c.v2)) << c.t;
    EXPECT_EQ(get_mat(kOut)[4], 0x4000) << c.t;  // row 1 along y in every case
  }
}

TEST_F(MatrixBlendTest, ZeroLengthsStopTheBlend) {
  // Row 1 without length: nothing is written.
  set_mat(kSrc, {0, 0, 0, 0, 0, 0, 0, 0, 0x4000});
  set_vec(kP, {0.0f, 0.0f, 0.0f});
  set_vec(kQ, {0.0f, 0.0f, 16384.0f});
  fill(kOut, 18, 0x5A);
  EXPECT_EQ(blend(kSrc, 0.5f, kOut), 0u);
  for (u32 k = 0; k < 18; ++k) EXPECT_EQ(peek8(kOut + k), 0x5Au);

  // Row 2 along the new row 1: row 1 is written, rows 0 and 2 are not.
  set_mat(kSrc, {0, 0, 0, 0, 0x4000, 0, 0, 0x4000, 0});
  set_vec(kP, {0.0f, 16384.0f, 0.0f});
  set_vec(kQ, {0.0f, 16384.0f, 0.0f});
  EXPECT_EQ(blend(kSrc, 0.5f, kOut), 0u);
  EXPECT_EQ(get_mat(kOut), (mat9{0x5A5A, 0x5A5A, 0x5A5A, 0, 0x4000, 0, 0x5A5A, 0x5A5A, 0x5A5A}));
}

TEST_F(MatrixBlendTest, OutputOverTheSource) {
  set_mat(kSrc, {0x1111, 0x2222, 0x3333, 0, 0x4000, 0, 0, 0, 0x4000});
  set_vec(kP, {0.0f, 16384.0f, 0.0f});
  set_vec(kQ, {0.0f, 0.0f, 16384.0f});
  EXPECT_EQ(blend(kSrc, 0.25f, kSrc), 1u);
  EXPECT_EQ(get_mat(kSrc), kIdentity);
}

// Every term of the blend: a source with no 0, 1 or symmetric pair, targets
// off every axis, a maximum, a whole and two row lengths none 1 or a power
// of two and different from each other, the weight inside and above its
// maximum.
TEST_F(MatrixBlendTest, FullRowsThroughConstantsOfTheirOwn) {
  const float kMax = 0.8125f, kWholeAfter = 1.875f, kLen1 = 15011.0f, kLen0 = 13009.0f;
  const std::array<float, 3> p = {3001.0f, -12007.0f, 5003.0f}, q = {-7001.0f, 2011.0f, 11003.0f};
  for (float t : {0.5f, 0.9f}) {
    SetUp();
    pokef(0x802C044Cu, kMax);
    pokef(0x802C0450u, kWholeAfter);
    pokef(0x802C0454u, kLen1);
    pokef(0x802C0458u, kLen0);
    fixture::put(kSrc, fixture::kFrameA);
    set_vec(kP, p);
    set_vec(kQ, q);
    EXPECT_EQ(blend(kSrc, t, kOut), 1u) << t;
    const float w = t > kMax ? kMax : t;
    const float m = (t > kMax ? kWholeAfter : kMax) - w;
    const auto& s = fixture::kFrameA;
    float u[3], v[3];
    for (int k = 0; k < 3; ++k) {
      const float a = m * float(s[size_t(3 + k)]);
      u[k] = a + w * p[size_t(k)];
      const float b = m * float(s[size_t(6 + k)]);
      v[k] = b + w * q[size_t(k)];
    }
    mat9 want{};
    const float g1 = kLen1 / std::sqrt((u[0] * u[0] + u[1] * u[1]) + u[2] * u[2]);
    for (int k = 0; k < 3; ++k) want[size_t(3 + k)] = s16(s32(u[k] * g1));
    const float n[3] = {float(want[3]), float(want[4]), float(want[5])};
    const float c[3] = {n[1] * v[2] - v[1] * n[2], n[2] * v[0] - v[2] * n[0], n[0] * v[1] - v[0] * n[1]};
    const float g0 = kLen0 / std::sqrt((c[0] * c[0] + c[1] * c[1]) + c[2] * c[2]);
    for (int k = 0; k < 3; ++k) want[size_t(k)] = s16(s32(c[k] * g0));
    const s32 r0[3] = {want[0], want[1], want[2]}, r1[3] = {want[3], want[4], want[5]};
    want[6] = s16((r0[1] * r1[2] - r1[1] * r0[2]) >> 14);
    want[7] = s16((r0[2] * r1[0] - r1[2] * r0[0]) >> 14);
    want[8] = s16((r0[0] * r1[1] - r1[0] * r0[1]) >> 14);
    EXPECT_EQ(get_mat(kOut), want) << t;
  }
}

}  // namespace
