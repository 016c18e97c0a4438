// The model ray test: the model number check, the three face lists and their
// transforms (integer path through the matrix routines, float path for wide
// vectors, edge 2 of the parallelograms always floating), the inside tests of
// the inline phases, the strict nearest rule across phases, the five-vector
// phase's face test and the finish's distance and cap.
#include <gtest/gtest.h>

#include <cmath>

#include "guest/model_ray_tests/model_ray_tests.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

using namespace model_ray_tests;

namespace {

constexpr u32 kMat = 0x80200000u, kTrans = 0x80200020u, kOrigin = 0x80200040u, kDir = 0x80200050u,
              kResult = 0x80200060u;
constexpr u32 kListA = 0x80210000u, kListB = 0x80211000u, kListC = 0x80212000u, kEmpty = 0x80213000u;
constexpr s32 kModel = 200;
const u32 kEntry = kPartPointTable + 12 * (kModel - 128);

struct transform_call {
  u32 site;
  s32 v[3];
};

class ModelRayTest : public GuestRoutineTest {
 protected:
  std::vector<transform_call> transforms;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    transforms.clear();
    // The matrix routines by their contract: row vector times Q14 matrix.
    auto product = [this](u32 m, u32 v, u32 t, u32 out) {
      transforms.push_back({g::r(g::RA) - 8, {g::rds32(v), g::rds32(v + 4), g::rds32(v + 8)}});
      for (u32 c = 0; c < 3; ++c) {
        u32 s = 0;
        for (u32 i = 0; i < 3; ++i) s += g::rd32(v + 4 * i) * u32(s32(g::rds16(m + 2 * (3 * i + c))));
        g::wr32(out + 4 * c, u32(s32(s) >> 14) + (t ? g::rd32(t + 4 * c) : 0));
      }
    };
    stub(kPointTransform, [product](u32) { product(g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)); });
    stub(kRowTimes, [product](u32) { product(g::r(g::A0), g::r(g::A1), 0, g::r(g::A2)); });
    for (u32 i = 0; i < 9; ++i) poke16(kMat + 2 * i, i % 4 == 0 ? 16384 : 0);
    set3(kTrans, 1000, 2000, 3000);
    set3(kOrigin, 1020, 2030, 3050);
    pokef(kDir, 0);
    pokef(kDir + 4, 0);
    pokef(kDir + 8, -1);
    fill(kResult, 16, 0xEE);
    pokef(kInitialLimit, 1e30f);
    for (u32 s : {kTriangleScale, kParallelogramScale, kFiveVectorScale}) pokef(s, 1.0f / 16384);
    for (const face_consts& k : {kTrianglePhase, kParallelogramPhase}) {
      pokef(k.lower, -0.001f);
      pokef(k.upper, 0.001f);
      pokef(k.addend, 0.5f);
    }
    pokef(kDistanceCap, 1e6f);
    poke8(kEmpty, 0xFF);
  }
  void set3(u32 a, s32 x, s32 y, s32 z) {
    poke32(a, u32(x));
    poke32(a + 4, u32(y));
    poke32(a + 8, u32(z));
  }
  void vec(u32 a, s32 x, s32 y, s32 z) {
    for (s32 v : {x, y, z}) {
      poke_bytes(a, {u8(u32(v) >> 16), u8(u32(v) >> 8), u8(v)});
      a += 3;
    }
  }
  // A three-vector record: tag, base vertex, edges along x and y.
  void tri(u32 at, u8 tag, s32 bx, s32 by, s32 bz, s32 len = 100) {
    poke8(at, tag);
    vec(at + 1, bx, by, bz);
    vec(at + 10, len, 0, 0);
    vec(at + 19, 0, len, 0);
    poke8(at + kTriSize, 0xFF);
  }
  void lists(u32 a, u32 b, u32 c) {
    poke32(kEntry, a);
    poke32(kEntry + 4, b);
    poke32(kEntry + 8, c);
  }
  bool cast(s32 model = kModel) {
    poke32(kStackTop + 16, kDir);
    poke32(kStackTop + 20, kResult);
    g::r(g::A0, u32(model));
    g::r(g::A1, kTrans);
    g::r(g::A2, kMat);
    g::r(g::A3, kOrigin);
    g::r(g::S0, 0x5050);
    return run(kModelRayTest);
  }
  std::vector<u32> sites() const {
    std::vector<u32> v;
    for (const auto& t : transforms) v.push_back(t.site);
    return v;
  }
  s32 res(u32 i) { return s32(peek32(kResult + 4 * i)); }
  // Another phase's scale and face constants set apart from the phase a
  // case runs, so that a phase that read them would come out otherwise.
  void set_apart(u32 scale, const face_consts* k) {
    pokef(scale, 3.0f / 16384.0f);
    if (k == nullptr) return;
    pokef(k->lower, -1e30f);
    pokef(k->upper, 1e30f);
    pokef(k->addend, 0.8125f);
  }
};

