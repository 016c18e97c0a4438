// The piece spawner: a full pool, the record it fills (model, life, floor,
// position, angles, launch along the owner's heading, spin), and the
// attachment to the owner's primary or secondary anchor.
#include <gtest/gtest.h>

#include "core/testing/kept_registers.h"
#include "guest/bouncing_pieces/bouncing_pieces.h"
#include "guest/bouncing_pieces/tests/piece_image.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/stale_records.h"

using namespace bouncing_pieces;

namespace {

constexpr u32 kSpawner = 0x80046C64u;
constexpr u32 kSource = 0x80200000u, kSeed = 0x80201000u;
constexpr s32 kOwner = 40, kPiece = 41, kPrimary = 5, kSecondary = 7;
const u32 kOwnerRec = pool_record(kOwner);
const u32 kPieceRec = pool_record(kPiece);

class SpawnerTest : public GuestRoutineTest {
 protected:
  std::vector<float> cos_args, sin_args;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    cos_args.clear();
    sin_args.clear();
    stub_ret(kAlloc, kPiece);
    stub(kCos, [this](u32) {
      cos_args.push_back(g::f(12).host());
      g::f(0, g::fs::of_bits(f32_bits(0.5f)));
    });
    stub(kFloatSine, [this](u32) {
      sin_args.push_back(g::f(12).host());
      g::f(0, g::fs::of_bits(f32_bits(-0.25f)));
    });
    pokef(kHeadingFactor, 3.0f);
    pokef(kHeadingDivisor, 7.0f);
    poke32(kSource + PART_SPAWN_MODEL, 0xABCD0A91u);
    poke32(kSource + PART_POS, 0x123);
    poke32(kSource + PART_POS + 4, 0x25);
    poke32(kSource + PART_POS + 8, 0x3FF);
    poke32(kSeed + PART_POS, 0x1234);
    poke16(kOwnerRec + OBJ_PARENT_INDEX, 0xFFFF);
    poke16(kOwnerRec + OBJ_PARENT_PART, 0xFFFF);
    poke32(kOwnerRec + (OBJ_WORLD_POS + 4), 208);
    poke32(kOwnerRec + OBJ_ALT_HEIGHT, 244);
    poke16(kOwnerRec + OBJ_WORLD_ANGLE_Y, 0x2000);
    fill(kPieceRec, kRecordSize, 0xEE);
  }
  bool spawn() {
    g::r(g::A0, kSource);
    g::r(g::A1, kOwnerRec);
    g::r(g::A2, kSeed);
    return run(kSpawner);
  }
};

// The piece record over its leftovers, as a free piece with the floor word
// it took: every field the spawner stores, zeros included. The source point
// P = (0x123, 0x25, 0x3FF) and the seed's 0x1234 give: +34 = 0x234 + 0x980 =
// 2996; n = 0x80 + (0x25 AND 0x1F) = 133, so +64 = trunc(-0.5 x 133) = -66
// and +72 = trunc(-0.25 x 133) = -33; +68 = 0x100 + 0x1FF = 767; +76 =
// 0x200 + 0x23 = 547; +78 = 0x100 - 3 = 253.
void free_piece_fields(fixture::record_image& w, u32 floor) {
  piece_image::free_piece(w, {kFreePiece,
                              kPiece,
                              0x0A91,
                              s32(floor),
                              {0x123, 0x25, 0x3FF},
                              {0xC000, 0, 2996},
                              {-66, 767, -33},
                              {547, 253, 0}});
}

TEST_F(SpawnerTest, FullPoolGivesZeroAndWritesNothing) {
  stub_ret(kAlloc, 0xFFFFFFFFu);
  fill(kPool - kRecordSize, kRecordSize, 0xEE);
  ASSERT_TRUE(spawn());
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(peek32(kPool - kRecordSize + 12), 0xEEEEEEEEu);
  EXPECT_EQ(peek32(kPieceRec), 0xEEEEEEEEu);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kAlloc}));
}

