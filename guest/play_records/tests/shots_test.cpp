// The local gun in a frame: shot modes, counting, sounds, the jump prompt,
// the automatic fire with its ray, and the later hit test with the miss event.
#include <gtest/gtest.h>

#include "guest/play_records/play_records.h"
#include "guest/testing/routine_test.h"
#include "guest/player_record.h"

using namespace play_records;

namespace {
using player_record::kRecords;
constexpr u32 kNode = 0x80480000u;

// Fixture for one frame of player 0: on the track, allowed to fire, five shots left and past the
// start of the track. The tests change single words from this state, and the routines called from
// the frame are stubs, so a run shows the frame's own decisions.
class ShotsTest : public GuestRoutineTest {
 protected:
  u32 aim_result = 0;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    aim_result = 0;
    // The stub reads aim_result when it is called, so a test may set the answer after SetUp. The
    // reset above keeps one row's answer out of the next.
    stub(kAimStep, [this](u32) { g::r(g::V0, aim_result); });
    for (u32 a : {kFlowAim, kPanelDraw, kFillTile, kVoiceCue, kTargetChoice, kAngleMatrix, kResolveShot, kQueueOutcome,
                  kLinkEventsStep})
      stub(a);
    poke32(kLocalIndex, 0);
    poke32(kRecords + PR_STATE, 1);
    poke32(kRecords + PR_FLAGS, kMayFireBit);
    poke32(kFlags1, 0);
    poke32(kRecords + PR_NODE, kNode);
    poke32(kNode + NODE_JUMP, 0x80490000u);
    poke16(kRecords + PR_SHOTS, 5);
    // Not 0, because a shot at track position 0 also forces the hint timer.
    poke16(kRecords + PR_TRACK_POS, 7);
    poke32(kGamePart, 1);
    poke32(kStagePoint, 1);
    poke32(kRecRatioBase, 40);
    // A counted shot takes this halfword to 0, which is 0xFFFF plus one in 16 bits.
    poke16(kLinkShots, 0xFFFF);
    poke32(kEmptyFrames, 50);
    poke32(kEmptyReset, 0x33);
    poke32(kEmptyGun, 4);
    poke32(kScreenMode, 0);
  }
  // The mode passed to each aim step, in call order; comparing the whole list also checks that the
  // step ran once.
  std::vector<u32> aim_modes() {
    std::vector<u32> v;
    for (const auto& c : calls_of(kAimStep)) v.push_back(c.a[0]);
    return v;
  }
};
}  // namespace

