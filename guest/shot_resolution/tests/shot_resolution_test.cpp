// The shot resolution from end to end with stubbed neighbours: the ray
// length, the world search, the model-tested records (nearest kept, equal
// distances keep the earlier, callbacks may void a hit), the candidate list
// and its filters, the ordered pass (distance bound, anchors, response
// entries, side quadrant, silent and pass-through codes, kind-12 targets),
// and the outcome of the nearest model hit (code maps, sound cue, effect).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "guest/shot_resolution/shot_resolution.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/pool_bounds.h"

using namespace shot_resolution;
using g::fr;
using g::fs;

namespace {

using vec3 = std::array<s32, 3>;
constexpr u32 kOrigin = 0x80500000u, kDir = 0x80500010u;
constexpr u32 kSp = 0x803F0000u - FRAME_SIZE;  // the fixture's stack top less the frame
constexpr u32 kTestRoutine = 0x80700000u;      // + 0x100 * n: hit tests
constexpr u32 kResponse = 0x80710000u;         // + 0x100 * j: response routine of entry j
constexpr u32 kCallback = 0x80720000u;
constexpr u32 kMaps = 0x80730000u;
inline u32 rec(s32 i) { return object_pool::record(i); }

struct hit_plan {
  u32 code;
  vec3 point;
};

class ShotTest : public GuestRoutineTest {
 protected:
  std::vector<u32> tested;                // records given to hit tests, in order
  std::vector<std::vector<u8>> payloads;  // message arguments' bytes at queue time
  std::vector<s32> active;
  std::array<hit_plan, 8> plans{};  // what hit test n answers
  u32 response_v0 = 0;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    tested.clear();
    payloads.clear();
    active.clear();
    plans = {};
    response_v0 = 0;
    poke16(object_pool::kActiveHead, 0xFFFF);
    for (u32 i = 0; i < 3; ++i) poke32(kOrigin + 4 * i, 0);
    pokef(kDir, 1.0f);
    pokef(kDir + 4, 0.0f);
    pokef(kDir + 8, 0.0f);
    world(0, {0, 0, 0}, 0);
    stub_ret(kModelRayTest, 0);
    stub(kSortKeys, [](u32) {
      const u32 n = g::r(g::A0), a = g::r(g::A1);
      std::vector<std::pair<float, u32>> v;
      for (u32 i = 0; i < n; ++i) v.push_back({g::rdf(a + 8 * i).host(), g::rd32(a + 8 * i + 4)});
      std::stable_sort(v.begin(), v.end(), [](auto x, auto y) { return x.first < y.first; });
      for (u32 i = 0; i < n; ++i) g::wr32(a + 8 * i, f32_bits(v[i].first)), g::wr32(a + 8 * i + 4, v[i].second);
    });
    for (u32 n = 0; n < 8; ++n) {
      stub(kTestRoutine + 0x100 * n, [this, n](u32) {
        tested.push_back(g::r(g::A2));
        for (u32 i = 0; i < 3; ++i) g::wr32(g::r(g::A3) + 4 * i, u32(plans[n].point[i]));
        g::r(g::V0, plans[n].code);
      });
    }
    for (u32 j = 0; j < 32; ++j) {
      poke32(kResponses + 4 * j, kResponse + 0x100 * j);
      stub(kResponse + 0x100 * j, [this](u32) { g::r(g::V0, response_v0); });
    }
    stub_ret(kHitSequence, 0x40);
    stub(kQueueMessage, [this](u32) {
      std::vector<u8> b;
      for (u32 i = 0; i < 4; ++i) b.push_back(g::rd8(g::r(g::A1) + i));
      payloads.push_back(b);
    });
    stub(kPlayerAction);
    stub(kSoundCue);
    stub(kRandomKindSpawner);
  }
  void world(u32 code, vec3 p, s32 dist) {
    stub(kWorldModels, [code, p, dist](u32) {
      const u32 r = g::r(g::A2);
      for (u32 i = 0; i < 3; ++i) g::wr32(r + 4 * i, u32(p[i]));
      g::wr32(r + 12, u32(code ? dist : 0));
      g::r(g::V0, code);
    });
  }
  // A record on the active list (in the order added).
  u32 add(s32 i, s16 kind, u16 flags, vec3 pos) {
    const u32 r = rec(i);
    fill(r, object_pool::kRecordSize, 0);
    poke16(r + object_pool::REC_KIND, u16(kind));
    poke16(r + object_pool::REC_FLAGS, flags);
    poke16(r + object_pool::REC_INDEX, u16(i));
    const u32 p = kind == 1 ? OBJ_WORLD_POS : kind == 2 ? PART_POS : FLIGHT_POS;
    for (u32 k = 0; k < 3; ++k) poke32(r + p + 4 * k, u32(pos[k]));
    poke16(r + object_pool::REC_NEXT, 0xFFFF);
    if (active.empty())
      poke16(object_pool::kActiveHead, u16(i));
    else
      poke16(rec(active.back()) + object_pool::REC_NEXT, u16(i));
    active.push_back(i);
    return r;
  }
  void test_word(u32 r, s16 kind, u32 n) {
    poke32(r + (kind == 1 ? OBJ_HIT_TEST : kind == 2 ? PART_HIT_TEST : FLIGHT_HIT_TEST), kTestRoutine + 0x100 * n);
  }
  u32 shoot() {
    g::r(g::A0, kOrigin);
    g::r(g::A1, kDir);
    g::r(g::S0, 0x1000);
    g::r(g::FP, 0xF000);
    g::f(20, fs::of_bits(0x20202020u));
    EXPECT_TRUE(run(kResolveShot));
    EXPECT_EQ(g::r(g::S0), 0x1000u);
    EXPECT_EQ(g::r(g::FP), 0xF000u);
    EXPECT_EQ(g::f(20).bits, 0x20202020u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
};

}  // namespace

TEST_F(ShotTest, WorldHitsPlayTheirCueAndSpawnTheEffectForCodeSeven) {
  struct Case {
    u32 code;
    u8 flags;
    bool effect;
    u32 cue;
  } cases[] = {{0x8005, 0, false, 5}, {0x800F, 0, true, 7}, {0x800F, 0x08, false, 7}, {0x8000, 0xF7, false, 0}};
  for (const auto& c : cases) {
    SetUp();
    pokef(kEffectDirection, 2.5f);
    poke8(kGameFlags, c.flags);
    pokef(kDir + 4, 4.0f);
    pokef(kDir, 3.0f);
    world(c.code, {100, 0, 0}, 100);
    EXPECT_EQ(shoot(), 0u);
    EXPECT_EQ(peekf(kRayLength), 5.0f);
    ASSERT_EQ(count(kSoundCue), 1);
    const auto cue = calls_of(kSoundCue)[0];
    EXPECT_EQ(cue.a[0], c.cue);
    EXPECT_EQ(cue.a[1], kSp + F_NEAREST);
    EXPECT_EQ(cue.a[2], 0u);
    ASSERT_EQ(count(kRandomKindSpawner), c.effect ? 1 : 0);
    if (c.effect) {
      const auto fx = calls_of(kRandomKindSpawner)[0];
      EXPECT_EQ(fx.a[0], kSp + F_NEAREST);
      EXPECT_EQ(fx.a[1], kSp + F_EFFECT_DIR);
      EXPECT_EQ(fx.a[2], 0u);
      EXPECT_EQ(fx.a[3], 0u);
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peekf(kSp + F_EFFECT_DIR + 4 * i), 2.5f);
    }
  }
  // Nothing hit: result 0 and no cue.
  SetUp();
  EXPECT_EQ(shoot(), 0u);
  EXPECT_EQ(count(kSoundCue), 0);
}

