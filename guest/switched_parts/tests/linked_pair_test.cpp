// The switched part pairs: waiting and switching in the set-up routine, the
// state-word handshake, the drive path (flags, pose modes, track, mirror,
// pose on the base frame, draw) and the capture path (parent search, the
// relative orientation's angles, the relative position, the hand-back), for
// both pairs.
#include <gtest/gtest.h>

#include "guest/object_parts/object_parts.h"
#include "guest/switched_parts/switched_parts.h"
#include "guest/testing/part_pose_checks.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/world_angles.h"

using namespace switched_parts;
using namespace object_parts;

namespace {

const u32 kRoot = pool_record(30), kPart = pool_record(31), kParent = pool_record(32);
constexpr u32 kBank = 0x80260000u;
constexpr u32 kSp = 0x803F0000u - 144;

struct pair_case {
  const char* name;
  u32 setup, frame;
  u32 armed, wait;                // state words that arm / leave waiting a record of the pair
  u32 first_before, first_after;  // the first call's write
  u32 drive_word;                 // a word whose field is 1
  u32 dir;
  u16 rest;
  u32 lit;
};
const pair_case kPairs[] = {
    {"A", kSetupA, kFrameA, 0xC0012345u, 0x3FFFFFFFu, 0xF0012345u, 0x70012345u, 0x40000000u, 0xFFFFFFFFu, 0x00B6,
     kLiteralsA},
    {"B", kSetupB, kFrameB, 0x20012345u, 0xCFFFFFFFu, 0xF0012345u, 0xD0012345u, 0x10000000u, 1u, 0xFF4A, kLiteralsB},
};

class LinkedPairTest : public GuestRoutineTest {
 protected:
  std::vector<std::pair<float, float>> atan_args;
  std::vector<u16> transposed;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    atan_args.clear();
    transposed.clear();
    stub(kSwingingPart);
    stub(kTrackOpen, [](u32) { g::wr16(g::r(g::A2), 0xFFFF); });
    stub(kTrackEval, [](u32) {
      const u32 o = g::r(g::A2), a = g::r(g::A3);
      g::wr32(o, 100);
      g::wr32(o + 4, u32(-200));
      g::wr32(o + 8, 60);
      for (u32 i = 0; i < 3; ++i) g::wr16(a + 2 * i, 0);
    });
    stub(kModelPacket);
    stub(kModelPacketAlt);
    stub(kArctan, [this](u32) {
      atan_args.push_back({g::f(12).host(), g::f(14).host()});
      g::f(0, g::f(12));
    });
    relative({0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    sine(0, 0);
    sine(0x4000, 0x4000);
    fill(kRoot, kRecordSize, 0xCC);
    fill(kPart, kRecordSize, 0xDD);
    fill(kParent, kRecordSize, 0xBB);
    poke16(kRoot + REC_KIND, 2);
    poke16(kRoot + PART_OWNER, 40);
    poke16(kRoot + REC_FLAGS, 0);
    poke16(kRoot + OBJ_FRAME_STATE, 1);
    poke16(kRoot + OBJ_PART_CONTROL, 0);
    poke16(kRoot + OBJ_DRAW_FLAGS, 0);
    poke16(kRoot + OBJ_TRACK_SELECT, 0x1000);
    poke32(kRoot + OBJ_TRACK_BANK, kBank);
    poke16(kRoot + OBJ_TRACK_FRAME, 0xFFFE);
    poke16(kParent + REC_FLAGS, 0);
    poke16(kPart + REC_FLAGS, 0x0001);
    poke16(kPart + PART_OWNER, 30);
    poke16(kPart + PART_PARENT, 32);
    poke16(kPart + PART_MODEL, 128);
    poke16(kPart + PART_NO, 0x21);
    poke16(kPart + PART_TRACK_MIRROR, 0x22);
    poke16(kPart + SWITCHED_FIRST_CALL, 0x10);
    // The parent's frame: (1000, 2000, 3000), matrix [0 0x4000 0; 0x2000 0 0; 0 0 0x4000].
    poke32(kParent + PART_POS, 1000);
    poke32(kParent + PART_POS + 4, 2000);
    poke32(kParent + PART_POS + 8, 3000);
    const s16 m[9] = {0, 0x4000, 0, 0x2000, 0, 0, 0, 0, 0x4000};
    for (u32 i = 0; i < 9; ++i) poke16(kParent + PART_MATRIX + 2 * i, u16(m[i]));
    for (u32 i = 0; i < 3; ++i) poke32(kRoot + OBJ_WORLD_POS + 4 * i, 7000 + i);
    for (u32 i = 0; i < 9; ++i) poke16(kRoot + OBJ_WORLD_MATRIX + 2 * i, u16(i % 4 == 0 ? 0x4000 : 0));
    for (u32 lit : {kLiteralsA, kLiteralsB}) {
      for (u32 c = 0; c < 5; ++c) {
        pokef(lit + 12 * c, float(c + 1));
        pokef(lit + 12 * c + 4, 1.0f);
        pokef(lit + 12 * c + 8, 32768.0f);
      }
      pokef(lit + LIT_CAPTURE, 1.0f / 16384.0f);
      pokef(lit + LIT_DRIVE, 1.0f / 16384.0f);
    }
  }
  void sine(u32 i, s16 v) { poke16(sine_table::kSineTable + 2 * i, u16(v)); }
  // The matrix product leaves this relative orientation (and notes the transposed copy).
  void relative(std::vector<s16> r) {
    stub(prog::kMatrixProduct, [this, r](u32) {
      for (u32 i = 0; i < 9; ++i) transposed.push_back(g::rd16(g::r(g::A0) + 2 * i));
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A2) + 2 * i, u16(r[i]));
    });
  }
  bool call(u32 routine) {
    g::r(g::A0, kPart);
    for (int r = g::S0; r <= g::S6; ++r) g::r(r, 0x100 + r);
    g::f(20, g::fs::of_bits(0x11111111u));
    g::f(22, g::fs::of_bits(0x22222222u));
    const bool ok = run(routine);
    for (int r = g::S0; r <= g::S6; ++r) EXPECT_EQ(g::r(r), u32(0x100 + r));
    EXPECT_EQ(g::f(20).bits, 0x11111111u);
    EXPECT_EQ(g::f(22).bits, 0x22222222u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }
  s16 h(u32 off) { return s16(peek16(kPart + off)); }
};

TEST_F(LinkedPairTest, SetUpWaitsUntilItsFieldIsArmed) {
  for (const auto& p : kPairs) {
    SetUp();
    poke32(kPart + REC_HANDLER, p.setup);
    poke32(kPartCommandWord, p.wait);
    std::vector<u8> before(kRecordSize);
    for (u32 i = 0; i < kRecordSize; ++i) before[i] = peek8(kPart + i);
    ASSERT_TRUE(call(p.setup));
    for (u32 i = 0; i < kRecordSize; ++i) ASSERT_EQ(peek8(kPart + i), before[i]) << p.name << " " << i;
    ASSERT_EQ(called_addrs(), (std::vector<u32>{kSwingingPart})) << p.name;
    const auto c = calls()[0];
    EXPECT_EQ(c.a[0], p.dir) << p.name;
    EXPECT_EQ(c.a[1], 1u);
    EXPECT_EQ(c.a[2], kPart);
    TearDown();
  }
}

TEST_F(LinkedPairTest, SetUpSwitchesToThePerFrameRoutine) {
  struct kcase {
    s16 kind;
    s16 parent;
  };
  const kcase kinds[] = {{1, 30}, {2, 40}, {5, -3}, {0, -3}};
  for (const auto& p : kPairs) {
    for (const auto& k : kinds) {
      SetUp();
      stub(p.frame);
      poke32(kPartCommandWord, p.armed);
      poke16(kRoot + REC_KIND, u16(k.kind));
      ASSERT_TRUE(call(p.setup));
      EXPECT_EQ(h(SWITCHED_FIRST_CALL), 0) << p.name;
      EXPECT_EQ(h(PART_PARENT), k.parent) << p.name << " " << k.kind;
      EXPECT_EQ(peek32(kPart + REC_HANDLER), p.frame) << p.name;
      ASSERT_EQ(called_addrs(), (std::vector<u32>{p.frame})) << p.name;
      EXPECT_EQ(calls()[0].a[0], kPart);
      EXPECT_EQ(peek32(kPartCommandWord), p.armed);
      TearDown();
    }
  }
}

// The set-up's root index on both sides of the pool's end: the pool's last
// record is an object root as any other (the part's parent is the root
// itself); an index past the pool or below it (-1 included) names no
// record, and the parent is -3 as for a root of another kind, although the
// records there are object roots. The per-frame routine takes over either
// way.
TEST_F(LinkedPairTest, SetUpRootOutsideThePoolGivesMinusThree) {
  for (const auto& p : kPairs) {
    for (s16 l : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
      SetUp();
      stub(p.frame);
      poke32(kPartCommandWord, p.armed);
      for (s32 i : {399, 400, -1, -2}) poke16(pool_record(i) + REC_KIND, 1);  // 0x7FFF lies past RAM
      poke16(kPart + PART_OWNER, u16(l));
      ASSERT_TRUE(call(p.setup));
      EXPECT_EQ(h(PART_PARENT), l == 399 ? 399 : -3) << p.name << " " << l;
      EXPECT_EQ(peek32(kPart + REC_HANDLER), p.frame) << p.name;
      TearDown();
    }
  }
}

TEST_F(LinkedPairTest, FirstCallAcknowledgesThenDrives) {
  for (const auto& p : kPairs) {
    SetUp();
    poke32(kPartCommandWord, p.first_before);
    poke16(kPart + SWITCHED_FIRST_CALL, 0);
    ASSERT_TRUE(call(p.frame));
    EXPECT_EQ(peek32(kPartCommandWord), p.first_after) << p.name;
    EXPECT_EQ(peek16(kPart + SWINGING_PART_REST), p.rest) << p.name;
    EXPECT_EQ(h(SWINGING_PART_RATE), 0x80);
    EXPECT_EQ(h(SWINGING_PART_SPEED), 0x10);
    EXPECT_EQ(h(SWINGING_PART_DRIVE), 0x1E);
    EXPECT_EQ(peek32(kPart + SWINGING_PART_STATE), 2u);
    // The next call leaves the word alone.
    poke32(kPartCommandWord, p.first_before);
    ASSERT_TRUE(call(p.frame));
    EXPECT_EQ(peek32(kPartCommandWord), p.first_before) << p.name;
    TearDown();
  }
}

TEST_F(LinkedPairTest, DrivenFromTheTrackOnTheParentsFrame) {
  for (const auto& p : kPairs) {
    SetUp();
    poke32(kPartCommandWord, p.drive_word);
    ASSERT_TRUE(call(p.frame));
    EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x0001);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kTrackOpen, kTrackEval, kModelPacket})) << p.name;
    const auto op = calls_of(kTrackOpen)[0];
    EXPECT_EQ(op.a[0], kBank);
    EXPECT_EQ(op.a[1], 0x21u);
    EXPECT_EQ(op.a[2], kPart + PART_TRACK_STATE);
    EXPECT_EQ(op.a[3], kSp + 0x38);
    const auto ev = calls_of(kTrackEval)[0];
    EXPECT_EQ(ev.a[0], 0xFFFFFFFEu);
    EXPECT_EQ(ev.a[2], kPart + PART_OFFSET);
    EXPECT_EQ(ev.a[3], kPart + PART_ANGLES);
    // Offset (100, -200, 60) turned by the parent's columns: (0 + -200 x 0.5, 100, 60) + base.
    EXPECT_EQ(s32(peek32(kPart + PART_POS)), 900);
    EXPECT_EQ(s32(peek32(kPart + PART_POS + 4)), 2100);
    EXPECT_EQ(s32(peek32(kPart + PART_POS + 8)), 3060);
    const s16 want[9] = {0, 0x4000, 0, 0x2000, 0, 0, 0, 0, 0x4000};  // zero angles: the base
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(h(PART_MATRIX + 2 * i), want[i]) << i;
    const auto d = calls_of(kModelPacket)[0];
    EXPECT_EQ(d.a[0], 128u);
    EXPECT_EQ(d.a[1], kPart + PART_POS);
    EXPECT_EQ(d.a[2], kPart + PART_MATRIX);
    TearDown();
  }
}

