// The aiming parts with a tilt: the first-call set-up, the tilted direction
// and its front test, the aiming state and weight (the twin's depending on
// its parent's state), the matrix turn through the blend, and the callback
// with its request bits.
#include <cmath>

#include "guest/aiming_parts/tests/aim_test.h"
#include "guest/player_record.h"

using namespace aim_test;

namespace {

struct variant {
  u32 routine;
  bool twin;
  u32 c;  // the constants' block offset
  u32 tilt_cos, tilt_sin;
  u32 blend_site, callback_site;
};
constexpr variant kVariants[] = {
    {0x80054140u, false, 0, 0xA02DC090u, 0xA02D4090u, 0x800550C8u, 0x800551CCu},
    {0x8005550Cu, true, 0x40, 0xA02DAD90u, 0xA02F2D90u, 0x80056494u, 0x80056598u},
};
constexpr u32 kSp = 0x803F0000u - 224;  // the handlers' frame under the fixture's stack top
using player_record::kRecords;
constexpr u32 kCallback = 0x80700000u;
// The part's world position (the object's) and the aim points around it.
constexpr vec3 kPos = {1000, 2000, 3000};

struct blend_call {
  u32 a[4];
  std::array<float, 3> p, q;
  u32 out;
};

class TiltingAimersTest : public AimTest {
 protected:
  std::vector<blend_call> blends;
  u32 blend_result = 1;
  u16 callback_sets = 0;

  void SetUp() override {
    AimTest::SetUp();
    blends.clear();
    blend_result = 1;
    callback_sets = 0;
    on_object();
    poke16(kObject + OBJ_DRAW_SELECT, 0xFFFF);
    for (const variant& v : kVariants) {
      const u32 c = v.c;
      pokef(0x802C0470u + c, 1.0f);          // the whole of the blend
      pokef(0x802C0474u + c, 100.0f);        // length of the direction
      pokef(0x802C0478u + c, 1.0f);          // unit axis
      pokef(0x802C047Cu + c, 16384.0f);      // versine minuend
      pokef(0x802C0480u + c, 1.0f / 16384);  // Q14 tilt to singles
      pokef(0x802C0484u + c, 1.0f / 16384);  // front test scale
      pokef(0x802C0488u + c, 0.25f);         // weight up
      pokef(0x802C048Cu + c, 1.0f);          // its maximum
      pokef(0x802C0490u + c, 0.125f);        // weight down
      pokef(0x802C0460u + c, 0.5f);          // blend after the set-up
    }
    fill(kRecords, 1140, 0);
    poke32(kRecords + PR_FLAGS, 0x01008000u);
    stub(kMatrixBlend, [this](u32) {
      note(kMatrixBlend);
      const u32 sp = g::r(g::SP);
      blends.push_back({{g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)},
                        get_vec(g::r(g::A1)),
                        get_vec(g::r(g::A2)),
                        peek32(sp + 16)});
      set_mat(peek32(sp + 16), kTurnZ);
      g::r(g::V0, blend_result);
    });
    stub(kCallback, [this](u32) {
      note(kCallback);
      const u32 part = g::r(g::A0);
      g::wr16(part + PART_REQUESTS, u16(g::rd16(part + PART_REQUESTS) | callback_sets));
    });
    stub_ret(kAlloc, 0xFFFFFFFFu);
  }
  // The constants of the other handler hold other values.
  void use(const variant& v) {
    for (const variant& o : kVariants)
      if (o.routine != v.routine)
        for (u32 a = 0x802C0460u + o.c; a <= 0x802C0490u + o.c; a += 4) pokef(a, -3.0f);
  }
  // The variant's tilt: cosine 0x3000 and sine 0x1000 at its own entries,
  // other values at the other handler's.
  void tilt(const variant& v) {
    for (const variant& o : kVariants) {
      poke16(o.tilt_cos, o.routine == v.routine ? 0x3000 : 0x0100);
      poke16(o.tilt_sin, o.routine == v.routine ? 0x1000 : 0x0200);
    }
  }
  // The aim point at `d` from the part; a player target (key 0) or none.
  void aim_at(vec3 d, bool target) {
    const vec3 p = {kPos[0] + d[0], kPos[1] + d[1], kPos[2] + d[2]};
    if (target) poke16(kObject + OBJ_DRAW_FLAGS, DRAWF_AIMING | DRAWF_TARGET_1);
    set_pos(kRecords, p);
    poke16(kPart + PART_TARGET_KEY, target ? 0 : 0xFFFF);
    set_pos(kPart + PART_AIM_FROM, p);
    set_pos(kPart + PART_AIM_TARGET, p);
    pokef(kPart + PART_AIM_BLEND, 0.5f);
  }
};

