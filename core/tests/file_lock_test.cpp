// The locks one copy of the program holds: a bounded number at once, each
// let go of (one by one or all together) freeing its place and removing its
// lock file, so that a long run that takes and lets go of locks never runs
// out of places, and never writes past them.
#include "core/file_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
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
