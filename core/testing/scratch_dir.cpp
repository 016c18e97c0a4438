#include "core/testing/scratch_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

// Folders this process made and has not removed yet. A forked death-test
// child inherits the list; it removes only what it made itself.
struct made_list {
  std::vector<std::string> dirs;
  pid_t owner = getpid();
  ~made_list() {
    if (getpid() != owner) return;
    std::error_code ec;
    for (const std::string& d : dirs) std::filesystem::remove_all(d, ec);
  }
};

made_list& made() {
  static made_list list;
  if (list.owner != getpid()) {
    list.dirs.clear();
    list.owner = getpid();
  }
  return list;
}

}  // namespace

std::string scratch_dir_make(const char* prefix) {
  std::string tmpl = ::testing::TempDir() + prefix + "XXXXXX";
  if (!mkdtemp(tmpl.data())) return "";
  made().dirs.push_back(tmpl);
  return tmpl;
}

void scratch_dir_remove(const std::string& dir) {
  if (dir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  auto& dirs = made().dirs;
  dirs.erase(std::remove(dirs.begin(), dirs.end(), dir), dirs.end());
}
