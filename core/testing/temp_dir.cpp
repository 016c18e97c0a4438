#include "core/testing/temp_dir.h"

#include "core/testing/scratch_dir.h"

#include <fstream>
#include <sstream>

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void spit(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

void TempDirTest::SetUp() {
  old_ = std::filesystem::current_path();
  dir_ = scratch_dir_make("vdl-test-");
  ASSERT_FALSE(dir_.empty());
  std::filesystem::current_path(dir_);
}

void TempDirTest::TearDown() {
  std::filesystem::current_path(old_);
  scratch_dir_remove(dir_);
}
