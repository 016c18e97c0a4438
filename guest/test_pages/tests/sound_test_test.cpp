// The sound test: starting, stopping and restarting the chosen code on
// channel 0, the 600-pass countdown, the status text on three rows, and the
// menu page's values, cursor, leaving and sub-pages.
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

constexpr u32 kStep = 0x8000E274u;
constexpr u32 kMenu = 0x8000E368u;
constexpr u32 kCode = 0x802CE7CCu, kKeyed = 0x802CE7C8u, kTimer = 0x802CE7D0u;
constexpr u32 kBusy = 0x8009DA68u, kStart = 0x8009D9A8u, kStop = 0x8009D9F0u, kCancel = 0x8009EF28u;
constexpr u32 kStatusText = 0x8009D220u;

class SoundTestTest : public PageTest {
 protected:
  // The answer of the busy stub. The start and stop routines are just recorded and do not change
  // it, so a test sets by hand whether the channel is still playing.
  bool playing = false;
  std::string status = "SOUND OK";
  void SetUp() override {
    PageTest::SetUp();
    playing = false;
    status = "SOUND OK";
    stub(kBusy, [this](u32) { g::r(g::V0, playing ? 1 : 0); });
    record(kStart);
    record(kStop);
    record(kCancel);
    // The status text copy: n - 1 characters, blank-padded, and a 0.
    stub(kStatusText, [this](u32) {
      const u32 buf = g::r(g::A0), n = g::r(g::A1);
      for (u32 i = 0; i + 1 < n; ++i) poke8(buf + i, u8(i < status.size() ? status[i] : ' '));
      poke8(buf + n - 1, 0);
    });
    // Matches no code the page can select, so code 0 is not taken for the code already keyed.
    poke32(kKeyed, 0xFFFFFFFFu);
  }
  bool step(u16 fresh = 0) {
    keys(0, fresh);
    // Dropping the earlier calls makes actions() the calls of this one step, in order.
    recorded.clear();
    return run(kStep);
  }
  std::vector<u32> actions() const {
    std::vector<u32> v;
    for (const auto& r : recorded) v.push_back(r.addr);
    return v;
  }
};

}  // namespace

