// The two-level id tables (block and entry from the id, bit 15 ignored, an
// absent block read as 0) and the code split.
#include <gtest/gtest.h>

#include "guest/system_objects/tests/objects_test.h"

using namespace system_objects;

namespace {

constexpr u32 kBlockA = 0x80600000u, kBlockB = 0x80610000u;

class IdTablesTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    // Table A: block 1 and block 127 present; table B: block 1 only, with
    // entries of its own. Entry e of a block holds a value naming both.
    for (u32 t : {kIdTableA, kIdTableB})
      for (u32 bl = 0; bl < 128; ++bl) poke32(t + 4 * bl, 0);
    poke32(kIdTableA + 4 * 1, kBlockA);
    poke32(kIdTableA + 4 * 127, kBlockA + 0x1000);
    poke32(kIdTableB + 4 * 1, kBlockB);
    for (u32 e = 0; e < 257; ++e) {
      poke32(kBlockA + 4 * e, 0xA1000000u | e);
      poke32(kBlockA + 0x1000 + 4 * e, 0xA7000000u | e);
      poke32(kBlockB + 4 * e, 0xB1000000u | e);
    }
    poke32(kBlockA + 4 + 4 * 7, 0);  // a zero entry of a present block
  }
  u32 read(u32 routine, u32 id) {
    g::r(g::A0, id);
    EXPECT_TRUE(run(routine));
    return g::r(g::V0);
  }
};

TEST_F(IdTablesTest, EntryWordsByBlockAndEntry) {
  struct Case {
    u32 routine, id, want;
  } cases[] = {
      {0x8010FC10u, 0x0105, 0xA1000006u},  // entry 5: the word after the header word and five more
      {0x8010FC10u, 0x8105, 0xA1000006u},  // bit 15 ignored
      {0x8010FC10u, 0xFFFF0105u, 0xA1000006u},
      {0x8010FC10u, 0x0100, 0xA1000001u},
      {0x8010FC10u, 0x7FFF, 0xA7000100u},  // block 127, entry 255: block + 0x400
      {0x8010FC10u, 0x0107, 0},            // a zero entry
      {0x8010FC10u, 0x0205, 0},            // no block
      {0x8010FC10u, 0x0005, 0},
      {0x8010FC48u, 0x0105, 0xB1000006u},  // the second table
      {0x8010FC48u, 0x7FFF, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.routine, c.id), c.want) << std::hex << c.routine << " " << c.id;
}

TEST_F(IdTablesTest, CodeSplitsIntoTwoSmallNumbers) {
  constexpr u32 kA = 0x802CE9B8u, kB = 0x802CE9BCu;
  struct Case {
    u32 code, a, b;
  } cases[] = {{0x0F00, 4, 3}, {0x00FF, 1, 0}, {0xF4FF, 2, 0}, {0x0900, 3, 1}, {0xFFFF0300u, 1, 3}};
  for (const auto& c : cases) {
    fill(kA - 4, 16, 0xEE);
    g::r(g::A0, c.code);
    g::r(g::A1, kA);
    g::r(g::A2, kB);
    ASSERT_TRUE(run(0x8010FC80u));
    EXPECT_EQ(peek32(kA), c.a) << std::hex << c.code;
    EXPECT_EQ(peek32(kB), c.b) << std::hex << c.code;
    EXPECT_EQ(peek32(kA - 4), 0xEEEEEEEEu);
    EXPECT_EQ(peek32(kB + 4), 0xEEEEEEEEu);
  }
}

}  // namespace
