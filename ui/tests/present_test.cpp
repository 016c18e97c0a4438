// Menu and toast presentation on a real OpenGL context (EGL offscreen,
// software rendering): the uploaded canvas, partial uploads, the layer hole,
// the toast strip and its font, and a shader that does not compile.
#include "ui/present.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/fonts.h"
#include "ui/present_internal.h"
#include "ui/tests/gl_context.h"
#include "ui/tests/menu_fixture.h"

namespace {

using namespace menu_test;
using gl_test::Target;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kOrigin[3] = {0, 0, 0};
const float kUpright[4] = {0, 0, 0, 1};

// A projection that maps x in [-hw, hw] and y in [cy - hh, cy + hh] onto the
// whole target (z kept at 0).
std::vector<float> ortho(float hw, float hh, float cy = 0) {
  return {1 / hw, 0, 0, 0, 0, 1 / hh, 0, 0, 0, 0, 0, 0, 0, -cy / hh, 0, 1};
}

int channel(u32 p, int k) { return int((p >> (8 * k)) & 0xFF); }
int max_diff(u32 a, u32 b) {
  int d = 0;
  for (int k = 0; k < 4; ++k) {
    const int e = std::abs(channel(a, k) - channel(b, k));
    if (e > d) d = e;
  }
  return d;
}

// A pose turned about all three axes (the unit quaternion of (0.2, -0.15,
// 0.1, 0.96), whose length is 0.99704564) and moved off the origin, and a view
// that turns about z and moves, so that every term of the placement shows.
const float kTurned[4] = {0.2f / 0.99704564f, -0.15f / 0.99704564f, 0.1f / 0.99704564f, 0.96f / 0.99704564f};
const float kPlace[3] = {0.12f, -0.08f, 0.3f};
// Column by column: x' = 0.96 x - 0.28 y + 0.05, y' = 0.28 x + 0.96 y - 0.03.
const float kView[16] = {0.96f, 0.28f, 0, 0, -0.28f, 0.96f, 0, 0, 0, 0, 1, 0, 0.05f, -0.03f, 0, 1};

// Where a point of the quad's own frame lands in view space: the quaternion
// turned into its rotation matrix, the pose's shift, then the view's turn
// and shift.
void land(const float q[4], const float at[3], const float local[3], float out[2]) {
  const float x = q[0], y = q[1], z = q[2], r = q[3];
  const float m[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * r), 2 * (x * z + y * r)},
                         {2 * (x * y + z * r), 1 - 2 * (x * x + z * z), 2 * (y * z - x * r)},
                         {2 * (x * z - y * r), 2 * (y * z + x * r), 1 - 2 * (x * x + y * y)}};
  float p[3];
  for (int i = 0; i < 3; ++i) p[i] = m[i][0] * local[0] + m[i][1] * local[1] + m[i][2] * local[2] + at[i];
  out[0] = 0.96f * p[0] - 0.28f * p[1] + 0.05f;
  out[1] = 0.28f * p[0] + 0.96f * p[1] - 0.03f;
}

// A projection whose target just holds the four landed corners (5 % to
// spare on each side), and the corners in that target's pixels (column, row
// from the top) on w x h pixels.
std::vector<float> fit(float c[4][2], int w, int h) {
  float lo[2] = {c[0][0], c[0][1]}, hi[2] = {c[0][0], c[0][1]};
  for (int i = 1; i < 4; ++i)
    for (int k = 0; k < 2; ++k) lo[k] = std::fmin(lo[k], c[i][k]), hi[k] = std::fmax(hi[k], c[i][k]);
  const float cx = (lo[0] + hi[0]) / 2, cy = (lo[1] + hi[1]) / 2;
  const float hw = (hi[0] - lo[0]) / 2 * 1.05f, hh = (hi[1] - lo[1]) / 2 * 1.05f;
  for (int i = 0; i < 4; ++i) {
    const float nx = (c[i][0] - cx) / hw, ny = (c[i][1] - cy) / hh;
    c[i][0] = (nx + 1) / 2 * float(w);
    c[i][1] = (1 - ny) / 2 * float(h);
  }
  return {1 / hw, 0, 0, 0, 0, 1 / hh, 0, 0, 0, 0, 0, 0, -cx / hw, -cy / hh, 0, 1};
}

