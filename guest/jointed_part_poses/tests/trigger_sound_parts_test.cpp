// The track-driven part with trigger sound: one pass at the root's frame,
// the callback request, the held trigger (one request, 33 frames, the root's
// bit cleared), its re-trigger, the two sound gates and the sound point.
#include "guest/jointed_part_poses/tests/jointed_parts_test.h"
#include "guest/testing/part_pose_checks.h"

using namespace jointed_test;

namespace {

constexpr u32 kHandler = 0x800E9810u;
// The same word the handler reads as its matrix factor. Tests poke it, so expected positions do
// not depend on program data.
constexpr u32 kFactor = 0x802C1BF4u;
constexpr u32 kCallback = 0x80123450u;
constexpr u32 kSounds = 0x80210000u;
constexpr u32 kPlayer0 = 0x802F4060u, kPlayer1 = 0x802F44D4u;

class TriggerSoundPartsTest : public JointedTest {
 protected:
  // The coordinates seen by the sound request, three per request; a second request would append
  // three more and fail the comparison.
  std::vector<s32> point;
  // The defaults open both sound gates and leave the trigger bit low, so a test that raises the
  // trigger gets a request unless it closes a gate or sets the latch itself.
  void SetUp() override {
    JointedTest::SetUp();
    // 1/16384 cancels the matrices' unit of 16384: with the identity orientation an offset of 100
    // moves the part by exactly 100.
    pokef(kFactor, 1.0f / 16384);
    for (u32 a : {prog::kTrackOpen, prog::kModelPacket, kCallback}) stub(a);
    // The handler keeps the low halfword and sign-extends it: 0xFFF0 becomes 0xFFFFFFF0. The 1
    // above it must not reach the request.
    stub_ret(prog::kSoundCodePick, 0x0001FFF0u);
    point.clear();
    // The point lies in the handler's own stack frame, which is released on return, so it has to
    // be copied while the call runs.
    stub(prog::kSoundRequest, [this](u32) {
      for (u32 i = 0; i < 3; ++i) point.push_back(s32(g::rd32(g::r(g::A1) + 4 * i)));
    });
    track({100, 200, 300}, {0, 0, 0});
    poke16(kRoot + OBJ_TRACK_FRAME, 3);
    poke32(prog::kSoundSet, kSounds);
    poke16(kSounds + 4, 1);
    poke32(kPlayer0 + 880, 0x01000000u);
  }
  u16 hold() { return peek16(kPart + PART_FLAG_FRAMES); }
  u16 latch() { return peek16(kPart + PART_FLAG_SEEN); }
  bool trigger() { return (peek16(kRoot + OBJ_DRAW_FLAGS) & 0x0800) != 0; }
};

TEST_F(TriggerSoundPartsTest, OnePassAtTheRootsFrame) {
  identity_frames();
  poke16(kRoot + OBJ_PART_CONTROL, 0x0002);
  go(kHandler);
  // The root's frame 3 is asked for as it stands, with no second evaluation at frame 4.
  EXPECT_EQ(frames, (std::vector<s32>{3}));
  EXPECT_EQ(words(kPart + PART_OFFSET), (std::vector<s32>{-100, 200, 300}));
  // The mirrored x offset is subtracted from the root's position: 1000 - 100, 2000 + 200, 3000 +
  // 300.
  EXPECT_EQ(words(kPart + PART_POS), (std::vector<s32>{900, 2200, 3300}));
  EXPECT_EQ(matrix_at(kPart + PART_MATRIX), kIdentity);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{prog::kTrackEval, prog::kModelPacket}));
}

// Track angles that turn all three axes, mirrored or not, on the root's and
// the parent part's frame with no zero, one or mirrored element (different
// from each other) and a factor that is no power of two: every term of the
// pose.
TEST_F(TriggerSoundPartsTest, PoseTurnedOnEveryAxisOnEitherFrame) {
  const fixture::part_pose_layout L = {kPart,
                                       kRoot,
                                       kParentPart,
                                       kFactor,
                                       PART_PARENT,
                                       kRootIdx,
                                       OBJ_PART_CONTROL,
                                       OBJ_WORLD_POS,
                                       OBJ_WORLD_MATRIX,
                                       PART_POS,
                                       PART_MATRIX,
                                       sine_table::kSineTable,
                                       PART_POS,
                                       PART_MATRIX};
  // SetUp puts the part back on the root, so the parent and the track have to be set after it. The
  // frames stay the default ones, since identity_frames() would bring back zeros that hide a wrong
  // term.
  const auto start = [this] {
    SetUp();
    poke16(kPart + PART_PARENT, u16(kParentIdx));
    const auto& o = fixture::kTrackOffset;
    track({o[0], o[1], o[2]}, {fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]});
  };
  const auto run = [this] {
    go(kHandler);
    return true;
  };
  fixture::check_part_pose(L, start, run, [this] { TearDown(); });
}

