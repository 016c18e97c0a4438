// The handler of objects held relative to a parent and its quiet twin: the
// entry with the object update and removal, the choice among parent,
// part-record frame, no parent and detach, the world angles with each
// routine's constants, the draw and the effects.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "guest/attached_objects/attached_objects.h"
#include "guest/testing/routine_test.h"

using namespace attached_objects;

namespace {

struct member {
  const char* name;
  u32 addr;
  bool quiet;
  u32 k;  // offset of its float constants
};
const member kMembers[] = {{"loud", 0x800DCA60u, false, 0}, {"quiet", 0x800DE3C4u, true, 0xA8u}};

using matrix = std::array<s16, 9>;
constexpr matrix kIdentity = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};
constexpr u32 kUpdate = 0x800B6B28u, kAngleMatrix = 0x8008FD64u, kProduct = 0x8008F040u, kAtan2 = 0x80029068u;
constexpr u32 kPlain = 0x8000453Cu, kAlt = 0x80006FDCu;

// The conversion triples (multiplier, divisor, split): pole, y, x, z of the
// parent path, then pole, y, x, z of the part-record path.
constexpr std::array<float, 3> kConv[8] = {{12000.0f, 3.0f, 2147483648.0f}, {14000.0f, 5.0f, 1073741824.0f},
                                           {18000.0f, 9.0f, 536870912.0f},  {20000.0f, 11.0f, 268435456.0f},
                                           {13000.0f, 6.0f, 134217728.0f},  {15000.0f, 7.0f, 67108864.0f},
                                           {17000.0f, 10.0f, 33554432.0f},  {19000.0f, 12.0f, 16777216.0f}};
// What the arctangent answers on its first, second and third call.
constexpr float kAtanResult[3] = {0.75f, -1.25f, 2.5f};
// The angles those give (result * multiplier / divisor, truncated, low 16
// bits; every value below its split):
//   parent path: pole or y (first call): 0.75 * 12000 / 3 = 3000, 0.75 * 14000 / 5 = 2100;
//     x (second call): -1.25 * 18000 / 9 = -2500 = 0xF63C; z (third): 2.5 * 20000 / 11 = 4545.45.., 4545
//   part path: pole or y: 0.75 * 13000 / 6 = 1625, 0.75 * 15000 / 7 = 1607.14.., 1607;
//     x: -1.25 * 17000 / 10 = -2125 = 0xF7B3; z: 2.5 * 19000 / 12 = 3958.33.., 3958
constexpr u16 kPoleA = 3000, kYA = 2100, kXA = 0xF63C, kZA = 4545;
constexpr u16 kPoleB = 1625, kYB = 1607, kXB = 0xF7B3, kZB = 3958;

class AttachedObjectTest : public GuestRoutineTest, public ::testing::WithParamInterface<member> {
 protected:
  static constexpr s32 kSelf = 3, kA = 5, kB = 7;
  const u32 self = object_pool::record(kSelf), a = object_pool::record(kA), b = object_pool::record(kB);
  matrix world = kIdentity;  // what the product stub writes
  std::vector<std::array<float, 2>> atans;
  const member& m() const { return GetParam(); }

