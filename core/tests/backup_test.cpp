// The backup-RAM file: when it is read and written, what counts as a usable
// file, and that a good file is never replaced by the state of a failed run.
#include "core/backup.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "core/file_notice.h"
#include "core/file_replace.h"
#include "core/memory.h"
#include "core/startup.h"
#include "core/file_lock.h"
#include "core/testing/gone_process.h"
#include "core/testing/held_child.h"
#include "core/testing/scratch_dir.h"
#include "core/testing/small_fs.h"
#include "core/testing/temp_dir.h"
#include "core/testing/unopenable_lock.h"
#include "core/testing/unprivileged.h"
#include "online/online_settings.h"

namespace fs = std::filesystem;

namespace {

std::vector<u8> image_of(const std::vector<u8>& data) {
  std::vector<u8> img(8 + data.size() + 4);
  std::memcpy(img.data(), "VDLBKUP1", 8);
  std::memcpy(img.data() + 8, data.data(), data.size());
  u32 sum = 0;
  for (u8 b : data) sum += b;
  be32_store(img.data() + 8 + data.size(), sum);
  return img;
}

std::vector<u8> pattern(u8 seed) {
  std::vector<u8> d(BACKUP_DATA);
  for (u32 i = 0; i < BACKUP_DATA; ++i) d[i] = u8(i * 13 + seed + (i >> 8));
  return d;
}

void write_file(const std::string& name, const std::vector<u8>& bytes) {
  std::ofstream f(name, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<u8> read_file(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<u8> bank() { return std::vector<u8>(vram_mem, vram_mem + BACKUP_DATA); }
void set_bank(const std::vector<u8>& d) { std::memcpy(vram_mem, d.data(), BACKUP_DATA); }
bool bank_blank() { return bank() == std::vector<u8>(BACKUP_DATA, 0); }

// A log with the temporary files' own numbers ("<file>.<process>-<n>.tmp")
// written as "<file>.N.tmp".
std::string plain_temp(const std::string& log) {
  static const std::regex numbered("\\.[0-9]+-[0-9]+\\.tmp");
  return std::regex_replace(log, numbered, ".N.tmp");
}

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    // Removed by TearDown, or at exit() by a death test's child, which never
    // reaches it.
    const std::string made = scratch_dir_make("vdl-backup-");
    ASSERT_FALSE(made.empty());
    dir_ = made;
    fs::current_path(dir_);
    unsetenv("VDL_BACKUP");
    vdl_crashing = 0;
    vdl_backup_reset();
    std::memset(vram_mem, 0, BACKUP_DATA);
  }
  void TearDown() override {
    vdl_crashing = 0;
    vdl_replace_fault = {.at = REPLACE_FAULT_NONE, .err = 0};
    vdl_backup_reset();
    unsetenv("VDL_BACKUP");
    fs::current_path(old_cwd_);
    scratch_dir_remove(dir_.string());
  }

  // A case of a table starts afresh: no backup state, no console notice
  // said, an empty folder.
  void fresh_case() {
    vdl_backup_reset();
    vdl_file_notice_reset();
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
  }

  // Runs the load with the error stream captured and returns its log.
  std::string load(int window) {
    ::testing::internal::CaptureStderr();
    vdl_backup_load(window);
    return ::testing::internal::GetCapturedStderr();
  }
  std::string save() {
    ::testing::internal::CaptureStderr();
    vdl_backup_save(0);
    return ::testing::internal::GetCapturedStderr();
  }

  fs::path old_cwd_;
  fs::path dir_;
};

TEST(BackupParse, AcceptsOnlyWholeFilesWithMagicAndSum) {
  const std::vector<u8> good = image_of(pattern(3));
  const u8* data = nullptr;
  ASSERT_EQ(vdl_backup_parse(good.data(), good.size(), &data), 1);
  EXPECT_EQ(data, good.data() + 8);

  std::vector<u8> bad_sum = good;
  bad_sum[BACKUP_FILE - 1] ^= 1;
  std::vector<u8> bad_magic = good;
  bad_magic[7] = '2';
  std::vector<u8> flipped = good;
  flipped[8 + 4000] ^= 0x80;
  EXPECT_EQ(vdl_backup_parse(bad_sum.data(), bad_sum.size(), &data), 0);
  EXPECT_EQ(vdl_backup_parse(bad_magic.data(), bad_magic.size(), &data), 0);
  EXPECT_EQ(vdl_backup_parse(flipped.data(), flipped.size(), &data), 0);
  EXPECT_EQ(vdl_backup_parse(good.data(), BACKUP_FILE - 1, &data), 0);
  EXPECT_EQ(vdl_backup_parse(good.data(), 0, &data), 0);
  EXPECT_EQ(vdl_backup_parse(nullptr, 0, &data), 0);
}

// The load reads the magic, the data and the sum, and no more: a file with
// more bytes past them loads its backup RAM, and before the first save
// replaces it, the whole file is kept aside byte for byte.
TEST_F(BackupTest, LongerFileLoadsItsThreeFieldsAndIsKeptWholeBeforeTheSave) {
  for (size_t extra : {size_t(1), size_t(100)}) {
    SCOPED_TRACE(extra);
    vdl_backup_reset();
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    std::vector<u8> longer = image_of(pattern(9));
    for (size_t i = 0; i < extra; ++i) longer.push_back(u8(0x5A + i));
    const u8* data = nullptr;
    EXPECT_EQ(vdl_backup_parse(longer.data(), longer.size(), &data), 1);
    EXPECT_EQ(data, longer.data() + 8);
    write_file("vdl_backup.nv", longer);
    EXPECT_EQ(load(1), "[NV] backup RAM loaded from vdl_backup.nv\n[NV] vdl_backup.nv holds " +
                           std::to_string(BACKUP_FILE + extra) + " bytes, " + std::to_string(extra) +
                           " more than a backup file: the whole file is kept aside before a save replaces it\n");
    EXPECT_EQ(bank(), pattern(9));
    // Unchanged, nothing is written and nothing moves.
    EXPECT_EQ(save(), "");
    EXPECT_EQ(read_file("vdl_backup.nv"), longer);
    set_bank(pattern(10));
    EXPECT_EQ(save(), "[NV] the whole vdl_backup.nv (" + std::to_string(BACKUP_FILE + extra) +
                          " bytes) is kept as vdl_backup.nv.damaged-1; the save replaces vdl_backup.nv with a backup "
                          "file of 65548 bytes\n[NV] backup RAM saved to vdl_backup.nv\n");
    EXPECT_EQ(read_file("vdl_backup.nv.damaged-1"), longer);
    EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(10)));
    // Kept once: the next save only saves.
    set_bank(pattern(11));
    EXPECT_EQ(save(), "[NV] backup RAM saved to vdl_backup.nv\n");
    EXPECT_EQ(folder_names("."), "vdl_backup.nv vdl_backup.nv.damaged-1 vdl_backup.nv.lock");
  }
}

TEST_F(BackupTest, NoWindowAndNoVariableMeansNoFileAtAll) {
  write_file("vdl_backup.nv", image_of(pattern(1)));
  EXPECT_EQ(load(0), "");
  EXPECT_EQ(vdl_backup_path(), nullptr);
  EXPECT_TRUE(bank_blank());
  set_bank(pattern(9));
  EXPECT_EQ(save(), "");
  EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(1)));
  EXPECT_EQ(folder_names("."), "vdl_backup.nv");
}

TEST_F(BackupTest, SavesChangedBankAndLoadsItBack) {
  EXPECT_EQ(load(1), "[NV] no vdl_backup.nv yet: the backup RAM starts blank (the game sets its defaults)\n");
  ASSERT_STREQ(vdl_backup_path(), "vdl_backup.nv");
  set_bank(pattern(5));
  EXPECT_EQ(save(), "[NV] backup RAM saved to vdl_backup.nv\n");
  EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(5)));
  EXPECT_EQ(folder_names("."), "vdl_backup.nv vdl_backup.nv.lock");
  // The saved copy is now the reference: a save with no change since then
  // neither writes nor logs (the marker file stays as it is).
  write_file("vdl_backup.nv", {1, 2, 3});
  EXPECT_EQ(save(), "");
  EXPECT_EQ(read_file("vdl_backup.nv"), (std::vector<u8>{1, 2, 3}));
  write_file("vdl_backup.nv", image_of(pattern(5)));

  // A second save replaces the file whole.
  set_bank(pattern(6));
  EXPECT_EQ(save(), "[NV] backup RAM saved to vdl_backup.nv\n");
  EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(6)));

  vdl_backup_reset();
  std::memset(vram_mem, 0, BACKUP_DATA);
  EXPECT_EQ(load(1), "[NV] backup RAM loaded from vdl_backup.nv\n");
  EXPECT_EQ(bank(), pattern(6));
}

TEST_F(BackupTest, VariableNamesTheFileEvenWithoutWindow) {
  setenv("VDL_BACKUP", "mine.bin", 1);
  write_file("mine.bin", image_of(pattern(2)));
  EXPECT_EQ(load(0), "[NV] backup RAM loaded from mine.bin\n");
  EXPECT_EQ(bank(), pattern(2));
  // An empty value counts as unset for the name.
  vdl_backup_reset();
  setenv("VDL_BACKUP", "", 1);
  load(1);
  EXPECT_STREQ(vdl_backup_path(), "vdl_backup.nv");
}

