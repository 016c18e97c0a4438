// The tagged-block searches: each place tried in order, the first whose
// bytes begin with the tag recorded, the flag word telling the outcome, and
// the result word kept after a failure.
#include "guest/view_tools/tests/tool_test.h"

using namespace view_tools;

namespace {

// One search routine and the guest addresses it works with: tag is where its tag string lies,
// places are the ROM addresses in the order they are tried, result receives the address of the
// match and flag the outcome. The last two rows of the table share one flag word.
struct member {
  u32 routine, tag;
  std::vector<u32> places;
  u32 result, flag;
};
const member kMembers[] = {
    {kGroupSearch, kGroupTag, {0xA8780000u, 0xAA780000u}, kGroupBlock, kGroupResult},
    {kSpawnSearch, kSpawnTag, {0xA8100000u, 0xA8700000u, 0xAA700000u}, kSpawnBlock, kSearchResult},
    {kTrackSearch, kTrackTag, {0xA8140000u, 0xA8740000u, 0xAA740000u}, kTrackBlock, kSearchResult},
};

class BlockSearchTest : public ViewToolTest {
 protected:
  // Copies the text without its terminating zero, so the bytes after it keep what the ROM held
  // before.
  void rom_text(u32 addr, const char* s) {
    for (; *s; ++s, ++addr) *rom(addr) = u8(*s);
  }
  void clear_places(const member& m) {
    for (u32 p : m.places) std::memset(rom(p), 0, 16);
  }
};

}  // namespace

TEST_F(BlockSearchTest, TheFirstMatchingPlaceIsRecorded) {
  for (const member& m : kMembers) {
    poke_str(m.tag, "GRP1");
    for (size_t k = 0; k < m.places.size(); ++k) {
      SCOPED_TRACE(testing::Message() << std::hex << m.routine << " place " << k);
      clear_places(m);
      // Earlier places differ in their first or last tag byte.
      for (size_t j = 0; j < k; ++j) rom_text(m.places[j], j & 1 ? "XRP1" : "GRP2");
      rom_text(m.places[k], "GRP1-and-more");  // only the tag's bytes count
      // A second match further on shows that the search stops at the first one.
      if (k + 1 < m.places.size()) rom_text(m.places[k + 1], "GRP1");
      // Both words start with values that neither outcome writes, so a routine that stored nothing
      // would be noticed.
      poke32(m.result, 0x12345678u);
      poke32(m.flag, 7);
      ASSERT_TRUE(run(m.routine));
      EXPECT_EQ(g::r(g::V0), 0u);
      EXPECT_EQ(peek32(m.flag), 0u);
      EXPECT_EQ(peek32(m.result), m.places[k]);
    }
  }
}

TEST_F(BlockSearchTest, NoMatchLeavesTheResultWordAndReportsOne) {
  for (const member& m : kMembers) {
    poke_str(m.tag, "SPN");
    clear_places(m);
    // SPM differs from SPN in its last byte alone, so a comparison that stopped short of the tag's
    // end would match here.
    for (u32 p : m.places) rom_text(p, "SPM");
    poke32(m.result, 0x12345678u);
    ASSERT_TRUE(run(m.routine));
    EXPECT_EQ(g::r(g::V0), 1u) << std::hex << m.routine;
    EXPECT_EQ(peek32(m.flag), 1u);
    EXPECT_EQ(peek32(m.result), 0x12345678u);
  }
}

TEST_F(BlockSearchTest, AnEmptyTagMatchesTheFirstPlace) {
  for (const member& m : kMembers) {
    poke8(m.tag, 0);
    clear_places(m);
    // With no tag bytes to compare, even a place filled with 0xFF counts as a match.
    std::memset(rom(m.places[0]), 0xFF, 4);
    ASSERT_TRUE(run(m.routine));
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_EQ(peek32(m.result), m.places[0]);
  }
}

// The first search succeeds and writes 0, then the second fails and writes 1. The shared word
// therefore tells the outcome of the latest search, while the block address found earlier stays
// valid.
TEST_F(BlockSearchTest, TheTwoSearchesShareTheirFlagWord) {
  poke_str(kSpawnTag, "SPAWN");
  poke_str(kTrackTag, "TRACK");
  rom_text(0xA8700000u, "SPAWN");
  ASSERT_TRUE(run(kSpawnSearch));
  ASSERT_TRUE(run(kTrackSearch));
  EXPECT_EQ(peek32(kSearchResult), 1u);
  EXPECT_EQ(peek32(kSpawnBlock), 0xA8700000u);
  EXPECT_EQ(peek32(kTrackBlock), 0u);
}
