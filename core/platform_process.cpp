// Process restart on POSIX systems: the executable from /proc/self/exe and
// the argument list from /proc/self/cmdline, started with posix_spawn so
// that no shell ever sees the arguments.
#include <spawn.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "core/platform.h"

extern char** environ;

int plat_restart_self(unsigned long* error) {
  *error = 0;
  const std::string exe = plat_exe_path();
  std::FILE* f = std::fopen("/proc/self/cmdline", "rb");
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
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    *error = static_cast<unsigned long>(rc);
    return 0;
  }
  return 1;
}
