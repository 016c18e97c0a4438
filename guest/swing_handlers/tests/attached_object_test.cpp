// Attached object handler: bookkeeping with and without pause, the free,
// parent, carrier and detach placements, the sub-models, and the
// conversion of the world matrix back into angles.
#include <cstring>

#include "guest/swing_handlers/swing_handlers.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/world_angles.h"

using namespace swing_handlers;

namespace {

constexpr u32 kHandler = 0x800D342Cu;
constexpr s32 kRecIdx = 10, kParentIdx = 20, kCarrierIdx = 30;
const u32 kRec = object_pool::record(kRecIdx), kParent = object_pool::record(kParentIdx),
          kCarrier = object_pool::record(kCarrierIdx);

float as_float(u32 b) {
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}

class AttachedObjectTest : public GuestRoutineTest {
 protected:
  std::vector<std::pair<float, float>> atans;  // (y, x) of each arctangent
  std::vector<float> atan_results;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    atans.clear();
    atan_results = {1.0f, 2.0f, 3.0f};
    for (u32 a : {prog::kObjectUpdate, prog::kAngleMatrix, prog::kMatrixProduct, prog::kModelPacket}) stub(a);
    stub(prog::kArctan, [this](u32) {
      atans.push_back({as_float(g::f(12).bits), as_float(g::f(14).bits)});
      const float r = atan_results[(atans.size() - 1) % atan_results.size()];
      g::f(0, g::fs::of_bits(f32_bits(r)));
    });
    pokef(kParentScale, 1.0f / 16384);
    pokef(kCarrierScale, 2.0f / 16384);
    // Every triple: multiplier 1000, divisor 1 (set 1) or 2 (set 2), bound 2500.
    for (const angle_consts* k : {&kParentAngles, &kCarrierAngles})
      for (u32 t : {k->y_upright, k->y_general, k->x, k->z}) {
        pokef(t, 1000.0f);
        pokef(t + 4, k == &kParentAngles ? 1.0f : 2.0f);
        pokef(t + 8, 2500.0f);
      }
    poke32(kGameState, 0x12345678u);
    poke32(kRec + REC_DESCRIPTOR, 1);
    poke16(kRec + OBJ_PARENT_INDEX, 0xFFFF);
    poke16(kRec + OBJ_PARENT_PART, 0xFFFF);
    poke16(kRec + OBJ_MODEL, 0x0123);
    poke16(kRec + SWINGER_FIRST_RUN, 1);
  }
  void matrix(u32 at, std::initializer_list<s16> v) {
    u32 i = 0;
    for (s16 x : v) poke16(at + 2 * i++, u16(x));
  }
  void local(s32 x, s32 y, s32 z) {
    poke32(kRec + OBJ_LOCAL_POS, u32(x));
    poke32(kRec + OBJ_LOCAL_POS + 4, u32(y));
    poke32(kRec + OBJ_LOCAL_POS + 8, u32(z));
  }
  std::vector<u32> world_pos() {
    return {peek32(kRec + OBJ_WORLD_POS), peek32(kRec + OBJ_WORLD_POS + 4), peek32(kRec + OBJ_WORLD_POS + 8)};
  }
  std::vector<u16> angles(u32 off) { return {peek16(kRec + off), peek16(kRec + off + 2), peek16(kRec + off + 4)}; }
  bool go() {
    g::r(g::A0, kRec);
    return run(kHandler);
  }
};

}  // namespace