// An unusable file is moved aside under a name that says so, each start's
// under a name of its own, so that no save replaces what it held.
TEST_F(BackupTest, UnusableFileIsKeptAsideAndTheBankStartsBlank) {
  std::vector<u8> bad_sum = image_of(pattern(4));
  bad_sum[BACKUP_FILE - 2] ^= 0x10;
  std::vector<u8> short_file = image_of(pattern(4));
  short_file.pop_back();
  std::vector<u8> other_magic = image_of(pattern(4));
  std::memcpy(other_magic.data(), "VDLBKUP0", 8);
  const std::string text = "my notes\n";
  const struct {
    const char* what;
    std::vector<u8> bytes;
  } cases[] = {{"sum", bad_sum},
               {"65,547 bytes", short_file},
               {"magic", other_magic},
               {"a text file", std::vector<u8>(text.begin(), text.end())}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    const std::string aside = "vdl_backup.nv.damaged-" + std::to_string(n);
    vdl_backup_reset();
    std::memset(vram_mem, 0, BACKUP_DATA);
    write_file("vdl_backup.nv", c.bytes);
    EXPECT_EQ(load(1),
              "[NV] vdl_backup.nv is damaged or not ours: ignored (the backup RAM starts blank)\n"
              "[NV] the unusable vdl_backup.nv is kept as " +
                  aside + "; the next save writes a new vdl_backup.nv\n");
    EXPECT_TRUE(bank_blank());
    EXPECT_EQ(read_file(aside), c.bytes);
    EXPECT_FALSE(fs::exists("vdl_backup.nv"));
    EXPECT_STREQ(vdl_backup_notice(), ("vdl_backup.nv IS UNUSABLE: KEPT AS " + aside).c_str());
    // Nothing written while the bank is unchanged, not even at exit.
    EXPECT_EQ(save(), "");
    vdl_backup_save(1);
    EXPECT_FALSE(fs::exists("vdl_backup.nv"));
    set_bank(pattern(7));
    EXPECT_EQ(save(), "[NV] backup RAM saved to vdl_backup.nv\n");
    EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(7)));
  }
  // Every earlier start's file is still there as it was.
  for (int i = 1; i <= n; ++i) EXPECT_EQ(read_file("vdl_backup.nv.damaged-" + std::to_string(i)), cases[i - 1].bytes);
}

// A folder, a named pipe or a device under the name is neither read nor
// replaced (a pipe is not even waited on); the backup RAM lives in memory.
TEST_F(BackupTest, WhatIsNoFileIsNeverReadOrReplaced) {
  fs::create_directory("slot");
  write_file("slot/keep", {1, 2, 3});
  ASSERT_EQ(mkfifo("pipe.nv", 0644), 0);
  const struct {
    const char* path;
    const char* kind;
  } cases[] = {{"slot", "a folder"}, {"pipe.nv", "a named pipe (FIFO)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    vdl_backup_reset();
    std::memset(vram_mem, 0, BACKUP_DATA);
    setenv("VDL_BACKUP", c.path, 1);
    EXPECT_EQ(load(1), std::string("[NV] ") + c.path + " is " + c.kind +
                           ", not a backup file: it is left as it is, and the backup RAM is kept in memory only in "
                           "this run\n");
    EXPECT_TRUE(bank_blank());
    EXPECT_STREQ(vdl_backup_notice(), (std::string(c.path) + " IS NOT A FILE: BACKUP RAM NOT SAVED").c_str());
    set_bank(pattern(3));
    EXPECT_EQ(save(), "");
    vdl_backup_save(1);
  }
  EXPECT_EQ(folder_names("."), "pipe.nv slot");
  EXPECT_EQ(read_file("slot/keep"), (std::vector<u8>{1, 2, 3}));
  EXPECT_TRUE(fs::is_fifo("pipe.nv"));
}

// A read-only file is the player's wish: it is read but never replaced, also
// by the administrator, who could; a damaged one is not even moved.
TEST_F(BackupTest, ReadOnlyFileIsReadButNeverReplaced) {
  const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  write_file("vdl_backup.nv", image_of(pattern(4)));
  fs::permissions("vdl_backup.nv", read_only);
  EXPECT_EQ(load(1),
            "[NV] backup RAM loaded from vdl_backup.nv\n"
            "[NV] vdl_backup.nv is read-only: it is left as it is, and the backup RAM is kept in memory "
            "only in this run\n");
  EXPECT_EQ(bank(), pattern(4));
  EXPECT_STREQ(vdl_backup_notice(), "vdl_backup.nv IS READ-ONLY: BACKUP RAM NOT SAVED");
  set_bank(pattern(5));
  EXPECT_EQ(save(), "");
  vdl_backup_save(1);
  EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(4)));

  std::vector<u8> damaged = image_of(pattern(4));
  damaged[100] ^= 1;
  fs::permissions("vdl_backup.nv", fs::perms::owner_all);
  write_file("vdl_backup.nv", damaged);
  fs::permissions("vdl_backup.nv", read_only);
  vdl_backup_reset();
  std::memset(vram_mem, 0, BACKUP_DATA);
  EXPECT_EQ(load(1),
            "[NV] vdl_backup.nv is damaged or not ours: ignored (the backup RAM starts blank)\n"
            "[NV] vdl_backup.nv is read-only: it is left as it is, and the backup RAM is kept in memory "
            "only in this run\n");
  set_bank(pattern(6));
  EXPECT_EQ(save(), "");
  EXPECT_EQ(read_file("vdl_backup.nv"), damaged);
  EXPECT_FALSE(fs::exists("vdl_backup.nv.damaged-1"));

  // Made read-only while the program runs: the next save finds it so.
  fs::permissions("vdl_backup.nv", fs::perms::owner_all);
  write_file("vdl_backup.nv", image_of(pattern(1)));
  vdl_backup_reset();
  load(1);
  fs::permissions("vdl_backup.nv", read_only);
  set_bank(pattern(2));
  EXPECT_EQ(save(),
            "[NV] vdl_backup.nv is read-only: it is left as it is, and the backup RAM is kept in memory "
            "only in this run\n");
  set_bank(pattern(3));
  EXPECT_EQ(save(), "");
  EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(1)));
}

// A full disk during a save: the old file stays whole, the temporary file
// goes, the log says why each time, the console once with the folder, and
// the next save tries again; the same when the disk is too full to make the
// temporary file at all.
TEST_F(BackupTest, FullDiskKeepsTheOldFileAndIsRetried) {
  write_file("vdl_backup.nv", image_of(pattern(4)));
  load(1);
  const std::string folder = fs::canonical(".").string();
  const std::string console = "[NV] the backup RAM cannot be saved to vdl_backup.nv in the folder " + folder +
                              " (No space left on device): it stays in memory, and the next save tries again\n";
  vdl_file_notice_reset();
  const struct {
    int at;
    const char* log;
  } cases[] = {
      {REPLACE_FAULT_WRITE,
       "[NV] writing vdl_backup.nv.N.tmp failed\n[NV] (No space left on device): the next save "
       "tries again\n"},
      {REPLACE_FAULT_TEMP,
       "[NV] cannot write vdl_backup.nv.N.tmp\n[NV] (No space left on device): the next save "
       "tries again\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    set_bank(pattern(u8(5 + n)));
    vdl_replace_fault = {.at = c.at, .err = ENOSPC};
    testing::internal::CaptureStdout();
    EXPECT_EQ(plain_temp(save()), c.log);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), n == 0 ? console : "");
    EXPECT_EQ(plain_temp(save()), c.log);
    vdl_replace_fault = {.at = REPLACE_FAULT_NONE, .err = 0};
    EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(u8(4 + n))));
    EXPECT_EQ(folder_names("."), "vdl_backup.nv vdl_backup.nv.lock");
    EXPECT_EQ(save(), "[NV] backup RAM saved to vdl_backup.nv\n");
    EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(u8(5 + n))));
    ++n;
  }

  // On a real file system that fills up, where this machine may mount one
  // (in a fresh process, where the log can be captured again).
  fs::create_directory("disk");
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!small_fs_mount(dir_.string() + "/disk", 100 * 1024)) {
          std::fprintf(stderr, "no mount here\n");
          std::exit(0);
        }
        vdl_backup_reset();
        setenv("VDL_BACKUP", "disk/b.nv", 1);
        write_file("disk/b.nv", image_of(pattern(4)));
        load(1);
        set_bank(pattern(5));
        const std::string log = save();
        const bool kept = read_file("disk/b.nv") == image_of(pattern(4)) && folder_names("disk") == "b.nv b.nv.lock";
        std::fprintf(stderr, "%skept %d\n", log.c_str(), kept ? 1 : 0);
        // The folder goes at exit, once nothing is mounted in it.
        small_fs_unmount(dir_.string() + "/disk");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "no mount here|\\(No space left on device\\): the next save tries again\nkept 1");
  GTEST_FLAG_SET(death_test_style, style);
}

