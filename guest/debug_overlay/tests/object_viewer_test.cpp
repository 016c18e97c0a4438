// The object viewer: the two lists' kind tests over live records, the close
// with its unmark and blank spans, the step's selection wrap and marks,
// view-relative moves with truncation, and the mode's double-press window;
// and the game-state selector's steps.
#include <array>
#include <bit>

#include "guest/debug_overlay/tests/overlay_test.h"
#include "guest/object_pool/object_pool.h"
#include "guest/testing/pool_bounds.h"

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
  chain({{3, 0x0001, 0x00800010},
         {7, 0x8001, 0x20},
         {12, 0x0000, 0x20},
         {20, 0x0001, 0x30},
         {21, 0x0001, 0x10},
         {22, 0x0001, 0x50},
         {23, 0x0001, 0x40},
         {24, 0x0001, 0x0}});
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

// The list walk with a next index on both sides of the pool's end, after a
// live record and after one that is not: the pool's last record, live and of
// the kind, is listed; an index past the pool, or below 0 other than -1,
// ends the walk as the end marker does, though the record past the pool is
// of the kind too.
TEST_F(ObjectViewerTest, ListWalkEndsAtAnIndexOutsideThePool) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    for (const u16 first : {u16(0x0001), u16(0x8001)}) {
      SCOPED_TRACE(testing::Message() << e.index << " " << first);
      SetUp();
      stub(kViewerClose);
      chain({{3, first, 0x10}, {399, 0x0001, 0x10}});
      pool_bounds::copy_record(399, 400);
      poke16(record(3) + object_pool::REC_NEXT, u16(e.index));
      ASSERT_TRUE(run(kListKindB));
      std::vector<s16> want;
      if (first == 1) want.push_back(3);
      if (e.in_pool) want.push_back(399);
      EXPECT_EQ(list(), want);
      TearDown();
    }
  }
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

