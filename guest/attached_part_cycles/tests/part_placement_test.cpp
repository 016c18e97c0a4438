// The attached part's placement: flags merged from the owner and the parent
// (own bits first), the offset carried as a row vector through the parent's
// matrix (the owner's pose when the parent is the owner), the packet form
// the owner chooses, and the one-shot routine request.
#include <gtest/gtest.h>

#include <array>

#include "guest/attached_part_cycles/attached_part_cycles.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

using namespace attached_part_cycles;

namespace {

using matrix = std::array<s16, 9>;
constexpr u32 kScaleBits = 0x38800000u;  // 2^-14: a Q14 element to its value
constexpr s16 kPartIdx = 5, kOwnerIdx = 9, kParentIdx = 14;
constexpr u32 kRoutine = 0x800E1230u;

class PartPlacementTest : public GuestRoutineTest {
 protected:
  const u32 part = record(kPartIdx), owner = record(kOwnerIdx), parent = record(kParentIdx);
  // Rows (0, 1, 0), (0.5, 0, 0), (0, 0, -1).
  const matrix m_ = {0, 0x4000, 0, 0x2000, 0, 0, 0, 0, -0x4000};
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(kPlaceScale, kScaleBits);
    for (u32 a : {kMatrixProduct, kModelPacket, kModelPacketAlt, kModelPacketThird, kRoutine}) stub(a);
  }
  void put(u32 at, const matrix& m) {
    for (u32 i = 0; i < 9; ++i) poke16(at + 2 * i, u16(m[i]));
  }
  void put3(u32 at, s32 x, s32 y, s32 z) {
    poke32(at, u32(x));
    poke32(at + 4, u32(y));
    poke32(at + 8, u32(z));
  }
  std::array<s32, 3> pos() { return {s32(peek32(part + 128)), s32(peek32(part + 132)), s32(peek32(part + 136))}; }
  // A part on `parent_idx` with offset (100, 64, 7); the frame in use is P =
  // (1000, -2000, 3000) with m_, the other one is a decoy.
  void place(s16 parent_idx) {
    poke16(part + 96, u16(kOwnerIdx));
    poke16(part + 98, u16(parent_idx));
    put3(part + 116, 100, 64, 7);
    const bool on_owner = parent_idx == kOwnerIdx;
    put3(owner + 204, on_owner ? 1000 : 9, on_owner ? -2000 : 9, on_owner ? 3000 : 9);
    put(owner + 584, on_owner ? m_ : matrix{0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    put3(owner + 128, 77, 77, 77);
    put(owner + 188, matrix{});
    put3(parent + 128, 1000, -2000, 3000);
    put(parent + 188, m_);
  }
  bool go() {
    g::r(g::A0, part);
    return run(kPlacePart);
  }
};

TEST_F(PartPlacementTest, TheOffsetIsCarriedThroughTheParentsFrame) {
  for (s16 parent_idx : {kParentIdx, kOwnerIdx}) {
    SetUp();
    place(parent_idx);
    poke16(part + 100, 200);
    ASSERT_TRUE(go());
    // x: 64 * 0.5 + 1000; y: 100 * 1 - 2000; z: 7 * -1 + 3000.
    EXPECT_EQ(pos(), (std::array<s32, 3>{1032, -1900, 2993})) << parent_idx;
    const auto p = calls_of(kMatrixProduct);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].a[0], parent_idx == kOwnerIdx ? owner + 584 : parent + 188);
    EXPECT_EQ(p[0].a[1], part + 208);
    EXPECT_EQ(p[0].a[2], part + 188);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// On a frame of primes every element of the matrix and every component of
// the offset and the origin shows, with a scale that is not a power of two;
// the frame not in use differs in every element and value.
TEST_F(PartPlacementTest, EveryElementOfTheFrameShows) {
  const std::array<s32, 3> kOffset = {1237, -2081, 733}, kOrigin = {5003, -7001, 9007}, kDecoy = {-3011, 8009, -1013};
  constexpr float kScale = 0.00006f;
  for (s16 parent_idx : {kParentIdx, kOwnerIdx}) {
    SetUp();
    const bool on_owner = parent_idx == kOwnerIdx;
    poke32(kPlaceScale, f32_bits(kScale));
    poke16(part + 96, u16(kOwnerIdx));
    poke16(part + 98, u16(parent_idx));
    put3(part + 116, kOffset[0], kOffset[1], kOffset[2]);
    const auto& own = on_owner ? kOrigin : kDecoy;
    const auto& par = on_owner ? kDecoy : kOrigin;
    put3(owner + 204, own[0], own[1], own[2]);
    put(owner + 584, on_owner ? fixture::kFrameA : fixture::kFrameB);
    put3(parent + 128, par[0], par[1], par[2]);
    put(parent + 188, on_owner ? fixture::kFrameB : fixture::kFrameA);
    ASSERT_TRUE(go());
    EXPECT_EQ(pos(), fixture::part_position(kOffset, fixture::kFrameA, kOrigin, kScale)) << parent_idx;
    TearDown();
  }
}

TEST_F(PartPlacementTest, FlagsAreMergedAfterTheOwnBitsAreStored) {
  struct row {
    s16 owner_idx;
    u16 part_flags, owner_flags, parent_flags, after;
    bool placed;
  };
  const row rows[] = {
      {kOwnerIdx, 0xFFFF, 0x0010, 0x0200, 0x4217, true},
      {kOwnerIdx, 0x0000, 0x4007, 0x0000, 0x0000, true},  // the others' own bits are not taken
      {kOwnerIdx, 0x0001, 0x0000, 0x8000, 0x8001, false},
      {kOwnerIdx, 0x4002, 0x8008, 0x0000, 0xC00A, false},
      {kPartIdx, 0x0FF9, 0x0000, 0x0020, 0x0021, true},  // its own 0x0FF8 cleared before the read
  };
  for (const auto& c : rows) {
    SetUp();
    place(kParentIdx);
    poke16(part + 96, u16(c.owner_idx));
    poke16(part + 100, 300);
    poke16(part + 108, 1);
    poke32(part + 88, kRoutine);
    put3(part + 128, -5, -5, -5);
    poke16(part + 8, c.part_flags);
    if (c.owner_idx != kPartIdx) poke16(owner + 8, c.owner_flags);
    poke16(parent + 8, c.parent_flags);
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(part + 8), c.after) << std::hex << c.part_flags;
    if (c.placed) {
      EXPECT_EQ(called_addrs(), (std::vector<u32>{kMatrixProduct, kModelPacket, kRoutine}));
      EXPECT_EQ(peek16(part + 108), 0u);
    } else {
      EXPECT_TRUE(calls().empty());
      EXPECT_EQ(pos(), (std::array<s32, 3>{-5, -5, -5}));
      EXPECT_EQ(peek16(part + 108), 1u);
      EXPECT_EQ(g::r(g::V0), 0x8000u);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PartPlacementTest, TheOwnerChoosesThePacketForm) {
  struct row {
    u16 model, flags282, flags290;
    u32 builder;  // 0 = nothing drawn
  };
  const row rows[] = {
      {127, 0, 0, 0},
      {128, 0, 0, kModelPacket},
      {0x8000, 0x0200, 0x1000, 0},
      {0x7FFF, 0x0200, 0x1000, kModelPacketAlt},  // bit 0x200 tested first
      {200, 0x0200, 0, kModelPacketAlt},
      {200, 0xFDFF, 0x1000, kModelPacketThird},
      {200, 0xFDFF, 0xEFFF, kModelPacket},
  };
  for (const auto& c : rows) {
    SetUp();
    place(kParentIdx);
    poke16(part + 100, c.model);
    poke16(owner + 282, c.flags282);
    poke16(owner + 290, c.flags290);
    u32 fifth = 0;
    stub(kModelPacketThird, [&fifth](u32) { fifth = g::rd32(g::r(g::SP) + 16); });
    ASSERT_TRUE(go());
    std::vector<u32> want = {kMatrixProduct};
    if (c.builder) want.push_back(c.builder);
    EXPECT_EQ(called_addrs(), want) << c.model << " " << std::hex << c.flags282 << " " << c.flags290;
    EXPECT_EQ(pos(), (std::array<s32, 3>{1032, -1900, 2993}));  // placed in every case
    if (c.builder) {
      const auto d = calls_of(c.builder)[0];
      EXPECT_EQ(d.a[0], u32(s32(s16(c.model))));
      EXPECT_EQ(d.a[1], part + 128);
      EXPECT_EQ(d.a[2], part + 188);
      if (c.builder == kModelPacketThird) {
        EXPECT_EQ(d.a[3], 15u);
        EXPECT_EQ(fifth, 0x060Eu);
      }
    }
    TearDown();
  }
}

TEST_F(PartPlacementTest, TheRequestRunsThePartRoutineOnce) {
  struct row {
    u16 request;
    u32 routine;
    u16 after;
    bool called;
    u32 v0;
  };
  const row rows[] = {
      {0x0003, kRoutine, 0x0002, true, 0x77},
      {0x8001, 0, 0x8000, false, 0},
      {0x8002, kRoutine, 0x8002, false, 0x8002},  // no request: v0 = the halfword
  };
  for (const auto& c : rows) {
    SetUp();
    place(kParentIdx);
    poke16(part + 100, 5);
    poke16(part + 108, c.request);
    poke32(part + 88, c.routine);
    stub(kRoutine, [](u32) { g::r(g::V0, 0x77); });
    g::r(g::S0, 0x11);
    g::r(g::S3, 0x33);
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(part + 108), c.after) << std::hex << c.request;
    EXPECT_EQ(count(kRoutine), c.called ? 1 : 0);
    if (c.called) {
      EXPECT_EQ(calls_of(kRoutine)[0].a[0], part);
    }
    EXPECT_EQ(g::r(g::V0), c.v0);
    EXPECT_EQ(g::r(g::S0), 0x11u);
    EXPECT_EQ(g::r(g::S3), 0x33u);
    EXPECT_EQ(peek32(kStackTop - 48 + 24), 0x11u);  // s0 kept at +24 of the frame
    EXPECT_EQ(peek32(kStackTop - 48 + 36), 0x33u);  // s3 at +36
    TearDown();
  }
}

}  // namespace