// Every pixel whose centre lies more than a pixel inside the landed quad is
// drawn, every one more than a pixel outside is left clear.
void expect_covers(const std::vector<u32>& px, int w, int h, const float c[4][2], const char* what) {
  int wrong_in = 0, wrong_out = 0, in = 0;
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const float x = float(col) + 0.5f, y = float(row) + 0.5f;
      float least = 1e9f;
      bool neg = false, pos = false;
      for (int i = 0; i < 4; ++i) {
        const float* a = c[i];
        const float* b = c[(i + 1) % 4];
        const float ex = b[0] - a[0], ey = b[1] - a[1];
        const float d = (ex * (y - a[1]) - ey * (x - a[0])) / std::sqrt(ex * ex + ey * ey);
        (d < 0 ? neg : pos) = true;
        if (std::fabs(d) < least) least = std::fabs(d);
      }
      if (least <= 1.0f) continue;
      const bool inside = !(neg && pos);
      const bool drawn = px[size_t(row) * size_t(w) + size_t(col)] != 0;
      in += inside;
      wrong_in += inside && !drawn;
      wrong_out += !inside && drawn;
    }
  EXPECT_GT(in, 1000) << what;
  EXPECT_EQ(wrong_in, 0) << what;
  EXPECT_EQ(wrong_out, 0) << what;
}

class Present : public MenuTest {
 protected:
  void SetUp() override {
    std::string why;
    if (!gl_test::open_context(&why)) GTEST_SKIP() << "no OpenGL context: " << why;
    MenuTest::SetUp();
    qui_set_shader_sources(nullptr, nullptr);
    ASSERT_TRUE(qui_init());
  }
  void TearDown() override {
    if (gl_loaded()) qui_shutdown();
    MenuTest::TearDown();
  }
  // The menu copied opaque into a canvas-sized target.
  std::vector<u32> copied() {
    Target t(QMENU_W, QMENU_H);
    EXPECT_TRUE(t.complete());
    t.clear(0, 0, 0, 0);
    qui_copy_menu();
    return t.read();
  }
  // The canvas as the software menu draws it now.
  std::vector<u32> software() {
    std::vector<u32> px(size_t(QMENU_W) * QMENU_H);
    const menu_state saved = M;
    M.drawn = false;
    int r[4];
    qmenu_render(&host, px.data(), now, r);
    M = saved;
    return px;
  }
  void draw_menu(int layer = 0) {
    const std::vector<float> p = ortho(0.7f, 0.455f);
    qui_draw_menu(kIdentity, p.data(), kOrigin, kUpright, &host, now, layer);
  }
};

// The panel, 1.4 x 0.91 m about its pose, turned about three axes, off the
// origin and seen through a view that turns and moves: its corners land
// where the pose, the view and the projection put them.
TEST_F(Present, PanelLandsWhereItsTurnedPoseAndTheViewPutIt) {
  frame();
  const int w = 600, h = 600;
  const float local[4][3] = {{-0.7f, 0.455f, 0}, {0.7f, 0.455f, 0}, {0.7f, -0.455f, 0}, {-0.7f, -0.455f, 0}};
  float c[4][2];
  for (int i = 0; i < 4; ++i) land(kTurned, kPlace, local[i], c[i]);
  const std::vector<float> p = fit(c, w, h);
  Target t(w, h);
  t.clear(0, 0, 0, 0);
  qui_draw_menu(kView, p.data(), kPlace, kTurned, &host, now, 0);
  expect_covers(t.read(), w, h, c, "menu");
}