// A rename that fails leaves the finished temporary file with the bank in
// it; it goes once a later save succeeds, so no older bank stays behind.
TEST_F(BackupTest, TemporaryFileOfAFailedRenameGoesAfterTheNextSave) {
  write_file("vdl_backup.nv", image_of(pattern(1)));
  load(1);
  set_bank(pattern(2));
  vdl_replace_fault = {.at = REPLACE_FAULT_RENAME, .err = EBUSY};
  EXPECT_EQ(plain_temp(save()),
            "[NV] cannot replace vdl_backup.nv\n[NV] (Device or resource busy): the next save tries again; until then "
            "the backup RAM is also in vdl_backup.nv.N.tmp\n");
  set_bank(pattern(3));
  save();
  vdl_replace_fault = {.at = REPLACE_FAULT_NONE, .err = 0};
  size_t temps = 0;
  for (const auto& e : fs::directory_iterator(".")) temps += e.path().extension() == ".tmp";
  EXPECT_EQ(temps, 1u);
  EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(1)));
  EXPECT_EQ(save(), "[NV] backup RAM saved to vdl_backup.nv\n");
  EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(3)));
  EXPECT_EQ(folder_names("."), "vdl_backup.nv vdl_backup.nv.lock");
}

// The finished temporary file of a save removed from outside before its
// rename, or another file put under its name: the file stays as it was, the
// log and the console say that the bank stays in memory and that the next
// save tries again, and it does, and succeeds; the other file stays.
TEST_F(BackupTest, AFinishedTemporaryFileThatWentBeforeItsRenameIsTriedAgain) {
  struct Case {
    const char* what;
    void (*meanwhile)(const char* temp);
    const char* why;
    const char* left;  // what stays beside the file at the end
  };
  const Case cases[] = {
      {"removed", [](const char* temp) { std::remove(temp); }, "No such file or directory",
       "vdl_backup.nv vdl_backup.nv.lock"},
      {"another file at its name",
       [](const char* temp) {
         std::remove(temp);
         write_file(temp, {'x'});
       },
       "another file now stands at the name of its temporary file, and is not put in its place: vdl_backup.nv "
       "stays as it was",
       "vdl_backup.nv vdl_backup.nv.N.tmp vdl_backup.nv.lock"},
  };
  const std::string folder = fs::canonical(".").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_case();
    write_file("vdl_backup.nv", image_of(pattern(1)));
    load(1);
    set_bank(pattern(2));
    vdl_replace_before_rename = c.meanwhile;
    testing::internal::CaptureStdout();
    const std::string log = save();
    const std::string console = testing::internal::GetCapturedStdout();
    vdl_replace_before_rename = nullptr;
    EXPECT_EQ(log, std::string("[NV] cannot replace vdl_backup.nv\n[NV] (") + c.why +
                       "): the backup RAM stays in memory, and the next save tries again\n");
    EXPECT_EQ(console, "[NV] the backup RAM cannot be saved to vdl_backup.nv in the folder " + folder + " (" + c.why +
                           "): it stays in memory, and the next save tries again\n");
    EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(1)));
    EXPECT_EQ(save(), "[NV] backup RAM saved to vdl_backup.nv\n");
    EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(2)));
    EXPECT_EQ(plain_temp(folder_names(".")), c.left);
  }
}

// A lock file this copy may not open: made unreadable, or another user's,
// held by a copy of that user whose backup file this user may only read. The
// console and the log say so with the system's cause, name the file and the
// holder, and nothing is saved. Run as a user whom the permissions bind.
TEST_F(BackupTest, ALockFileThisCopyMayNotOpenIsSaidAndNothingIsSaved) {
  setenv("VDL_BACKUP", "bk.nv", 1);
  const std::string folder = fs::canonical(".").string();
  for (const unopenable_lock_kind& c : unopenable_lock_kinds) {
    SCOPED_TRACE(c.what);
    if (!unopenable_lock_shown(c)) continue;
    fresh_case();
    ASSERT_EQ(unprivileged_give(dir_.string()), 1);
    write_file("bk.nv", image_of(pattern(1)));
    if (!c.held) {
      ASSERT_EQ(unprivileged_give("bk.nv"), 1);
    }
    int lock;
    std::string why;
    ASSERT_EQ(unopenable_lock_make("bk.nv", c.held, &lock, &why), 1);
    std::string got, reason;
    const int ran = unprivileged_run(
        [this] {
          vdl_file_notice_reset();
          testing::internal::CaptureStdout();
          std::string log = load(0);
          set_bank(pattern(2));
          log += save();
          vdl_backup_save(1);
          const std::string console = testing::internal::GetCapturedStdout();
          return log + "--\n" + console + "--\n" + (vdl_backup_notice() ? vdl_backup_notice() : "");
        },
        &got, &reason);
    close(lock);
    if (!ran) GTEST_SKIP() << "no user whom the file permissions bind: " << reason;
    const std::string told = "[NV] bk.nv in the folder " + folder + " cannot be locked (" + why +
                             "): this copy cannot tell whether another copy of the program uses it, so it does not "
                             "save to it, and its backup RAM is kept in memory only in this run\n";
    EXPECT_EQ(got, "[NV] backup RAM loaded from bk.nv\n" + told + "--\n" + told +
                       "--\nbk.nv.lock CANNOT BE OPENED: BACKUP RAM NOT SAVED");
    EXPECT_EQ(read_file("bk.nv"), image_of(pattern(1)));
  }
}

// Two copies that share one backup file: the first holds it, the second
// reads it, says on the console and in the log that it is in use, and never
// saves to it; the first copy's later saves still reach the file.
TEST_F(BackupTest, SecondCopySharingTheFileNeverSavesOverTheFirst) {
  setenv("VDL_BACKUP", "shared.nv", 1);
  write_file("shared.nv", image_of(pattern(1)));
  int loaded[2], go_on[2], saved[2];
  ASSERT_EQ(pipe(loaded), 0);
  ASSERT_EQ(pipe(go_on), 0);
  ASSERT_EQ(pipe(saved), 0);
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    vdl_backup_load(0);
    set_bank(pattern(2));
    vdl_backup_save(0);
    (void)!write(loaded[1], "x", 1);
    char c;
    (void)!read(go_on[0], &c, 1);
    set_bank(pattern(3));
    vdl_backup_save(0);
    (void)!write(saved[1], "x", 1);
    (void)!read(go_on[0], &c, 1);
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(loaded[0], &c, 1), 1);
  const std::string folder = fs::canonical(".").string();
  const std::string told = "[NV] shared.nv in the folder " + folder +
                           " is in use by another copy of the program (process " + std::to_string(first) +
                           "): this copy does not save to it, and its backup RAM is kept in memory only in this run "
                           "(give each copy a file of its own with --instance N or VDL_BACKUP)\n";
  vdl_file_notice_reset();
  testing::internal::CaptureStdout();
  EXPECT_EQ(load(0), "[NV] backup RAM loaded from shared.nv\n" + told);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), told);
  EXPECT_EQ(bank(), pattern(2));
  EXPECT_STREQ(vdl_backup_notice(), "shared.nv IS IN USE: BACKUP RAM NOT SAVED");
  set_bank(pattern(4));
  EXPECT_EQ(save(), "");
  vdl_backup_save(1);
  EXPECT_EQ(read_file("shared.nv"), image_of(pattern(2)));

  (void)!write(go_on[1], "x", 1);
  ASSERT_EQ(read(saved[0], &c, 1), 1);
  EXPECT_EQ(read_file("shared.nv"), image_of(pattern(3)));
  vdl_backup_save(1);
  EXPECT_EQ(read_file("shared.nv"), image_of(pattern(3)));
  (void)!write(go_on[1], "x", 1);
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  for (int fd : {loaded[0], loaded[1], go_on[0], go_on[1], saved[0], saved[1]}) close(fd);
  EXPECT_EQ(folder_names("."), "shared.nv shared.nv.lock");
}

// Something else at the lock file's name tells this copy nothing about a
// second one: the console says so, as for a lock that another copy holds,
// and nothing is saved, so that two copies never undo each other's saves.
TEST_F(BackupTest, AnUnusableLockFileIsSaidAndNothingIsSaved) {
  struct Case {
    const char* what;
    int make;  // 0 a folder, 1 a named pipe, 2 a link that leads nowhere
    const char* why;
  };
  const Case cases[] = {
      {"a folder", 0, "vdl_backup.nv.lock is a folder, not a lock file"},
      {"a named pipe", 1, "vdl_backup.nv.lock is not a lock file of its own"},
      {"a dangling link", 2, "vdl_backup.nv.lock is a link, not a lock file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_case();
    write_file("vdl_backup.nv", image_of(pattern(1)));
    if (c.make == 0) fs::create_directory("vdl_backup.nv.lock");
    if (c.make == 1) {
      ASSERT_EQ(mkfifo("vdl_backup.nv.lock", 0644), 0);
    }
    if (c.make == 2) fs::create_symlink("nowhere", "vdl_backup.nv.lock");
    const std::string told = "[NV] vdl_backup.nv in the folder " + fs::canonical(".").string() + " cannot be locked (" +
                             c.why +
                             "): a second copy of the program that shares it would not be noticed, so this copy does "
                             "not save to it, and its backup RAM is kept in memory only in this run (remove what "
                             "stands at vdl_backup.nv.lock)\n";
    testing::internal::CaptureStdout();
    EXPECT_EQ(load(1), "[NV] backup RAM loaded from vdl_backup.nv\n" + told);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), told);
    EXPECT_EQ(bank(), pattern(1));
    EXPECT_STREQ(vdl_backup_notice(), "vdl_backup.nv.lock IS NOT A LOCK FILE: BACKUP RAM NOT SAVED");
    set_bank(pattern(2));
    EXPECT_EQ(save(), "");
    vdl_backup_save(1);
    EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(1)));
  }
}

