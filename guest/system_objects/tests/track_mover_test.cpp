// The track mover: the motion step's states and arithmetic (truncating
// divisions, 32-bit products), the handler's update, end and pause rules,
// the published position, the view callbacks and sounds; the set-up; and the
// link-smoothed object's averaging.
#include <gtest/gtest.h>

#include "guest/system_objects/tests/objects_test.h"

using namespace system_objects;

namespace {

// Runs the mover's motion step, handler and set-up against one record in emulated memory, and the
// averaging handler against another. Control passes from the set-up, which puts the state to 0, to
// the handler, and from there, for a mover that is not linked, to the motion step. The handler
// then turns the state and change bit left by the step into view callbacks and sounds. The step is
// tested alone, and the handler both with the real step and with a stub that forces a state.
// Results are read from the recorded calls, the record's fields and the published position word.
constexpr u32 kSet = 0x80500000u;  // the sound set the pointer word names
constexpr u32 kVariant = 0x8123;   // the voice variant: negative as a halfword

class TrackMoverTest : public ObjectsTest {
 protected:
  const u32 r = rec(5);
  const u32 b = r + REC_BLOCK;
  std::vector<std::vector<u32>> vectors;  // the position record at each sound request

  void SetUp() override {
    ObjectsTest::SetUp();
    vectors.clear();
    // The pattern also covers 16 bytes on either side of the record, and fields not poked below
    // keep it.
    fill(r - 16, kRecordSize + 32, 0xCC);
    poke32(r + REC_HANDLER, kMoverHandler);
    poke16(r + REC_FLAGS, 0x0001);
    poke32(b, 0);
    poke32(r + REC_DESCRIPTOR, 0);
    poke16(r + OBJ_SKIP_UPDATE, 0);
    poke8(r + MOVER_START, 0);
    poke16(r + MOVER_STATE, 0);
    poke16(r + MOVER_COUNTER, 0);
    poke32(r + MOVER_POSITION, 0);
    poke32(r + MOVER_TARGET, 0);
    poke32(r + MOVER_SPEED, 0);
    poke16(kPause, 0);
    poke32(kFrameCounter, 0);
    poke32(kCameraOrigin, 0x11111111u);
    poke32(kCameraOrigin + 4, 0xFFFFFF22u);
    poke32(kCameraOrigin + 8, 0x00000333u);
    poke32(kSoundSet, kSet);
    // This halfword of the sound set switches the mover's sounds. At 0 a test gets no sound calls
    // unless it turns them on itself.
    poke16(kSet + 4, 0);
    poke32(kMoverPosition, 0xDEADBEEFu);
    keep(kObjectUpdate);
    keep(kRegisterCallback);
    // The picked variant goes back in V0. The handler passes it on as a signed halfword, so 0x8123
    // reaches the request as 0xFFFF8123.
    keep(kSoundCodePick, false, [](u32) { g::r(g::V0, kVariant); });
    // The position record lies in the handler's own stack frame, so its three words are copied
    // during the call; after the return that memory no longer belongs to it.
    keep(kSoundRequest, false, [this](u32) {
      const u32 a1 = g::r(g::A1);
      vectors.push_back({peek32(a1), peek32(a1 + 4), peek32(a1 + 8)});
    });
    keep(kLinkAge);
  }
  // Sets the motion fields except the start byte, which SetUp leaves at 0; a test that wants the
  // mover to leave state 0 pokes that byte itself.
  void mover(u32 state, u32 counter, s32 position, s32 target, s32 speed) {
    poke16(r + MOVER_STATE, u16(state));
    poke16(r + MOVER_COUNTER, u16(counter));
    poke32(r + MOVER_POSITION, u32(position));
    poke32(r + MOVER_TARGET, u32(target));
    poke32(r + MOVER_SPEED, u32(speed));
  }
  s32 position() { return s32(peek32(r + MOVER_POSITION)); }
  u32 state() { return peek16(r + MOVER_STATE); }
  // The step takes the address of the flag word, unlike the handler and the set-up, which take the
  // record.
  bool step() { return run_with(kMotionStep, b); }
};

TEST_F(TrackMoverTest, MotionStepMovesThroughItsStates) {
  // The ramp adds speed * counter / 120, then raises the counter: 240 * 60 / 120 = 120 takes 100
  // to 220. The product wraps first: 0x02000000 * 100 becomes -939524096, and a 120th of it is
  // -7829367. The cruise adds the speed and ends once the distance left is down to 15 steps, here
  // 1500 at speed 100. The ease-in works out a new speed and moves by it in the same step, 1000 +
  // 106 = 1106, and is cut off at the target.
  struct Case {
    const char* what;
    bool paused;
    u32 state, start, counter;
    s32 pos, target, speed;
    u32 want_state, want_counter;
    s32 want_pos, want_speed;
    bool changed;
    u32 want_start;
  } cases[] = {
      {"paused", true, 1, 0, 5, 100, 3000, 240, 1, 5, 100, 240, false, 0},
      {"waiting, not hit", false, 0, 0, 7, 100, 3000, 240, 0, 7, 100, 240, false, 0},
      {"waiting, hit", false, 0, 3, 7, 100, 3000, 240, 1, 0, 100, 240, true, 3},
      {"ramp first frame", false, 1, 0, 0, 100, 3000, 240, 1, 1, 100, 240, false, 0},
      {"ramp half way", false, 1, 0, 60, 100, 3000, 240, 1, 61, 220, 240, false, 0},
      {"ramp truncates toward zero", false, 1, 0, 1, 100, 3000, -7, 1, 2, 100, -7, false, 0},
      {"ramp 32-bit product", false, 1, 0, 100, 0, 3000, 0x02000000, 1, 101, -7829367, 0x02000000, false, 0},
      {"ramp frame 120", false, 1, 0, 119, 100, 3000, 240, 1, 120, 338, 240, false, 0},
      {"ramp ends after 121", false, 1, 0, 120, 100, 3000, 240, 2, 121, 340, 240, true, 0},
      {"cruise", false, 2, 0, 121, 1000, 3000, 100, 2, 121, 1100, 100, false, 0},
      {"cruise reaches 15 frames out", false, 2, 0, 121, 1400, 3000, 100, 3, 0, 1500, 100, true, 0},
      {"ease-in", false, 3, 0, 0, 1000, 3000, 100, 3, 0, 1106, 106, false, 0},
      {"ease-in small speed kept", false, 3, 0, 0, 2990, 3000, 2, 3, 0, 2992, 2, false, 0},
      {"ease-in quotients truncate", false, 3, 0, 0, 2900, 3000, -5, 3, 0, 2897, -3, false, 0},
      {"ease-in lands on the target", false, 3, 1, 0, 2999, 3000, 2, 4, 0, 3000, 2, true, 2},
      {"arrived holds the target", false, 4, 1, 9, 5, 3000, 7, 4, 9, 3000, 7, false, 1},
      {"any later state holds it", false, 9, 1, 9, -5, 77, 7, 9, 9, 77, 7, false, 1},
  };
  // State 0 waits for a nonzero start byte. From state 4 on, each step writes the target into the
  // position whatever it held, so 5 becomes 3000. The change bit is set just on the step that
  // enters another state.
  for (const auto& c : cases) {
    SetUp();
    poke16(kPause, c.paused ? 1 : 0);
    // Two other flag bits are set beforehand to show that the step adds its change bit and
    // disturbs nothing else in the word.
    poke32(b, 0x80010000u);
    poke8(r + MOVER_START, u8(c.start));
    mover(c.state, c.counter, c.pos, c.target, c.speed);
    ASSERT_TRUE(step()) << c.what;
    EXPECT_EQ(state(), c.want_state) << c.what;
    EXPECT_EQ(peek16(r + MOVER_COUNTER), c.want_counter) << c.what;
    EXPECT_EQ(position(), c.want_pos) << c.what;
    EXPECT_EQ(s32(peek32(r + MOVER_SPEED)), c.want_speed) << c.what;
    EXPECT_EQ(s32(peek32(r + MOVER_TARGET)), c.target) << c.what;
    EXPECT_EQ(peek32(b), 0x80010000u | (c.changed ? u32(MOVER_CHANGED) : 0u)) << c.what;
    EXPECT_EQ(peek8(r + MOVER_START), c.want_start) << c.what;
    // The start field is one byte wide; a halfword store there would overwrite this neighbour.
    EXPECT_EQ(peek8(r + MOVER_START + 1), 0xCC) << c.what;
    EXPECT_EQ(peek32(r + REC_HANDLER), kMoverHandler) << c.what;
    EXPECT_TRUE(made.empty()) << c.what;
    TearDown();
  }
}

TEST_F(TrackMoverTest, RampLastsExactly121StepsAndEaseInLands) {
  mover(1, 0, 0, 1000000, 600);
  s32 want = 0;
  // t equals the counter before the step, so it runs from 0 to 120: the first step adds nothing,
  // the last the full 600. The sum is 5 * (0 + 1 + ... + 120) = 5 * 7260 = 36300.
  for (s32 t = 0; t <= 120; ++t) {
    EXPECT_EQ(state(), 1u) << t;
    ASSERT_TRUE(step());
    want += 600 * t / 120;
  }
  EXPECT_EQ(state(), 2u);
  EXPECT_EQ(position(), want);  // 36300: the last ramp frame moves at the full speed

  // An ease-in at speed 1 still gets there, and stays.
  poke32(b, 0);
  mover(3, 0, 0, 1000, 1);
  // The bound makes a mover that never arrives fail the state check below instead of looping
  // forever.
  for (int i = 0; i < 5000 && state() == 3; ++i) ASSERT_TRUE(step());
  EXPECT_EQ(state(), 4u);
  EXPECT_EQ(position(), 1000);
  // Landing stores 2 rather than adding one: the byte was 0 here and 1 in the table's landing row,
  // and both end at 2.
  EXPECT_EQ(peek8(r + MOVER_START), 2u);
  ASSERT_TRUE(step());
  EXPECT_EQ(position(), 1000);
}

TEST_F(TrackMoverTest, HandlerUpdatesPublishesAndEnds) {
  // An unpaused frame clears bit 16 and the skip flag, and calls the update only with a nonzero
  // key and no skip flag. The end is handled after the update: the target is published instead of
  // the position, the record is released, and bit 1 stays set because the handler stops before
  // clearing it. A paused frame keeps bit 16, the skip flag and the end bit, yet still publishes
  // the position and clears bit 1.
  struct Case {
    const char* what;
    bool paused;
    u32 flags;  // object flag word before
    u32 key, skip;
    bool update_called;
    u32 want_flags, want_skip;
    u32 want_position;
    bool released;
  } cases[] = {
      {"plain frame", false, 0x00010002u, 5, 0, true, 0x00000000u, 0, 0x00345678u, false},
      {"skip flag", false, 0x00010000u, 5, 9, false, 0x00000000u, 0, 0x00345678u, false},
      {"no key", false, 0x00010000u, 0, 0, false, 0x00000000u, 0, 0x00345678u, false},
      {"ended", false, 0x08010002u, 5, 0, true, 0x08000002u, 0, 0x00ABCDEFu, true},
      {"paused", true, 0x00010002u, 5, 9, false, 0x00010000u, 9, 0x00345678u, false},
      {"paused and ended", true, 0x08010000u, 5, 9, false, 0x08010000u, 9, 0x00345678u, false},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPause, c.paused ? 1 : 0);
    poke32(b, c.flags);
    poke32(r + REC_DESCRIPTOR, c.key);
    poke16(r + OBJ_SKIP_UPDATE, u16(c.skip));
    // Both values have bits above the low 24, so the published word shows the mask: 0x12345678
    // becomes 0x00345678, and the target 0xFFABCDEF becomes 0x00ABCDEF.
    mover(0, 0, 0x12345678, s32(0xFFABCDEFu), 0);
    ASSERT_TRUE(run_with(kMoverHandler, r)) << c.what;
    std::vector<obj_call> want;
    if (c.update_called) want.push_back(call_of(kObjectUpdate, b));
    EXPECT_EQ(made, want) << c.what;
    EXPECT_EQ(peek32(b), c.want_flags) << c.what;
    EXPECT_EQ(peek16(r + OBJ_SKIP_UPDATE), c.want_skip) << c.what;
    EXPECT_EQ(peek32(kMoverPosition), c.want_position) << c.what;
    EXPECT_EQ(peek16(r + REC_FLAGS), c.released ? 0x8001u : 0x0001u) << c.what;
    // The mask applies to the published word alone; the record keeps its upper byte.
    EXPECT_EQ(peek32(r + MOVER_POSITION), 0x12345678u) << c.what;  // speed 0
    EXPECT_EQ(g::r(g::SP), kStackTop) << c.what;
    TearDown();
  }
}

