// The six rotation builders: each against the product of the elementary
// rotations in its own order, the identity from angles 0, angles reduced to
// 16 bits, the rounding of the negated products, the 18 bytes written and
// the time each takes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "guest/matrices/matrices.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

using namespace matrices;

namespace {

using mat = std::array<s32, 9>;
using dmat = std::array<double, 9>;

constexpr u32 kOut = 0x80500000u;

struct builder {
  u32 addr;
  const char* order;  // the axes in the order they act on a row vector
  s32 units;
};
constexpr builder kBuilders[] = {
    {kRotXYZ, "XYZ", 136}, {kRotXZY, "XZY", 137},      {kRotYXZ, "YXZ", 137},
    {kRotYZX, "YZX", 136}, {kAngleMatrix, "ZXY", 136}, {kRotZYX, "ZYX", 137},
};

class RotationBuildersTest : public GuestRoutineTest {
 protected:
  // The table of a real build: entry i = sine of i/65536 of a turn in Q14.
  void real_table() {
    for (u32 i = 0; i <= 0x10000; ++i)
      poke16(sine_table::entry(i), u16(s16(std::lround(std::sin(i * 2 * M_PI / 65536.0) * 16384.0))));
  }
  mat build(u32 addr, u32 x, u32 y, u32 z, s32* spent = nullptr) {
    g::r(g::A0, x);
    g::r(g::A1, y);
    g::r(g::A2, z);
    g::r(g::A3, kOut);
    const s32 before = kq_budget;
    EXPECT_TRUE(run(addr));
    if (spent) *spent = before - kq_budget - 2;
    EXPECT_EQ(g::r(g::V0), kOut);
    mat m{};
    for (int k = 0; k < 9; ++k) m[size_t(k)] = s16(peek16(kOut + 2 * u32(k)));
    return m;
  }
  // The elementary rotation about an axis in the row-vector convention.
  static dmat elementary(char axis, u32 angle) {
    const double t = (angle & 0xFFFF) * 2 * M_PI / 65536.0, c = std::cos(t), s = std::sin(t);
    switch (axis) {
      case 'X':
        return {1, 0, 0, 0, c, s, 0, -s, c};
      case 'Y':
        return {c, 0, -s, 0, 1, 0, s, 0, c};
      default:
        return {c, s, 0, -s, c, 0, 0, 0, 1};
    }
  }
  static dmat product(const dmat& a, const dmat& b) {
    dmat p{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) p[size_t(3 * i + j)] += a[size_t(3 * i + k)] * b[size_t(3 * k + j)];
    return p;
  }
};

TEST_F(RotationBuildersTest, EachBuilderComposesTheAxesInItsOrder) {
  real_table();
  const u32 angles[][3] = {
      {0x1000, 0x2000, 0x3000}, {0xF123, 0x0456, 0x8789}, {0x4000, 0xC000, 0x2AAA}, {0x7FFF, 0x8001, 0x0001}};
  for (const builder& b : kBuilders) {
    for (const auto& a : angles) {
      const u32 by_axis[3] = {a[0], a[1], a[2]};
      dmat want = elementary(b.order[0], by_axis[b.order[0] - 'X']);
      want = product(want, elementary(b.order[1], by_axis[b.order[1] - 'X']));
      want = product(want, elementary(b.order[2], by_axis[b.order[2] - 'X']));
      const mat got = build(b.addr, a[0], a[1], a[2]);
      for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(got[size_t(k)], want[size_t(k)] * 16384.0, 3.0)
            << b.order << " element " << k << std::hex << " angles " << a[0] << " " << a[1] << " " << a[2];
    }
  }
}

// Each builder on three turned axes (none a quarter turn), exactly, from its
// element formulas: q(a, b) the 32-bit product shifted right by 14, qn(a, b)
// the product negated first, u and w the builder's two intermediates.
TEST_F(RotationBuildersTest, EachBuilderOnThreeTurnedAxesExactly) {
  fixture::fill_sine_table(sine_table::entry(0));
  struct t {
    s32 cx, cy, cz, sx, sy, sz, u, w;
  };
  struct formulas {
    u32 addr;
    s32 (*u)(const t&), (*w)(const t&);
    mat (*m)(const t&);
  };
  // The intermediates and elements of each builder.
  static const auto Q = [](s32 a, s32 b) { return s32(u32(a) * u32(b)) >> 14; };
  static const auto QN = [](s32 a, s32 b) { return s32(0u - u32(a) * u32(b)) >> 14; };
  const formulas fs[] = {
      {kRotXYZ, [](const t& v) { return Q(v.sx, v.sy); }, [](const t& v) { return Q(v.cx, v.sy); },
       [](const t& v) {
         return mat{Q(v.cy, v.cz),
                    Q(v.cy, v.sz),
                    -v.sy,
                    Q(v.u, v.cz) - Q(v.cx, v.sz),
                    Q(v.cx, v.cz) + Q(v.u, v.sz),
                    Q(v.sx, v.cy),
                    Q(v.sx, v.sz) + Q(v.w, v.cz),
                    Q(v.w, v.sz) - Q(v.sx, v.cz),
                    Q(v.cx, v.cy)};
       }},
      {kRotXZY, [](const t& v) { return Q(v.cx, v.sz); }, [](const t& v) { return Q(v.sx, v.sz); },
       [](const t& v) {
         return mat{Q(v.cy, v.cz),
                    v.sz,
                    QN(v.sy, v.cz),
                    Q(v.sx, v.sy) - Q(v.u, v.cy),
                    Q(v.cx, v.cz),
                    Q(v.sx, v.cy) + Q(v.u, v.sy),
                    Q(v.cx, v.sy) + Q(v.w, v.cy),
                    QN(v.sx, v.cz),
                    Q(v.cx, v.cy) - Q(v.w, v.sy)};
       }},
      {kRotYXZ, [](const t& v) { return Q(v.sx, v.sy); }, [](const t& v) { return Q(v.sx, v.cy); },
       [](const t& v) {
         return mat{Q(v.cy, v.cz) - Q(v.u, v.sz),
                    Q(v.cy, v.sz) + Q(v.u, v.cz),
                    QN(v.cx, v.sy),
                    QN(v.cx, v.sz),
                    Q(v.cx, v.cz),
                    v.sx,
                    Q(v.sy, v.cz) + Q(v.w, v.sz),
                    Q(v.sy, v.sz) - Q(v.w, v.cz),
                    Q(v.cx, v.cy)};
       }},
      {kRotYZX, [](const t& v) { return Q(v.cy, v.sz); }, [](const t& v) { return Q(v.sy, v.sz); },
       [](const t& v) {
         return mat{Q(v.cy, v.cz),
                    Q(v.sx, v.sy) + Q(v.u, v.cx),
                    Q(v.u, v.sx) - Q(v.cx, v.sy),
                    -v.sz,
                    Q(v.cx, v.cz),
                    Q(v.sx, v.cz),
                    Q(v.sy, v.cz),
                    Q(v.w, v.cx) - Q(v.sx, v.cy),
                    Q(v.cx, v.cy) + Q(v.w, v.sx)};
       }},
      {kAngleMatrix, [](const t& v) { return Q(v.sx, v.sz); }, [](const t& v) { return Q(v.sx, v.cz); },
       [](const t& v) {
         return mat{Q(v.cy, v.cz) + Q(v.u, v.sy),
                    Q(v.cx, v.sz),
                    Q(v.u, v.cy) - Q(v.sy, v.cz),
                    Q(v.w, v.sy) - Q(v.cy, v.sz),
                    Q(v.cx, v.cz),
                    Q(v.sy, v.sz) + Q(v.w, v.cy),
                    Q(v.cx, v.sy),
                    -v.sx,
                    Q(v.cx, v.cy)};
       }},
      {kRotZYX, [](const t& v) { return Q(v.sy, v.cz); }, [](const t& v) { return Q(v.sy, v.sz); },
       [](const t& v) {
         return mat{Q(v.cy, v.cz),
                    Q(v.cx, v.sz) + Q(v.u, v.sx),
                    Q(v.sx, v.sz) - Q(v.u, v.cx),
                    QN(v.cy, v.sz),
                    Q(v.cx, v.cz) - Q(v.w, v.sx),
                    Q(v.sx, v.cz) + Q(v.w, v.cx),
                    v.sy,
                    QN(v.sx, v.cy),
                    Q(v.cx, v.cy)};
       }},
  };
  for (const auto& f : fs) {
    for (const auto& a : {fixture::kAngles, fixture::kAngles2}) {
      t v{fixture::cosine(a[0]),
          fixture::cosine(a[1]),
          fixture::cosine(a[2]),
          fixture::sine(a[0]),
          fixture::sine(a[1]),
          fixture::sine(a[2]),
          0,
          0};
      v.u = f.u(v);
      v.w = f.w(v);
      mat want = f.m(v);
      for (auto& e : want) e = s16(e);
      EXPECT_EQ(build(f.addr, u32(s32(a[0])), u32(s32(a[1])), u32(s32(a[2]))), want) << std::hex << f.addr;
    }
  }
}

TEST_F(RotationBuildersTest, ZeroAnglesGiveTheScaledIdentityInEveryBuilder) {
  // Entry 0x4000 = K and entry 0 = 0: q(K, K) on the diagonal.
  for (s32 k : {0x4000, 0x3FFF, 0x2001}) {
    poke16(sine_table::entry(0), 0);
    poke16(sine_table::entry(0x4000), u16(k));
    const s32 d = (k * k) >> 14;
    for (const builder& b : kBuilders) {
      s32 spent = 0;
      EXPECT_EQ(build(b.addr, 0, 0, 0, &spent), (mat{d, 0, 0, 0, d, 0, 0, 0, d})) << b.order << " " << k;
      EXPECT_EQ(spent, b.units) << b.order;
    }
  }
}

TEST_F(RotationBuildersTest, OneAngleAloneGivesTheSameMatrixInEveryBuilder) {
  real_table();
  for (int axis = 0; axis < 3; ++axis) {
    u32 a[3] = {0, 0, 0};
    a[axis] = 0x1234;
    const mat first = build(kBuilders[0].addr, a[0], a[1], a[2]);
    for (const builder& b : kBuilders) EXPECT_EQ(build(b.addr, a[0], a[1], a[2]), first) << b.order << axis;
  }
}

TEST_F(RotationBuildersTest, OnlyTheLowHalfwordOfEachAngleCounts) {
  real_table();
  for (const builder& b : kBuilders) {
    const mat plain = build(b.addr, 0x1357, 0x9BDF, 0x2468);
    EXPECT_EQ(build(b.addr, 0x00011357, 0xFFFF9BDF, 0xABCD2468), plain) << b.order;
    EXPECT_EQ(build(b.addr, 0xFFFE1357, 0x00009BDF, 0x00032468), plain) << b.order;
  }
}

TEST_F(RotationBuildersTest, NegatedProductsRoundOneLowerThanANegatedQuotient) {
  // A table of zeros but for sy = 10 and cz = 10: qn(10, 10) = -1 where
  // -q(10, 10) would be 0. Angle y = 0x100 (its sine), angle z = 0x4100 (its
  // cosine is entry 0x8100).
  poke16(sine_table::entry(0x100), 10);
  poke16(sine_table::entry(0x8100), 10);
  fill(kOut - 4, 26, 0xEE);
  // Rx·Rz·Ry: m02 = qn(sy, cz).
  EXPECT_EQ(build(kRotXZY, 0, 0x100, 0x4100)[2], -1);
  // Rx·Ry·Rz: m02 = -sy exactly; m00 = q(cy, cz) = 0.
  const mat xyz = build(kRotXYZ, 0, 0x100, 0x4100);
  EXPECT_EQ(xyz[2], -10);
  EXPECT_EQ(xyz[0], 0);
  // Rz·Ry·Rx: m20 = sy; m10 = qn(cy, sz) with cy = 0 gives 0.
  const mat zyx = build(kRotZYX, 0, 0x100, 0x4100);
  EXPECT_EQ(zyx[6], 10);
  EXPECT_EQ(zyx[3], 0);
  // The builders write the 18 bytes of the matrix only.
  EXPECT_EQ(peek32(kOut - 4), 0xEEEEEEEEu);
  EXPECT_EQ(peek32(kOut + 18), 0xEEEEEEEEu);
}

TEST_F(RotationBuildersTest, TheNegatedTableValueIsStoredAsItsLowHalfword) {
  // sx = -32768: m21 of Rz·Rx·Ry is -sx = 32768, stored as 0x8000.
  poke16(sine_table::entry(0x9000), 0x8000);
  EXPECT_EQ(build(kAngleMatrix, 0x9000, 0, 0)[7], -32768);
}

}  // namespace