// The temporary files of saves cut short go at the next start, each with its
// line, and so does the single temporary name of earlier versions; a
// temporary file a running copy writes (its lock held, whatever number its
// name has: a copy in another process namespace has numbers of its own),
// anything that is no regular file and every other name stay.
TEST_F(BackupTest, LeftoversOfSavesCutShortGoAtTheNextStart) {
  const pid_t gone = gone_process();
  ASSERT_GT(gone, 0);
  const std::string dead = std::to_string(gone), live = std::to_string(getpid());
  write_file("victim.txt", std::vector<u8>(7, 'v'));
  struct Row {
    std::string name;
    int kind;  // 0 a regular file of 100 bytes, 1 a folder, 2 a link to victim.txt, 3 a save being written
    bool removed;
  };
  const Row rows[] = {
      {"vdl_backup.nv." + dead + "-1.tmp", 0, true},
      {"vdl_backup.nv." + dead + "-4294967295.tmp", 0, true},
      {"vdl_backup.nv.tmp", 0, true},
      {"vdl_backup.nv." + live + "-9.tmp", 0, true},
      {"vdl_backup.nv." + live + "-1.tmp", 3, false},
      {"vdl_backup.nv." + dead + "-5.tmp", 3, false},
      {"vdl_backup.nv." + dead + "-2.tmp", 1, false},
      {"vdl_backup.nv." + dead + "-3.tmp", 2, false},
      {"vdl_backup.nv." + dead + "-1.tmp.x", 0, false},
      {"vdl_backup.nv." + dead + "-.tmp", 0, false},
      {"vdl_backup.nv." + dead + ".tmp", 0, false},
      {"vdl_backup.nv.x" + dead + "-1.tmp", 0, false},
      {"vdl_backup.nv." + dead + "-12345678901.tmp", 0, false},
      {"vdl_backup.nv.0-1.tmp", 0, false},
      {"other.nv." + dead + "-1.tmp", 0, false},
      {"vdl_backup.nvx." + dead + "-1.tmp", 0, false},
  };
  std::vector<file_stream> writing(2);
  size_t writers = 0;
  for (const Row& r : rows) {
    if (r.kind == 0) write_file(r.name, std::vector<u8>(100, 't'));
    if (r.kind == 1) fs::create_directory(r.name);
    if (r.kind == 2) fs::create_symlink("victim.txt", r.name);
    if (r.kind == 3) {
      // Begun and still written; moved to the row's name, its lock with it.
      file_stream& st = writing.at(writers++);
      file_replace_outcome out;
      ASSERT_EQ(vdl_stream_begin(&st, "vdl_backup.nv", 0, &out), REPLACE_OK);
      ASSERT_EQ(std::rename(st.temp, r.name.c_str()), 0);
    }
  }
  write_file("vdl_backup.nv", image_of(pattern(1)));
  const std::string log = load(1);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(!fs::exists(fs::symlink_status(r.name)), r.removed) << log;
  }
  for (const std::string& n : {dead + "-1", dead + "-4294967295", live + "-9"})
    EXPECT_NE(
        log.find("[NV] removed vdl_backup.nv." + n + ".tmp (100 bytes), left by a save that was cut short (process " +
                 n.substr(0, n.find('-')) + " that wrote it holds its lock no more)\n"),
        std::string::npos)
        << log;
  for (file_stream& st : writing) vdl_stream_drop(&st);
  EXPECT_NE(log.find("[NV] removed vdl_backup.nv.tmp (100 bytes), left by a save of an earlier version that was cut "
                     "short\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(read_file("victim.txt"), std::vector<u8>(7, 'v'));
  EXPECT_EQ(bank(), pattern(1));
}

TEST_F(BackupTest, UnchangedBankIsNeverWritten) {
  // Blank start: nothing to write.
  load(1);
  EXPECT_EQ(save(), "");
  vdl_backup_save(1);
  EXPECT_FALSE(fs::exists("vdl_backup.nv"));

  // Loaded file: the bank as loaded is not written back even when the file
  // has gone meanwhile.
  vdl_backup_reset();
  write_file("vdl_backup.nv", image_of(pattern(8)));
  load(1);
  fs::remove("vdl_backup.nv");
  vdl_backup_save(1);
  EXPECT_FALSE(fs::exists("vdl_backup.nv"));
  // Changed and changed back: still nothing to write.
  vram_mem[100] ^= 1;
  vram_mem[100] ^= 1;
  vdl_backup_save(1);
  EXPECT_FALSE(fs::exists("vdl_backup.nv"));
}

TEST_F(BackupTest, SumOfAllOnesIsStoredBigEndian) {
  load(1);
  set_bank(std::vector<u8>(BACKUP_DATA, 0xFF));
  save();
  const std::vector<u8> f = read_file("vdl_backup.nv");
  ASSERT_EQ(f.size(), size_t(BACKUP_FILE));
  EXPECT_EQ(std::memcmp(f.data(), "VDLBKUP1", 8), 0);
  EXPECT_EQ(f[BACKUP_FILE - 4], 0x00);
  EXPECT_EQ(f[BACKUP_FILE - 3], 0xFF);
  EXPECT_EQ(f[BACKUP_FILE - 2], 0x00);
  EXPECT_EQ(f[BACKUP_FILE - 1], 0x00);
}

TEST_F(BackupTest, TemporaryFileThatCannotBeCreatedSwitchesSavingOff) {
  setenv("VDL_BACKUP", "nodir/b.nv", 1);
  EXPECT_EQ(load(1), "[NV] no nodir/b.nv yet: the backup RAM starts blank (the game sets its defaults)\n");
  set_bank(pattern(1));
  EXPECT_EQ(plain_temp(save()),
            "[NV] cannot write nodir/b.nv.N.tmp\n[NV] (No such file or directory): the backup RAM is kept in "
            "memory only in this run\n");
  // Even once the folder exists, this run does not try again.
  fs::create_directory("nodir");
  set_bank(pattern(2));
  EXPECT_EQ(save(), "");
  vdl_backup_save(1);
  EXPECT_TRUE(fs::is_empty("nodir"));
}

// A file the player's user may not read: the steps run as a user whom the
// permissions bind (the administrator reads any file).
TEST_F(BackupTest, UnreadableExistingFileIsNeitherUsedNorReplaced) {
  write_file("vdl_backup.nv", image_of(pattern(4)));
  fs::permissions("vdl_backup.nv", fs::perms::none);
  ASSERT_EQ(unprivileged_give(dir_.string()), 1);
  std::string told, why;
  const int ran = unprivileged_run(
      [&] {
        const std::string loaded = load(1);
        const bool blank = bank_blank();
        set_bank(pattern(5));
        return loaded + "blank " + (blank ? "yes" : "no") + "\n" + save();
      },
      &told, &why);
  if (!ran) GTEST_SKIP() << "no user whom the file permissions bind: " << why;
  EXPECT_EQ(told,
            "[NV] cannot open vdl_backup.nv (Permission denied): the backup RAM starts blank and is not saved in "
            "this run\nblank yes\n");
  fs::permissions("vdl_backup.nv", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(4)));
}

namespace {

// A path of the given length: folders of 200 characters made down to the
// last, whose file name makes up the rest.
std::string long_path(size_t length) {
  std::string path;
  while (length - path.size() > 220) {
    path += std::string(200, 'd');
    fs::create_directory(path);
    path += "/";
  }
  return path + std::string(length - path.size(), 'n');
}

}  // namespace

// A long VDL_BACKUP is used as it stands as long as the system takes it
// (4,095 characters); one longer is refused by its length on the console,
// and nothing is read or written.
TEST_F(BackupTest, LongVariableIsUsedAndOneTooLongIsRefusedOnTheConsole) {
  for (const size_t length : {size_t(1096), size_t(4000)}) {
    SCOPED_TRACE(length);
    vdl_backup_reset();
    std::memset(vram_mem, 0, BACKUP_DATA);
    const std::string name = long_path(length);
    setenv("VDL_BACKUP", name.c_str(), 1);
    load(1);
    ASSERT_NE(vdl_backup_path(), nullptr);
    EXPECT_EQ(std::string(vdl_backup_path()), name);
    set_bank(pattern(u8(length)));
    EXPECT_EQ(save(), "[NV] backup RAM saved to " + name + "\n");
    EXPECT_EQ(read_file(name), image_of(pattern(u8(length))));
  }

  vdl_backup_reset();
  vdl_file_notice_reset();
  const std::string name(4096, 'n');
  setenv("VDL_BACKUP", name.c_str(), 1);
  ::testing::internal::CaptureStdout();
  const std::string log = load(1);
  const std::string console = ::testing::internal::GetCapturedStdout();
  const std::string line =
      "[NV] VDL_BACKUP is 4096 characters long, more than the 4095 the system takes in a path: the backup file is "
      "off, and the backup RAM is kept in memory only in this run\n";
  EXPECT_EQ(log, line);
  EXPECT_EQ(console, line);
  EXPECT_EQ(vdl_backup_path(), nullptr);
  EXPECT_EQ(save(), "");
}