TEST_F(TiltingAimersTest, FirstCallSetsTheAimUp) {
  for (const variant& v : kVariants) {
    SetUp();
    use(v);
    poke16(kPart + PART_AIM_SETUP, 0);
    poke16(kPart + PART_AIM_HELD, 7);
    pokef(kPart + PART_AIM_WEIGHT, 3.0f);
    set_pos(kPart + PART_AIM_FROM, {7, 7, 7});
    set_pos(kPart + PART_AIM_TARGET, {8, 8, 8});
    set_mat(kObject + OBJ_WORLD_MATRIX, {0x4000, 0, 0, 0x0123, -0x0456, 0x0789, 0, 0, 0x4000});
    set_pos(kObject + OBJ_WORLD_POS, {0, 0, 1000});  // the aim point, zeroed, lies behind the part
    tilt(v);
    run_part(v.routine);
    EXPECT_EQ(peek16(kPart + PART_AIM_SETUP), 1u);
    EXPECT_EQ(peek16(kPart + PART_AIM_HELD), v.twin ? 7u : 0u);
    EXPECT_EQ(peekf(kPart + PART_AIM_BLEND), 0.5f);
    EXPECT_EQ(get_pos(kPart + PART_AIM_FROM), (vec3{0, 0, 0}));
    EXPECT_EQ(get_pos(kPart + PART_AIM_TARGET), (vec3{0, 0, 0}));
    EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), 0.0f);
    // The aim vector starts as the negated second row.
    EXPECT_EQ(get_vec(kPart + PART_AIM_DIR), (std::array<float, 3>{-291.0f, 1110.0f, -1929.0f}));
  }
}

TEST_F(TiltingAimersTest, TiltFrontTestAndWeight) {
  struct tilt_case {
    vec3 d;
    bool target;
    s16 parent_state;  // the object's +16 (the part hangs on the object)
    bool aimed;
    std::array<float, 3> vec;
    bool rises;
    bool rises_twin;
  };
  constexpr std::array<float, 3> kOld = {7.0f, 8.0f, 9.0f};
  const tilt_case cases[] = {
      {{0, 0, 100}, true, 1, true, {0.0f, -25.0f, 75.0f}, true, true},     // ahead, held
      {{0, 0, 100}, true, 0, true, {0.0f, -25.0f, 75.0f}, true, false},    // the twin's parent holds nothing
      {{0, 0, 100}, false, 1, true, {0.0f, -25.0f, 75.0f}, false, false},  // no target
      {{0, 0, -100}, true, 1, false, kOld, false, false},                  // behind
      {{0, 0, 0}, true, 1, false, kOld, false, false},                     // on the part
  };
  for (const variant& v : kVariants) {
    for (const tilt_case& c : cases) {
      SetUp();
      use(v);
      tilt(v);
      aim_at(c.d, c.target);
      poke16(kObject + PART_AIM_HELD, u16(c.parent_state));
      poke16(kPart + PART_AIM_HELD, 5);
      set_vec(kPart + PART_AIM_DIR, kOld);
      pokef(kPart + PART_AIM_WEIGHT, 0.5f);
      run_part(v.routine);
      const std::string what = std::to_string(v.routine) + " d " + std::to_string(c.d[2]) + " target " +
                               std::to_string(c.target) + " parent " + std::to_string(c.parent_state);
      EXPECT_EQ(get_vec(kPart + PART_AIM_DIR), c.vec) << what;
      const bool rises = v.twin ? c.rises_twin : c.rises;
      EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), rises ? 0.75f : 0.375f) << what;
      EXPECT_EQ(peek16(kPart + PART_AIM_HELD), v.twin ? 5u : (c.rises ? 1u : 0u)) << what;
      EXPECT_EQ(blends.size(), 1u) << what;
    }
  }
}

TEST_F(TiltingAimersTest, WeightStopsAtItsMaximum) {
  // 0.9 + 0.25 passes the maximum 1.0: the maximum is stored; 0.75 + 0.25
  // reaches it exactly and is kept.
  for (const variant& v : kVariants) {
    for (float w : {0.9f, 0.75f}) {
      SetUp();
      use(v);
      tilt(v);
      aim_at({0, 0, 100}, true);
      poke16(kObject + PART_AIM_HELD, 1);
      pokef(kPart + PART_AIM_WEIGHT, w);
      run_part(v.routine);
      EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), 1.0f) << std::hex << v.routine;
    }
  }
}