TEST_F(ShotTest, CandidateListKeepsShootableRecordsInFront) {
  const u32 a = add(1, 1, RECF_SHOT_CANDIDATE, {50, 7, 7});
  const u32 b = add(2, 2, RECF_SHOT_CANDIDATE, {60, 0, 0});
  poke16(b + PART_OWNER, 9);
  poke16(rec(9) + OBJ_DRAW_FLAGS, DRAWF_NO_SHOTS);            // its parent takes no shots
  add(3, 12, RECF_SHOT_CANDIDATE, {-1, 0, 0});                // behind the origin
  const u32 d = add(4, 12, RECF_SHOT_CANDIDATE, {0, 90, 0});  // key exactly 0
  add(5, 5, RECF_SHOT_CANDIDATE, {10, 0, 0});                 // another kind
  const u32 f = add(6, 1, RECF_SHOT_CANDIDATE, {30, 0, 0});
  poke16(f + OBJ_DRAW_FLAGS, DRAWF_NO_SHOTS);
  const u32 h = add(7, 12, RECF_SHOT_CANDIDATE | RECF_SHOT_MODEL, {5, 0, 0});  // only model-tested
  test_word(a, 1, 0);
  test_word(d, 12, 1);
  test_word(h, 12, 2);
  EXPECT_EQ(shoot(), 0u);
  ASSERT_EQ(count(kSortKeys), 1);
  EXPECT_EQ(calls_of(kSortKeys)[0].a[0], 2u);
  EXPECT_EQ(calls_of(kSortKeys)[0].a[1], kCandidates);
  EXPECT_EQ(tested, (std::vector<u32>{d, a}));
  EXPECT_EQ(count(kModelRayTest), 0);
}

