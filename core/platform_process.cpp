// Process restart on POSIX systems: the executable from /proc/self/exe and
// the argument list from /proc/self/cmdline, started with posix_spawn so
// that no shell ever sees the arguments. Every descriptor the program opens
// is close-on-exec, so the new copy gets only the standard streams; its
// standard error is the console the program started with, never the log
// (descriptor 2 while the log stands on it), whose lock the new copy would
// otherwise hold against itself.
#include <spawn.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "core/log_cap.h"
#include "core/platform.h"

extern char** environ;

int plat_restart_self(unsigned long* error) {
  *error = 0;
  const std::string exe = plat_exe_path();
  std::FILE* f = std::fopen("/proc/self/cmdline", "rbe");
  if (exe.empty() || !f) {
    if (f) std::fclose(f);
    *error = exe.empty() ? ENOENT : static_cast<unsigned long>(errno);
    return 0;
  }
  std::string all;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
  std::fclose(f);
  std::vector<std::string> args;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.emplace_back(all, start, end - start);
    start = end + 1;
  }
  if (args.empty()) args.push_back(exe);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  int rc = posix_spawn_file_actions_init(&actions);
  if (rc == 0 && vdl_console_fd() != 2) rc = posix_spawn_file_actions_adddup2(&actions, vdl_console_fd(), 2);
  pid_t pid = 0;
  if (rc == 0) rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    *error = static_cast<unsigned long>(rc);
    return 0;
  }
  return 1;
}
