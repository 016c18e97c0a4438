// Start-up without an OpenXR runtime, through the real Khronos loader, in a
// real window under a private X server: the failure path logs the failed
// call and the failure line, tears everything down and returns 0.
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/testing/temp_dir.h"
#include "core/testing/unprivileged.h"
#include "vr/front_end.h"
#include "vr/front_end_internal.h"
#include "vr/tests/x_server.h"
#include "vr/xr_setup.h"
#include "vr/xr_state.h"

// SDL's session-bus helper keeps one buffer of the system's D-Bus library
// for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

#if defined(__SANITIZE_ADDRESS__)
void leak_check_off() { __lsan_disable(); }
void leak_check_on() { __lsan_enable(); }
#else
void leak_check_off() {}
void leak_check_on() {}
#endif

class XrStartup : public TempDirTest {
 protected:
  x_test::XServer server;
  void SetUp() override {
    TempDirTest::SetUp();
    if (!server.start()) GTEST_SKIP() << "no Xvfb: cannot start an X server";
    setenv("VDVR_TEST_HIDDEN", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fe_state_reset();
    xr_state_reset();
  }
  void TearDown() override {
    server.stop();
    TempDirTest::TearDown();
  }
};

TEST_F(XrStartup, NoRuntimeTakesTheFailurePathAndTearsDown) {
  setenv("XR_RUNTIME_JSON", "no-such-runtime.json", 1);
  unsetenv("VDVR_DESKTOP");
  testing::internal::CaptureStderr();
  // On this path the system's window libraries keep a one-time allocation
  // whose owner is unloaded before the leak check can name it; the teardown
  // of our own start-up is checked for leaks by the headset failure tests.
  leak_check_off();
  const int up = vdl_vr_open();
  leak_check_on();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(up, 0);
  EXPECT_NE(log.find("[XR] xrEnumerateInstanceExtensionProperties(nullptr, 0, &n, nullptr): -"), std::string::npos)
      << log;
  // Each failed call is logged once, and the failure line says what failed.
  EXPECT_EQ(log.find("[VDVR]"), std::string::npos) << log;
  EXPECT_NE(log.find("[XR] initialization failed: the OpenXR call above failed\n"), std::string::npos) << log;
  EXPECT_EQ(xr.window, nullptr);
  EXPECT_EQ(xr.context, nullptr);
  EXPECT_EQ(xr.instance, XR_NULL_HANDLE);
  EXPECT_EQ(xr.active, 0);
}

// The failure line says the SDL text of the SDL call that failed, never one
// left behind by an earlier call: here the window opened and the headset
// failed, so the line names no SDL text at all, whatever SDL last said.
TEST_F(XrStartup, TheFailureLineNamesNoSdlTextLeftBehindByEarlierCalls) {
  setenv("XR_RUNTIME_JSON", "no-such-runtime.json", 1);
  unsetenv("VDVR_DESKTOP");
  SDL_SetError("Could not setup connection to the audio server");
  testing::internal::CaptureStderr();
  leak_check_off();
  const int up = vdl_vr_open();
  leak_check_on();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(up, 0);
  EXPECT_NE(log.find("[XR] initialization failed: the OpenXR call above failed\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("SDL:"), std::string::npos) << log;
  EXPECT_EQ(log.find("audio server"), std::string::npos) << log;
}

// Desktop mode fails under its own tag: without a display SDL finds no
// window driver (or only one that shows nothing), and the line names that,
// not the headset.
TEST_F(XrStartup, ADesktopFailureIsLoggedUnderTheDesktopTag) {
  setenv("VDVR_DESKTOP", "1", 1);
  const std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  SDL_SetError("Could not setup connection to the audio server");
  testing::internal::CaptureStderr();
  leak_check_off();
  const int up = vdl_vr_open();
  leak_check_on();
  const std::string log = testing::internal::GetCapturedStderr();
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  unsetenv("VDVR_DESKTOP");
  EXPECT_EQ(up, 0);
  EXPECT_NE(log.find("[DESKTOP] initialization failed"), std::string::npos) << log;
  EXPECT_EQ(log.find("no SDL call failed"), std::string::npos) << log;
  EXPECT_EQ(log.find("[XR] initialization failed"), std::string::npos) << log;
  EXPECT_EQ(log.find("audio server"), std::string::npos) << log;
  EXPECT_NE(std::string(vdl_vr_error).find("Desktop mode could not start: no display"), std::string::npos)
      << vdl_vr_error;
}

// A result of 0 or more passes silently; a failure is logged once, as "[XR]
// call: result", the result by its number when there is no instance to name
// it.
TEST(XrOk, PassesSuccessesAndLogsEachFailureOnce) {
  xr_state_reset();
  testing::internal::CaptureStderr();
  EXPECT_EQ(xr_ok(XR_SUCCESS, "xrFirst(a)"), 1);
  EXPECT_EQ(xr_ok(XR_TIMEOUT_EXPIRED, "xrSecond(a,&b)"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(xr_ok(XR_ERROR_RUNTIME_FAILURE, "xrThird(session,&info)"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[XR] xrThird(session,&info): -2\n");
}

TEST_F(XrStartup, GarbageRefreshRateFileIsIgnoredWithALogLine) {
  spit("refresh-rate.txt", "fast please\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(xr_rate_preference(), 120.0f);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("refresh-rate.txt"), std::string::npos);
}

// The rate file is opened only when it is a regular file (a named pipe would
// hold the start for ever); anything else under its name is said and the
// preference stays 120 Hz. No X server is needed for it.
class RefreshRateFile : public TempDirTest {};

TEST_F(RefreshRateFile, OnlyARegularFileIsReadAndAnythingElseIsSaid) {
  EXPECT_EQ(xr_rate_preference(), 120.0f);  // none: nothing to say
  spit("refresh-rate.txt", "90\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(xr_rate_preference(), 90.0f);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::filesystem::remove("refresh-rate.txt");
  const struct {
    const char* make;
    const char* log;
  } cases[] = {
      {"fifo", "[XR] refresh-rate.txt is a named pipe (FIFO), not a regular file: using 120 Hz\n"},
      {"folder", "[XR] refresh-rate.txt is a folder, not a regular file: using 120 Hz\n"},
      {"unreadable", "[XR] cannot read refresh-rate.txt (Permission denied): using 120 Hz\n"},
  };
  for (const auto& c : cases) {
    const std::string make = c.make;
    if (make == "fifo") {
      ASSERT_EQ(mkfifo("refresh-rate.txt", 0644), 0);
    }
    if (make == "folder") std::filesystem::create_directory("refresh-rate.txt");
    if (make == "unreadable") {
      spit("refresh-rate.txt", "90\n");
      chmod("refresh-rate.txt", 0);
    }
    const auto read_rate = [] {
      testing::internal::CaptureStderr();
      const float rate = xr_rate_preference();
      return std::to_string(int(rate)) + " Hz\n" + testing::internal::GetCapturedStderr();
    };
    std::string told = std::string("120 Hz\n") + c.log;
    if (make == "unreadable") {
      // Read by a user whom the permissions bind: the administrator reads
      // any file.
      std::string got, why;
      ASSERT_EQ(unprivileged_give(dir_.string()), 1);
      if (!unprivileged_run(read_rate, &got, &why)) {
        std::filesystem::remove("refresh-rate.txt");
        GTEST_SKIP() << "no user whom the file permissions bind: " << why;
      }
      EXPECT_EQ(got, told) << c.make;
    } else {
      EXPECT_EQ(read_rate(), told) << c.make;
    }
    if (make == "fifo") {
      EXPECT_TRUE(std::filesystem::is_fifo("refresh-rate.txt"));
    }
    std::filesystem::remove("refresh-rate.txt");
  }
}

}  // namespace

namespace {

// A display number that no X server of this machine serves: no lock file
// and no socket of it.
std::string unserved_display() {
  for (int n = 900; n < 1000; ++n) {
    const std::string num = std::to_string(n);
    if (access(("/tmp/.X" + num + "-lock").c_str(), F_OK) != 0 && access(("/tmp/.X11-unix/X" + num).c_str(), F_OK) != 0)
      return ":" + num;
  }
  return "";
}

}  // namespace

// A display that the environment names and that does not answer (no server
// serves it) is told as such, in the message and in the log line, not as a
// display that is not set; with none named, the message says that none is.
TEST_F(XrStartup, ADisplayThatDoesNotAnswerIsToldAsSuch) {
  const std::string none = unserved_display();
  ASSERT_FALSE(none.empty());
  const std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  const std::string tail =
      ", and SDL's \"offscreen\" video driver shows no window. Start its display server, or start it in a desktop "
      "session, set SDL_VIDEODRIVER=offscreen to run it unseen on purpose, or run it without window: --headless.";
  const struct {
    std::string x, wayland;  // "" unset
    std::string said;        // what the message says after "Desktop mode could not start: "
  } cases[] = {
      {none, "", "the display \"" + none + "\" (DISPLAY) does not answer" + tail},
      {"", "vdl-no-such-wayland",
       "the Wayland display \"vdl-no-such-wayland\" (WAYLAND_DISPLAY) does not answer" + tail},
      {none, "vdl-no-such-wayland",
       "neither the display \"" + none +
           "\" (DISPLAY) nor the Wayland display \"vdl-no-such-wayland\" "
           "(WAYLAND_DISPLAY) answers" +
           tail},
      {"", "",
       "no display was found, and SDL's \"offscreen\" video driver shows no window. Start it in a desktop session "
       "(DISPLAY or WAYLAND_DISPLAY set), set SDL_VIDEODRIVER=offscreen to run it unseen on purpose, or run it "
       "without window: --headless."},
  };
  setenv("VDVR_DESKTOP", "1", 1);
  unsetenv("SDL_VIDEODRIVER");
  int compared = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x + " " + c.wayland);
    fe_state_reset();
    xr_state_reset();
    for (const auto& [name, value] : {std::pair{"DISPLAY", c.x}, std::pair{"WAYLAND_DISPLAY", c.wayland}}) {
      if (value.empty())
        unsetenv(name);
      else
        setenv(name, value.c_str(), 1);
    }
    testing::internal::CaptureStderr();
    leak_check_off();
    const int up = vdl_vr_open();
    leak_check_on();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(up, 0);
    const std::string message = vdl_vr_error;
    EXPECT_EQ(message, "Desktop mode could not start: " + c.said);
    // The log line names the same cause.
    const std::string cause = c.said.substr(0, c.said.find(", and SDL's"));
    EXPECT_NE(log.find("[DESKTOP] initialization failed: " +
                       (c.x.empty() && c.wayland.empty() ? std::string("no display was found") : cause)),
              std::string::npos)
        << log;
    ++compared;
  }
  // The X driver asked for, no fallback: the window library's own cause
  // goes after it.
  fe_state_reset();
  xr_state_reset();
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("DISPLAY", none.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  testing::internal::CaptureStderr();
  leak_check_off();
  EXPECT_EQ(vdl_vr_open(), 0);
  leak_check_on();
  const std::string log = testing::internal::GetCapturedStderr();
  const std::string message = vdl_vr_error;
  const std::string head = "Desktop mode could not start: the display \"" + none + "\" (DISPLAY) does not answer (";
  const std::string end =
      "). Start its display server, or start it in a desktop session, or run it without window: "
      "--headless.";
  EXPECT_EQ(message.rfind(head, 0), 0u) << message;
  EXPECT_GT(message.size(), head.size() + end.size()) << message;
  EXPECT_EQ(message.substr(message.size() - std::min(message.size(), end.size())), end) << message;
  EXPECT_NE(log.find("[DESKTOP] initialization failed; SDL: "), std::string::npos) << log;
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("VDVR_DESKTOP");
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(compared, 4);
}
