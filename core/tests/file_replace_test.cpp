// Replacing a file whole through a temporary file: what may be replaced (a
// regular file that may be written, or nothing), what is left as it is (a
// folder, a named pipe, a read-only file, a link), temporary names that a
// planted link or an old file cannot take over, a full disk that leaves the
// old file whole and nothing beside it, and the lock that keeps a second
// copy of the program from replacing the first one's file.
#include "core/file_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/file_kind.h"
#include "core/file_lock.h"
#include "core/testing/gone_process.h"
#include "core/testing/held_child.h"
#include "core/testing/small_fs.h"
#include "core/testing/temp_dir.h"
#include "core/testing/unopenable_lock.h"
#include "core/testing/unprivileged.h"

namespace fs = std::filesystem;

namespace {

int write_text(std::FILE* f, const void* data) {
  const std::string& text = *static_cast<const std::string*>(data);
  return std::fwrite(text.data(), 1, text.size(), f) == text.size() ? 0 : 1;
}

int replace(const char* path, const std::string& text, file_replace_outcome* out, int keep = 0, int lock = 0) {
  const file_replace step = {
      .path = path,
      .write = write_text,
      .data = &text,
      .keep_temp_after_failed_rename = keep,
      .lock = lock,
  };
  return vdl_file_replace(&step, out);
}

// The number in "<file>.<process>-<n>.tmp".
unsigned temp_number(const std::string& temp) {
  const size_t dash = temp.rfind('-');
  return unsigned(std::strtoul(temp.c_str() + dash + 1, nullptr, 10));
}

std::string temp_name(const std::string& path, unsigned n) {
  return path + "." + std::to_string(getpid()) + "-" + std::to_string(n) + ".tmp";
}

class FileReplace : public TempDirTest {
 protected:
  void TearDown() override {
    vdl_replace_fault = {.at = REPLACE_FAULT_NONE, .err = 0};
    vdl_file_unlock_all();
    TempDirTest::TearDown();
  }
};

TEST_F(FileReplace, ReplacesARegularFileOrMakesOne) {
  file_replace_outcome out;
  ASSERT_EQ(replace("new.cfg", "one\n", &out), REPLACE_OK);
  EXPECT_EQ(slurp("new.cfg"), "one\n");
  EXPECT_EQ(std::string(out.temp), temp_name("new.cfg", temp_number(out.temp)));
  spit("old.cfg", "before\n");
  ASSERT_EQ(replace("old.cfg", "after\n", &out), REPLACE_OK);
  EXPECT_EQ(slurp("old.cfg"), "after\n");
  EXPECT_EQ(folder_names("."), "new.cfg old.cfg");
}

// What is not a regular file that may be written stays as it is, also for
// the administrator, who could write it; a link is neither followed nor
// replaced, wherever it leads; nothing is left beside any of them.
TEST_F(FileReplace, LeavesEverythingButWritableRegularFilesAsTheyAre) {
  fs::create_directory("folder");
  spit("folder/inside", "kept");
  spit("folder/real.cfg", "the player's own");
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  spit("locked", "locked content");
  fs::permissions("locked", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_symlink("nowhere", "dangling");
  fs::create_symlink("folder", "to-folder");
  fs::create_symlink("folder/real.cfg", "link.cfg");
  const std::string before = folder_names(".");
  const struct {
    const char* path;
    const char* why;
  } cases[] = {
      {"folder", "is a folder, not a regular file"},
      {"pipe", "is a named pipe (FIFO), not a regular file"},
      {"locked", "is read-only"},
      {"dangling", "is a link (to nowhere), and links are not followed"},
      {"to-folder", "is a link (to folder), and links are not followed"},
      {"link.cfg", "is a link (to folder/real.cfg), and links are not followed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    file_replace_outcome out;
    EXPECT_EQ(replace(c.path, "new content", &out), REPLACE_REFUSED);
    EXPECT_STREQ(out.why, c.why);
    char why[200] = "";
    EXPECT_EQ(vdl_replace_allowed(c.path, why, sizeof why), 0);
    EXPECT_STREQ(why, c.why);
  }
  EXPECT_EQ(folder_names("."), before);
  EXPECT_EQ(folder_names("folder"), "inside real.cfg");
  EXPECT_EQ(slurp("folder/inside"), "kept");
  EXPECT_EQ(slurp("folder/real.cfg"), "the player's own");
  EXPECT_TRUE(fs::is_fifo("pipe"));
  EXPECT_EQ(slurp("locked"), "locked content");
  EXPECT_TRUE(fs::is_symlink("dangling"));
  EXPECT_FALSE(fs::exists("nowhere"));
  EXPECT_TRUE(fs::is_symlink("link.cfg"));
  char why[200] = "x";
  spit("plain", "p");
  EXPECT_EQ(vdl_replace_allowed("plain", why, sizeof why), 1);
  EXPECT_EQ(vdl_replace_allowed("absent", why, sizeof why), 1);
}

// Links planted at the next temporary names, and a file an earlier process
// left at one, are passed over: the write goes to a name of its own, the
// files they lead to keep their content, and they stay as they were.
TEST_F(FileReplace, PlantedLinksAtTemporaryNamesLeadNowhere) {
  spit("victim.txt", "the player's notes");
  spit("a.cfg", "old");
  file_replace_outcome out;
  ASSERT_EQ(replace("a.cfg", "first", &out), REPLACE_OK);
  const unsigned next = temp_number(out.temp) + 1;
  for (unsigned n = next; n < next + 5; ++n) fs::create_symlink("victim.txt", temp_name("a.cfg", n));
  fs::create_symlink("missing.txt", temp_name("a.cfg", next + 5));
  spit(temp_name("a.cfg", next + 6), "left by an earlier run");
  const std::string planted = folder_names(".");

  ASSERT_EQ(replace("a.cfg", "second", &out), REPLACE_OK);
  EXPECT_EQ(temp_number(out.temp), next + 7);
  EXPECT_EQ(slurp("a.cfg"), "second");
  EXPECT_FALSE(fs::is_symlink("a.cfg"));
  EXPECT_EQ(slurp("victim.txt"), "the player's notes");
  EXPECT_FALSE(fs::exists("missing.txt"));
  EXPECT_EQ(slurp(temp_name("a.cfg", next + 6)), "left by an earlier run");
  EXPECT_EQ(folder_names("."), planted);
  for (unsigned n = next; n < next + 5; ++n) EXPECT_TRUE(fs::is_symlink(temp_name("a.cfg", n)));
}

TEST_F(FileReplace, TemporaryFileThatCannotBeMadeLeavesTheFile) {
  file_replace_outcome out;
  EXPECT_EQ(replace("nodir/a.cfg", "new", &out), REPLACE_NO_TEMP);
  EXPECT_STREQ(out.why, "No such file or directory");
  EXPECT_EQ(out.err, ENOENT);

  spit("a.cfg", "old");
  vdl_replace_fault = {.at = REPLACE_FAULT_TEMP, .err = EACCES};
  EXPECT_EQ(replace("a.cfg", "new", &out), REPLACE_NO_TEMP);
  EXPECT_STREQ(out.why, "Permission denied");
  EXPECT_EQ(out.err, EACCES);
  EXPECT_EQ(slurp("a.cfg"), "old");
  EXPECT_EQ(folder_names("."), "a.cfg");
}

// A path the system takes whose temporary file's name it does not: the
// reason names the temporary file's length, on both sides of the two limits
// (4,095 characters in a path, 255 in a last part). Below a limit the file is
// made (a last part) or the missing folders are the reason (a path).
TEST_F(FileReplace, ATemporaryNameTooLongIsToldByItsLength) {
  file_replace_outcome out;
  ASSERT_EQ(replace("probe", "x", &out), REPLACE_OK);
  const size_t pid_digits = std::to_string(getpid()).size();
  // The length of ".<process>-<n>.tmp" for the next replace's number.
  const auto suffix = [&] { return pid_digits + std::to_string(temp_number(out.temp) + 1).size() + 6; };
  for (int over = 0; over <= 1; ++over) {
    SCOPED_TRACE(over);
    // Folders that are not there, ending in a short name.
    const size_t length = VDL_PATH_MAX - 1 - suffix() + size_t(over);
    std::string path;
    while (path.size() + 4 < length) path += "dir/";
    path += std::string(length - path.size(), 'f');
    ASSERT_EQ(path.size(), length);
    EXPECT_EQ(replace(path.c_str(), "new", &out), REPLACE_NO_TEMP);
    EXPECT_EQ(std::strlen(out.temp), VDL_PATH_MAX - 1 + size_t(over));
    if (over)
      EXPECT_STREQ(out.why,
                   "its temporary file, the same name with \".<process>-<n>.tmp\" after it, would be a name of 4096 "
                   "characters, more than the 4095 the system takes in a path");
    else
      EXPECT_STREQ(out.why, "No such file or directory");

    const std::string name(NAME_MAX - suffix() + size_t(over), 'n');
    const int code = replace(name.c_str(), "new", &out);
    if (over) {
      EXPECT_EQ(code, REPLACE_NO_TEMP);
      EXPECT_STREQ(out.why,
                   "its temporary file, the same name with \".<process>-<n>.tmp\" after it, would have a last part "
                   "of 256 characters, more than the 255 the system takes in a name");
    } else {
      EXPECT_EQ(code, REPLACE_OK) << out.why;
      EXPECT_EQ(slurp(name), "new");
      fs::remove(name);
    }
  }
}

// A disk that fills during the write: the old file stays whole, the
// temporary file goes, and the system's reason comes back. Where this machine
// may mount, on a real full file system too.
TEST_F(FileReplace, FullDiskLeavesTheOldFileWhole) {
  const std::string old_text(20000, 'o');
  const std::string big(64 * 1024, 'n');
  spit("full.cfg", old_text);
  vdl_replace_fault = {.at = REPLACE_FAULT_WRITE, .err = ENOSPC};
  file_replace_outcome out;
  EXPECT_EQ(replace("full.cfg", big, &out), REPLACE_WRITE_FAILED);
  EXPECT_STREQ(out.why, "No space left on device");
  EXPECT_EQ(out.err, ENOSPC);
  EXPECT_EQ(slurp("full.cfg"), old_text);
  EXPECT_EQ(folder_names("."), "full.cfg");
  vdl_replace_fault = {.at = REPLACE_FAULT_NONE, .err = 0};

  fs::create_directory("disk");
  EXPECT_EXIT(
      {
        if (!small_fs_mount(dir_.string() + "/disk", 48 * 1024)) {
          std::fprintf(stderr, "no mount here\n");
          std::exit(0);
        }
        spit("disk/full.cfg", old_text);
        file_replace_outcome o;
        const int r = replace("disk/full.cfg", big, &o);
        const bool kept = slurp("disk/full.cfg") == old_text && folder_names("disk") == "full.cfg";
        std::fprintf(stderr, "result %d (%s) kept %d\n", r, o.why, kept ? 1 : 0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "no mount here|result 3 \\(No space left on device\\) kept 1");
}

// A rename that fails keeps the finished temporary file only when asked to.
TEST_F(FileReplace, FailedRenameKeepsTheTemporaryFileOnlyWhenAsked) {
  spit("r.cfg", "old");
  vdl_replace_fault = {.at = REPLACE_FAULT_RENAME, .err = EBUSY};
  file_replace_outcome out;
  EXPECT_EQ(replace("r.cfg", "new", &out, 0), REPLACE_RENAME_FAILED);
  EXPECT_STREQ(out.why, "Device or resource busy");
  EXPECT_EQ(folder_names("."), "r.cfg");
  EXPECT_EQ(replace("r.cfg", "new", &out, 1), REPLACE_RENAME_FAILED);
  EXPECT_EQ(slurp(out.temp), "new");
  EXPECT_EQ(slurp("r.cfg"), "old");
}

// A finished temporary file that a failed finish is to keep may be gone by
// then (removed from outside, its folder with it, or another file put under
// its name): the outcome says so, and the words after "it" name no file
// that is not there, nor another file.
TEST_F(FileReplace, AKeptTemporaryFileThatWentIsToldAsLost) {
  const struct {
    const char* name;
    void (*meanwhile)(const std::string& temp);
    int rename_err;  // a rename fault, 0 for none
    int code;
    bool gone;
    const char* kept;  // %T: the temporary file's name
  } cases[] = {
      {"nothing happens, the rename fails", [](const std::string&) {}, EBUSY, REPLACE_RENAME_FAILED, false,
       "stays in %T"},
      {"the folder goes", [](const std::string&) { fs::remove_all("sub"); }, 0, REPLACE_RENAME_FAILED, true,
       "is lost: its temporary file %T was removed during the run, with the folder sub"},
      {"the temporary file goes", [](const std::string& temp) { fs::remove(temp); }, 0, REPLACE_RENAME_FAILED, true,
       "is lost: its temporary file %T was removed during the run"},
      {"another file takes its name", [](const std::string& temp) { fs::remove(temp), spit(temp, "other"); }, 0,
       REPLACE_RENAME_FAILED, true, "is lost: its temporary file %T was replaced by another file during the run"},
      {"another file takes its name, the rename would fail",
       [](const std::string& temp) { fs::remove(temp), spit(temp, "other"); }, EBUSY, REPLACE_RENAME_FAILED, true,
       "is lost: its temporary file %T was replaced by another file during the run"},
      {"a folder at the path", [](const std::string&) { fs::create_directory("sub/x.wav"); }, 0, REPLACE_REFUSED, false,
       "stays in %T"},
      {"a folder at the path, the temporary file goes",
       [](const std::string& temp) { fs::create_directory("sub/x.wav"), fs::remove(temp); }, 0, REPLACE_REFUSED, true,
       "is lost: its temporary file %T was removed during the run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("sub");
    fs::create_directory("sub");
    file_stream st;
    file_replace_outcome out;
    ASSERT_EQ(vdl_stream_begin(&st, "sub/x.wav", 0, &out), REPLACE_OK);
    std::fputs("captured", st.f);
    const std::string temp = st.temp;
    c.meanwhile(temp);
    vdl_replace_fault = {.at = c.rename_err ? REPLACE_FAULT_RENAME : REPLACE_FAULT_NONE, .err = c.rename_err};
    EXPECT_EQ(vdl_stream_finish(&st, 1, &out), c.code);
    vdl_replace_fault = {.at = REPLACE_FAULT_NONE, .err = 0};
    EXPECT_EQ(out.temp_gone, c.gone ? 1 : 0);
    char kept[sizeof out.temp + 200];
    vdl_replace_kept(&out, kept, sizeof kept);
    std::string want = c.kept;
    want.replace(want.find("%T"), 2, temp);
    EXPECT_EQ(kept, want);
    if (!c.gone) {
      EXPECT_EQ(slurp(temp), "captured");
    }
    if (c.code == REPLACE_RENAME_FAILED) {
      // Nothing took the path's place, and what another put at the
      // temporary name stays there.
      EXPECT_FALSE(fs::exists(fs::symlink_status("sub/x.wav")));
      if (std::string(c.name).rfind("another file", 0) == 0) {
        EXPECT_EQ(out.temp_replaced, 1);
        EXPECT_EQ(slurp(temp), "other");
      }
    }
  }
}

// Another file put at the temporary name of a capture that is in its place
// already, or of a save: neither is renamed over the file, which keeps what
// it held, and the reason says so.
TEST_F(FileReplace, AnotherFileAtTheTemporaryNameNeverTakesThePlace) {
  spit("cap.txt", "the user's file");
  file_stream st;
  file_replace_outcome out;
  ASSERT_EQ(vdl_stream_begin(&st, "cap.txt", 0, &out), REPLACE_OK);
  std::fputs("first part", st.f);
  fs::remove(st.temp);
  spit(st.temp, "other");
  EXPECT_EQ(vdl_stream_place(&st, &out), REPLACE_RENAME_FAILED);
  EXPECT_STREQ(out.why,
               "another file now stands at the name of its temporary file, and is not put in its place: cap.txt "
               "stays as it was");
  EXPECT_EQ(out.temp_replaced, 1);
  vdl_stream_drop(&st);
  EXPECT_EQ(slurp("cap.txt"), "the user's file");
  EXPECT_EQ(slurp(out.temp), "other");  // not this copy's to remove
  fs::remove(out.temp);

  vdl_replace_before_rename = [](const char* temp) {
    fs::remove(temp);
    spit(temp, "other");
  };
  EXPECT_EQ(replace("cap.txt", "saved", &out, 0), REPLACE_RENAME_FAILED);
  vdl_replace_before_rename = nullptr;
  EXPECT_EQ(out.err, 0);
  EXPECT_EQ(slurp("cap.txt"), "the user's file");
  EXPECT_EQ(slurp(out.temp), "other");
}

// Two lock holders: this copy, and another process that took the lock
// first. The second one is refused with the first one's number and the
// file stays as the first one left it; once the first ends, its lock is
// gone, even though its lock file stays.
TEST_F(FileReplace, ASecondCopyLeavesTheFirstCopysFileAlone) {
  spit("shared.cfg", "first copy's save");
  held_child other;
  ASSERT_EQ(other.start([] {
    file_lock_outcome lock;
    return vdl_file_lock("shared.cfg", &lock) == FILE_LOCK_TAKEN;
  }),
            1);
  EXPECT_EQ(slurp("shared.cfg.lock"), std::to_string(other.pid) + "\n");

  file_replace_outcome out;
  EXPECT_EQ(replace("shared.cfg", "second copy's save", &out, 0, 1), REPLACE_IN_USE);
  EXPECT_EQ(std::string(out.why), "is in use by another copy of the program (process " + std::to_string(other.pid) +
                                      " holds shared.cfg.lock)");
  EXPECT_EQ(slurp("shared.cfg"), "first copy's save");
  // Without the lock asked for, the replace does not look.
  spit("other.cfg", "x");
  EXPECT_EQ(replace("other.cfg", "y", &out, 0, 0), REPLACE_OK);

  ASSERT_EQ(other.end(), 1);
  EXPECT_EQ(replace("shared.cfg", "second copy's save", &out, 0, 1), REPLACE_OK);
  EXPECT_EQ(slurp("shared.cfg"), "second copy's save");
  EXPECT_EQ(slurp("shared.cfg.lock"), std::to_string(getpid()) + "\n");
  // A lock this copy holds is no hindrance to its own replaces.
  EXPECT_EQ(replace("shared.cfg", "again", &out, 0, 1), REPLACE_OK);
  vdl_file_unlock("shared.cfg");
  EXPECT_FALSE(fs::exists("shared.cfg.lock"));
}

// What stands at a lock file's name and is no file of its own is never
// written into. The lock then tells nothing of a second copy, so the file
// is not replaced, as for a lock that another copy holds; without a lock
// asked for, the replace goes on.
TEST_F(FileReplace, LockFileNameTakenByALinkIsNotWritten) {
  spit("victim.txt", "the player's notes");
  fs::create_symlink("victim.txt", "b.cfg.lock");
  file_lock_outcome lock;
  EXPECT_EQ(vdl_file_lock("b.cfg", &lock), FILE_LOCK_FAILED);
  EXPECT_STREQ(lock.why, "b.cfg.lock is a link, not a lock file");
  EXPECT_EQ(lock.err, 0);
  ASSERT_EQ(link("victim.txt", "c.cfg.lock"), 0);
  EXPECT_EQ(vdl_file_lock("c.cfg", &lock), FILE_LOCK_FAILED);
  EXPECT_STREQ(lock.why, "c.cfg.lock is not a lock file of its own");
  EXPECT_EQ(lock.err, 0);
  spit("b.cfg", "old");
  file_replace_outcome out;
  EXPECT_EQ(replace("b.cfg", "saved", &out, 0, 1), REPLACE_IN_USE);
  EXPECT_STREQ(out.why,
               "cannot be locked (b.cfg.lock is a link, not a lock file), so a second copy of the program that "
               "shares it would not be noticed");
  EXPECT_EQ(slurp("b.cfg"), "old");
  EXPECT_EQ(folder_names("."), "b.cfg b.cfg.lock c.cfg.lock victim.txt");
  EXPECT_EQ(replace("b.cfg", "saved", &out, 0, 0), REPLACE_OK);
  EXPECT_EQ(slurp("b.cfg"), "saved");
  EXPECT_EQ(slurp("victim.txt"), "the player's notes");
}

// The longest lock file's name that fits (4,095 characters) taken by a
// link: the player is told the whole name and, at the end, why the file is
// not replaced.
TEST_F(FileReplace, ALongLockFileNameTakenIsToldWhole) {
  file_lock_outcome sizes;
  std::string folder = "d";
  while (folder.size() + 1 + 200 < sizeof sizes.lock - 1 - 5 - 8) folder += "/" + std::string(200, 'f');
  fs::create_directories(folder);
  const std::string path = folder + "/" + std::string(sizeof sizes.lock - 1 - 5 - folder.size() - 1, 'n');
  const std::string lock = path + ".lock";
  ASSERT_EQ(lock.size(), sizeof sizes.lock - 1);
  spit("victim.txt", "the player's notes");
  fs::create_symlink(fs::absolute("victim.txt"), lock);
  spit(path, "old");
  file_replace_outcome out;
  EXPECT_EQ(replace(path.c_str(), "saved", &out, 0, 1), REPLACE_IN_USE);
  EXPECT_EQ(std::string(out.why), "cannot be locked (" + lock +
                                      " is a link, not a lock file), so a second copy of the program that shares it "
                                      "would not be noticed");
  EXPECT_EQ(slurp(path), "old");
  EXPECT_EQ(slurp("victim.txt"), "the player's notes");
}

// Every temporary name taken: the name is the cause the player is told, not
// the system's "File exists".
TEST_F(FileReplace, EveryTemporaryNameTakenIsToldByItsName) {
  file_replace_outcome out;
  ASSERT_EQ(replace("d.cfg", "first", &out), REPLACE_OK);
  const unsigned next = temp_number(out.temp) + 1;
  for (unsigned n = next; n < next + 100; ++n) spit(temp_name("d.cfg", n), "taken");
  EXPECT_EQ(replace("d.cfg", "second", &out), REPLACE_NO_TEMP);
  EXPECT_EQ(out.err, EEXIST);
  EXPECT_EQ(std::string(out.why),
            "the temporary name " + temp_name("d.cfg", next + 99) + " is taken, and so are the 99 before it");
  EXPECT_EQ(slurp("d.cfg"), "first");
  // One name free after them is taken up.
  for (unsigned n = next + 100; n < next + 199; ++n) spit(temp_name("d.cfg", n), "taken");
  EXPECT_EQ(replace("d.cfg", "third", &out), REPLACE_OK);
  EXPECT_EQ(temp_number(out.temp), next + 199);
  EXPECT_EQ(slurp("d.cfg"), "third");
}

// The temporary files that replaces of processes gone since left: only
// "<file>.<process>-<n>.tmp" of a process that does not run, and
// "<file>.tmp" when asked, each with its line under the caller's tag.
TEST_F(FileReplace, LeftoversOfProcessesGoneAreRemovedByTheirExactNames) {
  const pid_t gone = gone_process();
  ASSERT_GT(gone, 0);
  const std::string dead = std::to_string(gone);
  fs::create_directory("sub");
  for (const std::string& n : {"sub/a.cfg." + dead + "-7.tmp", std::string("sub/a.cfg.tmp"),
                               "sub/a.cfg." + dead + "-7.tmpx", "sub/b.cfg." + dead + "-7.tmp"})
    spit(n, "12345");
  for (int old_name : {0, 1}) {
    SCOPED_TRACE(old_name);
    ::testing::internal::CaptureStderr();
    const int removed = vdl_replace_clear_leftovers("sub/a.cfg", old_name, "[TAG]");
    const std::string log = ::testing::internal::GetCapturedStderr();
    if (old_name == 0) {
      EXPECT_EQ(removed, 1);
      EXPECT_EQ(log, "[TAG] removed sub/a.cfg." + dead +
                         "-7.tmp (5 bytes), left by a save that was cut short (process " + dead +
                         " that wrote it holds its lock no more)\n");
      EXPECT_EQ(folder_names("sub"), "a.cfg." + dead + "-7.tmpx a.cfg.tmp b.cfg." + dead + "-7.tmp");
    } else {
      EXPECT_EQ(removed, 1);
      EXPECT_EQ(log,
                "[TAG] removed sub/a.cfg.tmp (5 bytes), left by a save of an earlier version that was cut short\n");
      EXPECT_EQ(folder_names("sub"), "a.cfg." + dead + "-7.tmpx b.cfg." + dead + "-7.tmp");
    }
  }
}

// A copy that runs in another process namespace, or on another machine that
// shares the folder, names its temporary files with numbers of its own, which
// may be free here: its capture is kept as long as it writes it, and so is
// the one a failed rename of it kept, because it holds their locks. Here a
// child is that copy; its files are given numbers of a process that is gone.
// Once it ends, its leftovers go.
TEST_F(FileReplace, ALiveCopysTemporaryFilesStayWhateverTheirNumberSays) {
  const pid_t gone = gone_process();
  ASSERT_GT(gone, 0);
  const std::string dead = std::to_string(gone);
  fs::create_directory("other");
  held_child copy;
  ASSERT_EQ(copy.start([&] {
    // The other copy: a capture it writes, and one whose rename failed.
    file_stream writing, kept;
    file_replace_outcome out;
    bool ok = vdl_stream_begin(&writing, "other/out.wav", 0, &out) == REPLACE_OK &&
              vdl_stream_begin(&kept, "other/old.wav", 0, &out) == REPLACE_OK;
    if (ok) {
      std::fputs("live capture", writing.f);
      std::fflush(writing.f);
      std::fputs("kept capture", kept.f);
      vdl_replace_fault = {.at = REPLACE_FAULT_RENAME, .err = EBUSY};
      ok = vdl_stream_finish(&kept, 1, &out) == REPLACE_RENAME_FAILED;
      ok = ok && std::rename(writing.temp, ("out.wav." + dead + "-1.tmp").c_str()) == 0;
      ok = ok && std::rename(kept.temp, ("out.wav." + dead + "-2.tmp").c_str()) == 0;
    }
    return ok;
  }),
            1);
  spit("out.wav." + dead + "-3.tmp", "left by a kill");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(vdl_stream_clear_leftovers("out.wav", "[VDL]"), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[VDL] removed out.wav." + dead + "-3.tmp (14 bytes), left by a capture that was cut short (process " +
                dead + " that wrote it holds its lock no more)\n");
  EXPECT_EQ(slurp("out.wav." + dead + "-1.tmp"), "live capture");
  EXPECT_EQ(slurp("out.wav." + dead + "-2.tmp"), "kept capture");

  ASSERT_EQ(copy.end(), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(vdl_stream_clear_leftovers("out.wav", "[VDL]"), 2);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(folder_names("."), "other");
}

// The lock of a temporary file: the writer's and a looker's exclude each
// other, also between two open files of one process, and go with the file's
// close.
TEST_F(FileReplace, ATemporaryFilesLockIsHeldByItsOpenFile) {
  spit("t.tmp", "x");
  const int writer = open("t.tmp", O_WRONLY);
  const int looker = open("t.tmp", O_RDONLY);
  const int second = open("t.tmp", O_RDONLY);
  ASSERT_GE(writer, 0);
  ASSERT_GE(looker, 0);
  ASSERT_GE(second, 0);
  EXPECT_EQ(vdl_temp_lock(writer, 1), 1);
  EXPECT_EQ(vdl_temp_lock(looker, 0), 0);
  close(writer);
  EXPECT_EQ(vdl_temp_lock(looker, 0), 1);
  EXPECT_EQ(vdl_temp_lock(second, 0), 1);  // two lookers at once
  const int late = open("t.tmp", O_WRONLY);
  ASSERT_GE(late, 0);
  EXPECT_EQ(vdl_temp_lock(late, 1), 0);
  for (int fd : {looker, second, late}) close(fd);
}

// A kept temporary file is taken up only when this copy can hold its lock
// alone: one whose lock another open file holds (a writer or a looker), or
// that is no regular file, or gone, is refused and stays as it is; a free
// one is held until dropped, and a looker then is refused.
TEST_F(FileReplace, AKeptFileIsHeldOnlyWhenItsLockIsFree) {
  struct Case {
    const char* what;
    int other;  // another open file's lock on it: 0 none, 1 a writer's, 2 a looker's
    int kind;   // 0 a regular file, 1 a named pipe, 2 nothing
    int held;
  };
  const Case cases[] = {
      {"a free regular file", 0, 0, 1}, {"a writer holds it", 1, 0, 0},   {"a looker holds it", 2, 0, 0},
      {"a named pipe", 0, 1, 0},        {"nothing at the name", 0, 2, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "k" + std::to_string(n++) + ".tmp";
    if (c.kind == 0) spit(name, "whole");
    if (c.kind == 1) {
      ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
    }
    int other = -1;
    if (c.other) {
      other = open(name.c_str(), c.other == 1 ? O_WRONLY : O_RDONLY);
      ASSERT_GE(other, 0);
      ASSERT_EQ(vdl_temp_lock(other, c.other == 1), 1);
    }
    EXPECT_EQ(vdl_replace_hold_kept(name.c_str()), c.held);
    if (other >= 0) close(other);
    if (c.held) {
      // Held now: a looker of another open file is refused.
      const int looker = open(name.c_str(), O_RDONLY);
      ASSERT_GE(looker, 0);
      EXPECT_EQ(vdl_temp_lock(looker, 0), 0);
      close(looker);
      vdl_replace_drop_kept(name.c_str());
      EXPECT_FALSE(fs::exists(name));
    } else if (c.kind == 0) {
      // Refused: the file stays, unchanged and unheld.
      EXPECT_EQ(slurp(name), "whole");
      const int looker = open(name.c_str(), O_RDONLY);
      ASSERT_GE(looker, 0);
      EXPECT_EQ(vdl_temp_lock(looker, 0), 1);
      close(looker);
    }
  }
}

// A lock file this copy may not open (made unreadable, or another user's
// that a copy of that user holds): the file is not replaced, and the reason
// names the lock file, the system's cause and the holder. Run as a user
// whom the permissions bind.
TEST_F(FileReplace, ALockFileThisCopyMayNotOpenLeavesTheFile) {
  const std::string here = fs::current_path().string();
  ASSERT_EQ(unprivileged_give(here), 1);
  for (const unopenable_lock_kind& c : unopenable_lock_kinds) {
    SCOPED_TRACE(c.what);
    if (!unopenable_lock_shown(c)) continue;
    fs::remove("s.cfg.lock");
    spit("s.cfg", "first copy's save");
    ASSERT_EQ(unprivileged_give("s.cfg"), 1);
    int lock;
    std::string lock_said;
    ASSERT_EQ(unopenable_lock_make("s.cfg", c.held, &lock, &lock_said), 1);
    std::string told, why;
    const int ran = unprivileged_run(
        [] {
          file_replace_outcome out;
          const int r = replace("s.cfg", "second copy's save", &out, 0, 1);
          return std::to_string(r) + " " + out.why;
        },
        &told, &why);
    close(lock);
    if (!ran) GTEST_SKIP() << "no user whom the file permissions bind: " << why;
    EXPECT_EQ(told, std::to_string(REPLACE_IN_USE) + " cannot be locked (" + lock_said +
                        "), so this copy cannot tell whether another copy of the program uses it");
    EXPECT_EQ(slurp("s.cfg"), "first copy's save");
  }
}

// The log of an earlier run moves to its previous name; a log another copy
// holds, or the empty one a copy that starts beside this one has just
// made, stays where it is, and the previous log with it.
TEST_F(FileReplace, TheLogRotatesOnlyWhenNoOtherCopyCanBeUsingIt) {
  struct Case {
    const char* what;
    const char* log;  // null: none
    bool held;        // another open file holds its lock
    int moved;
  };
  const Case cases[] = {
      {"an earlier run's log", "last run\n", false, 1},
      {"a log another copy holds", "live run\n", true, 0},
      {"an empty log just made", "", false, 0},
      {"no log", nullptr, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("vdl.log");
    spit("vdl-previous.log", "run before\n");
    if (c.log) spit("vdl.log", c.log);
    int holder = -1;
    if (c.held) {
      holder = open("vdl.log", O_WRONLY);
      ASSERT_GE(holder, 0);
      ASSERT_EQ(vdl_fd_lock(holder), 1);
    }
    EXPECT_EQ(vdl_file_rotate("vdl.log", "vdl-previous.log"), c.moved);
    if (c.moved) {
      EXPECT_EQ(slurp("vdl-previous.log"), c.log);
      EXPECT_FALSE(fs::exists("vdl.log"));
    } else {
      EXPECT_EQ(slurp("vdl-previous.log"), "run before\n");
      EXPECT_EQ(fs::exists("vdl.log"), c.log != nullptr);
    }
    if (holder >= 0) close(holder);
  }
}

TEST(FileKind, NamesWhatStandsAtAPathAndOpensOnlyRegularFiles) {
  int err = -1;
  EXPECT_STREQ(vdl_file_kind("/dev/null", &err), "a character device");
  EXPECT_EQ(err, 0);
  EXPECT_STREQ(vdl_file_kind("/", &err), "a folder");
  EXPECT_EQ(vdl_file_kind("/no/such/file", &err), nullptr);
  EXPECT_EQ(err, ENOENT);
  const char* kind = "x";
  EXPECT_EQ(vdl_open_regular("/dev/zero", &err, &kind), nullptr);
  EXPECT_STREQ(kind, "a character device");
  EXPECT_EQ(vdl_open_regular("/no/such/file", &err, &kind), nullptr);
  EXPECT_EQ(kind, nullptr);
  EXPECT_EQ(err, ENOENT);
}

// A socket cannot be opened at all; what stands there is the cause, not the
// system's "No such device or address".
TEST_F(FileReplace, ASocketIsToldAsASocket) {
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "bk.nv");
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  int err = -1;
  const char* kind = nullptr;
  EXPECT_EQ(vdl_open_regular("bk.nv", &err, &kind), nullptr);
  EXPECT_STREQ(kind, "a socket");
  EXPECT_EQ(err, 0);
  char why[120];
  vdl_open_failure(err, kind, why, sizeof why);
  EXPECT_STREQ(why, "it is a socket, not a regular file");
  close(sock);
}

// Opening for writing: only a regular file is written (made, or emptied),
// never through a link, and a named pipe is refused at once whether or not
// anyone reads it.
class OpenWrite : public TempDirTest {};

TEST_F(OpenWrite, WritesOnlyRegularFilesAndNeverWaits) {
  spit("victim.txt", "the player's notes");
  fs::create_symlink("victim.txt", "link.ppm");
  fs::create_symlink("nowhere.txt", "dangling.ppm");
  ASSERT_EQ(mkfifo("pipe.ppm", 0644), 0);
  fs::create_directory("folder.ppm");
  ASSERT_EQ(link("victim.txt", "second.ppm"), 0);
  const struct {
    const char* path;
    const char* kind;
  } refused[] = {
      {"link.ppm", "a link"},
      {"dangling.ppm", "a link"},
      {"pipe.ppm", "a named pipe (FIFO)"},
      {"folder.ppm", "a folder"},
      {"/dev/null", "a character device"},
      {"second.ppm", "a second name of another file (a hard link)"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path);
    int err = -1;
    const char* kind = nullptr;
    EXPECT_EQ(vdl_open_write(c.path, &err, &kind), nullptr);
    EXPECT_STREQ(kind, c.kind);
    EXPECT_EQ(err, 0);
  }
  // A pipe that someone reads is refused too, and gets nothing.
  const int reader = open("pipe.ppm", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  int err = -1;
  const char* kind = nullptr;
  EXPECT_EQ(vdl_open_write("pipe.ppm", &err, &kind), nullptr);
  EXPECT_STREQ(kind, "a named pipe (FIFO)");
  char c;
  EXPECT_EQ(read(reader, &c, 1), 0);
  close(reader);
  EXPECT_EQ(slurp("victim.txt"), "the player's notes");
  EXPECT_FALSE(fs::exists("nowhere.txt"));

  spit("old.ppm", "a longer old content");
  for (const char* path : {"old.ppm", "new.ppm"}) {
    std::FILE* f = vdl_open_write(path, &err, &kind);
    ASSERT_NE(f, nullptr) << path;
    std::fputs("P6", f);
    std::fclose(f);
    EXPECT_EQ(slurp(path), "P6");
  }
  EXPECT_EQ(vdl_open_write("nodir/x.ppm", &err, &kind), nullptr);
  EXPECT_EQ(kind, nullptr);
  EXPECT_EQ(err, ENOENT);
}

// The lock of a file written in place: a second holder is refused, and the
// file counts as in use while the first holds it.
TEST_F(OpenWrite, ALogInUseIsToldApart) {
  spit("vdl.log", "");
  const int first = open("vdl.log", O_WRONLY);
  const int second = open("vdl.log", O_WRONLY);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_EQ(vdl_file_in_use("vdl.log"), 0);
  EXPECT_EQ(vdl_fd_lock(first), 1);
  EXPECT_EQ(vdl_fd_lock(second), 0);
  EXPECT_EQ(vdl_file_in_use("vdl.log"), 1);
  close(first);
  EXPECT_EQ(vdl_file_in_use("vdl.log"), 0);
  EXPECT_EQ(vdl_fd_lock(second), 1);
  close(second);
  EXPECT_EQ(vdl_file_in_use("absent.log"), 0);
}

}  // namespace