TEST_F(TrackMoverTest, LinkedMoverPublishesTheExtrapolatedPosition) {
  // The published word is (position & 0xFFFFFF) + frames * speed. In the first row 0x10 + 3 * 100
  // = 316, which is 0x13C; in the last 0x100 - 0x400 = -0x300, which is 0xFFFFFD00.
  struct Case {
    u32 position, frames;
    s32 speed;
    u32 want;
  } cases[] = {
      {0xFF000010u, 3, 100, 0x0000013Cu},     // the position masked, then 3 frames ahead
      {0xFF000010u, 0, 100, 0x00000010u},     // no link frames: the masked position alone
      {0x00FFFFFFu, 2, 0x100, 0x010001FFu},   // the sum is not masked again
      {0x00000100u, 2, -0x200, 0xFFFFFD00u},  // nor a negative one
  };
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kLinkAge, c.frames);
    // The motion step is recorded here so that a call to it would show up in the list checked
    // below.
    keep(kMotionStep);
    // State 2 registers a callback whenever the frame counter is a multiple of 32, and 0 is one; 1
    // keeps that call out of the list.
    poke32(kFrameCounter, 1);
    poke32(b, OBJF_LINK_FED);
    poke16(r + MOVER_STATE, 2);
    poke32(r + MOVER_POSITION, c.position);
    poke32(r + MOVER_SPEED, u32(c.speed));
    ASSERT_TRUE(run_with(kMoverHandler, r));
    EXPECT_EQ(peek32(kMoverPosition), c.want) << std::hex << c.position;
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kLinkAge})) << "the motion step never runs";
    EXPECT_EQ(peek32(r + MOVER_POSITION), c.position);
    TearDown();
  }
}

