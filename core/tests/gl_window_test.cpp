// The OpenGL context of a window: made for a real window under a private X
// server, headless through the window library's offscreen driver, and the
// failures: a window without OpenGL, no window at all (no display), and a
// driver that offers less than OpenGL 4.3.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "core/gl_loader.h"
#include "core/gl_window.h"
#include "vr/tests/x_server.h"

namespace {

SDL_Window* gl_window(Uint32 flags = SDL_WINDOW_OPENGL) {
  return SDL_CreateWindow("gl window test", 0, 0, 64, 64, flags | SDL_WINDOW_HIDDEN);
}

// The version and profile of the current context.
void version(GLint* major, GLint* minor, GLint* profile) {
  gl.GetIntegerv(GL_MAJOR_VERSION, major);
  gl.GetIntegerv(GL_MINOR_VERSION, minor);
  gl.GetIntegerv(GL_CONTEXT_PROFILE_MASK, profile);
}

TEST(GlWindow, ContextForAWindowUnderAnXServer) {
  x_test::XServer server;
  if (!server.start()) GTEST_SKIP() << "no Xvfb: cannot start an X server";
  // The GL library stays loaded: the system's GL dispatch does not survive
  // being unloaded and loaded again by the window library.
  static void* gl_library = dlopen("libGL.so.1", RTLD_LAZY);
  ASSERT_NE(gl_library, nullptr);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = gl_window();
  ASSERT_NE(window, nullptr) << SDL_GetError();
  const char* error = nullptr;
  SDL_GLContext context = eng_gl_create_win(window, &error);
  ASSERT_NE(context, nullptr) << SDL_GetError();
  EXPECT_EQ(error, nullptr);
  EXPECT_TRUE(gl_loaded());
  GLint major = 0, minor = 0, profile = 0;
  version(&major, &minor, &profile);
  EXPECT_GE(major * 10 + minor, 43);
  EXPECT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0);
  SDL_GL_DeleteContext(context);

  SDL_Window* plain = gl_window(0);
  ASSERT_NE(plain, nullptr) << SDL_GetError();
  EXPECT_EQ(eng_gl_create_win(plain, &error), nullptr);
  EXPECT_STREQ(error, "OpenGL 4.3");
  error = nullptr;
  EXPECT_EQ(eng_gl_create_win(nullptr, &error), nullptr);
  EXPECT_STREQ(error, "OpenGL 4.3");
  EXPECT_EQ(eng_gl_create_win(nullptr, nullptr), nullptr);  // no error text wanted
  SDL_DestroyWindow(plain);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Without an X display, in a process of its own (the video driver and the GL
// library are chosen once per process): brings the window library up with the
// driver given, makes a window when it can, and reports what the entry gave.
// With `leftover`, the window library holds another request first (a
// compatibility profile of OpenGL 2.1), as an earlier context may leave it.
[[noreturn]] void headless_run(const char* driver, const char* gl_version, bool leftover = false) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("SDL_VIDEODRIVER", driver, 1);
  if (gl_version) setenv("MESA_GL_VERSION_OVERRIDE", gl_version, 1);
  SDL_Window* window = SDL_Init(SDL_INIT_VIDEO) == 0 ? gl_window() : nullptr;
  if (leftover) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  }
  const char* error = nullptr;
  if (eng_gl_create_win(window, &error)) {
    GLint major = 0, minor = 0, profile = 0;
    version(&major, &minor, &profile);
    std::fprintf(stderr, "context %d.%d %s\n", major, minor, (profile & GL_CONTEXT_CORE_PROFILE_BIT) ? "core" : "");
  } else {
    std::fprintf(stderr, "window %d, no context: %s\n", window ? 1 : 0, error ? error : "no error text");
  }
  std::fflush(stderr);
  std::_Exit(0);  // the driver's threads are not taken down
}

class GlWindowHeadless : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(GlWindowHeadless, OffscreenDriverGivesACoreContext) {
  EXPECT_EXIT(headless_run("offscreen", nullptr), ::testing::ExitedWithCode(0), "context 4\\.[3-9] core\n");
}

// The entry asks for the core profile of OpenGL 4.3 itself, whatever was
// asked before.
TEST_F(GlWindowHeadless, AnEarlierRequestIsReplacedByTheCoreProfile) {
  EXPECT_EXIT(headless_run("offscreen", nullptr, true), ::testing::ExitedWithCode(0), "context 4\\.[3-9] core\n");
}

TEST_F(GlWindowHeadless, NoDisplayMeansNoWindowAndTheErrorText) {
  EXPECT_EXIT(headless_run("x11", nullptr), ::testing::ExitedWithCode(0), "window 0, no context: OpenGL 4\\.3\n");
}

TEST_F(GlWindowHeadless, ADriverBelowOpenGL43IsRefused) {
  EXPECT_EXIT(headless_run("offscreen", "4.2"), ::testing::ExitedWithCode(0), "window 1, no context: OpenGL 4\\.3\n");
}

}  // namespace
