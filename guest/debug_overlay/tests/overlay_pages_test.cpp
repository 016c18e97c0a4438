// The dispatcher's branches and the installed slot, the debug menu items'
// bit steps, the editing pages' value steps and leave, and the tally line of
// the active objects.
#include <array>
#include <utility>
#include <vector>

#include "guest/debug_overlay/tests/overlay_test.h"
#include "guest/text_window/text_window.h"
#include "guest/object_pool/object_pool.h"

using namespace debug_overlay;

namespace {
constexpr u32 kPage = 0x80350000u;
class OverlayPagesTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    for (u32 a : {kPage, kBlankBlock, kMenuAOpen, kMenuAStep, kViewerStep, kViewerClose, kMenuBStep, kMenuBOpen,
                  0x8008BFA0u, 0x8009842Cu})
      stub(a);
  }
  // Runs a menu item that only calls out, over a flags word and an a0 of the
  // test's own; the item leaves the flags word and the stack as they were.
  void run_calling_item(u32 routine) {
    constexpr u32 kFlags = 0x00102005u;
    poke32(kFlowFlags, kFlags);
    g::r(g::A0, 0x00C0FFEEu);
    ASSERT_TRUE(run(routine)) << std::hex << routine;
    EXPECT_EQ(peek32(kFlowFlags), kFlags) << std::hex << routine;
    EXPECT_EQ(g::r(g::SP), kStackTop) << std::hex << routine;
  }
};
}  // namespace

TEST_F(OverlayPagesTest, DispatcherRunsInstalledRoutineViewerOrDebugMenu) {
  struct Case {
    u32 flags;
    s16 pause;
    u16 fresh;
    std::vector<u32> calls;
    u32 flags_after;
  } cases[] = {
      {0x15200, 1, BTN_MENU, {kPage}, 0x5000},
      {0x1000, 1, 0, {kViewerStep}, 0x1000},
      {0x1000, 0, 0, {kViewerClose}, 0},
      {0x0020, 0, BTN_MENU, {kInfoBlank, kBlankBlock}, 0},
      {0x0000, 0, BTN_MENU, {kMenuAOpen, kInfoPanel, kMenuAStep}, 0x20},
      {0x0020, 0, 0, {kInfoPanel, kMenuAStep}, 0x20},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kInstalled, kPage);
    poke32(kFlowFlags, c.flags);
    poke16(kPause, u16(c.pause));
    poke16(kP2New, c.fresh);
    ASSERT_TRUE(run(0x800D08A0u));
    EXPECT_EQ(called_addrs(), c.calls) << std::hex << c.flags;
    EXPECT_EQ(peek32(kFlowFlags), c.flags_after) << std::hex << c.flags;
    TearDown();
  }
  SetUp();
}

TEST_F(OverlayPagesTest, InstallEndAndSlotCall) {
  stub(kBlankBlock);
  ASSERT_TRUE(call(0x800D05E0u, kPage));
  EXPECT_EQ(peek32(kInstalled), kPage);
  EXPECT_EQ(peek32(kFlowFlags), u32(FL_INSTALLED));
  EXPECT_EQ(calls_of(kInfoBlank)[0].a[1], 9u);
  EXPECT_EQ(args_of(kBlankBlock)[0], (std::vector<u32>{1, 12, 16, 4}));
  ASSERT_TRUE(run(0x800D0634u));
  EXPECT_EQ(peek32(kFlowFlags), 0u);
  ASSERT_TRUE(run(0x800D064Cu));
  EXPECT_EQ(count(kPage), 1) << "the slot call does not test the bit";
  poke32(kInstalled, 0);
  ASSERT_TRUE(run(0x800D064Cu));
  EXPECT_EQ(count(kPage), 1) << "an empty slot calls nothing";
}