// The toast, 1.3 m wide and its image's height in millimetres (64 for two
// lines: 2 x 0.064 m), 0.42 m below and 1.6 m behind its pose: with the pose
// turned about three axes the drop and the depth both move it on the target.
TEST_F(Present, ToastLandsBelowAndBehindItsTurnedPose) {
  const int w = 600, h = 600;
  const float local[4][3] = {{-0.65f, -0.42f + 0.064f, -1.6f},
                             {0.65f, -0.42f + 0.064f, -1.6f},
                             {0.65f, -0.42f - 0.064f, -1.6f},
                             {-0.65f, -0.42f - 0.064f, -1.6f}};
  float c[4][2];
  for (int i = 0; i < 4; ++i) land(kTurned, kPlace, local[i], c[i]);
  const std::vector<float> p = fit(c, w, h);
  Target t(w, h);
  t.clear(0, 0, 0, 0);
  qui_draw_toast(kView, p.data(), kPlace, kTurned, "ROOM CLOSED - THE HOST LEFT THE LOBBY SERVER NOW", 3);
  expect_covers(t.read(), w, h, c, "toast");
}

TEST_F(Present, MenuTextureHoldsTheCanvasAndTakesPartialUploads) {
  EXPECT_EQ(qui_menu_version(), 0);
  qui_copy_menu();  // nothing before the texture exists
  frame();
  {
    Target t(QMENU_W, QMENU_H);
    draw_menu();
  }
  EXPECT_EQ(qui_menu_version(), 1);
  EXPECT_EQ(copied(), software());
  {
    Target t(64, 64);
    draw_menu();  // nothing changed: no upload
  }
  EXPECT_EQ(qui_menu_version(), 1);

  // A hover change uploads only its band; the texture matches the canvas.
  for (int i = 0; i < 4; ++i) point(700, 650);
  ASSERT_EQ(M.hover, ID_RESUME + 2);
  {
    Target t(64, 64);
    draw_menu();
  }
  EXPECT_EQ(qui_menu_version(), 2);
  EXPECT_EQ(copied(), software());

  // Unpack state and the texture binding are left as they were.
  GLint align = 0, row = 0, bound = 0, unit = 0;
  gl.GetIntegerv(GL_UNPACK_ALIGNMENT, &align);
  gl.GetIntegerv(GL_UNPACK_ROW_LENGTH, &row);
  gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  gl.GetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  EXPECT_EQ(align, 4);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(unit, GL_TEXTURE0);
  EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Present, PanelBlendsOverTheEyeImage) {
  frame();
  Target t(QMENU_W, QMENU_H);
  t.clear(0, 0, 0, 1);
  draw_menu();
  const std::vector<u32> got = t.read(), want = software();
  // Source-over with the source alpha onto opaque black.
  int worst = 0;
  for (size_t i = 0; i < got.size(); i += 97) {
    const u32 s = want[i];
    const int a = channel(s, 3);
    // Colour: source times its alpha; alpha: a * a + 1 * (1 - a).
    u32 w = u32((a * a + 127) / 255 + (255 - a)) << 24;
    for (int k = 0; k < 3; ++k) w |= u32((channel(s, k) * a + 127) / 255) << (8 * k);
    const int d = max_diff(got[i], w);
    if (d > worst) worst = d;
  }
  EXPECT_LE(worst, 2);
}

TEST_F(Present, LayerModeCutsAHoleWithThePanelAlpha) {
  frame();
  Target t(200, 200);
  t.clear(0.25f, 0.5f, 0.75f, 0.0f);
  // The panel covers the middle of the target only.
  const std::vector<float> p = ortho(1.4f, 1.4f);
  qui_draw_menu(kIdentity, p.data(), kOrigin, kUpright, &host, now, 1);
  const std::vector<u32> px = t.read();
  EXPECT_EQ(channel(px[0], 3), 255);  // outside: alpha cleared to 1
  EXPECT_EQ(channel(px[5 * 200 + 100], 3), 255);
  const u32 mid = px[100 * 200 + 100];  // inside: 1 - panel alpha (245 or opaque)
  EXPECT_LE(channel(mid, 3), 10 + 1);
  EXPECT_EQ(channel(px[0], 2), 191);  // colour outside untouched
}

