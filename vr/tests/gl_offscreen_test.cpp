// The batch layer's texture atlas, per-eye scene targets and colour look-up
// pass on a real OpenGL context (EGL offscreen, software rendering): layers
// chosen by the texture coordinate, refused sizes that keep the old atlas,
// draws queued before a change going where they were queued, every object
// of a scene target deleted at a new size and at the release, and the table
// look-up per channel with alpha passing, and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/gl_loader.h"
#include "core/types.h"
#include "ui/tests/gl_context.h"
#include "vr/gl_batch.h"
#include "vr/gl_batch_internal.h"
#include "vr/gl_immediate.h"

namespace {

using gl_test::Target;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class GlOffscreen : public ::testing::Test {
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
    target_ = std::make_unique<Target>(4, 4);
    target_->clear(0, 0, 0, 1);
    qgl_target(0, target_->fbo);
    gl.Viewport(0, 0, 4, 4);
    qgl_eye(kIdentity, kIdentity);
    while (gl.GetError() != GL_NO_ERROR) {
    }
  }
  void TearDown() override {
    if (!gl_loaded()) return;
    qgl_flush();
    qglDisable(GL_TEXTURE_2D_ARRAY);
    qglColor4f(1, 1, 1, 1);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    target_.reset();
  }
  // A quad over the whole target sampling the atlas layer.
  static void layer_quad(float layer) {
    qglEnable(GL_TEXTURE_2D_ARRAY);
    qglTexCoord4f(0.5f, 0.5f, layer, 1.0f);
    qglBegin(QGL_QUADS);
    qglVertex4f(-1, -1, 0, 1);
    qglVertex4f(1, -1, 0, 1);
    qglVertex4f(1, 1, 0, 1);
    qglVertex4f(-1, 1, 0, 1);
    qglEnd();
  }
  u32 middle() { return target_->read()[2 * 4 + 2] & 0xFFFFFFu; }
  std::unique_ptr<Target> target_;
};

TEST_F(GlOffscreen, AtlasLayersAndRefusedAtlases) {
  const u8 red_blue[8] = {255, 0, 0, 255, 0, 0, 255, 255};  // 1 x 1, two layers
  const GLuint atlas = qgl_atlas_texture(1, 1, 2, red_blue);
  ASSERT_NE(atlas, 0u);
  layer_quad(1);
  qgl_flush();
  EXPECT_EQ(middle(), 0xFF0000u);  // layer 1: blue (bytes r, g, b)
  layer_quad(0);
  qgl_flush();
  EXPECT_EQ(middle(), 0x0000FFu);  // layer 0: red

  GLint max_size = 0, max_layers = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  gl.GetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &max_layers);
  struct Case {
    int w, h, layers;
    bool pixels;
  };
  const Case refused[] = {{1, 1, 2, false},           {0, 1, 1, true},
                          {1, -1, 1, true},           {1, 1, 0, true},
                          {max_size + 1, 1, 1, true}, {1, 1, max_layers + 1, true}};
  for (const Case& c : refused)
    EXPECT_EQ(qgl_atlas_texture(c.w, c.h, c.layers, c.pixels ? red_blue : nullptr), 0u) << c.w << "x" << c.h;
  layer_quad(1);
  qgl_flush();
  EXPECT_EQ(middle(), 0xFF0000u);  // the old atlas stays

  // A draw queued before the atlas changes is drawn with the old one.
  layer_quad(0);
  const u8 green[8] = {0, 255, 0, 255, 0, 255, 0, 255};
  EXPECT_NE(qgl_atlas_texture(1, 1, 2, green), 0u);
  EXPECT_EQ(middle(), 0x0000FFu);
  layer_quad(0);
  qgl_flush();
  EXPECT_EQ(middle(), 0x00FF00u);
  GLint unit = 0;
  gl.GetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  EXPECT_EQ(unit, GL_TEXTURE0);
}