TEST_F(BackupTest, NothingIsSavedAfterAFatalStop) {
  write_file("vdl_backup.nv", image_of(pattern(6)));
  load(1);
  set_bank(pattern(7));
  vdl_crashing = 1;
  EXPECT_EQ(save(), "");
  EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(6)));
  vdl_crashing = 0;

  // The fatal stop path itself runs the exit summary, which must not save.
  EXPECT_EXIT(vdl_fatal("test stop", EXIT_SHADOW_OVERFLOW), ::testing::ExitedWithCode(EXIT_SHADOW_OVERFLOW),
              "test stop -- stopping");
  EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(6)));
  EXPECT_EQ(folder_names("."), "vdl_backup.nv vdl_backup.nv.lock");
}

// The instance suffix is worked out once per process, so this case runs in a
// fresh process of its own (the death-test machinery re-runs this test there).
TEST_F(BackupTest, SecondCopyStartsFromTheFirstCopysFileAndSavesToItsOwn) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("VDL_INSTANCE", "2", 1);
  EXPECT_EXIT(
      {
        write_file("vdl_backup.nv", image_of(pattern(1)));
        const std::string log = load(1);
        int bad = 0;
        if (log !=
            "[NV] no vdl_2_backup.nv yet: starting from vdl_backup.nv\n"
            "[NV] backup RAM loaded from vdl_backup.nv\n") {
          std::fprintf(stderr, "load log: %s", log.c_str());
          bad = 1;
        }
        if (bank() != pattern(1)) bad = 2;
        set_bank(pattern(2));
        save();
        if (read_file("vdl_2_backup.nv") != image_of(pattern(2))) bad = 3;
        if (read_file("vdl_backup.nv") != image_of(pattern(1))) bad = 4;
        // With "VDL_BACKUP" set, even empty, the first copy's file is not used.
        vdl_backup_reset();
        std::memset(vram_mem, 0, BACKUP_DATA);
        fs::remove("vdl_2_backup.nv");
        setenv("VDL_BACKUP", "", 1);
        if (load(1).find("starts blank") == std::string::npos || !bank_blank()) bad = 5;
        // A damaged file of the first copy stays where it is: it is that
        // copy's, and this one never saves to it.
        vdl_backup_reset();
        unsetenv("VDL_BACKUP");
        std::vector<u8> damaged = image_of(pattern(1));
        damaged[9] ^= 1;
        write_file("vdl_backup.nv", damaged);
        if (load(1).find("[NV] vdl_backup.nv is damaged or not ours") == std::string::npos) bad = 6;
        if (read_file("vdl_backup.nv") != damaged || fs::exists("vdl_backup.nv.damaged-1")) bad = 7;
        fs::current_path(old_cwd_);
        fs::remove_all(dir_);
        std::fprintf(stderr, "second copy: %d\n", bad);
        std::exit(bad);
      },
      ::testing::ExitedWithCode(0), "second copy: 0");
  unsetenv("VDL_INSTANCE");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace

// The lock file taken from under the copy that holds it (removed, and a
// second copy locks the new one at its name), swept over when the second
// copy ends: before the first copy's next save, after one or two of its
// saves, just before its exit save, never (it still holds the file at the
// exit), and after it saved to the file. Each save while the second copy
// holds the file leaves it as it is, says so in the log (on the console
// once, and in a toast at the window) and keeps the bank in memory; the
// first save after the second copy let go takes the lock again and saves,
// and so do the later ones and the exit save. A second copy that holds the
// file at the first copy's exit, or that saved to it, keeps it: the first
// copy's bank is kept whole in a file of its own beside it, under a name no
// earlier run used, said on the console, in the log and in a toast, and its
// later saves go there too.
TEST_F(BackupTest, ALockTakenFromUnderTheCopyIsTriedAtEachSaveUntilTheOtherCopyEnds) {
  struct Case {
    const char* what;
    int refused;      // the first copy's saves while the second copy holds the file
    int ends;         // 0: it ends with its lock file; 1: killed, its lock file stays; 2: it holds on past the exit
    bool saves;       // it saved to the file before it ended
    bool exit_first;  // the first save after it ended is the exit save
    bool window;      // the first copy runs with a window
  };
  const Case cases[] = {
      {"ends before the next save", 0, 0, false, false, false},
      {"ends after one refused save", 1, 0, false, false, true},
      {"killed between two later saves", 2, 1, false, false, false},
      {"ends just before the exit save", 2, 0, false, true, false},
      {"holds the file past the exit", 2, 2, false, false, true},
      {"saves and ends before the next save", 0, 0, true, false, false},
      {"saves and ends between two saves", 1, 0, true, false, true},
      {"saves and ends just before the exit save", 1, 1, true, true, false},
  };
  const std::string lost = "[VDL] the lock file bk.nv.lock was removed or replaced while this copy held it\n";
  const std::string held_why =
      "is in use by another copy of the program (process 4242 holds bk.nv.lock, made after the lock file this copy "
      "held was removed or replaced under it)";
  const std::string changed_why =
      "is no longer locked by this copy (the lock file bk.nv.lock was removed or replaced while this copy held it, "
      "and bk.nv changed since this copy last saw it), so another copy of the program may have saved to it since";
  int compared = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_case();
    setenv("VDL_BACKUP", "bk.nv", 1);
    std::memset(vram_mem, 0, BACKUP_DATA);
    online_cfg.toast[0] = 0;
    // An earlier run's file of that name is never replaced.
    write_file("bk.nv.kept-1", image_of(pattern(90)));
    load(c.window);
    const std::string folder = fs::canonical(".").string();
    set_bank(pattern(1));
    ASSERT_EQ(save(), "[NV] backup RAM saved to bk.nv\n");
    ASSERT_EQ(unlink("bk.nv.lock"), 0);
    int other = open("bk.nv.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(pwrite(other, "4242\n", 5, 0), 5);
    const std::vector<u8> theirs = c.saves ? image_of(pattern(40)) : image_of(pattern(1));
    if (c.saves) {
      write_file("other.nv", theirs);
      ASSERT_EQ(rename("other.nv", "bk.nv"), 0);
    }
    const std::string waiting = "[NV] bk.nv " + held_why +
                                ": it is left as it is, the backup RAM stays in memory, and the next save tries "
                                "again\n";
    const std::string toast_line = c.window ? "[ONLINE] BK.NV IS IN USE: SAVED ONCE IT IS FREE\n" : "";
    for (int i = 0; i < c.refused; ++i) {
      SCOPED_TRACE(i);
      set_bank(pattern(u8(10 + i)));
      ::testing::internal::CaptureStdout();
      EXPECT_EQ(save(), (i == 0 ? lost : "") + waiting + (i == 0 ? toast_line : ""));
      EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                i == 0 ? "[NV] the backup RAM cannot be saved to bk.nv in the folder " + folder + " (it " + held_why +
                             "): it stays in memory, and the next save tries again\n"
                       : "");
      EXPECT_EQ(read_file("bk.nv"), theirs);
      EXPECT_EQ(bank(), pattern(u8(10 + i)));
    }
    if (c.window && c.refused > 0) {
      EXPECT_STREQ(online_cfg.toast, "BK.NV IS IN USE: SAVED ONCE IT IS FREE");
    }
    if (c.ends != 2) {
      // Ended: as a copy ends in order (its lock file removed while it holds
      // it), or killed (its lock file stays, nobody holds it).
      if (c.ends == 0) {
        ASSERT_EQ(unlink("bk.nv.lock"), 0);
      }
      close(other);
      other = -1;
    }
    set_bank(pattern(20));
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    vdl_backup_save(c.exit_first || c.ends == 2 ? 1 : 0);
    std::string console = ::testing::internal::GetCapturedStdout();
    std::string log = ::testing::internal::GetCapturedStderr();
    const std::string first_lost = c.refused == 0 ? lost : "";
    if (c.ends == 2) {
      // Still held at the exit: the first copy's bank goes to a file of its own.
      const std::string kept = "[NV] bk.nv " + held_why +
                               ": it is left as it is, and this copy's backup RAM is kept whole as bk.nv.kept-2 in "
                               "the folder " +
                               folder + "\n";
      EXPECT_EQ(log, first_lost + kept);
      EXPECT_EQ(console, kept);
      EXPECT_EQ(read_file("bk.nv"), theirs);
      EXPECT_EQ(read_file("bk.nv.kept-2"), image_of(pattern(20)));
      EXPECT_EQ(read_file("bk.nv.lock"), std::vector<u8>({'4', '2', '4', '2', '\n'}));
      close(other);
    } else if (!c.saves) {
      EXPECT_EQ(log,
                first_lost + "[VDL] this copy has taken the lock bk.nv.lock again\n[NV] backup RAM saved to bk.nv\n");
      EXPECT_EQ(console, "");
      EXPECT_EQ(read_file("bk.nv"), image_of(pattern(20)));
      const std::string me = std::to_string(getpid()) + "\n";
      EXPECT_EQ(read_file("bk.nv.lock"), std::vector<u8>(me.begin(), me.end()));
      if (!c.exit_first) {
        set_bank(pattern(21));
        EXPECT_EQ(save(), "[NV] backup RAM saved to bk.nv\n");
        set_bank(pattern(22));
        vdl_backup_save(1);
        EXPECT_EQ(read_file("bk.nv"), image_of(pattern(22)));
      }
      EXPECT_FALSE(fs::exists("bk.nv.kept-2"));
    } else {
      // The second copy saved: the file is its save, and stays.
      const std::string kept = "[NV] bk.nv " + changed_why +
                               ": it is left as it is, and this copy's backup RAM is kept whole as bk.nv.kept-2 in "
                               "the folder " +
                               folder + (c.exit_first ? "" : ", where its later saves go too") + "\n";
      const std::string toast = "BK.NV CHANGED: BACKUP RAM KEPT AS BK.NV.KEPT-2";
      EXPECT_EQ(log, first_lost +
                         "[VDL] the lock file bk.nv.lock was removed or replaced while this copy held it, and bk.nv "
                         "changed since this copy last saw it\n" +
                         kept + (c.window ? "[ONLINE] " + toast + "\n" : ""));
      EXPECT_EQ(console, kept);
      if (c.window) {
        EXPECT_STREQ(online_cfg.toast, toast.c_str());
      }
      EXPECT_EQ(read_file("bk.nv.kept-2"), image_of(pattern(20)));
      EXPECT_FALSE(fs::exists("bk.nv.lock"));
      if (!c.exit_first) {
        set_bank(pattern(21));
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(save(), "[NV] backup RAM saved to bk.nv.kept-2\n");
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        set_bank(pattern(22));
        vdl_backup_save(1);
        EXPECT_EQ(read_file("bk.nv.kept-2"), image_of(pattern(22)));
      }
      EXPECT_EQ(read_file("bk.nv"), theirs);
    }
    EXPECT_EQ(read_file("bk.nv.kept-1"), image_of(pattern(90)));
    vdl_backup_reset();
    ++compared;
  }
  EXPECT_EQ(compared, 8);
}

