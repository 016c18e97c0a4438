// The aim reading: the gun's raw position converted with the references and
// scales, the test cursor when no reference is stored, the unusable
// readings, and the timing of single and auto-fire shots.
#include <gtest/gtest.h>

#include "guest/gun_aim/tests/gun_test.h"

using namespace gun_aim;

namespace {

// The output words lie eight bytes apart, which leaves guard words at 0x8050001C, 0x80500024 and
// 0x8050002C to show a store that is too wide or misplaced.
constexpr u32 kOutX = 0x80500020u;
constexpr u32 kOutY = 0x80500028u;

class AimReadingTest : public GunTest {
 protected:
  void SetUp() override {
    GunTest::SetUp();
    stub_args(kOverride);
    fill(kOutX - 4, 16, 0xCC);
    fill(kOutY, 8, 0xCC);
  }
  // One call with fire mode `fire`; v0.
  u32 read(s32 fire) {
    mark_saved();
    args(kOutX, kOutY, u32(fire));
    EXPECT_TRUE(run(kAimRead));
    expect_saved();
    return g::r(g::V0);
  }
  s32 out_x() { return word(kOutX); }
  s32 out_y() { return word(kOutY); }
};

}  // namespace

TEST_F(AimReadingTest, CopyRefsTakesTheStoredReference) {
  fill(kRefY - 2, 12, 0xCC);
  settings(-1234, 0x2F0);
  ASSERT_TRUE(run(kCopyRefs));
  EXPECT_EQ(half(kRefX), -1234);
  EXPECT_EQ(half(kRefY), 0x2F0);
  EXPECT_EQ(peek16(kRefY - 2), 0xCCCCu);
  EXPECT_EQ(peek16(kRefY + 2), 0xCCCCu);
  EXPECT_EQ(peek16(kRefX + 2), 0xCCCCu);
}