TEST_F(TriggerSoundPartsTest, HeldTriggerSoundsOnceAndIsClearedIn33rdFrame) {
  identity_frames();
  poke16(kRoot + OBJ_DRAW_FLAGS, 0x0801);
  poke16(kPart + PART_FLAG_FRAMES, 0);
  // The trigger is raised once, before the loop. Frame 1 finds the latch empty, requests the sound
  // and sets the latch; frames 2 to 33 find it set and just count. Frame 33 clears trigger and
  // latch.
  for (int f = 1; f <= 34; ++f) {
    go(kHandler);
    if (f <= 33) {
      // The clear in frame 33 leaves the count at 33. Frame 34 zeroes it, because it is the first
      // to find the trigger low.
      EXPECT_EQ(hold(), u16(f)) << "frame " << f;
    } else {
      EXPECT_EQ(hold(), 0u) << "frame " << f;
    }
    EXPECT_EQ(latch(), f < 33 ? 0x0800u : 0u) << "frame " << f;
    EXPECT_EQ(trigger(), f < 33) << "frame " << f;
  }
  EXPECT_EQ(peek16(kRoot + OBJ_DRAW_FLAGS), 0x0001u);  // the other bits kept
  ASSERT_EQ(count(prog::kSoundRequest), 1);
  EXPECT_EQ(calls_of(prog::kSoundCodePick)[0].a[0], 194u);
  const auto r = calls_of(prog::kSoundRequest)[0];
  EXPECT_EQ(r.a[0], 0xFFFFFFF0u);
  EXPECT_EQ(r.a[2], 0u);
  EXPECT_EQ(r.a[3], 0x0321u);
  EXPECT_EQ(point, (std::vector<s32>{1100, 2200, 3300 + 0x9600}));
  // The rise of 0x9600 goes into the copy on the stack; the part's own third coordinate stays
  // 3300.
  EXPECT_EQ(words(kPart + PART_POS), (std::vector<s32>{1100, 2200, 3300}));
}

// With the trigger up again before any frame saw it low, the count is still 33 but the latch is
// empty. The sound is requested anew, the count reaches 34, and the trigger is cleared in that
// same frame instead of being held for 33.
TEST_F(TriggerSoundPartsTest, TriggerRaisedAgainRightAfterTheClear) {
  poke16(kRoot + OBJ_DRAW_FLAGS, 0x0800);
  poke16(kPart + PART_FLAG_FRAMES, 33);
  poke16(kPart + PART_FLAG_SEEN, 0);
  go(kHandler);
  EXPECT_EQ(count(prog::kSoundRequest), 1);
  EXPECT_EQ(hold(), 34u);
  EXPECT_FALSE(trigger());
  EXPECT_EQ(latch(), 0u);
}

// The hold count is counted up as a halfword and read signed: 32 holds, 33
// clears; 256 (a count kept in a byte would wrap to 0) clears; 0x8000 reads
// negative and holds, and 0xFFFF + 1 wraps to 0 and holds.
TEST_F(TriggerSoundPartsTest, HoldCountIsASignedHalfword) {
  struct Case {
    u16 before, after;
    bool cleared;
  } cases[] = {{31, 32, false}, {32, 33, true}, {255, 256, true}, {0x7FFF, 0x8000, false}, {0xFFFF, 0, false}};
  for (const Case& c : cases) {
    SetUp();
    poke16(kRoot + OBJ_DRAW_FLAGS, 0x0801);
    poke16(kPart + PART_FLAG_FRAMES, c.before);
    // The latch counts as set when it equals the trigger bit's own value, 0x0800, not merely when
    // it is nonzero.
    poke16(kPart + PART_FLAG_SEEN, 0x0800);  // seen before: no new request
    go(kHandler);
    EXPECT_EQ(hold(), c.after) << c.before;
    EXPECT_EQ(latch(), c.cleared ? 0u : 0x0800u) << c.before;
    EXPECT_EQ(peek16(kRoot + OBJ_DRAW_FLAGS), c.cleared ? 0x0001u : 0x0801u) << c.before;
    EXPECT_EQ(count(prog::kSoundRequest), 0) << c.before;
    TearDown();
  }
}