// The lock file removed while the copy runs (a cleaner, a user): the next
// save takes the lock again, says so once in the log, and saves; so does
// every later one, also after a second removal. Had another copy saved to
// the file meanwhile, that copy's save stays: the bank is kept whole in a
// file of this copy's own beside it, said on the console and in the log,
// and the later saves go there.
TEST_F(BackupTest, ALockFileRemovedIsTakenAgainAndSavesGoOn) {
  setenv("VDL_BACKUP", "bk.nv", 1);
  vdl_file_notice_reset();
  load(0);
  set_bank(pattern(1));
  ASSERT_EQ(save(), "[NV] backup RAM saved to bk.nv\n");
  for (u8 round = 2; round <= 3; ++round) {
    SCOPED_TRACE(int(round));
    ASSERT_EQ(unlink("bk.nv.lock"), 0);
    set_bank(pattern(round));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(save(),
              "[VDL] the lock file bk.nv.lock was removed or replaced while this copy held it\n[VDL] this copy has "
              "taken the lock bk.nv.lock again\n[NV] backup RAM saved to bk.nv\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(read_file("bk.nv"), image_of(pattern(round)));
    const std::string me = std::to_string(getpid()) + "\n";
    EXPECT_EQ(read_file("bk.nv.lock"), std::vector<u8>(me.begin(), me.end()));
    set_bank(pattern(round + 10));
    EXPECT_EQ(save(), "[NV] backup RAM saved to bk.nv\n");
  }
  // Another copy took the lock while it was gone, saved and ended.
  ASSERT_EQ(unlink("bk.nv.lock"), 0);
  write_file("other.nv", image_of(pattern(40)));
  ASSERT_EQ(rename("other.nv", "bk.nv"), 0);
  set_bank(pattern(5));
  ::testing::internal::CaptureStdout();
  const std::string log = save();
  const std::string console = ::testing::internal::GetCapturedStdout();
  const std::string why =
      "is no longer locked by this copy (the lock file bk.nv.lock was removed or replaced while this copy held it, "
      "and bk.nv changed since this copy last saw it), so another copy of the program may have saved to it since";
  const std::string kept = "[NV] bk.nv " + why +
                           ": it is left as it is, and this copy's backup RAM is kept whole as bk.nv.kept-1 in the "
                           "folder " +
                           fs::canonical(".").string() + ", where its later saves go too\n";
  EXPECT_NE(log.find(kept), std::string::npos) << log;
  EXPECT_EQ(console, kept);
  EXPECT_EQ(read_file("bk.nv"), image_of(pattern(40)));
  EXPECT_EQ(read_file("bk.nv.kept-1"), image_of(pattern(5)));
  EXPECT_FALSE(fs::exists("bk.nv.lock"));
  set_bank(pattern(6));
  EXPECT_EQ(save(), "[NV] backup RAM saved to bk.nv.kept-1\n");
  EXPECT_EQ(read_file("bk.nv"), image_of(pattern(40)));
  EXPECT_EQ(read_file("bk.nv.kept-1"), image_of(pattern(6)));
}

// The file of this copy's own cannot be made: the disk is full, or every
// name of it is taken. The console and the log say why, the bank stays in
// memory, no empty file is left under the name, and the next save makes it
// once it can; at the exit, the line says the bank is lost with the run.
TEST_F(BackupTest, AFileOfItsOwnThatCannotBeMadeIsSaidAndTriedAgain) {
  struct Case {
    const char* what;
    bool full_disk;  // else kept-1 to -99 stand taken
    int at_exit;
  };
  const Case cases[] = {
      {"a full disk", true, 0},
      {"a full disk at the exit", true, 1},
      {"every name taken", false, 0},
  };
  const std::string why =
      "is no longer locked by this copy (the lock file bk.nv.lock was removed or replaced while this copy held it, "
      "and bk.nv changed since this copy last saw it), so another copy of the program may have saved to it since";
  int compared = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_case();
    setenv("VDL_BACKUP", "bk.nv", 1);
    load(0);
    const std::string folder = fs::canonical(".").string();
    set_bank(pattern(1));
    ASSERT_EQ(save(), "[NV] backup RAM saved to bk.nv\n");
    ASSERT_EQ(unlink("bk.nv.lock"), 0);
    write_file("other.nv", image_of(pattern(40)));
    ASSERT_EQ(rename("other.nv", "bk.nv"), 0);
    if (!c.full_disk)
      for (int i = 1; i <= 99; ++i) write_file("bk.nv.kept-" + std::to_string(i), {u8(i)});
    if (c.full_disk) vdl_replace_fault = {.at = REPLACE_FAULT_TEMP, .err = ENOSPC};
    set_bank(pattern(5));
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    vdl_backup_save(c.at_exit);
    const std::string console = ::testing::internal::GetCapturedStdout();
    const std::string log = ::testing::internal::GetCapturedStderr();
    const std::string told =
        "[NV] bk.nv " + why + ", and this copy's backup RAM cannot be kept whole beside it in the folder " + folder +
        (c.full_disk ? " (bk.nv.kept-1: No space left on device): "
                     : " (no free name: bk.nv.kept-1 to -99 are taken): ") +
        (c.at_exit ? "it is lost at the end of this run\n" : "it stays in memory, and the next save tries again\n");
    EXPECT_NE(log.find(told), std::string::npos) << log;
    EXPECT_EQ(console, told);
    EXPECT_EQ(read_file("bk.nv"), image_of(pattern(40)));
    EXPECT_EQ(bank(), pattern(5));
    if (c.full_disk) {
      EXPECT_FALSE(fs::exists("bk.nv.kept-1"));
    } else {
      EXPECT_EQ(read_file("bk.nv.kept-1"), std::vector<u8>({1}));
      EXPECT_EQ(read_file("bk.nv.kept-99"), std::vector<u8>({99}));
    }
    if (!c.at_exit) {
      // It can be made now.
      vdl_replace_fault = {.at = REPLACE_FAULT_NONE, .err = 0};
      if (!c.full_disk) fs::remove("bk.nv.kept-50");
      const std::string name = c.full_disk ? "bk.nv.kept-1" : "bk.nv.kept-50";
      ::testing::internal::CaptureStdout();
      EXPECT_EQ(save(), "[NV] bk.nv " + why + ": it is left as it is, and this copy's backup RAM is kept whole as " +
                            name + " in the folder " + folder + ", where its later saves go too\n");
      ::testing::internal::GetCapturedStdout();
      EXPECT_EQ(read_file(name), image_of(pattern(5)));
      EXPECT_EQ(read_file("bk.nv"), image_of(pattern(40)));
    }
    vdl_replace_fault = {.at = REPLACE_FAULT_NONE, .err = 0};
    ++compared;
  }
  EXPECT_EQ(compared, 3);
}

