// The sound test pages: set-up, what a frame draws (labels, values, the sound
// CPU's text), the cursor and value rules, and start, stop and exit on both
// pages.
#include <gtest/gtest.h>

#include <string>

#include "guest/sound_service/tests/sound_test_support.h"

using namespace sound_test;

namespace {

// Runs the set-up and frame routines of two test pages, A and B, against stubbed printing and
// sound calls. A test places the cursor and values in guest memory, frame() adds the button words
// and runs one routine, and the stubs log what it does: prints go to draws, the other stubbed
// actions to acts, both in call order. The tests compare these lists and the guest words left
// behind. Each frame() call empties both lists first, so they describe one run.
constexpr u32 kSetUpA = 0x800A02B0u, kFrameA = 0x800A0320u, kSetUpB = 0x800A07C8u, kFrameB = 0x800A0824u;
// Both pages share the cursor and the test value; the slot number and slot value belong to page
// A's items 5 and 6.
constexpr u32 kCursor = 0x802CEB58u, kTestValue = 0x802CEB5Cu, kSlotNumber = 0x802CEB60u, kSlotValue = 0x802CEB64u;
// The repeat word moves the cursor and changes values, the new word starts, stops and exits, and
// the held word writes page A's parameter slot.
constexpr u32 kModeWord = 0x802CED8Cu, kHeld = 0x802CEDA0u, kNew = 0x802CED9Eu, kRepeat = 0x802CED92u;
constexpr u32 kClearPage = 0x800008B8u, kPrint = 0x800016BCu, kPrintDec = 0x8000173Cu, kPrintHex = 0x8000191Cu;
constexpr u32 kSave = 0x8000C3A0u;

// One logged print. Fields that a printer does not take stay 0 or empty, so whole records can be
// compared. The fifth field is the attribute for kPrint but the width for the number printers,
// whose attribute is in attr.
struct draw {
  u32 fn;
  u32 col, row, value, width_or_attr, attr;
  std::string text;
  bool operator==(const draw& o) const {
    return fn == o.fn && col == o.col && row == o.row && value == o.value && width_or_attr == o.width_or_attr &&
           attr == o.attr && text == o.text;
  }
};
std::ostream& operator<<(std::ostream& os, const draw& d) {
  return os << std::hex << "{" << d.fn << " " << std::dec << d.col << "," << d.row << std::hex << " v=" << d.value
            << " " << d.width_or_attr << " " << d.attr << " '" << d.text << "'}" << std::dec;
}

class SoundTestPagesTest : public GuestRoutineTest {
 protected:
  bool playing = false;
  std::vector<draw> draws;
  std::vector<u32> acts;  // non-drawing calls in order
  void SetUp() override {
    GuestRoutineTest::SetUp();
    playing = false;
    draws.clear();
    acts.clear();
    stub(kPrint, [this](u32) {
      std::string t;
      // The text is copied at the time of the call, up to its zero byte; the limit of 64 ends the
      // loop if the zero is missing.
      for (u32 a = g::r(g::A2); g::rd8(a) && t.size() < 64; ++a) t += char(g::rd8(a));
      draws.push_back({kPrint, g::r(g::A0), g::r(g::A1), 0, g::r(g::A3), 0, t});
    });
    for (u32 f : {kPrintDec, kPrintHex})
      stub(f, [this, f](u32) {
        // The attribute is the number printers' fifth argument, so it is read from the stack.
        draws.push_back({f, g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), g::rd32(g::r(g::SP) + 16), ""});
      });
    stub(kChannelBusy, [this](u32) { g::r(g::V0, playing ? 1 : 0); });
    for (u32 f : {kClearPage, kDefaults, kSendLevels, kSave, kParamWrite, kChannelStart, kChannelStop, kNumberedSound})
      stub(f, [this, f](u32) { acts.push_back(f); });
    // Each label's text becomes the low 12 bits of its own address in decimal, so a logged print
    // shows which string was used: 0x802C341C holds "1052".
    for (u32 a : {0x802C341Cu, 0x802C3428u, 0x802C3434u, 0x802C3440u, 0x802C344Cu, 0x802C3458u, 0x802C3468u,
                  0x802C3470u, 0x802C3478u, 0x80135A70u, 0x802C3410u, 0x802C3480u, 0x802C348Cu})
      poke_str(a, (std::to_string(a & 0xFFF)).c_str());
    // The four level bytes behind items 0 to 3; 63 and 0 are the limits at which raising and
    // lowering stop.
    poke_bytes(0x802CEE08u, {10, 63, 0, 5});
    g::wr16(kSoundInit, 1);
  }
  bool frame(u32 routine, u16 repeat = 0, u16 fresh = 0, u16 held = 0) {
    poke16(kRepeat, repeat);
    poke16(kNew, fresh);
    poke16(kHeld, held);
    draws.clear();
    acts.clear();
    const bool ok = run(routine);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }
  void state(s32 cursor, s32 value, u32 slot = 0, u32 pv = 0) {
    poke32(kCursor, u32(cursor));
    poke32(kTestValue, u32(value));
    poke32(kSlotNumber, slot);
    poke32(kSlotValue, pv);
  }
  // Scripts the sound CPU's text as 15 halfwords with the first character in the high byte: "HI"
  // gives 0x4849 and then zeros. Characters beyond the 30th are dropped.
  void sound_text(const std::string& s) {
    for (u32 k = 0; k < 15; ++k) {
      const u8 hi = 2 * k < s.size() ? u8(s[2 * k]) : 0, lo = 2 * k + 1 < s.size() ? u8(s[2 * k + 1]) : 0;
      script_read(0xA4400400u + 2 * k, {u32(hi << 8 | lo)});
    }
  }
};