// Track angles that turn all three axes, mirrored or not, on the parent's
// and the root's frame with no zero, one or mirrored element (different
// from each other), each pair with its own drive scale (no power of two):
// every term of the drive path's pose.
TEST_F(LinkedPairTest, DrivenPoseTurnedOnEveryAxisOnEitherFrame) {
  for (const auto& p : kPairs) {
    const fixture::part_pose_layout L = {kPart,
                                         kRoot,
                                         kParent,
                                         p.lit + LIT_DRIVE,
                                         PART_PARENT,
                                         30,
                                         OBJ_PART_CONTROL,
                                         OBJ_WORLD_POS,
                                         OBJ_WORLD_MATRIX,
                                         PART_POS,
                                         PART_MATRIX,
                                         sine_table::kSineTable,
                                         PART_POS,
                                         PART_MATRIX};
    // The other pair's drive scale differs.
    const auto run = [this, &p] {
      pokef((p.lit == kLiteralsA ? kLiteralsB : kLiteralsA) + LIT_DRIVE, 5.0f / 65536.0f);
      poke32(kPartCommandWord, p.drive_word);
      return call(p.frame);
    };
    fixture::check_part_pose(
        L,
        [this] {
          SetUp();
          stub(kTrackEval, [](u32) { fixture::write_track_pose(); });
        },
        run, [this] { TearDown(); });
  }
}