TEST_F(ShotsTest, NormalShootingCountsSoundsAndEmptiesTheGun) {
  struct row {
    u32 flags;
    s16 shots;
    u32 aim;
    u16 new_press;
    u32 mode, shot_word;
    s16 shots_after;
    int sounds;
    u32 empty_gun, empty_frames;
  };
  // The aim mode is the number of shots left, 100 for the automatic gun and 0 when firing is not
  // allowed. The shot word joins the aim result to the new trigger press: 1 and 0x100 give 0x101.
  // The automatic gun goes from 3 shots to 8, one below the nine of a full reload.
  const row rows[] = {
      {kMayFireBit, 1, 1, 0, 1, 1, 0, 1, 0, 0},  // last shot: gun empty
      {kMayFireBit, 5, 1, 0x100, 5, 0x101, 4, 1, 0, 50},
      {kMayFireBit, 5, 2, 0, 5, 2, 4, 1, 0, 50},          // off-screen shot counts too
      {kMayFireBit, 0, 0, 0x100, 0, 0x100, 0, 1, 5, 51},  // trigger on an empty gun
      {kMayFireBit, 0, 0, 0, 0, 0, 0, 0, 4, 51},
      {kMayFireBit | kAutoGunBit, 3, 1, 0, 100, 1, 8, 1, 0, 50},
      {0, 5, 1, 0x100, 0, 0, 5, 0, 0, 50},  // may not fire: no shot
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kRecords + PR_FLAGS, r.flags | 0x1000);
    poke16(kRecords + PR_SHOTS, u16(r.shots));
    poke16(kSwitchNew, r.new_press);
    aim_result = r.aim;
    ASSERT_TRUE(run(kShots));
    EXPECT_EQ(aim_modes(), std::vector<u32>{r.mode}) << r.flags << " " << r.shots;
    EXPECT_EQ(peek32(kShotWord), r.shot_word);
    EXPECT_EQ(peek16(kRecords + PR_SHOTS), u16(r.shots_after));
    EXPECT_EQ(count(kVoiceCue), r.sounds);
    EXPECT_EQ(peek32(kEmptyGun), r.empty_gun) << r.flags << " " << r.shots << " " << r.aim;
    EXPECT_EQ(peek32(kEmptyFrames), r.empty_frames) << r.flags << " " << r.shots << " " << r.aim;
    // The low byte alone makes a shot: 0x100 is a trigger press without one, which sounds on an
    // empty gun but leaves the shot counts as they were.
    const bool counted = (r.shot_word & 0xFF) != 0;
    EXPECT_EQ((peek32(kRecords + PR_FLAGS) & kShotBit) != 0, counted);
    EXPECT_EQ(peek32(kRecRatioBase), counted ? 41u : 40u);
    EXPECT_EQ(peek16(kLinkShots), counted ? 0u : 0xFFFFu);
    // Cleared by the shot that empties the gun; a gun that was already empty keeps the 0x33.
    EXPECT_EQ(peek32(kEmptyReset), r.shots_after == 0 && counted ? 0u : 0x33u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ShotsTest, EmptyGunTimerGivesTenFrom120Frames) {
  // An empty gun on the track, no trigger: the frame count goes on and the
  // empty-gun word becomes 10 once it reaches 120.
  for (auto [frames, gun] : std::vector<std::pair<u32, u32>>{{118, 4}, {119, 10}, {120, 10}}) {
    SetUp();
    poke16(kRecords + PR_SHOTS, 0);
    poke32(kEmptyFrames, frames);
    aim_result = 0;
    ASSERT_TRUE(run(kShots));
    // The limit applies to the count after its step: 119 becomes 120 and gives 10, while 118
    // becomes 119 and leaves the 4 from SetUp.
    EXPECT_EQ(peek32(kEmptyFrames), frames + 1) << frames;
    EXPECT_EQ(peek32(kEmptyGun), gun) << frames;
    TearDown();
  }
}

TEST_F(ShotsTest, OffTheTrackAnEmptyGunClearsTheEmptyGunWord) {
  // No prompt, off the track (bit 0 of the state clear): an empty gun stores
  // 0 in the empty-gun word and leaves the frame count alone.
  poke32(kRecords + PR_STATE, 0);
  poke16(kRecords + PR_SHOTS, 0);
  aim_result = 0;
  ASSERT_TRUE(run(kShots));
  EXPECT_EQ(peek32(kEmptyGun), 0u);
  EXPECT_EQ(peek32(kEmptyFrames), 50u);
  EXPECT_EQ(count(kVoiceCue), 0);
}

TEST_F(ShotsTest, ShotAtTrackStartForcesHintAndProgressGatesTheRatio) {
  poke16(kRecords + PR_TRACK_POS, 0);
  // At stage point 2 the ratio base stays at 40, though the same shot still steps the link count
  // from 0xFFFF to 0.
  poke32(kStagePoint, 2);
  aim_result = 1;
  ASSERT_TRUE(run(kShots));
  EXPECT_EQ(peek32(kHint7Timer), 421u);
  EXPECT_EQ(peek32(kRecRatioBase), 40u);
  EXPECT_EQ(peek16(kLinkShots), 0u);
}

TEST_F(ShotsTest, JumpPromptBlinksAndMarksTheJumpReadyShot) {
  struct row {
    u32 blink;
    u16 pause;
    u32 mode;
    u32 aim;
    u16 new_press;
    bool drawn, blanked;
    u32 blink_after;
    bool ready;
  };
  // The counter's value before its step decides the picture. 95 is 0x5F with bit 3 set, so the
  // panel is blanked although the counter ends at 96; 104 is 0x68 with bit 3 set too, but lies
  // past 97 and is drawn. Screen modes 1 and 2 leave both panel and counter alone, yet a shot in
  // mode 2 still marks the jump.
  const row rows[] = {
      {0, 0, 0, 1, 0, true, false, 1, true},      {8, 0, 0, 1, 0x100, false, true, 9, false},  // 0x101: no mark
      {96, 1, 0, 0, 0, true, false, 96, false},    // frozen: counter stays, bit 3 clear
      {95, 0, 0, 0, 0, false, true, 96, false},    // the last off frame
      {104, 0, 0, 0, 0, true, false, 105, false},  // bit 3 set again past 97: on
      {105, 0, 0, 0, 0, true, false, 106, false},  // 97 and beyond: stays on
      {8, 0, 2, 1, 0, false, false, 8, true},      // screen mode 2: panel untouched
      {8, 0, 1, 0, 0, false, false, 8, false},     // screen mode 1 as well
      {8, 0, 3, 0, 0, false, true, 9, false},      // screen mode 3 blinks
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kRecords + PR_STATE, 0);
    poke32(kFlags1, kJumpPromptBit);
    poke32(kBlink, r.blink);
    poke16(kPause, r.pause);
    poke32(kScreenMode, r.mode);
    // A stale value: the prompt must leave 0 here even when the aim step reports a shot.
    poke32(kShotWord, 0x77);
    poke32(kJumpCount, 0);
    poke32(kPanelOn, 7);
    poke16(kSwitchNew, r.new_press);
    aim_result = r.aim;
    ASSERT_TRUE(run(kShots));
    // During the prompt the aim step gets -1 in place of the number of shots left.
    EXPECT_EQ(aim_modes(), std::vector<u32>{0xFFFFFFFFu});
    // A fatal check, because the lines below index the first recorded call.
    ASSERT_EQ(count(kPanelDraw), r.drawn ? 1 : 0) << r.blink << " " << r.mode;
    ASSERT_EQ(count(kFillTile), r.blanked ? 1 : 0) << r.blink << " " << r.mode;
    if (r.drawn) {
      EXPECT_EQ(calls_of(kPanelDraw)[0].a[2], 0x1Cu);
      EXPECT_EQ(peek32(kPanelOn), 1u);
    }
    if (r.blanked) {
      const auto c = calls_of(kFillTile)[0];
      // The fifth argument is read from the caller's stack at sp + 16, past the 16 bytes the MIPS
      // calling convention reserves for a0 to a3.
      EXPECT_EQ((std::vector<u32>{c.a[0], c.a[1], c.a[2], c.a[3], peek32(c.sp + 16)}),
                (std::vector<u32>{6, 1, 0x20, 33, 2}));
      EXPECT_EQ(peek32(kPanelOn), 0u);
    }
    EXPECT_EQ(peek32(kBlink), r.blink_after);
    EXPECT_EQ(peek32(kShotWord), 0u);
    EXPECT_EQ(peek32(kJumpCount), r.ready ? 5u : 0u);
    EXPECT_EQ(peek32(kRecords + PR_FLAGS) & kJumpReadyBit, r.ready ? 1u : 0u);
    // Shooting at the prompt makes no sound and uses up no shot.
    EXPECT_EQ(count(kVoiceCue), 0);
    EXPECT_EQ(peek16(kRecords + PR_SHOTS), 5u);
    TearDown();
  }
  // No jump record on the node: the prompt ends, the panel is blanked, the mark cleared.
  SetUp();
  poke32(kRecords + PR_STATE, 0);
  poke32(kRecords + PR_FLAGS, u32(kMayFireBit) | u32(kJumpReadyBit) | u32(kJumpPromptBit));
  poke32(kNode + NODE_JUMP, 0xFFFFFFFFu);
  poke32(kPanelOn, 1);
  poke32(kBlink, 50);
  ASSERT_TRUE(run(kShots));
  EXPECT_EQ(count(kFillTile), 1);
  EXPECT_EQ(peek32(kPanelOn), 0u);
  EXPECT_EQ(peek32(kBlink), 0u);
  EXPECT_EQ(peek32(kRecords + PR_FLAGS) & kJumpReadyBit, 0u);
  // Normal aiming resumes in the same frame, with the five shots left as its mode.
  EXPECT_EQ(aim_modes(), std::vector<u32>{5});
}

