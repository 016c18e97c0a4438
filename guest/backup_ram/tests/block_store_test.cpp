// The backup-RAM block store on the backup RAM itself: formatting of an
// unformatted RAM, repair of signature copies, the two slots of a block and
// their checks, the reads from the first good slot, the defaults, the read
// counts, clearing, and the comparison routine.
#include <gtest/gtest.h>

#include <vector>

#include "guest/backup_ram/backup_ram.h"
#include "guest/testing/routine_test.h"

using namespace backup_ram;

namespace {

// A signature with a zero byte and bytes of the high half, so that neither a
// text compare nor a signed compare passes by luck.
const std::vector<u8> kSig = {0x42, 0x41, 0x00, 0xFF, 0x80, 0x7F, 0x31, 0x32, 0x33, 0x34};
// The buffers lie 0x200 (512) bytes apart, so the 300-byte fills of kDst, which end at 0x8050032C,
// stay clear of kDefaults.
constexpr u32 kSrc = 0x80500000u, kDst = 0x80500200u, kDefaults = 0x80500400u;
constexpr u32 kCanary = 0x5A5A;

// Each test starts on an unformatted RAM. A test that wants a signature in place first calls
// format() or lets a guest routine write it.
class BlockStoreTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke_bytes(kSignatureText, kSig);
    // A formatting by the store sets this word to 1, so a 0x77 still there at a test's end shows
    // that the store did not format the RAM.
    poke32(kGameStateAux, 0x77);
  }
  // Lays down the signature copies directly, one character to a 16-bit cell, without running a
  // guest routine. It neither clears the slots nor touches kGameStateAux, so a later change to
  // that word comes from the routine under test.
  void format() {
    for (u32 j = 0; j < kSignatureCopies; ++j)
      for (u32 k = 0; k < kSignatureLength; ++k) poke16(cell(kStartAddress, 10 * j + k), kSig[k]);
  }
  // 255 bytes with distinct values: b(k) = k * 37 + seed.
  void source(u32 at, u8 seed) {
    // 37 is odd, so the products do not repeat modulo 256 within the 255 steps. With seed 5, k = 0
    // gives 5 and k = 7 gives 264, stored as 8.
    for (u32 k = 0; k < 255; ++k) poke8(at + k, u8(k * 37 + seed));
  }
  u32 sum_of(u32 at) {
    u32 s = 0;
    for (u32 k = 0; k < 255; ++k) s += peek8(at + k);
    return s;
  }
  // Returns the routine's V0, which the tests expect to be the block's plain sum. The stack
  // pointer must be back at kStackTop after the run.
  u32 write(u32 n, u32 src) {
    g::r(g::A0, n);
    g::r(g::A1, src);
    EXPECT_TRUE(run(kBlockWrite));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
  // The result is 0 when a good slot was found and 1 when neither was, even if defaults were then
  // delivered. A `defaults` of 0 means there are none.
  u32 read(u32 n, u32 dst, s32 count, u32 defaults) {
    g::r(g::A0, n);
    g::r(g::A1, dst);
    g::r(g::A2, u32(count));
    g::r(g::A3, defaults);
    EXPECT_TRUE(run(kBlockRead));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
  // True when the slot holds the 255 bytes at `src` with zero high bytes and
  // their plain sum as the check.
  bool slot_holds(u32 s, u32 src) {
    for (u32 k = 0; k < 255; ++k)
      if (peek16(cell(s, k)) != peek8(src + k)) return false;
    return peek16(cell(s, kCheckCell)) == sum_of(src);
  }
  // Zero cells sum to 0, so it is the value kClearedCheck that makes a cleared slot read as bad
  // and not as a good block of zeros.
  bool slot_cleared(u32 s) {
    for (u32 k = 0; k < 255; ++k)
      if (peek16(cell(s, k)) != 0) return false;
    return peek16(cell(s, kCheckCell)) == kClearedCheck;
  }
  // Compares whole cells, so a stray high byte counts as a difference here although the guest's
  // own check ignores it.
  bool signature_intact() {
    for (u32 j = 0; j < kSignatureCopies; ++j)
      for (u32 k = 0; k < kSignatureLength; ++k)
        if (peek16(cell(kStartAddress, 10 * j + k)) != kSig[k]) return false;
    return true;
  }
  // Marks what the store must not touch: slot 0 past the ten signature copies (cells 0 to 99), and
  // the slots after 120, which is the copy of the last block, 59.
  void canary_beyond_the_store() {
    for (u32 i = 100; i < kCells; ++i) poke16(cell(slot(0), i), kCanary);
    for (u32 k = 121; k < 128; ++k)
      for (u32 i = 0; i < kCells; ++i) poke16(cell(slot(k), i), kCanary);
  }
  bool canary_intact() {
    for (u32 i = 100; i < kCells; ++i)
      if (peek16(cell(slot(0), i)) != kCanary) return false;
    for (u32 k = 121; k < 128; ++k)
      for (u32 i = 0; i < kCells; ++i)
        if (peek16(cell(slot(k), i)) != kCanary) return false;
    return true;
  }
};

TEST_F(BlockStoreTest, TheFirstReadOfAnUnformattedRamFormatsItAndRestoresTheDefaults) {
  canary_beyond_the_store();
  source(kDefaults, 5);
  fill(kDst, 300, 0xEE);
  EXPECT_EQ(read(3, kDst, 22, kDefaults), 1u);
  EXPECT_TRUE(signature_intact());
  EXPECT_EQ(peek32(kGameStateAux), 1u);
  // Block 3 has its primary in slot 3 + 1 = 4 and its copy in slot 3 + 61 = 64. Both get all 255
  // default bytes, though the read asked for only 22.
  for (u32 k = kFirstSlot; k <= kLastSlot; ++k) {
    if (k == 4 || k == 64)
      EXPECT_TRUE(slot_holds(slot(k), kDefaults)) << k;
    else
      EXPECT_TRUE(slot_cleared(slot(k))) << k;
  }
  EXPECT_TRUE(canary_intact());
  for (u32 i = 0; i < 22; ++i) EXPECT_EQ(peek8(kDst + i), peek8(kDefaults + i)) << i;
  EXPECT_EQ(peek8(kDst + 22), 0xEEu);
}

TEST_F(BlockStoreTest, WithoutDefaultsABadBlockLeavesTheDestinationAlone) {
  fill(kDst, 300, 0xEE);
  EXPECT_EQ(read(0, kDst, 255, 0), 1u);
  EXPECT_EQ(peek32(kGameStateAux), 1u);
  EXPECT_TRUE(slot_cleared(primary(0)));
  EXPECT_TRUE(slot_cleared(copy(0)));
  for (u32 i = 0; i < 300; ++i) ASSERT_EQ(peek8(kDst + i), 0xEEu) << i;
  // Now formatted: a second read does not clear again.
  poke32(kGameStateAux, 0);
  EXPECT_EQ(read(0, kDst, 255, 0), 1u);
  EXPECT_EQ(peek32(kGameStateAux), 0u);
}

TEST_F(BlockStoreTest, TheFirstWriteOfAnUnformattedRamFormatsItThenStoresItsBlock) {
  source(kSrc, 9);
  EXPECT_EQ(write(7, kSrc), sum_of(kSrc));
  EXPECT_TRUE(signature_intact());
  EXPECT_EQ(peek32(kGameStateAux), 1u);
  EXPECT_TRUE(slot_holds(primary(7), kSrc));
  EXPECT_TRUE(slot_holds(copy(7), kSrc));
  // Slots 7 and 69, the neighbours of block 7's slots 8 and 68, must still be in their cleared
  // state.
  EXPECT_TRUE(slot_cleared(primary(6)));
  EXPECT_TRUE(slot_cleared(copy(8)));
}

TEST_F(BlockStoreTest, DamagedSignatureCopiesAreRewrittenAndTheDataStays) {
  format();
  source(kSrc, 1);
  write(2, kSrc);
  poke32(kGameStateAux, 0x77);
  poke16(cell(kStartAddress, 10 * 4 + 9), kSig[9] ^ 1);       // copy 4, last character
  poke16(cell(kStartAddress, 10 * 7 + 0), 0x0100 | kSig[0]);  // copy 7: a high byte alone is no damage
  poke16(cell(kStartAddress, 10 * 9 + 3), 0x7F);              // copy 9, 0xFF read as 0x7F
  EXPECT_EQ(read(2, kDst, 255, 0), 0u);
  // Cell 49 is 10 * 4 + 9 and cell 93 is 10 * 9 + 3. The cells are tested singly because copy 7
  // keeps its high byte, which signature_intact() would reject.
  EXPECT_EQ(peek16(cell(kStartAddress, 49)), kSig[9]);
  EXPECT_EQ(peek16(cell(kStartAddress, 93)), kSig[3]);
  EXPECT_EQ(peek16(cell(kStartAddress, 70)), 0x0100u | kSig[0]);
  EXPECT_EQ(peek32(kGameStateAux), 0x77u);
  EXPECT_TRUE(slot_holds(primary(2), kSrc));
  for (u32 i = 0; i < 255; ++i) ASSERT_EQ(peek8(kDst + i), peek8(kSrc + i)) << i;
}

TEST_F(BlockStoreTest, BlocksLieInSlotsNPlusOneAndNPlusSixtyOne) {
  format();
  const struct {
    u32 n, primary, copy;
  } cases[] = {{0, 0xA6000200u, 0xA6007A00u}, {59, 0xA6007800u, 0xA600F000u}, {30, 0xA6003E00u, 0xA600B600u}};
  // The slots are checked at literal addresses, so an error in the address helpers cannot hide one
  // in the guest. For block 30 the primary is slot 31, 31 * 0x200 = 0x3E00, and the copy is slot
  // 91, 0xB600.
  for (const auto& c : cases) {
    EXPECT_EQ(primary(c.n), c.primary);
    source(kSrc, u8(c.n));
    write(c.n, kSrc);
    EXPECT_TRUE(slot_holds(c.primary, kSrc)) << c.n;
    EXPECT_TRUE(slot_holds(c.copy, kSrc)) << c.n;
  }
  // The plain sum is stored whole: 255 bytes of 0xFF give 65,025.
  fill(kSrc, 255, 0xFF);
  EXPECT_EQ(write(1, kSrc), 65025u);
  EXPECT_EQ(peek16(cell(primary(1), kCheckCell)), 65025u);
  EXPECT_EQ(peek16(cell(copy(1), kCheckCell)), 65025u);
  EXPECT_EQ(peek32(kGameStateAux), 0x77u);
}

TEST_F(BlockStoreTest, ReadCounts) {
  format();
  source(kSrc, 3);
  write(5, kSrc);
  const struct {
    s32 count;
    u32 copied;
  } cases[] = {{0, 255}, {300, 255}, {256, 255}, {255, 255}, {22, 22}, {1, 1}, {-1, 0}, {-300, 0}};
  // Zero and counts above 255 mean the whole block, and negative counts copy nothing. The result
  // stays 0 throughout, because it reports the slot's state and not the amount copied.
  for (const auto& c : cases) {
    fill(kDst, 300, 0xEE);
    EXPECT_EQ(read(5, kDst, c.count, 0), 0u) << c.count;
    for (u32 i = 0; i < c.copied; ++i) ASSERT_EQ(peek8(kDst + i), peek8(kSrc + i)) << c.count << " " << i;
    EXPECT_EQ(peek8(kDst + c.copied), 0xEEu) << c.count;
  }
}

TEST_F(BlockStoreTest, ReadsTakeTheFirstGoodSlotAndTestOnlyTheLowByteOfTheSum) {
  format();
  source(kSrc, 11);
  source(kDefaults, 200);
  // With seed 11 the sum is 32,410, low byte 154. Adding 256 leaves that byte alone, so the slot
  // still passes, while adding 1 makes it 155 and the slot fails.
  const u32 sum = sum_of(kSrc);
  struct Case {
    const char* what;
    u32 primary_check, copy_check;
    bool high_bytes;
    u32 result;
    bool from_copy;
  } cases[] = {
      {"both good", sum, sum, false, 0, false},
      {"check + 256", sum + 256, sum, false, 0, false},
      {"primary off by one", sum + 1, sum, false, 0, true},
      {"high bytes in the cells", sum, sum, true, 0, false},
      {"both off", sum + 1, sum - 1, false, 1, false},
  };
  for (const auto& c : cases) {
    // Rewriting the block on each turn undoes the previous case's damage to both slots.
    write(4, kSrc);
    poke16(cell(primary(4), kCheckCell), u16(c.primary_check));
    poke16(cell(copy(4), kCheckCell), u16(c.copy_check));
    // 0x1200 is a multiple of 256, so the low byte of the sum is the same whether or not high
    // bytes are added in. The case shows that they do not reach the destination.
    if (c.high_bytes)
      for (u32 i = 0; i < 255; i += 3) poke16(cell(primary(4), i), u16(peek16(cell(primary(4), i)) + 0x1200));
    // The copy differs in one byte (compensated in its check) to show which
    // slot was read.
    poke16(cell(copy(4), 0), u16(peek8(kSrc) ^ 0x40));
    const u32 copy_check = peek16(cell(copy(4), kCheckCell));
    // The first byte goes from 0x0B to 0x4B, so the check rises by 64 too. A good copy stays good,
    // and in the last case it stays off by one.
    poke16(cell(copy(4), kCheckCell), u16(copy_check - peek8(kSrc) + (peek8(kSrc) ^ 0x40)));
    fill(kDst, 300, 0xEE);
    EXPECT_EQ(read(4, kDst, 255, 0), c.result) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(peek8(kDst), c.from_copy ? (peek8(kSrc) ^ 0x40) : peek8(kSrc)) << c.what;
      for (u32 i = 1; i < 255; ++i) ASSERT_EQ(peek8(kDst + i), peek8(kSrc + i)) << c.what << " " << i;
      // A bad primary is not repaired from the copy.
      EXPECT_EQ(peek16(cell(primary(4), kCheckCell)), u16(c.primary_check)) << c.what;
    } else {
      EXPECT_EQ(peek8(kDst), 0xEEu) << c.what;
    }
  }
}