TEST_F(LinkedPairTest, DrivePathVariants) {
  struct dcase {
    const char* what;
    s16 mode, model;
    u16 mirror, draw, root_flags;
    u16 format_after_open;
    std::vector<u32> calls;
  };
  const dcase cases[] = {
      {"released", 1, 128, 0, 0, 0x8000, 0xFFFF, {}},
      {"rest mode", 0, 128, 0, 0, 0, 0xFFFF, {}},
      {"mode 2 keeps the open track", 2, 128, 0, 0, 0, 0xFFFF, {kTrackEval, kModelPacket}},
      {"no track", 1, 128, 0, 0, 0, 0, {kTrackOpen}},
      {"model 127", 1, 127, 0, 0, 0, 0xFFFF, {kTrackOpen}},
      {"second builder", 1, 128, 0, 0x0200, 0, 0xFFFF, {kTrackOpen, kTrackEval, kModelPacketAlt}},
      {"mirrored on the root", 1, 128, 0x0002, 0, 0, 0xFFFF, {kTrackOpen, kTrackEval, kModelPacket}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kPartCommandWord, kPairs[0].drive_word);
    poke16(kRoot + OBJ_FRAME_STATE, u16(c.mode));
    poke16(kPart + PART_MODEL, u16(c.model));
    poke16(kRoot + OBJ_PART_CONTROL, c.mirror);
    poke16(kRoot + OBJ_DRAW_FLAGS, c.draw);
    poke16(kRoot + REC_FLAGS, c.root_flags);
    poke16(kPart + PART_TRACK_STATE, 0xFFFF);
    const u16 fmt = c.format_after_open;
    stub(kTrackOpen, [fmt](u32) { g::wr16(g::r(g::A2), fmt); });
    if (c.mirror) {
      poke16(kPart + PART_PARENT, 30);
      stub(kTrackEval, [](u32) {
        g::wr32(g::r(g::A2), 100);
        g::wr32(g::r(g::A2) + 4, 0);
        g::wr32(g::r(g::A2) + 8, 0);
        g::wr16(g::r(g::A3), 0x10);
        g::wr16(g::r(g::A3) + 2, 0x20);
        g::wr16(g::r(g::A3) + 4, 0x30);
      });
    }
    ASSERT_TRUE(call(kFrameA));
    EXPECT_EQ(called_addrs(), c.calls) << c.what;
    if (c.mode == 0) {
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek32(kPart + PART_OFFSET + 4 * i), 0u);
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek32(kPart + PART_POS + 4 * i), 0u);
      for (u32 i = 0; i < 9; ++i) EXPECT_EQ(peek16(kPart + PART_MATRIX + 2 * i), i % 4 == 0 ? 0x4000 : 0);
    }
    if (c.root_flags & 0x8000) {
      EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x8001);
      EXPECT_EQ(peek32(kPart + SWINGING_PART_STATE), 2u);  // the swing values are written first
    }
    if (c.mirror) {
      EXPECT_EQ(calls_of(kTrackOpen)[0].a[1], 0x22u);
      EXPECT_EQ(s32(peek32(kPart + PART_OFFSET)), -100);
      EXPECT_EQ(h(PART_ANGLES), 0x10);
      EXPECT_EQ(h(PART_ANGLES + 2), -0x20);
      EXPECT_EQ(h(PART_ANGLES + 4), -0x30);
      EXPECT_EQ(s32(peek32(kPart + PART_POS)), 6900);  // the root's own frame: 7000 - 100
    }
    TearDown();
  }
}

