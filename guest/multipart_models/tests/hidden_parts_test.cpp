// Parts that can be hidden: the gate (look values, model numbers), the hide
// step's copy of the parent's frame, placing without drawing at look -2, and
// the track opened in phase 1 even for a part that is then hidden.
#include "guest/multipart_models/tests/part_test.h"

using namespace mpt;

namespace {

// Runs two part routines at fixed guest addresses with the part hidden, placed or drawn, and
// checks the frame, the calls and the packets they leave. The tests loop over both routines and
// call SetUp and TearDown themselves, because each case needs freshly cleared records and an empty
// packet list. The part hangs on a parent at (-50, 60, 70) turned a quarter about z, unless a test
// moves it to the root.
constexpr u32 kRoutines[2] = {0x800496A8u, 0x8004A748u};

class HiddenPartsTest : public PartTest {};

TEST_F(HiddenPartsTest, GateHidesPlacesOrDraws) {
  enum outcome { HIDDEN, PLACED, DRAWN };
  struct gate_case {
    s16 look, model, alt;
    outcome out;
    s32 drawn;
  };
  // The base model is tested before the alternative: model -1 hides the part at look 1 although
  // 300 could be drawn. At look 1 an alternative of 128 replaces 200, while 127 is too low and 200
  // stays.
  const gate_case cases[] = {
      {-1, 200, 300, HIDDEN, 0}, {-3, 200, 300, HIDDEN, 0}, {-2, 200, 300, PLACED, 0},
      {-2, 100, 300, HIDDEN, 0}, {0, 127, 300, HIDDEN, 0},  {0, 128, 300, DRAWN, 128},
      {1, 200, 127, DRAWN, 200}, {1, 200, 128, DRAWN, 128}, {1, -1, 300, HIDDEN, 0},
  };
  for (u32 routine : kRoutines) {
    for (const gate_case& k : cases) {
      SetUp();
      poke16(kRoot + OBJ_DRAW_SELECT, u16(k.look));
      poke16(kPart + PART_MODEL, u16(k.model));
      poke16(kPart + PART_MODEL_ALT, u16(k.alt));
      // Nonzero leftovers, so the zeros expected of a hidden part prove that the hide step writes
      // them.
      set_pos(kPart + PART_OFFSET, {5, 6, 7});
      for (u32 i = 0; i < 3; ++i) poke16(kPart + PART_ANGLES + 2 * i, 0x1111);
      track_off = {100, 20, -3};
      track_ang = {0, 0, 0};
      run_part(routine);
      EXPECT_EQ(count(kTrackEval), k.out == HIDDEN ? 0 : 1) << k.look << " " << k.model;
      EXPECT_EQ(count(kTrackOpen), 0);
      if (k.out == HIDDEN) {
        EXPECT_EQ(part_off(), (vec3{0, 0, 0}));
        EXPECT_EQ(part_ang(), (std::array<s16, 3>{0, 0, 0}));
        EXPECT_EQ(part_pos(), (vec3{-50, 60, 70}));
      } else {
        // The quarter turn takes (100, 20, -3) to (-20, 100, -3), then the parent's (-50, 60, 70)
        // is added.
        EXPECT_EQ(part_pos(), (vec3{-70, 160, 67}));
      }
      EXPECT_EQ(part_mat(), kTurnZ);
      ASSERT_EQ(packets.size(), k.out == DRAWN ? 1u : 0u);
      if (k.out == DRAWN) {
        EXPECT_EQ(packets[0].routine, kModelPacket);
        EXPECT_EQ(packets[0].a[0], u32(k.drawn));
      }
      TearDown();
    }
  }
}

TEST_F(HiddenPartsTest, HiddenPartOnTheRootTakesTheRootsFrame) {
  const mat9 m = {0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006, 0x1007, 0x1008, 0x1009};
  for (u32 routine : kRoutines) {
    SetUp();
    on_root();
    set_mat(kRoot + OBJ_WORLD_MATRIX, m);
    // A decoy: treating the root as a part and copying its PART_POS would give (9, 9, 9).
    set_pos(kRoot + PART_POS, {9, 9, 9});
    poke16(kRoot + OBJ_DRAW_SELECT, 0xFFFF);
    run_part(routine);
    EXPECT_EQ(part_pos(), (vec3{1000, 2000, 3000}));
    EXPECT_EQ(part_mat(), m);
    TearDown();
  }
}

TEST_F(HiddenPartsTest, PhaseOneOpensBeforeHiding) {
  for (u32 routine : kRoutines) {
    SetUp();
    poke16(kRoot + OBJ_FRAME_STATE, 1);
    poke16(kRoot + OBJ_DRAW_SELECT, 0xFFFF);
    run_part(routine);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kTrackOpen}));
    // The open stub writes this value through a2, so the routine must have passed the part's own
    // track state.
    EXPECT_EQ(peek16(kPart + PART_TRACK_STATE), 0x5A5A);
    EXPECT_EQ(part_pos(), (vec3{-50, 60, 70}));
    TearDown();
  }
}

TEST_F(HiddenPartsTest, ResetAndReleaseSkipTheGate) {
  for (u32 routine : kRoutines) {
    for (int released = 0; released < 2; ++released) {
      SetUp();
      poke16(kRoot + OBJ_DRAW_SELECT, 0xFFFF);
      set_pos(kPart + PART_OFFSET, {5, 6, 7});
      if (released)
        poke16(kParent + REC_FLAGS, 0x8000);
      else
        poke16(kRoot + OBJ_FRAME_STATE, 0);
      run_part(routine);
      EXPECT_TRUE(calls().empty());
      // Reset clears the offset and release keeps it. Had the gate run, the position below would
      // be the parent's.
      EXPECT_EQ(part_off(), released ? (vec3{5, 6, 7}) : (vec3{0, 0, 0}));
      EXPECT_EQ(part_pos(), (vec3{0, 0, 0}));  // reset, or untouched zeros
      if (!released) {
        EXPECT_EQ(peek16(kPart + PART_MATRIX), 0x1110);
      }
      TearDown();
    }
  }
}

// Each routine's pose with every term showing, through its own scale.
TEST_F(HiddenPartsTest, FullPoseThroughEachRoutinesOwnScale) {
  check_full_pose(kRoutines[0], 0x802C02A8u);
  check_full_pose(kRoutines[1], 0x802C02B8u);
}

}  // namespace
