// The request part: reset to the rest matrix, release, the pose with no
// track gate, the model and builder choice, and the hook and spawn requests
// with their order and clearing.
#include "guest/requested_part_draws/tests/part_draw_test.h"

using namespace part_draw_test;

namespace {

// Address poked into the part's routine field. Only the hook test puts a stub there; the reset
// test relies on it not being reached.
constexpr u32 kHookRoutine = 0x800E9EDCu;

class RequestPartTest : public PartDrawTest {};

TEST_F(RequestPartTest, ResetAndRelease) {
  // The owner's flag 0x8000 takes precedence over the command: with it set, command 0 resets
  // nothing and command 2 neither poses nor draws.
  struct Case {
    s16 command;
    u16 owner_flags;
    bool reset;
  } cases[] = {{0, 0, true}, {0, 0x8000, false}, {2, 0x8000, false}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kOwner + OBJ_FRAME_STATE, u16(c.command));
    poke16(kOwner + REC_FLAGS, c.owner_flags);
    // Nine distinct values of mixed sign, so a transposed, shifted or zero-filled copy cannot pass
    // for the rest matrix.
    set9(kPartRestMatrix, {1, -2, 3, -4, 5, -6, 7, -8, 9});
    set3(kPart + PART_OFFSET, {1, 2, 3});
    set3(kPart + PART_POS, {4, 5, 6});
    set9(kPart + PART_MATRIX, {9, 9, 9, 9, 9, 9, 9, 9, 9});
    // Both request bits and a hook are pending, so a path that went on to serve requests would
    // show as a call or a cleared bit.
    poke16(kPart + PART_REQUESTS, 3);
    poke32(kPart + PART_ROUTINE, kHookRoutine);
    run_part(kRequestPart);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(peek16(kPart + PART_REQUESTS), 3u);
    EXPECT_EQ(get3(kPart + PART_POS), (c.reset ? vec3{0, 0, 0} : vec3{4, 5, 6}));
    EXPECT_EQ(get3(kPart + PART_OFFSET), (c.reset ? vec3{0, 0, 0} : vec3{1, 2, 3}));
    EXPECT_EQ(get9(kPart + PART_MATRIX),
              (c.reset ? mat9{1, -2, 3, -4, 5, -6, 7, -8, 9} : mat9{9, 9, 9, 9, 9, 9, 9, 9, 9}));
    // The owner's flags reach the part whether it is reset or released.
    EXPECT_EQ(peek16(kPart + REC_FLAGS), c.owner_flags);
    TearDown();
  }
}

TEST_F(RequestPartTest, OpenMirrorAndPoseWithoutATrackGate) {
  struct Case {
    s16 command;
    bool mirrored;
    // Track number expected in the open call, or -1 for no open. The fixture gives the part track
    // 5, and 6 for the mirrored side.
    s32 opened;
  } cases[] = {{1, false, 5}, {1, true, 6}, {3, true, -1}};
  for (const auto& c : cases) {
    SetUp();
    // Has to come after SetUp, which pokes the fuller frames, and before the owner's position is
    // set, because it zeroes that position.
    identity_frames();
    poke16(kOwner + OBJ_FRAME_STATE, u16(c.command));
    poke16(kOwner + OBJ_PART_CONTROL, c.mirrored ? 2 : 0);
    poke16(kPart + PART_TRACK_STATE, 0);  // no format test: the track is evaluated all the same
    poke16(kPart + PART_PARENT, 21);      // on the owner
    set3(kOwner + OBJ_WORLD_POS, {100, 200, 300});
    track_offset = {10, 20, 30};
    track_angles = {1, 2, 3};
    run_part(kRequestPart);
    const auto opens = calls_of(kTrackOpen);
    ASSERT_EQ(opens.size(), c.opened < 0 ? 0u : 1u);
    if (c.opened >= 0) {
      EXPECT_EQ(opens[0].a[1], u32(c.opened));
    }
    EXPECT_EQ(count(kTrackEval), 1);
    // Mirroring negates the offset's x before it is added: the owner at 100 with offset 10 gives
    // 110, or 90 when mirrored, while y and z stay 220 and 330.
    EXPECT_EQ(get3(kPart + PART_POS), (vec3{100 + (c.mirrored ? -10 : 10), 220, 330}));
    EXPECT_EQ(s16(peek16(kPart + PART_ANGLES)), 1);
    // The mirror also negates the second and third stored angles; the first keeps its sign.
    EXPECT_EQ(s16(peek16(kPart + PART_ANGLES + 2)), c.mirrored ? -2 : 2);
    EXPECT_EQ(s16(peek16(kPart + PART_ANGLES + 4)), c.mirrored ? -3 : 3);
    TearDown();
  }
}

