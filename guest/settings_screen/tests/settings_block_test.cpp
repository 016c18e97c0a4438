// The settings screen's entry, the value tables' defaults and the settings
// image in backup-RAM block 0 (tag, layout, failures), over a block store
// stub that keeps one copy of the block.
#include <gtest/gtest.h>

#include <array>

#include "guest/settings_screen/settings_screen.h"
#include "guest/testing/routine_test.h"

using namespace settings_screen;

namespace {

// Runs the settings routines on tables that the fixture lays out in guest memory. SetUp points
// both descriptors at these definition and value areas, and the write and read stubs pass the
// image through block, so a save followed by a load or an entry makes a full round trip. Each
// source of values has its own number range: defaults start with 0xA or 0xB, live values come from
// set_values with a base chosen by the test, and untouched memory reads 0xEE. A wrong word
// therefore tells where it came from.
constexpr u32 kDefsA = 0x80230000u, kDefsB = 0x80231000u;
constexpr u32 kValuesA = 0x80232000u, kValuesB = 0x80233000u;

class SettingsBlockTest : public GuestRoutineTest {
 protected:
  bool stored = false;          // the block store holds an intact block 0
  std::array<u8, 255> block{};  // its data bytes
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // The bytes in block may stay as they are: while stored is false the read stub fails before it
    // looks at them.
    stored = false;
    descriptor(kDescriptorA, kDefsA, kValuesA, kEntriesA);
    descriptor(kDescriptorB, kDefsB, kValuesB, kEntriesB);
    // Sixteen definitions per table, more than the 15 and 8 entries in use, so a walk that goes
    // one too far copies a real default over the 0xEE fill and is noticed.
    for (u32 i = 0; i < 16; ++i) {
      poke32(kDefsA + kDefSize * i + kDefWord0, 0xA0000000u + i);
      poke32(kDefsA + kDefSize * i + kDefWord1, 0xA1000000u + i);
      poke32(kDefsB + kDefSize * i + kDefWord0, 0xB0000000u + i);
      poke32(kDefsB + kDefSize * i + kDefWord1, 0xB1000000u + i);
    }
    fill(kValuesA, 16 * kValueSize, 0xEE);
    fill(kValuesB, 16 * kValueSize, 0xEE);
    poke_bytes(kTag, {'S', 'E', 'T', 'T', 'I', 'N', 'G', 'S'});
    stub(kProjection);
    stub(kProjection2);
    stub(kClearPage);
    stub(kBlockWrite, [this](u32) {
      for (u32 i = 0; i < 255; ++i) block[i] = g::rd8(g::r(g::A1) + i);
      // Only a write to block 0 makes the store readable; a save under another number would make
      // the next load fall back to the defaults.
      stored = g::r(g::A0) == 0;
    });
    stub(kBlockRead, [this](u32) {
      if (!stored || g::r(g::A0) != 0) {
        // A non-zero v0 is the failure answer, on which the load routine keeps the defaults it has
        // just set.
        g::r(g::V0, 1);
        return;
      }
      // The length comes from the caller and must not pass the 255 bytes of block; the load asks
      // for 160.
      for (u32 i = 0; i < g::r(g::A2); ++i) g::wr8(g::r(g::A1) + i, block[i]);
      g::r(g::V0, 0);
    });
  }
  void descriptor(u32 d, u32 defs, u32 values, s16 n) {
    poke32(d + DESC_DEFS, defs);
    poke32(d + DESC_VALUES, values);
    poke16(d + DESC_COUNT, u16(n));
  }
  u32 a(u32 i, u32 w) { return peek32(kValuesA + kValueSize * i + 4 * w); }
  u32 b(u32 i, u32 w) { return peek32(kValuesB + kValueSize * i + 4 * w); }
  // Gives each word a value that names its place: with base 0x4000, word 1 of table A's entry 14
  // is 0x4000 + 0x200 + 14 = 0x420E.
  void set_values(u32 base) {
    for (u32 i = 0; i < kEntriesA; ++i) {
      poke32(kValuesA + kValueSize * i, base + 0x100 + i);
      poke32(kValuesA + kValueSize * i + 4, base + 0x200 + i);
    }
    for (u32 i = 0; i < kEntriesB; ++i) {
      poke32(kValuesB + kValueSize * i, base + 0x300 + i);
      poke32(kValuesB + kValueSize * i + 4, base + 0x400 + i);
    }
  }
  bool at_defaults() {
    for (u32 i = 0; i < kEntriesA; ++i)
      if (a(i, 0) != 0xA0000000u + i || a(i, 1) != 0xA1000000u + i) return false;
    for (u32 i = 0; i < kEntriesB; ++i)
      if (b(i, 0) != 0xB0000000u + i || b(i, 1) != 0xB1000000u + i) return false;
    return true;
  }
};

}  // namespace

