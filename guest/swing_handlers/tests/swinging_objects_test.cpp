// Swinging objects: the track-started swing with its shared trigger and
// angle byte, the event-bit handlers with their parameters, and the
// trigger routines.
#include "guest/player_record.h"
#include "guest/swing_handlers/swing_handlers.h"
#include "guest/testing/routine_test.h"

using namespace swing_handlers;

namespace {

constexpr u32 kTrackSwing = 0x800D327Cu;
constexpr u32 kSoundSetAt = 0x80210000u;
const u32 kRec = object_pool::record(3);
const u32 kP0 = player_record::record(0), kP1 = player_record::record(1);

class SwingingObjectsTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub_ret(prog::kSoundCodePick, 0x0001FF80u);  // requested as the signed halfword 0xFF80
    stub(prog::kSoundRequest);
    // The swing routine moves the angle so that its effect on the shared byte shows.
    stub(kSwingObject,
         [](u32) { g::wr16(g::r(g::A2) + OBJ_LOCAL_ANGLE_Y, u16(g::rd16(g::r(g::A2) + OBJ_LOCAL_ANGLE_Y) + 0x1234)); });
    poke32(prog::kSoundSet, kSoundSetAt);
    poke16(kSoundSetAt + 4, 1);
  }
  bool call(u32 routine) {
    g::r(g::A0, kRec);
    return run(routine);
  }
  std::vector<u32> called_since(size_t from) {
    const auto all = called_addrs();
    return std::vector<u32>(all.begin() + long(from), all.end());
  }
  void expect_sound(size_t from = 0) {
    EXPECT_EQ(called_since(from), (std::vector<u32>{prog::kSoundCodePick, prog::kSoundRequest, kSwingObject}));
    EXPECT_EQ(calls_of(prog::kSoundCodePick).back().a[0], 0x4Au);
    const auto r = calls_of(prog::kSoundRequest).back();
    EXPECT_EQ(r.a[0], 0xFFFFFF80u);
    EXPECT_EQ(r.a[1], kRec + OBJ_WORLD_POS);
    EXPECT_EQ(r.a[2], 0u);
    EXPECT_EQ(r.a[3], 0u);
  }
};

}  // namespace

TEST_F(SwingingObjectsTest, TrackSwingTrigger) {
  struct Case {
    u32 flags0, flags1;
    s16 frame0, frame1;
    u32 block;
    bool fires;
  } cases[] = {
      {1, 0, 14, 0, 0, false},           {1, 0, 15, 0, 0, true},   {0, 1, 15, 20, 0, true},
      {1, 0, -1, 0, 0, false},           {0, 1, 0, 15, 0, true},   {1, 1, 15, 15, 0x20000000u, false},
      {0, 1, 0, 15, 0x20000000u, false}, {0, 0, 20, 20, 0, false},
  };
  for (const auto& c : cases) {
    for (bool block1 : {false, true}) {
      SetUp();
      poke32(kGameState, 0x00F00000u);
      poke16(kRec + 14, 0x1357);  // not a first call; the idle frame stores the base angle over it
      poke16(kRec + 16, 0x2222);  // left by an earlier swing: the idle frame clears it
      poke32(kP0 + 92, c.flags0);
      poke32(kP1 + 92, c.flags1);
      poke16(kP0 + 104, u16(c.frame0));
      poke16(kP1 + 104, u16(c.frame1));
      poke32((block1 ? kP1 : kP0) + 880, c.block);
      ASSERT_TRUE(call(kTrackSwing));
      EXPECT_EQ(peek16(kRec + OBJ_FRAME_STATE), c.fires ? 2u : 0u) << c.frame0 << " " << c.frame1;
      EXPECT_EQ(peek16(kRec + 14), 0xE7AFu);
      EXPECT_EQ(peek16(kRec + 16), 0u);
      EXPECT_EQ(peek16(kRec + 18), 0x100u);
      EXPECT_EQ(peek16(kRec + 20), 8u);
      // Idle values, then the swing moved the angle; its high byte is shared.
      EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLE_Y), 0x5234u);
      EXPECT_EQ(peek32(kGameState), (c.fires ? 0x52F80000u : 0x52F00000u));
      if (c.fires) {
        expect_sound();
      } else {
        EXPECT_EQ(called_addrs(), (std::vector<u32>{kSwingObject}));
      }
      EXPECT_EQ(calls_of(kSwingObject)[0].a[0], 0xFFFFFFFFu);
      EXPECT_EQ(calls_of(kSwingObject)[0].a[1], 0u);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

TEST_F(SwingingObjectsTest, TrackSwingSharedStateAndFirstCall) {
  // Triggered by another record: state 2, high byte of the angle from the word.
  poke32(kGameState, 0x77080000u);
  poke16(kRec + 14, 0xE7AF);
  poke16(kRec + OBJ_LOCAL_ANGLE_Y, 0x1199);
  ASSERT_TRUE(call(kTrackSwing));
  EXPECT_EQ(peek16(kRec + OBJ_FRAME_STATE), 2u);
  EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLE_Y), 0x89CDu);  // 0x7799 moved by the swing
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kSwingObject}));
  EXPECT_EQ(peek32(kGameState), 0x89080000u);
  // Already swinging: nothing but the swing.
  SetUp();
  poke32(kGameState, 0x00080000u);
  poke16(kRec + 14, 0xE7AF);
  poke16(kRec + OBJ_FRAME_STATE, 3);
  poke16(kRec + OBJ_LOCAL_ANGLE_Y, 0x0100);
  ASSERT_TRUE(call(kTrackSwing));
  EXPECT_EQ(peek16(kRec + OBJ_FRAME_STATE), 3u);
  EXPECT_EQ(peek32(kGameState), 0x13080000u);
  // First call with the bit left by an earlier record: cleared, stays idle.
  SetUp();
  poke32(kGameState, 0x00080000u);
  ASSERT_TRUE(call(kTrackSwing));
  EXPECT_EQ(peek16(kRec + OBJ_FRAME_STATE), 0u);
  EXPECT_EQ(peek32(kGameState), 0x52000000u);
  // Sound set switched off: the trigger fires silently.
  SetUp();
  poke16(kSoundSetAt + 4, 0);
  poke16(kRec + 14, 0xE7AF);
  poke32(kP0 + 92, 1);
  poke16(kP0 + 104, 15);
  ASSERT_TRUE(call(kTrackSwing));
  EXPECT_EQ(peek16(kRec + OBJ_FRAME_STATE), 2u);
  EXPECT_EQ(peek32(kGameState), 0x52080000u);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kSwingObject}));
}

