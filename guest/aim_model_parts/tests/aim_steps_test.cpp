// What both aiming parts do alike: the pose from the root's track and the
// parent's frame into the animated matrix, the first-call set-up, the choice
// of target, the aim point blend, the aim direction and weight, the search
// for the reference part and the choice of draw builder.
#include <vector>

#include "guest/aim_model_parts/tests/aim_fixture.h"
#include "guest/testing/part_pose_checks.h"

using namespace aim_fixture;

namespace {

class AimStepsTest : public AimTest, public ::testing::WithParamInterface<member> {
 protected:
  const member& m() const { return GetParam(); }
  void SetUp() override {
    AimTest::SetUp();
    base_setup(m());
  }
  bool go() {
    g::r(g::A0, part);
    return run(m().addr);
  }
};

TEST_P(AimStepsTest, FlagsPhasesAndGuards) {
  struct pose_case {
    u16 root_flags;
    s16 phase;
    u16 mirror;
    s16 model;
    bool track_open;
    s32 opened;  // track number opened, -1 none
    bool evaluated, drawn;
  };
  const pose_case cases[] = {
      {0x8000, 2, 0, 300, true, -1, false, false},  // released: nothing
      {0x0000, 0, 0, 300, true, -1, false, false},  // reset, not drawn
      {0x0000, 1, 0, 300, true, 4, true, true},
      {0x0000, 1, 2, 300, true, 5, true, true},    // mirrored: the second track number
      {0x0000, 2, 0, 127, true, -1, false, true},  // no evaluation, still drawn
      {0x0000, 2, 0, 128, true, -1, true, true},
      {0x0000, 2, 0, 300, false, -1, false, true},  // no track
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(part + object_pool::REC_FLAGS, 0x0001);
    poke16(root + object_pool::REC_FLAGS, c.root_flags);
    poke16(root + OBJ_FRAME_STATE, u16(c.phase));
    poke16(root + OBJ_PART_CONTROL, c.mirror);
    poke16(part + PART_MODEL, u16(c.model));
    poke16(part + PART_TRACK_STATE, c.track_open ? 0xFFFF : 0);
    put(part + PART_OFFSET, {1, 2, 3});
    put(part + PART_POS, {4, 5, 6});
    write(part + PART_AIM_MATRIX, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    write(part + PART_MATRIX, {9, 9, 9, 9, 9, 9, 9, 9, 9});
    track_pos = {100, 20, 30};
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(part + object_pool::REC_FLAGS), c.root_flags | 0x0001u);
    ASSERT_EQ(count(kTrackOpen), c.opened < 0 ? 0 : 1) << c.phase << " " << c.model;
    if (c.opened >= 0) {
      const auto o = calls_of(kTrackOpen)[0];
      EXPECT_EQ(o.a[0], 0x80200000u);
      EXPECT_EQ(o.a[1], u32(c.opened));
      EXPECT_EQ(o.a[2], part + PART_TRACK_STATE);
      EXPECT_EQ(o.a[3], kStackTop - m().frame + 24);
    }
    ASSERT_EQ(count(kTrackEval), c.evaluated ? 1 : 0);
    EXPECT_EQ(draws(), c.drawn ? 1 : 0);
    if (c.phase == 0) {
      EXPECT_EQ(get(part + PART_OFFSET), (vec{0, 0, 0}));
      EXPECT_EQ(get(part + PART_POS), (vec{0, 0, 0}));
      EXPECT_EQ(read(part + PART_MATRIX), kIdentity);
      EXPECT_EQ(s16(peek16(part + PART_TARGET_KEY)), kAimOff);
    }
    if (c.evaluated) {
      EXPECT_EQ(get(part + PART_OFFSET), (vec{c.mirror ? -100 : 100, 20, 30}));
      EXPECT_EQ(get(part + PART_POS), (vec{c.mirror ? 900 : 1100, -1980, 60}));
      EXPECT_EQ(read(part + PART_AIM_MATRIX), kIdentity);
    } else if (c.phase != 0) {
      EXPECT_EQ(get(part + PART_POS), (vec{4, 5, 6}));
      EXPECT_EQ(read(part + PART_AIM_MATRIX), (matrix{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
    TearDown();
  }
}

TEST_P(AimStepsTest, AnimatedMatrixInTheParentsFrame) {
  const matrix quarter = {0, 16384, 0, -16384, 0, 0, 0, 0, 16384};
  struct pose_case {
    bool parent_is_root;
    std::array<s16, 3> angles;
    vec pos;
    matrix animated;
  };
  const pose_case cases[] = {
      {true, {0, 0, 0}, {1010, -1980, 60}, kIdentity},
      {false, {0, 0, 0}, {-15, 16, 37}, quarter},  // the parent's position and draw matrix
      {false, {0x4000, 0, 0}, {-15, 16, 37}, {0, 16384, 0, 0, 0, 16384, 16384, 0, 0}},
      // odd table entries: the negated products are shifted after the negation
      {true, {0x100, 0x200, 0x300}, {1010, -1980, 60}, {16384, 7, -1, -1, 3, 0, 5, 0, 3}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(part + PART_TRACK_STATE, 0xFFFF);
    sine(0x4000, 16384, 0);
    sine(0x100, 0, 3);
    sine(0x200, 5, 16384);
    sine(0x300, 7, 16384);
    if (!c.parent_is_root) {
      poke16(part + PART_PARENT, kParent);
      put(parent + PART_POS, {5, 6, 7});
      write(parent + PART_MATRIX, quarter);
      write(parent + PART_AIM_MATRIX, kIdentity);  // not the frame
    }
    track_angles = c.angles;
    ASSERT_TRUE(go());
    EXPECT_EQ(get(part + PART_POS), c.pos) << c.angles[0];
    EXPECT_EQ(read(part + PART_AIM_MATRIX), c.animated) << c.angles[0];
    EXPECT_EQ(read(part + PART_MATRIX), c.animated);  // weight 0: the draw matrix is a copy
    TearDown();
  }
}

// The animated pose turned on every axis, on the parent part's frame and on
// the root's (full frames that differ in every element, a position scale
// that is no power of two), mirrored and not, with the whole sine table: the
// world position and the animated matrix against the step-by-step pose.
TEST_P(AimStepsTest, AnimatedPoseOnEveryAxisOnFullFrames) {
  const fixture::part_pose_layout L = {part,
                                       root,
                                       parent,
                                       m().scale,
                                       PART_PARENT,
                                       s16(kRoot),
                                       OBJ_PART_CONTROL,
                                       OBJ_WORLD_POS,
                                       OBJ_WORLD_MATRIX,
                                       PART_POS,
                                       PART_MATRIX,
                                       prog::kSineTable,
                                       PART_POS,
                                       PART_AIM_MATRIX};
  const auto start = [&] {
    SetUp();
    poke16(part + PART_TRACK_STATE, 0xFFFF);
    poke16(part + PART_PARENT, kParent);
    put(parent + PART_POS, {-3011, 8009, -1013});
    stub(kTrackEval, [](u32) { fixture::write_track_pose(); });
  };
  fixture::check_part_pose(
      L, start, [&] { return go(); }, [this] { TearDown(); });
}

TEST_P(AimStepsTest, FirstCallSetsUpTheAimFields) {
  poke16(part + PART_AIM_SETUP, 0);
  poke16(part + PART_TARGET_KEY, 3);
  write(part + PART_AIM_MATRIX, {1, 2, 3, 4, 5, 6, 3, -4, 16384});
  put(part + PART_AIM_TARGET, {7, 7, 7});
  put(part + PART_AIM_FROM, {8, 8, 8});
  put(part + PART_AIM_POINT, {9, 9, 9});
  pokef(part + PART_AIM_WEIGHT, 0.5f);
  ASSERT_TRUE(go());
  EXPECT_EQ(peek16(part + PART_AIM_SETUP), 1u);
  EXPECT_EQ(s16(peek16(part + PART_TARGET_KEY)), kAimOff);
  EXPECT_EQ(get(part + PART_AIM_TARGET), (vec{0, 0, 0}));
  EXPECT_EQ(get(part + PART_AIM_FROM), (vec{0, 0, 0}));
  EXPECT_EQ(peekf(part + PART_AIM_BLEND), 0.375f);  // set-up value, then one step
  EXPECT_EQ(get(part + PART_AIM_POINT), (vec{0, 0, 0}));
  // The aim vector has no length: the direction stays row 2, unscaled.
  EXPECT_EQ(getf(part + PART_AIM_DIR), (std::array<float, 3>{3.0f, -4.0f, 16384.0f}));
  EXPECT_EQ(peekf(part + PART_AIM_WEIGHT), 0.0f);  // 0 less the fall, floored
}

TEST_P(AimStepsTest, TargetChoice) {
  struct target_case {
    u16 flags;   // root +282
    s16 id;      // root +348
    s16 match;   // root +156
    u32 s0, s1;  // player status words
    s16 k0, k1;  // player keys
    s32 found;   // lookup result
    u32 object_flags;
    s16 key;
    vec target;
  };
  const vec none = {-1, -2, -3}, pl0 = {100, 200, 300}, pl1 = {400, 500, 600}, obj = {70, 80, 90};
  const target_case cases[] = {
      {0x0004, -1, -1, 0x01008000u, 0, 0, 0, -1, 0, -255, none},  // aiming off
      {0x0084, -1, -1, 0x01008000u, 0, 0, 0, -1, 0, 0, pl0},
      {0x0088, -1, -1, 0x01008000u, 0x02008000u, 0, 0, -1, 0, 1, pl1},
      {0x008C, -1, -1, 0x01008000u, 0x02008000u, 0, 0, -1, 0, -1, none},  // both: none
      {0x0080, -1, -1, 0x01008000u, 0x02008000u, 0, 0, -1, 0, -1, none},  // no eligibility
      {0x0084, -1, -1, 0x01000000u, 0, 0, 0, -1, 0, -1, none},            // not in play
      {0x008C, -1, 7, 0x01008000u, 0x02008000u, 7, 3, -1, 0, 0, pl0},     // keys decide
      {0x008C, -1, 7, 0x01008000u, 0x02008000u, 3, 7, -1, 0, 1, pl1},
      {0x0084, -1, 7, 0x01008000u, 0, 3, 7, -1, 0, -1, none},
      {0x0080, 5, -1, 0, 0, 0, 0, -1, 0, -1, none},        // no such object
      {0x0080, 5, -1, 0, 0, 0, 0, kTarget, 0x40, 7, obj},  // id + 2
      {0x0080, 0, -1, 0, 0, 0, 0, kTarget, 0x40, 2, obj},
      {0x0080, 5, -1, 0, 0, 0, 0, kTarget, 0x08000000u, -1, none},  // not targetable
      {0x0080, 5, -1, 0, 0, 0, 0, 450, 0x40, -1, none},             // past the pool: none
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(root + OBJ_DRAW_FLAGS, c.flags);
    poke16(root + OBJ_TARGET_ID, u16(c.id));
    poke16(root + OBJ_BOUND_INDEX, u16(c.match));
    poke32(p0 + PR_FLAGS, c.s0);
    poke32(p1 + PR_FLAGS, c.s1);
    poke16(p0 + PR_POOL_INDEX, u16(c.k0));
    poke16(p1 + PR_POOL_INDEX, u16(c.k1));
    put(p0, pl0);
    put(p1, pl1);
    lookup = c.found;
    poke32(target + OBJ_STATE_FLAGS, c.object_flags);
    put(target + OBJ_WORLD_POS, obj);
    put(part + PART_AIM_TARGET, none);
    poke16(part + PART_TARGET_KEY, 0x1234);
    ASSERT_TRUE(go());
    EXPECT_EQ(s16(peek16(part + PART_TARGET_KEY)), c.key) << std::hex << c.flags << " " << c.id << " " << c.match;
    EXPECT_EQ(get(part + PART_AIM_TARGET), c.target);
    const bool looked = (c.flags & 0x80) && c.id >= 0;
    ASSERT_EQ(count(prog::kFindObject), looked ? 1 : 0);
    if (looked) {
      EXPECT_EQ(calls_of(prog::kFindObject)[0].a[0], u32(s32(c.id)));
    }
    TearDown();
  }
}

// The lookup's answer on both sides of the pool's end: the last record is a
// target like any other; the index after it names none, though a record
// that looks targetable lies there.
TEST_P(AimStepsTest, TargetIndexOnThePoolsEdge) {
  const vec none = {-1, -2, -3}, obj = {70, 80, 90};
  struct edge_case {
    s32 found;
    s16 key;
    vec target;
  };
  const edge_case cases[] = {{399, 7, obj}, {400, -1, none}};
  for (const auto& c : cases) {
    SetUp();
    poke16(root + OBJ_DRAW_FLAGS, 0x0080);
    poke16(root + OBJ_TARGET_ID, 5);
    lookup = c.found;
    const u32 t = object_pool::record(c.found);
    poke32(t + OBJ_STATE_FLAGS, 0x40);
    put(t + OBJ_WORLD_POS, obj);
    put(part + PART_AIM_TARGET, none);
    ASSERT_TRUE(go());
    EXPECT_EQ(s16(peek16(part + PART_TARGET_KEY)), c.key) << c.found;
    EXPECT_EQ(get(part + PART_AIM_TARGET), c.target) << c.found;
    TearDown();
  }
}

TEST_P(AimStepsTest, NewTargetRestartsTheBlend) {
  struct blend_case {
    s16 old_key;
    float weight;
    float limit;
    vec from;
    float blend;
    vec point;
  };
  // Player 0 at (100, 7112, 300); the current aim point (0, 6912, 0).
  const blend_case cases[] = {
      {-1, 0.0f, 1.0f, {100, 7112, 300}, 0.75f, {100, 7112, 300}},  // from the target, the change value
      {-1, 0.5f, 1.0f, {0, 6912, 0}, 0.25f, {25, 6962, 75}},        // from the point, from 0
      {-1, 0.5f, 0.125f, {0, 6912, 0}, 0.125f, {12, 6937, 37}},     // the step capped
      {0, 0.5f, 1.0f, {1, 2, 3}, 0.875f, {87, 6223, 262}},          // the same key: the blend goes on
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(root + OBJ_DRAW_FLAGS, 0x0084);
    poke32(p0 + PR_FLAGS, 0x01008000u);
    put(p0, {100, 7112, 300});
    poke16(part + PART_TARGET_KEY, u16(c.old_key));
    pokef(part + PART_AIM_WEIGHT, c.weight);
    pokef(m().k + K_LIMIT, c.limit);
    pokef(part + PART_AIM_BLEND, 0.625f);
    put(part + PART_AIM_FROM, {1, 2, 3});
    put(part + PART_AIM_POINT, {0, 6912, 0});
    ASSERT_TRUE(go());
    EXPECT_EQ(get(part + PART_AIM_FROM), c.from) << c.old_key << " " << c.weight;
    EXPECT_EQ(peekf(part + PART_AIM_BLEND), c.blend);
    EXPECT_EQ(get(part + PART_AIM_POINT), c.point);
    EXPECT_EQ(s16(peek16(part + PART_TARGET_KEY)), 0);
    TearDown();
  }
}

TEST_P(AimStepsTest, DirectionAndWeight) {
  struct weight_case {
    u16 flags;   // 0x80 aiming on (no target: key -1)
    vec target;  // where the aim point settles (blend 1)
    float weight;
    std::array<float, 3> dir;
    float new_weight;
  };
  const std::array<float, 3> old = {0.5f, 0.25f, 0.125f};
  const weight_case cases[] = {
      {0x0080, {3, 4 + 6912, 0}, 0.5f, {6.0f, 8.0f, 0.0f}, 0.75f},   // valid, no target: rises
      {0x0080, {0, 6912, -5}, 0.875f, {0.0f, 0.0f, -10.0f}, 1.0f},   // capped
      {0x0000, {3, 4 + 6912, 0}, 0.5f, {6.0f, 8.0f, 0.0f}, 0.375f},  // aiming off: falls, direction still set
      {0x0080, {0, 6912, 0}, 0.5f, old, 0.375f},                     // no length: falls, direction kept
      {0x0000, {0, 6912, 0}, 0.0f, old, 0.0f},                       // floored at 0
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(root + OBJ_DRAW_FLAGS, c.flags);
    put(part + PART_POS, {0, 0, 0});
    put(part + PART_AIM_FROM, c.target);
    put(part + PART_AIM_TARGET, c.target);
    pokef(part + PART_AIM_BLEND, 1.0f);
    pokef(part + PART_AIM_WEIGHT, c.weight);
    putf(part + PART_AIM_DIR, old);
    ASSERT_TRUE(go());
    EXPECT_EQ(get(part + PART_AIM_POINT), c.target);
    EXPECT_EQ(getf(part + PART_AIM_DIR), c.dir) << c.flags << " " << c.target[2];
    EXPECT_EQ(peekf(part + PART_AIM_WEIGHT), c.new_weight) << c.flags << " " << c.target[2];
    TearDown();
  }
}

TEST_P(AimStepsTest, ReferencePartSearch) {
  const s16 t = m().ref_track;
  const matrix ref = {16384, 0, 0, 0, 0, 16384, 0, -16384, 0};
  const matrix animated = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct search_case {
    const char* what;
    s16 root_kind;
    std::vector<std::array<s32, 4>> chain;  // index, kind, flags, track; linked in order
    s32 found;                              // the record whose matrix is taken, -1 none
  };
  const search_case cases[] = {
      {"first", 1, {{40, 2, 0, t}}, 40},
      {"record 0", 1, {{0, 2, 0, t}}, 0},  // index 0 is a part like any other
      {"past heads", 1, {{40, 1, 0, t}, {41, 1, 0, 0}, {42, 2, 0, t}}, 42},
      {"past other tracks", 1, {{40, 2, 0, 3}, {41, 2, 0, t}, {42, 2, 0, t}}, 41},
      {"flag bit 0", 1, {{40, 2, 1, t}}, -1},
      {"flag bit 0 later", 1, {{40, 2, 0, 3}, {41, 1, 1, 0}, {42, 2, 0, t}}, -1},
      {"kind 3", 1, {{40, 3, 0, t}, {41, 2, 0, t}}, -1},
      {"end", 1, {{40, 2, 0, 3}}, -1},
      {"empty", 1, {}, -1},
      {"root of kind 5", 5, {{40, 2, 0, t}}, -1},
      {"past the pool", 1, {{40, 2, 0, 3}, {450, 2, 0, t}}, -1},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(root + object_pool::REC_KIND, u16(c.root_kind));
    s32 prev = kRoot;
    for (const auto& e : c.chain) {
      poke16(object_pool::record(prev) + object_pool::REC_NEXT, u16(e[0]));
      if (e[0] < 400) {
        chain(e[0], s16(e[1]), u16(e[2]), s16(e[3]), -1);
        write(object_pool::record(e[0]) + PART_MATRIX, ref);
      }
      prev = e[0];
    }
    pokef(part + PART_AIM_WEIGHT, 0.5f);
    putf(part + PART_AIM_DIR, {0.0f, 0.0f, 1.0f});
    write(part + PART_AIM_MATRIX, animated);
    ASSERT_TRUE(go());
    EXPECT_EQ(read(part + PART_MATRIX), c.found < 0 ? animated : ref) << c.what;
    TearDown();
  }
  // A root of kind 2 starts from its own root's next record.
  SetUp();
  poke16(root + object_pool::REC_KIND, 2);
  poke16(root + PART_OWNER, 25);
  poke16(object_pool::record(25) + object_pool::REC_NEXT, 40);
  poke16(root + object_pool::REC_NEXT, 41);
  chain(40, 2, 0, t, -1);
  chain(41, 2, 0, t, -1);
  write(object_pool::record(40) + PART_MATRIX, ref);
  write(object_pool::record(41) + PART_MATRIX, kIdentity);
  pokef(part + PART_AIM_WEIGHT, 0.5f);
  putf(part + PART_AIM_DIR, {0.0f, 0.0f, 1.0f});
  ASSERT_TRUE(go());
  EXPECT_EQ(read(part + PART_MATRIX), ref);
}

TEST_P(AimStepsTest, DrawBuilder) {
  struct draw_case {
    u16 part_flags, draw_flags;
    u32 builder;
  };
  const draw_case cases[] = {
      {0x0000, 0x0000, kModelPacket},
      {0x0200, 0x0000, kModelPacketAlt},
      {0x0000, 0x1000, kModelPacketThird},
      {0x0200, 0x1000, kModelPacketAlt},  // the first test wins
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(root + OBJ_DRAW_FLAGS, c.part_flags);
    poke16(root + OBJ_TRACK_SELECT, c.draw_flags);
    poke16(part + PART_MODEL, 0x8123);
    ASSERT_TRUE(go());
    ASSERT_EQ(count(c.builder), 1);
    EXPECT_EQ(draws(), 1);
    const auto d = calls_of(c.builder)[0];
    EXPECT_EQ(d.a[0], 0xFFFF8123u);
    EXPECT_EQ(d.a[1], part + PART_POS);
    EXPECT_EQ(d.a[2], part + PART_MATRIX);
    if (c.builder == kModelPacketThird) {
      EXPECT_EQ(d.a[3], 15u);
      EXPECT_EQ(peek32(kStackTop - m().frame + 16), 0x0000060Eu);
    }
    TearDown();
  }
}

TEST_P(AimStepsTest, KeepsCalleeSavedRegisters) {
  for (int i = 0; i < 8; ++i) g::r(g::S0 + i, 0x5000u + u32(i));
  g::f(20, g::fs::of_bits(0x3F800000u));
  g::f(22, g::fs::of_bits(0x40000000u));
  pokef(part + PART_AIM_WEIGHT, 0.5f);
  chain(40, 2, 0, m().ref_track, -1);
  poke16(root + object_pool::REC_NEXT, 40);
  putf(part + PART_AIM_DIR, {0.0f, 0.0f, 1.0f});
  write(object_pool::record(40) + PART_MATRIX, kIdentity);
  ASSERT_TRUE(go());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g::r(g::S0 + i), 0x5000u + u32(i));
  EXPECT_EQ(g::f(20).bits, 0x3F800000u);
  EXPECT_EQ(g::f(22).bits, 0x40000000u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // The frame's slots: s0-s3, ra, f20 (and f22 in the larger frame).
  const u32 sp = kStackTop - m().frame;
  const bool big = m().frame == 160;
  const u32 s0 = big ? 128 : 88, ra = big ? 144 : 104, f20 = big ? 152 : 112;
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(peek32(sp + s0 + 4 * i), 0x5000u + i);
  EXPECT_EQ(peek32(sp + ra), kHostSite + 8);
  EXPECT_EQ(peek32(sp + f20), 0x3F800000u);
  if (big) {
    EXPECT_EQ(peek32(sp + 156), 0x40000000u);
  }
}

INSTANTIATE_TEST_SUITE_P(Members, AimStepsTest, ::testing::ValuesIn(kMembers), member_name);

// The reference part search on its own, with what it charges from a
// routine's words (distinct for every step, so that a step charged on the
// wrong way shows): the start 13 with an object root's next index 5, or the
// part test 3 with a part root's own root 11, or another kind's answer 7;
// on each pass the index test 2, then in the pool the record 17, the kind
// 19, a part's test 23 and its track 31, a foreign kind's answer 29, the
// next index 37. Track 0 has no answer of its own: the walk compares it
// like any other. The part is record 30, its root record 20.
class ReferencePartTest : public GuestRoutineTest {};

TEST_F(ReferencePartTest, FindsTheTrackAndChargesEachPass) {
  using namespace object_pool;
  const aim_model_parts::search_words words{.start = 13,
                                            .object = 5,
                                            .part_test = 3,
                                            .part = 11,
                                            .other = 7,
                                            .walk = {.pass_pc = 0,
                                                     .pass = 2,
                                                     .pass_loop = 0,
                                                     .in_pool = 17,
                                                     .in_pool_loop = 0,
                                                     .kind = 19,
                                                     .not_object = 23,
                                                     .wrong = 29,
                                                     .part = 31,
                                                     .next_loop = 37,
                                                     .none = -2,
                                                     .wrong_kind = -3}};
  // An object root's start, a part root's; a pass that finds its part, one
  // past a kind-1 record, one past a part of another track, a foreign kind's.
  constexpr s32 kObjectStart = 13 + 5, kPartStart = 13 + 3 + 11;
  constexpr s32 kFound = 2 + 17 + 19 + 23 + 31, kPastObject = 2 + 17 + 19 + 37, kPastPart = 2 + 17 + 19 + 23 + 31 + 37,
                kForeign = 2 + 17 + 19 + 23 + 29;
  constexpr s32 kEnd = 2, kStop = 2 + 17;
  struct search_case {
    const char* what;
    s16 root, root_kind, root_root;
    std::vector<std::array<s32, 4>> chain;  // index, kind, flags, track; linked in order from the walk's start
    s16 track;
    s32 want, charged;
  };
  const search_case cases[] = {
      {"root outside the pool", 400, 1, 0, {{40, 2, 0, 4}}, 4, -2, 0},
      {"found on the first pass", 20, 1, 0, {{40, 2, 0, 4}}, 4, 40, kObjectStart + kFound},
      {"past a kind-1 record", 20, 1, 0, {{40, 1, 0, 4}, {41, 2, 0, 4}}, 4, 41, kObjectStart + kPastObject + kFound},
      {"track 0 compared like any other",
       20,
       1,
       0,
       {{40, 2, 0, 3}, {41, 2, 0, 0}},
       0,
       41,
       kObjectStart + kPastPart + kFound},
      {"the end marker after one part", 20, 1, 0, {{40, 2, 0, 3}}, 4, -2, kObjectStart + kPastPart + kEnd},
      {"the stop bit", 20, 1, 0, {{40, 2, 0, 3}, {41, 2, 1, 4}}, 4, -2, kObjectStart + kPastPart + kStop},
      {"a foreign kind", 20, 1, 0, {{40, 3, 0, 4}}, 4, -3, kObjectStart + kForeign},
      {"a root of kind 5", 20, 5, 0, {{40, 2, 0, 4}}, 4, -3, 13 + 3 + 7},
      {"a part root: the walk from its root", 20, 2, 25, {{40, 2, 0, 4}}, 4, 40, kPartStart + kFound},
      {"a part root whose root lies outside the pool", 20, 2, 400, {{40, 2, 0, 4}}, 4, -2, kPartStart + kEnd},
      {"a root at the pool's last index", 399, 1, 0, {{40, 2, 0, 4}}, 4, 40, kObjectStart + kFound},
      {"a part root whose root is the pool's last index", 20, 2, 399, {{40, 2, 0, 4}}, 4, 40, kPartStart + kFound},
  };
  for (const auto& c : cases) {
    SetUp();
    const u32 part = record(30);
    poke16(part + PART_OWNER, u16(c.root));
    const s32 r = in_pool(c.root) ? c.root : 20;  // a root outside the pool: its fields where no walk reads them
    const u32 root = record(r);
    poke16(root + REC_KIND, u16(c.root_kind));
    poke16(root + PART_OWNER, u16(c.root_root));
    s32 prev = c.root_kind == 2 ? c.root_root : r;
    if (!in_pool(prev)) prev = 26;  // the chain laid where no walk reads it
    for (const auto& e : c.chain) {
      poke16(record(prev) + REC_NEXT, u16(e[0]));
      poke16(record(e[0]) + REC_KIND, u16(e[1]));
      poke16(record(e[0]) + REC_FLAGS, u16(e[2]));
      poke16(record(e[0]) + PART_NO, u16(e[3]));
      poke16(record(e[0]) + REC_NEXT, 0xFFFF);
      prev = e[0];
    }
    kq_budget = 1 << 20;
    EXPECT_EQ(aim_model_parts::reference_part(part, c.track, words), c.want) << c.what;
    EXPECT_EQ((1 << 20) - kq_budget, c.charged) << c.what;
    TearDown();
  }
}

}  // namespace
