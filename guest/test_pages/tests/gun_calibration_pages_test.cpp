// The calibration pages: leaving and starting at step 0, the steps of each
// page with usable and refused shots, what a finished run stores and saves,
// and the capture screen's leave flag.
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

// The two calibration pages and the capture page run for real here, while the free-aim, centre and
// bottom screens they call are replaced by recorders. The top target has no recorder, so its own
// code runs in the four-step test.
constexpr u32 kOneShot = 0x8000F94Cu, kFourStep = 0x8000FA78u, kCapture = 0x8000FE34u;
constexpr u32 kFreeAim = 0x8000F51Cu, kCentre = 0x8000F6C4u, kBottom = 0x8000F874u;
constexpr u32 kAimOffsets = 0x80090C70u, kCaptureScreen = 0x800912D8u;
constexpr u32 kHRef = 0x802CEE0Cu, kVRef = 0x802CEE0Eu, kUp = 0x802CEE12u, kDown = 0x802CEE14u;

class GunCalibrationPagesTest : public PageTest {
 protected:
  // Answers that the replaced centre and bottom screens (target_result) and the aim step
  // (gun_result) put in V0. The recorders read them at call time, so a test can change them
  // between two runs without recording again.
  u32 target_result = 0, gun_result = 0;
  void SetUp() override {
    PageTest::SetUp();
    target_result = gun_result = 0;
    for (u32 a : {screens::kClearPage, screens::kBackdrop, kFreeAim, kAimOffsets, kBlockWrite, kCaptureScreen})
      record(a);
    record(kCentre, [this](u32) { g::r(g::V0, target_result); });
    record(kBottom, [this](u32) { g::r(g::V0, target_result); });
    record(kAimStep, [this](u32) { g::r(g::V0, gun_result); });
    text(0x802C2738u, "ONE");
    text(0x8011AA4Cu, "FOUR");
    // The references start out different from what a run stores, so a missing write shows: 95 and
    // 105 become 97 and 103 on the one-shot page, 98 and 120 on the four-step page.
    poke16(kHRef, 0x8001);
    poke16(kVRef, 444);
    poke16(kUp, 95);
    poke16(kDown, 105);
    poke16(0x802C24DEu, 97);
    poke16(0x802C24E0u, 103);
    on_page(40, 0);
  }
  std::vector<u32> actions() const {
    std::vector<u32> v;
    for (const auto& r : recorded) v.push_back(r.addr);
    return v;
  }
  // Leaving depends on a held switch as well as a new press, and keys() does not write the held
  // word.
  void keys_now(u16 fresh, u16 held) {
    keys(0, fresh);
    poke16(kSwitchNow, held);
  }
};

}  // namespace

// Leaving takes a new 0x0200 while 0x1000 is held, and it wins when 0x0080 is pressed too. Either
// press starts the run otherwise: 0x0200 with nothing held, or 0x0080 even with 0x1000 held. A new
// 0x1000 alone does nothing.
TEST_F(GunCalibrationPagesTest, StepZeroLeavesOrStarts) {
  struct Case {
    u16 fresh, held;
    enum { NOTHING, LEAVE, START } what;
  } cases[] = {{0x0200, 0x1000, Case::LEAVE}, {0x0200, 0, Case::START},   {0x0080, 0x1000, Case::START},
               {0x0280, 0x1000, Case::LEAVE}, {0, 0x1000, Case::NOTHING}, {0x1000, 0x1000, Case::NOTHING}};
  for (u32 routine : {kOneShot, kFourStep}) {
    for (const auto& c : cases) {
      SetUp();
      keys_now(c.fresh, c.held);
      ASSERT_TRUE(run(routine));
      const u32 first_colour = routine == kOneShot ? 0u : 0x606060u;
      std::vector<u32> want{screens::kBackdrop, kFreeAim};
      if (c.what != Case::NOTHING) want.push_back(screens::kClearPage);
      // Leaving sets the backdrop a second time, with colour 0, which undoes the 0x606060 of the
      // four-step page.
      if (c.what == Case::LEAVE) want.push_back(screens::kBackdrop);
      EXPECT_EQ(actions(), want) << std::hex << routine << " " << c.fresh << " " << c.held;
      EXPECT_EQ(recorded[0].a0, first_colour);
      if (c.what == Case::LEAVE) {
        EXPECT_EQ(recorded.back().a0, 0u);
        EXPECT_EQ(page(), 7);
        EXPECT_EQ(cursor(), 2);
        EXPECT_EQ(peek16(kHRef), 0x8001u);
      } else {
        EXPECT_EQ(page(), 40);
        EXPECT_EQ(cursor(), c.what == Case::START ? 1 : 0);
        EXPECT_EQ(peek16(kHRef), c.what == Case::START ? 1u : 0x8001u);
      }
      TearDown();
    }
  }
}

// The values are right-aligned in eight columns and read as signed halfwords, so 0x8001 must
// appear as -32767 and not as 32769.
TEST_F(GunCalibrationPagesTest, FourStepShowsTheValuesSigned) {
  ASSERT_TRUE(run(kFourStep));
  EXPECT_EQ(cells_text(7, 2, 4, 0xE000), "FOUR");  // bare blanks read as _
  EXPECT_EQ(cells_text(10, 4, 8, 0xE000), "__-32767");
  EXPECT_EQ(cells_text(10, 5, 8, 0xE000), "_____444");
  EXPECT_EQ(cells_text(10, 6, 8, 0xE000), "______95");
  EXPECT_EQ(cells_text(10, 7, 8, 0xE000), "_____105");
}

