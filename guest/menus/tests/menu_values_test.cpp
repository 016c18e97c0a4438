// The menu value routines (ranges, wrapping, what they print and store), the
// save action and its message object through the object pool and the pass.
#include <gtest/gtest.h>

#include "guest/menus/tests/menu_test.h"
#include "guest/object_pool/object_pool.h"
#include "guest/text_layer/tests/tilemap_view.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/stale_records.h"

using namespace menus;

namespace {

constexpr s32 kCol = 30, kRow = 9;

class MenuValuesTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    for (u32 r : {kPrint, kPrintDec, kPrintHex, kPutTile, kBackdrop, kDepthFade, kRecordSave}) record(r);
  }
  // A value routine on row kRow at column kCol.
  void value(u32 routine, s32 step, bool on_cursor, u32 fifth = 0) {
    log.clear();
    args(u32(kCol), u32(kRow), u32(step), on_cursor ? 1 : 0, {fifth});
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  static u32 attr(bool on) { return on ? 0xD000u : 0xE000u; }
  static menu_call text(s32 col, u32 str, u32 a) { return c4(kPrint, u32(col), u32(kRow), str, a); }
  static menu_call dec(s32 v, s32 width, u32 a) { return {kPrintDec, u32(kCol), u32(kRow), u32(v), u32(width), a}; }
  static menu_call hex(s32 col, u32 v, u32 digits, u32 a) { return {kPrintHex, u32(col), u32(kRow), v, digits, a}; }
  static menu_call tile(s32 col, u32 ch, u32 a) { return c4(kPutTile, u32(col), u32(kRow), ch, a); }
  // An array of eight s16 settings with canaries around entry n.
  void array(u32 base, u32 n, s16 v) {
    for (u32 i = 0; i < 8; ++i) poke16(base + 2 * i, 0x7A7A);
    poke16(base + 2 * n, u16(v));
  }
  void untouched_but(u32 base, u32 n) {
    for (u32 i = 0; i < 8; ++i) {
      if (i != n) {
        EXPECT_EQ(peek16(base + 2 * i), 0x7A7Au) << i;
      }
    }
  }
};

TEST_F(MenuValuesTest, CountersRunInARingAndLandOnAnEndWhenTheyLeaveIt) {
  struct Case {
    u32 routine, array;
    s32 max;
    u32 after;
    s16 stored;
    s32 step;
    s16 result;
  } cases[] = {
      {kRingA, kSlotTableA, 5, kTextAfterA, 5, 1, -1},   {kRingA, kSlotTableA, 5, kTextAfterA, -1, -1, 5},
      {kRingA, kSlotTableA, 5, kTextAfterA, 3, 4, -1},   {kRingA, kSlotTableA, 5, kTextAfterA, 0, -3, 5},
      {kRingA, kSlotTableA, 5, kTextAfterA, 3, 0, 3},    {kRingA, kSlotTableA, 5, kTextAfterA, 9, 0, -1},
      {kRingB, kSlotTableC, 10, kTextAfterB, 10, 1, -1}, {kRingB, kSlotTableC, 10, kTextAfterB, -1, -1, 10},
      {kRingB, kSlotTableC, 10, kTextAfterB, 10, 0, 10}, {kRingB, kSlotTableC, 10, kTextAfterB, 4, -6, 10},
      {kRingA, kSlotTableA, 5, kTextAfterA, 0, -1, -1},  // -1 itself is in the range: off
  };
  for (const auto& c : cases) {
    for (bool on : {false, true}) {
      array(c.array, 3, c.stored);
      value(c.routine, c.step, on, 3);
      EXPECT_EQ(s16(peek16(c.array + 6)), c.result) << c.stored << " " << c.step;
      untouched_but(c.array, 3);
      const std::vector<menu_call> want =
          c.result >= 0 ? std::vector<menu_call>{dec(c.result, 2, attr(on)), text(kCol + 2, c.after, attr(on))}
                        : std::vector<menu_call>{text(kCol, kTextOff, attr(on))};
      EXPECT_EQ(logged(), want) << c.stored << " " << c.step;
    }
  }
}

