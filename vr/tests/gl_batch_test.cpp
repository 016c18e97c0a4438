// The GL batch layer on a real OpenGL context (EGL offscreen, software
// rendering): which draws merge, the laser and tracer lines and their
// colours, picture-space vertices placed with the flat camera, the flat
// camera's checks, and the GL state a flush leaves.
#include "vr/gl_batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/gl_loader.h"
#include "ui/tests/gl_context.h"

namespace {

using gl_test::Target;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The desktop frustum: 0.64 x 0.48 half-size at 1 m, near plane 0.02 m.
const float kDesktop[16] = {1.5625f, 0, 0, 0, 0, 2.0833335f, 0, 0, 0, 0, -1, -1, 0, 0, -0.04f, 0};

int channel(u32 p, int k) { return int((p >> (8 * k)) & 0xFF); }

// The layer is set up once per test program (building its programs again
// and again makes the software renderer keep memory it never frees); each
// test starts from an empty queue and the start camera.
class GlBatch : public ::testing::Test {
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
    // A target of its own, so that no draw goes to a missing default one.
    scratch_ = std::make_unique<Target>(8, 8);
    qgl_target(0, scratch_->fbo);
    qgl_flat_camera(320.0f, 240.0f, 500.0f);
    qgl_flush();
    while (gl.GetError() != GL_NO_ERROR) {
    }
  }
  void TearDown() override {
    if (!gl_loaded()) return;
    qgl_flush();
    scratch_.reset();
  }
  std::unique_ptr<Target> scratch_;
  static int commands() {
    int n = 0;
    qgl_commands(&n);
    return n;
  }
  static batch_vertex flat(float x, float y, float r, float g, float b) {
    batch_vertex v{};
    v.position[0] = x;
    v.position[1] = y;
    v.colour[0] = r;
    v.colour[1] = g;
    v.colour[2] = b;
    v.colour[3] = 1;
    v.texcoord[3] = 1;
    return v;
  }
};