  void SetUp() override {
    GuestRoutineTest::SetUp();
    atans.clear();
    world = kIdentity;
    const u32 k = m().k;
    pokef(0x802C18B0u + k, 1.0f / 16384.0f);  // parent scale
    pokef(0x802C18E4u + k, 1.0f / 8192.0f);   // part-record scale
    // Eight conversion triples (pole, y, x, z of the parent path, then of the
    // part-record path), each with its own multiplier, divisor and split.
    for (u32 t = 0; t < 4; ++t) triple(0x802C18B4u + k + 12 * t, kConv[t]);
    for (u32 t = 0; t < 4; ++t) triple(0x802C18E8u + k + 12 * t, kConv[4 + t]);
    stub(kUpdate);
    stub(kAngleMatrix, [](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(0x1000 + i));
    });
    stub(kProduct, [this](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A2) + 2 * i, u16(world[i]));
    });
    stub(kAtan2, [this](u32) {
      atans.push_back({g::f(12).host(), g::f(14).host()});
      g::f(0, g::fs::of_bits(f32_bits(kAtanResult[(atans.size() - 1) % 3])));
    });
    stub(kPlain);
    stub(kAlt);
    stub(kMovementSound, [](u32) { g::wr32(g::r(g::A0) + 216, 77); });
    stub(kTrailParticles);
    stub(kDustParticles);
    poke16(self + OBJ_LOCAL_ANGLES, 0x0100);
    poke16(self + OBJ_LOCAL_ANGLES + 2, 0x0200);
    poke16(self + OBJ_LOCAL_ANGLES + 4, 0x0300);
    put(self + OBJ_LOCAL_POS, {10, 20, 30});
    poke16(self + OBJ_MODEL, 300);
    poke16(self + OBJ_FRAME_STATE, 7);
    links(-1, -1);
  }
  void triple(u32 at, const std::array<float, 3>& k) {
    for (u32 i = 0; i < 3; ++i) pokef(at + 4 * i, k[i]);
  }
  void links(s16 p, s16 q) {
    poke16(self + OBJ_PARENT_INDEX, u16(p));
    poke16(self + OBJ_PARENT_PART, u16(q));
  }
  void put(u32 at, std::array<s32, 3> v) {
    for (u32 i = 0; i < 3; ++i) poke32(at + 4 * i, u32(v[i]));
  }
  std::array<s32, 3> get(u32 at) { return {s32(peek32(at)), s32(peek32(at + 4)), s32(peek32(at + 8))}; }
  std::array<u16, 3> angles(u32 at) { return {peek16(at), peek16(at + 2), peek16(at + 4)}; }
  static void write(u32 at, const matrix& mm) {
    for (u32 i = 0; i < 9; ++i) g::wr16(at + 2 * i, u16(mm[i]));
  }
  matrix read(u32 at) {
    matrix mm{};
    for (u32 i = 0; i < 9; ++i) mm[i] = s16(peek16(at + 2 * i));
    return mm;
  }
  bool go() {
    g::r(g::A0, self);
    return run(m().addr);
  }
  u32 particles() const { return m().quiet ? kDustParticles : kTrailParticles; }
};

TEST_P(AttachedObjectTest, EntryUpdatesAndReleases) {
  struct entry_case {
    s16 pause, skip;
    u32 key;
    bool removed;
    bool updated, released;
  };
  const entry_case cases[] = {
      {0, 0, 5, false, true, false},  {0, 0, 5, true, true, true},  // removal requested: released, nothing drawn
      {0, 2, 5, false, false, false},                               // skipped once
      {0, 0, 0, false, false, false},                               // no key: no update
      {1, 2, 5, true, false, false},                                // paused: no update, removal waits, still drawn
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    poke16(self + OBJ_SKIP_UPDATE, u16(c.skip));
    poke32(self + REC_DESCRIPTOR, c.key);
    poke32(self + OBJ_STATE_FLAGS, 0x00030000u | (c.removed ? u32(OBJF_REMOVE) : 0u));
    poke16(self + object_pool::REC_FLAGS, 0x0041);
    ASSERT_TRUE(go());
    EXPECT_EQ(count(kUpdate), c.updated ? 1 : 0) << c.pause << c.skip << c.key;
    if (c.updated) {
      EXPECT_EQ(calls_of(kUpdate)[0].a[0], self + 24);
    }
    const bool cleared = c.pause == 0;
    EXPECT_EQ(peek32(self + OBJ_STATE_FLAGS) & 0x00030000u, cleared ? 0x00020000u : 0x00030000u);
    EXPECT_EQ(peek16(self + OBJ_SKIP_UPDATE), cleared ? 0u : u16(c.skip));
    EXPECT_EQ(peek16(self + object_pool::REC_FLAGS), c.released ? 0x8041u : 0x0041u);
    EXPECT_EQ(peek16(self + OBJ_FRAME_STATE), m().quiet ? 7u : 2u);
    EXPECT_EQ(count(kAngleMatrix), c.released ? 0 : 1);
    EXPECT_EQ(count(kPlain), c.released ? 0 : 1);
    TearDown();
  }
}