// The candidate walk with a next index (or the head) on both sides of the
// pool's end: the pool's last record, a candidate in front, is tested; an
// index past the pool, or below 0 other than -1, ends the walk as the end
// marker does, though the record past the pool is a candidate too.
TEST_F(ShotTest, CandidateWalkEndsAtAnIndexOutsideThePool) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    for (const bool at_head : {false, true}) {
      SCOPED_TRACE(testing::Message() << e.index << (at_head ? " at the head" : " after record 1"));
      SetUp();
      const u32 a = add(1, 1, RECF_SHOT_CANDIDATE, {50, 7, 7});
      const u32 z = add(399, 1, RECF_SHOT_CANDIDATE, {40, 7, 7});
      test_word(a, 1, 0);
      test_word(z, 1, 1);
      pool_bounds::copy_record(399, 400);
      if (at_head)
        poke16(object_pool::kActiveHead, u16(e.index));
      else
        poke16(a + object_pool::REC_NEXT, u16(e.index));
      EXPECT_EQ(shoot(), 0u);
      std::vector<u32> want;
      if (e.in_pool) want.push_back(z);
      if (!at_head) want.push_back(a);
      EXPECT_EQ(tested, want);
      TearDown();
    }
  }
}

TEST_F(ShotTest, ModelTestedRecordsKeepTheNearestHit) {
  // Models 200, 201, 202 hit at distances 40, 30, 30; 203 is voided by its
  // callback; 204's parent takes no shots.
  stub(kModelRayTest, [](u32) {
    const s32 model = g::rs(g::A0);
    const u32 res = g::rd32(g::r(g::SP) + 20);
    const s32 dist = model == 200 ? 40 : model == 203 ? 10 : 30;
    for (u32 i = 0; i < 3; ++i) g::wr32(res + 4 * i, u32(model));
    g::wr32(res + 12, u32(dist));
    g::r(g::V0, model == 202 ? 0 : 0x8000u + u32(model - 200));
  });
  stub(kCallback, [](u32) { g::wr32(g::r(g::A1) + 12, 0x7FFFFFFFu); });
  s32 i = 1;
  std::vector<u32> recs;
  for (s16 model : {200, 201, 202, 203, 204}) {
    const s16 kind = model == 201 || model == 204 ? 2 : 1;
    const u32 r = add(i++, kind, RECF_SHOT_MODEL, {0, 0, 0});
    poke16(r + (kind == 1 ? OBJ_MODEL : PART_MODEL), u16(model));
    if (kind == 2) poke16(r + PART_OWNER, model == 204 ? 30 : 31);
    recs.push_back(r);
  }
  poke16(rec(30) + OBJ_DRAW_FLAGS, DRAWF_NO_SHOTS);
  poke32(recs[3] + OBJ_HIT_TEST, kCallback);
  // The nearest (201, kind 2) maps through its code map to a silent code.
  poke32(recs[1] + PART_HIT_DATA, kMaps);
  poke16(kMaps, 0x2000);
  poke16(rec(31) + REC_ID, 0x9123);
  world(0x8001, {1, 2, 3}, 35);
  EXPECT_EQ(shoot(), 1u);
  EXPECT_EQ(count(kModelRayTest), 4);
  const auto first = calls_of(kModelRayTest)[0];
  EXPECT_EQ(first.a[1], recs[0] + OBJ_WORLD_POS);
  EXPECT_EQ(first.a[2], recs[0] + OBJ_WORLD_MATRIX);
  EXPECT_EQ(first.a[3], kOrigin);
  EXPECT_EQ(calls_of(kModelRayTest)[1].a[2], recs[1] + PART_MATRIX);
  ASSERT_EQ(count(kCallback), 1);
  EXPECT_EQ(calls_of(kCallback)[0].a[0], 0x8003u);
  EXPECT_EQ(calls_of(kCallback)[0].a[1], kSp + F_SCRATCH);
  EXPECT_EQ(peek32(kSp + F_NEAREST_REC), recs[1]);
  EXPECT_EQ(peek32(kSp + F_NEAREST), 201u);
  // Code 0x8001 mapped: 0x2000 + 1, bit 15 set: silent, cue 1 with the parent's tag.
  ASSERT_EQ(count(kSoundCue), 1);
  EXPECT_EQ(calls_of(kSoundCue)[0].a[0], 1u);
  EXPECT_EQ(calls_of(kSoundCue)[0].a[2], 0xFFFF9123u);
  EXPECT_EQ(payloads.size(), 0u);
  EXPECT_EQ(peek8(rec(31) + OBJ_ACTION_SETUP), 0x41);
}