TEST_F(GlBatch, TrianglesOfEqualStateMergeLinesNever) {
  const float a[3] = {0, 0, -1}, b[3] = {1, 0, -1};
  qgl_pointer(a, b);
  qgl_pointer(a, b);
  int n = 0;
  const batch_command* c = qgl_commands(&n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(c[0].mode, u32(GL_LINES));
  EXPECT_EQ(c[1].first, 2);
  EXPECT_EQ(c[1].count, 2);
  EXPECT_EQ(c[0].blend_src, GL_SRC_ALPHA);
  EXPECT_EQ(c[0].blend, 0);
  const batch_vertex tri[3] = {flat(0, 0, 1, 0, 0), flat(10, 0, 1, 0, 0), flat(0, 10, 1, 0, 0)};
  draw(tri, 3, GL_TRIANGLES);
  draw(tri, 3, GL_TRIANGLES);
  draw(tri, 0, GL_TRIANGLES);
  c = qgl_commands(&n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(c[2].first, 4);
  EXPECT_EQ(c[2].count, 6);
  // The overlay lines restored the state the triangles were queued with.
  EXPECT_EQ(c[2].blend_src, GL_ONE);
  EXPECT_EQ(c[2].blend_dst, GL_ZERO);
  qgl_flush();
  EXPECT_EQ(commands(), 0);
}

TEST_F(GlBatch, TracerStrength) {
  const float a[3] = {0, 0, -1}, b[3] = {1, 0, -1};
  struct Case {
    float strength;
    int queued;
    int blend;
    float alpha;
  };
  const Case cases[] = {{0.5f, 1, 1, 0.5f}, {1.0f, 1, 0, 1.0f}, {3.0f, 1, 0, 1.0f},
                        {0.0f, 0, 0, 0},    {-1.0f, 0, 0, 0},   {std::nanf(""), 0, 0, 0}};
  for (const Case& c : cases) {
    qgl_tracer(a, b, c.strength);
    int n = 0;
    const batch_command* cmd = qgl_commands(&n);
    ASSERT_EQ(n, c.queued) << c.strength;
    if (n) {
      EXPECT_EQ(cmd[0].blend, c.blend);
      EXPECT_EQ(cmd[0].mode, u32(GL_LINES));
    }
    qgl_flush();
  }
}

TEST_F(GlBatch, LinesAreDrawnInTheirColours) {
  Target target(64, 64);
  ASSERT_TRUE(target.complete());
  struct Case {
    float strength;  // 0: the laser
    int r, g, b;
  };
  const Case cases[] = {{0, 51, 217, 255}, {3.0f, 255, 82, 6}, {0.5f, 128, 41, 3}};
  for (const Case& c : cases) {
    target.clear(0, 0, 0, 0);
    qgl_target(0, target.fbo);
    gl.Viewport(0, 0, 64, 64);
    qgl_eye(kIdentity, kIdentity);
    const float a[3] = {-0.9f, 0.01f, -0.5f}, b[3] = {0.9f, 0.01f, -0.5f};
    if (c.strength == 0)
      qgl_pointer(a, b);
    else
      qgl_tracer(a, b, c.strength);
    qgl_flush();
    const std::vector<u32> px = target.read();
    int found = 0;
    for (int y = 28; y < 36; ++y) {
      const u32 p = px[size_t(y) * 64 + 32];
      if (channel(p, 0) + channel(p, 1) + channel(p, 2) == 0) continue;
      ++found;
      EXPECT_NEAR(channel(p, 0), c.r, 2);
      EXPECT_NEAR(channel(p, 1), c.g, 2);
      EXPECT_NEAR(channel(p, 2), c.b, 2);
    }
    EXPECT_GE(found, 1) << c.strength;
    EXPECT_EQ(channel(px[10 * 64 + 32], 1), 0);  // nothing above the line
  }
  gl.Disable(GL_BLEND);
}

TEST_F(GlBatch, PictureVerticesLieOnTheFlatPlane) {
  Target target(64, 64);
  target.clear(0, 0, 0, 1);
  qgl_target(0, target.fbo);
  gl.Viewport(0, 0, 64, 64);
  qgl_eye(kIdentity, kDesktop);
  qgl_flat_camera(320.0f, 240.0f, 500.0f);
  // Picture columns 400..560 and rows 200..280: the right half's middle.
  const batch_vertex quad[6] = {flat(400, 200, 0, 1, 0), flat(560, 200, 0, 1, 0), flat(560, 280, 0, 1, 0),
                                flat(400, 200, 0, 1, 0), flat(560, 280, 0, 1, 0), flat(400, 280, 0, 1, 0)};
  draw(quad, 6, GL_TRIANGLES);
  qgl_flush();
  const std::vector<u32> px = target.read();
  // Column 480 -> x 0.8 m at 2.5 m -> 3/4 of the width; row 240 -> the middle.
  EXPECT_EQ(channel(px[32 * 64 + 48], 1), 255);
  EXPECT_EQ(channel(px[32 * 64 + 16], 1), 0);
  EXPECT_EQ(channel(px[12 * 64 + 48], 1), 0);
  EXPECT_EQ(channel(px[32 * 64 + 36], 1), 0);
  // A camera that is twice as wide shrinks it towards the centre.
  target.clear(0, 0, 0, 1);
  qgl_flat_camera(320.0f, 240.0f, 1000.0f);
  draw(quad, 6, GL_TRIANGLES);
  qgl_flush();
  const std::vector<u32> narrow = target.read();
  EXPECT_EQ(channel(narrow[32 * 64 + 40], 1), 255);
  EXPECT_EQ(channel(narrow[32 * 64 + 48], 1), 0);
}

TEST_F(GlBatch, FlatCameraChecksAndFlushes) {
  float cam[4];
  qgl_flat_camera_value(cam);
  EXPECT_EQ(cam[0], 320.0f);
  EXPECT_EQ(cam[2], 0.005f);
  EXPECT_EQ(cam[3], 2.5f);
  const float a[3] = {0, 0, -1}, b[3] = {1, 0, -1};
  qgl_pointer(a, b);
  const float bad[][3] = {{320, 240, 0}, {320, 240, -5}, {NAN, 240, 500}, {320, INFINITY, 500}, {320, 240, NAN}};
  for (const auto& c : bad) qgl_flat_camera(c[0], c[1], c[2]);
  qgl_flat_camera(320, 240, 500);  // the start value: nothing flushed
  EXPECT_EQ(commands(), 1);
  qgl_flat_camera_value(cam);
  EXPECT_EQ(cam[2], 0.005f);
  qgl_flat_camera(330, 250, 250);
  EXPECT_EQ(commands(), 0);
  qgl_flat_camera_value(cam);
  EXPECT_EQ(cam[0], 330.0f);
  EXPECT_EQ(cam[1], 250.0f);
  EXPECT_EQ(cam[2], 0.01f);
}

TEST_F(GlBatch, FlushLeavesUnitZeroWithoutTextureAndAnEmptyFlushTouchesNothing) {
  GLuint texture = 0;
  gl.GenTextures(1, &texture);
  gl.ActiveTexture(GL_TEXTURE3);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.UseProgram(0);
  qgl_flush();
  GLint value = -1;
  gl.GetIntegerv(GL_ACTIVE_TEXTURE, &value);
  EXPECT_EQ(value, GL_TEXTURE3);
  gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  EXPECT_EQ(GLuint(value), texture);
  gl.GetIntegerv(GL_CURRENT_PROGRAM, &value);
  EXPECT_EQ(value, 0);

  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.ActiveTexture(GL_TEXTURE3);
  const float a[3] = {0, 0, -1}, b[3] = {1, 0, -1};
  qgl_target(0, scratch_->fbo);
  qgl_eye(kIdentity, kIdentity);
  qgl_pointer(a, b);
  qgl_flush();
  gl.GetIntegerv(GL_ACTIVE_TEXTURE, &value);
  EXPECT_EQ(value, GL_TEXTURE0);
  gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
  gl.DeleteTextures(1, &texture);
}

TEST_F(GlBatch, ShaderFailuresAreLogged) {
  const char bad[] = "#version 300 es\nvoid main() { this is not a shader }\n";
  const char good[] = "#version 300 es\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  testing::internal::CaptureStderr();
  EXPECT_EQ(link_program(bad, good), 0u);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.rfind("[VDVR] Shader: ", 0), 0u) << log;
  EXPECT_EQ(log.back(), '\n');
}

TEST_F(GlBatch, ShutdownFreesTheQueues) {
  const float a[3] = {0, 0, -1}, b[3] = {1, 0, -1};
  qgl_flat_camera(100, 100, 100);
  qgl_pointer(a, b);
  ASSERT_EQ(commands(), 1);
  qgl_shutdown();
  EXPECT_EQ(commands(), 0);
  float cam[4];
  qgl_flat_camera_value(cam);
  EXPECT_EQ(cam[0], 320.0f);
  ASSERT_EQ(qgl_init(), 1);
}

}  // namespace
