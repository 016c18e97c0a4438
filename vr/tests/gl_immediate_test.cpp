// The immediate mode on a real OpenGL context (EGL offscreen, software
// rendering): which draw state each call sets, quads and incomplete
// primitives, client arrays with strides and byte colours, matrices,
// clears through the colour mask, and the texture environment's scale, fog
// and alpha test as they come out in pixels.
#include "vr/gl_immediate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/gl_loader.h"
#include "core/types.h"
#include "ui/tests/gl_context.h"
#include "vr/gl_batch.h"

namespace {

using gl_test::Target;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

int channel(u32 p, int k) { return int((p >> (8 * k)) & 0xFF); }

class GlImmediate : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!gl_test::open_context(&why)) GTEST_SKIP() << "no OpenGL context: " << why;
    static const u8 ready = [] {
      testing::internal::CaptureStderr();
      const u8 ok = qgl_init();
      testing::internal::GetCapturedStderr();
      return ok;
    }();
    ASSERT_EQ(ready, 1);
    target_ = std::make_unique<Target>(8, 8);
    target_->clear(0, 0, 0, 1);
    qgl_target(0, target_->fbo);
    gl.Viewport(0, 0, 8, 8);
    qgl_eye(kIdentity, kIdentity);
    defaults();
    while (gl.GetError() != GL_NO_ERROR) {
    }
  }
  void TearDown() override {
    if (!gl_loaded()) return;
    qgl_flush();
    defaults();
    target_.reset();
  }
  // The draw state back at its start values, through the immediate mode.
  static void defaults() {
    qglActiveTexture(GL_TEXTURE0);
    qglBindTexture(GL_TEXTURE_2D, 0);
    for (GLenum cap : {GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_2D_ARRAY), QGL_ALPHA_TEST, QGL_FOG, GLenum(GL_BLEND)})
      qglDisable(cap);
    qglBlendFunc(GL_ONE, GL_ZERO);
    qglColorMask(1, 1, 1, 1);
    qglAlphaFunc(GL_GREATER, 0.1f);
    qglTexEnvi(QGL_TEXTURE_ENV, QGL_COMBINE_ALPHA, QGL_MODULATE);
    qglTexEnvf(QGL_TEXTURE_ENV, QGL_RGB_SCALE, 1.0f);
    const float black[3] = {0, 0, 0};
    qglTexEnvfv(QGL_TEXTURE_ENV, QGL_TEXTURE_ENV_COLOR, black);
    qglColor4f(1, 1, 1, 1);
    qglTexCoord2f(0, 0);
    for (GLenum a : {QGL_VERTEX_ARRAY, QGL_COLOR_ARRAY, QGL_TEXTURE_COORD_ARRAY}) qglDisableClientState(a);
  }
  static int commands() {
    int n = 0;
    qgl_commands(&n);
    return n;
  }
  static batch_command last() {
    int n = 0;
    const batch_command* c = qgl_commands(&n);
    return n ? c[n - 1] : batch_command{};
  }
  // A world quad in clip space from (x0, y0) to (x1, y1).
  static void quad(float x0, float y0, float x1, float y1) {
    qglBegin(QGL_QUADS);
    qglVertex4f(x0, y0, 0, 1);
    qglVertex4f(x1, y0, 0, 1);
    qglVertex4f(x1, y1, 0, 1);
    qglVertex4f(x0, y1, 0, 1);
    qglEnd();
  }
  // The whole target in one colour, drawn and read back; the middle pixel.
  u32 fill_pixel() {
    quad(-1, -1, 1, 1);
    qgl_flush();
    return target_->read()[4 * 8 + 4];
  }
  std::unique_ptr<Target> target_;
};

