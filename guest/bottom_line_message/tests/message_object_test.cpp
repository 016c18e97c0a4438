// The bottom-line message object: the start step and the message screen,
// the centred panel's window by age with its centring and blanking, the
// posted message bytes with their threshold and colour, and the end steps
// that clear what the object put on the text layer.
#include <gtest/gtest.h>

#include <vector>

#include "guest/bottom_line_message/bottom_line_message.h"
#include "guest/testing/routine_test.h"

using namespace bottom_line_message;

namespace {

const u32 kRec = 0x802F4DB0u + 696u * 4;

struct tile_fill {
  u32 col, row, tile, width, height;
  bool operator==(const tile_fill&) const = default;
};
std::ostream& operator<<(std::ostream& os, const tile_fill& f) {
  return os << "{" << s32(f.col) << ", " << f.row << ", " << f.tile << ", " << f.width << ", " << f.height << "}";
}

class MessageObjectTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 i = 0; i < 16; ++i) poke32(kThresholds + 4 * i, 10 + i);
    poke32(kThresholds + 4 * 5, 100);
    poke32(kThresholds + 4 * 6, u32(-5));
    poke32(kRec + REC_DESCRIPTOR, 1);
    poke16(kRec + REC_FLAGS, 0x0001);
    poke32(kRec + MSG_COLOUR, 0xAB123456u);
    poke32(kLinkMode, 1);
    poke32(kScreenMode, 9);
    // A running object with the panel of message 3, drawn once.
    poke16(kRec + MSG_NUMBER, 3);
    poke16(kRec + MSG_PHASE, 1);
    poke16(kRec + MSG_LAST, 0x44);
    poke8(kPostedMessage, 0x44);
    poke16(kRec + MSG_PANEL, kCentredPanel);
    poke16(kRec + MSG_PANEL_FLAGS, 1);
    poke16(kRec + MSG_AGE, 50);
    width = 10;
    fills.clear();
    stub(prog::kObjectUpdate);
    stub(kMessageScreen);
    stub(kLeaveMessage);
    stub(kShowMessage);
    stub(kStatusBands);
    stub(kPanelDraw);
    // Only the centred panel's kind has the case's width: a width asked for
    // another kind moves the column far off.
    stub(kPanelWidth, [this](u32) { g::r(g::V0, g::r(g::A0) == kCentredPanel ? u32(width) : 99u); });
    stub(kFillTile, [this](u32) {
      fills.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), g::rd32(g::r(g::SP) + 16)});
    });
  }
  void go() {
    g::r(g::A0, kRec);
    g::r(g::S0, 0x5050);
    ASSERT_TRUE(run(kMessageObject));
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  s32 width = 10;
  std::vector<tile_fill> fills;
};

TEST_F(MessageObjectTest, StartStepAndMessageScreen) {
  struct start_case {
    s16 phase;
    u16 number;
    s16 pause;
    s32 mode;
    bool screen;
    s16 panel_after;
  };
  const start_case cases[] = {
      {0, 3, 0, 9, true, 0x22},
      {0, 6, 0, 9, true, 0x22},
      {0, 9, 1, 9, true, 0x22},  // paused: the start still runs
      {0, 4, 0, 9, true, -1},
      {0, 0x8003, 0, 9, true, -1},        // signed: not 3
      {1, 4, 0, 2, true, kCentredPanel},  // mode 2 selects the screen again
      {1, 4, 0, 9, false, kCentredPanel},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + MSG_PHASE, u16(c.phase));
    poke16(kRec + MSG_NUMBER, c.number);
    poke16(prog::kPause, u16(c.pause));
    poke32(kScreenMode, u32(c.mode));
    poke16(kRec + MSG_PANEL_FLAGS, 0x0100);
    go();
    ASSERT_EQ(count(kMessageScreen), c.screen ? 1 : 0) << c.number;
    if (c.screen) {
      EXPECT_EQ(calls_of(kMessageScreen)[0].a[0], u32(s32(s16(c.number))));
    }
    EXPECT_EQ(peek16(kRec + MSG_PHASE), 1u);
    EXPECT_EQ(s16(peek16(kRec + MSG_PANEL)), c.panel_after);
    if (c.phase == 0) {
      // The last byte became -1, so the byte posted before the start (the
      // same as the old +0x10) is passed on.
      EXPECT_EQ(count(kShowMessage), 1);
      EXPECT_EQ(peek16(kRec + MSG_LAST), 0x44u);
      EXPECT_EQ(peek16(kRec + MSG_PANEL_FLAGS) & 0xFFFEu, 0u);
    } else {
      EXPECT_EQ(count(kShowMessage), 0);
    }
    EXPECT_EQ(peek16(kRec + MSG_AGE), c.pause ? 50u : 51u);
    TearDown();
  }
}