TEST_F(OverlayPagesTest, FlagItemsChangeOnlyTheirBits) {
  struct Case {
    u32 routine, before, after;
  } cases[] = {{0x800D1534u, 0, 0x10008},
               {0x800D1534u, 0x8, 0x10000},
               {0x800D1534u, 0x80010001, 0x80010009},  // bit 16 already set: it stays set
               {0x800D1568u, 0, 0x01000000},
               {0x800D1568u, 0x01000000, 0x03000000},
               {0x800D1568u, 0x03000005, 0x5},
               {0x800D1568u, 0x02000000, 0x01000000},
               {0x800D14F8u, 0x3, 0x2},
               {0x800D1550u, 0x100001, 0x1},
               {0x800D17C8u, 0x1, 0x201},
               // The flips of bits 0 and 20 the other way, from clear to set,
               // and the bit 9 item, which sets: a word with bit 9 already set
               // keeps it, one with every other bit set gains it.
               {0x800D14F8u, 0xFFFFFFFEu, 0xFFFFFFFFu},
               {0x800D1550u, 0x00000006u, 0x00100006u},
               {0x800D17C8u, 0x00000205u, 0x00000205u},
               {0x800D17C8u, 0xFFFFFDFFu, 0xFFFFFFFFu}};
  for (const auto& c : cases) {
    poke32(kFlowFlags, c.before);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(peek32(kFlowFlags), c.after) << std::hex << c.routine << " " << c.before;
  }
}

TEST_F(OverlayPagesTest, ValueItemsShowTheirSetting) {
  poke32(kFlowFlags, 0x1);
  ASSERT_TRUE(call(0x800D17DCu, 20, 14));
  poke32(kFlowFlags, 0x0);
  ASSERT_TRUE(call(0x800D17DCu, 20, 14));
  poke16(kSelectedId, 0x00AB);
  ASSERT_TRUE(call(0x800D1994u, 10, 3));
  EXPECT_EQ(args_of(kPrint),
            (std::vector<std::vector<u32>>{
                {20, 14, 0x802C3F14u, ATTR_LABEL}, {20, 14, 0x802C3F18u, ATTR_TEXT}, {10, 3, 0x802C3F18u, ATTR_TEXT}}));
  EXPECT_EQ(args_of(kPrintHex)[0], (std::vector<u32>{14, 3, 0xAB, 4}));
}

TEST_F(OverlayPagesTest, PanelItemErasesAndHidesTheBufferedWindowWhenSwitchedOff) {
  stub(kPanelErase);
  stub(0x800D0124u);
  poke32(kFlowFlags, FL_PANEL);
  ASSERT_TRUE(run(0x800D172Cu));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kPanelErase, 0x800D0124u}));
  ASSERT_TRUE(run(0x800D172Cu));
  EXPECT_EQ(count(0x800D0124u), 1);
  EXPECT_EQ(peek32(kFlowFlags), u32(FL_PANEL));
}

TEST_F(OverlayPagesTest, LevelAngleAndByteSteps) {
  struct Case {
    u32 routine, at;
    u16 v, partner;
    u32 down;
    u16 want, want_partner;
  } cases[] = {
      {0x800D2CECu, kLevel1, 0x3FC0, 0x0100, 0, 0x4000, 0}, {0x800D2CECu, kLevel1, 0x2000, 0x2000, 0, 0x2080, 0x1F80},
      {0x800D2CECu, kLevel1, 0x0040, 0x0100, 1, 0, 0x0100}, {0x800D2D68u, kLevel2, 0x2000, 0x2000, 0, 0x2080, 0x1F80},
      {0x800D2DE4u, 0x80100000u, 0xFF00, 0, 0, 0x0100, 0},  {0x800D2DE4u, 0x80100000u, 0x0100, 0, 1, 0xFF00, 0},
  };
  for (const auto& c : cases) {
    const u32 partner = c.at == kLevel1 ? kLevel2 : kLevel1;
    poke16(c.at, c.v);
    if (c.at != 0x80100000u) poke16(partner, c.partner);
    ASSERT_TRUE(call(c.routine, c.at, c.down));
    EXPECT_EQ(peek16(c.at), c.want) << std::hex << c.v;
    if (c.at != 0x80100000u) {
      EXPECT_EQ(peek16(partner), c.want_partner) << std::hex << c.v;
    }
  }
  const std::tuple<u8, u32, u8> bytes[] = {{250, 0, 254}, {254, 0, 254}, {3, 1, 3}, {4, 1, 0}};
  for (auto [v, down, want] : bytes) {
    poke8(0x80100010u, v);
    ASSERT_TRUE(call(0x800D2E08u, 0x80100010u, down));
    EXPECT_EQ(peek8(0x80100010u), want);
  }
}

