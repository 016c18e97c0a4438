// The output pulse test page: one pulse request per new press of 0x0100,
// the two lines' blinking, and leaving.
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

constexpr u32 kPage = 0x8000DF34u;

// Only the page itself runs; the status header and the pulse step are stubs. SetUp is not repeated
// between passes of one test, so the call log grows from pass to pass.
class PulseTestPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    stub(kStatusHeader);
    stub(controls::kPulseStep);
    text(0x802C26FCu, "PULSE");
    text(0x8011AAC8u, "PRESS");
    text(0x802C2660u, "BACK");
    on_page(24, 0, 20, 6);
  }
  bool pass(u16 fresh, u16 idle = 0) {
    keys(0, fresh, idle);
    return run(kPage);
  }
};

}  // namespace

// The header is call 0, so the pulse request is call 1. The pass with 0xFEFF holds every new press
// except 0x0100 and must not add a second request.
TEST_F(PulseTestPageTest, APressRequestsOnePulse) {
  ASSERT_TRUE(pass(0x0100));
  ASSERT_EQ(count(controls::kPulseStep), 1);
  EXPECT_EQ(calls()[1].a[0], 1u);
  ASSERT_TRUE(pass(0x0000));
  ASSERT_TRUE(pass(0xFEFF));
  EXPECT_EQ(count(controls::kPulseStep), 1);
  EXPECT_EQ(cells_text(6, 10, 5, 0xE000), "PULSE");
  EXPECT_TRUE(footer_shown());
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The press line follows bit 2 of the idle counter and the back line bit 8, each turning 0xE000
// while its bit is set; at 10 both are.
TEST_F(PulseTestPageTest, TheLinesBlinkAtTheirOwnRates) {
  struct Case {
    u16 idle;
    u32 press, back;
  } cases[] = {{0, 0xD000, 0xD000}, {2, 0xE000, 0xD000}, {8, 0xD000, 0xE000}, {10, 0xE000, 0xE000}};
  for (const auto& c : cases) {
    ASSERT_TRUE(pass(0, c.idle));
    EXPECT_EQ(cells_text(8, 15, 5, c.press), "PRESS") << c.idle;
    EXPECT_EQ(cells_text(6, 22, 4, c.back), "BACK") << c.idle;
  }
}

TEST_F(PulseTestPageTest, APressAndConfirmTogetherRequestThenLeave) {
  ASSERT_TRUE(pass(0x0300));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kStatusHeader, controls::kPulseStep, screens::kClearPage}));
  EXPECT_EQ(page(), 20);
  EXPECT_EQ(cursor(), 6);
}