TEST_F(MenuValuesTest, CountersShowTheirNumberRightAlignedInTwoColumns) {
  // The real text library: digits right-aligned, the field's rest blank.
  kq_overrides_clear();
  poke_str(kTextAfterA, "X");
  poke_str(kTextAfterB, "Y");
  poke_str(kTextOff, "OFF");
  array(kSlotTableA, 0, 3);
  value(kRingA, 0, false, 0);
  EXPECT_EQ(cells_text(kCol, kRow, 3, 0xE000), "_3X");
  array(kSlotTableC, 7, 10);
  value(kRingB, 0, true, 7);
  EXPECT_EQ(cells_text(kCol, kRow, 3, 0xD000), "10Y");
  value(kRingB, 1, true, 7);
  EXPECT_EQ(cells_text(kCol, kRow, 3, 0xD000), "OFF");
}

TEST_F(MenuValuesTest, TheToggleWrapsWithinZeroAndOne) {
  struct Case {
    s16 stored;
    s32 step;
    s16 result;
  } cases[] = {{1, 1, 0}, {0, -1, 1}, {-3, 0, 1}, {5, 0, 0}, {0, 1, 1}, {1, 0, 1}, {0, 0, 0}};
  for (const auto& c : cases) {
    array(kSlotTableB, 6, c.stored);
    value(kToggle, c.step, c.stored == 0, 6);
    EXPECT_EQ(s16(peek16(kSlotTableB + 12)), c.result) << c.stored << " " << c.step;
    untouched_but(kSlotTableB, 6);
    EXPECT_EQ(logged(),
              (std::vector<menu_call>{text(kCol, c.result ? kTextToggle1 : kTextToggle0, attr(c.stored == 0))}));
  }
}

TEST_F(MenuValuesTest, TheStepWordShiftsWithinOneAndHex8000) {
  struct Case {
    s32 stored, step, result;
  } cases[] = {
      {0, 0, 0x400},       {0x8000, 1, 0x8000}, {1, -1, 1},          {0x400, 1, 0x800}, {3, 0, 3},
      {-5, 2, 0x1000},     {0x400, 33, 0x800},  {0x400, -20, 1},     {0x400, 22, 1},    {0x10, -2, 4},
      {0x7FFF, 0, 0x7FFF}, {0x9000, 0, 0x8000}, {0x4000, 1, 0x8000}, {0x10, -3, 2},  // 2 is the smallest word kept
  };
  for (const auto& c : cases) {
    poke32(kStepSize, u32(c.stored));
    value(kStep, c.step, true, 0x12345678u);
    EXPECT_EQ(s32(peek32(kStepSize)), c.result) << c.stored << " " << c.step;
    EXPECT_EQ(logged(), (std::vector<menu_call>{hex(kCol, u32(c.result), 4, 0xD000), tile(kCol + 4, 'H', 0xD000)}));
  }
}

TEST_F(MenuValuesTest, AColourChannelStepsModulo256AndTheColourGoesOutEveryCall) {
  struct Case {
    u32 colour, shift;
    s32 step;
    bool fast;
    u32 shown, result;
  } cases[] = {
      {0x12FF3456u, 16, 1, false, 0x100, 0x00003456u}, {0x0012003Fu, 8, -1, false, 0xFFFFFFFFu, 0x0012FF3Fu},
      {0x000000F8u, 0, 1, true, 0x108, 0x00000008u},   {0xFF123456u, 0, 0, false, 0x56, 0x00123456u},
      {0x00ABCDEFu, 40, 2, false, 0xCF, 0x00ABCFEFu},  // the shift counts modulo 32
      {0x00808080u, 8, -1, true, 0x70, 0x00807080u},
  };
  for (const auto& c : cases) {
    poke32(kSceneColour, c.colour);
    poke16(kHeld, c.fast ? 0x0808 : 0xFFF7);
    poke8(kDepthCurve, 0x8A);
    poke16(kDepthLength, 0xFF80);
    value(kColourChannel, c.step, false, c.shift);
    EXPECT_EQ(peek32(kSceneColour), c.result) << std::hex << c.colour;
    EXPECT_EQ(logged(), (std::vector<menu_call>{hex(kCol, c.shown, 2, 0xE000), tile(kCol + 2, 'H', 0xE000),
                                                c4(kBackdrop, c.result, 0, 0, 0),
                                                c4(kDepthFade, 0x8A, 0xFFFFFF80u, c.result, 1)}))
        << std::hex << c.colour;
  }
}