TEST_F(SoundTestTest, APressStartsStopsOrRestartsTheCode) {
  poke32(kCode, 0);
  ASSERT_TRUE(step(0x4000));  // idle channel: start, even code 0
  EXPECT_EQ(actions(), (std::vector<u32>{kStart}));
  EXPECT_EQ(recorded[0].a0, 0u);
  EXPECT_EQ(recorded[0].a1, 0u);
  EXPECT_EQ(peek32(kKeyed), 0u);
  // The pass that starts the code also counts: 600 is set and 1 taken off at once.
  EXPECT_EQ(peek32(kTimer), 599u);

  playing = true;
  ASSERT_TRUE(step(0x4000));  // the same code playing: stop
  EXPECT_EQ(actions(), (std::vector<u32>{kStop}));
  EXPECT_EQ(peek32(kTimer), 0u);
  // The stop leaves the keyed code at 0 and the stub still answers busy, so the press is again
  // read as the same code playing. It must not start the sound anew.
  ASSERT_TRUE(step(0x4000));  // pressed again (busy bit still set): stop again
  EXPECT_EQ(actions(), (std::vector<u32>{kStop}));

  poke32(kCode, 0x123);
  ASSERT_TRUE(step(0x4000));  // another code playing: cancel request, start
  // The order matters: the cancel for channel 0 comes before the start of the new code, and no
  // stop call is made.
  EXPECT_EQ(actions(), (std::vector<u32>{kCancel, kStart}));
  EXPECT_EQ(recorded[0].a0, 0u);
  EXPECT_EQ(recorded[1].a1, 0x123u);
  EXPECT_EQ(peek32(kKeyed), 0x123u);
  EXPECT_EQ(peek32(kTimer), 599u);

  // The keyed code still equals the chosen one here. What turns the press into a start rather than
  // a stop is the idle channel.
  playing = false;
  ASSERT_TRUE(step(0x4000));  // ended by itself: start again
  EXPECT_EQ(actions(), (std::vector<u32>{kStart}));
  EXPECT_EQ(peek32(kTimer), 599u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The stop belongs to the pass that takes the timer from 1 to 0. A timer already at 0 stays there
// and causes no second stop.
TEST_F(SoundTestTest, TheCountdownStopsTheChannelOnce) {
  poke32(kTimer, 2);
  ASSERT_TRUE(step());
  EXPECT_TRUE(actions().empty());
  EXPECT_EQ(peek32(kTimer), 1u);
  ASSERT_TRUE(step());
  EXPECT_EQ(actions(), (std::vector<u32>{kStop}));
  EXPECT_EQ(recorded[0].a0, 0u);
  EXPECT_EQ(peek32(kTimer), 0u);
  ASSERT_TRUE(step());
  EXPECT_TRUE(actions().empty());
  // As a signed number this is -16. The countdown runs for values above 0, so the word stays as it
  // is; an unsigned test would have taken it to 0xFFFFFFEF.
  poke32(kTimer, 0xFFFFFFF0u);
  ASSERT_TRUE(step());
  EXPECT_TRUE(actions().empty());
  EXPECT_EQ(peek32(kTimer), 0xFFFFFFF0u);
}

// The rows hold 96 characters together. The text of 40 B and 60 C is 100 long, so its last four
// are not shown: 32 B, then 8 B with 24 C, then 32 C.
TEST_F(SoundTestTest, TheStatusTextFillsThreeRowsOf32) {
  struct Case {
    std::string text;
    std::string rows[3];
  } cases[] = {
      {"SOUND OK", {"SOUND OK" + std::string(24, ' '), std::string(32, ' '), std::string(32, ' ')}},
      {std::string(32, 'A'), {std::string(32, 'A'), std::string(32, ' '), std::string(32, ' ')}},
      {std::string(40, 'B') + std::string(60, 'C'),
       {std::string(32, 'B'), std::string(8, 'B') + std::string(24, 'C'), std::string(32, 'C')}},
      // A letter that changes every character: each row starts exactly 32 on.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR",
       {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF", "GHIJKLMNOPQRSTUVWXYZABCDEFGHIJKL", "MNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR"}},
  };
  for (const auto& c : cases) {
    status = c.text;
    // Untouched cells read as -1 afterwards, which lets the checks below see a row that runs past
    // column 38 or starts before column 7.
    canary_rows(15, 19);
    ASSERT_TRUE(step());
    for (s32 r = 0; r < 3; ++r) EXPECT_EQ(cells_text(7, 16 + r, 32, 0xE000), c.rows[r]) << r;
    for (s32 r = 16; r <= 18; ++r) EXPECT_EQ(entry_at(39, r), -1) << r;  // each row ends after 32
    EXPECT_EQ(entry_at(6, 18), -1);
  }
}

TEST_F(SoundTestTest, TheMenuPageShowsSettingsAndCodeAndRunsTheStep) {
  lines(0x8022A610u, 4);
  for (auto [addr, t] : std::vector<std::pair<u32, const char*>>{{0x802C25B0u, "SOUND"},
                                                                 {0x802C2668u, "SUB"},
                                                                 {0x802C28B0u, "VOL"},
                                                                 {0x802C28B8u, "%"},
                                                                 {0x802C28C0u, "CODE"},
                                                                 {0x802C28C8u, "STAT"},
                                                                 {0x8011AB40u, "HINT"}})
    text(addr, t);
  poke8(setting(0x0B), 7);
  poke8(default_of(0x0B), 7);
  // The default mark compares the bytes, not the shown digits: 123 and its default 23 both show
  // "23", yet the value counts as changed and gets 0xD000.
  poke8(setting(0x0A), 123);
  poke8(default_of(0x0A), 23);
  poke32(kCode, 338);
  on_page(25, 1, 20, 8);
  keys(0, 0, 0);
  ASSERT_TRUE(run(kMenu));
  // The value is printed as value + 100 and its last two digits are shown, which supplies the
  // leading zero: 7 becomes 107 and shows "07".
  EXPECT_EQ(cells_text(30, 7, 2, 0xF000), "07");
  EXPECT_EQ(cells_text(30, 9, 2, 0xD000), "23");
  EXPECT_EQ(cells_text(22, 12, 3, 0xD000), "338");
  EXPECT_EQ(cells_text(23, 9, 1, 0xE000), "%");
  EXPECT_EQ(line_attr(1), 0xD000u);
  EXPECT_EQ(cells_text(7, 16, 8, 0xE000), "SOUND OK");  // the step ran
  EXPECT_TRUE(footer_shown(26));
  EXPECT_EQ(cells_text(3, 28, 4, 0xE000), "HINT");
  // The code has no default byte; 0 takes the role of the default and gets 0xF000, any other code
  // 0xD000.
  poke32(kCode, 0);
  ASSERT_TRUE(run(kMenu));
  EXPECT_EQ(cells_text(22, 12, 3, 0xF000), "000");
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // The bytes are unsigned: 255 + 100 = 355 shows "55", 200 + 100 = 300
  // shows "00" (read as signed they would be -1 + 100 = 99 and -56 + 100 = 44).
  poke8(setting(0x0B), 0xFF);
  poke8(setting(0x0A), 200);
  ASSERT_TRUE(run(kMenu));
  EXPECT_EQ(cells_text(30, 7, 2, 0xD000), "55");
  EXPECT_EQ(cells_text(30, 9, 2, 0xD000), "00");
}

TEST_F(SoundTestTest, TheMenuPageLeavesOrOpensItsSubPages) {
  lines(0x8022A610u, 4);
  // Line 3 forward: line 0, which stops channel 0 and leaves.
  poke32(kTimer, 300);
  on_page(25, 3, 20, 8);
  keys(0x2000, 0x0200);
  ASSERT_TRUE(run(kMenu));
  EXPECT_EQ(peek32(kTimer), 0u);
  EXPECT_EQ(count(screens::kClearPage), 1);
  EXPECT_EQ(recorded.back().addr, kStop);
  EXPECT_EQ(page(), 20);
  EXPECT_EQ(cursor(), 8);
  // Line 2 opens its sub-page over this one; the sound keeps running.
  recorded.clear();
  poke32(kTimer, 300);
  on_page(25, 2, 20, 8);
  keys(0, 0x0200);
  ASSERT_TRUE(run(kMenu));
  EXPECT_EQ(page(), 32);
  EXPECT_EQ(depth(), 2);
  // One pass counted off while the sub-page opened, so the step runs in this pass too, and the
  // timer is not reset as it is on leaving.
  EXPECT_EQ(peek32(kTimer), 299u);
  // Still the one clear from the first half of the test, since the fixture was not set up again:
  // opening the sub-page adds none.
  EXPECT_EQ(count(screens::kClearPage), 1);
  EXPECT_TRUE(recorded.empty());
}
