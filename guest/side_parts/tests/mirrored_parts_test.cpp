// The mirrored side parts: the offsets differ only in the sign of x, every
// call puts back the offset and zero angles, and the matrix and part-step
// calls come in order.
#include "guest/side_parts/side_parts.h"
#include "guest/testing/routine_test.h"

using namespace side_parts;

namespace {

const u32 kRec = 0x802F4DB0u + 696u * 12u;

class MirroredPartsTest : public GuestRoutineTest {};

}  // namespace

TEST_F(MirroredPartsTest, PinsTheOffsetThenPlaces) {
  const std::pair<u32, s32> members[] = {{0x800F8838u, 13363}, {0x800F8898u, -13363}};
  for (auto [routine, x] : members) {
    SetUp();
    u32 angles_at_step = 0xFFFF;
    stub(kRotYXZ);
    stub(kPlacePart, [&](u32) { angles_at_step = g::rd16(kRec + PART_ANGLES + 4); });
    // What other code left there since the last call.
    poke32(kRec + PART_OFFSET, 1);
    poke32(kRec + PART_OFFSET + 4, 2);
    poke32(kRec + PART_OFFSET + 8, 3);
    poke16(kRec + PART_ANGLES, 0x100);
    poke16(kRec + PART_ANGLES + 2, 0x200);
    poke16(kRec + PART_ANGLES + 4, 0x300);
    g::r(g::A0, kRec);
    g::r(g::S0, 0x5050);
    EXPECT_EQ(spent(routine), cost(24, 2));
    EXPECT_EQ(s32(peek32(kRec + PART_OFFSET)), x);
    EXPECT_EQ(s32(peek32(kRec + PART_OFFSET + 4)), -14860);
    EXPECT_EQ(peek32(kRec + PART_OFFSET + 8), 0u);
    EXPECT_EQ(angles_at_step, 0u);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kRotYXZ, kPlacePart}));
    const auto rot = calls_of(kRotYXZ)[0];
    EXPECT_EQ(rot.a[0], 0u);
    EXPECT_EQ(rot.a[1], 0u);
    EXPECT_EQ(rot.a[2], 0u);
    EXPECT_EQ(rot.a[3], kRec + PART_LOCAL_MATRIX);
    EXPECT_EQ(calls_of(kPlacePart)[0].a[0], kRec);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
