// The attached part-state object: the update and removal, the three parent
// cases with detach, the world position and angles, the counter and release,
// the event effects with their sounds, and the draws of the marked parts.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "guest/marked_parts/marked_parts.h"
#include "guest/testing/stale_records.h"
#include "guest/marked_parts/tests/unpack_vector_stub.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/world_angles.h"

using namespace marked_parts;

namespace {

u32 pool(u32 i) { return 0x802F4DB0u + 696u * i; }
const u32 kRec = pool(10), kObj = pool(11), kPart = pool(12);
constexpr u32 kAttached = 0x800FB104u;
constexpr u32 kList = 0x80241000u;

class AttachedObjectTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    update_events = 0;
    update_state = 0;
    atan_result = 0;
    atan_args.clear();
    poke16(kRec + 12, 10);
    poke16(kRec + OBJ_PARENT_INDEX, 0xFFFF);
    poke16(kRec + OBJ_PARENT_PART, 0xFFFF);
    poke16(kRec + OBJ_MODEL, 200);
    poke32(kRec + REC_DESCRIPTOR, 1);
    for (u32 j = 0; j < 3; ++j) {
      poke32(kRec + OBJ_LOCAL_POS + 4 * j, u32(100 * (j + 1)));
      poke16(kRec + OBJ_LOCAL_ANGLES + 2 * j, u16(0x100 * (j + 1)));
      poke32(kRec + OBJ_WORLD_POS + 4 * j, u32(-7 * s32(j + 1)));
      poke16(kRec + OBJ_WORLD_ANGLES + 2 * j, u16(0x700 + j));
    }
    for (u32 e = 0; e < 9; ++e) {
      poke16(kRec + OBJ_LOCAL_MATRIX + 2 * e, u16(0x10 + e));
      poke16(kRec + OBJ_WORLD_MATRIX + 2 * e, u16(0x70 + e));
    }
    // The parent object at (1000, 2000, 3000) with (0,1) = 1, (1,0) = 0.5, (2,2) = 1.
    const s16 m[9] = {0, 0x4000, 0, 0x2000, 0, 0, 0, 0, 0x4000};
    for (u32 e = 0; e < 9; ++e) {
      poke16(kObj + OBJ_WORLD_MATRIX + 2 * e, u16(m[e]));
      poke16(kPart + multipart_models::PART_MATRIX + 2 * e, u16(m[e]));
    }
    for (u32 j = 0; j < 3; ++j) {
      poke32(kObj + OBJ_WORLD_POS + 4 * j, 1000 * (j + 1));
      poke32(kPart + multipart_models::PART_POS + 4 * j, u32(-1000 * s32(j + 1)));
    }
    poke16(kObj + OBJ_MODEL, 5);
    poke16(kPart + 10, 2);
    poke16(kPart + multipart_models::PART_MODEL, 5);
    pokef(0x802C1EA4u, 1.0f / 16384.0f);
    pokef(0x802C1ED8u, 1.0f / 8192.0f);
    // Angle constants: every set multiplies by 2, divides by 1, splits at 100.
    for (u32 a = 0x802C1EA8u; a < 0x802C1F0Cu; a += 12) {
      if (a == 0x802C1ED8u) a += 4;
      pokef(a, 2.0f);
      pokef(a + 4, 1.0f);
      pokef(a + 8, 100.0f);
    }
    pokef(kAttachedPointScale, 1.0f / 16384.0f);
    stub(prog::kObjectUpdate, [this](u32) {
      g::wr16(kRec + MARKED_EVENTS, update_events);
      g::wr32(kRec + OBJ_STATE_FLAGS, g::rd32(kRec + OBJ_STATE_FLAGS) | update_state);
    });
    stub(prog::kAngleMatrix);
    stub(prog::kMatrixProduct);
    stub(prog::kArctan, [this](u32) {
      atan_args.push_back({g::f(12).host(), g::f(14).host()});
      g::f(0, g::fs::of_bits(f32_bits(atan_result)));
    });
    stub(prog::kModelPacket);
    stub(prog::kModelPacketAlt);
    stub_ret(object_pool::kAlloc, u32(-1));
  }
  u32 attach(u32 byte) {
    g::r(g::A0, kRec);
    g::r(g::A1, byte);
    g::r(g::S7, 0x77);
    EXPECT_TRUE(run(kAttached));
    EXPECT_EQ(g::r(g::S7), 0x77u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
  std::vector<u32> drawn(u32 builder) {
    std::vector<u32> v;
    for (const auto& c : calls_of(builder)) {
      EXPECT_EQ(c.a[1], kRec + OBJ_WORLD_POS);
      EXPECT_EQ(c.a[2], kRec + OBJ_WORLD_MATRIX);
      v.push_back(c.a[0]);
    }
    return v;
  }
  s32 word(u32 a) { return s32(peek32(a)); }
  // Events for parts 0 and 2 on model 0x130, whose point list has entries
  // for parts 2 and 0 (A = (j, 0, 0), B = C = 0), and the sound on.
  void two_part_points() {
    update_events = 0x0005;
    poke16(kRec + OBJ_MODEL, 0x130);
    poke32(kPartPointTable + 12 * (0x130 - 128) + 4, kList);
    poke8(kList, 2);
    for (u32 i = 1; i < 28; ++i) poke8(kList + i, 0);
    poke8(kList + 3, 2);
    poke8(kList + 28, 0);
    for (u32 i = 1; i < 28; ++i) poke8(kList + 28 + i, 0);
    poke8(kList + 28 + 3, 1);
    poke8(kList + 56, 0xFF);
    stub(kUnpackVector, marked_parts_test::unpack_vector);
    poke32(prog::kSoundSet, 0x80250000u);
    poke16(0x80250004u, 1);
    stub_ret(prog::kSoundCodePick, 0x1FFFF);
    stub(prog::kSoundRequest);
  }
  u16 update_events = 0;
  u32 update_state = 0;
  float atan_result = 0;
  std::vector<std::pair<float, float>> atan_args;
};

TEST_F(AttachedObjectTest, RemovalReleasesAndReturnsTheEventsOfTheUpdate) {
  update_events = 0x0102;
  update_state = 0x08000000u;
  poke32(kRec + OBJ_STATE_FLAGS, 0x00010000u);
  poke16(kRec + 8, 0x0004);
  EXPECT_EQ(attach(0x40), 0x42u);
  EXPECT_EQ(peek16(kRec + 8), 0x8004u);
  EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), 0x08000000u);
  EXPECT_EQ(called_addrs(), std::vector<u32>{prog::kObjectUpdate});
}