TEST_F(SettingsBlockTest, DefaultsFollowTheDescriptorsCounts) {
  ASSERT_TRUE(run(kDefaults));
  EXPECT_TRUE(at_defaults());
  EXPECT_EQ(peek32(kValuesA + kValueSize * kEntriesA), 0xEEEEEEEEu);
  EXPECT_EQ(peek32(kValuesB + kValueSize * kEntriesB), 0xEEEEEEEEu);
  // The count is signed: 0 and -1 must both write nothing. With 3, table A is filled up to entry 2
  // and table B, given a count of 1, only at entry 0, which shows that each table follows its own
  // descriptor.
  for (s16 n : {s16(0), s16(-1), s16(3)}) {
    SetUp();
    descriptor(kDescriptorA, kDefsA, kValuesA, n);
    descriptor(kDescriptorB, kDefsB, kValuesB, s16(n == 3 ? 1 : n));
    ASSERT_TRUE(run(kDefaults));
    EXPECT_EQ(peek32(kValuesA), n > 0 ? 0xA0000000u : 0xEEEEEEEEu);
    EXPECT_EQ(peek32(kValuesA + kValueSize * 2 + 4), n > 0 ? 0xA1000002u : 0xEEEEEEEEu);
    EXPECT_EQ(peek32(kValuesA + kValueSize * 3), 0xEEEEEEEEu);
    EXPECT_EQ(peek32(kValuesB), n > 0 ? 0xB0000000u : 0xEEEEEEEEu);
    EXPECT_EQ(peek32(kValuesB + kValueSize), 0xEEEEEEEEu);
    TearDown();
  }
}

TEST_F(SettingsBlockTest, EntrySetsTheViewClearsLoadsAndSwitchesToModeTwentySix) {
  stub(kLoad);
  poke32(kToolState0, 1);
  poke32(kToolState1, 2);
  poke32(kToolState2, 3);
  poke32(kTopMode, 9);
  // Dirties the 32 bytes that become the routine's frame, so the zeros found in the stack
  // arguments must have been stored by the routine.
  fill(kStackTop - 32, 32, 0x5A);
  u32 sixth = 0xFFFF;
  // The sixth argument is read while the call is running; the fifth is read from the recorded sp +
  // 16 after the run.
  stub(kProjection, [&](u32) { sixth = gx::arg(5); });
  g::r(g::S3, 0x3333);
  ASSERT_TRUE(run(kEntry));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kProjection, kProjection2, kClearPage, kLoad}));
  const auto& p = calls()[0];
  EXPECT_EQ(std::vector<u32>(p.a, p.a + 4), (std::vector<u32>{1440, 320, 240, 0}));
  EXPECT_EQ(peek32(p.sp + 16), 0u);
  EXPECT_EQ(sixth, 0u);
  const auto& v = calls()[1];
  EXPECT_EQ(std::vector<u32>(v.a, v.a + 3), (std::vector<u32>{0, 0, 0}));
  EXPECT_EQ(peek32(kToolState0), 0u);
  EXPECT_EQ(peek32(kToolState1), 0u);
  EXPECT_EQ(peek32(kToolState2), 0u);
  EXPECT_EQ(peek32(kTopMode), 26u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_EQ(g::r(g::S3), 0x3333u);
}