// The 56-byte frame keeps s0-s3 at sp+0x14..0x20, below ra at +0x24, and
// the singles f20, f22, f24 at sp+0x28..0x30; all come back from there.
// The allocator's answer on both sides of the pool's end: the pool's last
// record becomes the piece and is returned; an answer past the pool, or below
// 0 other than -1, is a full pool: 0 and nothing written.
TEST_F(SpawnerTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    pool_bounds::fill_past_pool();
    fill(pool_record(399), 96, 0xEE);
    stub_ret(kAlloc, u32(s32(edge.index)));
    ASSERT_TRUE(spawn());
    EXPECT_EQ(g::r(g::V0), edge.in_pool ? pool_record(399) : 0u) << edge.index;
    EXPECT_EQ(peek32(pool_record(399)) == 0xEEEEEEEEu, !edge.in_pool) << edge.index;
    EXPECT_EQ(peek32(pool_record(400)), 0x01010101u) << edge.index;
    TearDown();
  }
}

TEST_F(SpawnerTest, FrameKeepsTheSavedRegisters) {
  const u32 kept[4] = {0x80111110u, 0x00002222u, 0x7FFF3333u, 0x80004444u};
  for (int i = 0; i < 4; ++i) g::r(g::S0 + i, kept[i]);
  const float kept_f[3] = {1.5f, -2.25f, 1024.0f};
  for (int i = 0; i < 3; ++i) g::f(20 + 2 * i, g::fs::of_bits(f32_bits(kept_f[i])));
  std::vector<u32> frame;
  stub(kAlloc, [&](u32) {
    const u32 sp = g::r(g::SP);
    for (u32 k = 0; k < 8; ++k) frame.push_back(peek32(sp + 0x14 + 4 * k));
    for (u32 k = 0; k < 4; ++k) poke32(sp + 0x14 + 4 * k, 0x52000000u + k);  // changed in the frame
    for (u32 k = 0; k < 3; ++k) poke32(sp + 0x28 + 4 * k, f32_bits(float(k + 1)));
    g::r(g::V0, u32(kPiece));
  });
  ASSERT_TRUE(spawn());
  ASSERT_EQ(frame.size(), 8u);
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(frame[k], kept[k]) << k;
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(frame[5 + k], f32_bits(kept_f[k])) << k;
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(g::r(g::S0 + int(k)), 0x52000000u + k);
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(g::f(20 + 2 * int(k)).bits, f32_bits(float(k + 1)));
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // The stub changed the kept values in the frame: the frame check sees it.
  EXPECT_EQ(kept_registers::take().size(), 1u);
}

// The piece from leftovers: the pool hands out the record with the last
// object's fields in all but its links, so every field the spawner stores
// is named and every other byte (the attachment offset of a free piece
// among them) keeps its leftover.
TEST_F(SpawnerTest, FreePieceTakesItsLaunchFromTheSourceAndTheOwnersHeading) {
  for (const u16 draw_flags : {0x0000, 0x0020}) {
    SetUp();
    poke16(kOwnerRec + OBJ_DRAW_FLAGS, draw_flags);  // bit 0x20: the floor from +244, else +208
    fixture::stale_record(kPiece);
    fixture::record_image want(kPiece);
    ASSERT_TRUE(spawn());
    EXPECT_EQ(g::r(g::V0), kPieceRec);
    // Speed 133 along the heading (the cosine negated first).
    volatile float h = 8192.0f * 3.0f;
    h = h / 7.0f;
    EXPECT_EQ(cos_args, (std::vector<float>{h}));
    EXPECT_EQ(sin_args, (std::vector<float>{h}));
    free_piece_fields(want, draw_flags ? 244u : 208u);
    SCOPED_TRACE(draw_flags);
    want.check();
    TearDown();
  }
}