TEST_F(RequestPartTest, ModelAndBuilder) {
  struct Case {
    s16 display, model, alt;
    // Height given to the parent. The track offset is zero here, so the part lands at exactly this
    // y, and a negative one selects the alternative model.
    s32 y;
    u16 object_flags;
    s32 want_model;  // -1: nothing drawn
    // True when the second packet builder is expected, which flag 0x0200 selects; 0xFDFF sets the
    // other fifteen bits and still gets the first.
    bool second;
  } cases[] = {
      {0, 200, 300, 0, 0, 200, false},          {0, 200, 300, -1, 0, 300, false},
      {0, 200, 127, -1, 0, 200, false},         {0, 127, 300, -1, 0, -1, false},
      {0, 128, 300, 5, 0, 128, false},          {-1, 200, 300, 0, 0, -1, false},
      {0x7FFF, 200, 300, 0, 0x0200, 200, true}, {0, 200, 300, -1, 0xFDFF, 300, false},
      {0, 200, 128, -1, 0, 128, false},  // an alternative of 128 is a model: taken below 0
  };
  // A model number must exceed 127 to count. The main model is the gate: at y -1, model 127 draws
  // nothing although the alternative is 300, whereas model 200 with alternative 127 falls back to
  // 200.
  for (const auto& c : cases) {
    SetUp();
    poke16(kOwner + OBJ_DRAW_SELECT, u16(c.display));
    poke16(kPart + PART_MODEL, u16(c.model));
    poke16(kPart + PART_MODEL_ALT, u16(c.alt));
    poke16(kOwner + OBJ_DRAW_FLAGS, c.object_flags);
    set3(kParent + PART_POS, {7, c.y, 9});
    poke16(kPart + PART_REQUESTS, 2);
    run_part(kRequestPart);
    ASSERT_EQ(draws.size(), c.want_model < 0 ? 0u : 1u) << c.model << " " << c.y;
    if (c.want_model >= 0) {
      EXPECT_EQ(draws[0].model, u32(c.want_model));
      EXPECT_EQ(draws[0].builder, c.second ? kModelPacketAlt : kModelPacket);
      // The builder must get pointers to the part's own position and matrix, not to a scratch
      // copy.
      EXPECT_EQ(draws[0].pos_addr, kPart + PART_POS);
      EXPECT_EQ(draws[0].mat_addr, kPart + PART_MATRIX);
    }
    EXPECT_EQ(count(kLoosePart), 1);  // requests are served whether drawn or not
    TearDown();
  }
}