TEST_F(AttachedObjectTest, UpdateGatesAndPause) {
  struct gate_case {
    s16 pause;
    u32 key;
    s16 skip;
    bool update;
    u16 events_end;
    u16 counter_end;
  };
  const gate_case cases[] = {
      {0, 1, 0, true, 0x0003, 4},
      {0, 0, 0, false, 0x0000, 4},
      {0, 1, 1, false, 0x0000, 4},
      {1, 1, 0, false, 0x0550, 3},  // paused: old events kept, no count
  };
  for (const auto& c : cases) {
    SetUp();
    update_events = 0x0003;
    poke16(prog::kPause, u16(c.pause));
    poke32(kRec + REC_DESCRIPTOR, c.key);
    poke16(kRec + OBJ_SKIP_UPDATE, u16(c.skip));
    poke16(kRec + MARKED_EVENTS, 0x0550);
    poke16(kRec + MARKED_COUNTER, 3);
    poke32(kRec + OBJ_STATE_FLAGS, 0x04010000u);  // nothing drawn
    const u32 v0 = attach(0x80);
    EXPECT_EQ(count(prog::kObjectUpdate), c.update ? 1 : 0) << c.pause << c.key << c.skip;
    EXPECT_EQ(peek16(kRec + MARKED_EVENTS), c.events_end);
    EXPECT_EQ(v0, 0x80u | (c.events_end & 0xFF));
    EXPECT_EQ(peek16(kRec + MARKED_COUNTER), c.counter_end);
    EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), c.pause ? 0x04010000u : 0x04000000u);
    EXPECT_EQ(peek16(kRec + OBJ_SKIP_UPDATE), c.pause ? u16(c.skip) : 0u);
    TearDown();
  }
}