TEST_F(ModelRayTest, ModelNumbersOutsideTheTableWriteNothing) {
  for (s32 m : {127, 6220, -1}) {
    SetUp();
    ASSERT_TRUE(cast(m));
    EXPECT_EQ(g::r(g::V0), 0u) << m;
    EXPECT_EQ(peek32(kResult), 0xEEEEEEEEu) << m;
  }
  // The first and last model: empty or missing lists give no hit, the hit
  // point cleared and the distance kept.
  for (s32 m : {128, 6219}) {
    SetUp();
    const u32 e = kPartPointTable + 12 * u32(m - 128);
    poke32(e, kEmpty);
    poke32(e + 4, 0);
    poke32(e + 8, kEmpty);
    ASSERT_TRUE(cast(m));
    EXPECT_EQ(g::r(g::V0), 0u) << m;
    EXPECT_EQ(peek32(kResult), 0u);
    EXPECT_EQ(peek32(kResult + 8), 0u);
    EXPECT_EQ(peek32(kResult + 12), 0xEEEEEEEEu);
    EXPECT_TRUE(transforms.empty());
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
  }
}

TEST_F(ModelRayTest, TriangleHitGivesTagPointAndDistance) {
  tri(kListA, 7, 0, 0, 0);
  lists(kListA, 0, 0);
  set_apart(kParallelogramScale, &kParallelogramPhase);
  set_apart(kFiveVectorScale, nullptr);
  ASSERT_TRUE(cast());
  EXPECT_EQ(g::r(g::V0), 0x8007u);
  EXPECT_EQ(res(0), 1020);
  EXPECT_EQ(res(1), 2030);
  EXPECT_EQ(res(2), 3000);
  EXPECT_EQ(res(3), 50);
  EXPECT_EQ(sites(), (std::vector<u32>{0x8007DE68u, 0x8007E044u, 0x8007E248u}));
  EXPECT_EQ(transforms[1].v[0], 100);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ModelRayTest, ParallelogramsReachBeyondTheTriangleAndFloatTheirSecondEdge) {
  // The hit lies 80 along both edges: outside the triangle, inside the
  // parallelogram. The base vertices are wide (float path, no call).
  tri(kListA, 7, 65536, 0, 0);
  tri(kListB, 9, 65536, 0, 0);
  lists(kListA, kListB, kEmpty);
  set3(kOrigin, 66536 + 80, 2080, 3050);
  // The triangle misses with any window and addend: only the
  // parallelogram's own take part.
  pokef(kTrianglePhase.lower, -1e30f);
  pokef(kTrianglePhase.upper, 1e30f);
  pokef(kTrianglePhase.addend, 0.8125f);
  set_apart(kFiveVectorScale, nullptr);
  ASSERT_TRUE(cast());
  EXPECT_EQ(g::r(g::V0), 0x8009u);
  EXPECT_EQ(res(0), 66616);
  EXPECT_EQ(res(1), 2080);
  EXPECT_EQ(res(2), 3000);
  EXPECT_EQ(res(3), 50);
  EXPECT_EQ(sites(), (std::vector<u32>{0x8007E044u, 0x8007E248u, 0x8007E970u}));
}

