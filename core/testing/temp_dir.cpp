/*
 * Runs each test inside a scratch folder of its own: SetUp notes the old working directory, then
 * makes and enters the folder. The helpers treat files as whole binary strings.
 */
#include "core/testing/temp_dir.h"

#include "core/testing/scratch_dir.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void spit(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string folder_names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string all;
  for (const std::string& n : names) all += (all.empty() ? "" : " ") + n;
  return all;
}

void TempDirTest::SetUp() {
  old_ = std::filesystem::current_path();
  dir_ = scratch_dir_make("vdl-test-");
  // A failed assertion returns from SetUp here, so current_path is never given an empty path.
  ASSERT_FALSE(dir_.empty());
  std::filesystem::current_path(dir_);
}

void TempDirTest::TearDown() {
  // Goes back first, so that the process does not stand in a folder being removed.
  std::filesystem::current_path(old_);
  scratch_dir_remove(dir_);
}