TEST_F(TiltingAimersTest, TiltOnATurnedObjectWithItsOwnConstants) {
  // The object's matrix has no 0, no 1 and no symmetric pair; the length,
  // the axis numerator, the versine minuend, the Q14 factor and the front
  // factor are none 1 or 2^-14, and the weight's maximum lies below the sum,
  // so each constant and each row element shows in the stored aim vector or
  // weight. The expected values follow the tilt's steps in their order.
  struct front_case {
    float front;  // the front test's final factor: its sign decides
    bool aimed;
  };
  const front_case cases[] = {{0.75f, true}, {-0.75f, false}};
  constexpr std::array<float, 3> kOld = {7.0f, 8.0f, 9.0f};
  const fixture::q14_matrix& om = fixture::kFrameA;
  // The difference is long, so that the truncations of the tilt's elements (where
  // the versine term, along an axis across D, shows) move the turned D.
  constexpr vec3 d = {30011, -40009, 120007};
  for (const variant& v : kVariants) {
    for (const front_case& c : cases) {
      SetUp();
      use(v);
      tilt(v);
      const float length = 150.0f, axis_num = 1.375f, versine = 16000.0f, q14_factor = 3.0f / 65536.0f, w_max = 0.6875f;
      pokef(0x802C0474u + v.c, length);
      pokef(0x802C0478u + v.c, axis_num);
      pokef(0x802C047Cu + v.c, versine);
      pokef(0x802C0480u + v.c, q14_factor);
      pokef(0x802C0484u + v.c, c.front);
      pokef(0x802C048Cu + v.c, w_max);
      set_mat(kObject + OBJ_WORLD_MATRIX, om);
      aim_at(d, true);
      poke16(kObject + PART_AIM_HELD, 1);  // the twin's parent holds
      set_vec(kPart + PART_AIM_DIR, kOld);
      pokef(kPart + PART_AIM_WEIGHT, 0.5f);
      run_part(v.routine);

      // The scaled direction u and the cross product with the second row r.
      const float dx = float(d[0]), dy = float(d[1]), dz = float(d[2]);
      const float s = length / std::sqrt(((dx * dx) + (dy * dy)) + (dz * dz));
      const float ux = dx * s, uy = dy * s, uz = dz * s;
      const float r0 = float(om[3]), r1 = float(om[4]), r2 = float(om[5]);
      const s32 cx = s32((r1 * uz) - (uy * r2)), cy = s32((r2 * ux) - (uz * r0)), cz = s32((r0 * uy) - (ux * r1));
      // The tilt about k = c * (axis_num / |c|) with cosine 0x3000, sine 0x1000.
      const float fcx = float(cx), fcy = float(cy), fcz = float(cz);
      const float gain = axis_num / std::sqrt(((fcx * fcx) + (fcy * fcy)) + (fcz * fcz));
      const mat9 t = axis_angle(fcx * gain, fcy * gain, fcz * gain, 12288.0f, 4096.0f, versine - 12288.0f);
      // D turned by the tilt as a row vector, then the front value.
      std::array<float, 3> w{};
      for (size_t j = 0; j < 3; ++j) {
        const float t0 = float(t[j]) * q14_factor, t1 = float(t[3 + j]) * q14_factor, t2 = float(t[6 + j]) * q14_factor;
        w[j] = float(s32(((dx * t0) + (dy * t1)) + (dz * t2)));
      }
      const float p = ((((float(om[6]) * w[0]) + (float(om[7]) * w[1])) + (float(om[8]) * w[2])) * s) * c.front;
      ASSERT_EQ(p > 0.0f, c.aimed);
      const std::array<float, 3> expected = c.aimed ? std::array<float, 3>{w[0] * s, w[1] * s, w[2] * s} : kOld;
      EXPECT_EQ(get_vec(kPart + PART_AIM_DIR), expected) << std::hex << v.routine << " " << c.front;
      // Held: 0.5 + 0.25 passes the maximum; not held: 0.5 - 0.125.
      EXPECT_EQ(peekf(kPart + PART_AIM_WEIGHT), c.aimed ? w_max : 0.375f) << std::hex << v.routine;
    }
  }
}

TEST_F(TiltingAimersTest, DirectionAlongTheUpRowIsNotTilted) {
  for (const variant& v : kVariants) {
    SetUp();
    use(v);
    tilt(v);
    // The object's second and third rows both along y.
    set_mat(kObject + OBJ_WORLD_MATRIX, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0x4000, 0});
    aim_at({0, 100, 0}, true);
    run_part(v.routine);
    EXPECT_EQ(get_vec(kPart + PART_AIM_DIR), (std::array<float, 3>{0.0f, 100.0f, 0.0f}));
  }
}

