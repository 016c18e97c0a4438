// The breakaway turning parts: the first call's resets, the angle each form
// reads, the release on the broken-off bit, and the one spawn on a request
// with the velocity and spin each member gives the loose piece.
#include "guest/breakaway_parts/breakaway_parts.h"
#include "guest/testing/routine_test.h"

using namespace breakaway_parts;

namespace {

const u32 kRec = object_pool::record(20), kLinked = object_pool::record(5), kPiece = object_pool::record(30);

struct Member {
  u32 routine;
  int k;
  bool packed;
  u32 model;
  bool negate_vel, negate_spin;
};
const Member kMembers[] = {
    {0x800F6C8Cu, 10, false, 0x0AAD, false, false},
    {0x800F6E30u, 8, true, 0x0AAE, true, false},
    {0x800F6FF0u, 6, false, 0x0AAB, false, true},
    {0x800F71A0u, 4, true, 0x0AAC, true, true},
};

class TurningPartsTest : public GuestRoutineTest {
 protected:
  void prepare(const Member& m, bool started, u32 pair, u32 piece) {
    stub(kAngleMatrix);
    stub(kPlacePart);
    stub_ret(kLoosePart, piece);
    poke16(kRec + PART_OWNER, 5);
    poke16(kRec + BREAK_STARTED, started ? 1 : 0);
    poke16(kRec + REC_FLAGS, 0x0101);
    poke32(kRec + PART_SPAWN_MODEL, 0xDEAD);
    poke32(kRec + PART_OFFSET + 4, 1);
    poke16(kRec + PART_ANGLES, 0x1111);
    poke16(kRec + PART_ANGLES + 2, 0x2222);
    poke16(kLinked + TURNED_ANGLE, 0x8000);   // full form: half a turn
    poke16(kLinked + TURNED_PACKED, 0xFFFF);  // packed: 0x3FF << 6 = 0xFFC0
    poke16(kLinked + TURNED_VEL_X, 0x8000);   // -32768
    poke16(kLinked + TURNED_VEL_Z, 300);
    poke16(kPiece + PIECE_ANCHOR, 7);
    poke16(kPiece + PIECE_SPIN, 0x0100);
    poke32(kPiece + PIECE_VEL + 4, 55);
    poke32(kStateFields, 0xA5000000u | (pair << m.k));
    g::r(g::A0, kRec);
    g::r(g::S0, 0x5050);
  }
};

}  // namespace

