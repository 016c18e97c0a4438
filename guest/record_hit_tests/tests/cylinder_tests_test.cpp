// The hit cylinder: the side test's crossing bounds (across the axis, along
// it, the ray parameter), the end-on test's nearer end, the guards that end
// in a cleared point, the distance scaling and its own constants, and the
// two gates of the wrappers.
#include "guest/record_hit_tests/tests/hit_test_fixture.h"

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
      {1, {500, 2010, 3005}, -1.0f, 0, {0, 0, 0}},  // crossing behind the origin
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
      {{1005, 1000, 3000}, 1.0f, 0x8003, {1005, 1950, 3000}},   // nearer end -50
      {{1005, 2500, 3000}, 1.0f, 0x8003, {1005, 2100, 3000}},   // the end behind the origin
  };
  for (const auto& c : cases) {
    SetUp();
    record(2, kP);
    ray(c.o, {0.0f, c.dy, 0.0f});
    EXPECT_EQ(shoot(kCylinder), c.want) << c.o[0] << " " << c.o[1];
    EXPECT_EQ(hit(), c.at);
  }
}

TEST_F(CylinderTest, GuardsReturnZeroWithTheBufferCleared) {
  struct Case {
    s16 kind;
    std::array<s16, 4> desc;
    mat9 m;
  } cases[] = {
      {0, {100, -50, 20, 3}, kIdentity},
      {3, {100, -50, 20, 3}, kIdentity},
      {12, {100, -50, 20, 3}, kIdentity},
      {1, {0, 0, 20, 3}, kIdentity},
      {1, {100, -50, 0, 3}, kIdentity},
      {1, {100, -50, 20, 3}, {0x4000, 0, 0, 0, 0, 0, 0, 0, 0x4000}},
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
      {100.0f, 100.0f, {500, 2010, 3030}, 0},        // factor 1: 30 is beyond 20
      {200.0f, 100.0f, {500, 2010, 3030}, 0x8003},   // factor 2: radius 40
      {200.0f, 100.0f, {500, 2195, 3000}, 0x8003},   // first end at 200
      {1000.0f, 100.0f, {500, 2010, 3041}, 0},       // factor clamped at 2
      {10.0f, 100.0f, {500, 2010, 3010}, 0x8003},    // clamped at 0.5: radius 10
      {10.0f, 100.0f, {500, 2010, 3011}, 0},
      {200.0f, 1.0f, {500, 2010, 3005}, 0},          // a ray length at the shortest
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
      {2, 0, 0, true, true},
      {2, 5, 0xF7, true, true},
      {2, -1, 0, false, false},
      {2, -2, 0, false, false},
      {1, 0, 0, false, false},
      {2, 0, 0x08, true, false},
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
