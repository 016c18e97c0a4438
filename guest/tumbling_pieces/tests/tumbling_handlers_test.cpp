// The tumbling piece handlers: life and expiry at the count's borders, the
// turn, move and fall, the pause, the draw calls with the frame's matrix,
// and the four piece groups with their state bytes written back.
#include "guest/testing/routine_test.h"
#include "guest/tumbling_pieces/tumbling_pieces.h"

using namespace tumbling_pieces;

namespace {

const u32 kRec = object_pool::record(40);
// The groups' state bytes before the frame: 0x70 up in steps of 8, so that
// bytes below and above 0x80 are handed on.
u8 state_byte(u32 group) { return u8(0x70 + 8 * group); }
const u32 kMatrix = 0x803F0000u - 48 + 16;  // the fixture's stack top less the frame, plus the slot

class TumblingHandlersTest : public GuestRoutineTest {
 protected:
  void prepare(u16 life, s16 pause, u16 flags) {
    // The builder writes its nine halfwords as the program's does, so that a
    // matrix laid over a kept register's slot shows.
    stub(kRotXZY, [](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(0x4000 + i));
    });
    stub(kModelPacket);
    // The group's new state: low byte = old state XOR 0x81, a high bit above it.
    stub(kRandomMarking, [](u32) { g::r(g::V0, 0x300u | (g::r(g::A3) ^ 0x81u)); });
    poke16(kPause, u16(pause));
    poke16(kRec + REC_FLAGS, flags);
    poke16(kRec + PIECE_MODEL, 0x8123);
    poke16(kRec + PIECE_LIFE, life);
    const u16 angles[] = {0xFFF0, 0x1000, 0x8000}, rates[] = {0x0020, 0xF000, 0x0001};
    for (u32 i = 0; i < 3; ++i) {
      poke16(kRec + PIECE_ANGLES + 2 * i, angles[i]);
      poke16(kRec + PIECE_SPIN + 2 * i, rates[i]);
    }
    const u32 pos[] = {100, 0xFFFFFF00u, 0x7FFFFFFFu}, vel[] = {5, 0x80000010u, 1};
    for (u32 i = 0; i < 3; ++i) {
      poke32(kRec + PIECE_POS + 4 * i, pos[i]);
      poke32(kRec + PIECE_VEL + 4 * i, vel[i]);
    }
    for (u32 g = 0; g < 16; ++g) poke8(kGameState + g, state_byte(g));
    g::r(g::A0, kRec);
    g::r(g::S0, 0x5050);
  }
};

const std::pair<u32, u32> kMembers[] = {{0x800F88F8u, 0}, {0x800F8A60u, 4}, {0x800F8BD4u, 8}, {0x800F8D48u, 12}};

}  // namespace

TEST_F(TumblingHandlersTest, Frames) {
  struct Case {
    u16 life;
    s16 pause;
    u16 flags;
    bool expires, moves, groups;
    u16 life_after;
  } cases[] = {
      {0, 0, 0x0101, true, false, false, 0xFFFF},
      {1, 0, 0x0101, false, true, true, 0},
      {0x8000, 0, 0x0101, false, true, true, 0x7FFF},
      {0x8001, 0, 0x0101, true, false, false, 0x8000},
      {0, 1, 0x0101, false, false, true, 0},  // paused: drawn, nothing counts
      {5, -1, 0x0101, false, false, true, 5},
      {5, 0, 0x8101, false, true, false, 4},  // release bit already set: no groups
  };
  for (auto [routine, first] : kMembers) {
    for (const auto& c : cases) {
      SetUp();
      prepare(c.life, c.pause, c.flags);
      ASSERT_TRUE(run(routine));
      EXPECT_EQ(peek16(kRec + PIECE_LIFE), c.life_after);
      EXPECT_EQ(peek16(kRec + REC_FLAGS), c.expires ? 0x8101u : c.flags);
      const u16 angles[] = {u16(c.moves ? 0x0010 : 0xFFF0), u16(c.moves ? 0x0000 : 0x1000),
                            u16(c.moves ? 0x8001 : 0x8000)};
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek16(kRec + PIECE_ANGLES + 2 * i), angles[i]) << c.life;
      EXPECT_EQ(peek32(kRec + PIECE_POS), c.moves ? 105u : 100u);
      EXPECT_EQ(peek32(kRec + PIECE_POS + 4), c.moves ? 0x7FFFFF10u : 0xFFFFFF00u);
      EXPECT_EQ(peek32(kRec + PIECE_POS + 8), c.moves ? 0x80000000u : 0x7FFFFFFFu);
      EXPECT_EQ(peek32(kRec + PIECE_VEL + 4), c.moves ? 0x7FFFFFE2u : 0x80000010u);  // falls without limit
      EXPECT_EQ(peek32(kRec + PIECE_VEL), 5u);
      EXPECT_EQ(peek32(kRec + PIECE_VEL + 8), 1u);  // only y falls
      if (c.expires) {
        EXPECT_TRUE(calls().empty());
      } else {
        const auto rot = calls_of(kRotXZY);
        ASSERT_EQ(rot.size(), 1u);
        EXPECT_EQ(rot[0].a[0], u32(s32(s16(angles[0]))));
        EXPECT_EQ(rot[0].a[1], u32(s32(s16(angles[1]))));
        EXPECT_EQ(rot[0].a[2], u32(s32(s16(angles[2]))));
        EXPECT_EQ(rot[0].a[3], kMatrix);
        const auto draw = calls_of(kModelPacket);
        ASSERT_EQ(draw.size(), 1u);
        EXPECT_EQ(draw[0].a[0], 0xFFFF8123u);
        EXPECT_EQ(draw[0].a[1], kRec + PIECE_POS);
        EXPECT_EQ(draw[0].a[2], kMatrix);
        const auto groups = calls_of(kRandomMarking);
        ASSERT_EQ(groups.size(), c.groups ? 4u : 0u);
        std::vector<u32> order{kRotXZY, kModelPacket};
        for (u32 i = 0; i < groups.size(); ++i) {
          order.push_back(kRandomMarking);
          EXPECT_EQ(groups[i].a[0], kRec + PIECE_POS);
          EXPECT_EQ(groups[i].a[1], kMatrix);
          EXPECT_EQ(groups[i].a[2], 0xAAFu + 8 * (first + i));
          EXPECT_EQ(groups[i].a[3], u32(state_byte(first + i)));  // zero-extended
        }
        EXPECT_EQ(called_addrs(), order);
      }
      // Only the member's own four state bytes change, to the low byte of v0.
      for (u32 gi = 0; gi < 16; ++gi) {
        const bool own = c.groups && gi >= first && gi < first + 4;
        EXPECT_EQ(peek8(kGameState + gi), own ? u8(state_byte(gi) ^ 0x81) : state_byte(gi)) << gi;
      }
      EXPECT_EQ(g::r(g::S0), 0x5050u);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}