TEST_F(TurningPartsTest, BreakOffPairStates) {
  struct Case {
    bool started;
    u32 pair;       // before the call
    bool released;  // bit 15 of +8 set, nothing drawn
    bool spawns;
    u32 pair_after;
  } cases[] = {
      {false, 1, false, false, 0},  // a request before the first call is cleared
      {false, 3, false, false, 0}, {true, 0, false, false, 0},
      {true, 1, false, true, 3},   {true, 2, true, false, 2},  // the broken-off bit alone releases
      {true, 3, true, false, 3},
  };
  for (const auto& m : kMembers) {
    for (const auto& c : cases) {
      SetUp();
      prepare(m, c.started, c.pair, kPiece);
      ASSERT_TRUE(run(m.routine));
      EXPECT_EQ(peek32(kStateFields), 0xA5000000u | (c.pair_after << m.k)) << std::hex << m.routine << " " << c.pair;
      EXPECT_EQ(peek16(kRec + REC_FLAGS), c.released ? 0x8101u : 0x0101u);
      EXPECT_EQ(peek16(kRec + BREAK_STARTED), 1u);
      EXPECT_EQ(s32(peek32(kRec + PART_OFFSET + 4)), -5632);  // written on every call
      EXPECT_EQ(peek16(kRec + PART_ANGLES), 0u);
      // The first call resets the angle in L: packed keeps bits 10-15.
      if (!c.started) {
        if (m.packed) {
          EXPECT_EQ(peek16(kLinked + TURNED_PACKED), 0xFC00u);
          EXPECT_EQ(peek16(kLinked + TURNED_ANGLE), 0x8000u);
        } else {
          EXPECT_EQ(peek16(kLinked + TURNED_ANGLE), 0u);
          EXPECT_EQ(peek16(kLinked + TURNED_PACKED), 0xFFFFu);
        }
      }
      if (c.released) {
        EXPECT_TRUE(calls().empty());
      } else {
        std::vector<u32> order{kAngleMatrix, kPlacePart};
        if (c.spawns) order.push_back(kLoosePart);
        EXPECT_EQ(called_addrs(), order);
        const auto mat = calls_of(kAngleMatrix)[0];
        const u32 angle = !c.started ? 0u : m.packed ? 0xFFFFFFC0u : 0xFFFF8000u;
        EXPECT_EQ(mat.a[0], 0u);
        EXPECT_EQ(mat.a[1], 0u);
        EXPECT_EQ(mat.a[2], angle) << std::hex << m.routine;
        EXPECT_EQ(mat.a[3], kRec + PART_LOCAL_MATRIX);
        EXPECT_EQ(peek16(kRec + PART_ANGLES + 4), u16(angle));
        EXPECT_EQ(calls_of(kPlacePart)[0].a[0], kRec);
      }
      EXPECT_EQ(peek32(kRec + PART_SPAWN_MODEL), c.spawns ? m.model : 0xDEADu);
      if (c.spawns) {
        const auto loose = calls_of(kLoosePart)[0];
        EXPECT_EQ(loose.a[0], kRec);
        EXPECT_EQ(loose.a[1], kLinked);
        EXPECT_EQ(loose.a[2], kRec);
        EXPECT_EQ(peek16(kPiece + PIECE_ANCHOR), 0xFFFFu);
        EXPECT_EQ(s32(peek32(kPiece + PIECE_VEL)), m.negate_vel ? 32768 : -32768);
        EXPECT_EQ(peek32(kPiece + PIECE_VEL + 4), 0u);
        EXPECT_EQ(s32(peek32(kPiece + PIECE_VEL + 8)), m.negate_vel ? -300 : 300);
        EXPECT_EQ(peek16(kPiece + PIECE_SPIN), m.negate_spin ? 0xFF00u : 0x0100u);
      } else {
        EXPECT_EQ(peek16(kPiece + PIECE_ANCHOR), 7u);
      }
      EXPECT_EQ(g::r(g::S0), 0x5050u);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

// An owner index outside the pool names no record: the part is left as it
// stands (nothing written, nothing called), and the record such an index
// would name keeps its angle. The pool's last record is the linked record:
// the first call resets its angle there.
TEST_F(TurningPartsTest, OwnerIndexOutsideThePoolLeavesThePartAsItStands) {
  struct edge_case {
    s16 index;
    bool in_pool;
  };
  const edge_case edges[] = {{399, true}, {400, false}, {0x7FFF, false}, {-1, false}, {-2, false}};
  for (const auto& m : kMembers) {
    for (const edge_case& e : edges) {
      SCOPED_TRACE(testing::Message() << std::hex << m.routine << " " << std::dec << e.index);
      SetUp();
      prepare(m, false, 1, kPiece);
      for (const s32 i : {399, 400, -1, -2}) {
        poke16(object_pool::record(i) + TURNED_ANGLE, 0x8000);
        poke16(object_pool::record(i) + TURNED_PACKED, 0xFFFF);
      }
      poke16(kRec + PART_OWNER, u16(e.index));
      ASSERT_TRUE(run(m.routine));
      for (const s32 i : {399, 400, -1, -2}) {
        const bool reset = e.in_pool && i == e.index;
        EXPECT_EQ(peek16(object_pool::record(i) + TURNED_ANGLE), reset && !m.packed ? 0u : 0x8000u) << i;
        EXPECT_EQ(peek16(object_pool::record(i) + TURNED_PACKED), reset && m.packed ? 0xFC00u : 0xFFFFu) << i;
      }
      EXPECT_EQ(peek16(kRec + BREAK_STARTED), e.in_pool ? 1u : 0u);
      EXPECT_EQ(s32(peek32(kRec + PART_OFFSET + 4)), e.in_pool ? -5632 : 1);
      EXPECT_EQ(peek16(kRec + PART_ANGLES), e.in_pool ? 0u : 0x1111u);
      EXPECT_EQ(peek32(kStateFields), 0xA5000000u | (e.in_pool ? 0u : 1u << m.k));
      const std::vector<u32> placed = {kAngleMatrix, kPlacePart};
      EXPECT_EQ(called_addrs(), e.in_pool ? placed : std::vector<u32>());
      EXPECT_EQ(g::r(g::S0), 0x5050u);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

// No free record: no piece written, but the pair still becomes 3 and the
// next call releases the part.
TEST_F(TurningPartsTest, NoFreeRecord) {
  for (const auto& m : kMembers) {
    SetUp();
    prepare(m, true, 1, 0);
    ASSERT_TRUE(run(m.routine));
    EXPECT_EQ(peek32(kStateFields), 0xA5000000u | (3u << m.k));
    EXPECT_EQ(peek16(kPiece + PIECE_ANCHOR), 7u);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(m.routine));
    EXPECT_EQ(peek16(kRec + REC_FLAGS), 0x8101u);
    EXPECT_EQ(count(kLoosePart), 1);
    TearDown();
  }
}

// Every call puts the part at (0, -5632, 0) with angles (0, 0, a), whatever
// the record held; the request is read again after the place step, so one
// raised there (by the part's one-shot routine) spawns in the same call.
TEST_F(TurningPartsTest, PlacedEveryCallAndRequestReadAfterThePlaceStep) {
  for (const auto& m : kMembers) {
    SetUp();
    prepare(m, true, 0, kPiece);
    poke32(kRec + PART_OFFSET, 0x1234);
    poke32(kRec + PART_OFFSET + 8, 0x5678);
    poke16(kRec + PART_ANGLES + 4, 0x3333);
    stub(kPlacePart, [&](u32) { poke32(kStateFields, peek32(kStateFields) | (1u << m.k)); });
    ASSERT_TRUE(run(m.routine));
    EXPECT_EQ(s32(peek32(kRec + PART_OFFSET)), 0) << std::hex << m.routine;
    EXPECT_EQ(s32(peek32(kRec + PART_OFFSET + 4)), -5632);
    EXPECT_EQ(s32(peek32(kRec + PART_OFFSET + 8)), 0);
    EXPECT_EQ(peek16(kRec + PART_ANGLES), 0u);
    EXPECT_EQ(peek16(kRec + PART_ANGLES + 2), 0u);
    EXPECT_EQ(peek16(kRec + PART_ANGLES + 4), m.packed ? 0xFFC0u : 0x8000u);
    EXPECT_EQ(count(kLoosePart), 1) << std::hex << m.routine;
    EXPECT_EQ(peek32(kRec + PART_SPAWN_MODEL), m.model);
    EXPECT_EQ(peek32(kStateFields), 0xA5000000u | (3u << m.k));
    TearDown();
  }
}