// With X = raw x - x reference and Y = 2 * (raw y & 0x3FFF) - y reference, plus 1 when bit 15 is
// clear, the point is x = 320 + 88 * X / 100 and y = 240 + Y * scale / 100. A negative Y takes the
// upper scale, otherwise the lower one applies. Raw x 600 gives 8800 / 100 = 88, so 408; raw y
// 0x8000 | 125 gives 250 - 300 = -50, which scale 120 turns into -60, so 180.
TEST_F(AimReadingTest, GunReadingsBecomeScreenPoints) {
  // Working references 500 and 300 unless a case names others; the stored
  // x reference only says that one is stored (its value is not used).
  struct Case {
    const char* what;
    // The previous reading replaces both axes together: raw x 400 with the unusable y 1 gives 328
    // from the previous x 510, not 232. The previous pair 0 and 1 is itself unusable, so it cannot
    // hide a rejected reading.
    u16 rx, ry, prev_x, prev_y;
    s16 upper, lower;
    s32 x, y;
    u32 result;  // of a completing shot
    s16 ref_x = 500, ref_y = 300;
  } cases[] = {
      {"bit 15 set, on the references", 500, 0x8000 | 150, 0, 1, 55, 155, 320, 240, 1},
      {"bit 15 clear, on the references: y + 1", 500, 150, 0, 1, 55, 98, 320, 240, 1},
      {"bit 15 clear, lower scale 150", 500, 150, 0, 1, 55, 150, 320, 241, 1},
      {"x to the right", 600, 0x8000 | 150, 0, 1, 100, 100, 408, 240, 1},
      {"x truncated toward zero", 493, 0x8000 | 150, 0, 1, 100, 100, 314, 240, 1},
      {"off the left edge passes", 100, 0x8000 | 150, 0, 1, 100, 100, -32, 240, 1},
      {"above the line: upper scale", 500, 0x8000 | 125, 0, 1, 120, 10, 320, 180, 1},
      {"y truncated toward zero", 500, 0x8000 | 149, 0, 1, 150, 10, 320, 237, 1},
      {"y -1, just above the line: upper scale", 500, 149, 0, 1, 150, 10, 320, 239, 1},
      {"bit 14 of y dropped", 500, 0xC000 | 150, 0, 1, 100, 100, 320, 240, 1},
      {"y 400 is usable", 500, 0x8000 | 230, 0, 1, 100, 100, 320, 400, 1},
      {"y -3 is usable", 500, 28, 0, 1, 100, 100, 320, -3, 1},
      {"y 401 is not", 500, 230, 0, 1, 100, 100, -1, -1, 2},
      {"no x: the previous reading", 0, 0x8000 | 150, 510, 0x8000 | 160, 100, 100, 328, 260, 1},
      {"no y: the previous reading", 400, 1, 510, 0x8000 | 150, 100, 100, 328, 240, 1},
      {"both unusable", 0, 0x8000 | 150, 510, 1, 100, 100, -1, -1, 2},
      // Signed halfwords: X = -16 - -20 = 4, 352 / 100 = 3; Y = 20 - -100 = 120.
      {"raw x and working references signed", 0xFFF0, 0x8000 | 10, 0, 1, 100, 100, 323, 360, 1, -20, -100},
      // Y = -50 with the upper scale -50: 2500 / 100 = 25.
      {"a negative upper scale", 500, 0x8000 | 125, 0, 1, -50, 10, 320, 265, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    settings(7, 0, 0, 0);
    poke16(kScaleUpper, u16(c.upper));
    poke16(kScaleLower, u16(c.lower));
    working(c.ref_x, c.ref_y);
    raw(c.rx, c.ry, c.prev_x, c.prev_y);
    // This call takes the countdown from 1 to 0 and so completes a shot; without that the result
    // would be 0 for usable and unusable readings alike.
    poke32(kShotCountdown, 1);
    EXPECT_EQ(read(0), c.result) << c.what;
    EXPECT_EQ(out_x(), c.x) << c.what;
    EXPECT_EQ(out_y(), c.y) << c.what;
    EXPECT_EQ(word(kAimCopyX), c.x) << c.what;
    EXPECT_EQ(word(kAimCopyY), c.y) << c.what;
    EXPECT_EQ(peek32(kOutX - 4), 0xCCCCCCCCu);
    EXPECT_EQ(peek32(kOutX + 4), 0xCCCCCCCCu);
    EXPECT_EQ(peek32(kOutY + 4), 0xCCCCCCCCu);
    EXPECT_TRUE(calls().empty()) << c.what;
    TearDown();
  }
}

TEST_F(AimReadingTest, UnusableReadingWithoutACompletingShotGivesNoShot) {
  settings(7, 0);
  raw(0, 5, 0, 5);
  EXPECT_EQ(read(0), 0u);
  EXPECT_EQ(out_x(), -1);
  EXPECT_EQ(out_y(), -1);
}

// A stored x reference of 0 selects the cursor, whatever the y reference holds. The call reports
// the old position, then moves it 6 per held direction and clamps to 0..639 and 0..415: from x
// 636, bit 0x0010 reports 636 and stores 639. Of two opposite directions, left and up win.
TEST_F(AimReadingTest, CursorMovesAfterItIsReported) {
  struct Case {
    s32 x, y;
    u16 bits;
    s32 nx, ny;
  } cases[] = {
      {100, 100, 0x0000, 100, 100}, {3, 100, 0x0020, 0, 100},    {100, 2, 0x0080, 100, 0},
      {100, 412, 0x0040, 100, 415}, {636, 50, 0x0010, 639, 50},  {633, 50, 0x0010, 639, 50},
      {627, 50, 0x0010, 633, 50},   {100, 100, 0x00C0, 100, 94}, {100, 100, 0x0030, 94, 100},
      {100, 100, 0xFF5F, 106, 106},
  };
  for (const auto& c : cases) {
    SetUp();
    settings(0, 0x123);
    raw(0x200, 0x8100, 0x200, 0x8100);  // gun readings arrive: not used
    poke32(kCursorX, u32(c.x));
    poke32(kCursorY, u32(c.y));
    poke16(kP2Held, c.bits);
    poke32(kShotCountdown, 1);
    EXPECT_EQ(read(0), 1u) << c.bits;
    EXPECT_EQ(out_x(), c.x);
    EXPECT_EQ(out_y(), c.y);
    EXPECT_EQ(word(kAimCopyX), c.x);
    EXPECT_EQ(word(kCursorX), c.nx) << std::hex << c.bits;
    EXPECT_EQ(word(kCursorY), c.ny) << std::hex << c.bits;
    TearDown();
  }
}

// A shot sets the countdown to 2, and the call that brings it to 0 both reports that shot and may
// start the next. The flashes therefore fall in frames 0, 2, 4 and 6. The -4 in frame 3 changes
// nothing because a shot is pending then.
TEST_F(AimReadingTest, SingleShotsFlashAndCompleteTwoFramesLater) {
  // The mode passed in every frame: a shot every second frame.
  settings(0, 0);
  poke32(kAutofirePhase, 5);
  const u32 want[] = {0, 0, 1, 0, 1, 0, 1};
  for (u32 n = 0; n < 7; ++n) {
    EXPECT_EQ(read(n == 3 ? -4 : 1), want[n]) << n;
    EXPECT_EQ(word(kShotCountdown), n % 2 == 0 ? 2 : 1) << n;
  }
  EXPECT_EQ(records, (std::vector<arg_record>(4, rec(kOverride, kFlashSingle))));
  EXPECT_EQ(word(kAutofirePhase), 0);
}

// Auto-fire flashes when the phase is a multiple of 8, then advances it. The frame after a flash
// holds the phase, which makes the period 9: frame 0 leaves phase 1, frame 1 keeps it, frames 2 to
// 8 raise it to 8, and frame 9 fires.
TEST_F(AimReadingTest, AutoFireFiresAtOnceThenEveryNineFrames) {
  settings(0, 0);
  std::vector<u32> flashes, results;
  for (u32 n = 0; n < 21; ++n) {
    const size_t before = records.size();
    if (read(2) != 0) results.push_back(n);
    if (records.size() != before) flashes.push_back(n);
  }
  EXPECT_EQ(flashes, (std::vector<u32>{0, 9, 18}));
  EXPECT_EQ(results, (std::vector<u32>{2, 11, 20}));
  EXPECT_EQ(records[0], rec(kOverride, kFlashAuto));
  EXPECT_EQ(word(kAutofirePhase), 18);  // no advance while a shot is pending
}

// At countdown 2 the call only counts down, and the phase stays as it was. At 1 the shot completes
// and the fire mode counts again in the same call: mode 1 flashes and reloads the countdown to 2,
// mode 0 just clears the phase.
TEST_F(AimReadingTest, PendingShotIgnoresTheFireMode) {
  struct Case {
    s32 countdown, fire, phase;
    s32 countdown_after, phase_after;
    u32 result;
    bool flash;
  } cases[] = {
      {2, 0, 5, 1, 5, 0, false}, {2, 1, 5, 1, 5, 0, false}, {1, 0, 5, 0, 0, 1, false}, {1, 1, 5, 2, 0, 1, true},
      {0, 0, 5, 0, 0, 0, false}, {0, 3, 6, 0, 7, 0, false}, {0, 3, 8, 2, 9, 0, true},  {1, 2, 16, 2, 17, 1, true},
  };
  for (const auto& c : cases) {
    SetUp();
    settings(0, 0);
    poke32(kShotCountdown, u32(c.countdown));
    poke32(kAutofirePhase, u32(c.phase));
    EXPECT_EQ(read(c.fire), c.result);
    EXPECT_EQ(word(kShotCountdown), c.countdown_after) << c.countdown << " " << c.fire;
    EXPECT_EQ(word(kAutofirePhase), c.phase_after) << c.countdown << " " << c.fire;
    EXPECT_EQ(records.size(), c.flash ? 1u : 0u);
    TearDown();
  }
}
