// The locks one copy of the program holds: a bounded number at once, each
// let go of (one by one or all together) freeing its place and removing its
// lock file, so that a long run that takes and lets go of locks never runs
// out of places, and never writes past them.
#include "core/file_lock.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/testing/held_child.h"
#include "core/testing/temp_dir.h"
#include "core/testing/unprivileged.h"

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
// for the longest name a lock file may have (4,095 characters): the words
// the player needs come at the end and are never cut off.
TEST_F(FileLock, WhatStandsAtALongLockFileNameIsToldWhole) {
  file_lock_outcome sizes;
  std::string folder = "d";
  while (folder.size() + 1 + 200 < sizeof sizes.lock - 1 - 5 - 8) folder += "/" + std::string(200, 'f');
  fs::create_directories(folder);
  // The file's name makes up the rest: "<file>.lock" is 4,095 characters.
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

namespace {

// Another copy's lock on the lock file that stands at the name: a lock of
// its own open file, as a second process takes it, holding its number.
struct other_copy {
  int fd = -1;
  explicit other_copy(const std::string& lock_file, long pid = 4242) {
    fd = open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) return;
    const std::string text = std::to_string(pid) + "\n";
    if (pwrite(fd, text.data(), text.size(), 0) != ssize_t(text.size())) return;
  }
  ~other_copy() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

// A lock file taken from under its holder: removed (and made anew by a
// second copy, or by nobody), or replaced by another file moved to its name.
// The holder notices at its next use of the lock, says so once in the log,
// and takes the lock again: at once when nobody holds the file at the name
// and the guarded file is as this copy last saw it; after the second copy
// let go of it, when that copy saved nothing. A guarded file that changed
// meanwhile (another copy held the lock and saved) leaves the lock to others
// for the rest of the run, and the lock file this copy made to look is
// removed again. The lock file at the name that another copy holds is never
// removed by the first.
TEST_F(FileLock, ALockFileTakenFromUnderItsHolderIsTakenAgainUnlessAnotherCopySaved) {
  const std::string lost_line = "[VDL] the lock file bk.nv.lock was removed or replaced while this copy held it\n";
  const std::string again_line = "[VDL] this copy has taken the lock bk.nv.lock again\n";
  const std::string changed =
      "the lock file bk.nv.lock was removed or replaced while this copy held it, and bk.nv changed since this copy "
      "last saw it";
  const std::string me = std::to_string(getpid()) + "\n";
  const struct {
    const char* name;
    std::function<void()> take;       // what happens to bk.nv.lock while this copy holds it
    bool other_holds;                 // a second copy locks the lock file at the name
    std::function<void()> meanwhile;  // what happens to bk.nv while the lock is not this copy's
    int code;                         // the next use's code, once the second copy let go
  } cases[] = {
      {"removed, a second copy locks a new one", [] { ASSERT_EQ(unlink("bk.nv.lock"), 0); }, true, [] {},
       FILE_LOCK_TAKEN},
      {"replaced by another file that a second copy locks",
       [] {
         spit("other.lock", "");
         ASSERT_EQ(rename("other.lock", "bk.nv.lock"), 0);
       },
       true, [] {}, FILE_LOCK_TAKEN},
      {"removed, nobody takes it", [] { ASSERT_EQ(unlink("bk.nv.lock"), 0); }, false, [] {}, FILE_LOCK_TAKEN},
      {"removed, the file removed too", [] { ASSERT_EQ(unlink("bk.nv.lock"), 0); }, false,
       [] { ASSERT_EQ(unlink("bk.nv"), 0); }, FILE_LOCK_TAKEN},
      {"removed, a second copy saves and lets go", [] { ASSERT_EQ(unlink("bk.nv.lock"), 0); }, true,
       [] {
         spit("new.nv", "second copy's save");
         ASSERT_EQ(rename("new.nv", "bk.nv"), 0);
       },
       FILE_LOCK_FAILED},
      {"removed, the file written in place, same size", [] { ASSERT_EQ(unlink("bk.nv.lock"), 0); }, false,
       [] {
         struct stat st;
         ASSERT_EQ(stat("bk.nv", &st), 0);
         spit("bk.nv", "second copy save!");
         const struct timespec later[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
         ASSERT_EQ(utimensat(AT_FDCWD, "bk.nv", later, 0), 0);
       },
       FILE_LOCK_FAILED},
  };
  int refused_while_held = 0, taken_again = 0, refused_changed = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    spit("bk.nv", "first copy's save");
    file_lock_outcome out;
    ASSERT_EQ(vdl_file_lock("bk.nv", &out), FILE_LOCK_TAKEN);
    EXPECT_EQ(out.lost, 0);
    c.take();
    {
      other_copy b(c.other_holds ? "bk.nv.lock" : "unrelated.lock");
      ASSERT_GE(b.fd, 0);
      c.meanwhile();
      testing::internal::CaptureStderr();
      if (c.other_holds) {
        const int got = vdl_file_lock("bk.nv", &out);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), lost_line);
        EXPECT_EQ(got, FILE_LOCK_IN_USE);
        EXPECT_EQ(out.lost, 1);
        EXPECT_EQ(out.changed, 0);
        EXPECT_EQ(out.holder, 4242);
        EXPECT_EQ(std::string(out.why), "the lock file bk.nv.lock was removed or replaced while this copy held it");
        // Asked again while the second copy holds it: the same, not said again.
        testing::internal::CaptureStderr();
        EXPECT_EQ(vdl_file_lock("bk.nv", &out), FILE_LOCK_IN_USE);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(slurp("bk.nv.lock"), "4242\n");
        testing::internal::CaptureStderr();
        ++refused_while_held;
      }
    }
    // The second copy ended: its lock file stays, nobody holds it.
    const int got = vdl_file_lock("bk.nv", &out);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(got, c.code);
    EXPECT_EQ(out.lost, 1);
    EXPECT_EQ(out.changed, c.code == FILE_LOCK_FAILED ? 1 : 0);
    if (c.code == FILE_LOCK_TAKEN) {
      EXPECT_EQ(log, (c.other_holds ? "" : lost_line) + again_line);
      EXPECT_EQ(slurp("bk.nv.lock"), me);
      // Taken again, it is this copy's as before.
      testing::internal::CaptureStderr();
      EXPECT_EQ(vdl_file_lock("bk.nv", &out), FILE_LOCK_TAKEN);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      EXPECT_EQ(out.lost, 0);
      vdl_file_unlock_all();
      EXPECT_FALSE(fs::exists("bk.nv.lock"));
      ++taken_again;
    } else {
      EXPECT_EQ(log, (c.other_holds ? "" : lost_line) + "[VDL] " + changed + "\n");
      EXPECT_EQ(std::string(out.why), changed);
      EXPECT_EQ(out.err, 0);
      // The lock file at the name, made to look or the second copy's that
      // nobody holds, is gone again; later uses say the same without
      // looking, and make none.
      EXPECT_FALSE(fs::exists("bk.nv.lock"));
      testing::internal::CaptureStderr();
      EXPECT_EQ(vdl_file_lock("bk.nv", &out), FILE_LOCK_FAILED);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      EXPECT_EQ(std::string(out.why), changed);
      EXPECT_EQ(out.changed, 1);
      EXPECT_FALSE(fs::exists("bk.nv.lock"));
      vdl_file_unlock_all();
      ++refused_changed;
    }
    fs::remove("bk.nv.lock");
    fs::remove("bk.nv");
    fs::remove("unrelated.lock");
  }
  // Three cases where a second copy holds the lock, four where it is taken
  // again, two where the file changed meanwhile.
  EXPECT_EQ(refused_while_held, 3);
  EXPECT_EQ(taken_again, 4);
  EXPECT_EQ(refused_changed, 2);
}