// A part's owner on both sides of the pool's end: the pool's last record is
// read for the no-shots flag as any other (clear: the part is ray-tested, or
// gathered as a candidate and tested); an owner past the pool or below it
// (-1 included) names no record, and the part is neither ray-tested nor a
// candidate, although the records there have the flag clear too.
TEST_F(ShotTest, APartWhoseOwnerIsOutsideThePoolTakesNoShot) {
  for (u16 mark : {u16(RECF_SHOT_MODEL), u16(RECF_SHOT_CANDIDATE)}) {
    for (s16 o : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
      SetUp();
      stub_ret(kModelRayTest, 0);
      for (s32 i : {399, 400, -1, -2}) poke16(rec(i) + OBJ_DRAW_FLAGS, 0);  // 0x7FFF lies past RAM
      const u32 r = add(1, 2, mark, {50, 0, 0});
      poke16(r + PART_MODEL, 200);
      poke16(r + PART_OWNER, u16(o));
      test_word(r, 2, 0);
      world(0, {1, 2, 3}, 35);
      shoot();
      SCOPED_TRACE(testing::Message() << mark << " " << o);
      const bool in_pool = o == 399;
      if (mark == RECF_SHOT_MODEL) {
        EXPECT_EQ(count(kModelRayTest), in_pool ? 1 : 0);
      } else {
        EXPECT_EQ(count(kModelRayTest), 0);
        EXPECT_EQ(count(kTestRoutine), in_pool ? 1 : 0);
      }
      TearDown();
    }
  }
}

TEST_F(ShotTest, CandidateHitOnAPartAnswersItsParent) {
  struct Case {
    s32 angle;  // relative to the heading
    u8 quadrant;
  } cases[] = {{0, 0x00},      {0x1FFF, 0x00}, {0x2000, 0x10}, {0x4000, 0x10}, {0x5FFF, 0x10},  {0x6000, 0x20},
               {0x8000, 0x20}, {0x9FFF, 0x20}, {0xA000, 0x30}, {0xC000, 0x30}, {-0x2000, 0x00}, {-0x2001, 0x30}};
  for (const auto& c : cases) {
    for (bool odd : {false, true}) {
      SetUp();
      const u32 r = add(1, 2, RECF_SHOT_CANDIDATE, {50, 0, 0});
      const u32 anchor = rec(12);
      poke16(r + PART_OWNER, 12);
      poke16(anchor + OBJ_WORLD_ANGLE_Y, 0x1000);
      poke16(anchor + OBJ_DRAW_FLAGS, odd ? DRAWF_ODD_RESPONSE : 0);
      poke16(anchor + REC_ID, 0x0BCD);
      poke8(anchor + OBJ_ACTION_SETUP, 0xFF);
      test_word(r, 2, 3);
      plans[3] = {0x8000u | 0x0300u | 0x0A, {50, 0, 0}};
      response_v0 = 0x00050000u + u32(0x1000 + c.angle) % 0x10000u;
      world(0x8001, {60, 0, 0}, 60);
      EXPECT_EQ(shoot(), 1u);
      const u32 j = 6 + (odd ? 1 : 0);
      ASSERT_EQ(count(kResponse + 0x100 * j), 1) << c.angle << " " << odd;
      const auto resp = calls_of(kResponse + 0x100 * j)[0];
      EXPECT_EQ(resp.a[0], kSp + F_SCRATCH);
      EXPECT_EQ(resp.a[1], kDir);
      EXPECT_EQ(resp.a[2], r);
      EXPECT_EQ(resp.a[3], anchor);
      EXPECT_EQ(peek16(anchor + OBJ_HIT_RESPONSE), u16(response_v0));
      EXPECT_EQ(peek8(anchor + OBJ_ACTION_SETUP), u8(0x0A | c.quadrant | 0x40)) << c.angle;
      EXPECT_EQ(peek8(anchor + OBJ_ACTION_SETUP_B), u8(response_v0 >> 8));
      EXPECT_EQ(peek32(anchor + OBJ_STATE_FLAGS), 0x00010000u);
      ASSERT_EQ(count(kQueueMessage), 1);
      const auto q = calls_of(kQueueMessage)[0];
      EXPECT_EQ(q.a[0], kEncodeObjectHit);
      EXPECT_EQ(q.a[1], anchor + OBJ_STATE_FLAGS);
      EXPECT_EQ(q.a[2], 0u);
      EXPECT_EQ(q.a[3], kHitMessageFlags);
      EXPECT_EQ(count(kSoundCue), 0);
    }
  }
}