TEST_F(SwingingObjectsTest, TriggerRoutinesSetOnlyTheirBit) {
  const std::pair<u32, u32> triggers[] = {
      {0x800D4824u, 0x40000u}, {0x800D4C98u, 0x20000u}, {0x800D4CB4u, 0x10000u}, {0x800D4CD0u, 0x8000u}};
  for (auto [routine, bit] : triggers) {
    for (u32 before : {0u, 0xFFFFFFFFu & ~bit, 0xFFFFFFFFu}) {
      poke32(kGameState, before);
      ASSERT_TRUE(run(routine));
      EXPECT_EQ(peek32(kGameState), before | bit);
    }
  }
}

TEST_F(SwingingObjectsTest, EventSwingHandlers) {
  struct Case {
    u32 routine, bit;
    s32 start;  // -1: not written
    u16 target, speed, frames;
    u32 direction;
  } cases[] = {
      {0x800D4840u, 0x40000u, -1, 0xAAAB, 0x180, 8, 0xFFFFFFFFu},
      {0x800D491Cu, 0x40000u, -1, 0x5555, 0x180, 8, 1},
      {0x800D49F8u, 0x20000u, 0, 0xAAAB, 0x280, 0x58, 0xFFFFFFFFu},
      {0x800D4AD8u, 0x10000u, 0x8000, 0xD555, 0x280, 0x58, 1},
      {0x800D4BBCu, 0x8000u, 0, 0xAAAB, 0x180, 8, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    // First call: the bit set before it is cleared; the record waits.
    SetUp();
    stub(kSwingObject);
    poke32(kGameState, 0xFFFFFFFFu);
    poke16(kRec + OBJ_LOCAL_ANGLE_Y, 0x1111);
    poke16(kRec + REC_WORK + 2, 0x2222);
    ASSERT_TRUE(call(c.routine));
    EXPECT_EQ(peek32(kGameState), ~c.bit);
    EXPECT_EQ(peek16(kRec + OBJ_FRAME_STATE), 0u);
    EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLE_Y), c.start < 0 ? 0x1111u : u32(c.start));
    EXPECT_EQ(peek16(kRec + SWINGER_FIRST_RUN), c.target);
    EXPECT_EQ(peek16(kRec + REC_WORK + 2), 0u);
    EXPECT_EQ(peek16(kRec + REC_WORK + 4), c.speed);
    EXPECT_EQ(peek16(kRec + REC_WORK + 6), c.frames);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kSwingObject}));
    const auto s = calls_of(kSwingObject)[0];
    EXPECT_EQ(s.a[0], c.direction);
    EXPECT_EQ(s.a[1], 0u);
    EXPECT_EQ(s.a[2], kRec);
    // The bit set while waiting: state 2, the sound, and the swing in the same call.
    poke32(kGameState, c.bit);
    size_t from = calls().size();
    ASSERT_TRUE(call(c.routine));
    EXPECT_EQ(peek16(kRec + OBJ_FRAME_STATE), 2u);
    expect_sound(from);
    EXPECT_EQ(peek32(kGameState), c.bit);
    // Swinging: only the swing; the parameters are left alone.
    poke16(kRec + REC_WORK + 4, 0x3333);
    from = calls().size();
    ASSERT_TRUE(call(c.routine));
    EXPECT_EQ(called_since(from), (std::vector<u32>{kSwingObject}));
    EXPECT_EQ(peek16(kRec + REC_WORK + 4), 0x3333u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
  // Already swinging on the first call: the mark and the bit only.
  SetUp();
  stub(kSwingObject);
  poke32(kGameState, 0x40000u);
  poke16(kRec + OBJ_FRAME_STATE, 3);
  poke16(kRec + REC_WORK + 4, 0x3333);
  ASSERT_TRUE(call(0x800D4840u));
  EXPECT_EQ(peek16(kRec + SWINGER_FIRST_RUN), 1u);
  EXPECT_EQ(peek32(kGameState), 0u);
  EXPECT_EQ(peek16(kRec + REC_WORK + 4), 0x3333u);
  // Sound set off: the swing starts silently.
  SetUp();
  stub(kSwingObject);
  poke16(kSoundSetAt + 4, 0);
  poke16(kRec + SWINGER_FIRST_RUN, 1);
  poke32(kGameState, 0x8000u);
  ASSERT_TRUE(call(0x800D4BBCu));
  EXPECT_EQ(peek16(kRec + OBJ_FRAME_STATE), 2u);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kSwingObject}));
}