TEST_P(AttachedObjectTest, LinksChooseTheFrame) {
  enum expect { PARENT, PART, ALONE, DETACH };
  struct link_case {
    s16 p, q;
    bool a_removed;
    s16 b_kind;
    expect e;
  };
  const link_case cases[] = {
      {kA, kA, false, 2, PARENT},  {kA, -1, false, 2, PARENT}, {kA, kB, false, 2, PART},
      {-1, kB, false, 2, ALONE},   {kA, kA, true, 2, DETACH},  {kA, kB, true, 2, DETACH},
      {kA, kB, false, 1, DETACH},  {450, kB, false, 2, ALONE},  // an index past the pool is no link
      {kA, 450, false, 2, PARENT},
  };
  for (const auto& c : cases) {
    SetUp();
    links(c.p, c.q);
    put(a + OBJ_WORLD_POS, {1000, -2000, 30});
    write(a + OBJ_WORLD_MATRIX, kIdentity);
    poke32(a + OBJ_STATE_FLAGS, c.a_removed ? OBJF_REMOVE : 0u);
    poke16(b + object_pool::REC_KIND, u16(c.b_kind));
    put(b + PART_POS, {100, 200, 300});
    write(b + PART_MATRIX, kIdentity);
    // Last frame's world pose, which a detach keeps.
    put(self + OBJ_WORLD_POS, {-7, -8, -9});
    for (u32 i = 0; i < 3; ++i) poke16(self + OBJ_WORLD_ANGLES + 2 * i, u16(0x4000 + i));
    const matrix last = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    write(self + OBJ_WORLD_MATRIX, last);
    ASSERT_TRUE(go());
    const std::array<s32, 3> pos = get(self + OBJ_WORLD_POS);
    switch (c.e) {
      case PARENT:
        EXPECT_EQ(pos, (std::array<s32, 3>{1010, -1980, 60})) << c.p << " " << c.q;
        ASSERT_EQ(count(kProduct), 1);
        EXPECT_EQ(calls_of(kProduct)[0].a[0], a + OBJ_WORLD_MATRIX);
        break;
      case PART:
        EXPECT_EQ(pos, (std::array<s32, 3>{120, 240, 360}));  // the part scale is 1/8192
        ASSERT_EQ(count(kProduct), 1);
        EXPECT_EQ(calls_of(kProduct)[0].a[0], b + PART_MATRIX);
        break;
      case ALONE:
        EXPECT_EQ(pos, (std::array<s32, 3>{10, 20, 30})) << c.p;
        EXPECT_EQ(angles(self + OBJ_WORLD_ANGLES), (std::array<u16, 3>{0x100, 0x200, 0x300}));
        EXPECT_EQ(read(self + OBJ_WORLD_MATRIX)[0], 0x1000);
        EXPECT_EQ(read(self + OBJ_WORLD_MATRIX)[8], 0x1008);
        EXPECT_EQ(count(kProduct), 0);
        break;
      case DETACH:
        EXPECT_EQ(pos, (std::array<s32, 3>{-7, -8, -9}));
        EXPECT_EQ(get(self + OBJ_LOCAL_POS), (std::array<s32, 3>{-7, -8, -9}));
        EXPECT_EQ(angles(self + OBJ_LOCAL_ANGLES), (std::array<u16, 3>{0x4000, 0x4001, 0x4002}));
        EXPECT_EQ(read(self + OBJ_LOCAL_MATRIX), last);
        EXPECT_EQ(s16(peek16(self + OBJ_PARENT_INDEX)), -1);
        EXPECT_EQ(s16(peek16(self + OBJ_PARENT_PART)), -1);
        EXPECT_EQ(count(kProduct), 0);
        EXPECT_EQ(count(kAtan2), 0);
        break;
    }
    if (c.e == PARENT || c.e == PART) {
      EXPECT_EQ(calls_of(kProduct)[0].a[1], self + OBJ_LOCAL_MATRIX);
      EXPECT_EQ(calls_of(kProduct)[0].a[2], self + OBJ_WORLD_MATRIX);
    }
    EXPECT_EQ(count(kPlain), 1);
    EXPECT_EQ(calls_of(kPlain)[0].a[1], self + OBJ_WORLD_POS);
    TearDown();
  }
}