TEST_F(AttachedObjectTest, StandingAloneCopiesTheLocalPose) {
  attach(0);
  for (u32 j = 0; j < 3; ++j) {
    EXPECT_EQ(word(kRec + OBJ_WORLD_POS + 4 * j), s32(100 * (j + 1)));
    EXPECT_EQ(peek16(kRec + OBJ_WORLD_ANGLES + 2 * j), 0x100 * (j + 1));
  }
  for (u32 e = 0; e < 9; ++e) EXPECT_EQ(peek16(kRec + OBJ_WORLD_MATRIX + 2 * e), 0x10 + e);
  const auto m = calls_of(prog::kAngleMatrix);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].a[0], 0x100u);
  EXPECT_EQ(m[0].a[1], 0x200u);
  EXPECT_EQ(m[0].a[2], 0x300u);
  EXPECT_EQ(m[0].a[3], kRec + OBJ_LOCAL_MATRIX);
}

TEST_F(AttachedObjectTest, FollowingTheObjectOrAPart) {
  struct follow_case {
    s16 obj, part;
    u32 obj_state;
    u16 part_flags, part_kind;
    bool detach;
    bool on_part;
  };
  const follow_case cases[] = {
      {11, -1, 0, 0, 2, false, false},         {11, 11, 0, 0, 2, false, false},  // +162 = +160: the object
      {11, 12, 0, 0, 2, false, true},          {11, -1, 0x08000000u, 0, 2, true, false},
      {11, 12, 0x08000000u, 0, 2, true, true}, {11, 12, 0, 0x8000, 2, true, true},
      {11, 12, 0, 0, 1, true, true},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + OBJ_PARENT_INDEX, u16(c.obj));
    poke16(kRec + OBJ_PARENT_PART, u16(c.part));
    poke32(kObj + OBJ_STATE_FLAGS, c.obj_state);
    poke16(kPart + 8, c.part_flags);
    poke16(kPart + 10, c.part_kind);
    attach(0);
    const auto prod = calls_of(prog::kMatrixProduct);
    if (c.detach) {
      EXPECT_TRUE(prod.empty());
      EXPECT_EQ(peek16(kRec + OBJ_PARENT_INDEX), 0xFFFFu);
      EXPECT_EQ(peek16(kRec + OBJ_PARENT_PART), 0xFFFFu);
      EXPECT_EQ(peek16(kRec + OBJ_MODEL), 0xFFFFu);
      for (u32 j = 0; j < 3; ++j) {
        EXPECT_EQ(word(kRec + OBJ_LOCAL_POS + 4 * j), -7 * s32(j + 1));
        EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLES + 2 * j), 0x700 + j);
      }
      for (u32 e = 0; e < 9; ++e) EXPECT_EQ(peek16(kRec + OBJ_LOCAL_MATRIX + 2 * e), 0x70 + e);
    } else {
      ASSERT_EQ(prod.size(), 1u);
      const u32 m = c.on_part ? kPart + multipart_models::PART_MATRIX : kObj + OBJ_WORLD_MATRIX;
      EXPECT_EQ(prod[0].a[0], m);
      EXPECT_EQ(prod[0].a[1], kRec + OBJ_LOCAL_MATRIX);
      EXPECT_EQ(prod[0].a[2], kRec + OBJ_WORLD_MATRIX);
      // Local (100, 200, 300): x = 200 * 0.5, y = 100, z = 300, scaled by 1
      // after the object and by 2 after a part, plus the parent's position.
      const s32 k = c.on_part ? 2 : 1, sign = c.on_part ? -1 : 1;
      EXPECT_EQ(word(kRec + OBJ_WORLD_POS), 100 * k + sign * 1000) << c.part;
      EXPECT_EQ(word(kRec + OBJ_WORLD_POS + 4), 100 * k + sign * 2000) << c.part;
      EXPECT_EQ(word(kRec + OBJ_WORLD_POS + 8), 300 * k + sign * 3000) << c.part;
      EXPECT_EQ(peek16(kRec + OBJ_MODEL), 200u);
    }
    TearDown();
  }
}