TEST_F(GlOffscreen, SceneTargetsPerEye) {
  // Draws queued before go to the target they were queued for.
  qglColor4f(0, 1, 0, 1);
  qglBegin(QGL_QUADS);
  qglVertex4f(-1, -1, 0, 1);
  qglVertex4f(1, -1, 0, 1);
  qglVertex4f(1, 1, 0, 1);
  qglVertex4f(-1, 1, 0, 1);
  qglEnd();
  const GLuint left = qgl_scene_begin(0, 16, 8);
  ASSERT_NE(left, 0u);
  gl.BindFramebuffer(GL_FRAMEBUFFER, target_->fbo);
  EXPECT_EQ(middle(), 0x00FF00u);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);

  EXPECT_EQ(qgl_scene_begin(0, 16, 8), left);
  GLint bound = 0, viewport[4] = {0};
  gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  gl.GetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(GLuint(bound), left);
  EXPECT_EQ(viewport[2], 16);
  EXPECT_EQ(viewport[3], 8);
  EXPECT_EQ(gl.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  gl.BindFramebuffer(GL_FRAMEBUFFER, left);
  gl.ClearColor(1, 0, 0, 1);
  qglClear(GL_COLOR_BUFFER_BIT);
  u32 px = 0;
  gl.ReadPixels(15, 7, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &px);
  EXPECT_EQ(px & 0xFFFFFFu, 0x0000FFu);

  const GLuint right = qgl_scene_begin(1, 16, 8);
  EXPECT_NE(right, 0u);
  EXPECT_NE(right, left);
  // A new size gives a complete target of that size.
  EXPECT_NE(qgl_scene_begin(0, 32, 4), 0u);
  gl.GetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 32);
  EXPECT_EQ(viewport[3], 4);
  EXPECT_EQ(gl.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

  GLint max_size = 0;
  gl.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &max_size);
  const int refused[][3] = {{2, 16, 8}, {-1, 16, 8}, {0, 0, 8}, {1, 16, -1}, {0, max_size + 1, 8}};
  gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  for (const auto& r : refused) EXPECT_EQ(qgl_scene_begin(r[0], r[1], r[2]), 0u) << r[0] << " " << r[1];
  GLint after = 0;
  gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &after);
  EXPECT_EQ(after, bound);
  EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

// The GL objects of the three kinds a scene target is made of, counted as
// the program makes and deletes them: the real calls run underneath.
struct made_objects {
  std::vector<GLuint> live[3];  // framebuffers, textures, renderbuffers
  int made[3] = {0, 0, 0}, deleted[3] = {0, 0, 0};
  PFNGLGENFRAMEBUFFERSPROC gen[3];  // the real calls of each kind
  PFNGLDELETEFRAMEBUFFERSPROC del[3];
};
made_objects* g_made;

// The counting stand-ins of kind `Kind`, each calling the real one.
template <int Kind>
void APIENTRY gen_counted(GLsizei n, GLuint* ids) {
  g_made->gen[Kind](n, ids);
  for (GLsizei i = 0; i < n; ++i) {
    g_made->live[Kind].push_back(ids[i]);
    ++g_made->made[Kind];
  }
}
template <int Kind>
void APIENTRY del_counted(GLsizei n, const GLuint* ids) {
  for (GLsizei i = 0; i < n; ++i) {
    std::vector<GLuint>& live = g_made->live[Kind];
    const auto at = std::find(live.begin(), live.end(), ids[i]);
    if (at == live.end()) continue;
    live.erase(at);
    ++g_made->deleted[Kind];
  }
  g_made->del[Kind](n, ids);
}

struct counting_gl {
  made_objects m;
  // The loader's pointers of each kind, in the order of `live`.
  static constexpr PFNGLGENFRAMEBUFFERSPROC decltype(gl)::*kGen[3] = {
      &decltype(gl)::GenFramebuffers, &decltype(gl)::GenTextures, &decltype(gl)::GenRenderbuffers};
  static constexpr PFNGLDELETEFRAMEBUFFERSPROC decltype(gl)::*kDel[3] = {
      &decltype(gl)::DeleteFramebuffers, &decltype(gl)::DeleteTextures, &decltype(gl)::DeleteRenderbuffers};
  counting_gl() {
    for (int k = 0; k < 3; ++k) {
      m.gen[k] = gl.*kGen[k];
      m.del[k] = gl.*kDel[k];
    }
    g_made = &m;
    gl.*kGen[0] = gen_counted<0>;
    gl.*kGen[1] = gen_counted<1>;
    gl.*kGen[2] = gen_counted<2>;
    gl.*kDel[0] = del_counted<0>;
    gl.*kDel[1] = del_counted<1>;
    gl.*kDel[2] = del_counted<2>;
  }
  ~counting_gl() {
    for (int k = 0; k < 3; ++k) {
      gl.*kGen[k] = m.gen[k];
      gl.*kDel[k] = m.del[k];
    }
    g_made = nullptr;
  }
};

// Each eye's target is one framebuffer, one colour texture and one depth
// buffer: a new size deletes the eye's three before it makes three more,
// the same size makes nothing, and the release deletes everything made.
TEST_F(GlOffscreen, SceneTargetsDeleteEveryObjectTheyMake) {
  qgl_scene_release();
  counting_gl counting;
  const made_objects& m = counting.m;
  struct Step {
    const char* what;
    int eye, width, height;  // eye -1: the release
    int made, live;          // of each kind, counted since the start
  };
  const Step steps[] = {
      {"the left eye", 0, 16, 8, 1, 1},
      {"the right eye", 1, 16, 8, 2, 2},
      {"the left eye again", 0, 16, 8, 2, 2},
      {"the left eye at a new size", 0, 32, 4, 3, 2},
      {"the right eye at a new size", 1, 8, 8, 4, 2},
      {"the release", -1, 0, 0, 4, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.eye >= 0)
      EXPECT_NE(qgl_scene_begin(s.eye, s.width, s.height), 0u);
    else
      qgl_scene_release();
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k == 0 ? "framebuffers" : k == 1 ? "textures" : "renderbuffers");
      EXPECT_EQ(m.made[k], s.made);
      EXPECT_EQ(int(m.live[k].size()), s.live);
      EXPECT_EQ(m.deleted[k], s.made - s.live);
    }
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

