// Desktop mode's picture geometry: the 4:3 picture rectangle centred in the
// drawable (integer steps), the fixed camera's projection that keeps it 4:3
// with bars, and the mouse aim over the picture, on both edges of the
// picture and over the bars.
#include "vr/desktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/testing/temp_dir.h"

#include "vr/front_end_internal.h"

namespace {

// Height 3W/4, or when that is taller than H, height H and width 4H/3 (both
// integer divisions); centred, the halves truncated.
TEST(DesktopPicture, FourToThreeCentredWithIntegerSteps) {
  const struct {
    int W, H;
    desktop_rect r;
  } cases[] = {
      {1280, 960, {0, 0, 1280, 960}},      // exactly 4:3
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: 3 x 1920 / 4 = 1440 > 1080
      {1000, 1000, {0, 125, 1000, 750}},   // tall
      {1001, 700, {34, 0, 933, 700}},      // 4 x 700 / 3 = 933, (1001 - 933) / 2 = 34
      {1000, 700, {33, 0, 933, 700}},      // (1000 - 933) / 2 = 33
      {1002, 1000, {0, 124, 1002, 751}},   // 3 x 1002 / 4 = 751, (1000 - 751) / 2 = 124
      {1281, 960, {0, 0, 1281, 960}},      // 3 x 1281 / 4 = 960 fits
  };
  for (const auto& c : cases) {
    const desktop_rect r = desktop_picture(c.W, c.H);
    EXPECT_EQ(r.x, c.r.x) << c.W << "x" << c.H;
    EXPECT_EQ(r.y, c.r.y) << c.W << "x" << c.H;
    EXPECT_EQ(r.w, c.r.w) << c.W << "x" << c.H;
    EXPECT_EQ(r.h, c.r.h) << c.W << "x" << c.H;
  }
}

// P[0] = 1.5625 and P[5] = 2.0833335, with the picture's share of the width
// in P[0] when W / H is above 1.3333334, else its share of the height in
// P[5]; P[10] = P[11] = -1, P[14] = -0.04, the rest 0.
TEST(DesktopProjection, BarsKeepFourToThree) {
  const struct {
    int W, H;
    float p0, p5;
  } cases[] = {
      {1920, 1080, 1.171875f, 2.0833335f},                   // 1440 / 1920 x 1.5625
      {1284, 960, 1280.0f / 1284.0f * 1.5625f, 2.0833335f},  // 1.557632...
      {1281, 960, 1.5625f, 2.0833335f},                      // wider, but the picture fills the width
      {1280, 960, 1.5625f, 2.0833335f},                      // on the ratio: the height's share, 1
      {1279, 960, 1.5625f, 959.0f / 960.0f * 2.0833335f},    // 3 x 1279 / 4 = 959 rows
      {1000, 1000, 1.5625f, 0.75f * 2.0833335f},             // 750 / 1000
  };
  for (const auto& c : cases) {
    float P[16];
    for (float& v : P) v = 7.0f;
    desktop_projection(P, c.W, c.H);
    for (int i = 0; i < 16; ++i) {
      const float want = i == 0 ? c.p0 : i == 5 ? c.p5 : i == 10 || i == 11 ? -1.0f : i == 14 ? -0.04f : 0.0f;
      EXPECT_FLOAT_EQ(P[i], want) << c.W << "x" << c.H << " [" << i << "]";
    }
  }
}

// nx = (W mx / window width - (W - w) / 2) / w and ny likewise, with a
// drawable of twice the window's size; valid on both edges of the picture,
// not over the bars or past its far edges.
TEST(DesktopAim, BothEdgesOfThePictureAndTheBars) {
  fe_state_reset();
  const struct {
    int W, H, win_w, win_h, mx, my;
    float nx, ny;
    bool valid;
  } cases[] = {
      // 1920 x 1080 in a 960 x 540 window: the picture spans x 240..1680.
      {1920, 1080, 960, 540, 120, 0, 0.0f, 0.0f, true},               // 2 x 120 = 240: the left edge
      {1920, 1080, 960, 540, 119, 0, -2.0f / 1440, 0.0f, false},      // over the left bar
      {1920, 1080, 960, 540, 840, 540, 1.0f, 1.0f, true},             // 1680: the right edge, the bottom
      {1920, 1080, 960, 540, 841, 270, 1442.0f / 1440, 0.5f, false},  // over the right bar
      {1920, 1080, 960, 540, 480, 270, 0.5f, 0.5f, true},
      // 1000 x 1000 in a 500 x 500 window: the picture spans y 125..875.
      {1000, 1000, 500, 500, 250, 62, 0.5f, -1.0f / 750, false},    // 124: over the top bar
      {1000, 1000, 500, 500, 250, 63, 0.5f, 1.0f / 750, true},      // 126
      {1000, 1000, 500, 500, 250, 437, 0.5f, 749.0f / 750, true},   // 874
      {1000, 1000, 500, 500, 250, 438, 0.5f, 751.0f / 750, false},  // 876: over the bottom bar
  };
  for (const auto& c : cases) {
    desktop_aim(c.W, c.H, c.win_w, c.win_h, c.mx, c.my);
    EXPECT_FLOAT_EQ(fe.nx, c.nx) << c.mx << "," << c.my;
    EXPECT_FLOAT_EQ(fe.ny, c.ny) << c.mx << "," << c.my;
    EXPECT_EQ(fe.aim_valid, c.valid ? 1 : 0) << c.mx << "," << c.my;
  }
}

// A test setting's frame number is read as the options' numbers are:
// decimal, 1 to 4294967295; anything else is none, with a line that names
// the setting, its text and the range.
TEST(DesktopSettingFrame, DecimalFrameNumbersOnly) {
  const struct {
    const char* text;
    u32 frame;
  } cases[] = {
      {"1", 1},          {"1000", 1000},
      {"010", 10},       {"4294967295", 4294967295u},
      {"4294967296", 0}, {"0", 0},
      {"1e3", 0},        {"12x", 0},
      {" 5", 0},         {"+5", 0},
      {"-1", 0},         {"0x10", 0},
      {"", 0},           {"99999999999999999999", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(desktop_setting_frame("VDVR_CAPTURE_FRAME", c.text), c.frame);
    const std::string log = testing::internal::GetCapturedStderr();
    if (c.frame)
      EXPECT_EQ(log, "");
    else
      EXPECT_EQ(log, "[XR] VDVR_CAPTURE_FRAME \"" + std::string(c.text) +
                         "\" is not a frame number: it must be a whole number from 1 to 4294967295 (decimal); "
                         "ignored\n");
  }
}

// The capture request is looked at, never opened: a named pipe under its
// name holds no frame, is said once in the log, and stays (no picture is
// taken and the request is not deleted).
class CaptureRequest : public TempDirTest {};

TEST_F(CaptureRequest, ANamedPipeIsSaidOnceAndLeftAlone) {
  ASSERT_EQ(mkfifo("capture.request", 0644), 0);
  testing::internal::CaptureStderr();
  capture_eye(0, 4, 4);
  capture_eye(1, 4, 4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[XR] capture.request is a named pipe (FIFO), not a regular file: ignored\n");
  EXPECT_TRUE(std::filesystem::is_fifo("capture.request"));
  EXPECT_FALSE(std::filesystem::exists("eye-0.ppm"));
  EXPECT_FALSE(std::filesystem::exists("eye-1.ppm"));
}

}  // namespace