TEST_F(TrackMoverTest, CallbacksAndSoundsFollowTheState) {
  // The handler's frame is 40 bytes with the record 16 bytes in. If that layout changes, this
  // address has to change with it.
  const u32 vec = kStackTop - 40 + 16;  // the handler's position record
  const obj_call jolt30 = call_of(kRegisterCallback, kWaveShake, 30);
  const obj_call jolt20 = call_of(kRegisterCallback, kWaveShake, 20);
  const obj_call sway = call_of(kRegisterCallback, kSixStepShake, 60);
  // One sound is two calls, in this order, because the request needs the variant that the pick
  // returns.
  const auto sound = [vec](u32 code) {
    return std::vector<obj_call>{call_of(kSoundCodePick, code), call_of(kSoundRequest, 0xFFFF8123u, vec, 0, 0)};
  };
  const auto cat = [](std::vector<obj_call> a, const std::vector<obj_call>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // On a frame with the change bit only states 1 and 4 act: one jolt each, with a sound on
  // arrival. Entering the cruise at frame 0 therefore registers no sway, though 0 is a multiple of
  // 32. Without the bit, states 1 to 3 request their sound on each frame if the switch is on, and
  // state 2 adds the sway when the frame is a multiple of 32: 0x40 and 0x60 are, 0x50 is not. The
  // switch silences sounds, not callbacks.
  struct Case {
    const char* what;
    u32 state;
    bool changed, switch_on;
    u32 frame;
    std::vector<obj_call> want;
  } cases[] = {
      {"move starts", 1, true, true, 0, {jolt30}},
      {"arrives", 4, true, true, 0, cat({jolt20}, sound(0xFB))},
      {"arrives quietly", 4, true, false, 0, {jolt20}},
      {"enters the cruise", 2, true, true, 0, {}},
      {"enters the ease-in", 3, true, true, 0, {}},
      {"ramp", 1, false, true, 0x40, sound(0xFA)},
      {"ramp quietly", 1, false, false, 0x40, {}},
      {"cruise on a 32nd frame", 2, false, true, 0x40, cat({sway}, sound(0x112))},
      {"cruise quietly on a 32nd frame", 2, false, false, 0x60, {sway}},
      {"cruise between", 2, false, true, 0x41, sound(0x112)},
      {"cruise on a 16th frame, not a 32nd", 2, false, true, 0x50, sound(0x112)},
      {"ease-in", 3, false, true, 0x40, sound(0x112)},
      {"arrived", 4, false, true, 0x40, {}},
      {"waiting", 0, false, true, 0x40, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kFrameCounter, c.frame);
    poke16(kSet + 4, c.switch_on ? 0x0100 : 0);
    // The step makes the case's state (and its change bit).
    stub(kMotionStep, [this, &c](u32) {
      poke16(r + MOVER_STATE, u16(c.state));
      if (c.changed) poke32(b, peek32(b) | MOVER_CHANGED);
    });
    // An unrelated flag bit is set so that the last check shows the handler clearing the change
    // bit and nothing else.
    poke32(b, 0x00400000u);
    ASSERT_TRUE(run_with(kMoverHandler, r)) << c.what;
    // The voice pick takes the code alone and the registration the routine
    // and its frames: their other argument registers hold what was left.
    for (auto& m : made) {
      if (m.addr == kSoundCodePick) m.a1 = 0;
      if (m.addr == kSoundCodePick || m.addr == kRegisterCallback) m.a2 = m.a3 = 0;
    }
    EXPECT_EQ(made, c.want) << c.what;
    // For quiet rows this loop has nothing to check; the number of requests is already fixed by
    // the comparison of made.
    for (const auto& v : vectors) EXPECT_EQ(v, (std::vector<u32>{0x11111111u, 0xFFFFFF22u, 0x00000333u})) << c.what;
    EXPECT_EQ(peek32(b), 0x00400000u) << c.what << ": bit 1 cleared";
    TearDown();
  }
}

TEST_F(TrackMoverTest, PausedMoverStillPublishesAndCues) {
  poke16(kPause, 1);
  poke16(kSet + 4, 1);
  poke32(b, 0x00010000u);
  // With a key present and no skip flag, the pause is what keeps the object update out of the call
  // list.
  poke32(r + REC_DESCRIPTOR, 1);
  mover(2, 121, 500, 100000, 50);
  ASSERT_TRUE(run_with(kMoverHandler, r));
  EXPECT_EQ(position(), 500);  // the step does not advance while paused
  EXPECT_EQ(peek32(kMoverPosition), 500u);
  // The frame counter is 0, a multiple of 32, so the sway is registered ahead of the cruise sound
  // even under pause.
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kRegisterCallback, kSoundCodePick, kSoundRequest}));
  EXPECT_EQ(peek32(b), 0x00010000u);
}