TEST_F(LinkedPairTest, ParentSearch) {
  struct rec {
    s32 index;
    s16 kind;
    u16 flags;
    s16 track;
    s16 next;
  };
  struct scase {
    const char* what;
    s16 root_kind, root_next, m_next;
    std::vector<rec> list;
    s16 parent;
  };
  const scase cases[] = {
      {"kind 1 skipped, track 5 skipped", 1, 11, 0, {{11, 1, 0, 0, 12}, {12, 2, 0, 5, 13}, {13, 2, 0, 2, -1}}, 13},
      {"flag bit 0 ends it", 1, 11, 0, {{11, 1, 1, 0, 12}, {12, 2, 0, 2, -1}}, -2},
      {"another kind", 1, 11, 0, {{11, 2, 0, 3, 12}, {12, 3, 0, 2, -1}}, -3},
      {"root last", 1, -1, 0, {}, -2},
      {"list ends", 1, 11, 0, {{11, 1, 0, 0, -5}}, -2},
      {"through the root's root", 2, 11, 13, {{11, 2, 0, 2, -1}, {13, 2, 0, 2, -1}}, 13},
      {"root's root last", 2, 11, -1, {{11, 2, 0, 2, -1}}, -2},
      {"root of another kind", 4, 11, 0, {{11, 2, 0, 2, -1}}, -3},
      {"link past the pool", 1, 11, 0, {{11, 1, 0, 0, 450}}, -2},
  };
  const u32 m = pool_record(40);
  for (const auto& c : cases) {
    SetUp();
    poke32(kPartCommandWord, 0);
    poke16(kRoot + REC_KIND, u16(c.root_kind));
    poke16(kRoot + object_pool::REC_NEXT, u16(c.root_next));
    poke16(m + object_pool::REC_NEXT, u16(c.m_next));
    for (const auto& r : c.list) {
      const u32 a = pool_record(r.index);
      poke16(a + REC_KIND, u16(r.kind));
      poke16(a + REC_FLAGS, r.flags);
      poke16(a + PART_NO, u16(r.track));
      poke16(a + object_pool::REC_NEXT, u16(r.next));
    }
    ASSERT_TRUE(call(kFrameA));
    EXPECT_EQ(h(PART_PARENT), c.parent) << c.what;
    TearDown();
  }
}