TEST_F(MenuValuesTest, TheSelectionStopsAtBothEndsAndIsHeldAtNone) {
  struct Case {
    s32 choices, hold, stored, step, result;
  } cases[] = {
      {4, 0, -1, 1, 0},   {4, 0, 3, 1, 3},  {4, 0, 0, -1, -1}, {4, 0, 2, 5, 3}, {4, 0, -1, -4, -1}, {4, 1, 2, 0, -1},
      {4, 1, -1, 1, -1},  {0, 0, 0, 1, -1}, {1, 0, 0, 1, 0},   {4, 0, 1, 1, 2},  // one below the last choice
      {0, 0, -1, -1, -1},  // no choices: both stores, -1 and then the last choice -1
  };
  for (const auto& c : cases) {
    poke32(kGroupCount, u32(c.choices));
    poke32(kGroupResult, u32(c.hold));
    poke32(kModelGroup, u32(c.stored));
    value(kSelect, c.step, true, 0);
    EXPECT_EQ(s32(peek32(kModelGroup)), c.result) << c.stored << " " << c.step;
    const std::vector<menu_call> want =
        c.result < 0 ? std::vector<menu_call>{text(kCol, c.hold ? kTextHeldNone : kTextNone, 0xD000)}
                     : std::vector<menu_call>{text(kCol, kTextBracket, 0xD000), hex(kCol + 2, u32(c.result), 1, 0xD000),
                                              text(kCol + 3, kTextBracket, 0xD000)};
    EXPECT_EQ(logged(), want) << c.stored << " " << c.step;
  }
}

class SaveActionTest : public MenuValuesTest {
 protected:
  void SetUp() override {
    MenuValuesTest::SetUp();
    call_pool(object_pool::kInit);
  }
  s32 call_pool(u32 routine) {
    EXPECT_TRUE(run(routine));
    return g::rs(g::V0);
  }
  void save(s32 col, s32 row) {
    args(u32(col), u32(row), 0x99, 0x99);
    ASSERT_TRUE(run(kSaveAction));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  static u32 rec(s32 i) { return object_pool::record(i); }
};

TEST_F(SaveActionTest, SavingWritesTheRecordAndStartsAMessageObject) {
  // Record 0, the free list's head, with the last object's leftovers in
  // every field but the links that the pool's set-up gave it. Every field
  // the save action stores is named, zeros included, and the links the
  // allocator sets (record 0 alone on the active list); every other byte
  // keeps its leftover.
  fixture::stale_record(0);
  fixture::record_image want(0);
  save(7, 12);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kRecordSave}));
  want.w16(object_pool::REC_PREV, 0xFFFF).w16(object_pool::REC_NEXT, 0xFFFF);
  want.w16(object_pool::REC_INDEX, 0).w16(object_pool::REC_FLAGS, 0).w16(object_pool::REC_KIND, 0);
  want.w16(SAVE_MSG_FRAMES, 40);
  want.w16(SAVE_MSG_COLUMN, 12);  // the column 7 + 5
  want.w16(SAVE_MSG_ROW, 12).w16(SAVE_MSG_SPARE, 0).w32(object_pool::REC_HANDLER, kMessageHandler);
  want.check();
  EXPECT_EQ(s16(peek16(object_pool::kActiveHead)), 0);
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record is filled in; an answer past the pool, or below 0 other than -1, is
// a full pool and nothing is written there.
TEST_F(SaveActionTest, MessageIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    stub_ret(object_pool::kAlloc, u32(s32(e.index)));
    pool_bounds::mark_allocation_edges();
    save(7, 12);
    pool_bounds::expect_allocation_edges(e);
    TearDown();
  }
}

