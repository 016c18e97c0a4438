// Tests that write files: each test runs in a fresh temporary folder that is
// its working directory while it runs and is removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Whole-file helpers (binary).
std::string slurp(const std::filesystem::path& p);
void spit(const std::filesystem::path& p, const std::string& text);
// The names in a folder, sorted and separated by spaces: what a test checks
// to see that nothing was left beside a file.
std::string folder_names(const std::filesystem::path& dir);

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path dir_;

 private:
  std::filesystem::path old_;
};