TEST_P(AttachedObjectTest, ParentFrameTurnsTheLocalPosition) {
  links(kA, -1);
  put(a + OBJ_WORLD_POS, {0, 0, 0});
  write(a + OBJ_WORLD_MATRIX, {0, 16384, 0, -16384, 0, 0, 0, 0, 16384});
  ASSERT_TRUE(go());
  EXPECT_EQ(get(self + OBJ_WORLD_POS), (std::array<s32, 3>{-20, 10, 30}));
  EXPECT_EQ(calls_of(kAngleMatrix)[0].a[0], 0x100u);
  EXPECT_EQ(calls_of(kAngleMatrix)[0].a[1], 0x200u);
  EXPECT_EQ(calls_of(kAngleMatrix)[0].a[2], 0x300u);
  EXPECT_EQ(calls_of(kAngleMatrix)[0].a[3], self + OBJ_LOCAL_MATRIX);
}

// Record 0 is a record like any other: as the parent, and as the part.
TEST_P(AttachedObjectTest, RecordZeroIsALink) {
  const u32 r0 = object_pool::record(0);
  for (bool part : {false, true}) {
    SetUp();
    links(part ? kA : 0, part ? 0 : -1);
    put((part ? a : r0) + OBJ_WORLD_POS, {1000, -2000, 30});
    write((part ? a : r0) + OBJ_WORLD_MATRIX, kIdentity);
    if (part) {
      poke16(r0 + object_pool::REC_KIND, 2);
      put(r0 + PART_POS, {100, 200, 300});
      write(r0 + PART_MATRIX, kIdentity);
    }
    ASSERT_TRUE(go());
    EXPECT_EQ(get(self + OBJ_WORLD_POS),
              part ? (std::array<s32, 3>{120, 240, 360}) : (std::array<s32, 3>{1010, -1980, 60}))
        << part;
    ASSERT_EQ(count(kProduct), 1) << part;
    EXPECT_EQ(calls_of(kProduct)[0].a[0], part ? r0 + PART_MATRIX : r0 + OBJ_WORLD_MATRIX) << part;
    TearDown();
  }
}

TEST_P(AttachedObjectTest, PartFramePositionPassesThroughSinglePrecision) {
  links(kA, kB);
  poke16(b + object_pool::REC_KIND, 2);
  write(b + PART_MATRIX, kIdentity);
  put(b + PART_POS, {16777217, -16777219, 5});
  put(self + OBJ_LOCAL_POS, {1, 1, 0});
  ASSERT_TRUE(go());
  // 16777217 becomes 16777216 as a single before 2.0 is added; -16777219 becomes -16777220.
  EXPECT_EQ(get(self + OBJ_WORLD_POS), (std::array<s32, 3>{16777218, -16777218, 5}));
}

TEST_P(AttachedObjectTest, WorldAnglesUseEachPathsConstants) {
  struct angle_case {
    bool part;
    matrix w;
    std::array<u16, 3> out;  // x, y, z
    size_t atans;
  };
  const angle_case cases[] = {
      // identity: y from row 2 (y triple), the upright shortcut
      {false, kIdentity, {0, kYA, 0}, 1},
      {true, kIdentity, {0, kYB, 0}, 1},
      // row 2 vertical, W21 < 0 and >= 0: x a quarter turn, y from row 0 (pole triple)
      {false, {16384, 0, 0, 0, 0, 16384, 0, -16384, 0}, {0xC000, kPoleA, 0}, 1},
      {true, {16384, 0, 0, 0, 0, 16384, 0, 0, 0}, {0x4000, kPoleB, 0}, 1},
      // full derivation: y, x (x triple), z (z triple)
      {false, {16384, 0, 0, 0, 0, 16384, 0, -16384, 16384}, {kXA, kYA, kZA}, 3},
      {true, {16384, 0, 0, 0, 0, 16384, 0, -16384, 16384}, {kXB, kYB, kZB}, 3},
      // row 1 upside down: no shortcut
      {false, {16384, 0, 0, 0, -16384, 0, 0, 0, 16384}, {kXA, kYA, kZA}, 3},
  };
  for (const auto& c : cases) {
    SetUp();
    links(kA, c.part ? kB : -1);
    poke16(b + object_pool::REC_KIND, 2);
    world = c.w;
    poke16(self + OBJ_WORLD_ANGLES + 4, 0x7777);
    ASSERT_TRUE(go());
    EXPECT_EQ(angles(self + OBJ_WORLD_ANGLES), c.out) << c.part << " " << c.w[7];
    EXPECT_EQ(atans.size(), c.atans);
    TearDown();
  }
  // The vertical row's first arctangent argument is -W02 as a float (-0.0 for 0).
  SetUp();
  links(kA, -1);
  world = {16384, 0, 0, 0, 0, 16384, 0, 16384, 0};
  ASSERT_TRUE(go());
  ASSERT_EQ(atans.size(), 1u);
  EXPECT_EQ(f32_bits(atans[0][0]), 0x80000000u);
  EXPECT_EQ(atans[0][1], 16384.0f);
}

