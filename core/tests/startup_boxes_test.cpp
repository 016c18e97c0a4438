// The message boxes a failed start shows. This program defines its own
// plat_error_box, which takes the place of the library's, and writes each
// box into "boxes.txt" instead of showing it. Each case runs the process
// entry in a copy of this program in a folder of its own (the entry changes
// into the program's folder and writes its log there).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/descriptor.h"
#include "core/platform.h"
#include "core/startup.h"

int plat_error_box(const char* title, const char* text) {
  if (std::FILE* f = std::fopen("boxes.txt", "a")) {
    std::fprintf(f, "[%s] %s\n", title, text);
    std::fclose(f);
  }
  return 1;
}

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

const char* const kStartupFailed =
    "[Vandrel II VR] Startup failed. See vdl.log next to the executable.\n"
    "For VR, connect your headset and select an OpenXR runtime with OpenGL support (such as SteamVR).\n"
    "Use Play Desktop.cmd to play without a headset.\n";

// In the copy (VDL_BOX_ARGS set): runs the process entry with those
// arguments (words split at spaces) before any test, and ends with its result.
int run_entry_when_asked() {
  const char* args = std::getenv("VDL_BOX_ARGS");
  if (!args) return 0;
  static char name[] = "vdl";
  static std::string words;
  words = args;
  char* argv[8] = {name};
  int argc = 1;
  for (char* w = std::strtok(words.data(), " "); w && argc < 7; w = std::strtok(nullptr, " ")) argv[argc++] = w;
  argv[argc] = nullptr;
  std::exit(vdl_main(argc, argv));
}
[[maybe_unused]] const int entry_run = run_entry_when_asked();

class Boxes : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vdl-boxes-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(std::system(("cp /proc/" + std::to_string(getpid()) + "/exe " + dir_ + "/copy").c_str()), 0);
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

  // The boxes the entry showed for these arguments, and its result.
  std::string boxes(const std::string& args, int* result) {
    std::remove((dir_ + "/boxes.txt").c_str());
    const std::string cmd = "cd " + dir_ + " && env -u DISPLAY -u WAYLAND_DISPLAY -u VDL_INSTANCE SDL_VIDEODRIVER=dummy "
                            "XR_RUNTIME_JSON=/nonexistent.json VDL_BOX_ARGS='" + args +
                            "' ./copy >out.txt 2>err.txt </dev/null";
    const int st = std::system(cmd.c_str());
    *result = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return slurp(dir_ + "/boxes.txt");
  }

  std::string dir_;
};

// Without its ROM files the window mode shows the ROM box, which says what
// is missing, and no second box about the headset.
TEST_F(Boxes, TheRomBoxIsTheOnlyOne) {
  int result = 0;
  const std::string shown = boxes("", &result);
  EXPECT_EQ(result, EXIT_STARTUP);
  EXPECT_EQ(shown.rfind("[Vandrel 2] Vandrel 2 needs its ROM files (no game data is included).", 0), 0u) << shown;
  EXPECT_EQ(shown.find("Startup failed"), std::string::npos) << shown;
  // Headless, and with --no-dialog, the ROM box belongs to the window mode
  // alone and the start-up box is suppressed.
  EXPECT_EQ(boxes("--headless", &result), "");
  EXPECT_EQ(result, EXIT_STARTUP);
}

// A failure after the ROM set-up (here the front end, which finds no headset
// and no display) still gets the start-up box, as it stands.
TEST_F(Boxes, AFailureAfterTheRomsGetsTheStartupBox) {
  ASSERT_EQ(mkdir((dir_ + "/extracted").c_str(), 0755), 0);
  for (u32 i = 0; i < vdl_game.chip_count; ++i) {
    const std::string path = dir_ + "/extracted/" + vdl_game.chips[i].name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    ASSERT_EQ(truncate(path.c_str(), off_t(vdl_game.chips[i].size)), 0);
  }
  int result = 0;
  EXPECT_EQ(boxes("", &result), kStartupFailed);
  EXPECT_EQ(result, EXIT_STARTUP);
  EXPECT_EQ(boxes("--no-dialog", &result), "");
  EXPECT_EQ(result, EXIT_STARTUP);
}

}  // namespace