TEST_F(TrackMoverTest, SetUpWaitsAndRunsTheHandlerOnce) {
  // These checks run at the moment of the call, so they show that the set-up stores state 0 and
  // the handler address before it calls the handler, not after.
  keep(kMoverHandler, false, [this](u32) {
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(peek32(r + REC_HANDLER), kMoverHandler);
  });
  // The handler word and the state start with other values so that the set-up's own writes are
  // visible; the fields checked below must survive it.
  poke32(r + REC_HANDLER, 0x12345678u);
  mover(3, 44, 10, 20, 30);
  poke8(r + MOVER_START, 5);
  ASSERT_TRUE(run_with(kMoverSetup, r));
  EXPECT_EQ(made, (std::vector<obj_call>{call_of(kMoverHandler, r)}));
  EXPECT_EQ(position(), 10);
  EXPECT_EQ(s32(peek32(r + MOVER_TARGET)), 20);
  EXPECT_EQ(s32(peek32(r + MOVER_SPEED)), 30);
  EXPECT_EQ(peek8(r + MOVER_START), 5u);
  EXPECT_EQ(peek16(r + MOVER_COUNTER), 44u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(TrackMoverTest, SetUpStartsAMoverThroughTheRealHandler) {
  poke8(r + MOVER_START, 1);
  // The old state 3 and counter 9 must not matter. The set-up resets the state to 0, and the step
  // inside the same call sees the start byte, enters state 1 and clears the counter, so the jolt
  // comes at once.
  mover(3, 9, 0, 1000, 10);
  ASSERT_TRUE(run_with(kMoverSetup, r));
  EXPECT_EQ(state(), 1u);
  EXPECT_EQ(peek16(r + MOVER_COUNTER), 0u);
  EXPECT_EQ(made, (std::vector<obj_call>{call_of(kRegisterCallback, kWaveShake, 30)}));
  EXPECT_EQ(peek32(b) & MOVER_CHANGED, 0u);
}

TEST_F(TrackMoverTest, LinkSmoothedObjectAveragesWithThePreviousFrame) {
  // Each coordinate becomes (current + previous) / 2, truncated toward zero: (0 - 7) / 2 = -3. The
  // sum wraps at 32 bits, so twice 0x7FFFFFFF is -2 and halves to -1. The average is stored as the
  // next previous value. Three zero words mean there is no previous position, and one nonzero word
  // is enough to average all three. An object that is not linked has its previous position zeroed.
  struct Case {
    const char* what;
    bool linked;
    u32 in_limit;
    s32 pos[3], prev[3];
    s32 want_pos[3], want_prev[3];
    bool asks_limit;
  } cases[] = {
      {"not linked", false, 1, {13, 0, 5}, {10, -7, 1}, {13, 0, 5}, {0, 0, 0}, false},
      {"over the limit", true, 0, {13, 0, 5}, {10, -7, 1}, {13, 0, 5}, {13, 0, 5}, true},
      {"first linked frame", true, 1, {13, -9, 5}, {0, 0, 0}, {13, -9, 5}, {13, -9, 5}, true},
      {"averaged", true, 1, {13, 0, 0x7FFFFFFF}, {10, -7, 0x7FFFFFFF}, {11, -3, -1}, {11, -3, -1}, true},
      {"one previous word set", true, 1, {4, 6, 8}, {0, 0, 2}, {2, 3, 5}, {2, 3, 5}, true},
      {"only x set", true, 1, {4, 6, 8}, {2, 0, 0}, {3, 3, 4}, {3, 3, 4}, true},
      {"only y set", true, 1, {4, 6, 8}, {0, 2, 0}, {2, 4, 4}, {2, 4, 4}, true},
  };
  const u32 o = rec(7);
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kAgeDropped, c.in_limit);
    // Checked inside the pose call: the word after the three stored coordinates must still hold
    // the fill pattern by then.
    keep(kAttachedPose, false, [this, o](u32) { EXPECT_EQ(peek32(o + SMOOTH_PREVIOUS + 12), 0xCCCCCCCCu); });
    fill(o + SMOOTH_PREVIOUS - 4, 20, 0xCC);
    // The unlinked value has every bit set except the top one, so only bit 31 can count as the
    // link flag.
    poke32(o + REC_BLOCK, c.linked ? 0x80000000u : 0x7FFFFFFFu);
    for (u32 j = 0; j < 3; ++j) {
      poke32(o + OBJ_LOCAL_POS + 4 * j, u32(c.pos[j]));
      poke32(o + SMOOTH_PREVIOUS + 4 * j, u32(c.prev[j]));
    }
    ASSERT_TRUE(run_with(kSmoothHandler, o)) << c.what;
    for (u32 j = 0; j < 3; ++j) {
      EXPECT_EQ(s32(peek32(o + OBJ_LOCAL_POS + 4 * j)), c.want_pos[j]) << c.what << j;
      EXPECT_EQ(s32(peek32(o + SMOOTH_PREVIOUS + 4 * j)), c.want_prev[j]) << c.what << j;
    }
    std::vector<u32> want_calls;
    if (c.asks_limit) want_calls.push_back(kAgeDropped);
    // The pose call is expected in every row and last, so it works with the position already
    // averaged.
    want_calls.push_back(kAttachedPose);
    EXPECT_EQ(called_addrs(), want_calls) << c.what;
    EXPECT_EQ(made.back().a0, o) << c.what;
    EXPECT_EQ(peek32(o + SMOOTH_PREVIOUS - 4), 0xCCCCCCCCu) << c.what;
    EXPECT_EQ(g::r(g::SP), kStackTop) << c.what;
    TearDown();
  }
}

}  // namespace