// A part root's own root index M on both sides of the pool's end: the
// pool's last record gives the next index the search walks from (track 2
// found at 13); an index past the pool or below it names no record, and the
// walk finds none (-2), although the record past the pool (a copy of the
// last) and the record at -2 lead to 13 too.
TEST_F(LinkedPairTest, ParentSearchRootsRootOutsideThePoolIsNone) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    poke32(kPartCommandWord, 0);
    poke16(kRoot + REC_KIND, 2);
    poke16(kRoot + PART_OWNER, u16(e.index));
    poke16(pool_record(399) + object_pool::REC_NEXT, 13);
    pool_bounds::copy_record(399, 400);
    poke16(pool_record(-2) + object_pool::REC_NEXT, 13);
    const u32 a = pool_record(13);
    poke16(a + REC_KIND, 2);
    poke16(a + REC_FLAGS, 0);
    poke16(a + PART_NO, 2);
    poke16(a + object_pool::REC_NEXT, 0xFFFF);
    ASSERT_TRUE(call(kFrameA));
    EXPECT_EQ(h(PART_PARENT), e.in_pool ? 13 : -2);
    TearDown();
  }
}

// The root L on both sides of the pool's end: the pool's last record is an
// object root as any other (its next index walked: track 2 found at 13); an
// index past the pool or below it (-1 included) names no record and gives
// -3 as a root of another kind does, although the records there are object
// roots leading to 13 too.
TEST_F(LinkedPairTest, ParentSearchRootOutsideThePoolGivesMinusThree) {
  for (const s16 l : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    SCOPED_TRACE(l);
    SetUp();
    poke32(kPartCommandWord, 0);
    poke16(kPart + PART_OWNER, u16(l));
    for (s32 i : {399, 400, -1, -2}) {  // 0x7FFF lies past RAM
      poke16(pool_record(i) + REC_KIND, 1);
      poke16(pool_record(i) + object_pool::REC_NEXT, 13);
    }
    const u32 a = pool_record(13);
    poke16(a + REC_KIND, 2);
    poke16(a + REC_FLAGS, 0);
    poke16(a + PART_NO, 2);
    poke16(a + object_pool::REC_NEXT, 0xFFFF);
    ASSERT_TRUE(call(kFrameA));
    EXPECT_EQ(h(PART_PARENT), l == 399 ? 13 : -3);
    TearDown();
  }
}