// The value shown in hexadecimal digits with the H after them: the signed
// halfword as 4 digits, the unsigned byte as 2, each at (a0, a1) in the
// number attribute, the H at column a0 + the digits.
TEST_F(OverlayPagesTest, HexValueItemsPrintTheDigitsThenTheLetterH) {
  struct Case {
    u32 routine, col, row;
    u16 half;  // at the value's address; a byte reads its high byte
    u32 value, digits;
  } cases[] = {
      {0x800D2E44u, 20, 7, 0x8001, 0xFFFF8001u, 4},
      {0x800D2E44u, 3, 12, 0x7FFE, 0x00007FFEu, 4},
      {0x800D2E9Cu, 9, 5, 0xF07F, 0x000000F0u, 2},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    poke16(0x80100020u, c.half);
    ASSERT_TRUE(call(c.routine, c.col, c.row, 0x80100020u));
    ASSERT_EQ(called_addrs().size(), 2 * (i + 1)) << std::hex << c.routine;
    EXPECT_EQ(calls()[2 * i].addr, kPrintHex) << std::hex << c.routine;
    EXPECT_EQ(args_of(kPrintHex)[i], (std::vector<u32>{c.col, c.row, c.value, c.digits})) << std::hex << c.routine;
    EXPECT_EQ(peek32(calls_of(kPrintHex)[i].sp + 16), u32(ATTR_NUMBER)) << std::hex << c.routine;
    EXPECT_EQ(args_of(kPutTile)[i], (std::vector<u32>{c.col + c.digits, c.row, 0x48, ATTR_NUMBER}))
        << std::hex << c.routine;
  }
}

TEST_F(OverlayPagesTest, PageBAppliesTheWorkingCopyAndTheStoredOneOnLeave) {
  poke32(kLocalIndex, 1);
  poke32(kRecords + kRecordSize + 880, 0x2);
  poke8(kDepthCopy, 0x35);
  poke8(kDepthCopy + 1, 0x40);
  poke8(kStoredDepth1, 0x72);
  poke8(kStoredDepth1 + 1, 0x10);
  for (u32 i = 0; i < 16; ++i) poke32(kColourTable + 4 * i, 0x00110000u * i + 1);
  stub(kEndInstalled);
  stub_seq(kMenuBStep, {0, 1});
  ASSERT_TRUE(run(0x800D2B40u));
  ASSERT_TRUE(run(0x800D2B40u));
  EXPECT_EQ(args_of(0x8009842Cu),
            (std::vector<std::vector<u32>>{{5, 0x40, 0x00330001u, 0}, {2, 0x10, 0x00770001u, 0}}));
  EXPECT_EQ(count(kEndInstalled), 1);
  EXPECT_EQ(args_of(kBlankBlock)[0], (std::vector<u32>{1, 10, 16, 3}));
}

TEST_F(OverlayPagesTest, PageAOpensFromTheStoredBlockAndWritesTheLiveOne) {
  poke32(kLocalIndex, 0);
  stub(kInstallOverlay);
  for (u32 k = 0; k < 12; ++k) poke8(kStoredParam0 + k, u8(0xA0 + k));
  ASSERT_TRUE(run(0x800D2A38u));
  EXPECT_EQ(peek32(kParamCopy), 0xA0A1A2A3u);
  EXPECT_EQ(calls_of(kInstallOverlay)[0].a[0], 0x800D2950u);
  poke32(kLightInUse, 0x802F4060u + 842);
  stub_ret(kMenuBStep, 0);
  ASSERT_TRUE(run(0x800D2950u));
  EXPECT_EQ(peek32(0x802F4060u + 842 + 8), 0xA8A9AAABu);
  const auto pv = calls_of(0x8008BFA0u);
  ASSERT_EQ(pv.size(), 1u);
  EXPECT_EQ(pv[0].a[0], u32(-180));
  EXPECT_EQ(pv[0].a[2], u32(s32(s16(0xA0A1))));
  EXPECT_EQ(peek32(pv[0].sp + 24), 4u);
}

