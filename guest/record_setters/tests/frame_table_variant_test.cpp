// The frame-table variant setter: the table each variant and DIP setting
// picks, when the DIP switches are read, and the new handler run once.
#include <gtest/gtest.h>

#include "guest/record_setters/tests/record_test.h"

using namespace record_setters;

namespace {

// Runs the setter over a list of variants, DIP values and starting tables, with the view sequence
// handler stubbed out. The stub records the table it finds in the record, so each case checks both
// the final table and that it was stored before the handler ran.
class VariantTest : public RecordTest {
 protected:
  const u32 self = rec(44);
  u32 table_seen = 0;  // +28 when the new handler ran
  void SetUp() override {
    RecordTest::SetUp();
    stub(kViewSequence, [this](u32) { table_seen = peek32(g::r(g::A0) + SEQ_TABLE); });
    poke32(self + REC_HANDLER, kVariantSetter);
  }
};

TEST_F(VariantTest, EachVariantPicksItsGroupMember) {
  struct variant_case {
    u16 variant;
    u16 dip;
    u32 before, after;
    int dip_reads;
  };
  // Under 0x08AE, DIP bit 0x40 decides: 0x04BF has it clear and turns 0x8014CDB4 into 0x8014CDE0,
  // while 0x0440 has it set and turns 0x8014E674 into 0x8014E648. 0x1E61 ignores the switches, and
  // other variants keep their table. So does a pointer that is no exact group member, such as
  // 0x8014CDB8.
  const variant_case cases[] = {
      {0x08AE, 0x00FF, 0x8014CDB4u, 0x8014CD88u, 1}, {0x08AE, 0x00FF, 0x8014CDE0u, 0x8014CD88u, 1},
      {0x08AE, 0x00BF, 0x8014CD88u, 0x8014CDE0u, 1}, {0x08AE, 0x00FF, 0x8014E6A0u, 0x8014E648u, 1},
      {0x08AE, 0x0000, 0x8014E648u, 0x8014E674u, 1}, {0x08AE, 0x04BF, 0x8014CDB4u, 0x8014CDE0u, 1},
      {0x08AE, 0x0440, 0x8014E674u, 0x8014E648u, 1}, {0x1E61, 0x0000, 0x8014CD88u, 0x8014CDB4u, 0},
      {0x1E61, 0x00FF, 0x8014CDB4u, 0x8014CDB4u, 0}, {0x1E61, 0x00FF, 0x8014E648u, 0x8014E6A0u, 0},
      {0x1E61, 0x0000, 0x8014E6A0u, 0x8014E6A0u, 0}, {0x1234, 0x00FF, 0x8014CDB4u, 0x8014CDB4u, 0},
      {0x0000, 0x00FF, 0x8014E674u, 0x8014E674u, 0}, {0x08AE, 0x00FF, 0x8014CDB8u, 0x8014CDB8u, 0},
      {0x1E61, 0x00FF, 0x8014E64Cu, 0x8014E64Cu, 0}, {0x08AE, 0x00FF, 0x00000000u, 0x00000000u, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kSideTag, c.variant);
    poke32(self + SEQ_TABLE, c.before);
    script_read(kDipSwitches, {c.dip});
    g::r(g::A0, self);
    ASSERT_TRUE(run(kVariantSetter));
    EXPECT_EQ(peek32(self + SEQ_TABLE), c.after) << std::hex << c.variant << " " << c.dip << " " << c.before;
    // The switches are read once, and only when 0x08AE meets a table of either group.
    EXPECT_EQ(reads_of(kDipSwitches), c.dip_reads) << std::hex << c.before;
    EXPECT_EQ(peek32(self + REC_HANDLER), kViewSequence);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kViewSequence}));
    EXPECT_EQ(calls()[0].a[0], self);
    EXPECT_EQ(table_seen, c.after);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
