// The variant-model carrier: the random variant (two draws, the low bytes,
// the limit 5, mod 3, not while paused), the draw of model plus variant at
// the world placement, and what it leaves alone.
#include "guest/carrier_placed_objects/tests/carrier_test.h"

using namespace carrier_test;

namespace {

// Fixture for the handler that places the carried object, then picks a variant and draws. The
// table tests below call SetUp and TearDown themselves for each row, on top of the pair the
// framework runs, so both must bear being run twice in a row.
class VariantModelCarrierTest : public CarrierTest {
 protected:
  void SetUp() override {
    CarrierTest::SetUp();
    // Runs after the base SetUp, and again for each table row, so a row's own pokes have to come
    // after it.
    setup(kHandlers[1]);
  }
};

TEST_F(VariantModelCarrierTest, VariantAndDraw) {
  struct Case {
    const char* what;
    s16 pause;
    std::vector<u32> randoms;  // what the random routine answers, in turn
    s16 model;
    u16 variant;
    // The count separates a kept variant from a redrawn one: 0 while paused, 1 when the first low
    // byte is 5 or more, 2 when a new variant is stored.
    int draws_of_random;
    u16 variant_after;
    bool drawn;
    // Model plus variant, cut to 16 bits and sign-extended: 0x7FFF + 1 gives 0x8000, passed as
    // 0xFFFF8000.
    u32 a0;
  } cases[] = {
      {"paused: no random draw", 1, {0}, 300, 2, 0, 2, true, 302},
      {"first byte 5: kept", 0, {5, 0}, 300, 1, 1, 1, true, 301},
      {"first byte 4, second 255: 0", 0, {4, 255}, 300, 1, 2, 0, true, 300},
      {"first byte 0, second 254: 2", 0, {0, 254}, 300, 1, 2, 2, true, 302},
      {"second 4: 1", 0, {1, 4}, 300, 0, 2, 1, true, 301},
      {"low bytes only", 0, {0x104, 0x1FE}, 300, 1, 2, 2, true, 302},
      {"low byte 5", 0, {0x305, 0}, 300, 1, 1, 1, true, 301},
      {"model 0: chosen, not drawn", 0, {0, 1}, 0, 0, 2, 1, false, 0},
      {"model negative: not drawn", 0, {9}, -1, 0, 1, 0, false, 0},
      {"16-bit model number", 1, {0}, 0x7FFF, 1, 0, 1, true, 0xFFFF8000u},
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    poke16(kRec + OBJ_MODEL, u16(c.model));
    poke16(kRec + VARIANT_MODEL_STEP, c.variant);
    // Answers are full words, but the handler masks each to its low byte: 0x104 counts as 4 and
    // passes the limit, then 0x1FE counts as 254, and 254 mod 3 is 2.
    stub_seq(prog::kRandomByte, c.randoms);
    go(kVariantModel);
    EXPECT_EQ(count(prog::kRandomByte), c.draws_of_random) << c.what;
    EXPECT_EQ(peek16(kRec + VARIANT_MODEL_STEP), c.variant_after) << c.what;
    const auto d = calls_of(prog::kModelPacket);
    // A fatal check, as d[0] below must not be read from an empty list; a failure also ends the
    // remaining rows.
    ASSERT_EQ(d.size(), c.drawn ? 1u : 0u) << c.what;
    if (c.drawn) {
      EXPECT_EQ(d[0].a[0], c.a0) << c.what;
      EXPECT_EQ(d[0].a[1], kRec + OBJ_WORLD_POS) << c.what;
      EXPECT_EQ(d[0].a[2], kRec + OBJ_WORLD_MATRIX) << c.what;
      EXPECT_EQ(called_addrs().back(), prog::kModelPacket) << c.what;
    }
    TearDown();
  }
}

TEST_F(VariantModelCarrierTest, RemovalEndsTheFrameBeforeTheVariant) {
  update_removes = true;
  // If the variant step did run, 0 would pass the limit and 2 mod 3 would store 2, so the 1
  // expected below shows that it was skipped.
  stub_seq(prog::kRandomByte, {0, 2});
  go(kVariantModel);
  EXPECT_EQ(peek16(kRec + REC_FLAGS) & 0x8000u, 0x8000u);
  EXPECT_EQ(count(prog::kRandomByte), 0);
  EXPECT_EQ(count(prog::kModelPacket), 0);
  EXPECT_EQ(peek16(kRec + VARIANT_MODEL_STEP), 1u);
}

TEST_F(VariantModelCarrierTest, EveryPathEndsInTheDraw) {
  struct Case {
    const char* what;
    s16 parent, part;
    std::vector<s16> world_matrix;
  } cases[] = {
      {"no carrier", -1, -1, kIdentity},
      {"parent, upright", kParentIdx, -1, kIdentity},
      {"parent, straight up", kParentIdx, -1, {5, 0, 6, 0, 0, 0, 0, 1, 0}},
      {"part", kParentIdx, kPartIdx, {4, 7, 2, 1, 0, 0, 3, 12, 4}},
      {"detached", kParentIdx, kParentIdx + 1, kIdentity},
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(kRec + OBJ_PARENT_INDEX, u16(c.parent));
    poke16(kRec + OBJ_PARENT_PART, u16(c.part));
    world = c.world_matrix;
    go(kVariantModel);
    // Exactly one draw per row, whichever way the object was placed, since the draw follows the
    // shared placement.
    EXPECT_EQ(count(prog::kModelPacket), 1) << c.what;
    // No previous position, and no chain.
    EXPECT_EQ(words_at(kRec + PLACED_PREV_POS), (std::vector<s32>{-9, -9, -9})) << c.what;
    EXPECT_EQ(count(object_pool::kAllocChain), 0) << c.what;
    TearDown();
  }
}

}  // namespace
