// The backup-RAM file: when it is read and written, what counts as a usable
// file, and that a good file is never replaced by the state of a failed run.
#include "core/backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/startup.h"
#include "core/testing/small_fs.h"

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

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    std::string templ = (fs::path(::testing::TempDir()) / "vdl-backup-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    fs::current_path(dir_);
    unsetenv("VDL_BACKUP");
    vdl_crashing = 0;
    vdl_backup_reset();
    std::memset(vram_mem, 0, BACKUP_DATA);
  }
  void TearDown() override {
    vdl_crashing = 0;
    vdl_backup_reset();
    unsetenv("VDL_BACKUP");
    fs::current_path(old_cwd_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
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

// The load reads the magic, the data and the sum, and no more: a byte past
// them is not read.
TEST_F(BackupTest, FileOneByteLongerLoadsItsThreeFields) {
  std::vector<u8> longer = image_of(pattern(9));
  longer.push_back(0x5A);
  const u8* data = nullptr;
  EXPECT_EQ(vdl_backup_parse(longer.data(), longer.size(), &data), 1);
  EXPECT_EQ(data, longer.data() + 8);
  write_file("vdl_backup.nv", longer);
  EXPECT_EQ(load(1), "[NV] backup RAM loaded from vdl_backup.nv\n");
  EXPECT_EQ(bank(), pattern(9));
}

TEST_F(BackupTest, NoWindowAndNoVariableMeansNoFileAtAll) {
  write_file("vdl_backup.nv", image_of(pattern(1)));
  EXPECT_EQ(load(0), "");
  EXPECT_EQ(vdl_backup_path(), nullptr);
  EXPECT_TRUE(bank_blank());
  set_bank(pattern(9));
  EXPECT_EQ(save(), "");
  EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(1)));
  EXPECT_FALSE(fs::exists("vdl_backup.nv.tmp"));
}

TEST_F(BackupTest, SavesChangedBankAndLoadsItBack) {
  EXPECT_EQ(load(1), "[NV] no vdl_backup.nv yet: the backup RAM starts blank (the game sets its defaults)\n");
  ASSERT_STREQ(vdl_backup_path(), "vdl_backup.nv");
  set_bank(pattern(5));
  EXPECT_EQ(save(), "[NV] backup RAM saved to vdl_backup.nv\n");
  EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(5)));
  EXPECT_FALSE(fs::exists("vdl_backup.nv.tmp"));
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
    EXPECT_FALSE(fs::exists(std::string(c.path) + ".tmp"));
  }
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
// goes, the log says why, and the next save tries again.
TEST_F(BackupTest, FullDiskKeepsTheOldFileAndIsRetried) {
  write_file("vdl_backup.nv", image_of(pattern(4)));
  load(1);
  set_bank(pattern(5));
  fs::create_symlink("/dev/full", "vdl_backup.nv.tmp");
  EXPECT_EQ(save(),
            "[NV] writing vdl_backup.nv.tmp failed\n[NV] (No space left on device): the next save tries "
            "again\n");
  EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(4)));
  EXPECT_FALSE(fs::is_symlink("vdl_backup.nv.tmp"));
  EXPECT_EQ(save(), "[NV] backup RAM saved to vdl_backup.nv\n");
  EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(5)));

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
        const bool kept = read_file("disk/b.nv") == image_of(pattern(4)) && !fs::exists("disk/b.nv.tmp");
        std::fprintf(stderr, "%skept %d\n", log.c_str(), kept ? 1 : 0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "no mount here|\\(No space left on device\\): the next save tries again\nkept 1");
  GTEST_FLAG_SET(death_test_style, style);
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
  EXPECT_EQ(save(),
            "[NV] cannot write nodir/b.nv.tmp\n[NV] (No such file or directory): the backup RAM is kept in "
            "memory only in this run\n");
  // Even once the folder exists, this run does not try again.
  fs::create_directory("nodir");
  set_bank(pattern(2));
  EXPECT_EQ(save(), "");
  vdl_backup_save(1);
  EXPECT_TRUE(fs::is_empty("nodir"));
}

TEST_F(BackupTest, UnreadableExistingFileIsNeitherUsedNorReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  write_file("vdl_backup.nv", image_of(pattern(4)));
  fs::permissions("vdl_backup.nv", fs::perms::none);
  EXPECT_EQ(load(1),
            "[NV] cannot open vdl_backup.nv (Permission denied): the backup RAM starts blank and is not saved in "
            "this run\n");
  EXPECT_TRUE(bank_blank());
  set_bank(pattern(5));
  EXPECT_EQ(save(), "");
  fs::permissions("vdl_backup.nv", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read_file("vdl_backup.nv"), image_of(pattern(4)));
}

TEST_F(BackupTest, OverlongVariableIsRefusedNotCut) {
  // 1,095 characters is the longest name whose ".tmp" fits: it is used.
  std::string name = "nodir/" + std::string(1095 - 6, 'n');
  setenv("VDL_BACKUP", name.c_str(), 1);
  load(1);
  ASSERT_NE(vdl_backup_path(), nullptr);
  EXPECT_EQ(std::string(vdl_backup_path()), name);
  set_bank(pattern(1));
  EXPECT_EQ(save(), "[NV] cannot write " + name +
                        ".tmp\n[NV] (No such file or directory): the backup RAM is kept in "
                        "memory only in this run\n");

  // One more and the file is off: nothing read, nothing written.
  vdl_backup_reset();
  name += "n";
  setenv("VDL_BACKUP", name.c_str(), 1);
  EXPECT_EQ(load(1), "[NV] VDL_BACKUP is 1096 characters long (at most 1095): the backup file is off\n");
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
  EXPECT_FALSE(fs::exists("vdl_backup.nv.tmp"));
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