TEST_F(LinkedPairTest, CaptureAndHandBack) {
  for (const auto& p : kPairs) {
    SetUp();
    poke32(kPartCommandWord, 0xFFFFFFFFu & ~(p.drive_word | (p.drive_word << 1)));
    poke16(kRoot + REC_KIND, 1);
    poke16(kRoot + object_pool::REC_NEXT, 32);
    poke16(kParent + REC_KIND, 2);
    poke16(kParent + PART_NO, 2);
    poke32(kPart + PART_POS, 1100);
    poke32(kPart + PART_POS + 4, 2000);
    poke32(kPart + PART_POS + 8, 2990);
    ASSERT_TRUE(call(p.frame));
    EXPECT_EQ(h(PART_PARENT), 32);
    // The parent's orientation, transposed.
    EXPECT_EQ(transposed, (std::vector<u16>{0, 0x2000, 0, 0x4000, 0, 0, 0, 0, 0x4000}));
    const auto mp = calls_of(prog::kMatrixProduct)[0];
    EXPECT_EQ(mp.a[0], kSp + 0x20);
    EXPECT_EQ(mp.a[1], kPart + PART_MATRIX);
    EXPECT_EQ(mp.a[2], kPart + SWITCHED_RELATIVE);
    // d = (100, 0, -10) in the parent's axes: (0, 50, -10).
    EXPECT_EQ(s32(peek32(kPart + PART_OFFSET)), 0) << p.name;
    EXPECT_EQ(s32(peek32(kPart + PART_OFFSET + 4)), 50) << p.name;
    EXPECT_EQ(s32(peek32(kPart + PART_OFFSET + 8)), -10) << p.name;
    EXPECT_EQ(peek32(kPart + REC_HANDLER), p.setup) << p.name;
    EXPECT_EQ(called_addrs(), (std::vector<u32>{prog::kMatrixProduct, kArctan, kSwingingPart})) << p.name;
    const auto sw = calls_of(kSwingingPart)[0];
    EXPECT_EQ(sw.a[0], p.dir);
    EXPECT_EQ(sw.a[1], 1u);
    EXPECT_EQ(sw.a[2], kPart);
    TearDown();
  }
}