// Parent indices outside the pool (400 and up, or negative) name no record:
// an object index there stands the record alone, a part index there lets it
// follow the object; index 399 is the pool's last record and is followed.
TEST_F(AttachedObjectTest, ParentIndicesOutsideThePoolNameNoRecord) {
  const u32 kLast = pool(399);
  struct index_case {
    s16 obj, part;
    bool object_at_last, part_at_last;
    u32 matrix;  // the parent matrix multiplied, 0 = standing alone
    s32 sign, k;
  };
  const index_case cases[] = {
      {399, -1, true, false, kLast + OBJ_WORLD_MATRIX, 1, 1},
      {400, -1, false, false, 0, 0, 0},
      {0x7FFF, -1, false, false, 0, 0, 0},
      {-300, 12, false, false, 0, 0, 0},
      {11, 399, false, true, kLast + multipart_models::PART_MATRIX, -1, 2},
      {11, 400, false, false, kObj + OBJ_WORLD_MATRIX, 1, 1},
      {11, 0x7FFF, false, false, kObj + OBJ_WORLD_MATRIX, 1, 1},
      {11, -300, false, false, kObj + OBJ_WORLD_MATRIX, 1, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    pool_bounds::fill_past_pool();
    if (c.object_at_last) pool_bounds::copy_record(11, 399);
    if (c.part_at_last) pool_bounds::copy_record(12, 399);
    poke16(kRec + OBJ_PARENT_INDEX, u16(c.obj));
    poke16(kRec + OBJ_PARENT_PART, u16(c.part));
    attach(0);
    // The indices are left as they were: nothing was detached.
    EXPECT_EQ(peek16(kRec + OBJ_PARENT_INDEX), u16(c.obj)) << c.obj << " " << c.part;
    EXPECT_EQ(peek16(kRec + OBJ_PARENT_PART), u16(c.part)) << c.obj << " " << c.part;
    EXPECT_EQ(peek16(kRec + OBJ_MODEL), 200u) << c.obj << " " << c.part;
    const auto prod = calls_of(prog::kMatrixProduct);
    if (c.matrix == 0) {
      EXPECT_TRUE(prod.empty()) << c.obj;
      for (u32 j = 0; j < 3; ++j) EXPECT_EQ(word(kRec + OBJ_WORLD_POS + 4 * j), s32(100 * (j + 1))) << c.obj;
    } else {
      ASSERT_EQ(prod.size(), 1u) << c.obj << " " << c.part;
      EXPECT_EQ(prod[0].a[0], c.matrix) << c.obj << " " << c.part;
      EXPECT_EQ(word(kRec + OBJ_WORLD_POS), 100 * c.k + c.sign * 1000) << c.obj << " " << c.part;
      EXPECT_EQ(word(kRec + OBJ_WORLD_POS + 8), 300 * c.k + c.sign * 3000) << c.obj << " " << c.part;
    }
    TearDown();
  }
}

TEST_F(AttachedObjectTest, ParentWithoutAModelTakesTheModelAway) {
  for (const s16 part : {s16(-1), s16(12)}) {
    SetUp();
    poke16(kRec + OBJ_PARENT_INDEX, 11);
    poke16(kRec + OBJ_PARENT_PART, u16(part));
    poke16(kObj + OBJ_MODEL, part < 0 ? 0xFFFF : 5);
    poke16(kPart + multipart_models::PART_MODEL, part < 0 ? 5 : 0xFFFF);
    attach(0xFF);
    EXPECT_EQ(peek16(kRec + OBJ_MODEL), 0xFFFFu);
    EXPECT_EQ(count(prog::kModelPacket), 0);
    TearDown();
  }
}

TEST_F(AttachedObjectTest, WorldAngles) {
  struct angle_case {
    std::vector<s16> m;
    float atan;
    u16 x, y, z;
    std::vector<std::pair<float, float>> args;  // (y, x) of each arctangent
  };
  const angle_case cases[] = {
      // m20 = m22 = 0: x by the sign of m21, y from (-m02, m00); f = 2 * 10.
      {{3, 0, 5, 0, 0, 0, 0, 0, 0}, 10.0f, 0x4000, 20, 0, {{-5.0f, 3.0f}}},
      {{3, 0, 5, 0, 0, 0, 0, -1, 0}, 60.0f, 0xC000, 20, 0, {{-5.0f, 3.0f}}},  // 120 - 100
      // The identity: m10 = m12 = 0, m11 > 0: x = z = 0, y only.
      {{0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000}, 10.0f, 0, 20, 0, {{0.0f, 16384.0f}}},
      // m20 = 3, m22 = 4, m21 = 0, m12 = 1: h = 5; a = (4, 0, -3), b = (0, 25, 0);
      // ca = 4 / 5, cb = 25 * m01 / 25 = 2.
      {{1, 2, 0, 0, 0, 1, 3, 0, 4}, 10.0f, 20, 20, 20, {{3.0f, 4.0f}, {-0.0f, 5.0f}, {2.0f, 0.8f}}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + OBJ_PARENT_INDEX, 11);
    stub(prog::kMatrixProduct, [&c](u32) {
      for (u32 e = 0; e < 9; ++e) g::wr16(g::r(g::A2) + 2 * e, u16(c.m[e]));
    });
    atan_result = c.atan;
    attach(0);
    EXPECT_EQ(peek16(kRec + OBJ_WORLD_ANGLES), c.x);
    EXPECT_EQ(peek16(kRec + OBJ_WORLD_ANGLES + 2), c.y);
    EXPECT_EQ(peek16(kRec + OBJ_WORLD_ANGLES + 4), c.z);
    ASSERT_EQ(atan_args.size(), c.args.size()) << c.m[0] << " " << c.m[7];
    for (u32 i = 0; i < c.args.size(); ++i) {
      EXPECT_FLOAT_EQ(atan_args[i].first, c.args[i].first) << i;
      EXPECT_FLOAT_EQ(atan_args[i].second, c.args[i].second) << i;
    }
    TearDown();
  }
}

// The flat path's y and the general path's z end at the conversion tails
// that both copies jump to, 0x800FBA80-0x800FBAA8 and 0x800FBD64-0x800FBD8C:
// after an object and after a part, each path charges at its tail's first
// word the compare and the store (2 + 2) with the side it takes (the
// split's 4, the plain 3), nothing elsewhere in either tail, and the upright
// path reaches neither tail.
TEST_F(AttachedObjectTest, TheFlatYAndTheZEndAtTheTailsBothCopiesShare) {
  struct tail_words {
    int at_first = 0, after_first = 0;
  };
  static tail_words pole, z;
  static void (*next)(int, const g::place&) = nullptr;
  const auto watch = [](int n, const g::place& at) {
    for (auto [tail, first, last] :
         {std::tuple{&pole, 0x800FBA80u, 0x800FBAA8u}, std::tuple{&z, 0x800FBD64u, 0x800FBD8Cu}})
      if (kq_pc >= first && kq_pc <= last) (kq_pc == first ? tail->at_first : tail->after_first) += n;
    if (next) next(n, at);
  };
  struct row {
    const char* what;
    std::vector<s16> m;
    float atan;  // f = 2 atan against the split at 100
    int pole, z;
  };
  const row rows[] = {
      {"flat, plain", {3, 0, 5, 0, 0, 0, 0, 0, 0}, 10.0f, 7, 0},
      {"flat, split", {3, 0, 5, 0, 0, 0, 0, 0, 0}, 60.0f, 8, 0},
      {"upright", {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000}, 60.0f, 0, 0},
      {"general, plain", {1, 2, 0, 0, 0, 1, 3, 0, 4}, 10.0f, 0, 7},
      {"general, split", {1, 2, 0, 0, 0, 1, 3, 0, 4}, 60.0f, 0, 8},
  };
  int cases = 0;
  for (bool on_part : {false, true}) {
    for (const row& r : rows) {
      SCOPED_TRACE(std::string(r.what) + (on_part ? " after a part" : " after an object"));
      SetUp();
      poke16(kRec + OBJ_PARENT_INDEX, 11);
      if (on_part) poke16(kRec + OBJ_PARENT_PART, 12);
      stub(prog::kMatrixProduct, [&r](u32) {
        for (u32 e = 0; e < 9; ++e) g::wr16(g::r(g::A2) + 2 * e, u16(r.m[e]));
      });
      atan_result = r.atan;
      pole = {};
      z = {};
      next = g::charge_seen;
      g::charge_seen = watch;
      attach(0);
      g::charge_seen = next;
      EXPECT_EQ(atan_args.size(), r.z ? 3u : 1u);
      EXPECT_EQ(pole.at_first, r.pole);
      EXPECT_EQ(z.at_first, r.z);
      EXPECT_EQ(pole.after_first + z.after_first, 0);
      ++cases;
      TearDown();
    }
  }
  EXPECT_EQ(cases, 10);
}

TEST_F(AttachedObjectTest, CounterAndRelease) {
  struct counter_case {
    s16 pause;
    u16 counter;
    s16 model;
    u16 counter_end;
    bool released;
  };
  const counter_case cases[] = {
      {0, 14, -1, 15, false},  {0, 15, -1, 16, true},  {0, 16, -1, 16, true},
      {0, 15, 127, 16, false}, {1, 15, -1, 15, false}, {0, 0xFFFF, -1, 0, false},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    poke16(kRec + MARKED_COUNTER, c.counter);
    poke16(kRec + OBJ_MODEL, u16(c.model));
    attach(0xFF);
    EXPECT_EQ(peek16(kRec + MARKED_COUNTER), c.counter_end) << c.counter;
    EXPECT_EQ((peek16(kRec + 8) & 0x8000) != 0, c.released) << c.counter;
    EXPECT_EQ(count(prog::kModelPacket), 0);
    TearDown();
  }
}

TEST_F(AttachedObjectTest, DrawsTheMarkedPartsWithTheChosenBuilder) {
  struct draw_case {
    u32 byte;
    u16 events;
    u16 own_flags, parent_flags;
    bool follow;
    u32 state;
    std::vector<u32> models;
    bool alt;
  };
  const draw_case cases[] = {
      {0x00, 0, 0, 0, false, 0, {}, false},
      {0x81, 0, 0, 0, false, 0, {200, 207}, false},
      {0x01, 0x0004, 0, 0, false, 0, {200, 202}, false},
      {0x02, 0, 0x0200, 0, false, 0, {201}, true},
      {0x02, 0, 0, 0x0200, true, 0, {201}, true},
      {0xFF, 0, 0, 0, false, 0x04000000u, {}, false},
  };
  for (const auto& c : cases) {
    SetUp();
    update_events = c.events;
    poke16(kRec + OBJ_DRAW_FLAGS, c.own_flags);
    poke16(kObj + OBJ_DRAW_FLAGS, c.parent_flags);
    if (c.follow) poke16(kRec + OBJ_PARENT_INDEX, 11);
    poke32(kRec + OBJ_STATE_FLAGS, c.state);
    const u32 v0 = attach(c.byte);
    EXPECT_EQ(v0, c.byte | (c.events & 0xFF));
    EXPECT_EQ(drawn(c.alt ? prog::kModelPacketAlt : prog::kModelPacket), c.models) << c.byte;
    EXPECT_EQ(count(c.alt ? prog::kModelPacket : prog::kModelPacketAlt), 0);
    TearDown();
  }
}

TEST_F(AttachedObjectTest, EventsLeaveEffectsAndSounds) {
  two_part_points();
  stub_seq(object_pool::kAlloc, {30, 31});
  // World matrix of the record: the identity.
  for (u32 e = 0; e < 9; ++e) poke16(kRec + OBJ_LOCAL_MATRIX + 2 * e, (e % 4 == 0) ? 0x4000 : 0);
  // The two effect records with the last objects' leftovers in every field
  // but the links, each its own pattern.
  std::vector<fixture::record_image> want;
  for (s32 n = 0; n < 2; ++n) {
    fixture::stale_record(30 + n, u8(0x3B + 0x50 * n));
    want.emplace_back(30 + n);
  }
  EXPECT_EQ(attach(0), 0x05u);
  ASSERT_EQ(count(object_pool::kAlloc), 2);
  const u32 points[2] = {1, 2};  // part 0 first, then part 2
  for (u32 n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    // Every field the effect's set-up stores, zeros included; the rest
    // keeps its leftover.
    fixture::record_image& w = want[n];
    w.w32(0, 0x80085B34u).w16(8, 0x4000).w16(10, 5).w16(12, 30 + n);
    for (u32 o = 14; o <= 20; o += 2) w.w16(o, 0);
    w.w16(24, 10).w16(26, 0).w32(28, 0x8014E4E8u);
    w.w32(60, points[n]).w32(64, 0).w32(68, 0);
    // At the world pose of this call: the local one, the record standing alone.
    w.w32(48, points[n] + 100).w32(52, 200).w32(56, 300);
    for (u32 e = 0; e < 9; ++e) {
      w.w16(76 + 2 * e, (e % 4 == 0) ? 0x4000 : 0);
      w.w16(96 + 2 * e, (e % 4 == 0) ? 0x4000 : 0);
    }
    w.check();
  }
  const auto picks = calls_of(prog::kSoundCodePick);
  const auto reqs = calls_of(prog::kSoundRequest);
  ASSERT_EQ(picks.size(), 2u);
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(picks[0].a[0], 0xFCu);
  for (u32 n = 0; n < 2; ++n) {
    EXPECT_EQ(reqs[n].a[0], 0xFFFFFFFFu);
    EXPECT_EQ(reqs[n].a[1], pool(30 + n) + 48);
    EXPECT_EQ(reqs[n].a[2], 0u);
    EXPECT_EQ(reqs[n].a[3], 0u);
  }
  EXPECT_EQ(drawn(prog::kModelPacket), (std::vector<u32>{0x130, 0x132}));
}

TEST_F(AttachedObjectTest, AFullPoolEndsTheSpawnLoopButNotTheDraws) {
  // Part 0 first, then part 2: a full pool at the first allocation creates
  // nothing and looks at no further part; at the second, one effect and one
  // sound stand. Both parts' events still reach the result and the draws.
  struct row {
    const char* what;
    std::vector<u32> alloc;
    int allocs, effects;
  };
  const row rows[] = {
      {"full at once", {u32(-1), 31}, 1, 0},
      {"full at the second", {30, u32(-1)}, 2, 1},
  };
  for (const auto& c : rows) {
    SetUp();
    two_part_points();
    stub_seq(object_pool::kAlloc, c.alloc);
    fill(pool(31), 8, 0x5A);
    EXPECT_EQ(attach(0x40), 0x45u) << c.what;
    EXPECT_EQ(count(object_pool::kAlloc), c.allocs) << c.what;
    EXPECT_EQ(count(prog::kSoundRequest), c.effects) << c.what;
    EXPECT_EQ(peek32(pool(30)), c.effects ? 0x80085B34u : 0u) << c.what;
    EXPECT_EQ(peek32(pool(31)), 0x5A5A5A5Au) << c.what;
    EXPECT_EQ(drawn(prog::kModelPacket), (std::vector<u32>{0x130, 0x132, 0x136})) << c.what;
    TearDown();
  }
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record takes the first effect; an answer past the pool, or below 0 other
// than -1, is a full pool: no effect, no further part looked at, and nothing
// past the pool written.
TEST_F(AttachedObjectTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    two_part_points();
    pool_bounds::fill_past_pool();
    stub_seq(object_pool::kAlloc, {u32(s32(edge.index)), 31});
    EXPECT_EQ(attach(0x40), 0x45u) << edge.index;
    EXPECT_EQ(count(object_pool::kAlloc), edge.in_pool ? 2 : 1) << edge.index;
    EXPECT_EQ(peek32(pool(399)), edge.in_pool ? 0x80085B34u : 0u) << edge.index;
    EXPECT_EQ(peek32(pool(400)), 0x01010101u) << edge.index;
    TearDown();
  }
}

// Following an object or a part with a world matrix that has no zero, one or
// mirrored element and constant blocks that differ between the two branches
// and from each other: the world position and every step of the world
// angles, on the full path, the flat path (m20 = m22 = 0) and the upright
// path (row 1 on the y axis).
TEST_F(AttachedObjectTest, EveryTermAndEveryConstantBlockOfBothBranches) {
  const auto& after_object = fixture::kAngleSetA;
  const auto& after_part = fixture::kAngleSetB;
  fixture::q14_matrix part_frame;
  for (size_t e = 0; e < 9; ++e) part_frame[e] = s16(-fixture::kFrameB[e]);
  const std::vector<float>& answers = fixture::kAtanAnswers;
  const s32 local[3] = {1237, -2081, 733};
  for (bool on_part : {false, true}) {
    for (const auto* world : {&fixture::kFrameA, &fixture::kLevelFrame, &fixture::kUprightFrame}) {
      SetUp();
      fixture::put_consts(0x802C1EA8u, 0x802C1EB4u, 0x802C1EC0u, 0x802C1ECCu, after_object);
      fixture::put_consts(0x802C1EDCu, 0x802C1EE8u, 0x802C1EF4u, 0x802C1F00u, after_part);
      const float scale = on_part ? 5.0f / 65536.0f : 3.0f / 65536.0f;
      pokef(0x802C1EA4u, 3.0f / 65536.0f);
      pokef(0x802C1ED8u, 5.0f / 65536.0f);
      fixture::put(kObj + OBJ_WORLD_MATRIX, fixture::kFrameB);
      fixture::put(kPart + multipart_models::PART_MATRIX, part_frame);
      for (u32 j = 0; j < 3; ++j) poke32(kRec + OBJ_LOCAL_POS + 4 * j, u32(local[j]));
      const fixture::q14_matrix m = *world;
      stub(prog::kMatrixProduct, [m](u32) { fixture::put(g::r(g::A2), m); });
      stub(prog::kArctan, fixture::answering_arctan(atan_args, answers));
      poke16(kRec + OBJ_PARENT_INDEX, 11);
      poke16(kRec + OBJ_PARENT_PART, on_part ? 12 : 0xFFFF);
      attach(0);

      const auto& frame = on_part ? part_frame : fixture::kFrameB;
      const u32 origin = on_part ? kPart + multipart_models::PART_POS : kObj + OBJ_WORLD_POS;
      for (u32 j = 0; j < 3; ++j) {
        float t = float(local[0]) * (float(frame[j]) * scale);
        t = t + float(local[1]) * (float(frame[3 + j]) * scale);
        t = t + float(local[2]) * (float(frame[6 + j]) * scale);
        t = t + float(s32(peek32(origin + 4 * j)));
        EXPECT_EQ(word(kRec + OBJ_WORLD_POS + 4 * j), s32(t)) << on_part << " " << j;
      }
      const auto want = fixture::world_angles(m, answers, on_part ? after_part : after_object);
      EXPECT_EQ(fixture::asked(atan_args), want.asked) << on_part;
      for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(peek16(kRec + OBJ_WORLD_ANGLES + 2 * i), want.angles[i]) << on_part << " " << i;
      TearDown();
    }
  }
}

}  // namespace