// The list entry of the selected position on both sides of the pool's end,
// and -1. The pool's last record: row 9 (position 1 of count 1, the index,
// the mode's label), the lead and the record's name on row 10, its words
// +192..+200 in hexadecimal then as floats over the position scale, its
// halfwords +248..+252 likewise over the angle scale, its word +24. An entry
// outside the pool names no record: row 9 and the lead only, the index
// printed as the list holds it, although the records there hold fields too.
TEST_F(ObjectViewerTest, PageOfTheSelectedEntryOnBothSidesOfThePoolsEnd) {
  const auto& edges = pool_bounds::kIndexEdgesAndNone;
  for (const auto& e : edges) {
    SCOPED_TRACE(e.index);
    SetUp();
    for (s32 i : {399, 400, -1, -2}) {  // 0x7FFF lies past RAM
      const u32 r = record(i);
      poke32(r + 24, 0x02000011u);
      poke32(r + 28, 0x80360000u);
      poke32(r + 192, 300);
      poke32(r + 196, u32(-7));
      poke32(r + 200, 0x40000);
      poke16(r + 248, 0xC000);
      poke16(r + 250, 25);
      poke16(r + 252, 0x0102);
    }
    poke16(kViewList, u16(e.index));
    poke32(kViewCount, 1);
    poke32(kViewPos, 0);
    poke32(kViewMode, 6);  // mode 2
    poke32(kModeTable + 24, 0x80361000u);
    pokef(kPosScale, 3.0f);
    pokef(kAngleScale, 5.0f);
    ASSERT_TRUE(run(kViewerPage));
    std::vector<std::vector<u32>> want = {
        {kPrintDec, 1, 9, 1, 2},
        {kPutTile, 3, 9, 0x2F, ATTR_TEXT},
        {kPrintDec, 4, 9, 1, 2},
        {kPrintDec, 7, 9, u32(s32(e.index)), 3},
        {kPrint, 11, 9, 0x80361000u, ATTR_NUMBER},
        {kPrint, 1, 10, kNameLead, ATTR_TEXT},
    };
    if (e.in_pool) {
      const auto bits = [](float f) { return std::bit_cast<u32>(f); };
      want.push_back({kPrint, 1, 10, 0x80360000u, ATTR_TEXT});
      want.push_back({kPrintHex, 1, 11, 300, 8});
      want.push_back({kPrintHex, 1, 12, u32(-7), 8});
      want.push_back({kPrintHex, 1, 13, 0x40000, 8});
      want.push_back({kPrintFloat, 9, 11, bits(100.0f), 7});
      want.push_back({kPrintFloat, 9, 12, bits(-7.0f / 3.0f), 7});
      want.push_back({kPrintFloat, 9, 13, bits(262144.0f / 3.0f), 7});
      want.push_back({kPrintHex, 5, 14, 0xFFFFC000u, 4});
      want.push_back({kPrintHex, 5, 15, 25, 4});
      want.push_back({kPrintHex, 5, 16, 0x0102, 4});
      want.push_back({kPrintFloat, 9, 14, bits(-16384.0f / 5.0f), 6});
      want.push_back({kPrintFloat, 9, 15, bits(5.0f), 6});
      want.push_back({kPrintFloat, 9, 16, bits(258.0f / 5.0f), 6});
      want.push_back({kPrintHex, 1, 17, 0x02000011u, 8});
    }
    std::vector<std::vector<u32>> got;
    for (const auto& c : calls()) got.push_back({c.addr, c.a[0], c.a[1], c.a[2], c.a[3]});
    EXPECT_EQ(got, want);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The close with the selected entry on both sides of the pool's end, and
// -1: the pool's last record loses bit 25 of its word +24; an entry outside
// the pool names no record, and nothing is cleared there; the viewer bit
// goes off and the page is blanked either way.
TEST_F(ObjectViewerTest, CloseWithAnEntryOnBothSidesOfThePoolsEnd) {
  const auto& edges = pool_bounds::kIndexEdgesAndNone;
  for (const auto& e : edges) {
    SCOPED_TRACE(e.index);
    SetUp();
    for (s32 i : {399, 400, -1, -2}) poke32(record(i) + 24, 0x02000001u);
    poke16(kViewList + 4, u16(e.index));
    poke32(kViewCount, 3);
    poke32(kViewPos, 2);
    poke32(kFlowFlags, 0x3000);
    ASSERT_TRUE(run(kViewerClose));
    for (s32 i : {399, 400, -1, -2})
      EXPECT_EQ(peek32(record(i) + 24), i == e.index && e.in_pool ? 0x1u : 0x02000001u) << i;
    EXPECT_EQ(peek32(kFlowFlags), 0x2000u);
    EXPECT_EQ(count(kPutTile), 15 + 19 + 3 * 15 + 3 * 10 + 8);
    TearDown();
  }
}

// The step's old and new entries on both sides of the pool's end, and -1
// (position 2 steps on to 0). The pool's last record as the new entry is
// marked, gives the selected id, is shown in the panel and moved by the held
// button; as the old entry it loses its mark. An entry outside the pool
// names no record: nothing is marked, cleared, shown or moved there and the
// selected id stays; the position still moves.
TEST_F(ObjectViewerTest, StepWithEntriesOnBothSidesOfThePoolsEnd) {
  const auto& edges = pool_bounds::kIndexEdgesAndNone;
  for (const auto& e : edges) {
    for (bool is_new : {true, false}) {
      SCOPED_TRACE(testing::Message() << e.index << (is_new ? " new" : " old"));
      SetUp();
      stub(kViewerPage);
      stub(kViewerClose);
      stub(kObjectPanel);
      for (s32 i : {399, 400, -1, -2, 40, 42}) {  // 0x7FFF lies past RAM
        poke32(record(i) + OBJ_STATE_FLAGS, OBJF_VIEWER_SELECTED | 1u);
        poke16(record(i) + 154, u16(0x1000 + i));
        poke32(record(i) + 192, 100);
      }
      const s16 entries[3] = {is_new ? e.index : s16(40), 41, is_new ? s16(42) : e.index};
      for (u32 k = 0; k < 3; ++k) poke16(kViewList + 2 * k, u16(entries[k]));
      poke32(kViewCount, 3);
      poke32(kViewPos, 2);
      poke32(kModeTable + 4, 1);  // mode 0: move step 1, fixed axes
      poke16(kSelectedId, 0x5555);
      poke16(kP2New, 0x0002);
      poke16(kP2Held, 0x0020);
      poke32(kFlowFlags, FL_PANEL);
      ASSERT_TRUE(run(kViewerStep));
      EXPECT_EQ(peek32(kViewPos), 0u);
      const s32 chosen = is_new ? (e.in_pool ? 399 : -100) : 40;
      const s32 left = is_new ? 42 : (e.in_pool ? 399 : -100);
      for (s32 i : {399, 400, -1, -2, 40, 42}) {
        const u32 mark = i == left ? 1u : OBJF_VIEWER_SELECTED | 1u;
        EXPECT_EQ(peek32(record(i) + OBJ_STATE_FLAGS), mark) << i;
        EXPECT_EQ(s32(peek32(record(i) + 192)), i == chosen ? 99 : 100) << i;
      }
      EXPECT_EQ(peek16(kSelectedId), chosen == -100 ? 0x5555 : u16(0x1000 + chosen));
      EXPECT_EQ(count(kObjectPanel), chosen == -100 ? 0 : 1);
      TearDown();
    }
  }
}

TEST_F(ObjectViewerTest, StepWrapsTheSelectionMovesTheMarkAndMovesTheRecord) {
  stub(kViewerPage);
  stub(kViewerClose);
  stub(kObjectPanel);
  for (s16 i = 0; i < 3; ++i) poke16(kViewList + 2 * u32(i), u16(40 + i));
  poke32(kViewCount, 3);
  poke32(kViewPos, 2);
  poke32(record(42) + OBJ_STATE_FLAGS, OBJF_VIEWER_SELECTED);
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
  EXPECT_EQ(peek32(record(40) + OBJ_STATE_FLAGS), OBJF_VIEWER_SELECTED);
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
  EXPECT_EQ(peek32(record(5) + OBJ_STATE_FLAGS), OBJF_VIEWER_SELECTED);
}

TEST_F(ObjectViewerTest, SelectorStepsWrapAndApplyEntries) {
  for (u32 n = 0; n < 21; ++n)
    for (u32 w = 0; w < 7; ++w) poke32(kEntries + kEntrySize * n + 4 * w, n * 16 + w);
  struct Case {
    u32 sel;
    u16 p1, sw;
    u32 want;
    std::vector<u32> applied;
  } cases[] = {{20, 0x20, 0, 0, {0}},  {0, 0x10, 0, 20, {20}},  {5, 0, 0x1000, 6, {6}},
               {5, 0, 0x2000, 4, {4}}, {7, 0x30, 0, 7, {8, 7}}, {7, 0, 0, 7, {}}};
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

TEST_F(ObjectViewerTest, ApplyEntryFillsSixBlockWords) {
  // Entry words +0 and +4 go in plus one, +12 .. +24 unchanged, +8 nowhere;
  // the block words between and around keep their canaries.
  struct Case {
    u32 n;
    std::array<u32, 7> entry;
    std::array<u32, 6> block;  // +0x0C, +0x10, +0x1C, +0x20, +0x24, +0x28
  } cases[] = {
      {0, {2, 0, 0x77, 0xA, 0xB, 0xC, 0xD}, {3, 1, 0xA, 0xB, 0xC, 0xD}},
      {1, {0xFFFFFFFFu, 0x7FFFFFFFu, 5, 0x80000000u, 1, 2, 3}, {0, 0x80000000u, 0x80000000u, 1, 2, 3}},
      {20, {5, 3, 2, 0x1234, 0x5678, 0x9ABC, 0xDEF0}, {6, 4, 0x1234, 0x5678, 0x9ABC, 0xDEF0}},
  };
  const u32 written[] = {0x0C, 0x10, 0x1C, 0x20, 0x24, 0x28};
  for (const auto& c : cases) {
    SetUp();
    fill(kEntries, 21 * kEntrySize, 0xEE);
    for (u32 w = 0; w < 7; ++w) poke32(kEntries + kEntrySize * c.n + 4 * w, c.entry[w]);
    fill(kLinkMode, 0x30, 0xCC);
    ASSERT_TRUE(call(kApplyEntry, c.n));
    for (u32 k = 0; k < 6; ++k) EXPECT_EQ(peek32(kLinkMode + written[k]), c.block[k]) << c.n << " " << k;
    for (u32 off : {0x00u, 0x04u, 0x08u, 0x14u, 0x18u, 0x2Cu}) EXPECT_EQ(peek32(kLinkMode + off), 0xCCCCCCCCu) << off;
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ObjectViewerTest, ObjectPanelShowsTheNameAndSeventeenFields) {
  // Each field's neighbours hold other bytes, so a wrong width or offset
  // shows; the halfwords go to the print sign-extended.
  const u32 r = record(11);
  fill(r, 696, 0x99);
  poke32(r + 24, 0x02000001u);
  poke32(r + 28, 0x80360000u);
  poke32(r + 36, 0x12345678u);
  poke32(r + 192, 0xFFFFFF38u);
  poke32(r + 196, 0x00000007u);
  poke32(r + 200, 0x80000000u);
  poke16(r + 154, 0x8001);
  poke16(r + 248, 0x7FFF);
  poke16(r + 250, 0xFFFE);
  poke16(r + 252, 0x0102);
  poke16(r + 152, 0xA55A);  // byte +152 is 0xA5
  poke16(r + 158, 0x9ABC);
  poke16(r + 164, 0x0001);
  poke16(r + 282, 0xC000);
  poke16(r + 168, 0x1234);
  poke16(r + 132, 0xFEDC);
  poke16(r + 134, 0x807F);  // byte +134 is 0x80
  poke16(r + 286, 0x8000);
  std::vector<u32> attrs;
  stub(kPrintHex, [&](u32) { attrs.push_back(peek32(g::r(g::SP) + 16)); });
  g::r(g::S0, 0x5151);
  ASSERT_TRUE(call(kObjectPanel, r + 24));
  struct line {
    u32 addr, a0, a1, a2, a3;
  };
  const line want[] = {
      {kPrint, 17, 1, 0x802C4078u, 0xF000},  {kPrint, 17, 1, 0x80360000u, 0xF000},
      {kPrint, 17, 2, 0x802C4090u, 0xE000},  {kPrintHex, 23, 2, 0xFFFF8001u, 4},
      {kPrint, 17, 3, 0x802C4098u, 0xE000},  {kPrintHex, 19, 3, 0x12345678u, 8},
      {kPrint, 17, 4, 0x802C409Cu, 0xE000},  {kPrintHex, 19, 4, 0xFFFFFF38u, 8},
      {kPrint, 17, 5, 0x802C40A0u, 0xE000},  {kPrintHex, 19, 5, 0x00000007u, 8},
      {kPrint, 17, 6, 0x802C40A4u, 0xE000},  {kPrintHex, 19, 6, 0x80000000u, 8},
      {kPrint, 17, 7, 0x802C40A8u, 0xE000},  {kPrintHex, 23, 7, 0x00007FFFu, 4},
      {kPrint, 17, 8, 0x802C40B0u, 0xE000},  {kPrintHex, 23, 8, 0xFFFFFFFEu, 4},
      {kPrint, 17, 9, 0x802C40B8u, 0xE000},  {kPrintHex, 23, 9, 0x00000102u, 4},
      {kPrint, 17, 10, 0x802C40C0u, 0xE000}, {kPrintHex, 19, 10, 0x02000001u, 8},
      {kPrint, 28, 2, 0x802C40C4u, 0xE000},  {kPrintHex, 36, 2, 0x000000A5u, 2},
      {kPrint, 28, 3, 0x802C40D0u, 0xE000},  {kPrintHex, 34, 3, 0xFFFF9ABCu, 4},
      {kPrint, 28, 4, 0x802C40D8u, 0xE000},  {kPrintHex, 34, 4, 0x00000001u, 4},
      {kPrint, 28, 6, 0x802C40E0u, 0xE000},  {kPrintHex, 34, 6, 0xFFFFC000u, 4},
      {kPrint, 28, 7, 0x802C40E8u, 0xE000},  {kPrintHex, 34, 7, 0x00001234u, 4},
      {kPrint, 28, 8, 0x802C40F0u, 0xE000},  {kPrintHex, 34, 8, 0xFFFFFEDCu, 4},
      {kPrint, 28, 9, 0x802C40F8u, 0xE000},  {kPrintHex, 36, 9, 0x00000080u, 2},
      {kPrint, 28, 10, 0x802C4104u, 0xE000}, {kPrintHex, 34, 10, 0xFFFF8000u, 4},
  };
  const auto& got = calls();
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].addr, want[k].addr) << k;
    EXPECT_EQ((std::array<u32, 4>{got[k].a[0], got[k].a[1], got[k].a[2], got[k].a[3]}),
              (std::array<u32, 4>{want[k].a0, want[k].a1, want[k].a2, want[k].a3}))
        << k;
  }
  EXPECT_EQ(attrs, std::vector<u32>(17, 0xC000));
  EXPECT_EQ(g::r(g::S0), 0x5151u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ObjectViewerTest, PanelEraseBlanksRowsTenDownToOne) {
  g::r(g::S0, 0x5151);
  ASSERT_TRUE(call(kPanelErase));
  std::vector<std::vector<u32>> want;
  for (u32 row = 10; row >= 1; --row) want.push_back({17, row, 0x802C410Cu, 0xF000});
  EXPECT_EQ(args_of(kPrint), want);
  EXPECT_EQ(calls().size(), 10u);
  EXPECT_EQ(g::r(g::S0), 0x5151u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