TEST_F(LinkedPairTest, RelativeAnglesByCase) {
  // The arctangent answers its y; conversion k multiplies by k + 1 (threshold 32768).
  struct acase {
    const char* what;
    std::vector<s16> r;
    std::vector<std::pair<float, float>> atan;
    u16 tx, ty, tz;
  };
  const acase cases[] = {
      {"identity", {0x4000, 0, 0, 0, 0x4000, 0, 5, 0, 0x4000}, {{5.0f, 16384.0f}}, 0, 10, 0},
      {"row 1 down z", {9, 7, 0, 0, 0, -0x4000, 0, 0, 0}, {{7.0f, 9.0f}}, 0xC000, 0, 7},
      {"row 1 up z", {9, 7, 0, 0, 0, 0x4000, 0, 0, 0}, {{7.0f, 9.0f}}, 0x4000, 0, 7},
      {"half turn about z",
       {-0x4000, 0, 0, 0, -0x4000, 0, 0, 0, 0x4000},
       {{-0.0f, -16384.0f}, {0.0f, 16384.0f}, {-0.0f, 16384.0f}},
       0,
       0,
       0},
      {"general", {8, 6, 2, 3, 4, 0, 0, 0, 0}, {{-3.0f, 4.0f}, {0.0f, 5.0f}, {-2.0f, 2.8f}}, 0, 0xFFF6, 0xFFF7},
      {"R11 > 0 with R12",
       {0x4000, 0, 0, 0, 3, 4, 0, 0, 0},
       {{-0.0f, 3.0f}, {4.0f, 3.0f}, {-0.0f, 16384.0f}},
       16,
       0,
       0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kPartCommandWord, 0);
    relative(c.r);
    ASSERT_TRUE(call(kFrameA));
    ASSERT_EQ(atan_args.size(), c.atan.size()) << c.what;
    for (size_t i = 0; i < c.atan.size(); ++i) {
      EXPECT_EQ(f32_bits(atan_args[i].first), f32_bits(c.atan[i].first)) << c.what << " " << i;
      EXPECT_EQ(atan_args[i].second, c.atan[i].second) << c.what << " " << i;
    }
    EXPECT_EQ(peek16(kPart + PART_ANGLES), c.tx) << c.what;
    EXPECT_EQ(peek16(kPart + PART_ANGLES + 2), c.ty) << c.what;
    EXPECT_EQ(peek16(kPart + PART_ANGLES + 4), c.tz) << c.what;
    TearDown();
  }
}

TEST_F(LinkedPairTest, ConversionAtItsThresholdAndTheSecondPairsLiterals) {
  struct tcase {
    u32 frame, lit;
    float threshold;
    u16 tz;
  };
  // Case 1, atan 7: 7 x 1 = 7.
  const tcase cases[] = {
      {kFrameA, kLiteralsA, 7.0f, 0},                                  // v = threshold: trunc(0) with bit 31
      {kFrameA, kLiteralsA, 7.5f, 7}, {kFrameA, kLiteralsA, 3.0f, 4},  // trunc(7 - 3)
      {kFrameB, kLiteralsB, 3.0f, 4}, {kFrameB, kLiteralsA, 3.0f, 7},  // the first pair's block is not the second's
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kPartCommandWord, 0);
    relative({9, 7, 0, 0, 0, 0x4000, 0, 0, 0});
    pokef(c.lit + LIT_CASE1 + 8, c.threshold);
    ASSERT_TRUE(call(c.frame));
    EXPECT_EQ(peek16(kPart + PART_ANGLES + 4), c.tz) << std::hex << c.frame << " " << c.threshold;
    TearDown();
  }
}