TEST_F(Present, ToastImageAndItsUpload) {
  std::vector<u8> img(size_t(TOAST_W) * TOAST_MAX_H * 4);
  ASSERT_EQ(toast_build("VOICE CHAT ON", img.data()), 40);
  auto px = [&](int x, int y) {
    const u8* p = &img[(size_t(y) * TOAST_W + size_t(x)) * 4];
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
  };
  EXPECT_EQ(px(0, 0), 0xFF6ECAFFu);
  EXPECT_EQ(px(639, 39), 0xFF6ECAFFu);
  EXPECT_EQ(px(2, 2), 0xE118100Au);
  // Glyph ink turns pixels towards white, opaque, in the centred text.
  int ink = 0;
  const int x0 = (TOAST_W - 16 * 13) / 2;
  for (int y = 12; y < 28; ++y)
    for (int x = x0; x < x0 + 16 * 13; ++x) ink += px(x, y) == 0xFFFFFFFFu;
  EXPECT_GT(ink, 100);
  for (int y = 2; y < 38; ++y) EXPECT_EQ(px(x0 - 1, y), 0xE118100Au);
  // Two rows and two columns of amber on each side, away from the text.
  const int amber[][2] = {{100, 0}, {100, 1}, {100, 38}, {100, 39}, {0, 20}, {1, 20}, {638, 20}, {639, 20}};
  for (const auto& a : amber) EXPECT_EQ(px(a[0], a[1]), 0xFF6ECAFFu) << a[0] << "," << a[1];
  const int inside[][2] = {{100, 2}, {100, 37}, {2, 20}, {637, 20}};
  for (const auto& a : inside) EXPECT_EQ(px(a[0], a[1]), 0xE118100Au) << a[0] << "," << a[1];
  // Each pixel of a glyph cell whose nibble v is below 15 turns the inside
  // colour (10, 16, 24) towards white, (v x old + (15 - v) x 255) / 15, and
  // opaque; v = 15 leaves it. The first glyph of the line, from row 12.
  auto towards_white = [](u32 old, int v) { return u32((int(old) * v + (15 - v) * 255) / 15); };
  auto glyph_cell = [&](char c, int left, int top) {
    const u8* g = builtin_font + size_t(c - 32) * 128;
    for (int row = 0; row < 16; ++row)
      for (int col = 0; col < 16; ++col) {
        const u8 b = g[row * 8 + col / 2];
        const int v = (col & 1) ? (b & 15) : (b >> 4);
        const u32 want =
            v < 15 ? towards_white(10, v) | towards_white(16, v) << 8 | towards_white(24, v) << 16 | 0xFF000000u
                   : 0xE118100Au;
        EXPECT_EQ(px(left + col, top + row), want) << c << " " << col << "," << row;
      }
  };
  glyph_cell('V', x0, 12);
  // Two lines: 64 rows, the second line's one character centred from row 36.
  ASSERT_EQ(toast_build((std::string(38, 'B') + "W").c_str(), img.data()), 64);
  glyph_cell('W', (TOAST_W - 16) / 2, 36);
  EXPECT_EQ(px(100, 61), 0xE118100Au);
  EXPECT_EQ(px(100, 62), 0xFF6ECAFFu);
  EXPECT_EQ(px(100, 63), 0xFF6ECAFFu);

  frame();
  Target t(TOAST_W, 40);
  t.clear(0, 0, 0, 0);
  const std::vector<float> p = ortho(0.65f, 0.04f, -0.42f);
  qui_draw_toast(kIdentity, p.data(), kOrigin, kUpright, "VOICE CHAT ON", 7);
  const std::vector<u32> a = t.read();
  EXPECT_EQ(a[0], 0xFF6ECAFFu);
  // The same serial with another text does not rebuild it.
  t.clear(0, 0, 0, 0);
  qui_draw_toast(kIdentity, p.data(), kOrigin, kUpright, "MICROPHONE MUTED", 7);
  EXPECT_EQ(t.read(), a);
  t.clear(0, 0, 0, 0);
  qui_draw_toast(kIdentity, p.data(), kOrigin, kUpright, "MICROPHONE MUTED", 8);
  EXPECT_NE(t.read(), a);
  // Nothing for an empty or missing text.
  t.clear(0, 0, 0, 0);
  qui_draw_toast(kIdentity, p.data(), kOrigin, kUpright, "", 9);
  qui_draw_toast(kIdentity, p.data(), kOrigin, kUpright, nullptr, 10);
  EXPECT_EQ(t.read(), std::vector<u32>(size_t(TOAST_W) * 40, 0));
}

