// The bookkeeping block: the load's four reads over a cleared block and the
// re-initialisation on a wrong marker, the saves, and the frame count's
// alternating saves of the first block.
#include <gtest/gtest.h>

#include <map>

#include "guest/bookkeeping/bookkeeping.h"
#include "guest/testing/routine_test.h"

using namespace bookkeeping;

namespace {

constexpr u32 kRead = 0x800907D4u, kWrite = 0x80090740u;

struct transfer {
  u32 block, addr, bytes, defaults;
  bool operator==(const transfer&) const = default;
};

class BookkeepingBlockTest : public GuestRoutineTest {
 protected:
  std::vector<transfer> reads, writes;
  std::map<u32, std::vector<u8>> stored;  // backup block -> bytes (absent: both copies bad)
  void SetUp() override {
    GuestRoutineTest::SetUp();
    reads.clear();
    writes.clear();
    stored.clear();
    stub(kRead, [this](u32) {
      const transfer t{g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)};
      reads.push_back(t);
      auto it = stored.find(t.block);
      if (it == stored.end()) {
        g::r(g::V0, 1);
        return;
      }
      for (u32 i = 0; i < t.bytes; ++i) poke8(t.addr + i, it->second[i]);
      g::r(g::V0, 0);
    });
    stub(kWrite, [this](u32) {
      writes.push_back({g::r(g::A0), g::r(g::A1), 0, 0});
      std::vector<u8> img(255);
      for (u32 i = 0; i < 255; ++i) img[i] = peek8(g::r(g::A1) + i);
      stored[g::r(g::A0)] = img;
    });
    for (u32 i = 0; i < 644; ++i) poke8(kBlock + i, 0xEE);  // stale RAM
    poke8(kBlock - 1, 0x5A);
    poke8(kBlock + 644, 0x5A);
  }
  // Backup images holding the block filled with byte i % 251 + 1 and `marker`.
  void store_valid(u16 marker) {
    std::vector<u8> all(644 + 55);
    for (u32 i = 0; i < all.size(); ++i) all[i] = u8(i % 251 + 1);
    all[0] = u8(marker >> 8);
    all[1] = u8(marker);
    for (u32 n = 3; n <= 6; ++n) {
      std::vector<u8> img(255, 0);
      for (u32 i = 0; i < 255 && 200 * (n - 3) + i < all.size(); ++i) img[i] = all[200 * (n - 3) + i];
      stored[n] = img;
    }
  }
  std::vector<transfer> all_saves() const {
    return {{3, kBlock, 0, 0}, {4, kBlock + 200, 0, 0}, {5, kBlock + 400, 0, 0}, {6, kBlock + 600, 0, 0}};
  }
};

}  // namespace

TEST_F(BookkeepingBlockTest, LoadReadsFourPartsAndKeepsAValidBlock) {
  store_valid(2000);
  stored.erase(5);  // both copies of block 5 bad
  ASSERT_TRUE(run(0x80012420u));
  EXPECT_EQ(reads,
            (std::vector<transfer>{
                {3, kBlock, 200, 0}, {4, kBlock + 200, 200, 0}, {5, kBlock + 400, 200, 0}, {6, kBlock + 600, 44, 0}}));
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(peek16(kBlock), 2000u);
  EXPECT_EQ(peek8(kBlock + 2), 3u);
  EXPECT_EQ(peek8(kBlock + 399), u8(399 % 251 + 1));
  EXPECT_EQ(peek8(kBlock + 400), 0u);  // block 5's range stays cleared
  EXPECT_EQ(peek8(kBlock + 599), 0u);
  EXPECT_EQ(peek8(kBlock + 643), u8(643 % 251 + 1));
  EXPECT_EQ(peek8(kBlock - 1), 0x5Au);
  EXPECT_EQ(peek8(kBlock + 644), 0x5Au);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(BookkeepingBlockTest, LoadReinitialisesAWrongOrMissingMarker) {
  // No stored block, then markers that differ from 2000 (0x07D0) in their
  // low byte only and in their high byte only.
  for (int marker : {-1, 1999, 2000 + 256}) {
    SetUp();
    if (marker >= 0) store_valid(u16(marker));
    poke32(0x802F3FB0u, 0x12345678u);  // the play record after the block
    ASSERT_TRUE(run(0x80012420u));
    EXPECT_EQ(writes, all_saves()) << marker;
    EXPECT_EQ(peek16(kBlock), 2000u);
    for (u32 i = 2; i < 644; ++i) ASSERT_EQ(peek8(kBlock + i), 0u) << i;
    EXPECT_EQ(stored[6][44], 0x5Au);    // the 211 bytes after the block go along
    EXPECT_EQ(stored[6][0x38], 0x12u);  // the play record
    TearDown();
  }
  // A second power-on keeps the stored block.
  SetUp();
  ASSERT_TRUE(run(0x80012420u));
  poke32(word(0x04), 77);
  ASSERT_TRUE(run(0x800125A4u));
  writes.clear();
  poke32(word(0x04), 0);
  ASSERT_TRUE(run(0x80012420u));
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(peek32(word(0x04)), 77u);
}

TEST_F(BookkeepingBlockTest, SavesAndReinitialisation) {
  ASSERT_TRUE(run(0x800124F4u));
  EXPECT_EQ(writes, all_saves());
  writes.clear();
  ASSERT_TRUE(run(0x800125A4u));
  EXPECT_EQ(writes, all_saves());
  writes.clear();
  ASSERT_TRUE(run(0x8001257Cu));
  EXPECT_EQ(writes, (std::vector<transfer>{{3, kBlock, 0, 0}}));
  writes.clear();
  ASSERT_TRUE(run(0x800129F8u));
  EXPECT_EQ(writes, all_saves());
  EXPECT_EQ(peek16(kBlock), 2000u);
  EXPECT_EQ(peek16(kBlock + 2), 0u);
  EXPECT_EQ(peek8(kBlock + 643), 0u);
  EXPECT_EQ(peek8(kBlock + 644), 0x5Au);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(BookkeepingBlockTest, FrameCountSavesWhileBitTwelveIsClear) {
  struct Case {
    u32 before;
    bool saved;
  } cases[] = {{0, true}, {4094, true}, {4095, false}, {8190, false}, {8191, true}, {0xFFFFFFFFu, true}};
  for (const auto& c : cases) {
    SetUp();
    poke32(word(0x14), c.before);
    ASSERT_TRUE(run(0x80012AACu));
    EXPECT_EQ(peek32(word(0x14)), c.before + 1);
    const std::vector<transfer> want = c.saved ? std::vector<transfer>{{3, kBlock, 0, 0}} : std::vector<transfer>{};
    EXPECT_EQ(writes, want) << c.before;
    TearDown();
  }
}