// The inside tests of the inline phases on their bounds, with edges of 100
// along x and y and the ray straight down at (x, y) from the corner: the
// triangle holds su, sv >= 0 and 10000 su + 10000 sv <= 10000^2, so its
// hypotenuse x + y = 100 and its edges x = 0 and y = 0 belong to it; the parallelogram
// holds 0 <= s <= |e|^2 on each edge (the lower limits are 0), so its far
// corner (100, 100) and its edge x = 0 belong to it. One unit past each misses.
TEST_F(ModelRayTest, InlineInsideTestsIncludeTheirBounds) {
  struct bound_case {
    const char* what;
    bool parallelogram;
    s32 x, y;
    bool hit;
  } cases[] = {
      {"triangle: on the hypotenuse", false, 50, 50, true},
      {"triangle: past the hypotenuse", false, 50, 51, false},
      {"triangle: on edge x = 0", false, 0, 30, true},
      {"triangle: past edge x = 0", false, -1, 30, false},
      {"triangle: on edge y = 0", false, 30, 0, true},
      {"triangle: past edge y = 0", false, 30, -1, false},
      {"parallelogram: the far corner", true, 100, 100, true},
      {"parallelogram: past the far edge", true, 101, 50, false},
      {"parallelogram: on edge x = 0", true, 0, 40, true},
      {"parallelogram: past edge x = 0", true, -1, 40, false},
  };
  for (const auto& c : cases) {
    SetUp();
    if (c.parallelogram) {
      tri(kListB, 9, 0, 0, 0);
      lists(0, kListB, 0);
    } else {
      tri(kListA, 7, 0, 0, 0);
      lists(kListA, 0, 0);
    }
    set3(kOrigin, 1000 + c.x, 2000 + c.y, 3050);
    ASSERT_TRUE(cast());
    EXPECT_EQ(g::r(g::V0), c.hit ? (c.parallelogram ? 0x8009u : 0x8007u) : 0u) << c.what;
    if (c.hit) {
      EXPECT_EQ(res(0), 1000 + c.x) << c.what;
      EXPECT_EQ(res(1), 2000 + c.y) << c.what;
      EXPECT_EQ(res(3), 50) << c.what;
    }
    TearDown();
  }
}

TEST_F(ModelRayTest, OnlyAStrictlyNearerHitOfALaterPhaseReplacesTheFirst) {
  struct near_case {
    s32 bz;  // the parallelogram's depth: t = 50 - bz
    u32 v0;
    s32 z, dist;
  } cases[] = {{10, 0x8009, 3010, 40}, {0, 0x8007, 3000, 50}, {-10, 0x8007, 3000, 50}};
  for (const auto& c : cases) {
    SetUp();
    tri(kListA, 7, 0, 0, 0);
    tri(kListB, 9, 0, 0, c.bz);
    lists(kListA, kListB, 0);
    ASSERT_TRUE(cast());
    EXPECT_EQ(g::r(g::V0), c.v0) << c.bz;
    EXPECT_EQ(res(2), c.z) << c.bz;
    EXPECT_EQ(res(3), c.dist) << c.bz;
  }
}

TEST_F(ModelRayTest, FiveVectorFacesGoThroughTheFaceTest) {
  struct face_call {
    s32 origin[3];
    u32 dir;
    float block[15];
  };
  std::vector<face_call> faces;
  stub(kTwoTriangleTest, [&faces](u32) {
    face_call f{};
    for (u32 i = 0; i < 3; ++i) f.origin[i] = g::rds32(g::r(g::A0) + 4 * i);
    f.dir = g::r(g::A1);
    for (u32 i = 0; i < 15; ++i) f.block[i] = g::rdf(g::r(g::A2) + 4 * i).host();
    faces.push_back(f);
    const u32 out = g::r(g::A3);
    g::wr32(out, 5);
    g::wr32(out + 4, 6);
    g::wr32(out + 8, u32(-7));
    g::wrf(g::r(g::A2) + FB_LIMIT, g::fs::of_bits(f32_bits(25.0f)));
    g::r(g::V0, 1);
  });
  poke16(kMat + 8, 8192);  // m[1][1] = 0.5: the float path truncates toward zero
  for (u32 r = 0; r < 2; ++r) {
    const u32 at = kListC + kFace5Size * r;
    poke8(at, u8(0x21 + r));
    vec(at + 1, 0, 0, 0);
    vec(at + 10, 1, 2, 3);
    vec(at + 19, 65536, -3, 0);  // wide: float path, y = trunc(-1.5)
    vec(at + 28, 0, -3, 0);      // integer path, y = -3 * 8192 >> 14 = -2
    vec(at + 37, 7, 8, 9);
  }
  poke8(kListC + 2 * kFace5Size, 0xFF);
  lists(0, kEmpty, kListC);
  set_apart(kTriangleScale, &kTrianglePhase);
  set_apart(kParallelogramScale, &kParallelogramPhase);
  struct cap_case {
    float cap;
    s32 dist;
  } caps[] = {{1e6f, 63}, {60.0f, 60}};
  for (const auto& c : caps) {
    faces.clear();
    transforms.clear();
    pokef(kDistanceCap, c.cap);
    ASSERT_TRUE(cast());
    EXPECT_EQ(g::r(g::V0), 0x8021u);  // the second face, at the same t, is not nearer
    EXPECT_EQ(res(0), 1005);
    EXPECT_EQ(res(1), 2006);
    EXPECT_EQ(res(2), 2993);
    EXPECT_EQ(res(3), c.dist);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].origin[0], 20);
    EXPECT_EQ(faces[0].origin[1], 30);
    EXPECT_EQ(faces[0].origin[2], 50);
    EXPECT_EQ(faces[0].dir, kDir);
    const float want[15] = {1, 1, 3, 0, 65536, -1, 0, 0, 0, -2, 0, 7, 4, 9, 1e30f};
    for (u32 i = 0; i < 15; ++i) EXPECT_EQ(faces[0].block[i], want[i]) << i;
    EXPECT_EQ(faces[1].block[14], 25.0f);
    EXPECT_EQ(sites(), (std::vector<u32>{0x8007F0F0u, 0x8007F2CCu, 0x8007F6D4u, 0x8007F8D4u, 0x8007F0F0u, 0x8007F2CCu,
                                         0x8007F6D4u, 0x8007F8D4u}));
  }
}