// The holder's own saves are no change: after a replace it made (and told
// the lock of), a lock file that went is taken again. A second copy that
// starts once the lock is taken again finds it held: the two never both
// hold the file.
TEST_F(FileLock, ALockTakenAgainAfterTheHoldersOwnSaveIsNoOtherCopys) {
  spit("bk.nv", "first");
  file_lock_outcome out;
  ASSERT_EQ(vdl_file_lock("bk.nv", &out), FILE_LOCK_TAKEN);
  spit("new.nv", "this copy's second save");
  ASSERT_EQ(rename("new.nv", "bk.nv"), 0);
  vdl_file_lock_saw("bk.nv");
  ASSERT_EQ(unlink("bk.nv.lock"), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(vdl_file_lock("bk.nv", &out), FILE_LOCK_TAKEN);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.lost, 1);
  held_child second;
  EXPECT_EQ(second.start([] {
    // A copy of its own: nothing of the first copy's held locks.
    vdl_file_unlock_all();
    file_lock_outcome lock;
    return vdl_file_lock("bk.nv", &lock) == FILE_LOCK_IN_USE && lock.holder == long(getppid());
  }),
            1);
  EXPECT_EQ(second.end(), 1);
  EXPECT_EQ(slurp("bk.nv.lock"), std::to_string(getpid()) + "\n");
}