TEST_F(RequestPartTest, HookAndSpawnRequests) {
  struct Case {
    u16 requests;
    u32 hook;
    // Bit 2 set here by the hook must still spawn in the same run, which holds only if the
    // requests are read again after the hook returns.
    u16 hook_sets;  // bits the hook ORs into the requests
    bool hook_called, spawned;
    u16 after;
  } cases[] = {
      {0x0001, kHookRoutine | 1, 0, true, false, 0}, {0x0001, 0, 0, false, false, 0},
      {0x0002, kHookRoutine, 0, false, true, 0},     {0x0003, kHookRoutine, 0, true, true, 0},
      {0x0001, kHookRoutine, 0x0002, true, true, 0}, {0xFFFC, kHookRoutine, 0, false, false, 0xFFFC},
      {0x8003, kHookRoutine, 0, true, true, 0x8000},
  };
  // A hook word with its low bit set still lands on the aligned address. A zero hook clears its
  // request without a call, and bits outside the low two survive: 0x8003 leaves 0x8000.
  for (const auto& c : cases) {
    SetUp();
    poke16(kPart + PART_REQUESTS, c.requests);
    poke32(kPart + PART_ROUTINE, c.hook);
    // Starts with bit 0 set, so the cleared-bit check below cannot pass on a value the hook never
    // wrote.
    u32 seen = 0xFFFF;
    // Writes back what it read plus the case's bits, as a real hook could. It captures locals by
    // reference, so the routine has to run within this iteration.
    stub(kHookRoutine, [&](u32) {
      seen = g::rd16(g::r(g::A0) + PART_REQUESTS);
      g::wr16(g::r(g::A0) + PART_REQUESTS, u16(seen | c.hook_sets));
    });
    run_part(kRequestPart);
    const auto hooks = calls_of(kHookRoutine);
    ASSERT_EQ(hooks.size(), c.hook_called ? 1u : 0u) << c.requests;
    if (c.hook_called) {
      EXPECT_EQ(hooks[0].a[0], kPart);
      EXPECT_EQ(seen & 1u, 0u);  // cleared before the call
    }
    const auto spawns = calls_of(kLoosePart);
    ASSERT_EQ(spawns.size(), c.spawned ? 1u : 0u) << c.requests;
    if (c.spawned) {
      EXPECT_EQ(spawns[0].a[0], kPart);
      EXPECT_EQ(spawns[0].a[1], kOwner);
      EXPECT_EQ(spawns[0].a[2], kParent);
    }
    // The hook and then the spawn must be the last two calls, after the track evaluation and the
    // draw.
    if (c.hook_called && c.spawned) {
      const auto order = called_addrs();
      EXPECT_EQ(order[order.size() - 2], kHookRoutine);
      EXPECT_EQ(order.back(), kLoosePart);
    }
    EXPECT_EQ(peek16(kPart + PART_REQUESTS), c.after);
    TearDown();
  }
}

TEST_F(RequestPartTest, ItsOwnMatrixScale) {
  identity_frames();
  // Overrides one of the three scales that identity_frames sets to 1/16384. The matrix element
  // 0x4000 times 1/4096 is 4, so offset 3 becomes 12; either other scale would give 3.
  pokef(kRequestScale, 1.0f / 4096);
  track_offset = {3, 0, 0};
  run_part(kRequestPart);
  EXPECT_EQ(get3(kPart + PART_POS), (vec3{12, 0, 0}));
}

}  // namespace

namespace {

using RequestPartDeathTest = RequestPartTest;

// The request bit must be set for the hook to be reached. The hook word is odd, and the trap
// message names 0x00001230, so the low bit is dropped before the jump. The exit code and the
// message must both match.
TEST_F(RequestPartDeathTest, HookThatNamesNoCodeStopsAtTheCoresTrap) {
  poke16(kPart + PART_REQUESTS, 1);
  poke32(kPart + PART_ROUTINE, 0x00001231u);
  g::r(g::A0, kPart);
  EXPECT_EXIT(run(kRequestPart), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00001230: jump to an address that is no known instruction");
}

// Track angles that turn all three axes on frames with no zero, one or
// mirrored element, and this routine's own matrix scale (the other two
// routines' differ): the pose on the owner's and on the parent part's frame.
TEST_F(RequestPartTest, EveryTermOfThePoseOnEitherFrame) { check_every_term(kRequestPart, kScaleOf[0]); }

}  // namespace