// Page A resets the slot words and clears the init flag, while page B leaves all three alone; the
// odd values stored beforehand make the difference visible.
TEST_F(SoundTestPagesTest, SetUpsResetTheirPage) {
  poke32(kSlotNumber, 0x77);
  poke32(kSlotValue, 0x1230);
  ASSERT_TRUE(frame(kSetUpA));
  EXPECT_EQ(acts, (std::vector<u32>{kClearPage, kDefaults, kSendLevels}));
  EXPECT_EQ(calls_of(kSendLevels)[0].a[0], 0x802CEE08u);
  EXPECT_EQ(draws, (std::vector<draw>{{kPrint, 10, 2, 0, 0xE000, 0, std::to_string(0x410)}}));
  EXPECT_EQ(peek32(kTestValue), 1u);
  EXPECT_EQ(peek32(kCursor), 4u);
  EXPECT_EQ(peek32(kSlotNumber), 0u);
  EXPECT_EQ(peek32(kSlotValue), 0x3000u);
  EXPECT_EQ(g::rds16(kSoundInit), 0);
  EXPECT_EQ(peek32(kModeWord), 68u);

  // Also puts the init flag back to 1 after page A cleared it, which the last check on page B
  // relies on.
  SetUp();
  poke32(kSlotNumber, 0x77);
  poke32(kSlotValue, 0x1230);
  poke32(kTestValue, 9);
  ASSERT_TRUE(frame(kSetUpB));
  EXPECT_EQ(acts, (std::vector<u32>{kClearPage, kDefaults, kSendLevels}));
  EXPECT_EQ(draws, (std::vector<draw>{{kPrint, 10, 2, 0, 0xE000, 0, std::to_string(0x480)}}));
  EXPECT_EQ(peek32(kTestValue), 0u);
  EXPECT_EQ(peek32(kCursor), 4u);
  EXPECT_EQ(peek32(kSlotNumber), 0x77u);
  EXPECT_EQ(peek32(kSlotValue), 0x1230u);
  EXPECT_EQ(g::rds16(kSoundInit), 1);
  EXPECT_EQ(peek32(kModeWord), 70u);
}