TEST_F(BlockStoreTest, BothSlotsBadWithDefaultsRestoresTheBlock) {
  format();
  source(kSrc, 17);
  source(kDefaults, 99);
  for (s32 count : {255, 0, 10, -1}) {
    write(8, kSrc);
    // The block's sum is 32,404, low byte 148, so neither 1 nor 2 can pass as its check.
    poke16(cell(primary(8), kCheckCell), 1);
    poke16(cell(copy(8), kCheckCell), 2);
    fill(kDst, 300, 0xEE);
    EXPECT_EQ(read(8, kDst, count, kDefaults), 1u) << count;
    // Both slots are restored in full whatever the count is, even for -1, where the destination
    // gets nothing.
    EXPECT_TRUE(slot_holds(primary(8), kDefaults)) << count;
    EXPECT_TRUE(slot_holds(copy(8), kDefaults)) << count;
    const u32 copied = count == 0 ? 255 : count < 0 ? 0 : u32(count);
    for (u32 i = 0; i < copied; ++i) ASSERT_EQ(peek8(kDst + i), peek8(kDefaults + i)) << count << " " << i;
    EXPECT_EQ(peek8(kDst + copied), 0xEEu) << count;
    // Restored: the next read is good.
    EXPECT_EQ(read(8, kDst, 255, 0), 0u) << count;
  }
  // Restoring one block from defaults is not a formatting, so the marker stays.
  EXPECT_EQ(peek32(kGameStateAux), 0x77u);
}