TEST_F(AttachedObjectTest, Bookkeeping) {
  struct Case {
    u16 pause, skip, first;
    u32 on, word;
    bool updated;
    u32 word_after, state_after;
    u16 flags_after;
    size_t draws;
  } cases[] = {
      {0, 0, 1, 1, 0x00010001u, true, 0x00000001u, 0x12345678u, 0, 3},       // bits 20-23 = 3: two sub-models
      {0, 0, 0, 1, 0x00010001u, true, 0x00000001u, 0x12045678u, 0, 5},       // first call: all shown
      {0, 5, 1, 1, 0x00010000u, false, 0, 0x12345678u, 0, 3},                // skip once
      {0, 0, 1, 0, 0x00010000u, false, 0, 0x12345678u, 0, 3},                // no update
      {0, 0, 1, 1, 0x08010000u, true, 0x08000000u, 0x12345678u, 0x8000, 0},  // finished
      {1, 5, 0, 1, 0x08010000u, false, 0x08010000u, 0x12345678u, 0, 3},      // paused: nothing kept
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(prog::kPause, c.pause);
    poke16(kRec + OBJ_SKIP_UPDATE, c.skip);
    poke16(kRec + SWINGER_FIRST_RUN, c.first);
    poke32(kRec + REC_DESCRIPTOR, c.on);
    poke32(kRec + OBJ_STATE_FLAGS, c.word);
    ASSERT_TRUE(go());
    EXPECT_EQ(calls_of(prog::kObjectUpdate).size(), c.updated ? 1u : 0u);
    if (c.updated) {
      EXPECT_EQ(calls_of(prog::kObjectUpdate)[0].a[0], kRec + 0x18);
    }
    EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), c.word_after);
    EXPECT_EQ(peek16(kRec + OBJ_SKIP_UPDATE), c.pause ? c.skip : 0);
    EXPECT_EQ(peek32(kGameState), c.state_after);
    EXPECT_EQ(peek16(kRec + object_pool::REC_FLAGS), c.flags_after);
    EXPECT_EQ(peek16(kRec + SWINGER_FIRST_RUN), c.pause ? c.first : 1);
    const auto draws = calls_of(prog::kModelPacket);
    ASSERT_EQ(draws.size(), c.draws);
    // The model, then the sub-models whose bit (20 + n) is clear, each at the world pose.
    const std::vector<u32> models = c.draws == 5   ? std::vector<u32>{0x123, 0x900, 0x901, 0x902, 0x903}
                                    : c.draws == 3 ? std::vector<u32>{0x123, 0x902, 0x903}
                                                   : std::vector<u32>{};
    for (size_t k = 0; k < draws.size(); ++k) {
      EXPECT_EQ(draws[k].a[0], models[k]) << k;
      EXPECT_EQ(draws[k].a[1], kRec + OBJ_WORLD_POS) << k;
      EXPECT_EQ(draws[k].a[2], kRec + OBJ_WORLD_MATRIX) << k;
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(AttachedObjectTest, FreeAndDetach) {
  local(-5, 6, 7);
  matrix(kRec + OBJ_LOCAL_MATRIX, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  poke16(kRec + 0xF8, 0x8001);
  poke16(kRec + 0xFA, 2);
  poke16(kRec + 0xFC, 3);
  ASSERT_TRUE(go());
  EXPECT_EQ(calls_of(prog::kAngleMatrix)[0].a[0], 0xFFFF8001u);
  EXPECT_EQ(calls_of(prog::kAngleMatrix)[0].a[3], kRec + OBJ_LOCAL_MATRIX);
  EXPECT_EQ(world_pos(), (std::vector<u32>{u32(-5), 6, 7}));
  EXPECT_EQ(angles(OBJ_WORLD_ANGLES), (std::vector<u16>{0x8001, 2, 3}));
  EXPECT_EQ(peek16(kRec + OBJ_WORLD_MATRIX + 16), 9u);

  // A parent link past the pool's end counts as none: the object stays free.
  SetUp();
  poke16(kRec + OBJ_PARENT_INDEX, 400);
  local(1, 2, 3);
  ASSERT_TRUE(go());
  EXPECT_EQ(world_pos(), (std::vector<u32>{1, 2, 3}));
  EXPECT_EQ(peek16(kRec + OBJ_PARENT_INDEX), 400u);
  EXPECT_TRUE(calls_of(prog::kMatrixProduct).empty());

  // Parent finished: the last world values become the local ones; links dropped.
  for (s16 carrier : {s16(-1), s16(kCarrierIdx)}) {
    SetUp();
    poke16(kRec + OBJ_PARENT_INDEX, kParentIdx);
    poke16(kRec + OBJ_PARENT_PART, u16(carrier));
    poke32(kParent + OBJ_STATE_FLAGS, OBJF_REMOVE);
    poke32(kRec + OBJ_WORLD_POS + 8, 99);
    poke16(kRec + OBJ_WORLD_ANGLES + 2, 0x4444);
    poke16(kRec + OBJ_WORLD_MATRIX + 4, 0x7777);
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(kRec + OBJ_PARENT_INDEX), 0xFFFFu);
    EXPECT_EQ(peek16(kRec + OBJ_PARENT_PART), 0xFFFFu);
    EXPECT_EQ(peek32(kRec + OBJ_LOCAL_POS + 8), 99u);
    EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLES + 2), 0x4444u);
    EXPECT_EQ(peek16(kRec + OBJ_LOCAL_MATRIX + 4), 0x7777u);
    EXPECT_TRUE(calls_of(prog::kMatrixProduct).empty());
    TearDown();
  }
  // A carrier whose kind is not 2 detaches too.
  SetUp();
  poke16(kRec + OBJ_PARENT_INDEX, kParentIdx);
  poke16(kRec + OBJ_PARENT_PART, kCarrierIdx);
  poke16(kCarrier + object_pool::REC_KIND, 1);
  ASSERT_TRUE(go());
  EXPECT_EQ(peek16(kRec + OBJ_PARENT_INDEX), 0xFFFFu);
}