// The object step of an unpaused call: the update only without the skip
// halfword and with a key word, bit 16 cleared from the word as the update
// leaves it, the skip halfword cleared in every case.
TEST_F(MessageObjectTest, ObjectStepBeforeTheEndTest) {
  struct step_case {
    u16 skip;
    u32 key;
    bool updated;
  };
  const step_case cases[] = {
      {0, 1, true},       {0, 0x80000000u, true}, {3, 1, false},  // skipped this call
      {0xFFFF, 1, false},                                         // any non-zero skip halfword
      {0, 0, false},                                              // no key word
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + OBJ_SKIP_UPDATE, c.skip);
    poke32(kRec + REC_DESCRIPTOR, c.key);
    poke32(kRec + OBJ_STATE_FLAGS, 0x00010000u);
    // The update sets bit 16 again and bit 2: the clear reads the word after it.
    stub(prog::kObjectUpdate, [](u32) { g::wr32(g::r(g::A0), g::rd32(g::r(g::A0)) | 0x00010004u); });
    go();
    ASSERT_EQ(count(prog::kObjectUpdate), c.updated ? 1 : 0) << c.skip << " " << c.key;
    if (c.updated) {
      EXPECT_EQ(calls_of(prog::kObjectUpdate)[0].a[0], kRec + 0x18);
    }
    EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), c.updated ? 0x00000004u : 0u) << c.skip << " " << c.key;
    EXPECT_EQ(peek16(kRec + OBJ_SKIP_UPDATE), 0u) << c.skip;
    EXPECT_EQ(peek16(kRec + MSG_AGE), 51u);
    TearDown();
  }
}

TEST_F(MessageObjectTest, CentredPanelWindowByAge) {
  struct panel_case {
    u16 age;
    s16 pause;
    u16 flags;
    s32 link, mode, width;
    bool drawn;
    std::vector<tile_fill> blanked;
    s32 column;
  };
  const std::vector<tile_fill> none;
  const panel_case cases[] = {
      {1, 0, 0, 1, 9, 10, true, none, 13},                            // age 2: the window opens
      {118, 0, 1, 1, 9, 12, true, none, 12},                          // age 119: the last frame
      {119, 1, 1, 1, 9, 38, true, none, 0},                           // paused: the age holds at 119
      {0, 0, 0, 1, 9, 10, false, none, 0},                            // age 1
      {119, 0, 0x0101, 1, 9, 10, false, {{13, 10, 0x20, 12, 3}}, 0},  // age 120: blanked once, bit 0 cleared
      {119, 0, 1, 1, 9, 40, false, {{u32(-1), 10, 0x20, 12, 3}}, 0},  // (37 - 40) / 2 toward zero
      {120, 0, 0, 1, 9, 10, false, none, 0},                          // never drawn: nothing to blank
      {130, 1, 0x8001, 1, 9, 10, false, none, 0},                     // flags negative: not above 0
      {0x7FFF, 0, 1, 1, 9, 10, false, none, 0},                       // age 0x8000: negative and outside
      {5, 0, 0, 0, 9, 10, false, none, 0},                            // not linked
      {5, 0, 0, 1, 7, 10, false, none, 0},
      {5, 0, 0, 1, 2, 10, false, none, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + MSG_AGE, c.age);
    poke16(prog::kPause, u16(c.pause));
    poke16(kRec + MSG_PANEL_FLAGS, c.flags);
    poke32(kLinkMode, u32(c.link));
    poke32(kScreenMode, u32(c.mode));
    width = c.width;
    go();
    EXPECT_EQ(count(kStatusBands), c.drawn ? 1 : 0) << c.age;
    ASSERT_EQ(count(kPanelDraw), c.drawn ? 1 : 0) << c.age;
    if (c.drawn) {
      const auto d = calls_of(kPanelDraw)[0];
      EXPECT_EQ(s32(d.a[0]), c.column);
      EXPECT_EQ(d.a[1], 10u);
      EXPECT_EQ(d.a[2], kCentredPanel);
      EXPECT_EQ(calls_of(kPanelWidth)[0].a[0], kCentredPanel);
      EXPECT_EQ(peek16(kRec + MSG_PANEL_FLAGS) & 1u, 1u);
      EXPECT_LT(calls_of(kStatusBands).size(), 2u);
    }
    EXPECT_EQ(fills, c.blanked) << c.age;
    if (!c.blanked.empty()) {
      EXPECT_EQ(s16(peek16(kRec + MSG_PANEL)), -1);
      EXPECT_EQ(peek16(kRec + MSG_PANEL_FLAGS), c.flags & 0xFFFEu);
    }
    TearDown();
  }
  // No panel kind: nothing of this step.
  SetUp();
  poke16(kRec + MSG_PANEL, 0xFFFF);
  poke16(kRec + MSG_AGE, 5);
  go();
  EXPECT_EQ(count(kPanelWidth) + count(kPanelDraw) + count(kStatusBands), 0);
}