TEST_F(BlockStoreTest, ClearingLosesEveryBlockAndKeepsTheSignature) {
  format();
  canary_beyond_the_store();
  source(kSrc, 23);
  // The first, a middle and the last block, which fill slots 1 and 61, 32 and 92, 60 and 120.
  for (u32 n : {0u, 31u, 59u}) write(n, kSrc);
  ASSERT_TRUE(run(kClearAll));
  for (u32 k = kFirstSlot; k <= kLastSlot; ++k) EXPECT_TRUE(slot_cleared(slot(k))) << k;
  EXPECT_TRUE(signature_intact());
  EXPECT_TRUE(canary_intact());
  EXPECT_EQ(peek32(kGameStateAux), 0x77u);
  for (u32 n : {0u, 31u, 59u}) EXPECT_EQ(read(n, kDst, 255, 0), 1u) << n;
  // The signature survived the clearing, so these reads fail on their checks alone and do not
  // format the RAM again.
  EXPECT_EQ(peek32(kGameStateAux), 0x77u);
}

TEST_F(BlockStoreTest, SignatureCheckResult) {
  // On an unformatted RAM the routine returns 0 and leaves a full set of signature copies behind.
  EXPECT_TRUE(run(kSignature));
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_TRUE(signature_intact());
  // Nine damaged copies and one intact: repaired, result 1, nothing cleared.
  source(kSrc, 2);
  write(0, kSrc);
  poke32(kGameStateAux, 0);
  // Copy j is damaged at its own character j, cell 11 * j, so each of the nine is wrong in a
  // different place. 0x99 occurs nowhere in the signature.
  for (u32 j = 0; j < kSignatureCopies; ++j)
    if (j != 6) poke16(cell(kStartAddress, 10 * j + j), 0x99);
  EXPECT_TRUE(run(kSignature));
  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_TRUE(signature_intact());
  EXPECT_EQ(peek32(kGameStateAux), 0u);
  EXPECT_TRUE(slot_holds(primary(0), kSrc));
}

