// The gun on a real OpenGL context (EGL offscreen, software rendering): the
// shipped models load from beside the executable, refused files leave the
// slot's model in place, the gun is drawn over any scene depth, the flash
// adds light, a textured gun recoils as a whole, and the GL state the caller
// had comes back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/gl_loader.h"
#include "core/types.h"
#include "core/testing/temp_dir.h"
#include "ui/tests/gl_context.h"
#include "vr/gun.h"
#include "vr/tests/gun_files.h"

namespace {

using gl_test::Target;
using gun_test::GunFile;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// A perspective looking along -z (1 m across at 1 m), near plane 0.02 m.
const float kProjection[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, -1, 0, 0, -0.04f, 0};

std::string models_dir() { return std::filesystem::path(VDL_EXE).parent_path().string() + "/models/"; }

class GunRender : public TempDirTest {
 protected:
  void SetUp() override {
    std::string why;
    if (!gl_test::open_context(&why)) GTEST_SKIP() << "no OpenGL context: " << why;
    TempDirTest::SetUp();
    qgun_shutdown();
  }
  void TearDown() override {
    if (!gl_loaded()) return;
    qgun_shutdown();
    TempDirTest::TearDown();
  }
  static std::string load(int slot, const std::string& path, u8* result) {
    testing::internal::CaptureStderr();
    *result = qgun_load_weapon(slot, path.c_str());
    return testing::internal::GetCapturedStderr();
  }
  static std::string write(const std::string& name, const std::string& bytes) {
    spit(name, bytes);
    return name;
  }
  static void muzzle(float out[3]) {
    const float origin[3] = {0, 0, 0}, upright[4] = {0, 0, 0, 1};
    qgun_muzzle(out, origin, upright);
  }
};

// A colour target with a depth buffer.
struct DepthTarget : Target {
  GLuint depth = 0;
  DepthTarget(int w, int h) : Target(w, h) {
    gl.GenRenderbuffers(1, &depth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  }
  ~DepthTarget() { gl.DeleteRenderbuffers(1, &depth); }
};

long brightness(const std::vector<u32>& px) {
  long sum = 0;
  for (u32 p : px) sum += (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
  return sum;
}

TEST_F(GunRender, TheShippedModelsLoadFromBesideTheExecutable) {
  const std::string pistol = models_dir() + "orsek-gun.vdgun";
  testing::internal::CaptureStderr();
  ASSERT_EQ(qgun_init(pistol.c_str()), 1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.rfind("[GUN] " + pistol + " loaded: ", 0), 0u) << log;
  EXPECT_NE(log.find("; animated slide and trigger\n"), std::string::npos);
  u8 ok = 0;
  EXPECT_NE(load(1, models_dir() + "machine-gun.vdgun", &ok).find("animated slide and trigger"), std::string::npos);
  EXPECT_EQ(ok, 1);
  float m[3];
  muzzle(m);
  EXPECT_NEAR(m[2], -0.183f, 1e-6f);
  qgun_select(1);
  muzzle(m);
  EXPECT_NEAR(m[2], -0.472f, 1e-6f);
  EXPECT_NE(load(0, models_dir() + "player-gun.vdgun", &ok).find("textured mesh with recoil"), std::string::npos);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(qgun_mesh(0)->animated, 0);
  EXPECT_GT(qgun_mesh(0)->index_count, 0u);
}

TEST_F(GunRender, RefusedFilesLeaveThePreviousModel) {
  GunFile good;
  ASSERT_EQ(qgun_init(write("good.vdgun", good.bytes()).c_str()), 1);
  const gun_mesh before = *qgun_mesh(0);
  GunFile trailing, bad_index, bad_part, wide, nan_muzzle;
  bad_index.index_data = {0, 1, 4};
  bad_part.vertex_data = {{0, 0, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f, 1.5f}};
  wide.textured = true;
  wide.width = 2049;
  wide.height = 1;
  nan_muzzle.muzzle[0] = std::nanf("");
  const std::string whole = good.bytes();
  const std::string files[] = {whole + "x",         whole.substr(0, whole.size() - 1),
                               whole.substr(0, 20), bad_index.bytes(),
                               bad_part.bytes(),    wide.bytes(),
                               nan_muzzle.bytes(),  ""};
  for (const std::string& bytes : files) {
    u8 ok = 1;
    EXPECT_EQ(load(0, write("bad.vdgun", bytes), &ok), "[GUN] model initialization failed: bad.vdgun\n");
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(std::memcmp(qgun_mesh(0), &before, sizeof before), 0);
  }
  u8 ok = 1;
  EXPECT_EQ(load(1, "nope.vdgun", &ok), "[GUN] missing model: nope.vdgun\n");
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(load(2, "good.vdgun", &ok), "");
  EXPECT_EQ(ok, 0);
  // A good second model replaces the first only once it is uploaded.
  GunFile other;
  other.muzzle[2] = -0.3f;
  EXPECT_EQ(load(0, write("other.vdgun", other.bytes()), &ok),
            "[GUN] other.vdgun loaded: 4 vertices, 2 triangles; animated slide and trigger\n");
  float m[3];
  muzzle(m);
  EXPECT_EQ(m[2], -0.3f);
  EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

// What is no regular file at a model's path is never opened (a named pipe
// would hold the start for ever) and needs no OpenGL to be refused: the log
// says what it is, the slot stays as it was and the pipe is left alone.
class GunFileKinds : public TempDirTest {};

TEST_F(GunFileKinds, WhatIsNoFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo("pipe.vdgun", 0644), 0);
  std::filesystem::create_directory("folder.vdgun");
  const struct {
    const char* path;
    const char* log;
  } cases[] = {
      {"pipe.vdgun", "[GUN] pipe.vdgun is a named pipe (FIFO), not a model file: ignored\n"},
      {"folder.vdgun", "[GUN] folder.vdgun is a folder, not a model file: ignored\n"},
      {"nope.vdgun", "[GUN] missing model: nope.vdgun\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(qgun_load_weapon(1, c.path), 0) << c.path;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.log);
    EXPECT_EQ(qgun_mesh(1)->vao, 0u);
  }
  EXPECT_TRUE(std::filesystem::is_fifo("pipe.vdgun"));
}

TEST_F(GunRender, AFailedInitLeavesNothing) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(qgun_init("nope.vdgun"), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(qgun_mesh(0)->vao, 0u);
  float m[3];
  muzzle(m);  // an empty slot's muzzle is the controller itself
  EXPECT_EQ(m[0] + m[1] + m[2], 0.0f);
}

TEST_F(GunRender, SelectionAndMuzzle) {
  GunFile pistol;
  ASSERT_EQ(qgun_init(write("p.vdgun", pistol.bytes()).c_str()), 1);
  qgun_select(1);
  EXPECT_EQ(qgun_selected(), 1);
  qgun_select(2);
  EXPECT_EQ(qgun_selected(), 1);
  float m[3];
  muzzle(m);  // slot 1 is empty: the pistol's muzzle
  EXPECT_EQ(m[2], -0.2f);
  // A quarter turn about y carries the barrel (-z) to -x.
  const float s = std::sqrt(0.5f);
  const float position[3] = {1, 2, 3}, turn[4] = {0, s, 0, s};
  qgun_muzzle(m, position, turn);
  EXPECT_NEAR(m[0], 1.0f - 0.2f, 1e-6f);
  EXPECT_NEAR(m[1], 2.02f, 1e-6f);
  EXPECT_NEAR(m[2], 3.0f, 1e-6f);
  qgun_shutdown();
  EXPECT_EQ(qgun_selected(), 0);
}

TEST_F(GunRender, ATexturedGunRecoilsAsAWhole) {
  GunFile textured;
  textured.textured = true;
  ASSERT_EQ(qgun_init(write("t.vdgun", textured.bytes()).c_str()), 1);
  DepthTarget target(32, 32);
  struct Case {
    float recoil, shift, angle;
  };
  const Case cases[] = {{1.0f, 0.014f, 0.045f}, {1.5f, 0.014f, 0.045f}, {-1.0f, 0.0f, 0.0f}, {0.5f, 0.007f, 0.0225f}};
  for (const Case& c : cases) {
    float position[3] = {0, 0, -0.5f}, orientation[4] = {0, 0, 0, 1};
    qgun_draw(kIdentity, kProjection, position, orientation, c.recoil, 0, 0);
    EXPECT_NEAR(position[2], -0.5f + c.shift, 1e-7f);
    EXPECT_NEAR(orientation[0], std::sin(c.angle), 1e-7f);
    EXPECT_NEAR(orientation[3], std::cos(c.angle), 1e-7f);
  }
  GunFile animated;
  u8 ok = 0;
  load(0, write("a.vdgun", animated.bytes()), &ok);
  float position[3] = {0, 0, -0.5f}, orientation[4] = {0, 0, 0, 1};
  qgun_draw(kIdentity, kProjection, position, orientation, 1, 1, 0);
  EXPECT_EQ(position[2], -0.5f);
  EXPECT_EQ(orientation[3], 1.0f);
}

// The muzzle and the recoil of a textured gun held turned about all three
// axes, off the origin. The recoil: the position moves by the orientation applied to (0, 0, 0.014 r)
// and the orientation becomes orientation x (sin 0.045 r, 0, 0, cos 0.045 r).
// With q = (0.2, -0.3, 0.1, 0.92) / 0.9931767 and the gun at (0.1, -0.2,
// -0.5), r = 1 moves it 0.014 m along the turned barrel, the third column of
// q's matrix (-0.51906, -0.43390, 0.73642), to (0.092733, -0.206075,
// -0.489690); the orientation becomes
// (0.242841, -0.297226, 0.114173, 0.916324). r = 0.5: (0.096367, -0.203037,
// -0.494845) and (0.222164, -0.299719, 0.107457, 0.921556).
TEST_F(GunRender, ATurnedTexturedGunRecoilsAlongItsOwnBarrel) {
  GunFile textured;
  textured.textured = true;
  ASSERT_EQ(qgun_init(write("t.vdgun", textured.bytes()).c_str()), 1);
  DepthTarget target(32, 32);
  const float n = 0.9931767f;
  const struct {
    float recoil;
    float p[3], q[4];
  } cases[] = {
      {1.0f, {0.092733f, -0.206075f, -0.489690f}, {0.242841f, -0.297226f, 0.114173f, 0.916324f}},
      {0.5f, {0.096367f, -0.203037f, -0.494845f}, {0.222164f, -0.299719f, 0.107457f, 0.921556f}},
  };
  // The muzzle (0, 0.02, -0.2) of the same pose: q's matrix has the rows
  // (0.79724, -0.30819, -0.51906), (0.06488, 0.89862, -0.43390) and
  // (0.60016, 0.31225, 0.73642), so it lies at (0.1 - 0.0061638 + 0.103812,
  // -0.2 + 0.0179724 + 0.0867802, -0.5 + 0.006245 - 0.147284).
  {
    const float position[3] = {0.1f, -0.2f, -0.5f}, orientation[4] = {0.2f / n, -0.3f / n, 0.1f / n, 0.92f / n};
    float m[3];
    qgun_muzzle(m, position, orientation);
    EXPECT_NEAR(m[0], 0.197648f, 2e-6f);
    EXPECT_NEAR(m[1], -0.095247f, 2e-6f);
    EXPECT_NEAR(m[2], -0.641038f, 2e-6f);
  }
  for (const auto& c : cases) {
    float position[3] = {0.1f, -0.2f, -0.5f}, orientation[4] = {0.2f / n, -0.3f / n, 0.1f / n, 0.92f / n};
    qgun_draw(kIdentity, kProjection, position, orientation, c.recoil, 0, 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(position[k], c.p[k], 2e-6f) << c.recoil << " position " << k;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(orientation[k], c.q[k], 2e-6f) << c.recoil << " orientation " << k;
  }
}

TEST_F(GunRender, TheGunIsDrawnOverTheSceneAndTheFlashAddsLight) {
  const std::string pistol = models_dir() + "orsek-gun.vdgun";
  testing::internal::CaptureStderr();
  ASSERT_EQ(qgun_init(pistol.c_str()), 1);
  testing::internal::GetCapturedStderr();
  DepthTarget target(96, 96);
  ASSERT_TRUE(target.complete());
  // Seen from the side (barrel to the left), 0.5 m away.
  const float s = std::sqrt(0.5f);
  auto frame = [&](float flash) {
    target.clear(0, 0, 0, 1);
    gl.ClearDepth(0.0);  // a scene nearer than anything
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    float position[3] = {0.03f, 0.0f, -0.5f}, orientation[4] = {0, s, 0, s};
    qgun_draw(kIdentity, kProjection, position, orientation, 0, 0, flash);
    return target.read();
  };
  // The caller's state: another texture unit active, a texture on unit 0,
  // its own blend factors.
  GLuint texture = 0;
  gl.GenTextures(1, &texture);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.ActiveTexture(GL_TEXTURE3);
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);

  const std::vector<u32> plain = frame(0.0f);
  const long gun = brightness(plain);
  EXPECT_GT(gun, 0);
  int covered = 0;
  for (u32 p : plain) covered += (p & 0xFFFFFF) != 0;
  EXPECT_GT(covered, 200);
  const long flashed = brightness(frame(2.0f));
  EXPECT_GT(flashed, gun + 1000);
  EXPECT_EQ(brightness(frame(1.0f)), flashed);  // the strength stops at 1
  qgun_select(1);                               // the machine-gun flash size, with the pistol drawn
  EXPECT_GT(brightness(frame(1.0f)), flashed);

  GLint value = 0;
  EXPECT_FALSE(gl.IsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(gl.IsEnabled(GL_BLEND));
  gl.GetIntegerv(GL_ACTIVE_TEXTURE, &value);
  EXPECT_EQ(value, GL_TEXTURE3);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  EXPECT_EQ(GLuint(value), texture);
  gl.GetIntegerv(GL_BLEND_SRC_RGB, &value);
  EXPECT_EQ(value, GL_SRC_ALPHA);
  gl.GetIntegerv(GL_BLEND_DST_ALPHA, &value);
  EXPECT_EQ(value, GL_ONE);
  EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
  gl.BindTexture(GL_TEXTURE_2D, 0);
  gl.DeleteTextures(1, &texture);
  gl.ClearDepth(1.0);
}

TEST_F(GunRender, NothingIsDrawnWithoutAModel) {
  DepthTarget target(16, 16);
  target.clear(0, 0, 0, 1);
  float position[3] = {0, 0, -0.5f}, orientation[4] = {0, 0, 0, 1};
  qgun_draw(kIdentity, kProjection, position, orientation, 1, 1, 1);
  EXPECT_EQ(brightness(target.read()), 0);
  EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