TEST_F(MessageObjectTest, PostedMessageBytes) {
  struct post_case {
    u8 posted;
    s16 last;
    u16 number;
    bool shown;
    u32 message, colour;
    s16 last_after;
    u32 state_after;
  };
  const post_case cases[] = {
      {0x85, 0x85, 4, false, 0, 0, 0x85, 0x00000002u},  // unchanged: bit 1 kept
      {0x05, -1, 4, false, 0, 0, -1, 0},                // below the threshold 14
      {0x00, -1, 4, true, 0, 0x00FFFFFFu, 0, 0},        // 0 always passes
      {0x0E, -1, 4, true, 14, 0x00FFFFFFu, 0x0E, 0},    // at the threshold
      {0x0D, -1, 4, false, 0, 0, -1, 0},                // one below it
      {0x0F, -1, 4, true, 15, 0x00FFFFFFu, 0x0F, 0},    // one above it
      {0x80, 0x00, 4, true, 0, 0x00123456u, 0x80, 0},   // number 0 with bit 7: blanked in the record's colour
      {0x8E, 0x0E, 4, true, 14, 0x00123456u, 0x8E, 0},  // bit 7 only: the record's colour
      {0x14, -1, 0x15, false, 0, 0, -1, 0},             // entry 5 (low four bits): 100
      {0x03, -1, 6, true, 3, 0x00FFFFFFu, 3, 0},        // threshold -5, compared signed
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + MSG_PANEL, 0xFFFF);
    poke8(kPostedMessage, c.posted);
    poke16(kRec + MSG_LAST, u16(c.last));
    poke16(kRec + MSG_NUMBER, c.number);
    poke32(kRec + OBJ_STATE_FLAGS, 0x00010002u);
    go();
    ASSERT_EQ(count(kShowMessage), c.shown ? 1 : 0) << int(c.posted);
    if (c.shown) {
      EXPECT_EQ(calls_of(kShowMessage)[0].a[0], c.message);
      EXPECT_EQ(calls_of(kShowMessage)[0].a[1], c.colour);
    }
    EXPECT_EQ(s16(peek16(kRec + MSG_LAST)), c.last_after);
    EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), c.state_after);
    TearDown();
  }
}

TEST_F(MessageObjectTest, EndStepsClearTheTextLayer) {
  struct end_case {
    s16 phase, panel;
    u16 flags;
    s32 panel_on, link;
    u16 number;
    std::vector<tile_fill> fills;
    bool leave;
    s32 panel_on_after;
  };
  const tile_fill kPanelArea = {13, 10, 0x20, 12, 3}, kTopArea = {6, 1, 0x20, 33, 2};
  const end_case cases[] = {
      {0, 0x22, 1, 1, 1, 3, {}, false, 1},  // never started: nothing
      {1, 0x22, 1, 1, 1, 3, {kPanelArea, kTopArea}, true, 0},
      {1, 0x22, 0, 1, 1, 3, {kTopArea}, true, 0},  // panel not drawn
      {1, -1, 1, 1, 1, 3, {kTopArea}, true, 0},
      {1, 0x22, 1, 1, 0, 3, {kPanelArea}, true, 1},  // not linked: top panel stays
      {1, 0x22, 1, 0, 1, 3, {kPanelArea}, true, 0},
      {1, -1, 0, 0, 0, 1, {}, false, 0},  // messages 0 and 1 stay
      {1, -1, 0, 0, 0, 2, {}, true, 0},
      {1, -1, 0, 0, 0, 0xFFFF, {}, true, 0},  // compared unsigned
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + MSG_PHASE, u16(c.phase));
    poke16(kRec + MSG_PANEL, u16(c.panel));
    poke16(kRec + MSG_PANEL_FLAGS, c.flags);
    poke32(kPanelOn, u32(c.panel_on));
    poke32(kLinkMode, u32(c.link));
    poke16(kRec + MSG_NUMBER, c.number);
    poke32(kRec + OBJ_STATE_FLAGS, 0x08010000u);
    poke8(kPostedMessage, 0x01);
    go();
    EXPECT_EQ(peek16(kRec + REC_FLAGS), 0x8001u);
    EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), 0x08000000u);
    EXPECT_EQ(fills, c.fills);
    EXPECT_EQ(count(kLeaveMessage), c.leave ? 1 : 0) << c.number;
    EXPECT_EQ(s32(peek32(kPanelOn)), c.panel_on_after);
    EXPECT_EQ(peek16(kRec + MSG_AGE), 50u);
    EXPECT_EQ(count(kShowMessage) + count(kMessageScreen) + count(kPanelDraw), 0);
    TearDown();
  }
  // Paused: the end bit is not looked at.
  SetUp();
  poke16(prog::kPause, 1);
  poke32(kRec + OBJ_STATE_FLAGS, 0x08010000u);
  poke16(kRec + OBJ_SKIP_UPDATE, 3);
  go();
  EXPECT_EQ(peek16(kRec + REC_FLAGS), 0x0001u);
  EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), 0x08010000u);
  EXPECT_EQ(peek16(kRec + OBJ_SKIP_UPDATE), 3u);
  EXPECT_EQ(count(prog::kObjectUpdate), 0);
}

}  // namespace
