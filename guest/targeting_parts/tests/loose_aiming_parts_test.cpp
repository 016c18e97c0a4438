// The loose aiming parts: the first call's field reset, the release on the
// done bit, the offset and flip flag before the aiming routine, and the one
// spawn on a request (also one that the aiming routine raises).
#include "guest/breakaway_parts/breakaway_parts.h"
#include "guest/targeting_parts/targeting_parts.h"
#include "guest/testing/routine_test.h"

using namespace targeting_parts;
using namespace breakaway_parts;

namespace {

const u32 kRec = object_pool::record(60), kRoot = object_pool::record(3), kPiece = object_pool::record(61);

// One row per loose part. Q is the value 1 of the part's two-bit field in kStateFields (a request)
// and F is the value 3 (spawned): 0x4000 and 0xC000 for bits 14-15, 0x1000 and 0x3000 for bits
// 12-13.
struct Member {
  u32 routine;
  u32 F, Q;
  s32 x;
  u32 flip;
  u32 model;
  bool negate_spin;
};
const Member kMembers[] = {
    {0x800F6A1Cu, 0xC000, 0x4000, 5760, 0x20000000u, 0x0A92, false},
    {0x800F6B50u, 0x3000, 0x1000, -5760, 0x10000000u, 0x0A91, true},
};

class LooseAimingPartsTest : public GuestRoutineTest {};

}  // namespace

TEST_F(LooseAimingPartsTest, FieldStates) {
  // Field values 2 and 3 share the field's high bit, and either one releases the part before the
  // aiming routine is called.
  struct Case {
    bool started;
    u32 field;  // 0..3
    bool flip;
    u32 raised;  // field the aiming routine raises (0 = none)
    bool released, spawns;
    u32 field_after;
  } cases[] = {
      {false, 1, false, 0, false, false, 0},  // a request before the first call is cleared
      {true, 0, true, 0, false, false, 0},
      {true, 1, false, 0, false, true, 3},
      {true, 1, true, 0, false, true, 3},
      {true, 2, false, 0, true, false, 2},
      {true, 3, false, 0, true, false, 3},
      {true, 0, false, 1, false, true, 3},  // raised by the one-shot routine: acted on at once
  };
  for (const auto& m : kMembers) {
    for (const auto& c : cases) {
      SetUp();
      u32 flip_seen = 99;
      const u32 shift = m.Q == 0x4000 ? 14 : 12;
      // This runs inside the routine under test, so the flip word it reads must have been written
      // before the call, and a request it raises is noticed only if the field is read again after
      // the call.
      stub(kTargetingPart, [&](u32) {
        flip_seen = g::rd32(kRec + PART_AIM_FLIP);
        g::wr32(kStateFields, g::rd32(kStateFields) | (c.raised << shift));
      });
      stub_ret(kLoosePart, kPiece);
      // The other part's flip bit and some unrelated bits are set too, so testing the wrong bit or
      // overwriting the whole word shows up in the comparison after the run.
      const u32 other = (m.flip == 0x20000000u ? 0x10000000u : 0x20000000u) | 0x00300005u;
      poke32(kStateFields, other | (c.field << shift) | (c.flip ? m.flip : 0));
      poke16(kRec + PART_AIM_SETUP, c.started ? 1 : 0);
      poke16(kRec + REC_FLAGS, 0x0002);
      poke16(kRec + PART_OWNER, 3);
      // 7 here and 0xDEAD below are fillers: finding them afterwards shows that the release path
      // left the flip word alone and that no spawn model was stored.
      poke32(kRec + PART_AIM_FLIP, 7);
      poke32(kRec + PART_SPAWN_MODEL, 0xDEAD);
      poke16(kPiece + PIECE_ANCHOR, 9);
      poke16(kPiece + PIECE_SPIN, 0x8000);
      poke32(kPiece + PIECE_VEL + 4, 33);
      g::r(g::A0, kRec);
      ASSERT_TRUE(run(m.routine));
      EXPECT_EQ(peek32(kStateFields), other | (c.field_after << shift) | (c.flip ? m.flip : 0))
          << std::hex << m.routine << " " << c.field;
      EXPECT_EQ(peek16(kRec + REC_FLAGS), c.released ? 0x8002u : 0x0002u);
      if (c.released) {
        EXPECT_TRUE(calls().empty());
        EXPECT_EQ(peek32(kRec + PART_AIM_FLIP), 7u);
      } else {
        EXPECT_EQ(flip_seen, c.flip ? 1u : 0u);
        EXPECT_EQ(s32(peek32(kRec + PART_OFFSET)), m.x);
        EXPECT_EQ(s32(peek32(kRec + PART_OFFSET + 4)), -15103);
        EXPECT_EQ(peek32(kRec + PART_OFFSET + 8), 0u);
        EXPECT_EQ(calls_of(kTargetingPart)[0].a[0], kRec);
      }
      EXPECT_EQ(peek32(kRec + PART_SPAWN_MODEL), c.spawns ? m.model : 0xDEADu);
      // An assertion, because the block below indexes the first recorded call.
      ASSERT_EQ(count(kLoosePart), c.spawns ? 1 : 0);
      if (c.spawns) {
        const auto sp = calls_of(kLoosePart)[0];
        EXPECT_EQ(sp.a[0], kRec);
        EXPECT_EQ(sp.a[1], kRoot);
        EXPECT_EQ(sp.a[2], kRec);
        EXPECT_EQ(peek16(kPiece + PIECE_ANCHOR), 0xFFFFu);
        EXPECT_EQ(peek32(kPiece + PIECE_VEL + 4), 0u);
        EXPECT_EQ(peek16(kPiece + PIECE_SPIN), 0x8000u);  // negated or not, 0x8000 stays
      }
      TearDown();
    }
  }
}

TEST_F(LooseAimingPartsTest, SpinAndEmptyPool) {
  for (const auto& m : kMembers) {
    // An answer of 0 stands for an empty pool: the piece must stay as poked, yet the field still
    // goes from 1 to 3, so the request is not tried again.
    for (u32 piece : {kPiece, 0u}) {
      SetUp();
      stub(kTargetingPart);
      stub_ret(kLoosePart, piece);
      poke32(kStateFields, m.Q);
      poke16(kRec + PART_AIM_SETUP, 1);
      poke16(kPiece + PIECE_SPIN, 0x0100);
      poke16(kPiece + PIECE_ANCHOR, 9);
      g::r(g::A0, kRec);
      ASSERT_TRUE(run(m.routine));
      EXPECT_EQ(peek32(kStateFields), m.F);
      // In 16 bits the negated 0x0100 is 0xFF00, expected only for the part with negate_spin.
      EXPECT_EQ(peek16(kPiece + PIECE_SPIN), piece && m.negate_spin ? 0xFF00u : 0x0100u);
      EXPECT_EQ(peek16(kPiece + PIECE_ANCHOR), piece ? 0xFFFFu : 9u);
      TearDown();
    }
  }
}