TEST_F(BlockStoreTest, ComparisonOfCellsWithBytes) {
  const u32 cells = 0x80600000u, bytes = 0x80600100u;
  poke_bytes(bytes, {0x10, 0x80, 0xFF, 0x00});
  // The high byte 0xAB must be ignored by the comparison, or even the undamaged cells would
  // differ.
  for (u32 k = 0; k < 4; ++k) poke16(cells + 2 * k, u16(0xAB00 | peek8(bytes + k)));
  // A count of zero or less compares nothing and reports a match, even with cell 0 wrong. A
  // mismatch at index 3 is found with count 4 but lies just outside count 3.
  const struct {
    s32 count;
    u32 mismatch_at;  // 4: none
    u32 result;
  } cases[] = {{0, 4, 1}, {-5, 0, 1}, {4, 4, 1}, {1, 0, 0}, {4, 3, 0}, {3, 3, 1}};
  for (const auto& c : cases) {
    if (c.mismatch_at < 4) poke16(cells + 2 * c.mismatch_at, u16(peek16(cells + 2 * c.mismatch_at) ^ 1));
    g::r(g::A0, cells);
    g::r(g::A1, bytes);
    g::r(g::A2, u32(c.count));
    ASSERT_TRUE(run(kCompare));
    EXPECT_EQ(g::r(g::V0), c.result) << c.count << " " << c.mismatch_at;
    // Flipping the same bit again restores the cell, so the cases do not depend on each other.
    if (c.mismatch_at < 4) poke16(cells + 2 * c.mismatch_at, u16(peek16(cells + 2 * c.mismatch_at) ^ 1));
  }
}

TEST_F(BlockStoreTest, TheFrameHookDoesNothing) {
  format();
  // A known value in V0 shows that the hook leaves even the result register as it was.
  g::r(g::V0, 0x1234);
  ASSERT_TRUE(run(kFrameHook));
  EXPECT_EQ(g::r(g::V0), 0x1234u);
  EXPECT_TRUE(signature_intact());
  EXPECT_EQ(peek32(kGameStateAux), 0x77u);
}

}  // namespace
