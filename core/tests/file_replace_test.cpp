// Replacing a file whole through a temporary file: what may be replaced (a
// regular file that may be written, or nothing), what is left as it is (a
// folder, a named pipe, a read-only file, a link to nothing), a link that
// keeps leading to the new content, and a full disk that leaves the old file
// whole and no temporary file behind.
#include "core/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/file_kind.h"
#include "core/testing/small_fs.h"
#include "core/testing/temp_dir.h"

namespace fs = std::filesystem;

namespace {

int write_text(std::FILE* f, const void* data) {
  const std::string& text = *static_cast<const std::string*>(data);
  return std::fwrite(text.data(), 1, text.size(), f) == text.size() ? 0 : 1;
}

int replace(const char* path, const std::string& text, file_replace_outcome* out, int keep = 0) {
  const file_replace step = {
      .path = path,
      .write = write_text,
      .data = &text,
      .keep_temp_after_failed_rename = keep,
  };
  return vdl_file_replace(&step, out);
}

class FileReplace : public TempDirTest {};

TEST_F(FileReplace, ReplacesARegularFileOrMakesOne) {
  file_replace_outcome out;
  ASSERT_EQ(replace("new.cfg", "one\n", &out), REPLACE_OK);
  EXPECT_EQ(slurp("new.cfg"), "one\n");
  EXPECT_STREQ(out.temp, "new.cfg.tmp");
  spit("old.cfg", "before\n");
  ASSERT_EQ(replace("old.cfg", "after\n", &out), REPLACE_OK);
  EXPECT_EQ(slurp("old.cfg"), "after\n");
  EXPECT_FALSE(fs::exists("old.cfg.tmp"));
}

// What is not a regular file that may be written stays as it is, also for
// the administrator, who could write it; no temporary file is left.
TEST_F(FileReplace, LeavesEverythingButWritableRegularFilesAsTheyAre) {
  fs::create_directory("folder");
  spit("folder/inside", "kept");
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  spit("locked", "locked content");
  fs::permissions("locked", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_symlink("nowhere", "dangling");
  fs::create_symlink("folder", "to-folder");
  const struct {
    const char* path;
    const char* why;
  } cases[] = {
      {"folder", "is a folder, not a regular file"},
      {"pipe", "is a named pipe (FIFO), not a regular file"},
      {"locked", "is read-only"},
      {"dangling", "is a link to a missing file"},
      {"to-folder", "is a folder, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    file_replace_outcome out;
    EXPECT_EQ(replace(c.path, "new content", &out), REPLACE_REFUSED);
    EXPECT_STREQ(out.why, c.why);
    char why[200] = "";
    EXPECT_EQ(vdl_replace_allowed(c.path, why, sizeof why), 0);
    EXPECT_STREQ(why, c.why);
    EXPECT_FALSE(fs::exists(std::string(c.path) + ".tmp"));
  }
  EXPECT_EQ(slurp("folder/inside"), "kept");
  EXPECT_TRUE(fs::is_fifo("pipe"));
  EXPECT_EQ(slurp("locked"), "locked content");
  EXPECT_TRUE(fs::is_symlink("dangling"));
  EXPECT_FALSE(fs::exists("nowhere"));
  char why[200] = "x";
  spit("plain", "p");
  EXPECT_EQ(vdl_replace_allowed("plain", why, sizeof why), 1);
  EXPECT_EQ(vdl_replace_allowed("absent", why, sizeof why), 1);
}

// A link to a settings file elsewhere keeps leading there: the file it leads
// to gets the new content, through a temporary file beside it.
TEST_F(FileReplace, ALinkKeepsLeadingToTheReplacedFile) {
  fs::create_directory("elsewhere");
  spit("elsewhere/real.cfg", "old");
  fs::create_symlink("elsewhere/real.cfg", "link.cfg");
  file_replace_outcome out;
  ASSERT_EQ(replace("link.cfg", "new", &out), REPLACE_OK);
  EXPECT_TRUE(fs::is_symlink("link.cfg"));
  EXPECT_EQ(slurp("elsewhere/real.cfg"), "new");
  EXPECT_FALSE(fs::exists("elsewhere/real.cfg.tmp"));
  EXPECT_FALSE(fs::exists("link.cfg.tmp"));
}

TEST_F(FileReplace, TemporaryFileThatCannotBeMadeLeavesTheFile) {
  spit("a.cfg", "old");
  fs::create_directory("a.cfg.tmp");  // the temporary name is taken by a folder
  spit("a.cfg.tmp/x", "");
  file_replace_outcome out;
  EXPECT_EQ(replace("a.cfg", "new", &out), REPLACE_NO_TEMP);
  EXPECT_STREQ(out.why, "Is a directory");
  EXPECT_EQ(slurp("a.cfg"), "old");
}

// A disk that fills during the write: the old file stays whole, the
// temporary file goes, and the system's reason comes back. Where this machine
// may mount, on a real full file system; the temporary file on the device
// that is always full otherwise.
TEST_F(FileReplace, FullDiskLeavesTheOldFileWhole) {
  const std::string old_text(20000, 'o');
  const std::string big(64 * 1024, 'n');
  spit("full.cfg", old_text);
  fs::create_symlink("/dev/full", "full.cfg.tmp");
  file_replace_outcome out;
  EXPECT_EQ(replace("full.cfg", big, &out), REPLACE_WRITE_FAILED);
  EXPECT_STREQ(out.why, "No space left on device");
  EXPECT_EQ(slurp("full.cfg"), old_text);
  EXPECT_FALSE(fs::is_symlink("full.cfg.tmp"));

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
        const bool kept = slurp("disk/full.cfg") == old_text && !fs::exists("disk/full.cfg.tmp");
        std::fprintf(stderr, "result %d (%s) kept %d\n", r, o.why, kept ? 1 : 0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "no mount here|result 3 \\(No space left on device\\) kept 1");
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

}  // namespace