TEST_F(Present, ShaderThatFailsLeavesMenuAndToastUndrawn) {
  qui_shutdown();
  qui_set_shader_sources(nullptr, "#version 300 es\nthis is not a shader\n");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(qui_init());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[UI] shader failed: "), std::string::npos);
  qui_set_shader_sources(nullptr, nullptr);
  frame();
  Target t(64, 64);
  t.clear(0, 0, 0, 0);
  draw_menu();
  const std::vector<float> p = ortho(0.65f, 0.04f, -0.42f);
  qui_draw_toast(kIdentity, p.data(), kOrigin, kUpright, "HELLO", 1);
  qui_copy_menu();
  EXPECT_EQ(t.read(), std::vector<u32>(64 * 64, 0));
  EXPECT_EQ(qui_menu_version(), 0);
}

struct SplitCase {
  std::string text;
  std::string l1, l2;
};

TEST(ToastSplit, OneOrTwoLinesOfThirtyEight) {
  const std::string s38(38, 'A'), s39(39, 'B');
  const SplitCase cases[] = {
      {s38, s38, ""},
      {s39, std::string(38, 'B'), "B"},
      {"ROOM CLOSED - THE HOST LEFT THE LOBBY SERVER NOW", "ROOM CLOSED", "THE HOST LEFT THE LOBBY SERVER NOW"},
      {"THAT ADDRESS IS NOT VALID FOR THIS NETWORK HERE", "THAT ADDRESS IS NOT VALID FOR THIS", "NETWORK HERE"},
      {std::string(40, 'C') + " " + std::string(50, 'D'), std::string(38, 'C'), "CC " + std::string(35, 'D')},
      // " - " ending at character 38 splits; one character later it lies
      // past the first 38, and the last blank from position 38 down splits.
      {std::string(35, 'E') + " - " + std::string(20, 'F'), std::string(35, 'E'), std::string(20, 'F')},
      {std::string(36, 'E') + " - " + std::string(20, 'F'), std::string(36, 'E') + " -", std::string(20, 'F')},
      // What follows " - " may be 38 characters, not 39.
      {"AB - " + std::string(38, 'G'), "AB", std::string(38, 'G')},
      {"AB - " + std::string(39, 'G'), "AB -", std::string(38, 'G')},
      // A blank at position 1 is the last one checked.
      {"A " + std::string(45, 'H'), "A", std::string(38, 'H')},
      {"", "", ""},
  };
  for (const SplitCase& c : cases) {
    char l1[TOAST_LINE + 1], l2[TOAST_LINE + 1];
    const int n = toast_split(c.text.c_str(), l1, l2);
    EXPECT_EQ(n, c.text.empty() ? 0 : c.l2.empty() ? 1 : 2) << c.text;
    EXPECT_EQ(l1, c.l1) << c.text;
    EXPECT_EQ(l2, c.l2) << c.text;
  }
  std::vector<u8> img(size_t(TOAST_W) * TOAST_MAX_H * 4);
  EXPECT_EQ(toast_build(s38.c_str(), img.data()), 40);
  EXPECT_EQ(toast_build(s39.c_str(), img.data()), 64);
}

// A byte outside 32-127 takes its 16 pixels but draws nothing, as a blank
// does (the blank's glyph has no ink), on both sides of the range.
TEST(ToastImage, BytesOutsideTheFontLeaveBlankCells) {
  for (int i = 0; i < 128; ++i) ASSERT_EQ(builtin_font[i], 0xFF) << i;  // the blank: every nibble 15
  std::vector<u8> blank(size_t(TOAST_W) * TOAST_MAX_H * 4), other(blank.size());
  ASSERT_EQ(toast_build("A B", blank.data()), 40);
  for (const char* text : {"A\x1F"
                           "B",
                           "A\x01"
                           "B",
                           "A\x80"
                           "B",
                           "A\xFF"
                           "B"}) {
    std::fill(other.begin(), other.end(), 0);
    ASSERT_EQ(toast_build(text, other.data()), 40);
    EXPECT_TRUE(other == blank) << int(u8(text[1]));
  }
}

}  // namespace