// Held in a folder deeper than the system's path limit (given by a name
// relative to it): the lock file goes when the lock is let go of.
TEST_F(FileLock, ALockInAFolderDeeperThanThePathLimitIsRemovedAtTheEnd) {
  const std::string part(200, 'd');
  size_t depth = fs::current_path().string().size();
  int levels = 0;
  for (; depth <= 4200; ++levels, depth += part.size() + 1) {
    ASSERT_EQ(mkdir(part.c_str(), 0777), 0);
    ASSERT_EQ(chdir(part.c_str()), 0);
  }
  file_lock_outcome out;
  const int got = vdl_file_lock("bk.nv", &out);
  const bool made = access("bk.nv.lock", F_OK) == 0;
  vdl_file_unlock_all();
  const bool left = access("bk.nv.lock", F_OK) == 0;
  unlink("bk.nv.lock");
  // Taken down a level at a time: no path of the folders is short enough
  // to name them from the top.
  for (; levels > 0; --levels) {
    ASSERT_EQ(chdir(".."), 0);
    ASSERT_EQ(rmdir(part.c_str()), 0);
  }
  EXPECT_EQ(got, FILE_LOCK_TAKEN);
  EXPECT_TRUE(made);
  EXPECT_FALSE(left);
}

// A lock file that is there but that this copy may not open (made
// unreadable, or another user's held by a copy of that user) is told apart
// from nothing known: denied, with the system's error code and the holder.
// With no lock file in a folder this copy may not write, nothing is denied
// (no replace can be made there either). Run as a user whom the
// permissions bind.
TEST_F(FileLock, ALockFileThisCopyMayNotOpenIsDenied) {
  const bool admin = geteuid() == 0;
  const std::string me = std::to_string(getpid());
  fs::create_directory("ro");
  ASSERT_EQ(unprivileged_give(fs::current_path().string()), 1);
  ASSERT_EQ(chmod("ro", 0555), 0);
  const int unreadable = open("a.cfg.lock", O_RDWR | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(unreadable, 0);
  ASSERT_EQ(fchmod(unreadable, 0), 0);
  close(unreadable);
  const other_copy held("b.cfg.lock", getpid());
  ASSERT_GE(held.fd, 0);
  ASSERT_EQ(fchmod(held.fd, 0644), 0);
  const std::string owner =
      admin ? " is a file of another user (user 0) that this user may not open: " : " may not be opened by this user: ";
  struct Case {
    const char* path;
    bool admin_only;   // another user's copy can only be started by the administrator
    std::string said;  // code, error code, holder and why
  };
  const Case cases[] = {
      {"a.cfg", false, "3 13 0 a.cfg.lock" + owner + "Permission denied"},
      {"b.cfg", true, "3 13 " + me + " b.cfg.lock" + owner + "Permission denied; process " + me + " holds it"},
      {"ro/c.cfg", false, "2 13 0 Permission denied"},
  };
  int compared = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.admin_only && !admin) continue;
    std::string got, why;
    const int ran = unprivileged_run(
        [&c] {
          file_lock_outcome out;
          const int code = vdl_file_lock(c.path, &out);
          return std::to_string(code) + " " + std::to_string(out.err) + " " + std::to_string(out.holder) + " " +
                 out.why;
        },
        &got, &why);
    if (!ran) GTEST_SKIP() << "no user whom the file permissions bind: " << why;
    EXPECT_EQ(got, c.said);
    ++compared;
  }
  EXPECT_GE(compared, 2);
  chmod("ro", 0755);
}
