// The locks one copy of the program holds: a bounded number at once, each
// let go of (one by one or all together) freeing its place and removing its
// lock file, so that a long run that takes and lets go of locks never runs
// out of places, and never writes past them.
#include "core/file_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/testing/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class FileLock : public TempDirTest {
 protected:
  void TearDown() override {
    vdl_file_unlock_all();
    TempDirTest::TearDown();
  }
  static int lock(const std::string& path, std::string* why = nullptr) {
    file_lock_outcome out;
    const int got = vdl_file_lock(path.c_str(), &out);
    if (why) *why = out.why;
    return got;
  }
};

constexpr int kPlaces = 16;

}  // namespace

TEST_F(FileLock, SixteenAtOnceAndEachOneLetGoFreesItsPlace) {
  for (int i = 0; i < kPlaces; ++i) ASSERT_EQ(lock("f" + std::to_string(i)), FILE_LOCK_TAKEN) << i;
  std::string why;
  EXPECT_EQ(lock("f16", &why), FILE_LOCK_FAILED);
  EXPECT_EQ(why, "this copy holds 16 locks already");
  EXPECT_FALSE(fs::exists("f16.lock"));
  // A lock held already takes no second place.
  EXPECT_EQ(lock("f3"), FILE_LOCK_TAKEN);
  EXPECT_EQ(lock("./f3"), FILE_LOCK_TAKEN);

  vdl_file_unlock("f3");
  EXPECT_FALSE(fs::exists("f3.lock"));
  EXPECT_EQ(lock("f16"), FILE_LOCK_TAKEN);
  EXPECT_TRUE(fs::exists("f16.lock"));
  EXPECT_EQ(lock("f17"), FILE_LOCK_FAILED);
  EXPECT_FALSE(fs::exists("f17.lock"));
}

TEST_F(FileLock, AllLetGoFreesEveryPlace) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    for (int i = 0; i < kPlaces; ++i) ASSERT_EQ(lock("g" + std::to_string(i)), FILE_LOCK_TAKEN) << i;
    EXPECT_EQ(lock("g16"), FILE_LOCK_FAILED);
    vdl_file_unlock_all();
    EXPECT_EQ(folder_names("."), "");
  }
  // A lock let go of is taken anew.
  EXPECT_EQ(lock("g0"), FILE_LOCK_TAKEN);
  EXPECT_EQ(folder_names("."), "g0.lock");
}

// What stands at the lock file's name is told after the name in full, also
// for the longest name a lock file may have (1,199 characters): the words
// the player needs come at the end and are never cut off.
TEST_F(FileLock, WhatStandsAtALongLockFileNameIsToldWhole) {
  file_lock_outcome sizes;
  std::string folder = "d";
  while (folder.size() + 1 + 200 < sizeof sizes.lock - 1 - 5 - 8) folder += "/" + std::string(200, 'f');
  fs::create_directories(folder);
  // The file's name makes up the rest: "<file>.lock" is 1,199 characters.
  const std::string stem = folder + "/" + std::string(sizeof sizes.lock - 1 - 5 - folder.size() - 1 - 2, 'n');
  spit("victim.txt", "the player's notes");
  const struct {
    const char* tail;
    std::function<void(const std::string&)> place;
    const char* words;
  } cases[] = {
      {"ad", [](const std::string& at) { fs::create_directory(at); }, " is a folder, not a lock file"},
      {"li", [](const std::string& at) { fs::create_symlink(fs::absolute("victim.txt"), at); },
       " is a link, not a lock file"},
      {"ha", [](const std::string& at) { ASSERT_EQ(link("victim.txt", at.c_str()), 0); },
       " is not a lock file of its own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    const std::string path = stem + c.tail, at = path + ".lock";
    ASSERT_EQ(at.size(), sizeof sizes.lock - 1);
    c.place(at);
    file_lock_outcome out;
    EXPECT_EQ(vdl_file_lock(path.c_str(), &out), FILE_LOCK_FAILED);
    EXPECT_EQ(std::string(out.lock), at);
    EXPECT_EQ(std::string(out.why), at + c.words);
    EXPECT_EQ(out.err, 0);
  }
  EXPECT_EQ(slurp("victim.txt"), "the player's notes");
}
