// The object viewer: the two lists' kind tests over live records, the close
// with its unmark and blank spans, the step's selection wrap and marks,
// view-relative moves with truncation, and the mode's double-press window;
// and the game-state selector's steps.
#include "guest/debug_overlay/tests/overlay_test.h"

using namespace debug_overlay;
using object_pool::record;

namespace {
class ObjectViewerTest : public OverlayTest {
 protected:
  // Active list of records 3, 7, 12, ... with the given flags and word +24.
  void chain(const std::vector<std::tuple<s16, u16, u32>>& recs) {
    poke16(object_pool::kActiveHead, recs.empty() ? 0xFFFF : u16(std::get<0>(recs[0])));
    for (size_t k = 0; k < recs.size(); ++k) {
      const u32 r = record(std::get<0>(recs[k]));
      poke16(r + 6, k + 1 < recs.size() ? u16(std::get<0>(recs[k + 1])) : 0xFFFF);
      poke16(r + 8, std::get<1>(recs[k]));
      poke32(r + 24, std::get<2>(recs[k]));
    }
  }
  std::vector<s16> list() {
    std::vector<s16> v;
    for (u32 i = 0; i < peek32(kViewCount); ++i) v.push_back(s16(peek16(kViewList + 2 * i)));
    return v;
  }
};
}  // namespace

TEST_F(ObjectViewerTest, ListsTakeLiveRecordsByKind) {
  stub(kViewerClose);
  chain({{3, 0x0001, 0x00800010}, {7, 0x8001, 0x20}, {12, 0x0000, 0x20}, {20, 0x0001, 0x30},
         {21, 0x0001, 0x10}, {22, 0x0001, 0x50}, {23, 0x0001, 0x40}, {24, 0x0001, 0x0}});
  ASSERT_TRUE(run(kListKindA));
  EXPECT_EQ(list(), (std::vector<s16>{3, 20}));
  ASSERT_TRUE(run(kListKindB));
  EXPECT_EQ(list(), (std::vector<s16>{21, 22}));
  EXPECT_EQ(count(kViewerClose), 0);
  chain({});
  ASSERT_TRUE(run(kListKindA));
  EXPECT_EQ(peek32(kViewCount), 0u);
  EXPECT_EQ(count(kViewerClose), 1);
}

TEST_F(ObjectViewerTest, CloseUnmarksTheSelectedRecordAndBlanksItsSpans) {
  for (s16 i = 0; i < 3; ++i) poke16(kViewList + 2 * u32(i), u16(10 + i));
  for (s16 i = 10; i < 13; ++i) poke32(record(i) + 24, 0x02000001);
  poke32(kViewCount, 3);
  poke32(kViewPos, 2);
  poke32(kFlowFlags, 0x3000);
  ASSERT_TRUE(run(kViewerClose));
  EXPECT_EQ(peek32(record(12) + 24), 0x1u);
  EXPECT_EQ(peek32(record(11) + 24), 0x02000001u);
  EXPECT_EQ(peek32(kFlowFlags), 0x2000u);
  EXPECT_EQ(count(kPutTile), 15 + 19 + 3 * 15 + 3 * 10 + 8);
  EXPECT_EQ(args_of(kPutTile)[15 + 19 + 45], (std::vector<u32>{5, 14, 0x20, ATTR_TEXT}));
}