TEST_F(GlImmediate, CallsSetTheDrawStateOfQueuedDraws) {
  GLuint texture = 0;
  gl.GenTextures(1, &texture);
  struct Case {
    const char* name;
    void (*set)(GLuint texture);
    bool (*check)(const batch_command& c, GLuint texture);
  };
  const Case cases[] = {
      {"texture", [](GLuint) { qglEnable(GL_TEXTURE_2D); },
       [](const batch_command& c, GLuint) { return c.texturing == 1; }},
      {"atlas", [](GLuint) { qglEnable(GL_TEXTURE_2D_ARRAY); },
       [](const batch_command& c, GLuint) { return c.texturing == 2; }},
      // Disabling the other kind of texturing leaves the atlas on.
      {"atlas stays",
       [](GLuint) {
         qglEnable(GL_TEXTURE_2D_ARRAY);
         qglDisable(GL_TEXTURE_2D);
       },
       [](const batch_command& c, GLuint) { return c.texturing == 2; }},
      {"alpha test", [](GLuint) { qglEnable(QGL_ALPHA_TEST); },
       [](const batch_command& c, GLuint) { return c.alpha_test == 1; }},
      {"fog", [](GLuint) { qglEnable(QGL_FOG); }, [](const batch_command& c, GLuint) { return c.fog == 1; }},
      {"blend", [](GLuint) { qglEnable(GL_BLEND); }, [](const batch_command& c, GLuint) { return c.blend == 1; }},
      {"blend factors", [](GLuint) { qglBlendFunc(GL_SRC_ALPHA, GL_ONE); },
       [](const batch_command& c, GLuint) { return c.blend_src == GL_SRC_ALPHA && c.blend_dst == GL_ONE; }},
      {"colour mask", [](GLuint) { qglColorMask(1, 0, 7, 0); },
       [](const batch_command& c, GLuint) {
         return c.colour_mask[0] == 1 && c.colour_mask[1] == 0 && c.colour_mask[2] == 1 && c.colour_mask[3] == 0;
       }},
      {"threshold", [](GLuint) { qglAlphaFunc(GL_GREATER, 0.5f); },
       [](const batch_command& c, GLuint) { return c.threshold == 0.5f; }},
      {"threshold clamped high", [](GLuint) { qglAlphaFunc(GL_GREATER, 1.5f); },
       [](const batch_command& c, GLuint) { return c.threshold == 1.0f; }},
      {"threshold clamped low", [](GLuint) { qglAlphaFunc(GL_GREATER, -1.0f); },
       [](const batch_command& c, GLuint) { return c.threshold == 0.0f; }},
      {"replace alpha", [](GLuint) { qglTexEnvi(QGL_TEXTURE_ENV, QGL_COMBINE_ALPHA, GL_REPLACE); },
       [](const batch_command& c, GLuint) { return c.replace_alpha == 1; }},
      {"replace alpha needs the environment", [](GLuint) { qglTexEnvi(GL_TEXTURE_2D, QGL_COMBINE_ALPHA, GL_REPLACE); },
       [](const batch_command& c, GLuint) { return c.replace_alpha == 0; }},
      {"scale 2", [](GLuint) { qglTexEnvf(QGL_TEXTURE_ENV, QGL_RGB_SCALE, 2.0f); },
       [](const batch_command& c, GLuint) { return c.scale == 2.0f; }},
      {"scale 4 as integer", [](GLuint) { qglTexEnvi(QGL_TEXTURE_ENV, QGL_RGB_SCALE, 4); },
       [](const batch_command& c, GLuint) { return c.scale == 4.0f; }},
      {"scale 3 refused", [](GLuint) { qglTexEnvf(QGL_TEXTURE_ENV, QGL_RGB_SCALE, 3.0f); },
       [](const batch_command& c, GLuint) { return c.scale == 1.0f; }},
      {"fog colour clamped",
       [](GLuint) {
         const float c[3] = {0.25f, 2.0f, -1.0f};
         qglTexEnvfv(QGL_TEXTURE_ENV, QGL_TEXTURE_ENV_COLOR, c);
       },
       [](const batch_command& c, GLuint) {
         return c.fog_colour[0] == 0.25f && c.fog_colour[1] == 1.0f && c.fog_colour[2] == 0.0f;
       }},
      {"texture on unit 0", [](GLuint t) { qglBindTexture(GL_TEXTURE_2D, t); },
       [](const batch_command& c, GLuint t) { return c.texture == t; }},
      {"texture on unit 1 is not the draws'",
       [](GLuint t) {
         qglActiveTexture(GL_TEXTURE1);
         qglBindTexture(GL_TEXTURE_2D, t);
         qglActiveTexture(GL_TEXTURE0);
       },
       [](const batch_command& c, GLuint) { return c.texture == 0; }},
      {"deleting the bound texture unbinds it",
       [](GLuint t) {
         GLuint own = 0;
         gl.GenTextures(1, &own);
         qglBindTexture(GL_TEXTURE_2D, own);
         qglDeleteTextures(1, &own);
         qglBindTexture(GL_TEXTURE_1D, t);  // another target: not the draws' texture
       },
       [](const batch_command& c, GLuint) { return c.texture == 0; }},
  };
  for (const Case& c : cases) {
    defaults();
    c.set(texture);
    quad(-1, -1, 1, 1);
    EXPECT_TRUE(c.check(last(), texture)) << c.name;
    qgl_flush();
  }
  gl.BindTexture(GL_TEXTURE_1D, 0);
  gl.DeleteTextures(1, &texture);
}