TEST_F(AttachedObjectTest, AttachedToParentAndCarrier) {
  // Parent: identity matrix, scale 1/16384, so the world position is parent + local.
  poke16(kRec + OBJ_PARENT_INDEX, kParentIdx);
  local(-5, 6, 7);
  matrix(kParent + OBJ_WORLD_MATRIX, {16384, 0, 0, 0, 16384, 0, 0, 0, 16384});
  matrix(kRec + OBJ_WORLD_MATRIX, {16384, 0, 0, 0, 16384, 0, 0, 0, 16384});  // what the product leaves
  poke32(kParent + OBJ_WORLD_POS, 1000);
  poke32(kParent + OBJ_WORLD_POS + 4, u32(-2000));
  poke32(kParent + OBJ_WORLD_POS + 8, 3000);
  ASSERT_TRUE(go());
  EXPECT_EQ(world_pos(), (std::vector<u32>{995, u32(-1994), 3007}));
  const auto prod = calls_of(prog::kMatrixProduct);
  ASSERT_EQ(prod.size(), 1u);
  EXPECT_EQ(prod[0].a[0], kParent + OBJ_WORLD_MATRIX);
  EXPECT_EQ(prod[0].a[1], kRec + OBJ_LOCAL_MATRIX);
  EXPECT_EQ(prod[0].a[2], kRec + OBJ_WORLD_MATRIX);
  // Identity: only the y angle (atan2(0, 16384) -> 1.0 x 1000 / 1).
  ASSERT_EQ(atans.size(), 1u);
  EXPECT_EQ(atans[0], (std::pair<float, float>{0.0f, 16384.0f}));
  EXPECT_EQ(angles(OBJ_WORLD_ANGLES), (std::vector<u16>{0, 1000, 0}));

  // Carrier of kind 2: matrix at +0xBC, position at +0x80, scale 2/16384, set 2.
  SetUp();
  poke16(kRec + OBJ_PARENT_INDEX, kParentIdx);
  poke16(kRec + OBJ_PARENT_PART, kCarrierIdx);
  poke16(kCarrier + object_pool::REC_KIND, 2);
  local(1, 2, 3);
  // Rows: (0,16384,0), (16384,0,0), (0,0,-16384): x -> y, y -> x, z -> -z.
  matrix(kCarrier + 0xBC, {0, 16384, 0, 16384, 0, 0, 0, 0, -16384});
  poke32(kCarrier + 0x80, 100);
  poke32(kCarrier + 0x84, 200);
  poke32(kCarrier + 0x88, 300);
  matrix(kRec + OBJ_WORLD_MATRIX, {0, 0, 16384, 0, 16384, 0, 16384, 0, 0});
  ASSERT_TRUE(go());
  EXPECT_EQ(world_pos(), (std::vector<u32>{104, 202, 294}));
  EXPECT_EQ(calls_of(prog::kMatrixProduct)[0].a[0], kCarrier + 0xBC);
  EXPECT_EQ(angles(OBJ_WORLD_ANGLES), (std::vector<u16>{0, 500, 0}));  // 1.0 x 1000 / 2
}