TEST_F(ObjectViewerTest, StepWrapsTheSelectionMovesTheMarkAndMovesTheRecord) {
  stub(kViewerPage);
  stub(kViewerClose);
  stub(kObjectPanel);
  for (s16 i = 0; i < 3; ++i) poke16(kViewList + 2 * u32(i), u16(40 + i));
  poke32(kViewCount, 3);
  poke32(kViewPos, 2);
  poke32(record(42) + 24, kViewMark);
  poke32(kViewMode, 5);  // mode 1
  poke32(kModeTable + 12 + 4, 3);
  poke16(kModeTable + 12 + 8, 0x100);
  poke16(0x802CED5Au, 0x1000);
  poke16(0x802D3090u + 2 * 0x1000, 0xFFFF);  // sine -1: 3 x -1 truncates to 0
  poke16(0x802D3090u + 2 * 0x5000, 0x4000);  // cosine 1.0: 3
  poke16(record(40) + 154, 0x1234);
  poke32(record(40) + 192, 100);
  poke32(record(40) + 200, 200);
  poke16(kP2New, 0x0002);
  poke16(kP2Held, 0x0020);
  poke32(kFlowFlags, FL_PANEL);
  ASSERT_TRUE(run(kViewerStep));
  EXPECT_EQ(peek32(kViewMode), 1u);
  EXPECT_EQ(peek32(kViewPos), 0u);
  EXPECT_EQ(peek32(record(42) + 24), 0u);
  EXPECT_EQ(peek32(record(40) + 24), kViewMark);
  EXPECT_EQ(peek16(kSelectedId), 0x1234);
  EXPECT_EQ(calls_of(kObjectPanel)[0].a[0], record(40) + 24);
  EXPECT_EQ(s32(peek32(record(40) + 192)), 97);
  EXPECT_EQ(s32(peek32(record(40) + 200)), 200);
  // Lift and turn with button 0x0004 held.
  poke16(kP2New, 0);
  poke16(kP2Held, 0x0004 | 0x0010 | 0x0080);
  poke16(record(40) + 250, 0xFF80);
  ASSERT_TRUE(run(kViewerStep));
  EXPECT_EQ(peek16(record(40) + 250), 0x0080);
  EXPECT_EQ(s32(peek32(record(40) + 196)), 3);
}

TEST_F(ObjectViewerTest, DoublePressWindowAdvancesTheMode) {
  stub(kViewerPage);
  stub(kViewerClose);
  poke16(kViewList, 5);
  poke32(kViewCount, 1);
  poke32(kViewMode, 3);
  poke16(kP2New, 0x0004 | 0x0008);
  ASSERT_TRUE(run(kViewerStep));
  EXPECT_EQ(peek32(kViewWindow), 29u);
  EXPECT_EQ(count(kViewerClose), 1);
  poke16(kP2New, 0);
  ASSERT_TRUE(run(kViewerStep));
  EXPECT_EQ(peek32(kViewWindow), 28u);
  poke16(kP2New, 0x0004);
  ASSERT_TRUE(run(kViewerStep));
  EXPECT_EQ(peek32(kViewMode), 0u);
  EXPECT_EQ(peek32(kViewWindow), 0u);
  EXPECT_EQ(peek32(record(5) + 24), kViewMark);
}

TEST_F(ObjectViewerTest, SelectorStepsWrapAndApplyEntries) {
  for (u32 n = 0; n < 21; ++n)
    for (u32 w = 0; w < 7; ++w) poke32(kEntries + kEntrySize * n + 4 * w, n * 16 + w);
  struct Case {
    u32 sel;
    u16 p1, sw;
    u32 want;
    std::vector<u32> applied;
  } cases[] = {{20, 0x20, 0, 0, {0}}, {0, 0x10, 0, 20, {20}}, {5, 0, 0x1000, 6, {6}}, {5, 0, 0x2000, 4, {4}},
               {7, 0x30, 0, 7, {8, 7}}, {7, 0, 0, 7, {}}};
  for (const auto& c : cases) {
    SetUp();
    stub(kApplyEntry);
    poke32(kSelection, c.sel);
    poke16(kP1New, c.p1);
    poke16(kSwitchNew, c.sw);
    poke32(kFrameCounter, 6);
    ASSERT_TRUE(call(0x800CF78Cu, 2, 4));
    EXPECT_EQ(peek32(kSelection), c.want);
    std::vector<u32> applied;
    for (const auto& a : calls_of(kApplyEntry)) applied.push_back(a.a[0]);
    EXPECT_EQ(applied, c.applied);
    ASSERT_EQ(count(kPrint), 5);
    EXPECT_EQ(calls_of(kPrint)[1].a[3], u32(ATTR_LABEL));
    EXPECT_EQ(calls_of(kPrint)[4].a[0], 18u);
    TearDown();
  }
  SetUp();
  for (u32 w = 0; w < 7; ++w) poke32(kEntries + 4 * w, w);
  poke32(kSelection, 9);
  ASSERT_TRUE(run(0x800CF768u));
  EXPECT_EQ(peek32(kSelection), 0u);
  EXPECT_EQ(peek32(kLinkMode + 0x0C), 1u);
  EXPECT_EQ(peek32(kLinkMode + 0x10), 2u);
  EXPECT_EQ(peek32(kLinkMode + 0x28), 6u);
}
