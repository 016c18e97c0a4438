// The aiming part: the flag merge and release, the reference frame and the
// world position, the target choice (object by id, admitted players), the
// start point at a target change, the blend, the weight, the pivot skip,
// the aim angles with the flip and the limit, the drawing and the one-shot.
#include <array>

#include "guest/targeting_parts/targeting_parts.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/world_angles.h"

using namespace targeting_parts;

namespace {

constexpr u32 kAim = 0x800F6024u;
const u32 kRec = object_pool::record(30), kRoot = object_pool::record(3), kParent = object_pool::record(4),
          kTarget = object_pool::record(9);
constexpr u32 kOnce = 0x80123400u;
const std::array<s16, 9> kIdentity = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};

class AimingPartTest : public GuestRoutineTest {
 protected:
  std::vector<std::pair<float, float>> atan_args;
  void prepare(std::vector<float> atans = {100, 200}, std::array<s32, 3> local = {0, 0, 2}) {
    atan_args.clear();
    stub_ret(kFindObject, 9);
    auto at = std::make_shared<size_t>(0);
    stub(kArctan, [this, at, atans](u32) {
      atan_args.push_back({g::f(12).host(), g::f(14).host()});
      g::f(0, g::fs::of_bits(f32_bits(atans[std::min(*at, atans.size() - 1)])));
      ++*at;
    });
    stub(kRowTimes, [local](u32) {
      for (u32 j = 0; j < 3; ++j) g::wr32(g::r(g::A2) + 4 * j, u32(local[j]));
    });
    stub(kAngleMatrix);
    stub(kMatrixProduct);
    stub(kModelPacket);
    stub(kOnce);
    const float singles[] = {1.0f / 16384, 0.5f,  0.25f, 0.25f, 1.0f,     1.0f, 2.0f, 0.5f,
                             1.0f,         0.25f, 1.0f,  1.0f,  32768.0f, 1.0f, 1.0f, 32768.0f};
    for (u32 i = 0; i < 16; ++i) pokef(kQ14ToSingle + 4 * i, singles[i]);
    // The part hangs on the root itself at the offset 0: world position
    // (0, 6912, 0), so the pivot is the origin.
    poke16(kRec + PART_OWNER, 3);
    poke16(kRec + PART_PARENT, 3);
    poke16(kRec + PART_AIM_SETUP, 1);
    poke16(kRec + PART_MODEL, 200);
    poke32(kRoot + OBJ_WORLD_POS + 4, 6912);
    set_matrix(kRoot + OBJ_WORLD_MATRIX, kIdentity);
    poke16(kRoot + OBJ_DRAW_FLAGS, 0x80 | 0x04);
    poke16(kRoot + OBJ_TARGET_ID, 0xFFFF);
    poke16(kRoot + OBJ_BOUND_INDEX, 0xFFFF);
    // Player 0 admitted, aimed at (0, 0, 4096).
    poke32(kFlags0, 0x01008000u);
    poke32(kRecords + 4, 5120);
    poke32(kRecords + 8, 4096);
    poke16(kRec + PART_TARGET_FLIPPED, 0xFFFE);
    pokef(kRec + PART_AIM_BLEND, 0.5f);
    g::r(g::A0, kRec);
    g::r(g::S0, 0x5050);
  }
  void set_matrix(u32 at, const std::array<s16, 9>& m) {
    for (u32 i = 0; i < 9; ++i) poke16(at + 2 * i, u16(m[i]));
  }
  std::array<s32, 3> words(u32 at) { return {s32(peek32(at)), s32(peek32(at + 4)), s32(peek32(at + 8))}; }
  s32 code() { return s32(s16(peek16(kRec + PART_TARGET_FLIPPED))) >> 1; }
};

}  // namespace