TEST_F(AttachedObjectTest, WorldAngles) {
  struct Case {
    std::vector<s16> m;
    std::vector<float> results;
    size_t atans;
    std::vector<u16> ang;
  } cases[] = {
      // Upright third axis: x from the sign of m21, y from the first row.
      {{16384, 0, -8, 0, 0, 16384, 0, 16384, 0}, {1.5f}, 1, {0x4000, 1500, 0}},
      {{16384, 0, -8, 0, 0, 16384, 0, 0, 0}, {1.5f}, 1, {0x4000, 1500, 0}},
      {{16384, 0, -8, 0, 0, 16384, 0, -1, 0}, {-1.5f}, 1, {0xC000, u16(-1500), 0}},
      // At or above the bound: reduced by it, bit 31 set, low 16 bits kept.
      {{16384, 0, -8, 0, 0, 16384, 0, 1, 0}, {2.5f}, 1, {0x4000, 0, 0}},
      {{16384, 0, -8, 0, 0, 16384, 0, 1, 0}, {70.0f}, 1, {0x4000, u16(67500), 0}},
      // General: y, x, z in this order.
      {{0, 0, -16384, 0, 16384, 0, 16384, 0, 0}, {0.25f, 0.5f, 0.75f}, 1, {0, 250, 0}},
      {{0, 16384, 0, 0, 0, 16384, 16384, 0, 0}, {0.25f, 0.5f, 0.75f}, 3, {500, 250, 750}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + OBJ_PARENT_INDEX, kParentIdx);
    matrix(kParent + OBJ_WORLD_MATRIX, {16384, 0, 0, 0, 16384, 0, 0, 0, 16384});
    u32 i = 0;
    for (s16 v : c.m) poke16(kRec + OBJ_WORLD_MATRIX + 2 * i++, u16(v));
    atan_results = c.results;
    poke16(kRec + OBJ_WORLD_ANGLES + 4, 0x5A5A);
    ASSERT_TRUE(go());
    EXPECT_EQ(atans.size(), c.atans) << c.m[0];
    EXPECT_EQ(angles(OBJ_WORLD_ANGLES), c.ang) << c.results[0];
    TearDown();
  }
  // The general case's arguments: y from (m20, m22), x from (-m21, h), z normalised.
  SetUp();
  poke16(kRec + OBJ_PARENT_INDEX, kParentIdx);
  matrix(kRec + OBJ_WORLD_MATRIX, {0, 16384, 0, 0, 0, 16384, 16384, 0, 0});
  ASSERT_TRUE(go());
  ASSERT_EQ(atans.size(), 3u);
  EXPECT_EQ(atans[0], (std::pair<float, float>{16384.0f, 0.0f}));
  EXPECT_EQ(atans[1], (std::pair<float, float>{-0.0f, 16384.0f}));
  // Reference axes (0, 0, -16384) and (0, 16384^2, 0), normalised: cz = 0, sz = 16384.
  EXPECT_EQ(atans[2], (std::pair<float, float>{16384.0f, 0.0f}));
}

// Parent and carrier each through their own scale and their own four
// triples (all different between the paths), on frames of primes: the
// world position takes every element of the frame in use (the other
// record's frame differs in every element), and the world angles come out
// of a full, a level and an upright world matrix with arctangents that
// answer each call differently.
TEST_F(AttachedObjectTest, EachPathThroughItsOwnScaleAndTriples) {
  const std::array<s32, 3> kLocal = {1237, -2081, 733};
  constexpr float kScales[2] = {0.00006f, 0.0000715f};  // parent, carrier
  for (bool carrier : {false, true}) {
    for (const auto* m : {&fixture::kFrameA, &fixture::kLevelFrame, &fixture::kUprightFrame}) {
      SetUp();
      pokef(kParentScale, kScales[0]);
      pokef(kCarrierScale, kScales[1]);
      const auto& p = kParentAngles;
      const auto& c = kCarrierAngles;
      fixture::put_consts(p.y_upright, p.y_general, p.x, p.z, fixture::kAngleSetA);
      fixture::put_consts(c.y_upright, c.y_general, c.x, c.z, fixture::kAngleSetB);
      atan_results = fixture::kAtanAnswers;
      poke16(kRec + OBJ_PARENT_INDEX, kParentIdx);
      if (carrier) {
        poke16(kRec + OBJ_PARENT_PART, kCarrierIdx);
        poke16(kCarrier + object_pool::REC_KIND, 2);
      }
      local(kLocal[0], kLocal[1], kLocal[2]);
      if (carrier)
        fixture::put_holders(kCarrier + 0xBC, kCarrier + 0x80, kParent + OBJ_WORLD_MATRIX, kParent + OBJ_WORLD_POS);
      else
        fixture::put_holders(kParent + OBJ_WORLD_MATRIX, kParent + OBJ_WORLD_POS, kCarrier + 0xBC, kCarrier + 0x80);
      fixture::put(kRec + OBJ_WORLD_MATRIX, *m);  // what the product leaves
      ASSERT_TRUE(go());
      EXPECT_EQ(fixture::words3(kRec + OBJ_WORLD_POS),
                fixture::part_position(kLocal, fixture::kFrameA, fixture::kFramePos, kScales[carrier ? 1 : 0]))
          << carrier;
      const auto want =
          fixture::world_angles(*m, fixture::kAtanAnswers, carrier ? fixture::kAngleSetB : fixture::kAngleSetA);
      EXPECT_EQ(fixture::asked(atans), want.asked) << carrier << " " << (*m)[6];
      EXPECT_EQ(angles(OBJ_WORLD_ANGLES), (std::vector<u16>{want.angles[0], want.angles[1], want.angles[2]}))
          << carrier << " " << (*m)[6];
      TearDown();
    }
  }
}
