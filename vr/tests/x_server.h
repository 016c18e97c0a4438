// A private X server (Xvfb) for tests that open a real window with Mesa's
// OpenGL: the server picks a free display itself and reports it, so that
// test programs running side by side never share one; stopped afterwards.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace x_test {

class XServer {
 public:
  // Starts the server and points DISPLAY at it; false when there is none.
  // `screen` is the screen's size and depth ("1024x768x24"), null for the
  // server's own; `font_path` the server's font path ("built-ins": only the
  // fonts built into the server), null for its own.
  // A server that ends before it gives its display number is started again,
  // up to three times: servers started at the same moment by tests side by
  // side can collide on their keymap's compiled file, and one of them then
  // fails to start its keyboard.
  bool start(const char* screen = nullptr, const char* font_path = nullptr) {
    for (int attempt = 0; attempt < 3; ++attempt)
      if (start_once(screen, font_path)) return true;
    return false;
  }
  bool start_once(const char* screen, const char* font_path) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Not in a test's folder, which goes before the server does.
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    // Its output goes nowhere: a server whose test ended without stopping it
    // would otherwise hold the test's output open, and a runner that reads
    // that output to its end would wait for the server for good.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("Xvfb"),
                    const_cast<char*>("-displayfd"),
                    const_cast<char*>("3"),
                    const_cast<char*>("-nolisten"),
                    const_cast<char*>("tcp"),
                    nullptr,
                    nullptr,
                    nullptr,
                    nullptr,
                    nullptr,
                    nullptr};
    int n = 5;
    if (screen) {
      argv[n++] = const_cast<char*>("-screen");
      argv[n++] = const_cast<char*>("0");
      argv[n++] = const_cast<char*>(screen);
    }
    if (font_path) {
      argv[n++] = const_cast<char*>("-fp");
      argv[n++] = const_cast<char*>(font_path);
    }
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      pid_ = 0;
      close(fds[0]);
      return false;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      stop();
      return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
  }
  // Asks the server to end, and ends it when it has not after ten seconds
  // (an Xvfb with a client stuck on it can ignore the request, and the test
  // would then wait for it for ever); the server is private to the test.
  void stop() {
    if (pid_) {
      kill(pid_, SIGTERM);
      bool gone = false;
      for (int i = 0; i < 200 && !gone; ++i) {
        gone = waitpid(pid_, nullptr, WNOHANG) != 0;
        if (!gone) usleep(50000);
      }
      if (!gone) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
    pid_ = 0;
  }
  ~XServer() { stop(); }

 private:
  pid_t pid_ = 0;
};

}  // namespace x_test
