// The two-eye pass on a real OpenGL context (EGL offscreen, software
// rendering). Without "GL_OVR_multiview2" in the driver the pass refuses to
// build, says so once, and leaves one-eye drawing as it was; with it, one
// draw lands in both layers, each through its own eye's matrices.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/gl_loader.h"
#include "core/types.h"
#include "ui/tests/gl_context.h"
#include "vr/gl_batch.h"
#include "vr/gl_immediate.h"

namespace {

using gl_test::Target;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

bool driver_offers_two_eyes() {
  GLint count = 0;
  gl.GetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i)
    if (!std::strcmp(reinterpret_cast<const char*>(gl.GetStringi(GL_EXTENSIONS, GLuint(i))), "GL_OVR_multiview2"))
      return true;
  return false;
}

class GlStereo : public ::testing::Test {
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
  }
  static void green_quad() {
    qglColor4f(0, 1, 0, 1);
    qglBegin(QGL_QUADS);
    qglVertex4f(-0.25f, -0.25f, 0, 1);
    qglVertex4f(0.25f, -0.25f, 0, 1);
    qglVertex4f(0.25f, 0.25f, 0, 1);
    qglVertex4f(-0.25f, 0.25f, 0, 1);
    qglEnd();
  }
};

TEST_F(GlStereo, WithoutTheExtensionThePassIsRefusedAndOneEyeDrawingGoesOn) {
  if (driver_offers_two_eyes()) GTEST_SKIP() << "the driver offers GL_OVR_multiview2";
  testing::internal::CaptureStderr();
  EXPECT_EQ(qgl_stereo_init(8, 8), 0);
  EXPECT_EQ(qgl_stereo_init(8, 8), 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "[VDVR] the driver has no GL_OVR_multiview2; eyes are drawn one by one\n");

  Target target(8, 8);
  target.clear(0, 0, 0, 1);
  qgl_target(0, target.fbo);
  qgl_eye(kIdentity, kIdentity);
  const float views[2][16] = {}, projections[2][16] = {};
  EXPECT_EQ(qgl_stereo_begin(views, projections), 0);
  green_quad();
  qgl_stereo_end();  // nothing open: the queue stays
  int n = 0;
  qgl_commands(&n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(qgl_stereo_blit(0, target.fbo, 8, 8), 0);
  qgl_flush();
  EXPECT_EQ(target.read()[4 * 8 + 4] & 0xFFFFFFu, 0x00FF00u);
  GLint bound = 0;
  gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(GLuint(bound), target.fbo);
}

TEST_F(GlStereo, BadSizesAreRefused) {
  const int sizes[][2] = {{0, 8}, {8, -1}, {-5, -5}};
  for (const auto& s : sizes) EXPECT_EQ(qgl_stereo_init(s[0], s[1]), 0) << s[0] << "x" << s[1];
  EXPECT_EQ(qgl_stereo_blit(0, 0, 8, 8), 0);
}

TEST_F(GlStereo, BothEyesFromOneDraw) {
  if (!driver_offers_two_eyes()) GTEST_SKIP() << "the driver has no GL_OVR_multiview2";
  ASSERT_EQ(qgl_stereo_init(8, 8), 1);
  Target outside(8, 8);
  // The left eye sees the quad in the middle, the right eye shifted right
  // by half the width (a view moved 0.5 to the left).
  float views[2][16], projections[2][16];
  std::memcpy(views[0], kIdentity, sizeof kIdentity);
  std::memcpy(views[1], kIdentity, sizeof kIdentity);
  views[1][12] = 0.5f;
  std::memcpy(projections[0], kIdentity, sizeof kIdentity);
  std::memcpy(projections[1], kIdentity, sizeof kIdentity);
  ASSERT_EQ(qgl_stereo_begin(views, projections), 1);
  EXPECT_EQ(qgl_stereo_begin(views, projections), 0);  // already open
  gl.ClearColor(0, 0, 0, 1);
  qglClear(GL_COLOR_BUFFER_BIT);
  green_quad();
  qgl_stereo_end();
  GLint bound = 0;
  gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(GLuint(bound), outside.fbo);  // the target bound before
  Target eyes[2] = {Target(8, 8), Target(8, 8)};
  for (int e = 0; e < 2; ++e) EXPECT_EQ(qgl_stereo_blit(e, eyes[e].fbo, 8, 8), 1);
  EXPECT_EQ(qgl_stereo_blit(2, eyes[0].fbo, 8, 8), 0);
  gl.BindFramebuffer(GL_FRAMEBUFFER, eyes[0].fbo);
  std::vector<u32> left = eyes[0].read();
  gl.BindFramebuffer(GL_FRAMEBUFFER, eyes[1].fbo);
  std::vector<u32> right = eyes[1].read();
  // The quad spans columns 3..4 in the left eye and 5..6 in the right.
  EXPECT_EQ(left[4 * 8 + 3] & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(left[4 * 8 + 6] & 0xFFFFFFu, 0u);
  EXPECT_EQ(right[4 * 8 + 6] & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(right[4 * 8 + 3] & 0xFFFFFFu, 0u);
}

}  // namespace