// The list fixes the order of the prints as well as their content. The test value appears in
// decimal and in hexadecimal, both with attribute 0xD000 while the channel is busy. The sound text
// is printed last, over the string already drawn at column 6, row 20.
TEST_F(SoundTestPagesTest, PageADrawsItsItemsValuesAndTheSoundText) {
  state(5, 2048, 0xAB, 0xFFF0);
  playing = true;
  sound_text("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");  // 30 characters: 29 show
  ASSERT_TRUE(frame(kFrameA));
  const u32 E = 0xE000, D = 0xD000;
  auto s = [](u32 a) { return std::to_string(a & 0xFFF); };
  const std::vector<draw> want = {
      {kPrint, 6, 5, 0, E, 0, s(0x41C)},
      {kPrint, 6, 7, 0, E, 0, s(0x428)},
      {kPrint, 6, 9, 0, E, 0, s(0x434)},
      {kPrint, 6, 11, 0, E, 0, s(0x440)},
      {kPrint, 4, 13, 0, E, 0, s(0x44C)},
      {kPrint, 4, 16, 0, D, 0, s(0x458)},
      {kPrint, 20, 16, 0, E, 0, s(0x468)},
      {kPrintDec, 16, 5, 10, 2, E, ""},
      {kPrintDec, 16, 7, 63, 2, E, ""},
      {kPrintDec, 16, 9, 0, 2, E, ""},
      {kPrintDec, 16, 11, 5, 2, E, ""},
      {kPrint, 15, 14, 0, E, 0, s(0x470)},
      {kPrintDec, 16, 13, 2048, 4, D, ""},
      {kPrintHex, 16, 14, 2048, 4, D, ""},
      {kPrintHex, 17, 16, 0xAB, 2, E, ""},
      {kPrintHex, 25, 16, 0xFFF0, 4, E, ""},
      {kPrint, 2, 18, 0, E, 0, s(0x478)},
      {kPrint, 6, 20, 0, E, 0, s(0xA70)},
      {kPrint, 6, 20, 0, D, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012"},
  };
  EXPECT_EQ(draws, want);
  EXPECT_EQ(count(kChannelBusy), 2);
  EXPECT_TRUE(acts.empty());

  sound_text("HI");  // an early zero ends it
  playing = false;
  ASSERT_TRUE(frame(kFrameA));
  EXPECT_EQ(draws.back().text, "HI");
  // Index 12 is the decimal test value, which returns to 0xE000 once the channel is idle.
  EXPECT_EQ(draws[12].attr, E);
}

TEST_F(SoundTestPagesTest, CursorAndValueRules) {
  struct Case {
    u32 page;
    s32 cursor;
    u16 repeat;
    s32 cursor_after;
  };
  // 0x80 moves up and 0x40 down, wrapping over items 0 to 6 on page A and 0 to 4 on page B. With
  // both bits set up wins, so 3 becomes 2.
  for (const Case& c : {Case{kFrameA, 0, 0x80, 6}, Case{kFrameA, 6, 0x40, 0}, Case{kFrameA, 3, 0xC0, 2},
                        Case{kFrameB, 0, 0x80, 4}, Case{kFrameB, 4, 0x40, 0}, Case{kFrameB, 2, 0x40, 3}}) {
    SetUp();
    state(c.cursor, 1);
    ASSERT_TRUE(frame(c.page, c.repeat));
    EXPECT_EQ(g::rds32(kCursor), c.cursor_after) << c.cursor;
    TearDown();
  }
  struct Value {
    s32 item;
    u16 repeat;
    u32 addr;
    u32 before, after;
    // True for the level items, which are sent and saved even when the limit leaves the value as
    // it was, as with 63 staying 63.
    bool sends;
  };
  // 0x10 raises and 0x20 lowers. Levels stop at 0 and 63 and the test value stops at 0, but the
  // slot number wraps between 255 and 0 and the slot value between 0xFFF0 and 0.
  const Value values[] = {
      {0, 0x10, 0x802CEE08u, 10, 11, true},    {1, 0x10, 0x802CEE09u, 63, 63, true},
      {2, 0x20, 0x802CEE0Au, 0, 0, true},      {3, 0x30, 0x802CEE0Bu, 5, 6, true},  // raise wins
      {1, 0x10, 0x802CEE09u, 62, 63, true},    {2, 0x20, 0x802CEE0Au, 1, 0, true},  // one from each limit
      {4, 0x20, kTestValue, 1, 0, false},      {3, 0x20, 0x802CEE0Bu, 5, 4, true},
      {4, 0x20, kTestValue, 0, 0, false},      {4, 0x10, kTestValue, 2047, 2048, false},
      {5, 0x10, kSlotNumber, 255, 0, false},   {5, 0x20, kSlotNumber, 0, 255, false},
      {6, 0x10, kSlotValue, 0xFFF0, 0, false}, {6, 0x20, kSlotValue, 0, 0xFFF0, false},
  };
  for (const Value& v : values) {
    for (u32 page : {kFrameA, kFrameB}) {
      if (page == kFrameB && v.item > 4) continue;
      SetUp();
      // This must come before the value under test is written, because it sets the test value and
      // both slot words to 0.
      state(v.item, 0, 0, 0);
      // Levels are single bytes side by side, so a word write would spill into the neighbouring
      // ones.
      if (v.addr >= 0x802CEE08u && v.addr <= 0x802CEE0Bu)
        poke8(v.addr, u8(v.before));
      else
        poke32(v.addr, v.before);
      ASSERT_TRUE(frame(page, v.repeat));
      const u32 got = v.addr >= 0x802CEE08u && v.addr <= 0x802CEE0Bu ? peek8(v.addr) : peek32(v.addr);
      EXPECT_EQ(got, v.after) << v.item << " " << std::hex << v.repeat;
      EXPECT_EQ(acts, v.sends ? (std::vector<u32>{kSendLevels, kSave}) : std::vector<u32>{}) << v.item;
      TearDown();
    }
  }
}

TEST_F(SoundTestPagesTest, StartStopExitAndTheParameterSlot) {
  // Page A: held 0x400 writes the slot; start with value 2 writes slot 254
  // first; start, stop and exit in one frame, in that order.
  state(0, 2, 0x12, 0x3450);
  // 0x908 sets three new bits at once, 0x800 being the start, so one frame shows the order of all
  // the actions.
  ASSERT_TRUE(frame(kFrameA, 0, 0x908, 0x400));
  EXPECT_EQ(acts, (std::vector<u32>{kParamWrite, kParamWrite, kChannelStart, kChannelStop}));
  auto pw = calls_of(kParamWrite);
  EXPECT_EQ(pw[0].a[0], 0x12u);
  EXPECT_EQ(pw[0].a[1], 0x3450u);
  EXPECT_EQ(pw[1].a[0], 254u);
  EXPECT_EQ(pw[1].a[1], 300u);
  EXPECT_EQ(calls_of(kChannelStart)[0].a[0], 0u);
  EXPECT_EQ(calls_of(kChannelStart)[0].a[1], 2u);
  EXPECT_EQ(calls_of(kChannelStop)[0].a[0], 0u);
  EXPECT_EQ(peek32(kModeWord), 3u);
  EXPECT_EQ(g::rds16(kSoundInit), 1);  // page A leaves it alone

  SetUp();
  state(0, 7);
  ASSERT_TRUE(frame(kFrameA, 0, 0x800));
  // With value 7 the channel starts directly; the extra write of 300 to slot 254 seen above for
  // value 2 is absent.
  EXPECT_EQ(acts, (std::vector<u32>{kChannelStart}));

  // Page B: the numbered sound, 700 + value; bit 0x400 is not tested; exit
  // sets the init flag.
  SetUp();
  state(0, 0);
  // Cleared first, so that the 1 found after the frame must come from the exit.
  g::wr16(kSoundInit, 0);
  ASSERT_TRUE(frame(kFrameB, 0, 0x908, 0x400));
  EXPECT_EQ(acts, (std::vector<u32>{kNumberedSound, kChannelStop}));
  EXPECT_EQ(calls_of(kNumberedSound)[0].a[0], 700u);
  EXPECT_EQ(g::rds16(kSoundInit), 1);
  EXPECT_EQ(peek32(kModeWord), 3u);
  // Page B shows only value + 700 in hexadecimal.
  int hex = 0;
  for (const draw& d : draws)
    if (d.fn == kPrintHex) {
      ++hex;
      EXPECT_EQ(d, (draw{kPrintHex, 16, 13, 700, 4, 0xE000, ""}));
    }
  EXPECT_EQ(hex, 1);
  // 13 prints, against page A's 19.
  EXPECT_EQ(draws.size(), 5u + 4u + 1u + 3u);
}

}  // namespace
