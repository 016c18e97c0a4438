// The hit cylinder: the side test's crossing bounds (across the axis, along
// it, the ray parameter), the end-on test's nearer end, the guards that end
// in a cleared point, the distance scaling and its own constants, and the
// two gates of the wrappers.
#include <cmath>

#include "guest/record_hit_tests/tests/hit_test_fixture.h"
#include "guest/testing/fixture_values.h"

using namespace hit_fixture;

namespace {

constexpr vec3 kP = {1000, 2000, 3000};

class CylinderTest : public HitTest {
 protected:
  void SetUp() override {
    HitTest::SetUp();
    // Axis along y; ends at +100 and -50, radius 20, code 3.
    halves(kData, {100, -50, 20, 3});
    for (const cylinder_consts& k : {kCylinderConsts, kScaledConsts}) {
      pokef(k.lower_fraction, -1.0f);
      pokef(k.band_lo, -0.001f);
      pokef(k.band_hi, 0.001f);
      pokef(k.rounding, 0.5f);
      pokef(k.t_limit, 1.0e6f);
    }
    pokef(kShortestRay, 1.0f);
    pokef(kScaleGain, 1.0f);
    pokef(kScaleBase, 0.0f);
    pokef(kScaleMin, 0.5f);
    pokef(kScaleMax, 2.0f);
    pokef(kRayLength, 100.0f);
    pokef(kDepthKey, 100.0f);  // factor 1
  }
};

}  // namespace

