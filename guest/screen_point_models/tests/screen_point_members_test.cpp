// The screen-point objects: the object step gated by the pause copy word,
// the draw on the ray through the point (depth, wrap, truncation), the
// model picked from a setting table or by the model switch, the cue when y
// leaves its parked value, the direction model's turn, and the model at the
// count-down marker while paused.
#include <gtest/gtest.h>

#include <vector>

#include "guest/screen_point_models/screen_point_models.h"
#include "guest/testing/routine_test.h"

using namespace screen_point_models;

namespace {

const u32 kRec = 0x802F4DB0u + 696u * 9;

struct draw {
  u32 model, x, y, z, angle1, angle2, angle3, param;
  bool operator==(const draw&) const = default;
};
std::ostream& operator<<(std::ostream& os, const draw& d) {
  return os << std::hex << "{" << d.model << ", " << d.x << ", " << d.y << ", " << d.z << ", " << d.angle3 << ", "
            << d.param << "}" << std::dec;
}
draw at(u32 model, s32 x, s32 y, s32 depth, s32 angle, u32 param) {
  return {model, u32(x), u32(y), u32(-depth), 0, 0, u32(angle), param};
}

class ScreenPointMembersTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 i = 0; i < 8; ++i) {
      poke16(kNearOffsets + 2 * i, u16(kNearBase + 10 * s32(i)));
      poke16(kFarOffsets + 2 * i, u16(kFarBase + 100 * s32(i)));
    }
    poke8(kScreenSetting, 0x0B);  // entry 3
    poke32(kRec + REC_DESCRIPTOR, 1);
    poke16(kRec + OBJ_MODEL, 336);
    poke16(kRec + OBJ_MODEL_LAST, u16(-5));
    poke32(kRec + SCREEN_POINT_X, 100);
    poke32(kRec + SCREEN_POINT_Y, u32(-100));
    poke16(kRec + SCREEN_POINT_LAST_Y, 77);
    poke16(kRec + REC_FLAGS, 0x0001);
    draws.clear();
    update_sets = 0;
    stub(prog::kObjectUpdate,
         [this](u32) { g::wr32(kRec + OBJ_STATE_FLAGS, g::rd32(kRec + OBJ_STATE_FLAGS) | update_sets); });
    stub(kViewSoundD2);
    stub(kModelDrawPrefixed, [this](u32) {
      const u32 sp = g::r(g::SP);
      draws.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), g::rd32(sp + 16), g::rd32(sp + 20),
                       g::rd32(sp + 24), g::rd32(sp + 28)});
    });
  }
  void go(u32 routine) {
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  std::vector<draw> draws;
  u32 update_sets = 0;
};

TEST_F(ScreenPointMembersTest, EachMemberDrawsItsModelsAtItsDepth) {
  struct member_case {
    u32 routine;
    s16 model;
    s32 model_switch;
    std::vector<draw> expected;
  };
  // (100, -100): at 34,304 -> 4437 (3,430,400 / 773 = 4437.8), at 57,344 ->
  // 7418, at 86,016 -> 11127; y - 36 = -136 at 86,016 -> -15133; at 65,536 -> 8478.
  const member_case cases[] = {
      {kSettingModel, 336, 0, {at(336 + 30, 4437, -4437, 34304, 0, 0x4000)}},
      // The sum is cut to 16 bits: 0x7FF2 + 30 = 0x8010 -> -32752.
      {kSettingModel, 0x7FF2, 0, {at(0xFFFF8010u, 4437, -4437, 34304, 0, 0x4000)}},
      {kSettingModelFar, 336, 0, {at(336 + 300, 7418, -7418, 57344, 0, 0x4000)}},
      {kSwitchedModel, 336, 1, {at(336, 11127, -11127, 86016, 0, 0x4000)}},
      {kSwitchedModel, 336, 0, {at(u32(-5), 11127, -11127, 86016, 0, 0x4000)}},
      {kLabelledModel,
       336,
       0,
       {at(336 + 300, 7418, -7418, 57344, 0, 0x4000), at(0xBE5, 11127, -15133, 86016, 0, 0x2000)}},
      {kDirectionModel, 336, 0, {at(0xBE5, 8478, -8478, 65536, 0, 0x2000)}},
      // A negative model draws nothing.
      {kSettingModel, -1, 0, {}},
      {kSwitchedModel, -1, 0, {}},
      {kLabelledModel, -1, 0, {}},
      {kDirectionModel, -1, 0, {}},
      {kStepOnly, 336, 0, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + OBJ_MODEL, u16(c.model));
    poke32(kStandInput, u32(c.model_switch));
    go(c.routine);
    EXPECT_EQ(draws, c.expected) << std::hex << c.routine;
    EXPECT_EQ(count(prog::kObjectUpdate), 1);
    TearDown();
  }
}