TEST_F(SpawnerTest, AttachmentFollowsTheOwnersAnchors) {
  struct attach_case {
    const char* what;
    s16 primary, secondary;
    s16 primary_kind, secondary_kind;
    u32 primary_flags, primary_handler, secondary_flags;
    s16 anchor;
  } cases[] = {
      {"primary", kPrimary, -1, 1, 2, 0, 0, 0, kPrimary},
      {"primary named twice", kPrimary, kPrimary, 1, 2, 0, 0, 0, kPrimary},
      {"primary released", kPrimary, -1, 1, 2, OBJF_REMOVE, 0, 0, -1},
      {"primary default handler", kPrimary, -1, 1, 2, 0, kDefaultHandler, 0, -1},
      {"primary not an object", kPrimary, -1, 2, 2, 0, 0, 0, -1},
      {"secondary", kPrimary, kSecondary, 3, 2, 0, kDefaultHandler, OBJF_REMOVE, kSecondary},
      {"secondary, primary released", kPrimary, kSecondary, 1, 2, OBJF_REMOVE, 0, 0, -1},
      {"secondary not a part", kPrimary, kSecondary, 1, 1, 0, 0, 0, -1},
      {"none", -1, kSecondary, 1, 2, 0, 0, 0, -1},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kOwnerRec + OBJ_PARENT_INDEX, u16(c.primary));
    poke16(kOwnerRec + OBJ_PARENT_PART, u16(c.secondary));
    const u32 p = pool_record(kPrimary), s = pool_record(kSecondary);
    poke16(p + REC_KIND, u16(c.primary_kind));
    poke32(p + OBJ_STATE_FLAGS, c.primary_flags);
    poke32(p + REC_HANDLER, c.primary_handler);
    poke32(p + OBJ_WORLD_POS, 0x100);
    poke32(p + OBJ_WORLD_POS + 4, 0x5);
    poke32(p + OBJ_WORLD_POS + 8, 0x400);
    poke16(s + REC_KIND, u16(c.secondary_kind));
    poke32(s + OBJ_STATE_FLAGS, c.secondary_flags);
    poke32(s + PART_POS, 0x23);
    poke32(s + PART_POS + 4, 0x30);
    poke32(s + PART_POS + 8, 0x7F);
    // From leftovers, checked whole: an attached piece adds its anchor, its
    // handler and the offset +48, +52, +56 from the anchor's point.
    fixture::stale_record(kPiece);
    fixture::record_image want(kPiece);
    ASSERT_TRUE(spawn());
    SCOPED_TRACE(c.what);
    free_piece_fields(want, 208);
    if (c.anchor == kPrimary) {
      piece_image::anchored(want, c.anchor, kAttachedPiece, {0x123 - 0x100, 0x25 - 0x5, 0x3FF - 0x400});
    } else if (c.anchor == kSecondary) {
      piece_image::anchored(want, c.anchor, kAttachedPiece, {0x100, 0x25 - 0x30, 0x3FF - 0x7F});
    }
    want.check();
    EXPECT_EQ(g::r(g::V0), kPieceRec);
    TearDown();
  }
}

// The owner's anchor indices on both sides of the pool's end: the pool's
// last record is the anchor, primary or secondary; an index past the pool,
// or below 0 other than -1, is none: no primary leaves the piece free, no
// secondary leaves it on the primary. The records past the pool would take
// the piece too.
TEST_F(SpawnerTest, AnchorIndicesAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    for (bool secondary : {false, true}) {
      SetUp();
      const u32 p = pool_record(kPrimary), s = pool_record(kSecondary);
      poke16(p + REC_KIND, 1);
      poke32(p + OBJ_WORLD_POS, 0x100);
      poke16(s + REC_KIND, 2);
      poke32(s + PART_POS, 0x23);
      const s32 anchor = secondary ? kSecondary : kPrimary;
      pool_bounds::copy_record(anchor, 399);
      pool_bounds::copy_record(anchor, 400);
      poke16(kOwnerRec + OBJ_PARENT_INDEX, secondary ? u16(kPrimary) : u16(edge.index));
      poke16(kOwnerRec + OBJ_PARENT_PART, secondary ? u16(edge.index) : 0xFFFFu);
      ASSERT_TRUE(spawn());
      const s16 want = edge.in_pool ? 399 : secondary ? s16(kPrimary) : s16(-1);
      EXPECT_EQ(s16(peek16(kPieceRec + PIECE_ANCHOR)), want) << edge.index << " " << secondary;
      EXPECT_EQ(peek32(kPieceRec + REC_HANDLER), want < 0 ? kFreePiece : kAttachedPiece) << edge.index;
      TearDown();
    }
  }
}

}  // namespace