TEST_F(CylinderTest, SideTestKeepsTheCrossingWithinRadiusEndsAndLimit) {
  struct Case {
    s16 kind;
    vec3 o;
    float dx;
    u32 want;
    vec3 at;
  } cases[] = {
      {1, {500, 2010, 3005}, 1.0f, 0x8003, {1000, 2010, 3005}},
      {2, {500, 2010, 3005}, 1.0f, 0x8003, {1000, 2010, 3005}},
      {1, {500, 2010, 3020}, 1.0f, 0x8003, {1000, 2010, 3020}},  // across: exactly the radius
      {1, {500, 2010, 3021}, 1.0f, 0, {0, 0, 0}},
      {1, {500, 1950, 3000}, 1.0f, 0x8003, {1000, 1951, 3000}},  // along: exactly the second end (-49.5 truncated)
      {1, {500, 2100, 3000}, 1.0f, 0x8003, {1000, 2100, 3000}},  // exactly the first end
      {1, {500, 2101, 3000}, 1.0f, 0, {0, 0, 0}},
      {1, {500, 1949, 3000}, 1.0f, 0, {0, 0, 0}},
      {1, {500, 2010, 3005}, -1.0f, 0, {0, 0, 0}},                // crossing behind the origin
      {1, {1000, 2010, 3005}, 1.0f, 0x8003, {1000, 2010, 3005}},  // t = 0
  };
  for (const auto& c : cases) {
    SetUp();
    record(c.kind, kP);
    ray(c.o, {c.dx, 0.0f, 0.0f});
    EXPECT_EQ(shoot(kCylinder), c.want) << c.o[1] << " " << c.o[2];
    EXPECT_EQ(hit(), c.at);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  // The ray-parameter limit: t = 500 passes at 500, not at 499.
  for (float limit : {500.0f, 499.0f}) {
    SetUp();
    pokef(kCylinderConsts.t_limit, limit);
    record(1, kP);
    ray({500, 2010, 3005}, {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(shoot(kCylinder), limit == 500.0f ? 0x8003u : 0u);
  }
  // The miss band around the denominator, both edges strict: here
  // M = N x A = (0, 0, 20) x (0, 100, 0) = (-2000, 0, 0), so den = -2000.
  const struct {
    float lo, hi;
    u32 want;
  } bands[] = {
      {-2000.0f, 1.0f, 0x8003},
      {-2001.0f, 1.0f, 0},  // den at the lower edge, then just inside
      {-3000.0f, -2000.0f, 0x8003},
      {-3000.0f, -1999.0f, 0},  // den at the upper edge, then just inside
  };
  for (const auto& b : bands) {
    SetUp();
    pokef(kCylinderConsts.band_lo, b.lo);
    pokef(kCylinderConsts.band_hi, b.hi);
    record(1, kP);
    ray({500, 2010, 3005}, {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(shoot(kCylinder), b.want) << b.lo << " " << b.hi;
  }
}

TEST_F(CylinderTest, EndOnTestMeasuresTheNearerEndWithoutRounding) {
  struct Case {
    vec3 o;
    float dy;
    u32 want;
    vec3 at;
  } cases[] = {
      {{1005, 2500, 3000}, -1.0f, 0x8003, {1005, 2100, 3000}},  // nearer end +100
      {{1020, 2500, 3000}, -1.0f, 0x8003, {1020, 2100, 3000}},  // exactly the radius off
      {{1021, 2500, 3000}, -1.0f, 0, {0, 0, 0}},
      {{1005, 1000, 3000}, 1.0f, 0x8003, {1005, 1950, 3000}},  // nearer end -50
      {{1005, 2500, 3000}, 1.0f, 0x8003, {1005, 2100, 3000}},  // the end behind the origin
      // Equally far from both ends (75 each way): the tie takes the second.
      {{1005, 2025, 3000}, 1.0f, 0x8003, {1005, 1950, 3000}},
  };
  for (const auto& c : cases) {
    SetUp();
    record(2, kP);
    ray(c.o, {0.0f, c.dy, 0.0f});
    EXPECT_EQ(shoot(kCylinder), c.want) << c.o[0] << " " << c.o[1];
    EXPECT_EQ(hit(), c.at);
  }
}

// A sine of the angle exactly at radius / (|h0| + |h2|) is not below it and
// takes the side test. Descriptor (70, -30, 60): q = 60 / 100; the ray
// (-3, -4, 0) against the y axis has sine 3 / 5. It runs through the axis at
// +75, past the first end (70), so the side test misses; the end-on test
// would have found the first end 3 off the ray's line and hit at
// o + d (d.V) / |d|^2 = (1300, 2475) - (302.4, 403.2), truncated.
TEST_F(CylinderTest, SineEqualToTheRatioTakesTheSideTest) {
  for (const std::array<s16, 4> desc : {std::array<s16, 4>{70, -30, 60, 3}, std::array<s16, 4>{70, -30, 61, 3}}) {
    SetUp();
    record(1, kP);
    halves(kData, {desc[0], desc[1], desc[2], desc[3]});
    ray({1300, 2475, 3000}, {-3.0f, -4.0f, 0.0f});
    const bool end_on = desc[2] == 61;  // q = 0.61: the sine is below it
    EXPECT_EQ(shoot(kCylinder), end_on ? 0x8003u : 0u) << desc[2];
    EXPECT_EQ(hit(), end_on ? (vec3{997, 2071, 3000}) : (vec3{0, 0, 0})) << desc[2];
  }
}

TEST_F(CylinderTest, GuardsReturnZeroWithTheBufferCleared) {
  struct Case {
    s16 kind;
    std::array<s16, 4> desc;
    mat9 m;
  } cases[] = {
      {0, {100, -50, 20, 3}, kIdentity},  {3, {100, -50, 20, 3}, kIdentity},
      {12, {100, -50, 20, 3}, kIdentity}, {1, {0, 0, 20, 3}, kIdentity},
      {1, {100, -50, 0, 3}, kIdentity},   {1, {100, -50, 20, 3}, {0x4000, 0, 0, 0, 0, 0, 0, 0, 0x4000}},
  };
  for (const auto& c : cases) {
    SetUp();
    record(c.kind, kP, c.m);
    halves(kData, {c.desc[0], c.desc[1], c.desc[2], c.desc[3]});
    ray({500, 2010, 3005}, {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(shoot(kCylinder), 0u) << c.kind;
    EXPECT_EQ(hit(), (vec3{0, 0, 0}));
    EXPECT_EQ(g::r(g::V1), u32(s32(c.kind)));
  }
  // Along the axis a negative radius takes the side test, which finds no
  // common perpendicular.
  record(1, kP);
  halves(kData, {100, -50, -20, 3});
  ray({1000, 2500, 3000}, {0.0f, -1.0f, 0.0f});
  EXPECT_EQ(shoot(kCylinder), 0u);
  EXPECT_EQ(hit(), (vec3{0, 0, 0}));
  // The code is sign-extended before bit 15 is set.
  record(1, kP);
  halves(kData, {100, -50, 20, s16(0xFFFE)});
  ray({500, 2010, 3005}, {1.0f, 0.0f, 0.0f});
  EXPECT_EQ(shoot(kCylinder), 0xFFFFFFFEu);
}

TEST_F(CylinderTest, ScaledTestGrowsTheSizesWithDepthAndClampsTheFactor) {
  struct Case {
    float key, length;
    vec3 o;
    u32 want;
  } cases[] = {
      {100.0f, 100.0f, {500, 2010, 3030}, 0},       // factor 1: 30 is beyond 20
      {200.0f, 100.0f, {500, 2010, 3030}, 0x8003},  // factor 2: radius 40
      {200.0f, 100.0f, {500, 2195, 3000}, 0x8003},  // first end at 200
      {1000.0f, 100.0f, {500, 2010, 3041}, 0},      // factor clamped at 2
      {10.0f, 100.0f, {500, 2010, 3010}, 0x8003},   // clamped at 0.5: radius 10
      {10.0f, 100.0f, {500, 2010, 3011}, 0},
      {200.0f, 1.0f, {500, 2010, 3005}, 0},  // a ray length at the shortest
  };
  for (const auto& c : cases) {
    SetUp();
    // The stored test's limit would refuse t = 500: the scaled one reads its own.
    pokef(kCylinderConsts.t_limit, 1.0f);
    pokef(kDepthKey, c.key);
    pokef(kRayLength, c.length);
    record(1, kP);
    ray(c.o, {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(shoot(kScaledCylinder), c.want) << c.key << " " << c.o[2];
    if (c.want) {
      EXPECT_EQ(hit(), (vec3{1000, c.o[1], c.o[2]}));
    }
    // The descriptor itself is not changed.
    EXPECT_EQ(s16(peek16(kData + 4)), 20);
  }
}

TEST_F(CylinderTest, WrappersRunTheTestOnlyForAnEnabledKindTwo) {
  struct Case {
    s16 kind;
    s16 linked;
    u8 flags;
    bool plain_runs, held_runs;
  } cases[] = {
      {2, 0, 0, true, true},    {2, 5, 0xF7, true, true}, {2, -1, 0, false, false},
      {2, -2, 0, false, false}, {1, 0, 0, false, false},  {2, 0, 0x08, true, false},
  };
  for (const auto& c : cases) {
    for (u32 routine : {kLinkedCylinder, kLinkedCylinderHeld}) {
      SetUp();
      stub_ret(kCylinder, 0x8077u);
      poke16(kRec + object_pool::REC_KIND, u16(c.kind));
      poke16(kRec + PART_OWNER, kLinkedIndex);
      poke16(kLinked + OBJ_DRAW_SELECT, u16(c.linked));
      poke8(kGameFlags, c.flags);
      const bool runs = routine == kLinkedCylinder ? c.plain_runs : c.held_runs;
      EXPECT_EQ(shoot(routine), runs ? 0x8077u : 0u) << c.kind << " " << c.linked << " " << int(c.flags);
      ASSERT_EQ(count(kCylinder), runs ? 1 : 0);
      if (runs) {
        const auto call = calls_of(kCylinder)[0];
        EXPECT_EQ(call.a[0], kOrigin);
        EXPECT_EQ(call.a[1], kDir);
        EXPECT_EQ(call.a[2], kRec);
        EXPECT_EQ(call.a[3], kHit);
      } else {
        EXPECT_EQ(peek32(kHit), 0x5A5A5A5Au);  // untouched
      }
      EXPECT_EQ(g::r(g::SP), kStackTop);
    }
  }
}

// The linked index on both sides of the pool's end: the pool's last record
// gives its switch as any other (on: the test runs); an index past the pool
// or below it (-1 included) names no record, and nothing is tested, although
// the records there have the switch on too.
TEST_F(CylinderTest, WrappersTestNothingOnALinkedIndexOutsideThePool) {
  for (s16 li : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    for (u32 routine : {kLinkedCylinder, kLinkedCylinderHeld}) {
      SetUp();
      stub_ret(kCylinder, 0x8077u);
      for (s32 i : {399, 400, -1, -2}) poke16(object_pool::record(i) + OBJ_DRAW_SELECT, 5);  // 0x7FFF lies past RAM
      poke16(kRec + object_pool::REC_KIND, 2);
      poke16(kRec + PART_OWNER, u16(li));
      const bool runs = li == 399;
      EXPECT_EQ(shoot(routine), runs ? 0x8077u : 0u) << li;
      EXPECT_EQ(count(kCylinder), runs ? 1 : 0) << li;
      EXPECT_EQ(g::r(g::SP), kStackTop);
    }
  }
}

namespace {

// The cylinder's answer worked out from its steps: the axis from the
// matrix's second row, the choice between the end-on and the side test by
// the sine of the angle, then that test with the set's literals.
struct cylinder_literals {
  float q, band_lo, band_hi, rounding, t_limit;
};
struct cylinder_answer {
  u32 code;
  vec3 at;
};
float root(float v) { return v < 0.0f ? 0.0f : std::sqrt(v); }
cylinder_answer expected_cylinder(const mat9& m, const vec3& p, s16 h0, s16 h2, s16 h4, s16 h6, const vec3& o,
                                  const std::array<float, 3>& d, const cylinder_literals& k) {
  const cylinder_answer miss{0, {0, 0, 0}};
  const float r[3] = {float(m[3]), float(m[4]), float(m[5])};
  const float rl = root(((r[0] * r[0]) + (r[1] * r[1])) + (r[2] * r[2]));
  const float c[3] = {(d[1] * r[2]) - (d[2] * r[1]), (d[2] * r[0]) - (d[0] * r[2]), (d[0] * r[1]) - (d[1] * r[0])};
  const float cl = root(((c[0] * c[0]) + (c[1] * c[1])) + (c[2] * c[2]));
  const float dl = root(((d[0] * d[0]) + (d[1] * d[1])) + (d[2] * d[2]));
  const float sin_a = cl / (rl * dl);
  const float q = float(h4) / (std::fabs(float(h0)) + std::fabs(float(h2)));
  cylinder_answer out{u32(s32(h6)) | 0x8000u, {0, 0, 0}};
  if (sin_a < q) {
    float v1[3], v2[3];
    const float g1 = float(h0) / rl, g2 = float(h2) / rl;
    for (size_t i = 0; i < 3; ++i) {
      v1[i] = ((r[i] * g1) + float(p[i])) - float(o[i]);
      v2[i] = ((r[i] * g2) + float(p[i])) - float(o[i]);
    }
    const float n1 = ((v1[0] * v1[0]) + (v1[1] * v1[1])) + (v1[2] * v1[2]);
    const float n2 = ((v2[0] * v2[0]) + (v2[1] * v2[1])) + (v2[2] * v2[2]);
    const float* v = n1 < n2 ? v1 : v2;
    const float a = (v[1] * d[2]) - (v[2] * d[1]), b = (v[2] * d[0]) - (v[0] * d[2]), e = (v[0] * d[1]) - (v[1] * d[0]);
    const float sq = ((a * a) + (b * b)) + (e * e);
    const float d2 = ((d[0] * d[0]) + (d[1] * d[1])) + (d[2] * d[2]);
    if (!(sq <= d2 * (float(h4) * float(h4)))) return miss;
    const float w = ((d[0] * v[0]) + (d[1] * v[1])) + (d[2] * v[2]);
    for (size_t i = 0; i < 3; ++i) out.at[i] = s32(((d[i] * w) / d2) + float(o[i]));
    return out;
  }
  const float fn = float(h4) / cl, fa = float(h0) / rl;
  const float n[3] = {c[0] * fn, c[1] * fn, c[2] * fn}, ax[3] = {r[0] * fa, r[1] * fa, r[2] * fa};
  const float ratio = float(h2) / float(h0);
  const float e[3] = {float(o[0] - p[0]), float(o[1] - p[1]), float(o[2] - p[2])};
  const float mm[3] = {(n[1] * ax[2]) - (n[2] * ax[1]), (n[2] * ax[0]) - (n[0] * ax[2]),
                       (n[0] * ax[1]) - (n[1] * ax[0])};
  const float den = ((mm[0] * d[0]) + (mm[1] * d[1])) + (mm[2] * d[2]);
  if (k.band_lo < den && den < k.band_hi) return miss;
  const float t = (((-mm[0]) * e[0] - (mm[1] * e[1])) - (mm[2] * e[2])) / den;
  if (t < 0.0f || k.t_limit < t) return miss;
  const float x[3] = {(t * d[0]) + e[0], (t * d[1]) + e[1], (t * d[2]) + e[2]};
  const float u = ((x[0] * n[0]) + (x[1] * n[1])) + (x[2] * n[2]);
  const float nn = ((n[0] * n[0]) + (n[1] * n[1])) + (n[2] * n[2]);
  if (u < k.q * nn || nn < u) return miss;
  const float v = ((x[0] * ax[0]) + (x[1] * ax[1])) + (x[2] * ax[2]);
  const float aa = ((ax[0] * ax[0]) + (ax[1] * ax[1])) + (ax[2] * ax[2]);
  if (v < ratio * aa || aa < v) return miss;
  for (size_t i = 0; i < 3; ++i) out.at[i] = s32(x[i] + k.rounding) + p[i];
  return out;
}

}  // namespace

// A record turned about all three axes (a rotation with no 0, no 1 and no
// symmetric pair), oblique rays for the side and the end-on test, and the
// two tests' literal sets different in every literal from each other and
// from 1, 0 and -1; the scaled test's factor from a gain and a base that are
// none 1 or 0. Each case's worked answer is checked to be the hit or miss
// it is meant to be.
TEST_F(CylinderTest, ObliqueRaysAtATurnedCylinder) {
  const mat9 m = fixture::part_rotation(fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]);
  const cylinder_literals stored = {-0.8125f, -0.0021f, 0.0013f, 0.375f, 3000.5f};
  const cylinder_literals scaled = {-0.6875f, -0.0017f, 0.0019f, 0.625f, 2500.25f};
  struct Case {
    bool scaled;
    s16 kind;
    vec3 o;
    std::array<float, 3> d;
    bool hits;
  } cases[] = {
      // The side, a quarter of the radius off the axis, then three quarters
      // (inside the stored test's lower fraction -0.8125).
      {false, 1, {1362, 2423, 3227}, {-1.31640625f, -1.5f, -0.77734375f}, true},
      {false, 2, {1362, 2423, 3227}, {-1.31640625f, -1.5f, -0.77734375f}, true},
      {false, 1, {1364, 2418, 3236}, {-1.31640625f, -1.5f, -0.78125f}, true},
      {false, 1, {614, 2232, 3218}, {1.171875f, -0.69921875f, -0.62109375f}, true},  // end-on
      // Scaled: the side at about 0.68 of the radius, then at 0.75 (beyond
      // its own lower fraction -0.6875: no hit), then end-on.
      {true, 2, {501, 1546, 2789}, {1.19921875f, 1.25f, 0.48828125f}, true},
      {true, 2, {500, 1548, 2786}, {1.203125f, 1.25f, 0.484375f}, false},
      {true, 1, {614, 2232, 3218}, {1.171875f, -0.69921875f, -0.62109375f}, true},
  };
  // Scaled: k = ((180 x 1.5) / 100) + 0.25 = 2.95, inside 0.5 .. 3.0.
  const float f = ((180.0f * 1.5f) / 100.0f) + 0.25f;
  for (const auto& c : cases) {
    SetUp();
    for (const auto& [at, l] : {std::pair{kCylinderConsts, stored}, std::pair{kScaledConsts, scaled}}) {
      pokef(at.lower_fraction, l.q);
      pokef(at.band_lo, l.band_lo);
      pokef(at.band_hi, l.band_hi);
      pokef(at.rounding, l.rounding);
      pokef(at.t_limit, l.t_limit);
    }
    pokef(kDepthKey, 180.0f);
    pokef(kRayLength, 100.0f);
    pokef(kScaleGain, 1.5f);
    pokef(kScaleBase, 0.25f);
    pokef(kScaleMax, 3.0f);
    record(c.kind, kP, m);
    ray(c.o, c.d);
    s16 h0 = 100, h2 = -50, h4 = 20;
    if (c.scaled) h0 = s16(s32(100.0f * f)), h2 = s16(s32(-50.0f * f)), h4 = s16(s32(20.0f * f));
    const cylinder_answer want = expected_cylinder(m, kP, h0, h2, h4, 3, c.o, c.d, c.scaled ? scaled : stored);
    ASSERT_EQ(want.code != 0, c.hits) << "the case's geometry";
    EXPECT_EQ(shoot(c.scaled ? kScaledCylinder : kCylinder), want.code) << c.scaled << " " << c.o[0];
    EXPECT_EQ(hit(), want.at) << c.scaled << " " << c.o[0];
  }
}

// The side test's cases on records turned about all three axes (the axis row
// with no 0 and no 1): each ray given in the cylinder's frame (axis along y,
// ends at +100 and -50, radius 20) and carried out by the matrix, the hit or
// miss it is meant to be, the point worked out from the steps.
TEST_F(CylinderTest, TheSideCasesOnTurnedRecords) {
  const mat9 turned = fixture::part_rotation(fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]);
  const mat9 turned2 = fixture::part_rotation(fixture::kAngles2[0], fixture::kAngles2[1], fixture::kAngles2[2]);
  const cylinder_literals k = {-1.0f, -0.001f, 0.001f, 0.5f, 1.0e6f};
  struct Case {
    s16 kind;
    const mat9* m;
    vec3 o;  // in the cylinder's frame, from P
    float dx;
    bool hits;
  } cases[] = {
      {1, &turned, {-500, 10, 5}, 1.0f, true},   {2, &turned, {-500, 10, 5}, 1.0f, true},
      {1, &turned2, {-500, 10, 5}, 1.0f, true},  {1, &turned, {-500, 10, 19}, 1.0f, true},
      {1, &turned, {-500, 10, 22}, 1.0f, false}, {1, &turned, {-500, -48, 0}, 1.0f, true},
      {1, &turned, {-500, 98, 0}, 1.0f, true},   {1, &turned, {-500, 102, 0}, 1.0f, false},
      {1, &turned, {-500, -52, 0}, 1.0f, false}, {1, &turned, {-500, 10, 5}, -1.0f, false},
      {1, &turned2, {500, 10, -5}, -1.0f, true}, {1, &turned2, {-500, 10, -22}, 1.0f, false},
  };
  for (const auto& c : cases) {
    SetUp();
    const mat9& m = *c.m;
    vec3 o{};
    std::array<float, 3> d{};
    for (size_t j = 0; j < 3; ++j) {
      o[j] = kP[j] + ((c.o[0] * m[j] + c.o[1] * m[3 + j] + c.o[2] * m[6 + j]) >> 14);
      d[j] = c.dx * float(m[j]) / 16384.0f;
    }
    record(c.kind, kP, m);
    ray(o, d);
    const cylinder_answer want = expected_cylinder(m, kP, 100, -50, 20, 3, o, d, k);
    ASSERT_EQ(want.code != 0, c.hits) << "the case's geometry " << c.o[1] << " " << c.o[2];
    EXPECT_EQ(shoot(kCylinder), want.code) << c.kind << " " << c.o[1] << " " << c.o[2];
    EXPECT_EQ(hit(), want.at) << c.o[1] << " " << c.o[2];
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}