// The first run has a refused shot: the step and the references stay as they were. The second
// accepts it, stores the horizontal reading unchanged and the vertical one doubled (0x0456 becomes
// 0x08AC), then saves before the aim offsets are called and the page is cleared.
TEST_F(GunCalibrationPagesTest, OneShotRunStoresTheCentreShotAndTheDefaultScales) {
  poke16(kCursor, 5);  // any step but 0 is the centre target
  poke16(kRawGunX, 0x8123);
  poke16(kRawGunY, 0x0456);
  ASSERT_TRUE(run(kOneShot));
  EXPECT_EQ(actions(), (std::vector<u32>{screens::kBackdrop, kCentre}));
  EXPECT_EQ(cursor(), 5);
  EXPECT_EQ(peek16(kHRef), 0x8001u);

  SetUp();
  poke16(kCursor, 1);
  poke16(kRawGunX, 0x8123);
  poke16(kRawGunY, 0x0456);
  target_result = 1;
  ASSERT_TRUE(run(kOneShot));
  EXPECT_EQ(actions(), (std::vector<u32>{screens::kBackdrop, kCentre, kBlockWrite, kAimOffsets, screens::kClearPage}));
  EXPECT_EQ(recorded[2].a0, 2u);
  EXPECT_EQ(recorded[2].a1, kSettings);
  EXPECT_EQ(peek16(kHRef), 0x8123u);
  EXPECT_EQ(peek16(kVRef), 0x08ACu);
  EXPECT_EQ(peek16(kUp), 97u);
  EXPECT_EQ(peek16(kDown), 103u);
  EXPECT_EQ(cursor(), 0);
}

// The centre shot waits in two words until the bottom target is accepted; the references are
// written and saved at that last step. The horizontal word is sign-extended, while 0x8456 doubles
// to 0x108AC, where a signed reading would give 0xFFFF08AC.
TEST_F(GunCalibrationPagesTest, FourStepRunKeepsTheCentreShotAndFixedScales) {
  poke16(kRawGunX, 0x8123);
  poke16(kRawGunY, 0x8456);  // bit 15 set: doubled as an unsigned halfword
  target_result = 1;
  poke16(kCursor, 1);
  ASSERT_TRUE(run(kFourStep));
  EXPECT_EQ(actions(), (std::vector<u32>{screens::kBackdrop, kCentre, screens::kClearPage}));
  EXPECT_EQ(peek32(0x802CE7E0u), 0xFFFF8123u);
  EXPECT_EQ(peek32(0x802CE7E4u), 0x108ACu);
  EXPECT_EQ(cursor(), 2);

  // The top target: refused readings wait, a usable one moves on.
  for (auto [gun, raw_h, next] : {std::tuple{0u, 500, 2}, std::tuple{2u, 1, 2}, std::tuple{2u, 2, 3}}) {
    // Emptying the record keeps index 1 on the aim step, which the real top target calls after the
    // page's backdrop.
    recorded.clear();
    poke16(kCursor, 2);
    gun_result = gun;
    poke16(kRawGunX, u16(raw_h));
    poke16(kRawGunY, 0xC001);
    ASSERT_TRUE(run(kFourStep));
    EXPECT_EQ(cursor(), next) << gun << " " << raw_h;
    EXPECT_EQ(peek16(kRawGunY), gun ? 0x0001u : 0xC001u);
    EXPECT_EQ(recorded[1].addr, kAimStep);
    EXPECT_EQ(recorded[1].a0, 0xFFFFFFFFu);
    EXPECT_EQ(peek16(text_layer::cell(18, 0)) & 0xF000u, 0xD000u);
  }
  EXPECT_EQ(peek32(0x802CE7E0u), 0xFFFF8123u);  // the top shot is not kept

  // The cursor is still 3 from the last case above. The new horizontal reading 0x0999 must not
  // reach the reference, and of the vertical word 0x108AC just the low half, 0x08AC, is stored.
  recorded.clear();
  poke16(kRawGunX, 0x0999);
  ASSERT_TRUE(run(kFourStep));
  EXPECT_EQ(actions(), (std::vector<u32>{screens::kBackdrop, kBottom, kBlockWrite, kAimOffsets, screens::kClearPage}));
  EXPECT_EQ(peek16(kHRef), 0x8123u);
  EXPECT_EQ(peek16(kVRef), 0x08ACu);
  EXPECT_EQ(peek16(kUp), 98u);
  EXPECT_EQ(peek16(kDown), 120u);
  EXPECT_EQ(cursor(), 0);

  // A step past the last one draws the backdrop and nothing else, unlike the one-shot page, where
  // step 5 still shows the centre target.
  recorded.clear();
  poke16(kCursor, 4);
  ASSERT_TRUE(run(kFourStep));
  EXPECT_EQ(actions(), (std::vector<u32>{screens::kBackdrop}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The new presses are masked with 0x0280 on their way to the screen, so 0xFFFF arrives as 0x280.
TEST_F(GunCalibrationPagesTest, CaptureScreenGetsTheLeaveBits) {
  for (auto [fresh, flag] : {std::pair{0x0000u, 0u}, std::pair{0x0200u, 0x200u}, std::pair{0xFFFFu, 0x280u}}) {
    recorded.clear();
    keys(0, u16(fresh));
    ASSERT_TRUE(run(kCapture));
    ASSERT_EQ(actions(), (std::vector<u32>{kCaptureScreen}));
    EXPECT_EQ(recorded[0].a0, flag);
  }
}