TEST_F(ShotsTest, GameFlowStateUsesItsOwnAimStep) {
  poke32(kRecords + PR_FLAGS, kFlowBit | kMayFireBit);
  poke32(kShotWord, 0x55);
  poke32(kJumpCount, 3);
  ASSERT_TRUE(run(kShots));
  // The full call list shows that the flow bit wins over the may-fire bit: the normal aim step
  // does not run. The stale shot word is still cleared and the jump count still steps down from 3
  // to 2.
  EXPECT_EQ(called_addrs(), std::vector<u32>{kFlowAim});
  EXPECT_EQ(calls()[0].a[0], kRecords);
  EXPECT_EQ(peek32(kShotWord), 0u);
  EXPECT_EQ(peek32(kJumpCount), 2u);
}

TEST_F(ShotsTest, AutomaticFireWindow) {
  struct row {
    s32 count;
    u16 pause;
    u32 state, aim, target;
    s32 count_after;
    bool chooses;
    u8 flags_after;
    u32 shot_word;
  };
  // The count steps down first and a target is chosen while the result is at least 11, so 12
  // chooses and 11 does not. The target's value becomes the shot word, and 0 means no shot. At 0
  // or below the count stays put and flag bit 3 is cleared, unless the game is frozen.
  const row rows[] = {
      {11, 0, 1, 0, 9, 10, false, 0xFF, 0}, {12, 0, 1, 0, 9, 11, true, 0xFF, 9},  {12, 0, 1, 0, 0, 11, true, 0xFF, 0},
      {12, 0, 1, 1, 9, 11, false, 0xFF, 1},  // the player's own shot
      {12, 0, 9, 0, 9, 11, false, 0xFF, 0},  // node finished
      {12, 1, 1, 0, 9, 12, false, 0xFF, 0},  // frozen
      {0, 0, 1, 0, 9, 0, false, 0xF7, 0},   {-2, 0, 1, 0, 9, -2, false, 0xF7, 0}, {0, 1, 1, 0, 9, 0, false, 0xFF, 0},
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kAutoFireCount, u32(r.count));
    poke16(kPause, r.pause);
    poke32(kRecords + PR_STATE, r.state);
    poke8(kGameFlags, 0xFF);
    aim_result = r.aim;
    stub_ret(kTargetChoice, r.target);
    ASSERT_TRUE(run(kShots));
    EXPECT_EQ(s32(peek32(kAutoFireCount)), r.count_after) << r.count << " " << r.state;
    EXPECT_EQ(count(kTargetChoice), r.chooses ? 1 : 0) << r.count << " " << r.state << " " << r.pause;
    EXPECT_EQ(peek8(kGameFlags), r.flags_after);
    EXPECT_EQ(peek32(kShotWord), r.shot_word);
    EXPECT_EQ(count(kAngleMatrix), r.target && r.chooses ? 1 : 0);
    TearDown();
  }
}