namespace {

// Sets the file's time of its last change, in seconds.
void set_time(const std::string& name, long seconds) {
  const struct timespec t[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << name;
}

// One run of the program in a forked child that ends as a run ends, so that
// every lock it held goes with it: it loads the file, sets the bank and
// saves with a rename that fails as on a bind-mounted file. 1 when the bank
// it loaded was `expect` and its save kept the bank in a temporary file.
int run_with_failing_rename(const std::vector<u8>& expect, const std::vector<u8>& next) {
  const pid_t child = fork();
  if (child < 0) return 0;
  if (child == 0) {
    vdl_backup_reset();
    std::memset(vram_mem, 0, BACKUP_DATA);
    vdl_backup_load(1);
    const bool loaded = bank() == expect;
    set_bank(next);
    vdl_replace_fault = {.at = REPLACE_FAULT_RENAME, .err = EBUSY};
    vdl_backup_save(0);
    vdl_backup_save(1);
    _exit(loaded ? 0 : 3);
  }
  int status = -1;
  if (waitpid(child, &status, 0) != child) return 0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The temporary files of saves beside the backup file.
std::vector<std::string> temps() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().extension() == ".tmp") names.push_back(e.path().filename().string());
  return names;
}

}  // namespace

// A save whose rename fails (a bind-mounted or busy file) keeps the bank in
// its temporary file, and the run ends. Every later start finds it, whole,
// and newer than the file: it loads it, the next save puts it in the file's
// place, and only then does it go. A start whose save fails again keeps the
// bank in a new temporary file and lets the older one go.
TEST_F(BackupTest, ASaveKeptAfterAFailedRenameSurvivesEveryLaterStart) {
  write_file("vdl_backup.nv", image_of(pattern(1)));
  set_time("vdl_backup.nv", 1000);
  ASSERT_EQ(run_with_failing_rename(pattern(1), pattern(2)), 1);
  std::vector<std::string> kept = temps();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(read_file(kept[0]), image_of(pattern(2)));
  set_time(kept[0], 2000);
  // The second run loads it and fails again.
  ASSERT_EQ(run_with_failing_rename(pattern(2), pattern(3)), 1);
  EXPECT_FALSE(fs::exists(kept[0]));
  kept = temps();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(read_file(kept[0]), image_of(pattern(3)));
  set_time(kept[0], 3000);
  EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(1)));

  // The third run's start, and its save that succeeds, with no change made
  // to the bank loaded.
  const std::string told = "[NV] backup RAM loaded from " + kept[0] +
                           ", a whole save that did not take the place of vdl_backup.nv (it is older): the next save "
                           "puts it there\n";
  testing::internal::CaptureStdout();
  EXPECT_EQ(load(1), told);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), told);
  EXPECT_EQ(bank(), pattern(3));
  EXPECT_EQ(read_file(kept[0]), image_of(pattern(3)));
  // Held by this copy for its run: nothing that clears leftovers takes it.
  EXPECT_EQ(vdl_temp_remove_leftover(kept[0].c_str(), 1, "[NV]", "a save"), 0);
  // A save whose own temporary file goes before its rename keeps nothing:
  // the kept save stays.
  vdl_replace_before_rename = [](const char* temp) { std::remove(temp); };
  save();
  vdl_replace_before_rename = nullptr;
  EXPECT_EQ(read_file(kept[0]), image_of(pattern(3)));
  EXPECT_EQ(save(), "[NV] backup RAM saved to vdl_backup.nv\n");
  EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(3)));
  EXPECT_EQ(folder_names("."), "vdl_backup.nv vdl_backup.nv.lock");
  EXPECT_EQ(save(), "");
}

// What a start makes of the whole saves kept beside the file, against the
// file itself: the newest bank by the files' times is loaded, a kept save
// that is no newer and holds another bank is set aside as
// "<file>.older-N" (said on the console), one that holds the bank loaded
// goes, and nothing whole is removed otherwise. A copy that does not save
// to the file (read-only, in use by another copy) loads the newest bank too
// and leaves every file as it is.
TEST_F(BackupTest, TheNewestWholeBankLoadsAndNoOtherWholeSaveIsLost) {
  const pid_t gone = gone_process();
  ASSERT_GT(gone, 0);
  const std::string k1 = "vdl_backup.nv." + std::to_string(gone) + "-1.tmp";
  const std::string k2 = "vdl_backup.nv." + std::to_string(gone) + "-2.tmp";
  struct File {
    std::string name;
    // 0: none; a pattern's seed; -1 damaged (the sum is wrong); -2 cut short (100 bytes); -3 blank; -4 a whole
    // image of pattern 2 with one byte after it
    int content;
    long time;
  };
  struct Case {
    const char* what;
    std::vector<File> files;  // the backup file first
    int mode;                 // 0 the copy saves; 1 the file read-only; 2 another copy holds it
    int loaded;               // the pattern loaded, 0 for none (a blank bank)
    std::string loaded_from;  // the kept save loaded, "" for the file
    std::string after;        // the folder after the load (kept saves' numbers as .N.tmp)
    std::string console;      // what the console says, with K1 and K2 for the kept saves
  };
  const std::string loaded_k1 = "[NV] backup RAM loaded from K1, a whole save that did not take the place of ";
  const Case cases[] = {
      {"a kept save newer than the file",
       {{"vdl_backup.nv", 1, 100}, {k1, 2, 200}},
       0,
       2,
       k1,
       "vdl_backup.nv vdl_backup.nv.N.tmp vdl_backup.nv.lock",
       loaded_k1 + "vdl_backup.nv (it is older): the next save puts it there\n"},
      {"no file, a kept save",
       {{"vdl_backup.nv", 0, 0}, {k1, 2, 200}},
       0,
       2,
       k1,
       "vdl_backup.nv.N.tmp vdl_backup.nv.lock",
       loaded_k1 + "vdl_backup.nv (it is not there): the next save puts it there\n"},
      {"no file, a kept save of a blank bank",
       {{"vdl_backup.nv", 0, 0}, {k1, -3, 200}},
       0,
       0,
       k1,
       "vdl_backup.nv.N.tmp vdl_backup.nv.lock",
       loaded_k1 + "vdl_backup.nv (it is not there): the next save puts it there\n"},
      {"a damaged file, a kept save older than it",
       {{"vdl_backup.nv", -1, 300}, {k1, 2, 200}},
       0,
       2,
       k1,
       "vdl_backup.nv.N.tmp vdl_backup.nv.damaged-1 vdl_backup.nv.lock",
       loaded_k1 + "vdl_backup.nv (it is damaged or not ours): the next save puts it there\n"},
      {"a kept save older than the file",
       {{"vdl_backup.nv", 1, 300}, {k1, 2, 200}},
       0,
       1,
       "",
       "vdl_backup.nv vdl_backup.nv.lock vdl_backup.nv.older-1",
       "[NV] K1 is a whole save no newer than the backup RAM loaded from vdl_backup.nv: it is kept as "
       "vdl_backup.nv.older-1\n"},
      {"a kept save as old as the file",
       {{"vdl_backup.nv", 1, 300}, {k1, 2, 300}},
       0,
       1,
       "",
       "vdl_backup.nv vdl_backup.nv.lock vdl_backup.nv.older-1",
       "[NV] K1 is a whole save no newer than the backup RAM loaded from vdl_backup.nv: it is kept as "
       "vdl_backup.nv.older-1\n"},
      {"a newer kept save that holds the file's bank",
       {{"vdl_backup.nv", 1, 100}, {k1, 1, 200}},
       0,
       1,
       "",
       "vdl_backup.nv vdl_backup.nv.lock",
       ""},
      {"two kept saves",
       {{"vdl_backup.nv", 1, 100}, {k1, 2, 300}, {k2, 3, 200}},
       0,
       2,
       k1,
       "vdl_backup.nv vdl_backup.nv.N.tmp vdl_backup.nv.lock vdl_backup.nv.older-1",
       loaded_k1 + "vdl_backup.nv (it is older): the next save puts it there\n[NV] K2 is a whole save no newer than "
                   "the backup RAM loaded from K1: it is kept as vdl_backup.nv.older-1\n"},
      {"a kept save and one cut short",
       {{"vdl_backup.nv", 1, 100}, {k1, 2, 200}, {k2, -2, 300}},
       0,
       2,
       k1,
       "vdl_backup.nv vdl_backup.nv.N.tmp vdl_backup.nv.lock",
       loaded_k1 + "vdl_backup.nv (it is older): the next save puts it there\n"},
      {"a newer leftover one byte longer than a backup file, a whole image at its start",
       {{"vdl_backup.nv", 1, 100}, {k1, -4, 200}},
       0,
       1,
       "",
       "vdl_backup.nv vdl_backup.nv.lock",
       ""},
      {"the earlier versions' temporary name",
       {{"vdl_backup.nv", 1, 100}, {"vdl_backup.nv.tmp", 2, 200}},
       0,
       2,
       "vdl_backup.nv.tmp",
       "vdl_backup.nv vdl_backup.nv.lock vdl_backup.nv.tmp",
       "[NV] backup RAM loaded from vdl_backup.nv.tmp, a whole save that did not take the place of vdl_backup.nv "
       "(it is older): the next save puts it there\n"},
      {"a read-only file",
       {{"vdl_backup.nv", 1, 100}, {k1, 2, 200}, {k2, 3, 50}},
       1,
       2,
       k1,
       "vdl_backup.nv vdl_backup.nv.N.tmp vdl_backup.nv.N.tmp vdl_backup.nv.lock",
       loaded_k1 + "vdl_backup.nv (it is older): it stays where it is, since this copy does not save to it\n"},
      {"another copy holds the file",
       {{"vdl_backup.nv", 1, 100}, {k1, 2, 200}, {k2, 3, 50}},
       2,
       2,
       k1,
       "vdl_backup.nv vdl_backup.nv.N.tmp vdl_backup.nv.N.tmp vdl_backup.nv.lock",
       loaded_k1 + "vdl_backup.nv (it is older): it stays where it is, since this copy does not save to it\n"},
  };
  int compared = 0, put_in_place = 0, left_in_place = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_case();
    std::memset(vram_mem, 0, BACKUP_DATA);
    for (const File& f : c.files) {
      if (f.content == 0) continue;
      std::vector<u8> img = image_of(pattern(u8(f.content > 0 ? f.content : 9)));
      if (f.content == -1) img.back() ^= 1;
      if (f.content == -2) img.resize(100);
      if (f.content == -3) img = image_of(std::vector<u8>(BACKUP_DATA, 0));
      if (f.content == -4) {
        img = image_of(pattern(2));
        img.push_back(0);
      }
      write_file(f.name, img);
      set_time(f.name, f.time);
    }
    if (c.mode == 1) {
      ASSERT_EQ(chmod("vdl_backup.nv", 0444), 0);
    }
    held_child other;
    if (c.mode == 2) {
      ASSERT_EQ(other.start([] {
        vdl_file_unlock_all();
        file_lock_outcome lock;
        return vdl_file_lock("vdl_backup.nv", &lock) == FILE_LOCK_TAKEN;
      }),
                1);
    }
    testing::internal::CaptureStdout();
    const std::string log = load(1);
    std::string console = testing::internal::GetCapturedStdout();
    if (c.mode == 2) {
      ASSERT_EQ(other.end(), 1);
    }
    EXPECT_EQ(bank(), c.loaded ? pattern(u8(c.loaded)) : std::vector<u8>(BACKUP_DATA, 0));
    // The console's lines of the kept saves, each in the log too.
    std::string kept_lines;
    for (size_t at = 0; (at = console.find("[NV] ", at)) != std::string::npos;) {
      const size_t end = console.find('\n', at) + 1;
      const std::string line = console.substr(at, end - at);
      if (line.find(".tmp") != std::string::npos) {
        kept_lines += line;
        EXPECT_NE(log.find(line), std::string::npos) << log;
      }
      at = end;
    }
    std::string expect = c.console;
    for (const auto& [mark, name] : {std::pair{"K1", k1}, std::pair{"K2", k2}})
      for (size_t at; (at = expect.find(mark)) != std::string::npos;) expect.replace(at, 2, name);
    EXPECT_EQ(kept_lines, expect) << log;
    EXPECT_EQ(plain_temp(folder_names(".")), c.after) << log;
    ++compared;
    if (!c.loaded_from.empty() && c.mode == 0) {
      // Loaded from a kept save: the next save puts it in place, unchanged,
      // and the kept save goes then.
      EXPECT_EQ(save(), "[NV] backup RAM saved to vdl_backup.nv\n");
      EXPECT_EQ(read_file("vdl_backup.nv"),
                image_of(c.loaded ? pattern(u8(c.loaded)) : std::vector<u8>(BACKUP_DATA, 0)));
      EXPECT_FALSE(fs::exists(c.loaded_from));
      ++put_in_place;
    }
    if (c.mode == 1) {
      set_bank(pattern(7));
      vdl_backup_save(1);
      EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(1)));
      EXPECT_EQ(read_file(k1), image_of(pattern(2)));
      chmod("vdl_backup.nv", 0644);
      ++left_in_place;
    }
  }
  EXPECT_EQ(compared, 13);
  // The cases loaded from a kept save by a copy that saves (the first four,
  // the two kept saves, the one beside a save cut short, the earlier
  // versions' name): each put in place; the read-only file's case: its file
  // and its kept save left.
  EXPECT_EQ(put_in_place, 7);
  EXPECT_EQ(left_in_place, 1);
}