// The settings byte's low three bits pick the table entry: 0x0E entry 6 (its
// low two bits alone would pick 2), 0xF9 entry 1 (its low four bits would
// pick 9, past the table), 0x07 the last entry.
TEST_F(ScreenPointMembersTest, SettingByteIndexesByItsLowThreeBits) {
  const std::pair<u8, s32> cases[] = {{0x0E, 6}, {0xF9, 1}, {0x07, 7}};
  for (const auto& [setting, entry] : cases) {
    SetUp();
    poke8(kScreenSetting, setting);
    go(kSettingModel);
    go(kSettingModelFar);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].model, u32(336 + 10 * entry)) << int(setting);
    EXPECT_EQ(draws[1].model, u32(336 + 100 * entry)) << int(setting);
    TearDown();
  }
}

TEST_F(ScreenPointMembersTest, ScreenPositionWrapsAndTruncates) {
  struct position_case {
    s32 x, y;
    s32 px, py;
  };
  // At 65,536: 1 -> 84 (65,536 / 773 = 84.8); 40,000 wraps: 2,621,440,000
  // is -1,673,527,296 as a word, / 773 -> -2,164,977.
  const position_case cases[] = {
      {1, -1, 84, -84},
      {0, 773, 0, 65536},
      {40000, -40000, -2164977, 2164977},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kRec + SCREEN_POINT_X, u32(c.x));
    poke32(kRec + SCREEN_POINT_Y, u32(c.y));
    poke16(kRec + SCREEN_POINT_DIRECTION, 0);
    go(kDirectionModel);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(s32(draws[0].x), c.px);
    EXPECT_EQ(s32(draws[0].y), c.py);
    TearDown();
  }
}

TEST_F(ScreenPointMembersTest, StepGatedByThePauseCopy) {
  struct step_case {
    u32 routine;
    s32 gate;
    s16 skip;
    u32 state, update_sets;
    bool updated, released, drawn;
    u32 state_after;
    s16 skip_after;
  };
  const step_case cases[] = {
      {kSettingModel, 0, 0, 0x00010000u, 0, true, false, true, 0, 0},
      {kSettingModel, 0, 4, 0, 0, false, false, true, 0, 0},
      {kSettingModel, 0, 0, 0x08010000u, 0, true, true, false, 0x08000000u, 0},
      {kSettingModel, 0, 0, 0, 0x08000000u, true, true, false, 0x08000000u, 0},
      // Left out: an ended object is still drawn; the halt alone does not gate.
      {kSettingModel, 1, 4, 0x08010000u, 0, false, false, true, 0x08010000u, 4},
      {kStepOnly, 1, 4, 0x08010000u, 0, false, false, false, 0x08010000u, 4},
      {kStepOnly, 0, 0, 0x08010000u, 0, true, true, false, 0x08000000u, 0},
      {kLabelledModel, 0, 0, 0x08000000u, 0, true, true, false, 0x08000000u, 0},
      {kDirectionModel, 0, 0, 0x08000000u, 0, true, true, false, 0x08000000u, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kPlayBSavedPause, u32(c.gate));
    poke16(kPause, 1);
    poke16(kRec + OBJ_SKIP_UPDATE, u16(c.skip));
    poke32(kRec + OBJ_STATE_FLAGS, c.state);
    poke16(kRec + SCREEN_POINT_LAST_Y, 0);
    update_sets = c.update_sets;
    go(c.routine);
    EXPECT_EQ(count(prog::kObjectUpdate), c.updated ? 1 : 0) << std::hex << c.routine;
    EXPECT_EQ(peek16(kRec + REC_FLAGS), c.released ? 0x8001u : 0x0001u);
    EXPECT_EQ(draws.empty(), !c.drawn);
    EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), c.state_after);
    EXPECT_EQ(s16(peek16(kRec + OBJ_SKIP_UPDATE)), c.skip_after);
    if (c.released) {
      EXPECT_EQ(count(kViewSoundD2), 0);
      EXPECT_EQ(peek16(kRec + SCREEN_POINT_LAST_Y), 0u);
    }
    TearDown();
  }
}