TEST_F(SaveActionTest, AFullPoolStillSavesButShowsNoMessage) {
  for (int i = 0; i < 400; ++i) call_pool(object_pool::kAlloc);
  std::vector<u8> before;
  for (u32 a = object_pool::kPool; a < object_pool::kPool + 400 * object_pool::kRecordSize; ++a)
    before.push_back(peek8(a));
  save(7, 12);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kRecordSave}));
  std::vector<u8> after;
  for (u32 a = object_pool::kPool; a < object_pool::kPool + 400 * object_pool::kRecordSize; ++a)
    after.push_back(peek8(a));
  EXPECT_EQ(after, before);
}

TEST_F(SaveActionTest, TwoMessagesShowFortyFramesEachThenAreOverwrittenAndReleased) {
  save(3, 20);
  log.clear();
  ASSERT_TRUE(run(object_pool::kObjectPass));
  ASSERT_EQ(logged(), (std::vector<menu_call>{c4(kPrint, 8, 20, kTextMessage, ATTR_MESSAGE)}));
  save(4, 21);  // a second object a frame later
  // Per object (column 8 and 9): messages, then the ending text.
  int messages[2] = {1, 0}, endings[2] = {0, 0}, ended_at[2] = {-1, -1};
  for (int frame = 0; frame < 43; ++frame) {
    log.clear();
    ASSERT_TRUE(run(object_pool::kObjectPass));
    for (const auto& c : log) {
      ASSERT_EQ(c.addr, kPrint);
      ASSERT_TRUE(c.a0 == 8 || c.a0 == 9) << c.a0;
      const u32 k = c.a0 - 8;
      EXPECT_EQ(c.a1, 20u + k);
      EXPECT_EQ(c.a3, u32(ATTR_MESSAGE));
      if (c.a2 == kTextMessage) ++messages[k];
      if (c.a2 == kTextBracket) {
        ++endings[k];
        ended_at[k] = frame;
      }
    }
    // Each object leaves the active list at the end of the pass that ended it.
    const s32 head = s16(peek16(object_pool::kActiveHead));
    EXPECT_EQ(head, frame < 39 ? 0 : frame < 40 ? 1 : -1) << frame;
  }
  EXPECT_EQ(messages[0], 40);
  EXPECT_EQ(messages[1], 40);
  EXPECT_EQ(endings[0], 1);
  EXPECT_EQ(endings[1], 1);
  EXPECT_EQ(ended_at[0], 39);
  EXPECT_EQ(ended_at[1], 40);
}

TEST_F(SaveActionTest, TheHandlerCountsDownThenMarksItsRecord) {
  const u32 r = rec(5);
  poke16(r + object_pool::REC_FLAGS, 0x0101);
  poke16(r + SAVE_MSG_COLUMN, 0xFFFE);  // shown as signed
  poke16(r + SAVE_MSG_ROW, 3);
  struct Step {
    u16 left;
    u32 text;
    u16 flags;
  } steps[] = {{1, kTextMessage, 0x0101}, {0, kTextMessage, 0x0101}, {0xFFFF, kTextBracket, 0x8101}};
  poke16(r + SAVE_MSG_FRAMES, 2);
  for (const auto& s : steps) {
    log.clear();
    g::r(g::A0, r);
    ASSERT_TRUE(run(kMessageHandler));
    EXPECT_EQ(peek16(r + SAVE_MSG_FRAMES), s.left);
    EXPECT_EQ(peek16(r + object_pool::REC_FLAGS), s.flags);
    EXPECT_EQ(logged(), (std::vector<menu_call>{c4(kPrint, 0xFFFFFFFEu, 3, s.text, ATTR_MESSAGE)}));
  }
}

}  // namespace