// The relative orientation turned into angles through each pair's own five
// conversions (no divisor of 1, every block different, the two pairs'
// blocks different), on a full matrix (the general case), on one whose row
// 1 lies along z and on an upright one, with arctangent answers that differ
// call by call: the arctangents asked for and the angles stored.
TEST_F(LinkedPairTest, RelativeAnglesThroughEachPairsOwnConversions) {
  const fixture::q14_matrix vertical = {9001, -3001, 5003, 0, 0, -7001, -4001, 6007, 13001};
  const fixture::q14_matrix upside = {9001, -3001, 5003, 0, -11003, 0, -4001, 6007, 13001};
  const fixture::q14_matrix matrices[] = {fixture::kFrameA, fixture::kFrameB, vertical, fixture::kUprightFrame, upside};
  for (const auto& p : kPairs) {
    for (const auto& m : matrices) {
      SetUp();
      const auto mine = fixture::row_one_consts(p.lit == kLiteralsA ? 0 : 1);
      fixture::put_row_one_consts(kLiteralsA, fixture::row_one_consts(0));
      fixture::put_row_one_consts(kLiteralsB, fixture::row_one_consts(1));
      poke32(kPartCommandWord, 0);
      relative(std::vector<s16>(m.begin(), m.end()));
      std::vector<std::pair<u32, u32>> asked;
      stub(kArctan, fixture::answering_arctan(asked, fixture::kAtanAnswers));
      ASSERT_TRUE(call(p.frame));
      const auto want = fixture::row_one_angles(m, fixture::kAtanAnswers, mine, false);
      SCOPED_TRACE(testing::Message() << p.name << " m10 " << m[3] << " m11 " << m[4] << " m12 " << m[5]);
      EXPECT_EQ(fixture::asked(asked), want.asked);
      EXPECT_EQ(peek16(kPart + PART_ANGLES), want.angles[0]);
      EXPECT_EQ(peek16(kPart + PART_ANGLES + 2), want.angles[1]);
      EXPECT_EQ(peek16(kPart + PART_ANGLES + 4), want.angles[2]);
      TearDown();
    }
  }
}

// The capture on a parent whose matrix has no zero, one or symmetric pair,
// each pair with its own capture scale (no power of two): the copy handed to
// the product is the parent's transpose, and offset j is
// ((dx P[j][0] K) + (dy P[j][1] K)) + dz P[j][2] K, truncated, with d the
// own position less the parent's.
TEST_F(LinkedPairTest, CaptureOnAFullParentFrameWithEachPairsOwnScale) {
  const float scales[2] = {3.0f / 65536.0f, 5.0f / 65536.0f};
  for (const auto& p : kPairs) {
    SetUp();
    pokef(kLiteralsA + LIT_CAPTURE, scales[0]);
    pokef(kLiteralsB + LIT_CAPTURE, scales[1]);
    const float k = scales[p.lit == kLiteralsA ? 0 : 1];
    poke32(kPartCommandWord, 0xFFFFFFFFu & ~(p.drive_word | (p.drive_word << 1)));
    poke16(kRoot + REC_KIND, 1);
    poke16(kRoot + object_pool::REC_NEXT, 32);
    poke16(kParent + REC_KIND, 2);
    poke16(kParent + PART_NO, 2);
    fixture::put(kParent + PART_MATRIX, fixture::kFrameA);
    const std::array<s32, 3> d = fixture::kTrackOffset;
    for (u32 j = 0; j < 3; ++j) poke32(kPart + PART_POS + 4 * j, u32(s32(peek32(kParent + PART_POS + 4 * j)) + d[j]));
    ASSERT_TRUE(call(p.frame));
    const auto& P = fixture::kFrameA;
    std::vector<u16> transpose;
    for (u32 r = 0; r < 3; ++r)
      for (u32 c = 0; c < 3; ++c) transpose.push_back(u16(P[3 * c + r]));
    EXPECT_EQ(transposed, transpose) << p.name;
    for (u32 j = 0; j < 3; ++j) {
      const float a = float(P[3 * j]) * k, b = float(P[3 * j + 1]) * k, c = float(P[3 * j + 2]) * k;
      const float s0 = float(d[0]) * a;
      const float s1 = float(d[1]) * b;
      const float s01 = s0 + s1;
      const float s2 = float(d[2]) * c;
      EXPECT_EQ(s32(peek32(kPart + PART_OFFSET + 4 * j)), s32(s01 + s2)) << p.name << " " << j;
    }
    TearDown();
  }
}

}  // namespace
