// Our own small OpenXR application run as a separate process against the
// test runtime, with nothing in its environment but the runtime's manifest
// and the settings that put the Khronos core validation layer in between:
// the runtime stands on its own (a tracked head at a standing height, two
// tracked controllers, the touch-controller profile, paced frames) and
// every call the application makes passes the layer's checks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/testing/temp_dir.h"
#include "vr/tests/validation_layer.h"
#include "vr/tests/x_server.h"

namespace {

bool layer_installed() {
  std::error_code ec;
  for (const auto& f : std::filesystem::directory_iterator(validation_layer::MANIFESTS, ec))
    if (f.path().filename().string().rfind("XrApiLayer_core_validation", 0) == 0) return true;
  return false;
}

struct client_run {
  int status = -1;       // exit status; -1 when it did not exit by itself
  std::string out, err;  // what it printed
  std::string messages;  // what the validation layer reported
};

class HeadsetClient : public TempDirTest {
 protected:
  // One X server for the suite, stopped at its end (a server left running
  // would keep the test's output open).
  static inline x_test::XServer* x_server = nullptr;
  static void SetUpTestSuite() {
    x_server = new x_test::XServer();
    if (x_server->start()) return;
    delete x_server;
    x_server = nullptr;
  }
  static void TearDownTestSuite() {
    delete x_server;
    x_server = nullptr;
  }

  void SetUp() override {
    TempDirTest::SetUp();
    if (!x_server) GTEST_SKIP() << "no Xvfb: cannot start an X server";
    ASSERT_TRUE(layer_installed()) << "the OpenXR core validation layer is missing (tools/install-deps.sh installs it)";
  }

  client_run run(bool misuse) {
    const std::string messages = (dir_ / "validation.txt").string();
    const std::vector<std::string> env = {
        std::string("XR_RUNTIME_JSON=") + TXR_MANIFEST,
        std::string("XR_API_LAYER_PATH=") + validation_layer::MANIFESTS,
        std::string("XR_ENABLE_API_LAYERS=") + validation_layer::NAME,
        "XR_CORE_VALIDATION_EXPORT_TYPE=text",
        "XR_CORE_VALIDATION_FILE_NAME=" + messages,
    };
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // The display goes on the command line: the environment holds nothing else.
    std::string display = std::getenv("DISPLAY");
    std::vector<char*> argv = {const_cast<char*>(VDL_XR_CLIENT), display.data()};
    std::string mode = "misuse";
    if (misuse) argv.push_back(mode.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "client.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "client.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, VDL_XR_CLIENT, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    client_run r;
    if (spawned != 0) return r;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = slurp("client.out");
    r.err = slurp("client.err");
    if (std::filesystem::exists(messages)) r.messages = slurp(messages);
    return r;
  }
};

TEST_F(HeadsetClient, RunsAFewFramesAndTearsDownWithoutAValidationMessage) {
  const client_run r = run(false);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.messages, "");
  for (const char* line : {
           "runtime: vdl test runtime\n",
           "structure name: XR_TYPE_FRAME_STATE\n",
           "system: vdl test headset, 16 layers, tracking orientation position\n",
           "eye images: 64x64\n",
           "frames: 10 rendered in ",
           " ms at a 11.11 ms period\n",
           "stage: 2.0 x 2.0 m\n",
           "right hand profile: /interaction_profiles/oculus/touch_controller\n",
           "trigger sources: 2\n",
           "first trigger source: Left Hand Trigger\n",
           // Eyes 1.6 m up, both views and both hands tracked.
           "head height: 1.60 m\n",
           "views usable: yes\n",
           "both hands tracked: yes\n",
           "client: all calls succeeded\n",
       })
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "in:\n" << r.out << r.err;
}

// The same run with one broken call: the layer is really in between, and
// its report reaches the file the run is judged by.
TEST_F(HeadsetClient, TheLayerReportsAMisuse) {
  const client_run r = run(true);
  EXPECT_NE(r.messages.find("xrGetInstanceProperties"), std::string::npos) << r.messages << r.out << r.err;
}

}  // namespace