// Any number of whole saves kept beside the file are each read: with twelve
// and with twenty, the newest in each of them in turn and the files made in
// three orders (so that the folder lists them in several), the newest bank
// loads, from the kept save that holds it, and the next save puts it in the
// file's place. Of the others, the one that holds the same bank goes, and
// each that holds another bank is set aside whole: no bank is lost.
TEST_F(BackupTest, EveryKeptSaveIsReadHoweverManyAndTheNewestLoads) {
  const pid_t gone = gone_process();
  ASSERT_GT(gone, 0);
  auto kept_name = [&](int n) { return "vdl_backup.nv." + std::to_string(gone) + "-" + std::to_string(n) + ".tmp"; };
  // Cases whose newest bank was saved to the file and whose other banks all
  // stayed whole.
  int settled = 0;
  for (const int saves : {12, 20}) {
    for (int order = 0; order < 3; ++order) {
      for (int newest = 0; newest < saves; ++newest) {
        SCOPED_TRACE(std::to_string(saves) + " kept saves, made in order " + std::to_string(order) +
                     ", the newest is number " + std::to_string(newest + 1));
        fresh_case();
        std::memset(vram_mem, 0, BACKUP_DATA);
        write_file("vdl_backup.nv", image_of(pattern(1)));
        set_time("vdl_backup.nv", 100);
        // Kept save n holds its own bank, and is older the further it
        // stands from the newest; one other holds the newest's bank again,
        // older than it.
        const int twin = (newest + 5) % saves;
        auto seed = [&](int n) { return u8(n == twin ? 10 + newest : 10 + n); };
        std::vector<int> made;
        for (int i = 0; i < saves; ++i) made.push_back(order == 0 ? i : order == 1 ? saves - 1 - i : (i * 7) % saves);
        for (const int n : made) {
          write_file(kept_name(n + 1), image_of(pattern(seed(n))));
          set_time(kept_name(n + 1), n == newest ? 5000 : 1000 + (n + saves - newest) % saves);
        }
        testing::internal::CaptureStdout();
        const std::string log = load(1);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(bank() == pattern(u8(10 + newest))) << log;
        EXPECT_NE(log.find("[NV] backup RAM loaded from " + kept_name(newest + 1) +
                           ", a whole save that did not take the place of vdl_backup.nv (it is older): the next "
                           "save puts it there\n"),
                  std::string::npos)
            << log;
        // The newest stays until the save; the twin went; every other bank
        // is in a file of its own, whole.
        EXPECT_FALSE(fs::exists(kept_name(twin + 1))) << log;
        std::string expect = "vdl_backup.nv " + kept_name(newest + 1) + " vdl_backup.nv.lock";
        std::vector<std::string> older;
        for (int i = 1; i <= saves - 2; ++i) older.push_back("vdl_backup.nv.older-" + std::to_string(i));
        std::sort(older.begin(), older.end());
        for (const std::string& o : older) expect += " " + o;
        EXPECT_EQ(folder_names("."), expect) << log;
        std::vector<std::vector<u8>> held, meant;
        for (const std::string& o : older) held.push_back(read_file(o));
        for (int n = 0; n < saves; ++n)
          if (n != newest && n != twin) meant.push_back(image_of(pattern(seed(n))));
        std::sort(held.begin(), held.end());
        std::sort(meant.begin(), meant.end());
        EXPECT_EQ(held.size(), size_t(saves - 2));
        EXPECT_TRUE(held == meant);
        EXPECT_EQ(save(), "[NV] backup RAM saved to vdl_backup.nv\n");
        EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(u8(10 + newest))));
        EXPECT_FALSE(fs::exists(kept_name(newest + 1)));
        settled += held == meant && read_file("vdl_backup.nv") == image_of(pattern(u8(10 + newest)));
      }
    }
  }
  EXPECT_EQ(settled, 3 * (12 + 20));
}

// The file made read-only (or immutable) while a save writes its temporary
// file: the rename is refused, the log names the temporary file that holds
// the save, and the next start loads it, leaving it where it is while the
// file stays read-only.
TEST_F(BackupTest, ASaveRefusedAtItsRenameStaysForTheNextStart) {
  write_file("vdl_backup.nv", image_of(pattern(1)));
  set_time("vdl_backup.nv", 1000);
  // The run, in a child that ends as a run ends, its log in a file.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int log = open("run.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, 2);
    vdl_backup_reset();
    vdl_backup_load(1);
    set_bank(pattern(2));
    vdl_replace_before_rename = [](const char*) { chmod("vdl_backup.nv", 0444); };
    vdl_backup_save(0);
    _exit(0);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string log(slurp("run.log"));
  fs::remove("run.log");
  const std::vector<std::string> kept = temps();
  ASSERT_EQ(kept.size(), 1u) << log;
  EXPECT_EQ(log,
            "[NV] backup RAM loaded from vdl_backup.nv\n[NV] vdl_backup.nv is read-only: it is left as it is, and the "
            "backup RAM is kept in memory only in this run\n[NV] the backup RAM of this save stays in " +
                kept[0] + "\n");
  EXPECT_EQ(read_file(kept[0]), image_of(pattern(2)));
  set_time(kept[0], 2000);
  testing::internal::CaptureStdout();
  load(1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[NV] backup RAM loaded from " + kept[0] +
                ", a whole save that did not take the place of vdl_backup.nv (it is older): it stays where it is, "
                "since this copy does not save to it\n");
  EXPECT_EQ(bank(), pattern(2));
  EXPECT_EQ(temps(), kept);
  chmod("vdl_backup.nv", 0644);
}