// A key word of 0 leaves the object update out, although the skip halfword
// is 0; the step's own clears and the draw go on.
TEST_F(ScreenPointMembersTest, NoUpdateWithoutAKeyWord) {
  for (u32 key : {0u, 0x80000000u}) {
    SetUp();
    poke32(kRec + REC_DESCRIPTOR, key);
    poke32(kRec + OBJ_STATE_FLAGS, 0x00030000u);
    go(kSettingModel);
    EXPECT_EQ(count(prog::kObjectUpdate), key ? 1 : 0) << key;
    EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), 0x00020000u) << key;
    EXPECT_EQ(draws.size(), 1u) << key;
    TearDown();
  }
}

TEST_F(ScreenPointMembersTest, CueWhenTheLastYIsZeroOrYLeavesTheParkedValue) {
  struct cue_case {
    s16 last_y;
    s32 y;
    bool cue;
    u16 last_after;
  };
  const cue_case cases[] = {
      {0, 50, true, 50},
      {0, 0x10000, true, 0},          // low half 0: the next run cues again
      {-900, -900, false, 0xFC7C},    // parked: no cue
      {-900, 0x1FC7C, true, 0xFC7C},  // the whole word counts
      {-900, 20, true, 20},
      {20, -900, false, 0xFC7C},
      {20, 30, false, 30},
  };
  for (u32 routine : {kLabelledModel, kDirectionModel}) {
    for (const auto& c : cases) {
      SetUp();
      poke16(kRec + SCREEN_POINT_LAST_Y, u16(c.last_y));
      poke32(kRec + SCREEN_POINT_Y, u32(c.y));
      go(routine);
      EXPECT_EQ(count(kViewSoundD2), c.cue ? 1 : 0) << c.last_y << " " << c.y;
      EXPECT_EQ(peek16(kRec + SCREEN_POINT_LAST_Y), c.last_after);
      if (c.cue) {
        EXPECT_EQ(called_addrs()[1], kViewSoundD2);  // after the update, before the draws
      }
      TearDown();
    }
  }
  // The rule runs also while the step is left out and when the model is negative.
  SetUp();
  poke32(kPlayBSavedPause, 1);
  poke16(kRec + OBJ_MODEL, 0xFFFF);
  poke16(kRec + SCREEN_POINT_LAST_Y, 0);
  go(kDirectionModel);
  EXPECT_EQ(called_addrs(), std::vector<u32>{kViewSoundD2});
  EXPECT_EQ(s16(peek16(kRec + SCREEN_POINT_LAST_Y)), -100);
  TearDown();
}

TEST_F(ScreenPointMembersTest, DirectionModelTurnsByItsIndex) {
  const std::pair<u16, u32> cases[] = {
      {0, 0},      {1, 0xFFFFE000u}, {2, 0xFFFFC000u}, {3, 0xFFFFA000u},      {4, 0xFFFF8000u},
      {5, 0x6000}, {6, 0x4000},      {7, 0x2000},      {0xFFF9, 0xFFFFE000u},
  };
  for (const auto& [direction, angle] : cases) {
    SetUp();
    poke16(kRec + SCREEN_POINT_DIRECTION, direction);
    go(kDirectionModel);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].angle3, angle) << direction;
    TearDown();
  }
}

TEST_F(ScreenPointMembersTest, PauseMarkerDrawsAtTheMarkerPointWhilePaused) {
  struct marker_case {
    s16 pause;
    s32 count;
    s16 model;
    bool drawn;
  };
  const marker_case cases[] = {
      {1, 3, 336, true},   {0, 3, 336, false},  {1, 1, 336, true}, {1, 0, 336, false},
      {1, -1, 336, false}, {1, -2, 336, false}, {1, 3, -1, false},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPause, u16(c.pause));
    poke32(kMarkerCount, u32(c.count));
    poke32(kMarkerPoint, 1);
    poke32(kMarkerPoint + 4, 40000);
    poke16(kRec + OBJ_MODEL, u16(c.model));
    go(kPauseMarker);
    // At 196,608: 1 -> 254; 40,000 wraps to -725,614,592 -> -938,699.
    EXPECT_EQ(draws, c.drawn ? std::vector<draw>{at(336, 254, -938699, 196608, 0, 0x4000)} : std::vector<draw>{});
    TearDown();
  }
}

}  // namespace