// Each inline phase places its wide vectors through its own scale: with
// the other phases' scales and face constants set apart, a triangle and a
// parallelogram alone give the hits their own constants give.
TEST_F(ModelRayTest, EachInlinePhaseThroughItsOwnScale) {
  // A triangle alone: base (65536, 0, 0) on the float path.
  tri(kListA, 7, 65536, 0, 0);
  lists(kListA, kEmpty, kEmpty);
  set3(kOrigin, 66536 + 20, 2030, 3050);
  set_apart(kParallelogramScale, &kParallelogramPhase);
  set_apart(kFiveVectorScale, nullptr);
  ASSERT_TRUE(cast());
  EXPECT_EQ(g::r(g::V0), 0x8007u);
  EXPECT_EQ(res(0), 66556);
  EXPECT_EQ(res(1), 2030);
  EXPECT_EQ(res(2), 3000);
  EXPECT_EQ(res(3), 50);
  TearDown();

  // A parallelogram alone, 80 along both edges.
  SetUp();
  tri(kListB, 9, 65536, 0, 0);
  lists(kEmpty, kListB, kEmpty);
  set3(kOrigin, 66536 + 80, 2080, 3050);
  set_apart(kTriangleScale, &kTrianglePhase);
  set_apart(kFiveVectorScale, nullptr);
  ASSERT_TRUE(cast());
  EXPECT_EQ(g::r(g::V0), 0x8009u);
  EXPECT_EQ(res(0), 66616);
  EXPECT_EQ(res(1), 2080);
  EXPECT_EQ(res(2), 3000);
  EXPECT_EQ(res(3), 50);
}