TEST_F(AimingPartTest, FlagMergeAndRelease) {
  prepare();
  poke16(kRec + REC_FLAGS, 0x4017);
  poke16(kRec + PART_AIM_SETUP, 0);
  poke16(kRoot + REC_FLAGS, 0x8100);
  poke16(kParent + REC_FLAGS, 0x4020);
  poke16(kRec + PART_PARENT, 4);
  ASSERT_TRUE(run(kAim));
  EXPECT_EQ(peek16(kRec + REC_FLAGS), 0xC127u);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(peek16(kRec + PART_AIM_SETUP), 0u);
  EXPECT_EQ(peek32(kRec + PART_POS + 4), 0u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// A root or parent index outside the pool names no record: the part is
// left as it stands (no flag merge, nothing written or called), whatever the
// record such an index would name holds. The pool's last record is a record:
// its release mark comes in by the merge and the part leaves.
TEST_F(AimingPartTest, LinkIndicesOutsideThePoolLeaveThePartAsItStands) {
  struct edge_case {
    s16 index;
    bool in_pool;
  };
  const edge_case edges[] = {{399, true}, {400, false}, {0x7FFF, false}, {-1, false}, {-2, false}};
  for (const u32 field : {PART_OWNER, PART_PARENT}) {
    for (const edge_case& e : edges) {
      SCOPED_TRACE(testing::Message() << field << " " << e.index);
      SetUp();
      prepare();
      poke16(kRec + REC_FLAGS, 0x4017);
      poke32(kRec + PART_POS + 4, 0x12345678u);
      for (const s32 i : {399, 400, -1, -2}) poke16(object_pool::record(i) + REC_FLAGS, 0x8100);
      poke16(kRec + field, u16(e.index));
      ASSERT_TRUE(run(kAim));
      EXPECT_EQ(peek16(kRec + REC_FLAGS), e.in_pool ? 0xC107u : 0x4017u);
      EXPECT_EQ(peek32(kRec + PART_POS + 4), 0x12345678u);
      EXPECT_TRUE(calls().empty());
      EXPECT_EQ(g::r(g::S0), 0x5050u);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

// Root and parent the same: the root's +0xCC and +0x248; else the parent's
// +0x80 and +0xBC. A matrix that swaps x and y shows the column order.
TEST_F(AimingPartTest, ReferenceFrame) {
  const std::array<s16, 9> swap = {0, 16384, 0, -16384, 0, 0, 0, 0, 16384};
  for (bool on_root : {true, false}) {
    SetUp();
    prepare();
    poke16(kRoot + OBJ_DRAW_FLAGS, 0);  // targeting off
    poke32(kRec + PART_OFFSET, 100);
    poke32(kRec + PART_OFFSET + 4, 200);
    poke32(kRec + PART_OFFSET + 8, 300);
    const u32 pos = on_root ? kRoot + OBJ_WORLD_POS : kParent + PART_POS;
    const u32 mat = on_root ? kRoot + OBJ_WORLD_MATRIX : kParent + PART_MATRIX;
    poke32(pos, 1000);
    poke32(pos + 4, 2000);
    poke32(pos + 8, 3000);
    set_matrix(mat, swap);
    set_matrix(on_root ? kParent + PART_MATRIX : kRoot + OBJ_WORLD_MATRIX, kIdentity);
    if (!on_root) poke16(kRec + PART_PARENT, 4);
    pokef(kRec + PART_AIM_WEIGHT, 0.25f);  // falls to 0: no aim rotation
    ASSERT_TRUE(run(kAim));
    EXPECT_EQ(words(kRec + PART_POS), (std::array<s32, 3>{800, 2100, 3300})) << on_root;
    for (u32 i = 0; i < 9; ++i) {
      EXPECT_EQ(s16(peek16(kRec + PART_AIM_MATRIX + 2 * i)), swap[i]);
      EXPECT_EQ(s16(peek16(kRec + PART_MATRIX + 2 * i)), swap[i]);
      EXPECT_EQ(s16(peek16(kRec + PART_TURN_MATRIX + 2 * i)), swap[3 * (i % 3) + i / 3]);
    }
    EXPECT_EQ(peekf(kRec + PART_AIM_WEIGHT), 0.0f);
    EXPECT_EQ(count(kRowTimes), 0);
    TearDown();
  }
}

TEST_F(AimingPartTest, TargetChoice) {
  struct Case {
    s16 id;       // root's target id
    u32 lookup;   // the lookup's answer
    u32 t_flags;  // target object's +0x18
    u16 select;   // root +0x11A
    s16 match;    // root +0x9C
    u32 f0, f1;   // players' +0x370
    u16 q0, q1;   // players' +0x368
    s32 code;
    std::array<s32, 3> point;  // target point afterwards (it starts at 7, 8, 9)
  } cases[] = {
      {5, 9, 0x40, 0x80, -1, 0, 0, 0, 0, 7, {11, 12, 13}},
      {5, 9, 0xBF, 0x80, -1, 0, 0, 0, 0, -1, {7, 8, 9}},  // bit 0x40 clear
      {5, 0xFFFFFFFFu, 0x40, 0x80, -1, 0, 0, 0, 0, -1, {7, 8, 9}},
      {5, 0x0000FFFFu, 0x40, 0x80, -1, 0, 0, 0, 0, -1, {7, 8, 9}},  // taken as a signed halfword
      {5, 400, 0x40, 0x80, -1, 0, 0, 0, 0, -1, {7, 8, 9}},          // outside the pool: none
      {-1, 0, 0, 0x84, -1, 0x01008000u, 0x02008000u, 0, 0, 0, {0, 0, 4096}},
      {-1, 0, 0, 0x88, -1, 0x01008000u, 0x02008000u, 0, 0, 1, {21, 22 - 5120, 23}},
      {-1, 0, 0, 0x8C, -1, 0x01008000u, 0x02008000u, 0, 0, -1, {7, 8, 9}},   // both
      {-1, 0, 0, 0x8C, -1, 0x01000000u, 0x02000000u, 0, 0, -1, {7, 8, 9}},   // no 0x8000
      {-1, 0, 0, 0x8C, 5, 0x01008000u, 0x02008000u, 5, 6, 0, {0, 0, 4096}},  // match
      {-1, 0, 0, 0x8C, 5, 0x01008000u, 0x02008000u, 6, 5, 1, {21, 22 - 5120, 23}},
      {-1, 0, 0, 0x8C, -1, 0x01008000u, 0x02008000u, 5, 6, -1, {7, 8, 9}},  // -1: values ignored
      {-1, 0, 0, 0x04, -1, 0x01008000u, 0, 0, 0, -1, {7, 8, 9}},            // targeting off
  };
  for (const auto& c : cases) {
    SetUp();
    prepare();
    stub_ret(kFindObject, c.lookup);
    poke16(kRoot + OBJ_TARGET_ID, u16(c.id));
    poke32(kTarget + OBJ_STATE_FLAGS, c.t_flags);
    poke32(kTarget + OBJ_WORLD_POS, 11);
    poke32(kTarget + OBJ_WORLD_POS + 4, 12);
    poke32(kTarget + OBJ_WORLD_POS + 8, 13);
    poke16(kRoot + OBJ_DRAW_FLAGS, c.select);
    poke16(kRoot + OBJ_BOUND_INDEX, u16(c.match));
    poke32(kFlags0, c.f0);
    poke32(kFlags1, c.f1);
    poke16(player_record::record(0) + PR_POOL_INDEX, c.q0);
    poke16(player_record::record(1) + PR_POOL_INDEX, c.q1);
    poke32(kRecords + kRecordSize, 21);
    poke32(kRecords + kRecordSize + 4, 22);
    poke32(kRecords + kRecordSize + 8, 23);
    for (u32 j = 0; j < 3; ++j) poke32(kRec + PART_AIM_TARGET + 4 * j, 7 + j);
    ASSERT_TRUE(run(kAim));
    EXPECT_EQ(code(), c.code) << c.id << " " << c.select << " " << c.match;
    EXPECT_EQ(words(kRec + PART_AIM_TARGET), c.point) << c.id << " " << c.select << " " << c.match;
    if (c.id >= 0 && (c.select & 0x80)) {
      ASSERT_EQ(count(kFindObject), 1);
      EXPECT_EQ(calls_of(kFindObject)[0].a[0], 5u);
    } else {
      EXPECT_EQ(count(kFindObject), 0);
    }
    TearDown();
  }
}

// A new target code: with the weight 0 the start point is the target point
// (the aim point lands on it), else the aim point, mirrored through the
// world position when the flip flag changed since the stored bit.
TEST_F(AimingPartTest, StartPointAtATargetChange) {
  struct Case {
    float weight;
    u16 word;  // stored target word
    u32 flip;
    std::array<s32, 3> from;
    float blend;
  } cases[] = {
      {0.0f, 0xFFFE, 0, {0, 0, 4096}, 0.5f},          // [new target] 0.25 + step
      {0.5f, 0x0002, 0, {100, 200, 300}, 0.25f},      // same flip: the aim point
      {0.5f, 0x0002, 1, {-100, 13624, -300}, 0.25f},  // 2 x (0, 6912, 0) - aim point
      {0.5f, 0x0000, 1, {5, 6, 7}, 0.75f},            // same code 0: no change
  };
  for (const auto& c : cases) {
    SetUp();
    prepare();
    pokef(kRec + PART_AIM_WEIGHT, c.weight);
    poke16(kRec + PART_TARGET_FLIPPED, c.word);
    poke32(kRec + PART_AIM_FLIP, c.flip | 0x10);  // only bit 0 counts
    for (u32 j = 0; j < 3; ++j) {
      poke32(kRec + PART_AIM_POINT + 4 * j, 100 * (j + 1));
      poke32(kRec + PART_AIM_FROM + 4 * j, 5 + j);
    }
    ASSERT_TRUE(run(kAim));
    EXPECT_EQ(words(kRec + PART_AIM_FROM), c.from) << c.weight << " " << c.flip;
    EXPECT_EQ(peekf(kRec + PART_AIM_BLEND), c.blend);
    EXPECT_EQ(peek16(kRec + PART_TARGET_FLIPPED), c.flip);  // code 0, the flip bit
    EXPECT_EQ(peek32(kRec + PART_AIM_FLIP), c.flip);
    if (c.weight == 0.0f) {
      EXPECT_EQ(words(kRec + PART_AIM_POINT), (std::array<s32, 3>{0, 0, 4096}));
    }
    TearDown();
  }
}

// The aim with weight 0.5 (0 + step): direction (0, 0, 2), the local
// direction (3, 3, 4) from the row product, h = 5; the arctangents' results
// scaled by the weight, the flip negating the pitch and turning the heading.
TEST_F(AimingPartTest, AimAngles) {
  struct Case {
    u32 flip;
    std::vector<float> atans;
    u32 ax, ay;
  } cases[] = {
      {0, {100, 200}, 50, 100},
      {1, {100, 200}, u32(-50), u32(-16284)},  // pitch -100; heading 200 - 0x8000 = -32568
      {0, {40000, 32767}, 3616, 16383},        // 40000 is past the limit: (40000 - 32768) | 0x80000000
      {0, {32768, 0}, 0, 0},                   // exactly the limit
  };
  for (const auto& c : cases) {
    SetUp();
    prepare(c.atans, {3, 3, 4});
    poke16(kRec + PART_TARGET_FLIPPED, c.flip);
    poke32(kRec + PART_AIM_FLIP, c.flip);
    ASSERT_TRUE(run(kAim));
    EXPECT_EQ(peekf(kRec + PART_AIM_DIR + 8), 2.0f);
    EXPECT_EQ(peekf(kRec + PART_AIM_WEIGHT), 0.5f);
    EXPECT_EQ(words(kRec + PART_AIM_DIR_WORDS), (std::array<s32, 3>{0, 0, 2}));
    EXPECT_EQ(atan_args, (std::vector<std::pair<float, float>>{{-3.0f, 5.0f}, {3.0f, 4.0f}}));
    const auto rows = calls_of(kRowTimes);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].a[0], kRec + PART_TURN_MATRIX);
    EXPECT_EQ(rows[0].a[1], kRec + PART_AIM_DIR_WORDS);
    EXPECT_EQ(rows[0].a[2], kRec + PART_AIM_DIR_LOCAL);
    const auto turn = calls_of(kAngleMatrix);
    ASSERT_EQ(turn.size(), 1u);
    EXPECT_EQ(turn[0].a[0], c.ax) << c.flip << " " << c.atans[0];
    EXPECT_EQ(turn[0].a[1], c.ay) << c.flip << " " << c.atans[0];
    EXPECT_EQ(turn[0].a[2], 0u);
    EXPECT_EQ(turn[0].a[3], kRec + PART_TURN_MATRIX);
    const auto prod = calls_of(kMatrixProduct);
    ASSERT_EQ(prod.size(), 1u);
    EXPECT_EQ(prod[0].a[0], kRec + PART_AIM_MATRIX);
    EXPECT_EQ(prod[0].a[1], kRec + PART_TURN_MATRIX);
    EXPECT_EQ(prod[0].a[2], kRec + PART_MATRIX);
    EXPECT_EQ(called_addrs(),
              (std::vector<u32>{kRowTimes, kArctan, kArctan, kAngleMatrix, kMatrixProduct, kModelPacket}));
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The aim point at the pivot skips the direction, the weight and the turn;
// without a target the weight falls by its step and stops at 0.
TEST_F(AimingPartTest, PivotAndWeight) {
  struct Case {
    std::array<s32, 3> target;
    float weight, after;
    bool turned;
  } cases[] = {
      {{0, 0, 0}, 0.5f, 0.5f, false},  // at the pivot: the weight holds
      {{0, 0, 4096}, 0.5f, 0.25f, true},
      {{0, 0, 4096}, 0.125f, 0.0f, false},  // falls below 0: 0, no turn
  };
  for (const auto& c : cases) {
    SetUp();
    prepare();
    poke16(kRoot + OBJ_DRAW_FLAGS, 0);   // no target: code -1
    pokef(kRec + PART_AIM_BLEND, 1.0f);  // stays at the greatest value: the aim point is the target
    pokef(kRec + PART_AIM_WEIGHT, c.weight);
    for (u32 j = 0; j < 3; ++j) poke32(kRec + PART_AIM_TARGET + 4 * j, u32(c.target[j]));
    ASSERT_TRUE(run(kAim));
    EXPECT_EQ(peekf(kRec + PART_AIM_BLEND), 1.0f);
    EXPECT_EQ(words(kRec + PART_AIM_POINT), c.target);
    EXPECT_EQ(peekf(kRec + PART_AIM_WEIGHT), c.after);
    EXPECT_EQ(count(kAngleMatrix), c.turned ? 1 : 0);
    TearDown();
  }
}

TEST_F(AimingPartTest, DrawAndOneShot) {
  struct Case {
    s16 model;
    u16 pending;
    u32 once;
    bool drawn, called;
    u16 pending_after;
  } cases[] = {
      {127, 0x0003, kOnce, false, true, 0x0002},
      {128, 0x0002, kOnce, true, false, 0x0002},
      {-1, 0x0001, 0, false, false, 0x0000},
  };
  for (const auto& c : cases) {
    SetUp();
    prepare();
    poke16(kRec + PART_MODEL, u16(c.model));
    poke16(kRec + PART_REQUESTS, c.pending);
    poke32(kRec + PART_ROUTINE, c.once);
    ASSERT_TRUE(run(kAim));
    ASSERT_EQ(count(kModelPacket), c.drawn ? 1 : 0);
    if (c.drawn) {
      const auto d = calls_of(kModelPacket)[0];
      EXPECT_EQ(d.a[0], 128u);
      EXPECT_EQ(d.a[1], kRec + PART_POS);
      EXPECT_EQ(d.a[2], kRec + PART_MATRIX);
    }
    ASSERT_EQ(count(kOnce), c.called ? 1 : 0);
    if (c.called) {
      EXPECT_EQ(calls_of(kOnce)[0].a[0], kRec);
    }
    EXPECT_EQ(peek16(kRec + PART_REQUESTS), c.pending_after);
    TearDown();
  }
}

// The first call: marker set, blend [first] + step, start and target at the
// origin, weight 0, flip bit 0; with targeting off the code stays -1.
TEST_F(AimingPartTest, FirstCall) {
  prepare();
  poke16(kRec + PART_AIM_SETUP, 0);
  poke16(kRoot + OBJ_DRAW_FLAGS, 0);
  poke16(kRec + PART_TARGET_FLIPPED, 0x1235);
  pokef(kRec + PART_AIM_WEIGHT, 0.5f);
  for (u32 j = 0; j < 3; ++j) {
    poke32(kRec + PART_AIM_TARGET + 4 * j, 99);
    poke32(kRec + PART_AIM_FROM + 4 * j, 99);
  }
  poke32(kRec + PART_AIM_FLIP, 1);
  ASSERT_TRUE(run(kAim));
  EXPECT_EQ(peek16(kRec + PART_AIM_SETUP), 1u);
  EXPECT_EQ(peek16(kRec + PART_TARGET_FLIPPED), 0xFFFEu);
  EXPECT_EQ(peek32(kRec + PART_AIM_FLIP), 0u);  // taken back from the new word's bit 0
  EXPECT_EQ(peekf(kRec + PART_AIM_BLEND), 0.75f);
  EXPECT_EQ(words(kRec + PART_AIM_TARGET), (std::array<s32, 3>{0, 0, 0}));
  EXPECT_EQ(words(kRec + PART_AIM_FROM), (std::array<s32, 3>{0, 0, 0}));
  EXPECT_EQ(peekf(kRec + PART_AIM_WEIGHT), 0.0f);
}

// Every term at once: the part on a frame of primes (the parent's or the
// root's, the other frame different in every element), an object target
// that stays the same, the blend and the weight each below and past their
// greatest value, and the sixteen singles all different, none 0 or 1, so
// that the blend's greatest value and its one, the pitch and the heading
// triples and the two weight steps cannot stand in for each other.
// Expected values follow the described steps in single precision.
TEST_F(AimingPartTest, EveryTermOnPrimeFrames) {
  const float kSingles[16] = {0.00006f, 0.5f,  0.25f, 0.1875f, 0.875f,   1.125f, 3000.0f, 0.375f,
                              0.8125f,  0.25f, 3.5f,  0.875f,  30000.0f, 5.25f,  1.75f,   25000.0f};
  const std::array<s32, 3> kOffset = {1237, -2081, 733}, kFrom = {4000, -6000, 8000}, kTargetPos = {-9100, 15300, 2600};
  const std::array<s32, 3> kParentPos = {5003, -7001, 9007}, kRootPos = {-3011, 8009, -1013};
  const std::array<s32, 3> kLocal = {1733, -2351, 2897};  // the aim direction in the reference frame
  // 7000 x 4 = 28000 and 9000 x 3 = 27000: each conversion lies between the
  // two limits, so that either triple's limit read for the other shows.
  const std::vector<float> kAnswers = {7000.0f, 9000.0f};
  struct Case {
    bool on_root;
    float blend, weight;  // before the call
  } cases[] = {{false, 0.3125f, 0.3125f}, {true, 0.3125f, 0.3125f}, {false, 0.8125f, 0.625f}};
  for (const auto& c : cases) {
    SetUp();
    prepare(kAnswers, kLocal);
    for (u32 i = 0; i < 16; ++i) pokef(kQ14ToSingle + 4 * i, kSingles[i]);
    if (!c.on_root) poke16(kRec + PART_PARENT, 4);
    fixture::put(kParent + PART_MATRIX, c.on_root ? fixture::kFrameB : fixture::kFrameA);
    fixture::put(kRoot + OBJ_WORLD_MATRIX, c.on_root ? fixture::kFrameA : fixture::kFrameB);
    for (u32 j = 0; j < 3; ++j) {
      poke32(kParent + PART_POS + 4 * j, u32(kParentPos[j]));
      poke32(kRoot + OBJ_WORLD_POS + 4 * j, u32(kRootPos[j]));
      poke32(kRec + PART_OFFSET + 4 * j, u32(kOffset[j]));
      poke32(kRec + PART_AIM_FROM + 4 * j, u32(kFrom[j]));
      poke32(kTarget + OBJ_WORLD_POS + 4 * j, u32(kTargetPos[j]));
    }
    poke16(kRoot + OBJ_DRAW_FLAGS, 0x80);
    poke16(kRoot + OBJ_TARGET_ID, 5);
    poke32(kTarget + OBJ_STATE_FLAGS, 0x40);
    poke16(kRec + PART_TARGET_FLIPPED, 7 << 1);  // the code of id 5 already: no change
    pokef(kRec + PART_AIM_BLEND, c.blend);
    pokef(kRec + PART_AIM_WEIGHT, c.weight);
    ASSERT_TRUE(run(kAim));

    const auto& frame = fixture::kFrameA;  // the reference frame of either path
    const auto pos = fixture::part_position(kOffset, frame, c.on_root ? kRootPos : kParentPos, kSingles[0]);
    EXPECT_EQ(words(kRec + PART_POS), pos) << c.on_root;
    for (u32 i = 0; i < 9; ++i) {
      EXPECT_EQ(s16(peek16(kRec + PART_AIM_MATRIX + 2 * i)), frame[i]);
      EXPECT_EQ(s16(peek16(kRec + PART_TURN_MATRIX + 2 * i)), frame[3 * (i % 3) + i / 3]);
    }
    float t = c.blend + kSingles[3];
    if (kSingles[4] < t) t = kSingles[4];
    EXPECT_EQ(peekf(kRec + PART_AIM_BLEND), t);
    const float u = kSingles[5] - t;
    std::array<s32, 3> aim{};
    for (size_t j = 0; j < 3; ++j) {
      const float a = float(kFrom[j]) * u;
      const float b = t * float(kTargetPos[j]);
      aim[j] = s32(a + b);
    }
    EXPECT_EQ(words(kRec + PART_AIM_POINT), aim) << c.on_root << " " << c.blend;
    const float X = float(aim[0] - pos[0]), Y = float(aim[1] - (pos[1] - 6912)), Z = float(aim[2] - pos[2]);
    float s = X * X;
    s = s + Y * Y;
    s = s + Z * Z;
    const float q = kSingles[6] / std::sqrt(s);
    EXPECT_EQ(peekf(kRec + PART_AIM_DIR), X * q);
    EXPECT_EQ(peekf(kRec + PART_AIM_DIR + 4), Y * q);
    EXPECT_EQ(peekf(kRec + PART_AIM_DIR + 8), Z * q);
    EXPECT_EQ(words(kRec + PART_AIM_DIR_WORDS), (std::array<s32, 3>{s32(X * q), s32(Y * q), s32(Z * q)}));
    float w = c.weight + kSingles[7];
    if (kSingles[8] < w) w = kSingles[8];
    EXPECT_EQ(peekf(kRec + PART_AIM_WEIGHT), w) << c.weight;
    const float lx = float(kLocal[0]), ly = float(kLocal[1]), lz = float(kLocal[2]);
    const float h = std::sqrt(lx * lx + lz * lz);
    EXPECT_EQ(fixture::asked(atan_args), (std::vector<fixture::atan_args>{{-ly, h}, {lx, lz}}));
    const auto turn = calls_of(kAngleMatrix);
    ASSERT_EQ(turn.size(), 1u);
    EXPECT_EQ(turn[0].a[0], fixture::weighted_angle(kAnswers[0], {kSingles[10], kSingles[11], kSingles[12]}, w))
        << c.weight;
    EXPECT_EQ(turn[0].a[1], fixture::weighted_angle(kAnswers[1], {kSingles[13], kSingles[14], kSingles[15]}, w))
        << c.weight;
    TearDown();
  }
}