TEST_F(GlImmediate, QuadsBecomeTwoTrianglesCoveringTheQuad) {
  qglColor4f(0, 1, 0, 1);
  quad(-0.5f, -0.5f, 0.5f, 0.5f);
  batch_command c = last();
  EXPECT_EQ(c.mode, u32(GL_TRIANGLES));
  EXPECT_EQ(c.count, 6);
  qgl_flush();
  const std::vector<u32> px = target_->read();
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) EXPECT_EQ(channel(px[size_t(y * 8 + x)], 1), 255) << x << "," << y;
  for (int at : {0, 7, 7 * 8, 63}) EXPECT_EQ(channel(px[size_t(at)], 1), 0) << at;
}

TEST_F(GlImmediate, IncompletePrimitivesAreDroppedAndTrianglesStayAligned) {
  qglBegin(GL_TRIANGLES);
  for (int i = 0; i < 4; ++i) qglVertex4f(float(i), 0, 0, 1);
  qglEnd();
  qglBegin(GL_TRIANGLES);
  for (int i = 0; i < 3; ++i) qglVertex4f(float(i), 1, 0, 1);
  qglEnd();
  ASSERT_EQ(commands(), 1);
  EXPECT_EQ(last().count, 6);  // 3 of the first 4, then the 3 merged
  qglBegin(GL_LINES);
  for (int i = 0; i < 3; ++i) qglVertex2f(float(i), 0);
  qglEnd();
  EXPECT_EQ(commands(), 2);
  EXPECT_EQ(last().count, 2);
  EXPECT_EQ(last().first, 6);
  qglBegin(QGL_QUADS);
  for (int i = 0; i < 7; ++i) qglVertex2f(float(i), 0);
  qglEnd();
  EXPECT_EQ(last().count, 6);  // one whole quad
  qgl_flush();
}

TEST_F(GlImmediate, BeginAndEndOutOfOrderAreIgnored) {
  qglVertex4f(0, 0, 0, 1);  // outside a pair
  qglEnd();
  EXPECT_EQ(commands(), 0);
  qglBegin(GL_LINES);
  qglBegin(GL_TRIANGLES);  // nested: the first pair's mode stays
  qglVertex4f(0, 0, 0, 1);
  qglVertex4f(1, 0, 0, 1);
  qglEnd();
  qglEnd();
  ASSERT_EQ(commands(), 1);
  EXPECT_EQ(last().mode, u32(GL_LINES));
  EXPECT_EQ(last().count, 2);
  qgl_flush();
}

TEST_F(GlImmediate, ClientArraysWithStrideFirstAndByteColours) {
  // Colours interleaved with other data, 12 bytes a vertex; element 0 of
  // both arrays is a black vertex far off, skipped by first = 1.
  struct V {
    float pad[2];
    u8 rgba[4];
  };
  const V colours[4] = {
      {{0, 0}, {0, 0, 0, 0}}, {{0, 0}, {255, 0, 128, 255}}, {{0, 0}, {255, 0, 128, 255}}, {{0, 0}, {255, 0, 128, 255}}};
  const float world[4][4] = {{-9, -9, 0, 1}, {-1, -1, 0, 1}, {3, -1, 0, 1}, {-1, 3, 0, 1}};
  qglEnableClientState(QGL_VERTEX_ARRAY);
  qglEnableClientState(QGL_COLOR_ARRAY);
  qglVertexPointer(4, GL_FLOAT, 0, world);
  qglColorPointer(4, GL_UNSIGNED_BYTE, sizeof(V), colours[0].rgba);
  qglVertexPointer(1, GL_FLOAT, 0, colours);  // refused: the world points stay
  qglVertexPointer(4, GL_INT, 0, colours);    // refused
  qglColorPointer(2, GL_FLOAT, 0, colours);   // refused
  qglDrawArrays(GL_TRIANGLES, 1, 3);
  ASSERT_EQ(commands(), 1);
  qgl_flush();
  const u32 p = target_->read()[4 * 8 + 4];
  EXPECT_EQ(channel(p, 0), 255);
  EXPECT_EQ(channel(p, 1), 0);
  EXPECT_EQ(channel(p, 2), 128);
  // Without colours enabled the current colour is taken.
  qglDisableClientState(QGL_COLOR_ARRAY);
  qglColor4f(0, 1, 0, 1);
  qglDrawArrays(GL_TRIANGLES, 1, 3);
  qgl_flush();
  EXPECT_EQ(target_->read()[4 * 8 + 4] & 0xFFFFFFu, 0x00FF00u);
  // Refused draws.
  qglDrawArrays(GL_TRIANGLES, -1, 3);
  qglDrawArrays(GL_TRIANGLES, 1, 0);
  qglDisableClientState(QGL_VERTEX_ARRAY);
  qglDrawArrays(GL_TRIANGLES, 1, 3);
  EXPECT_EQ(commands(), 0);
}