// A triangle whose base vertex takes the float path through a matrix turned
// about all three axes (no 0, no 1, no symmetric pair) and a scale that is
// no power of two, its edges the integer path through the same matrix, an
// oblique ray, and the phase's own addend. The expected answer follows the
// steps: the float path's column factors and sums, the plane through the
// vertex, the right-triangle test, the rounded offset and the distance.
TEST_F(ModelRayTest, FloatPathAndPlaneOfATurnedTriangle) {
  // Inside, and beyond the hypotenuse (0.3 + 0.75 > 1) where each edge's
  // fraction must be weighed by its own length.
  struct aim_case {
    double a, b;
    bool hits;
  };
  const aim_case aims[] = {{0.25, 0.25, true}, {0.3, 0.75, false}};
  for (const aim_case& aim : aims) {
    SetUp();
    const fixture::q14_matrix m = fixture::part_rotation(fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]);
    for (u32 i = 0; i < 9; ++i) poke16(kMat + 2 * i, u16(m[i]));
    const float scale = 5.0f / 65536.0f, addend = 0.375f;
    pokef(kTriangleScale, scale);
    pokef(kTrianglePhase.addend, addend);
    set_apart(kParallelogramScale, &kParallelogramPhase);
    set_apart(kFiveVectorScale, nullptr);
    const std::array<s32, 3> base = {65636, -70000, 30};
    poke8(kListA, 0x2A);
    vec(kListA + 1, base[0], base[1], base[2]);
    vec(kListA + 10, 100, 0, 0);
    vec(kListA + 19, 0, 70, 0);  // edges of different lengths
    poke8(kListA + kTriSize, 0xFF);
    lists(kListA, kEmpty, kEmpty);
    const std::array<s32, 3> trans = {1000, 2000, 3000};
    // The world vertex on the float path.
    std::array<s32, 3> v{};
    for (size_t j = 0; j < 3; ++j) {
      const float m0 = float(m[j]) * scale, m1 = float(m[3 + j]) * scale, m2 = float(m[6 + j]) * scale;
      float p = float(base[0]) * m0;
      p = p + (float(base[1]) * m1);
      p = p + (float(base[2]) * m2);
      p = p + float(trans[j]);
      v[j] = s32(p);
    }
    // The edges on the integer path: row 0 x 100, row 1 x 70, >> 14.
    float e1[3], e2[3];
    for (size_t j = 0; j < 3; ++j) {
      e1[j] = float((100 * s32(m[j])) >> 14);
      e2[j] = float((70 * s32(m[3 + j])) >> 14);
    }
    // The ray aims at the fractions (a, b) of the two edges from 300 above
    // the plane, leaning a little.
    const double n[3] = {double(e1[1]) * e2[2] - double(e1[2]) * e2[1], double(e1[2]) * e2[0] - double(e1[0]) * e2[2],
                         double(e1[0]) * e2[1] - double(e1[1]) * e2[0]};
    const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    std::array<s32, 3> o{};
    std::array<float, 3> d{};
    for (size_t i = 0; i < 3; ++i) {
      const double target = v[i] + aim.a * e1[i] + aim.b * e2[i];
      o[i] = s32(std::lround(target + 300.0 * n[i] / nl + 7.0 * double(i)));
      d[i] = float(std::ldexp(std::round((target - o[i]) * 64.0), -8));
    }
    set3(kOrigin, o[0], o[1], o[2]);
    for (u32 i = 0; i < 3; ++i) pokef(kDir + 4 * i, d[i]);
    ASSERT_TRUE(cast());
    // The plane: N = e1 x e2, t from the origin offset, the hit offset w.
    const float w0[3] = {float(o[0] - v[0]), float(o[1] - v[1]), float(o[2] - v[2])};
    const float nx = (e1[1] * e2[2]) - (e1[2] * e2[1]), ny = (e1[2] * e2[0]) - (e1[0] * e2[2]),
                nz = (e1[0] * e2[1]) - (e1[1] * e2[0]);
    const float den = ((nx * d[0]) + (ny * d[1])) + (nz * d[2]);
    const float t = (((-nx) * w0[0]) - (ny * w0[1]) - (nz * w0[2])) / den;
    const float w[3] = {(t * d[0]) + w0[0], (t * d[1]) + w0[1], (t * d[2]) + w0[2]};
    const float su = ((w[0] * e1[0]) + (w[1] * e1[1])) + (w[2] * e1[2]);
    const float sv = ((w[0] * e2[0]) + (w[1] * e2[1])) + (w[2] * e2[2]);
    const float lu = ((e1[0] * e1[0]) + (e1[1] * e1[1])) + (e1[2] * e1[2]);
    const float lv = ((e2[0] * e2[0]) + (e2[1] * e2[1])) + (e2[2] * e2[2]);
    ASSERT_TRUE(t >= 0.0f && su >= 0.0f && sv >= 0.0f);
    const bool inside = (lv * su) + (lu * sv) <= lu * lv;
    ASSERT_EQ(inside, aim.hits) << "the case's geometry";
    if (!inside) {
      EXPECT_EQ(g::r(g::V0), 0u);
      EXPECT_EQ((std::array<s32, 3>{res(0), res(1), res(2)}), (std::array<s32, 3>{0, 0, 0}));
      continue;
    }
    std::array<s32, 3> at{};
    float sum = 0.0f;
    for (size_t i = 0; i < 3; ++i) {
      at[i] = v[i] + s32(w[i] + addend);
      const float dd = float(at[i]) - float(o[i]);
      sum = i == 0 ? dd * dd : sum + (dd * dd);
    }
    EXPECT_EQ(g::r(g::V0), 0x802Au);
    EXPECT_EQ((std::array<s32, 3>{res(0), res(1), res(2)}), at);
    EXPECT_EQ(res(3), s32(std::sqrt(sum)));
    EXPECT_EQ(sites(), (std::vector<u32>{0x8007E044u, 0x8007E248u}));
    TearDown();
  }
}

}  // namespace