TEST_F(ShotTest, DistanceBoundSilentAndPassThroughCodes) {
  struct Case {
    u32 first_code;
    s32 first_x;  // hit point of the nearer candidate
    u32 v0;
    int messages;
    int second_tested;
  } cases[] = {
      {0x8001, 60, 1, 1, 0},           // exactly at the nearest model hit: answered
      {0x8001, 61, 1, 1, 1},           // beyond it: the next candidate answers
      {0x8001 | 0x6000, 50, 1, 0, 0},  // silent and pass: no message, stop
      {0x8001 | 0x4000, 50, 1, 2, 1},  // pass: message, the next one too
      {0x18000000, 50, 1, 1, 1},       // kind 1: low 16 bits zero is a miss
  };
  for (const auto& c : cases) {
    SetUp();
    const u32 near = add(1, 1, RECF_SHOT_CANDIDATE, {10, 0, 0});
    const u32 far = add(2, 1, RECF_SHOT_CANDIDATE, {20, 0, 0});
    test_word(near, 1, 0);
    test_word(far, 1, 1);
    plans[0] = {c.first_code, {c.first_x, 0, 0}};
    plans[1] = {0x8002, {20, 0, 0}};
    world(0x8001, {60, 0, 0}, 60);
    EXPECT_EQ(shoot(), c.v0) << std::hex << c.first_code << std::dec << " " << c.first_x;
    EXPECT_EQ(int(payloads.size()), c.messages);
    EXPECT_EQ(int(std::count(tested.begin(), tested.end(), far)), c.second_tested);
    EXPECT_EQ(peek8(near + OBJ_ACTION_SETUP) & 0x30, 0);  // kind 1: no side quadrant
    EXPECT_EQ(peekf(kDepthKey), c.second_tested ? 20.0f : 10.0f);
  }
}

TEST_F(ShotTest, TargetRecordSendsItsPayloadAndPlayerAction) {
  for (u32 code : {0x8000u | 0x0500u, 0x8000u | 0x2500u}) {
    SetUp();
    const u32 r = add(1, 12, RECF_SHOT_CANDIDATE, {10, 0, 0});
    poke16(rec(1) + OBJ_DRAW_FLAGS, DRAWF_ODD_RESPONSE);  // never the odd entry for kind 12
    poke32(r + FLIGHT_OWNER, 0xAB123456u);
    poke16(r + FLIGHT_ACTION, 2);
    test_word(r, 12, 4);
    plans[4] = {code, {10, 0, 0}};
    EXPECT_EQ(shoot(), 1u);
    ASSERT_EQ(count(kResponse + 0x100 * 10), 1);
    EXPECT_EQ(calls_of(kResponse + 0x100 * 10)[0].a[3], 0u);
    if (code & 0x2000u) {
      EXPECT_EQ(payloads.size(), 0u);
      EXPECT_EQ(count(kPlayerAction), 0);
      EXPECT_EQ(peek32(r + FLIGHT_STATE), 0u);
    } else {
      ASSERT_EQ(payloads.size(), 1u);
      EXPECT_EQ(calls_of(kQueueMessage)[0].a[0], kEncodeTargetHit);
      EXPECT_EQ(calls_of(kQueueMessage)[0].a[1], kSp + F_PAYLOAD);
      EXPECT_EQ(std::vector<u8>(payloads[0].begin(), payloads[0].begin() + 3), (std::vector<u8>{0x12, 0x34, 0x56}));
      EXPECT_EQ(peek32(r + FLIGHT_STATE), 0x00010000u);
      ASSERT_EQ(count(kPlayerAction), 1);
      EXPECT_EQ(calls_of(kPlayerAction)[0].a[0], 2u);
    }
    EXPECT_EQ(count(kHitSequence), 0);
  }
}

