/*
 * Checks messages 0x41 to 0x46, which copy object fields or ask for a shared routine by number. A
 * decoder takes an id from its operands, finds the record through the lookup and writes into that
 * record's block; it returns the operand length even when nothing is applied, so the stream stays
 * in step. The encoders build the same messages from argument memory. SetUp provides a remote
 * object 7 and a local object 8, which tells decoders that check ownership from those that do not.
 */
#include <vector>

#include "guest/link_codecs/tests/link_codec_test.h"
#include "guest/linked_play/linked_play.h"
#include "guest/testing/pool_bounds.h"

namespace {

using namespace linked_play;

class ObjectCopiesTest : public LinkCodecTest {
 protected:
  void SetUp() override {
    LinkCodecTest::SetUp();
    // The top bit of the state word marks an object as remote; object 8 has it clear.
    object(7, 0x0707, 0x80000000u);
    object(8, 0x0808, 0x00000000u);
    lookups({{0x0707, 7}, {0x0808, 8}});
  }
};

// The three value bytes form a signed 24-bit number: 80 00 00 becomes 0xFF800000, while 7F FF FF
// stays positive as 0x007FFFFF. A local object or an unknown id leaves both blocks alone.
TEST_F(ObjectCopiesTest, Message41SignExtendsForRemoteObjectsOnly) {
  struct C {
    u16 id;
    std::vector<u8> v;
    u32 want7, want8;
  };
  const std::vector<C> cases = {
      {0x0707, {0x80, 0, 0}, 0xFF800000u, 0x5C5C5C5Cu},       {0x0707, {0x7F, 0xFF, 0xFF}, 0x007FFFFFu, 0x5C5C5C5Cu},
      {0x0707, {0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu, 0x5C5C5C5Cu}, {0x0808, {1, 2, 3}, 0x5C5C5C5Cu, 0x5C5C5C5Cu},
      {0xFFFF, {1, 2, 3}, 0x5C5C5C5Cu, 0x5C5C5C5Cu},
  };
  for (const C& c : cases) {
    // The cases share memory, so the field goes back to the filler before each one.
    poke32(block(7) + in_block(OBJ_ALT_HEIGHT), 0x5C5C5C5Cu);
    const std::vector<u8> ops = {u8(c.id >> 8), u8(c.id), c.v[0], c.v[1], c.v[2]};
    EXPECT_EQ(decode(0x800AF004u, 0x41, ops), 5);
    EXPECT_EQ(peek32(block(7) + in_block(OBJ_ALT_HEIGHT)), c.want7) << c.id;
    EXPECT_EQ(peek32(block(8) + in_block(OBJ_ALT_HEIGHT)), c.want8);
  }
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Unlike message 0x41, these apply to the local object 8 as well.
TEST_F(ObjectCopiesTest, FieldDecodersWriteAnyFoundObject) {
  EXPECT_EQ(decode(0x800AF2A8u, 0x44, {0x08, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 14);
  EXPECT_EQ(peek32(block(8) + in_block(OBJ_STATE_SLOT_A)), 0x01020304u);
  EXPECT_EQ(peek32(block(8) + in_block(OBJ_STATE_SLOT_B)), 0x05060708u);
  EXPECT_EQ(peek32(block(8) + in_block(OBJ_STATE_SLOT_BYTES)), 0x090A0B0Cu);
  // The byte after the third word must keep its filler.
  EXPECT_EQ(peek8(block(8) + in_block(OBJ_STATE_SLOT_BYTES) + 4), 0x5C);
  EXPECT_EQ(decode(0x800AF2A8u, 0x44, {0x09, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 14);

  EXPECT_EQ(decode(0x800AF418u, 0x45, {0x07, 0x07, 0x12, 0x34}), 4);
  // The new id 0x1234 has no lookup entry, and the index ends as -1.
  EXPECT_EQ(peek16(block(7) + in_block(OBJ_BOUND_INDEX)), 0xFFFFu);
  EXPECT_EQ(peek16(block(7) + in_block(OBJ_BOUND_ID)), 0x1234u);

  // Slot n is the word at offset 60 + 4 * n, so slots 0 and 15 land at 60 and 120, the two ends of
  // the array. Slot 16 would land at 124.
  for (auto [slot, off] : std::vector<std::pair<u8, u32>>{{0, 60}, {15, 120}}) {
    EXPECT_EQ(decode(0x800AF51Cu, 0x46, {0x08, 0x08, slot, 0xCA, 0xFE, 0xBA, 0xBE}), 7);
    EXPECT_EQ(peek32(block(8) + off), 0xCAFEBABEu);
  }
  // A slot past the word array is not written.
  EXPECT_EQ(decode(0x800AF51Cu, 0x46, {0x08, 0x08, 16, 1, 1, 1, 1}), 7);
  EXPECT_EQ(peek32(block(8) + 124), 0x5C5C5C5Cu);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The lookup's index on both sides of the pool's ends: the first and the
// last record take the message; an index past the pool's end or below 0
// other than -1 names no record, and the record past the end stays as it was.
TEST_F(ObjectCopiesTest, ObjectMessagesTakeEveryIndexOfThePoolAndNoOther) {
  struct C {
    s32 index;
    bool applied;
  };
  for (const C c : {C{0, true}, C{399, true}, C{400, false}, C{0x7FFF, false}, C{-2, false}}) {
    SetUp();
    // Both end records carry the same id, so only the index returned by the lookup decides which
    // one is written.
    object(0, 0x0A0A, 0);
    object(399, 0x0A0A, 0);
    pool_bounds::fill_past_pool();
    lookups({{0x0A0A, c.index}});
    EXPECT_EQ(decode(0x800AF418u, 0x45, {0x0A, 0x0A, 0x12, 0x34}), 4) << c.index;
    for (const s32 i : {0, 399}) {
      const bool written = c.applied && i == c.index;
      EXPECT_EQ(peek16(block(i) + in_block(OBJ_BOUND_ID)), written ? 0x1234u : 0x5C5Cu) << c.index << " " << i;
      EXPECT_EQ(peek16(block(i) + in_block(OBJ_BOUND_INDEX)), written ? 0xFFFFu : 0x5C5Cu) << c.index << " " << i;
    }
    // The whole record after the pool is compared, since a stray write could land at any field
    // offset.
    for (u32 o = 0; o < object_pool::kRecordSize; o += 4)
      ASSERT_EQ(peek32(rec(400) + o), 0x01010101u) << c.index << " offset " << o;
    TearDown();
  }
}

// The routine number is a signed index into a table of words: 0xFFFF is -1 and reads the entry 4
// bytes before kSharedRoutines, 3 reads the one at +12.
TEST_F(ObjectCopiesTest, RoutineRequestsCallTheSharedTable) {
  const u32 r_minus1 = 0x800B5120u, r3 = 0x800B2770u;
  poke32(kSharedRoutines - 4, r_minus1);
  poke32(kSharedRoutines + 12, r3);
  poke32(kSharedRoutines + 16, 0x80123456u);  // no routine there
  std::vector<u32> a0s;
  stub(r_minus1, [&a0s](u32) { a0s.push_back(g::r(g::A0)); });
  stub(r3, [&a0s](u32) { a0s.push_back(g::r(g::A0)); });
  EXPECT_EQ(decode(0x800AF0FCu, 0x42, {0xFF, 0xFF}), 2);
  EXPECT_EQ(decode(0x800AF190u, 0x43, {0x00, 0x03, 0x80, 0x00}), 4);
  EXPECT_EQ(decode(0x800AF190u, 0x43, {0x00, 0x03, 0x7F, 0xFF}), 4);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{r_minus1, r3, r3}));
  // Message 0x42 hands the routine the address of its operands, message 0x43 its second halfword
  // sign-extended, so 0x8000 arrives as 0xFFFF8000.
  EXPECT_EQ(a0s, (std::vector<u32>{kOps, 0xFFFF8000u, 0x00007FFFu}));
  testing::internal::CaptureStderr();
  // An entry without a routine is reported and skipped, yet its two operand bytes are still
  // consumed.
  EXPECT_EQ(decode(0x800AF0FCu, 0x42, {0x00, 0x04}), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no routine at 0x80123456"), std::string::npos);
  EXPECT_EQ(calls().size(), 3u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ObjectCopiesTest, Encoders) {
  poke16(kArgs + in_block(REC_ID), 0x0A0B);
  poke32(kArgs + in_block(OBJ_ALT_HEIGHT), 0x99887766u);
  // Only the low 24 bits are sent, so the top byte 0x99 is lost; the decoder rebuilds it from the
  // sign.
  EXPECT_EQ(encode(0x800AEFBCu), (std::vector<u8>{0x41, 0x0A, 0x0B, 0x88, 0x77, 0x66}));
  poke32(kArgs + in_block(OBJ_STATE_SLOT_A), 0x11121314u);
  poke32(kArgs + in_block(OBJ_STATE_SLOT_B), 0x21222324u);
  poke32(kArgs + in_block(OBJ_STATE_SLOT_BYTES), 0x31323334u);
  EXPECT_EQ(encode(0x800AF200u), (std::vector<u8>{0x44, 0x0A, 0x0B, 0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24,
                                                  0x31, 0x32, 0x33, 0x34}));
  poke16(kArgs + in_block(OBJ_BOUND_ID), 0x4142);
  EXPECT_EQ(encode(0x800AF3D8u), (std::vector<u8>{0x45, 0x0A, 0x0B, 0x41, 0x42}));
  poke32(kArgs + 0x100, 0xFFFE0005u);
  EXPECT_EQ(encode(0x800AF0D4u, kArgs + 0x100), (std::vector<u8>{0x42, 0xFF, 0xFE}));
  EXPECT_EQ(encode(0x800AF150u, kArgs + 0x100), (std::vector<u8>{0x43, 0xFF, 0xFE, 0x00, 0x05}));
  poke32(kArgs + 0x104, 0xDEADBEEFu);
  // The slot is the byte at offset 2 of the first word, 0x00 here; the 0x05 after it is skipped,
  // and the value comes from the next word.
  EXPECT_EQ(encode(0x800AF4C0u, kArgs + 0x100), (std::vector<u8>{0x46, 0xFF, 0xFE, 0x00, 0xDE, 0xAD, 0xBE, 0xEF}));
}

TEST_F(ObjectCopiesTest, CutOffOperandsAreNotApplied) {
  for (auto [addr, n] : std::vector<std::pair<u32, u32>>{{0x800AF004u, 5},
                                                         {0x800AF0FCu, 2},
                                                         {0x800AF190u, 4},
                                                         {0x800AF2A8u, 14},
                                                         {0x800AF418u, 4},
                                                         {0x800AF51Cu, 7}}) {
    // One byte too few is left for each message's n operands.
    g::r(g::A0, kInEnd - n + 1);
    ASSERT_TRUE(run(addr));
    EXPECT_EQ(g::r(g::V0), kInEnd);
  }
  // The requests 0x42 and 0x43 must not reach a shared routine when cut off.
  EXPECT_TRUE(calls().empty());
}

}  // namespace