// A table whose red column is 255 - i, green i / 2, blue 9 at entry 192
// only, and alpha 7 everywhere (never used).
std::vector<u8> test_table() {
  std::vector<u8> t(256 * 4);
  for (int i = 0; i < 256; ++i) {
    t[size_t(i) * 4 + 0] = u8(255 - i);
    t[size_t(i) * 4 + 1] = u8(i / 2);
    t[size_t(i) * 4 + 2] = i == 192 ? 9 : 0;
    t[size_t(i) * 4 + 3] = 7;
  }
  return t;
}

TEST_F(GlOffscreen, ColourLookUpPerChannel) {
  const std::vector<u8> table = test_table();
  struct Case {
    u8 in[4];
    u8 out[4];
  };
  // Each channel picks its own column; alpha passes unchanged.
  const Case cases[] = {{{64, 128, 192, 255}, {191, 64, 9, 255}},
                        {{0, 255, 191, 128}, {255, 127, 0, 128}},
                        {{255, 1, 193, 0}, {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, target_->fbo);
    target_->clear(c.in[0] / 255.0f, c.in[1] / 255.0f, c.in[2] / 255.0f, c.in[3] / 255.0f);
    ASSERT_EQ(eng_post_lut(table.data(), 4, 4), 1);
    const u32 p = target_->read()[5];
    for (int k = 0; k < 4; ++k) EXPECT_EQ(int((p >> (8 * k)) & 0xFF), c.out[k]) << int(c.in[k]) << " channel " << k;
  }
  EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

// Every pixel keeps its place through the pass: a 4 x 4 picture whose
// pixels all differ comes back with each pixel's own channels looked up
// (red 255 - r, green g / 2, blue 9 only for 192, alpha as it was). A size
// one past the GL limit is refused.
TEST_F(GlOffscreen, ColourLookUpKeepsEveryPixelInItsPlace) {
  const std::vector<u8> table = test_table();
  gl.BindFramebuffer(GL_FRAMEBUFFER, target_->fbo);
  auto in = [](int row, int col, int k) {
    const int i = row * 4 + col;
    const int r = 16 * i + 3;
    return k == 0 ? r : k == 1 ? 255 - r : k == 2 ? (i == 6 ? 192 : 7 * i) : 200 + i;
  };
  gl.Enable(GL_SCISSOR_TEST);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      gl.Scissor(col, 3 - row, 1, 1);  // rows counted from the top
      target_->clear(in(row, col, 0) / 255.0f, in(row, col, 1) / 255.0f, in(row, col, 2) / 255.0f,
                     in(row, col, 3) / 255.0f);
    }
  gl.Disable(GL_SCISSOR_TEST);
  ASSERT_EQ(eng_post_lut(table.data(), 4, 4), 1);
  const std::vector<u32> px = target_->read();
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      const u32 p = px[size_t(row) * 4 + size_t(col)];
      const int want[4] = {255 - in(row, col, 0), in(row, col, 1) / 2, in(row, col, 2) == 192 ? 9 : 0, in(row, col, 3)};
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(int((p >> (8 * k)) & 0xFF), want[k]) << row << "," << col << " channel " << k;
    }
  GLint max_size = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  EXPECT_EQ(eng_post_lut(table.data(), max_size + 1, 4), 0);
  EXPECT_EQ(eng_post_lut(table.data(), 4, max_size + 1), 0);
  EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlOffscreen, ColourLookUpDrawsQueuedLinesFirstAndRefusesBadCalls) {
  const std::vector<u8> table = test_table();
  gl.Enable(GL_DEPTH_TEST);  // no depth buffer here: nothing fails it
  // A queued red quad is drawn before the pass reads the picture: red 255
  // becomes 0, green 0 stays 0, blue 0 stays 0.
  qglColor4f(1, 0, 0, 1);
  qglBegin(QGL_QUADS);
  qglVertex4f(-1, -1, 0, 1);
  qglVertex4f(1, -1, 0, 1);
  qglVertex4f(1, 1, 0, 1);
  qglVertex4f(-1, 1, 0, 1);
  qglEnd();
  ASSERT_EQ(eng_post_lut(table.data(), 4, 4), 1);
  int n = 0;
  qgl_commands(&n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(middle(), 0u);
  EXPECT_TRUE(gl.IsEnabled(GL_DEPTH_TEST));  // the caller's state comes back
  gl.Disable(GL_DEPTH_TEST);

  target_->clear(0.25f, 0.5f, 0.75f, 1);
  const u32 before = middle();
  EXPECT_EQ(eng_post_lut(nullptr, 4, 4), 0);
  EXPECT_EQ(eng_post_lut(table.data(), 0, 4), 0);
  EXPECT_EQ(eng_post_lut(table.data(), 4, -4), 0);
  EXPECT_EQ(middle(), before);
}

}  // namespace