TEST_F(TiltingAimersTest, MatrixTurnThroughTheBlend) {
  struct turn_case {
    float weight;
    u32 result;
    bool called;
    mat9 after;
  };
  const turn_case cases[] = {
      {0.5f, 1, true, kTurnZ},        // kept
      {0.5f, 0, true, kIdentity},     // the blend failed
      {0.125f, 1, false, kIdentity},  // falls to 0: no turn
  };
  for (const variant& v : kVariants) {
    for (const turn_case& c : cases) {
      SetUp();
      use(v);
      aim_at({0, 0, 0}, false);  // the weight falls by 0.125
      set_vec(kPart + PART_AIM_DIR, {1.0f, -2.0f, 0.0f});
      set_mat(kObject + OBJ_WORLD_MATRIX, {0x4000, 0, 0, 0x0011, -0x0022, 0x0033, 0, 0, 0x4000});
      pokef(kPart + PART_AIM_WEIGHT, c.weight);
      blend_result = c.result;
      run_part(v.routine);
      ASSERT_EQ(blends.size(), c.called ? 1u : 0u);
      if (c.called) {
        const blend_call& b = blends[0];
        EXPECT_EQ(b.a[0], kPart + PART_MATRIX);
        EXPECT_EQ(b.a[1], kSp + 48);
        EXPECT_EQ(b.a[2], kSp + 64);
        EXPECT_EQ(b.a[3], fbits(c.weight - 0.125f));
        EXPECT_EQ(b.out, kPart + PART_AIM_MATRIX);
        EXPECT_EQ(ras_of(kMatrixBlend), std::vector<u32>{v.blend_site + 8});
        EXPECT_EQ(b.p, (std::array<float, 3>{-1.0f, 2.0f, -0.0f}));
        EXPECT_EQ(fbits(b.p[2]), 0x80000000u);
        EXPECT_EQ(b.q, (std::array<float, 3>{17.0f, -34.0f, 51.0f}));
        const auto blend_calls = calls_of(kMatrixBlend);
        EXPECT_EQ(blend_calls.size(), 1u);
      }
      // The part's matrix before the turn: the object's.
      const mat9 pose = {0x4000, 0, 0, 0x0011, -0x0022, 0x0033, 0, 0, 0x4000};
      EXPECT_EQ(part_mat(), c.after == kTurnZ ? kTurnZ : pose);
    }
  }
}

TEST_F(TiltingAimersTest, CallbackAndSpawnRequests) {
  struct request_case {
    u16 requests;
    u32 callback;
    u16 sets;
    bool called, spawns;
    u16 after;
  };
  const request_case cases[] = {
      {0x0001, kCallback, 0, true, false, 0x0000},
      {0x0003, 0, 0, false, true, 0x0000},              // no callback: bit 0 still cleared
      {0x0001, kCallback, 0x0002, true, true, 0x0000},  // the callback asks for a piece
      {0x0002, kCallback, 0x0002, false, true, 0x0000},
      {0x0004, kCallback, 0, false, false, 0x0004},
  };
  for (const variant& v : kVariants) {
    for (const request_case& c : cases) {
      SetUp();
      use(v);
      poke16(kPart + PART_REQUESTS, c.requests);
      poke32(kPart + PART_ROUTINE, c.callback);
      callback_sets = c.sets;
      run_part(v.routine);
      const auto cb = calls_of(kCallback);
      ASSERT_EQ(cb.size(), c.called ? 1u : 0u) << c.requests;
      if (c.called) {
        EXPECT_EQ(cb[0].a[0], kPart);
        EXPECT_EQ(ras_of(kCallback), std::vector<u32>{v.callback_site + 8});
      }
      EXPECT_EQ(count(kAlloc), c.spawns ? 1 : 0) << c.requests;
      EXPECT_EQ(peek16(kPart + PART_REQUESTS), c.after);
    }
  }
}

}  // namespace

namespace {

using TiltingAimersDeathTest = TiltingAimersTest;

TEST_F(TiltingAimersDeathTest, CallbackThatNamesNoCodeStopsAtTheCoresTrap) {
  poke16(kPart + PART_REQUESTS, PARTREQ_ROUTINE);
  poke32(kPart + PART_ROUTINE, 0x00001230u);
  g::r(g::A0, kPart);
  EXPECT_EXIT(run(kVariants[0].routine), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00001230: jump to an address that is no known instruction");
}

}  // namespace
namespace {

// A released part goes from the branch at the end of the flag merge
// (0x800541E4, its delay slot 0x800541E8; the twin's 0x800555B0) to the
// epilogue (0x800554DC-0x80055508; the twin's 0x800568A8-0x800568D4): 43
// words, then the epilogue's 12.
TEST_F(TiltingAimersTest, ReleasedPartRunsTheMergeAndTheEpilogue) {
  for (const variant& v : kVariants) {
    SetUp();
    poke16(kObject + REC_FLAGS, 0x8000);
    g::r(g::A0, kPart);
    EXPECT_EQ(spent(v.routine), cost(43 + 12)) << std::hex << v.routine;
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

}  // namespace