TEST_P(AttachedObjectTest, DrawSoundAndParticles) {
  struct draw_case {
    s16 model;
    u16 draw_flags;
    u32 state;
    s16 pause;
    u32 draw;  // builder called, 0 = none
    bool sound;
    bool emits;
    u32 amount;
  };
  const bool q = m().quiet;
  const draw_case cases[] = {
      {127, 0, 0, 0, 0, false, false, 0},
      {-1, 0, 0, 0, 0, false, false, 0},
      {128, 0, 0, 0, kPlain, !q, true, 0},
      {128, 0x0200, 0, 0, q ? kPlain : kAlt, !q, true, 0},
      // the no-draw bit stops the quiet twin only
      {128, 0, OBJF_NO_DRAW, 0, q ? 0u : kPlain, !q, !q, 0},
      // paused: drawn, no sound, no particles
      {300, 0x0800, 0, 1, kPlain, false, false, 0},
      // moving: the amount is what the sound left (loud) or what +240 held (quiet)
      {300, 0x0800, 0, 0, kPlain, !q, true, q ? 55u : 77u},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(self + OBJ_MODEL, u16(c.model));
    poke16(self + OBJ_DRAW_FLAGS, c.draw_flags);
    poke32(self + OBJ_STATE_FLAGS, c.state);
    poke16(prog::kPause, u16(c.pause));
    poke32(self + OBJ_MOVED, 55);
    ASSERT_TRUE(go());
    EXPECT_EQ(count(kPlain) + count(kAlt), c.draw ? 1 : 0) << c.model << " " << c.draw_flags;
    if (c.draw) {
      ASSERT_EQ(count(c.draw), 1);
      const auto d = calls_of(c.draw)[0];
      EXPECT_EQ(d.a[0], u32(s32(c.model)));
      EXPECT_EQ(d.a[1], self + OBJ_WORLD_POS);
      EXPECT_EQ(d.a[2], self + OBJ_WORLD_MATRIX);
    }
    EXPECT_EQ(count(kMovementSound), c.sound ? 1 : 0);
    if (c.sound) {
      EXPECT_EQ(calls_of(kMovementSound)[0].a[1], self + OBJ_WORLD_POS);
    }
    EXPECT_EQ(count(kTrailParticles) + count(kDustParticles), c.emits ? 1 : 0);
    if (c.emits) {
      ASSERT_EQ(count(particles()), 1);
      const auto e = calls_of(particles())[0];
      EXPECT_EQ(e.a[0], self + OBJ_WORLD_POS);
      EXPECT_EQ(e.a[1], self + OBJ_WORLD_ANGLES);
      EXPECT_EQ(e.a[3], c.amount);
    }
    TearDown();
  }
}

TEST_P(AttachedObjectTest, KeepsCalleeSavedRegisters) {
  links(kA, -1);
  for (int i = 0; i < 8; ++i) g::r(g::S0 + i, 0x5000u + u32(i));
  g::f(20, g::fs::of_bits(0x3F800000u));
  g::f(22, g::fs::of_bits(0x40000000u));
  ASSERT_TRUE(go());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g::r(g::S0 + i), 0x5000u + u32(i));
  EXPECT_EQ(g::f(20).bits, 0x3F800000u);
  EXPECT_EQ(g::f(22).bits, 0x40000000u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // The frame's slots: s0-s6 from sp + 16, ra at 44, f20 at 48, f22 at 52.
  const u32 sp = kStackTop - 56;
  for (u32 i = 0; i < 7; ++i) EXPECT_EQ(peek32(sp + 16 + 4 * i), 0x5000u + i);
  EXPECT_EQ(peek32(sp + 44), kHostSite + 8);
  EXPECT_EQ(peek32(sp + 48), 0x3F800000u);
  EXPECT_EQ(peek32(sp + 52), 0x40000000u);
}

INSTANTIATE_TEST_SUITE_P(Members, AttachedObjectTest, ::testing::ValuesIn(kMembers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