TEST_F(GlImmediate, TwoComponentArraysArePicturePoints) {
  const float identity_eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The desktop frustum: 0.64 x 0.48 half-size at 1 m.
  const float desktop[16] = {1.5625f, 0, 0, 0, 0, 2.0833335f, 0, 0, 0, 0, -1, -1, 0, 0, -0.04f, 0};
  qgl_eye(identity_eye, desktop);
  // Picture columns 320..640, rows 0..240: the top right quarter.
  const float picture[6][2] = {{320, 0}, {640, 0}, {640, 240}, {320, 0}, {640, 240}, {320, 240}};
  qglEnableClientState(QGL_VERTEX_ARRAY);
  qglVertexPointer(2, GL_FLOAT, 0, picture);
  qglColor4f(0, 0, 1, 1);
  qglDrawArrays(GL_TRIANGLES, 0, 6);
  qgl_flush();
  const std::vector<u32> px = target_->read();
  EXPECT_EQ(channel(px[1 * 8 + 6], 2), 255);
  EXPECT_EQ(channel(px[6 * 8 + 6], 2), 0);
  EXPECT_EQ(channel(px[1 * 8 + 1], 2), 0);
}

TEST_F(GlImmediate, OrthoUnderTheProjectionPlacesPixels) {
  qglMatrixMode(QGL_PROJECTION);
  qglLoadIdentity();
  qglOrtho(0, 8, 0, 8, -1, 1);
  qglOrtho(0, 0, 0, 8, -1, 1);  // empty width: refused
  qglMatrixMode(QGL_MODELVIEW);
  qglLoadIdentity();
  qglColor4f(1, 0, 0, 1);
  quad(2, 2, 4, 4);  // columns 2..3, rows 2..3 from the bottom
  qgl_flush();
  const std::vector<u32> px = target_->read();
  // Rows from the top: 7 - y.
  EXPECT_EQ(channel(px[5 * 8 + 2], 0), 255);
  EXPECT_EQ(channel(px[4 * 8 + 3], 0), 255);
  EXPECT_EQ(channel(px[5 * 8 + 4], 0), 0);
  EXPECT_EQ(channel(px[3 * 8 + 2], 0), 0);
  EXPECT_EQ(channel(px[6 * 8 + 2], 0), 0);
  qglMatrixMode(QGL_PROJECTION);
  qglLoadIdentity();
  qglMatrixMode(QGL_MODELVIEW);
}

// An orthographic matrix multiplied onto one that is not the identity, with
// bounds off the origin and a depth range away from 0: ortho(-2, 2, -2, 2,
// -1, 1) halves x and y and turns z over; ortho(1, 5, -1, 3, 1, 3) then
// gives x / 2 - 1.5, y / 2 - 0.5 and -z - 2. Together x / 4 - 0.75,
// y / 4 - 0.25 and z + 2: the quad from (3, 1) to (5, 3) at z = -2 lands on
// x 0..0.5 and y 0..0.5 at depth 0, columns 4..5 and rows 4..5 from the
// bottom. The other order of the product, the bounds' sums taken as their
// differences or a depth term dropped would move it or clip it away.
TEST_F(GlImmediate, OrthoOntoAnotherMatrixWithOffsetBoundsAndDepth) {
  qglMatrixMode(QGL_PROJECTION);
  qglLoadIdentity();
  qglOrtho(-2, 2, -2, 2, -1, 1);
  qglOrtho(1, 5, -1, 3, 1, 3);
  qglMatrixMode(QGL_MODELVIEW);
  qglLoadIdentity();
  qglColor4f(1, 0, 0, 1);
  qglBegin(QGL_QUADS);
  qglVertex4f(3, 1, -2, 1);
  qglVertex4f(5, 1, -2, 1);
  qglVertex4f(5, 3, -2, 1);
  qglVertex4f(3, 3, -2, 1);
  qglEnd();
  qgl_flush();
  const std::vector<u32> px = target_->read();
  // Rows from the top: 7 - y.
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col) {
      const bool in = (row == 2 || row == 3) && (col == 4 || col == 5);
      EXPECT_EQ(channel(px[size_t(row) * 8 + size_t(col)], 0), in ? 255 : 0) << row << "," << col;
    }
  qglMatrixMode(QGL_PROJECTION);
  qglLoadIdentity();
  qglMatrixMode(QGL_MODELVIEW);
}