TEST_F(TriggerSoundPartsTest, SoundGates) {
  struct Case {
    u32 local, flags0, flags1;
    u16 gate;
    bool requested;
  } cases[] = {
      {0, 0x01000000u, 0, 1, true},
      {0, 0x00FFFFFFu, 0x01000000u, 1, false},  // this cabinet's record decides
      {1, 0, 0x01000000u, 1, true},
      {0, 0x01000000u, 0, 0, false},
  };
  for (const Case& c : cases) {
    SetUp();
    // Selects the player record whose flag is tested: 0 reads kPlayer0, 1 reads kPlayer1.
    poke32(0x802CEE28u, c.local);
    poke32(kPlayer0 + 880, c.flags0);
    poke32(kPlayer1 + 880, c.flags1);
    poke16(kSounds + 4, c.gate);
    // The neighbouring halfword is nonzero in all cases, so a gate read from offset 2 instead of 4
    // would let the last case through.
    poke16(kSounds + 2, 1);
    poke16(kRoot + OBJ_DRAW_FLAGS, 0x0800);
    go(kHandler);
    EXPECT_EQ(count(prog::kSoundRequest), c.requested ? 1 : 0) << c.local << " " << c.gate;
    // A closed gate drops the request but not the hold: count and latch advance as usual, so the
    // sound is not made up for if the gate opens during the hold.
    EXPECT_EQ(hold(), 1u);
    EXPECT_EQ(latch(), 0x0800u);
    TearDown();
  }
}

TEST_F(TriggerSoundPartsTest, CallbackOncePerRequest) {
  struct Case {
    u32 callback;
    u16 request;
    bool called;
    // Bit 0 is the request, and 0x00F0 shows the other bits are kept. It is cleared even when no
    // callback is set, so a request does not wait for one.
    u16 after;
  } cases[] = {{kCallback, 0x00F1, true, 0x00F0}, {0, 0x00F1, false, 0x00F0}, {kCallback, 0x00F0, false, 0x00F0}};
  for (const Case& c : cases) {
    SetUp();
    poke32(kPart + PART_ROUTINE, c.callback);
    poke16(kPart + PART_REQUESTS, c.request);
    u32 seen_request = 0xFFFF;
    stub(kCallback, [&](u32) {
      // Reads the record from inside the callback, proving the bit is cleared before the call; a
      // request the callback makes itself would then survive.
      seen_request = g::rd16(g::r(g::A0) + PART_REQUESTS);
      g::wr16(kRoot + OBJ_DRAW_FLAGS, 0x0800);  // seen by this frame's trigger step
    });
    go(kHandler);
    ASSERT_EQ(count(kCallback), c.called ? 1 : 0);
    if (c.called) {
      EXPECT_EQ(calls_of(kCallback)[0].a[0], kPart);
      EXPECT_EQ(seen_request, 0x00F0u);
      // The trigger was raised inside the callback, so a sound request as the last call proves the
      // trigger step runs after it in the same frame.
      EXPECT_EQ(called_addrs().back(), prog::kSoundRequest);
    }
    EXPECT_EQ(peek16(kPart + PART_REQUESTS), c.after);
    TearDown();
  }
}

// In root state 0 the handler leaves right after the pose reset. The callback request stays
// pending and the raised trigger is neither counted nor sounded.
TEST_F(TriggerSoundPartsTest, ResetStateAndUndrawnModel) {
  poke16(kRoot + OBJ_FRAME_STATE, 0);
  poke32(kPart + PART_ROUTINE, kCallback);
  poke16(kPart + PART_REQUESTS, 1);
  poke16(kRoot + OBJ_DRAW_FLAGS, 0x0800);
  go(kHandler);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(peek16(kPart + PART_REQUESTS), 1u);
  EXPECT_EQ(hold(), 0u);
  EXPECT_EQ(words(kPart + PART_POS), (std::vector<s32>{0, 0, 0}));
  EXPECT_EQ(matrix_at(kPart + PART_MATRIX), kIdentity);

  // Below the draw limit just the draw is left out; callback and sound still run. The model is
  // compared signed, so -1 counts as below the limit, not as 65535.
  for (s16 model : {s16(127), s16(-1)}) {
    SetUp();
    poke16(kPart + PART_MODEL, u16(model));
    poke32(kPart + PART_ROUTINE, kCallback);
    poke16(kPart + PART_REQUESTS, 1);
    poke16(kRoot + OBJ_DRAW_FLAGS, 0x0800);
    go(kHandler);
    EXPECT_EQ(count(prog::kModelPacket), 0);
    EXPECT_EQ(count(kCallback), 1);
    EXPECT_EQ(count(prog::kSoundRequest), 1);
    TearDown();
  }
}

}  // namespace