TEST_F(SettingsBlockTest, SaveWritesTheTagAndBothTablesAsBlockZero) {
  set_values(0x7000);
  // Guards the bytes after the image. Table B's words fill 8 to 39 and table A's pairs 40 to 159,
  // so the last store ends exactly at the image's 160 bytes.
  fill(kImage + kImageBytes, 8, 0x99);
  ASSERT_TRUE(run(kSave));
  ASSERT_EQ(called_addrs(), std::vector<u32>{kBlockWrite});
  EXPECT_EQ(calls()[0].a[0], 0u);
  EXPECT_EQ(calls()[0].a[1], kImage);
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(peek8(kImage + i), peek8(kTag + i));
  for (u32 i = 0; i < kEntriesB; ++i) EXPECT_EQ(peek32(kImage + 8 + 4 * i), 0x7400u + i) << i;
  for (u32 i = 0; i < kEntriesA; ++i) {
    EXPECT_EQ(peek32(kImage + 40 + 8 * i), 0x7100u + i) << i;
    EXPECT_EQ(peek32(kImage + 44 + 8 * i), 0x7200u + i) << i;
  }
  EXPECT_EQ(peek32(kImage + kImageBytes), 0x99999999u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(SettingsBlockTest, LoadKeepsTheDefaultsWithoutAnIntactTaggedBlock) {
  struct Case {
    bool stored;
    // The load compares from byte 7 down to byte 0, so the cases spoil the first byte it tests,
    // the last one and one between.
    int tag_byte_spoilt;  // -1 none
    bool loads;
  } cases[] = {{false, -1, false}, {true, 0, false}, {true, 7, false}, {true, 3, false}, {true, -1, true}};
  for (const auto& c : cases) {
    SetUp();
    set_values(0x1000);
    ASSERT_TRUE(run(kSave));
    // Set after the save, whose write stub has just made it true; the first case thus has good
    // bytes in block but a read that fails.
    stored = c.stored;
    if (c.tag_byte_spoilt >= 0) block[size_t(c.tag_byte_spoilt)] ^= 0x20;
    // Live values that must not survive: a load replaces them with either the defaults or the
    // saved 0x1000 series.
    set_values(0x2000);
    ASSERT_TRUE(run(kLoad));
    const auto reads = [&] {
      std::vector<guest_call_record> v;
      for (const auto& k : calls())
        if (k.addr == kBlockRead) v.push_back(k);
      return v;
    }();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(std::vector<u32>(reads[0].a, reads[0].a + 4), (std::vector<u32>{0, kImage, 160, 0}));
    if (c.loads) {
      for (u32 i = 0; i < kEntriesA; ++i) {
        EXPECT_EQ(a(i, 0), 0x1100u + i);
        EXPECT_EQ(a(i, 1), 0x1200u + i);
      }
      for (u32 i = 0; i < kEntriesB; ++i) {
        EXPECT_EQ(b(i, 0), 0xB0000000u + i);  // not kept in the block
        EXPECT_EQ(b(i, 1), 0x1400u + i);
      }
    } else {
      EXPECT_TRUE(at_defaults()) << c.stored << " " << c.tag_byte_spoilt;
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The load is not stubbed here, so the entry runs it in full. Table B's word 0 comes back as the
// default even after a save, since the image has no room for it.
TEST_F(SettingsBlockTest, EnteringTheScreenReloadsTheSavedValues) {
  // A fresh backup RAM: the defaults.
  set_values(0x3000);
  ASSERT_TRUE(run(kEntry));
  EXPECT_TRUE(at_defaults());
  // Changed and saved, changed again without saving: the saved ones return.
  set_values(0x4000);
  ASSERT_TRUE(run(kSave));
  set_values(0x5000);
  ASSERT_TRUE(run(kEntry));
  EXPECT_EQ(a(0, 0), 0x4100u);
  EXPECT_EQ(a(14, 1), 0x420Eu);
  EXPECT_EQ(b(7, 1), 0x4407u);
  EXPECT_EQ(b(7, 0), 0xB0000007u);
}