TEST_F(GlImmediate, ClearDrawsWhatIsQueuedAndKeepsTheColourMask) {
  qglColor4f(1, 0, 0, 1);
  quad(-1, -1, 1, 1);
  gl.ClearColor(0, 0, 1, 1);
  qglColorMask(0, 1, 1, 1);
  qglClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(commands(), 0);
  // The red quad was drawn first; the clear wrote blue but not red.
  EXPECT_EQ(target_->read()[4 * 8 + 4] & 0xFFFFFFu, 0xFF00FFu);
  // Scissor: only the left half is cleared.
  qglColorMask(1, 1, 1, 1);
  gl.ClearColor(0, 1, 0, 1);
  qglEnable(GL_SCISSOR_TEST);
  EXPECT_TRUE(gl.IsEnabled(GL_SCISSOR_TEST));
  qglScissor(0, 0, 4, 8);
  qglClear(GL_COLOR_BUFFER_BIT);
  qglDisable(GL_SCISSOR_TEST);
  EXPECT_FALSE(gl.IsEnabled(GL_SCISSOR_TEST));
  const std::vector<u32> px = target_->read();
  EXPECT_EQ(px[4 * 8 + 1] & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(px[4 * 8 + 6] & 0xFFFFFFu, 0xFF00FFu);
}

TEST_F(GlImmediate, TextureScaleFogAndAlphaTestInPixels) {
  GLuint texture = 0;
  gl.GenTextures(1, &texture);
  qglBindTexture(GL_TEXTURE_2D, texture);
  const u8 texel[4] = {64, 128, 32, 255};
  qglTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  qglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  qglEnable(GL_TEXTURE_2D);
  qglTexEnvf(QGL_TEXTURE_ENV, QGL_RGB_SCALE, 2.0f);
  // 64, 128, 32 doubled: 128, 255 (clamped), 64.
  u32 p = fill_pixel();
  EXPECT_NEAR(channel(p, 0), 128, 1);
  EXPECT_EQ(channel(p, 1), 255);
  EXPECT_NEAR(channel(p, 2), 64, 1);
  qglDisable(GL_TEXTURE_2D);
  qglTexEnvf(QGL_TEXTURE_ENV, QGL_RGB_SCALE, 1.0f);

  // Fog towards blue by the vertex alpha 0.25: 0.25 red + 0.75 blue, alpha 1.
  const float blue[3] = {0, 0, 1};
  qglTexEnvfv(QGL_TEXTURE_ENV, QGL_TEXTURE_ENV_COLOR, blue);
  qglEnable(QGL_FOG);
  qglColor4f(1, 0, 0, 0.25f);
  p = fill_pixel();
  EXPECT_NEAR(channel(p, 0), 64, 1);
  EXPECT_EQ(channel(p, 1), 0);
  EXPECT_NEAR(channel(p, 2), 191, 1);
  EXPECT_EQ(channel(p, 3), 255);
  qglDisable(QGL_FOG);

  // The alpha test keeps only alpha above the reference.
  qglEnable(QGL_ALPHA_TEST);
  qglAlphaFunc(GL_GREATER, 0.5f);
  target_->clear(0, 0, 0, 1);
  qglColor4f(0, 1, 0, 0.5f);
  EXPECT_EQ(channel(fill_pixel(), 1), 0);
  qglColor4f(0, 1, 0, 0.52f);
  EXPECT_EQ(channel(fill_pixel(), 1), 255);
  qglDeleteTextures(1, &texture);
}

}  // namespace
