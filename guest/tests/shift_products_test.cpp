// Products that the routines' descriptions give as shifts and adds are no
// multiplies: the routine forms them on the host and tells the charge check
// of none, so that no multiply's extra cycles are charged or set aside for
// them. The rows are the routines whose descriptions say so (a product by a
// constant formed with shifts, adds and subtractions: a pool record's 696 x i,
// a player record's 1140 x n, a matrix element's rescaling), each run down
// the path the block fixture takes with every other routine a stub; a row
// holds the multiplies its description names on that path besides.
#include <gtest/gtest.h>

#include "core/registry.h"
#include "guest/program_addresses.h"
#include "guest/testing/routine_test.h"

namespace {

struct row {
  u32 addr;
  u32 multiplies;  // the multiplies the description names on the path
  const char* shifts;
};

// From the descriptions' words, each with the product they give as shifts.
const row kRows[] = {
    // Poses relative to a pool object, the start routines that keep their
    // pose: products by 696 with shifts, adds and subtracts.
    {0x800A5400u, 0, "696 x i"},
    {0x800A5598u, 0, "696 x i"},
    {0x800A6A4Cu, 0, "696 x i of the target lookup"},
    {0x800A7044u, 0, "696 x i"},
    // The player record's callback slot and zone test: 1140 x n.
    {0x800A7840u, 0, "1140 x n"},
    {0x800D5878u, 0, "1140 x n: 8n + n, x 8, - n, x 4, + n, x 4"},
    // Multi-part, aiming and turning parts: their root's and parent's records.
    {0x8004C4ACu, 0, "696 x root, 696 x parent"},
    {0x80051B34u, 0, "696 x i, both products"},
    {0x800568D8u, 0, "696 x owner, 696 x parent; 1140 x code"},
    {0x800580A0u, 0, "696 x owner, 696 x parent"},
    {0x80059194u, 0, "696 x owner, 696 x parent"},
    {0x8005A42Cu, 0, "696 x owner, 696 x parent"},
    // The attached object's frame and section map.
    {0x80068508u, 0, "696 x n: ((n x 3) x 4 - n) x 8 - n"},
    // Object creators: the first new record.
    {0x80073AA4u, 0, "696 x i"},
    {0x80074254u, 0, "696 x i"},
    // Debris and part routines, the linked parts' framework.
    {0x800D5AECu, 0, "696 x index: 3i, x 4, - i, x 8, - i, x 8"},
    {0x800D6574u, 0, "696 x index of the replacement"},
    {0x800D67CCu, 0, "696 x i of the three records"},
    {0x800D8050u, 0, "696 x i: 3i, 12i, 11i, 88i, 87i, 696i"},
    // Aiming, attached, tracked and rigid model parts.
    {0x800DA934u, 0, "696 x i"},
    {0x800DB9A0u, 0, "696 x owner, 696 x parent"},
    {0x800DCA60u, 0, "696 x the frame sources"},
    {0x800DD828u, 0, "696 x root, 696 x parent"},
    {0x800DE260u, 0, "696 x root, 696 x parent"},
    // Part-state, view-facing and placement routines, world transforms.
    {0x800FB104u, 0, "696 x n"},
    {0x800FA870u, 0, "696 x n"},
    {0x800FED2Cu, 0, "696 x n"},
    {0x800FFC18u, 0, "696 x i"},
    // Screen-point models: v x D for their fixed depths.
    {0x801034D4u, 0, "v x 34,304"},
    {0x80103618u, 0, "v x 57,344"},
    {0x8010374Cu, 0, "v x 86,016"},
    {0x80103878u, 0, "v x D"},
    {0x80103A6Cu, 0, "v x D"},
    {0x80103ED4u, 0, "v x D"},
    // Drawn records: the follower's parent, a kind's record.
    {0x80085B34u, 0, "696 x parent: v1 << 1, + v1, << 2, - v1, << 3, - v1, << 3"},
    {0x80089C78u, 0, "696 x P+96: the same sequence"},
    // The DIP-switch set-ups of drawn records: the matrix's rescaling.
    {0x80085F1Cu, 0, "(x x 21) >> 5: x << 2, + x, << 2, + x"},
    {0x80086020u, 0, "(x x 21) >> 5"},
    {0x80086124u, 0, "(x x 13) >> 6: x << 1, + x, << 2, + x; x >> 2"},
    {0x8008624Cu, 0, "x >> 2; (x x 13) >> 4"},
    {0x80086344u, 0, "(x x 3) >> 5: x << 1, + x; x >> 3"},
    {0x8008643Cu, 0, "(x x 3) >> 2"},
    {0x8008654Cu, 0, "x >> 1"},
};

class ShiftProductsTest : public GuestRoutineTest {};

}  // namespace

TEST_F(ShiftProductsTest, AProductGivenAsShiftsAndAddsTellsNoMultiply) {
  int taken = 0;
  for (const row& r : kRows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.addr << ": " << r.shifts);
    SetUp();
    const kq_routine* written = kq_routine_at(r.addr);
    ASSERT_TRUE(written && written->start == r.addr);
    take_alone(r.addr);
    const u32 mults = kq_n_mults;
    EXPECT_TRUE(run(r.addr)) << "does not return";
    EXPECT_EQ(kq_n_mults - mults, r.multiplies);
    ++taken;
    TearDown();
  }
  EXPECT_EQ(taken, int(std::size(kRows)));
}