TEST_F(ShotTest, RecordOutcomeMapsTheModelsCode) {
  struct Case {
    s16 kind;
    std::vector<s16> map;
    u32 model_code;
    u8 nibble;
    u32 entry;
  } cases[] = {
      {1, {-1, 0, 1, 2, 3, 4, 0x0206, 6, 7}, 0x8005, 6, 4},  // index 1 + 5
      {2, {10}, 0x8003, 13, 0},                              // 10 + 3 = 0x800D
  };
  for (const auto& c : cases) {
    SetUp();
    stub(kModelRayTest, [c](u32) {
      const u32 res = g::rd32(g::r(g::SP) + 20);
      g::wr32(res + 12, 20);
      g::r(g::V0, c.model_code);
    });
    const u32 r = add(1, c.kind, RECF_SHOT_MODEL, {0, 0, 0});
    const u32 anchor = c.kind == 1 ? r : rec(8);
    if (c.kind == 2) poke16(r + PART_OWNER, 8);
    poke32(r + (c.kind == 1 ? OBJ_HIT_DATA : PART_HIT_DATA), kMaps);
    for (u32 k = 0; k < c.map.size(); ++k) poke16(kMaps + 2 * k, u16(c.map[k]));
    poke16(anchor + OBJ_WORLD_ANGLE_Y, 0);
    response_v0 = 0x8000;  // a half turn: quadrant 0x20, for kind 1 too
    EXPECT_EQ(shoot(), 1u);
    ASSERT_EQ(count(kResponse + 0x100 * c.entry), 1) << c.kind;
    const auto resp = calls_of(kResponse + 0x100 * c.entry)[0];
    EXPECT_EQ(resp.a[0], kSp + F_NEAREST);
    EXPECT_EQ(resp.a[2], r);
    EXPECT_EQ(resp.a[3], anchor);
    EXPECT_EQ(peek8(anchor + OBJ_ACTION_SETUP), u8(c.nibble | 0x20 | 0x40));
    EXPECT_EQ(peek8(anchor + OBJ_ACTION_SETUP_B), 0x80);
    EXPECT_EQ(peek32(anchor + OBJ_STATE_FLAGS), 0x00010000u);
    ASSERT_EQ(count(kQueueMessage), 1);
    EXPECT_EQ(calls_of(kQueueMessage)[0].a[1], anchor + OBJ_STATE_FLAGS);
    EXPECT_EQ(count(kSoundCue), 0);
  }
}

TEST_F(ShotTest, NearestRecordWhoseKindChangedTakesNoAnswer) {
  // Its callback turns the record into another kind after its hit was kept.
  stub(kModelRayTest, [](u32) {
    g::wr32(g::rd32(g::r(g::SP) + 20) + 12, 20);
    g::r(g::V0, 0x8001);
  });
  const u32 r = add(1, 1, RECF_SHOT_MODEL, {0, 0, 0});
  poke32(r + OBJ_HIT_TEST, kCallback);
  stub(kCallback, [r](u32) { g::wr16(r + object_pool::REC_KIND, 5); });
  EXPECT_EQ(shoot(), 0u);
  EXPECT_EQ(peek32(kSp + F_NEAREST_REC), r);
  EXPECT_EQ(count(kResponse), 0);
  EXPECT_EQ(count(kQueueMessage), 0);
  EXPECT_EQ(count(kSoundCue), 0);
}