TEST_F(ShotsTest, AutomaticShotRay) {
  poke32(kAutoFireCount, 50);
  for (u32 i = 0; i < 3; ++i) poke32(kRecords + PR_TARGET_POS + 4 * i, 0x100 + i);
  // Angles with the top bit set show the sign extension: 0xC000 must reach the matrix routine as
  // 0xFFFFC000.
  poke16(kRecords + PR_TARGET_ANGLES, 0xC000);
  poke16(kRecords + PR_TARGET_ANGLES + 2, 0x10);
  poke16(kRecords + PR_TARGET_ANGLES + 4, 0x8001);
  pokef(kScreenDepth, 500.0f);
  pokef(kDirScale, 0.5f);
  // Nine different values with mixed signs, so that swapped rows and columns or a lost sign change
  // the result.
  const s16 m[9] = {2, -3, 5, 7, 11, -13, -17, 19, 23};
  u32 xy_at = 0, pos_at = 0, ang_at = 0;
  // Stands in for the target choice: it keeps the three pointers it was given and writes a screen
  // position through the first, as the ray is built from that buffer after the call.
  stub(kTargetChoice, [&](u32) {
    xy_at = g::r(g::A0), pos_at = g::r(g::A1), ang_at = g::r(g::A2);
    poke32(xy_at, 330);      // x - 320 = 10
    poke32(xy_at + 4, 236);  // 240 - y = 4
    g::r(g::V0, 1);
  });
  std::vector<u32> rot_args;
  stub(kAngleMatrix, [&](u32) {
    rot_args = {g::r(g::A0), g::r(g::A1), g::r(g::A2)};
    for (int i = 0; i < 9; ++i) poke16(g::r(g::A3) + 2 * i, u16(m[i]));
  });
  ASSERT_TRUE(run(kShots));
  EXPECT_EQ(pos_at, kRecords + PR_TARGET_POS);
  EXPECT_EQ(ang_at, kRecords + PR_TARGET_ANGLES);
  EXPECT_EQ(rot_args, (std::vector<u32>{0xFFFFC000u, 0x10u, 0xFFFF8001u}));
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek32(kRayOrigin + 4 * i), 0x100 + i);
  for (int j = 0; j < 3; ++j) {
    // Takes column j of the matrix: for j = 0, (2 * 10 + 7 * 4 - 17 * 500) * 0.5 = -4226. The
    // terms are small whole numbers that a float holds exactly, so an exact comparison works.
    const float want = (float(m[j]) * 10.0f + float(m[3 + j]) * 4.0f + float(m[6 + j]) * 500.0f) * 0.5f;
    EXPECT_EQ(peekf(kRayDirection + 4 * j), want) << j;
  }
  EXPECT_EQ(peek32(kShotWord), 1u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ShotsTest, HitTestAndMissEvent) {
  struct row {
    u32 shot_word, hit;
    bool tested, miss;
  };
  // A shot word of 1 goes through the hit test and is a miss when that returns 0. A 2, the
  // off-screen shot, is a miss without a test, and 0x100 is a press without a shot, so neither
  // happens.
  const row rows[] = {
      {1, 0, true, true}, {1, 5, true, false}, {2, 0, false, true}, {0x100, 0, false, false}, {0, 0, false, false},
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kShotWord, r.shot_word);
    stub_ret(kResolveShot, r.hit);
    g::r(g::S0, 0xABC);
    ASSERT_TRUE(run(kShotHit));
    std::vector<u32> want;
    if (r.tested) want.push_back(kResolveShot);
    if (r.miss) want.push_back(kQueueOutcome);
    // The link events step comes last in every row, with or without a shot.
    want.push_back(kLinkEventsStep);
    EXPECT_EQ(called_addrs(), want) << r.shot_word << " " << r.hit;
    if (r.tested) {
      EXPECT_EQ(calls()[0].a[0], kRayOrigin);
      EXPECT_EQ(calls()[0].a[1], kRayDirection);
    }
    if (r.miss) {
      EXPECT_EQ(calls_of(kQueueOutcome)[0].a[0], 0u);
    }
    EXPECT_EQ(g::r(g::S0), 0xABCu);
    TearDown();
  }
}