// Page B opens with the working copy from the stored setting (the second
// one while bit 0x2 of the own record's word +880 is set), its step
// installed, then its three-item menu opened.
TEST_F(OverlayPagesTest, PageBOpensFromTheStoredSettingOfItsCopy) {
  for (const u32 flags : {0x2u, 0xFFFFFFFDu}) {
    SetUp();
    poke32(kLocalIndex, 1);
    poke32(kRecords + kRecordSize + 880, flags);
    poke8(kStoredDepth0, 0x21);
    poke8(kStoredDepth0 + 1, 0x43);
    poke8(kStoredDepth1, 0x65);
    poke8(kStoredDepth1 + 1, 0x87);
    poke8(kDepthCopy + 2, 0x5A);
    stub(kInstallOverlay);
    stub(kMenuBOpen);
    ASSERT_TRUE(run(0x800D2C2Cu));
    const bool second = flags & 0x2u;
    EXPECT_EQ(peek8(kDepthCopy), second ? 0x65u : 0x21u) << std::hex << flags;
    EXPECT_EQ(peek8(kDepthCopy + 1), second ? 0x87u : 0x43u) << std::hex << flags;
    EXPECT_EQ(peek8(kDepthCopy + 2), 0x5Au);
    ASSERT_EQ(called_addrs(), (std::vector<u32>{kInstallOverlay, kMenuBOpen}));
    EXPECT_EQ(calls()[0].a[0], 0x800D2B40u);
    EXPECT_EQ(args_of(kMenuBOpen)[0], (std::vector<u32>{1, 11, 16, 3}));
    EXPECT_EQ(peek32(calls()[1].sp + 16), 3u);
    EXPECT_EQ(peek32(calls()[1].sp + 20), 0x802401FCu);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
  SetUp();
}

TEST_F(OverlayPagesTest, TallyLineCountsActiveRecordsByClass) {
  using object_pool::record;
  struct rec_setup {
    s32 index;
    s16 next;
    u16 flags;
    u32 cls;  // word +24
  };
  struct Case {
    const char* what;
    u16 head;
    std::vector<rec_setup> recs;
    std::array<u32, 6> counts;
  } cases[] = {
      {"empty list", 0xFFFF, {{6, -1, 0x0001, 0}}, {0, 0, 0, 0, 0, 0}},
      {"mixed list",
       5,
       {
           {5, 9, 0x8001, 0x0070},         // released: not counted
           {9, 2, 0x0001, 0x00800070},     // count 6 only
           {2, 12, 0x0001, 0x0070},        // counts 2 and 3
           {12, 30, 0x0003, 0x0050},       // counts 4 and 5
           {30, 7, 0x0001, 0x0030},        // count 2 only
           {7, 3, 0x0001, 0x0000},         // count 1
           {3, 40, 0x0000, 0x00800000},    // not active: not counted
           {40, 41, 0x0001, 0xFF7FFF4Fu},  // 0x10 clear: count 1, whatever 0x20 and 0x40
           {41, 0, 0x7FFF, 0x0010},        // count 4 only
           {0, 1, 0x0001, 0x00800010},     // count 6
           {1, -2, 0x0001, 0x0060},        // count 1; -2 ends the list too
           {6, 8, 0x0001, 0x0000},         // not on the list
       },
       {3, 2, 1, 2, 1, 2}},
      // A next index on both sides of the pool's end: the pool's last record
      // is counted; past the pool, or below 0 other than -1, the list ends
      // there, though the records there would count.
      {"next 399", 5, {{5, 399, 0x0001, 0}, {399, -1, 0x0001, 0}}, {2, 0, 0, 0, 0, 0}},
      {"next 400", 5, {{5, 400, 0x0001, 0}, {400, -1, 0x0001, 0}}, {1, 0, 0, 0, 0, 0}},
      {"next 0x7FFF", 5, {{5, 0x7FFF, 0x0001, 0}}, {1, 0, 0, 0, 0, 0}},
      {"next -2", 5, {{5, -2, 0x0001, 0}, {-2, -1, 0x0001, 0}}, {1, 0, 0, 0, 0, 0}},
      {"head 400", 400, {{400, -1, 0x0001, 0}}, {0, 0, 0, 0, 0, 0}},
  };
  namespace tw = text_window;
  const u32 labels[6] = {0x802C3EDCu, 0x802C3EE8u, 0x802C3EF0u, 0x802C3EFCu, 0x802C3EF0u, 0x802C3F04u};
  for (const auto& c : cases) {
    SetUp();
    for (u32 a : {tw::kPrintDec, tw::kWindowPrint, tw::kWindowHex, tw::kPutChar}) stub(a);
    poke16(object_pool::kActiveHead, c.head);
    for (const auto& r : c.recs) {
      poke16(record(r.index) + object_pool::REC_NEXT, u16(r.next));
      poke16(record(r.index) + object_pool::REC_FLAGS, r.flags);
      poke32(record(r.index) + 24, r.cls);
    }
    poke32(0x802F4020u, 0xDEADBEEFu);
    for (int k = 0; k < 6; ++k) g::r(g::S0 + k, u32(0x5000 + k));
    ASSERT_TRUE(call(0x800D0670u)) << c.what;
    std::vector<std::pair<u32, std::vector<u32>>> want;
    for (u32 k = 0; k < 6; ++k) {
      want.push_back({tw::kPrintDec, {c.counts[k], 2}});
      want.push_back({tw::kWindowPrint, {labels[k]}});
    }
    want.push_back({tw::kWindowPrint, {0x802C3F10u}});
    want.push_back({tw::kWindowHex, {0xDEADBEEFu, 8}});
    want.push_back({tw::kPutChar, {10}});
    std::vector<std::pair<u32, std::vector<u32>>> got;
    for (const auto& call : calls()) {
      const size_t n = call.addr == tw::kPrintDec || call.addr == tw::kWindowHex ? 2 : 1;
      got.push_back({call.addr, std::vector<u32>(call.a, call.a + n)});
    }
    EXPECT_EQ(got, want) << c.what;
    for (int k = 0; k < 6; ++k) EXPECT_EQ(g::r(g::S0 + k), u32(0x5000 + k)) << c.what;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The three-state setting's string: bit 24 clear (also with bit 25 alone)
// the string at 0x802C3F74 in 0xF000; bit 24 alone 0x802C3F6C in 0xE000;
// both bits 0x802C3F64 in 0xE000. The other bits do not count.
TEST_F(OverlayPagesTest, ThreeStateValueShowsOneStringPerState) {
  struct Case {
    u32 flags, text, attr;
  } cases[] = {{0x00000000u, 0x802C3F74u, 0xF000}, {0x02000000u, 0x802C3F74u, 0xF000},
               {0x01000000u, 0x802C3F6Cu, 0xE000}, {0x03000000u, 0x802C3F64u, 0xE000},
               {0xFCFFFFFFu, 0x802C3F74u, 0xF000}, {0xFDFFFFFFu, 0x802C3F6Cu, 0xE000}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kFlowFlags, c.flags);
    ASSERT_TRUE(call(0x800D1934u, 21, 15));
    EXPECT_EQ(args_of(kPrint), (std::vector<std::vector<u32>>{{21, 15, c.text, c.attr}})) << std::hex << c.flags;
    EXPECT_EQ(peek32(kFlowFlags), c.flags);
    TearDown();
  }
}

// The player-record items act on this cabinet's record (index 1 at
// 0x802F4060 + 1140, index 0 at 0x802F4060): the event with a1 = 0. The
// second item first stores 1 in the record's counter +928, so the event sees
// 1; the first leaves the counter at 5. Neither touches the halfword +930 or
// the other record.
TEST_F(OverlayPagesTest, PlayerRecordItemsSendTheEventForTheOwnRecord) {
  for (const auto& [index, preset] : {std::pair{1u, false}, {1u, true}, {0u, false}, {0u, true}}) {
    const u32 kOwn = 0x802F4060u + 1140u * index, kOther = 0x802F4060u + 1140u * (1 - index);
    SetUp();
    poke32(0x802CEE28u, index);
    poke16(kOwn + 928, 5);
    poke16(kOwn + 930, 0x7777);
    poke16(kOther + 928, 9);
    u32 seen = 0;
    stub(0x80026E00u, [&seen](u32) { seen = g::rd16(g::r(g::A0) + 928); });
    ASSERT_TRUE(run(preset ? 0x800D1670u : 0x800D1624u));
    const auto e = calls_of(0x80026E00u);
    ASSERT_EQ(e.size(), 1u) << index << preset;
    EXPECT_EQ(e[0].a[0], kOwn) << index << preset;
    EXPECT_EQ(e[0].a[1], 0u);
    EXPECT_EQ(seen, preset ? 1u : 5u);
    EXPECT_EQ(peek16(kOwn + 928), preset ? 1u : 5u);
    EXPECT_EQ(peek16(kOwn + 930), 0x7777u);
    EXPECT_EQ(peek16(kOther + 928), 9u);
    TearDown();
  }
}

// Bits 1 and 2 flip both ways: from a word with the bit clear and others set
// (0x80000009 ^ 0x2 = 0x8000000B, 0x0000000B ^ 0x4 = 0x0000000F), and from
// all bits set (0xFFFFFFFF less the bit).
TEST_F(OverlayPagesTest, FlipItemsOfBitsOneAndTwoTurnTheirBitEitherWay) {
  struct Case {
    u32 routine, before, after;
  } cases[] = {{0x800D150Cu, 0x80000009u, 0x8000000Bu},
               {0x800D150Cu, 0xFFFFFFFFu, 0xFFFFFFFDu},
               {0x800D1520u, 0x0000000Bu, 0x0000000Fu},
               {0x800D1520u, 0xFFFFFFFFu, 0xFFFFFFFBu}};
  for (const auto& c : cases) {
    poke32(kFlowFlags, c.before);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(peek32(kFlowFlags), c.after) << std::hex << c.routine << " " << c.before;
    EXPECT_TRUE(calls().empty());
  }
}

// Each value item prints its set string in 0xE000 when its bit alone is set,
// and its clear string in 0xF000 when every other bit is set, at the column
// and row it is given (23, 9). Bits 2 and 20 share their two strings.
TEST_F(OverlayPagesTest, ValueItemsOfBitsOneTwoThreeAndTwentyShowTheirOwnBit) {
  struct Case {
    u32 routine, bit, on, off;
  } cases[] = {{0x800D1820u, 0x00000002u, 0x802C3F1Cu, 0x802C3F28u},
               {0x800D1864u, 0x00000004u, 0x802C3F34u, 0x802C3F3Cu},
               {0x800D18A8u, 0x00000008u, 0x802C3F44u, 0x802C3F4Cu},
               {0x800D18ECu, 0x00100000u, 0x802C3F34u, 0x802C3F3Cu}};
  for (const auto& c : cases) {
    for (const bool set : {true, false}) {
      SetUp();
      const u32 flags = set ? c.bit : ~c.bit;
      poke32(kFlowFlags, flags);
      ASSERT_TRUE(call(c.routine, 23, 9));
      EXPECT_EQ(args_of(kPrint), (std::vector<std::vector<u32>>{{23, 9, set ? c.on : c.off, set ? 0xE000u : 0xF000u}}))
          << std::hex << c.routine << " " << flags;
      EXPECT_EQ(called_addrs(), (std::vector<u32>{kPrint})) << std::hex << c.routine;
      EXPECT_EQ(peek32(kFlowFlags), flags);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
  SetUp();
}

// The page items call page A's opener (0x800D2A38) or page B's (0x800D2C2C),
// and the text window item the output switch 0x800CFBD4 with -1; nothing
// else, and the flags word is left alone.
TEST_F(OverlayPagesTest, PageAndWindowItemsCallTheirOneRoutine) {
  struct Case {
    u32 routine, target;
  } cases[] = {{0x800D15C4u, 0x800D2A38u}, {0x800D15E4u, 0x800D2C2Cu}, {0x800D1604u, 0x800CFBD4u}};
  for (const auto& c : cases) {
    SetUp();
    for (u32 a : {0x800D2A38u, 0x800D2C2Cu, 0x800CFBD4u}) stub(a);
    run_calling_item(c.routine);
    ASSERT_EQ(called_addrs(), (std::vector<u32>{c.target})) << std::hex << c.routine;
    if (c.target == 0x800CFBD4u) {
      EXPECT_EQ(calls_of(c.target)[0].a[0], 0xFFFFFFFFu);
    }
    TearDown();
  }
  SetUp();
}

// The four paused-only items: with the signed pause halfword 0x802CED90 at
// 0x0100 or -32768 (low byte 0) or at 0x0040 (high byte 0) they make their
// calls; at 0, with the halfwords on either side non-zero, none.
// 0x800D16C4 and 0x800D16F8 call 0x800850DC, then 0x800850E4 with a0 = 0
// and 1; 0x800D1770 opens the viewer through 0x800D0A4C, 0x800D179C through
// 0x800D0A00.
TEST_F(OverlayPagesTest, PausedItemsActOnlyWhileThePauseHalfwordIsNonZero) {
  struct Case {
    u32 routine;
    std::vector<u32> calls;
    u32 a0;  // of 0x800850E4
  } cases[] = {{0x800D16C4u, {0x800850DCu, 0x800850E4u}, 0},
               {0x800D16F8u, {0x800850DCu, 0x800850E4u}, 1},
               {0x800D1770u, {0x800D0A4Cu}, 0},
               {0x800D179Cu, {0x800D0A00u}, 0}};
  for (const auto& c : cases) {
    for (const u16 pause : {u16(0x0100), u16(0x8000), u16(0x0040), u16(0)}) {
      SetUp();
      for (u32 a : {0x800850DCu, 0x800850E4u, 0x800D0A4Cu, 0x800D0A00u}) stub(a);
      poke16(0x802CED8Eu, 0x5A5A);
      poke16(0x802CED90u, pause);
      poke16(0x802CED92u, 0x5A5A);
      run_calling_item(c.routine);
      ASSERT_EQ(called_addrs(), pause ? c.calls : std::vector<u32>{}) << std::hex << c.routine << " " << pause;
      if (pause && c.calls.size() == 2) {
        EXPECT_EQ(calls_of(0x800850E4u)[0].a[0], c.a0) << std::hex << c.routine;
      }
      TearDown();
    }
  }
  SetUp();
}

TEST_F(OverlayPagesTest, PanelValueShowsBothSettingsAndTheSignedId) {
  struct Case {
    u32 flags;
    u16 id;
    u32 text, attr, shown_id;
  } cases[] = {{0x00002000u, 0xFFFF, 0x802C3F14u, 0xE000, 0xFFFFFFFFu},
               {0xFFFFDFFFu, 0x7FFF, 0x802C3F18u, 0xF000, 0x00007FFFu}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kFlowFlags, c.flags);
    poke16(0x802CF070u, c.id);
    g::r(g::S0, 0x5150);
    g::r(g::S1, 0x5151);
    ASSERT_TRUE(call(0x800D1994u, 12, 7));
    EXPECT_EQ(args_of(kPrint), (std::vector<std::vector<u32>>{{12, 7, c.text, c.attr}})) << std::hex << c.flags;
    const auto hex = calls_of(kPrintHex);
    ASSERT_EQ(hex.size(), 1u);
    EXPECT_EQ((std::vector<u32>{hex[0].a[0], hex[0].a[1], hex[0].a[2], hex[0].a[3]}),
              (std::vector<u32>{16, 7, c.shown_id, 4}))
        << std::hex << c.flags;
    EXPECT_EQ(peek32(hex[0].sp + 16), 0xC000u);
    EXPECT_EQ(g::r(g::S0), 0x5150u);
    EXPECT_EQ(g::r(g::S1), 0x5151u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
  SetUp();
}

// The hexadecimal value routines: the digits at (column, row), then the
// letter H after them, each straight through its 22 words with its two
// calls; the halfword is read signed, the byte unsigned.
TEST_F(OverlayPagesTest, HexValuesShowTheirDigitsAndTheLetterH) {
  struct Case {
    u32 routine;
    u16 stored;  // a halfword at the address (a byte routine reads its first byte)
    u32 value;
    u32 digits;
  } cases[] = {{0x800D2E44u, 0x8001, 0xFFFF8001u, 4}, {0x800D2E9Cu, 0xF123, 0xF1u, 2}};
  for (const auto& c : cases) {
    SetUp();
    poke16(0x80100020u, c.stored);
    g::r(g::A0, 10);
    g::r(g::A1, 7);
    g::r(g::A2, 0x80100020u);
    EXPECT_EQ(spent(c.routine), cost(22, 2)) << std::hex << c.routine;
    EXPECT_EQ(args_of(kPrintHex), (std::vector<std::vector<u32>>{{10, 7, c.value, c.digits}})) << std::hex << c.routine;
    ASSERT_EQ(calls_of(kPrintHex).size(), 1u);
    EXPECT_EQ(peek32(calls_of(kPrintHex)[0].sp + 16), u32(ATTR_NUMBER)) << std::hex << c.routine;
    EXPECT_EQ(args_of(kPutTile), (std::vector<std::vector<u32>>{{10 + c.digits, 7, 0x48, u32(ATTR_NUMBER)}}))
        << std::hex << c.routine;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// Page B's opener: the working copy from the stored setting (the second one
// while bit 0x2 of this cabinet's record word +880 is set), page B's step
// installed, its menu of three items opened at column 1, row 11.
TEST_F(OverlayPagesTest, PageBOpensFromTheStoredSettingOfTheRecord) {
  struct Case {
    u32 record_flags;
    u8 want0, want1;
  } cases[] = {{0x0, 0x35, 0x40}, {0x2, 0x72, 0x10}, {0xFFFFFFFDu, 0x35, 0x40}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kLocalIndex, 1);
    poke32(kRecords + kRecordSize + 880, c.record_flags);
    poke8(kStoredDepth0, 0x35);
    poke8(kStoredDepth0 + 1, 0x40);
    poke8(kStoredDepth1, 0x72);
    poke8(kStoredDepth1 + 1, 0x10);
    stub(kInstallOverlay);
    ASSERT_TRUE(run(0x800D2C2Cu));
    EXPECT_EQ(peek8(kDepthCopy), c.want0) << std::hex << c.record_flags;
    EXPECT_EQ(peek8(kDepthCopy + 1), c.want1) << std::hex << c.record_flags;
    ASSERT_EQ(calls_of(kInstallOverlay).size(), 1u);
    EXPECT_EQ(calls_of(kInstallOverlay)[0].a[0], 0x800D2B40u);
    ASSERT_EQ(calls_of(kMenuBOpen).size(), 1u);
    const auto open = calls_of(kMenuBOpen)[0];
    EXPECT_EQ((std::vector<u32>{open.a[0], open.a[1], open.a[2], open.a[3]}), (std::vector<u32>{1, 11, 16, 3}));
    EXPECT_EQ(peek32(open.sp + 16), 3u);
    EXPECT_EQ(peek32(open.sp + 20), kPageBItems);
    TearDown();
  }
}