TEST_F(ShotTest, EmptyHooksChangeNothing) {
  for (u32 hook : {kHookA, kHookB, kHookC}) {
    g::r(g::V0, 0x1234);
    g::r(g::A0, 0x5678);
    ASSERT_TRUE(run(hook));
    EXPECT_EQ(g::r(g::V0), 0x1234u);
    EXPECT_EQ(g::r(g::A0), 0x5678u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

// The ray and the candidates' keys on all three axes from an origin off 0:
// direction (2, 3, 6), length sqrt(4 + 9 + 36) = 7; the key of a record is
// the direction's dot product with its offset from the origin: (10, 20, -5)
// gives 20 + 60 - 30 = 50, (-7, 1, 2) gives -14 + 3 + 12 = 1, (3, 0, -1)
// gives 6 - 6 = 0 (kept), (1, 2, -2) gives 2 + 6 - 12 = -4 (left out).
TEST_F(ShotTest, RayLengthAndKeysTakeEveryAxisFromTheOrigin) {
  const vec3 o = {100, -200, 300};
  for (u32 i = 0; i < 3; ++i) poke32(kOrigin + 4 * i, u32(o[i]));
  pokef(kDir, 2.0f);
  pokef(kDir + 4, 3.0f);
  pokef(kDir + 8, 6.0f);
  const auto at = [&o](vec3 d) { return vec3{o[0] + d[0], o[1] + d[1], o[2] + d[2]}; };
  const u32 a = add(1, 1, RECF_SHOT_CANDIDATE, at({10, 20, -5}));
  const u32 b = add(2, 12, RECF_SHOT_CANDIDATE, at({-7, 1, 2}));
  add(3, 12, RECF_SHOT_CANDIDATE, at({1, 2, -2}));
  const u32 d = add(4, 2, RECF_SHOT_CANDIDATE, at({3, 0, -1}));
  poke16(d + PART_OWNER, 9);
  test_word(a, 1, 0);
  test_word(b, 12, 1);
  test_word(d, 2, 2);
  std::vector<std::pair<float, u32>> keys;  // the list as the sort receives it
  stub(kSortKeys, [&keys](u32) {
    const u32 list = g::r(g::A1);
    for (u32 i = 0; i < g::r(g::A0); ++i) keys.push_back({g::rdf(list + 8 * i).host(), g::rd32(list + 8 * i + 4)});
    // Nearest first: 0, 1, 50.
    const std::pair<float, u32> sorted[] = {{0.0f, 4}, {1.0f, 2}, {50.0f, 1}};
    for (u32 i = 0; i < 3; ++i) {
      g::wr32(list + 8 * i, f32_bits(sorted[i].first));
      g::wr32(list + 8 * i + 4, sorted[i].second);
    }
  });
  EXPECT_EQ(shoot(), 0u);
  EXPECT_EQ(peekf(kRayLength), 7.0f);
  EXPECT_EQ(keys, (std::vector<std::pair<float, u32>>{{50.0f, 1}, {1.0f, 2}, {0.0f, 4}}));
  EXPECT_EQ(tested, (std::vector<u32>{d, b, a}));
  EXPECT_EQ(peekf(kDepthKey), 50.0f);
}

// A candidate's hit point against the nearest model hit (13) by its distance
// from an origin off 0 on all three axes: (12, -4, 3) is 13 away, on the
// bound, and answers; (12, -4, 2) is sqrt(164) = 12.8 away and answers;
// (12, -4, 4) is sqrt(176) = 13.3 away and does not (dropping its y or z
// term would bring it inside).
TEST_F(ShotTest, TheHitPointsDistanceTakesEveryAxisFromTheOrigin) {
  const vec3 o = {100, -200, 300};
  struct Case {
    vec3 offset;
    u32 v0;
  } cases[] = {{{12, -4, 3}, 1}, {{12, -4, 2}, 1}, {{12, -4, 4}, 0}, {{-12, 4, -4}, 0}};
  for (const auto& c : cases) {
    SetUp();
    for (u32 i = 0; i < 3; ++i) poke32(kOrigin + 4 * i, u32(o[i]));
    const u32 r = add(1, 1, RECF_SHOT_CANDIDATE, {o[0] + 5, o[1], o[2]});
    test_word(r, 1, 0);
    plans[0] = {0x8001, {o[0] + c.offset[0], o[1] + c.offset[1], o[2] + c.offset[2]}};
    world(0x8002, {0, 0, 0}, 13);
    EXPECT_EQ(shoot(), c.v0) << c.offset[0] << " " << c.offset[1] << " " << c.offset[2];
    EXPECT_EQ(int(payloads.size()), int(c.v0));
    // Not answered: the world hit's cue.
    EXPECT_EQ(count(kSoundCue), c.v0 ? 0 : 1);
  }
}

// Model hits at equal distances keep the earlier one, and one at the world
// hit's distance does not replace it; a kind-1 record that takes no shots is
// not tested.
TEST_F(ShotTest, EqualModelDistancesKeepTheEarlierHit) {
  struct Case {
    s32 first, second, world;
    int nearest;  // index of the kept record, 0: the world hit
  } cases[] = {{30, 30, 35, 1}, {31, 30, 35, 2}, {35, 36, 35, 0}, {34, 36, 35, 1}};
  for (const auto& c : cases) {
    SetUp();
    stub(kModelRayTest, [c](u32) {
      const u32 res = g::rd32(g::r(g::SP) + 20);
      g::wr32(res + 12, u32(g::rs(g::A0) == 300 ? c.first : c.second));
      g::r(g::V0, 0x8001);
    });
    const u32 r1 = add(1, 1, RECF_SHOT_MODEL, {0, 0, 0});
    const u32 shy = add(2, 1, RECF_SHOT_MODEL, {0, 0, 0});
    const u32 r2 = add(3, 1, RECF_SHOT_MODEL, {0, 0, 0});
    poke16(r1 + OBJ_MODEL, 300);
    poke16(shy + OBJ_MODEL, 300);
    poke16(shy + OBJ_DRAW_FLAGS, DRAWF_NO_SHOTS);
    poke16(r2 + OBJ_MODEL, 301);
    for (u32 r : {r1, r2}) poke32(r + OBJ_HIT_DATA, kMaps);
    poke16(kMaps, 0x0100);
    world(0x8003, {1, 2, 3}, c.world);
    shoot();
    EXPECT_EQ(count(kModelRayTest), 2) << c.first << " " << c.second;
    const u32 kept = c.nearest == 0 ? 0u : c.nearest == 1 ? r1 : r2;
    EXPECT_EQ(peek32(kSp + F_NEAREST_REC), kept) << c.first << " " << c.second;
    EXPECT_EQ(s32(peek32(kSp + F_NEAREST + 12)), std::min({c.first, c.second, c.world}));
  }
}

// A part's candidate hit is any non-zero code, its low sixteen bits zero
// too (a kind-1 record's is not): entry 0 answers for the part's parent.
TEST_F(ShotTest, APartsHitWithZeroLowBitsStillAnswers) {
  const u32 r = add(1, 2, RECF_SHOT_CANDIDATE, {50, 0, 0});
  poke16(r + PART_OWNER, 12);
  test_word(r, 2, 3);
  plans[3] = {0x00010000u, {50, 0, 0}};
  world(0x8001, {60, 0, 0}, 60);
  EXPECT_EQ(shoot(), 1u);
  ASSERT_EQ(count(kResponse), 1);
  EXPECT_EQ(calls_of(kResponse)[0].a[3], rec(12));
  EXPECT_EQ(count(kSoundCue), 0);
}

// Candidates in front whose hit-test word is 0 (one of each kind), a record
// in front with neither shot flag, and a candidate whose kind the hit test
// of a nearer one turns into another: each is passed over without a test,
// and with no hit the outcome answers 0.
TEST_F(ShotTest, CandidatesWithoutATestOrOfAnotherKindArePassedOver) {
  add(1, 1, RECF_SHOT_CANDIDATE, {10, 0, 0});
  const u32 b = add(2, 2, RECF_SHOT_CANDIDATE, {20, 0, 0});
  poke16(b + PART_OWNER, 9);  // an owner that takes shots
  add(3, 12, RECF_SHOT_CANDIDATE, {30, 0, 0});
  add(4, 1, 0, {5, 0, 0});
  const u32 e = add(5, 12, RECF_SHOT_CANDIDATE, {40, 0, 0});
  const u32 f = add(6, 1, RECF_SHOT_CANDIDATE, {50, 0, 0});
  test_word(e, 12, 0);
  test_word(f, 1, 1);
  stub(kTestRoutine, [this, f](u32) {
    tested.push_back(g::r(g::A2));
    g::wr16(f + object_pool::REC_KIND, 5);
    g::r(g::V0, 0);
  });
  EXPECT_EQ(shoot(), 0u);
  ASSERT_EQ(count(kSortKeys), 1);
  EXPECT_EQ(calls_of(kSortKeys)[0].a[0], 5u);
  EXPECT_EQ(tested, (std::vector<u32>{e}));
  EXPECT_EQ(count(kResponse), 0);
  EXPECT_EQ(count(kQueueMessage), 0);
  EXPECT_EQ(count(kSoundCue), 0);
}
