// The real program on the demonstration set with the player's files made
// unusable on purpose: an archive that is a named pipe, an unpacked folder
// on a disk that fills, a program folder where the log cannot be written, a
// settings line longer than a line may be, backup files that are damaged
// or read-only, and a second copy beside the first. Each run's exit code, what it says, and that the
// player's files are as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/file_lock.h"
#include "core/startup.h"
#include "core/testing/shell_run.h"
#include "core/testing/small_fs.h"
#include "core/testing/temp_dir.h"
#include "core/testing/unprivileged.h"
#include "rom/tests/zip_writer.h"
#include "vr/tests/x_server.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTimeoutSeconds = 100;
// Enough for power-on and the first saves of the backup RAM.
const std::string kRun = "--headless 800000000";
// Long enough for two periodic saves of the backup RAM before the one at
// exit.
const std::string kSaves = "--headless 2000000000";

// Whether / is a mount point of its own, as this process sees its mounts:
// in a chroot whose root is a plain folder it is not, and no mount
// namespace made there can keep its mounts from the machine's.
bool root_is_a_mount_point() {
  std::ifstream mounts("/proc/self/mountinfo");
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    if (fields >> id >> parent >> device >> root >> point && point == "/") return true;
  }
  return false;
}

class WholeBadFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vdl-bad-files-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(shell_run(std::string(VDL_DEMO_SET) + " " + dir_ + " >/dev/null"), 0);
    ASSERT_EQ(shell_run("cp " + std::string(VDL_EXE) + " " + dir_ + "/vdl"), 0);
  }
  void TearDown() override {
    if (!dir_.empty()) shell_run("chmod -R u+w " + dir_ + "; rm -rf " + dir_);
  }
  // The command line that runs the program in its folder, its output kept
  // in "<out>stdout.txt" and "<out>stderr.txt".
  std::string program(const std::string& args, const std::string& env = "", const std::string& out = "") const {
    return "timeout " + std::to_string(kTimeoutSeconds) + " env -u VDL_INSTANCE -u VDL_BACKUP SDL_AUDIODRIVER=dummy " +
           env + " ./vdl " + args + " >" + out + "stdout.txt 2>" + out + "stderr.txt </dev/null";
  }
  int run(const std::string& args, const std::string& env = "") {
    return shell_run("cd " + dir_ + " && " + program(args, env));
  }
  std::string file(const std::string& name) const { return slurp(dir_ + "/" + name); }
  void put(const std::string& name, const std::string& text) const { spit(dir_ + "/" + name, text); }

  std::string dir_;
};

// Two copies in one folder with a folder at the backup's lock file's name:
// neither can tell whether the other is there, so each says so on the
// console and neither saves; the backup file stays as it was.
TEST_F(WholeBadFiles, AnUnusableLockFileStopsTheSavesOfBothCopies) {
  fs::create_directory(dir_ + "/bk.nv.lock");
  const std::string backup = "VDL_BACKUP=bk.nv";
  ASSERT_EQ(shell_run("cd " + dir_ + " && (" + program(kRun, backup, "a-") + " & " + program(kRun, backup, "b-") +
                      " & wait)"),
            0);
  const std::string told = "[NV] bk.nv in the folder " + fs::canonical(dir_).string() +
                           " cannot be locked (bk.nv.lock is a folder, not a lock file): a second copy of the "
                           "program that shares it would not be noticed, so this copy does not save to it";
  for (const char* copy : {"a-", "b-"}) {
    SCOPED_TRACE(copy);
    EXPECT_NE(file(std::string(copy) + "stdout.txt").find(told), std::string::npos)
        << file(std::string(copy) + "stdout.txt");
  }
  EXPECT_FALSE(fs::exists(dir_ + "/bk.nv"));
  EXPECT_TRUE(fs::is_directory(dir_ + "/bk.nv.lock"));
}

// The set's writer asked for its usage prints it and writes nothing; a word
// written as an option is no folder either, also after the second, the
// third or the fourth form's option, and an option alone or after the
// folder names no folder.
TEST(DemoSet, HelpPrintsTheUsageAndWritesNothing) {
  char tmpl[] = "/tmp/vdl-demo-help-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string set = std::string(VDL_DEMO_SET);
  const std::string usage = "usage: " + set + " [--chip-checks | --joinable | --long-linked-stage] FOLDER\n";
  EXPECT_EQ(shell_run("cd " + dir + " && " + set + " --help >out.txt 2>err.txt"), 0);
  EXPECT_EQ(slurp(dir + "/out.txt").rfind(usage, 0), 0u) << slurp(dir + "/out.txt");
  EXPECT_EQ(slurp(dir + "/err.txt"), "");
  EXPECT_EQ(folder_names(dir), "err.txt out.txt");
  for (const char* args : {"-x", "--chip-checks", "--chip-checks -x", "set --chip-checks", "--chip-checks set more",
                           "--joinable", "--joinable -x", "set --joinable", "--joinable --chip-checks set",
                           "--long-linked-stage", "--long-linked-stage -x", "--long-linked-stage --joinable set"}) {
    EXPECT_EQ(shell_run("cd " + dir + " && " + set + " " + args + " >out.txt 2>err.txt"), 2) << args;
    EXPECT_EQ(slurp(dir + "/out.txt"), "") << args;
    EXPECT_EQ(slurp(dir + "/err.txt").rfind(usage, 0), 0u) << args << ": " << slurp(dir + "/err.txt");
    EXPECT_EQ(folder_names(dir), "err.txt out.txt") << args;
  }
  fs::remove_all(dir);
}

// A named pipe in the archive's place: the start does not wait on it, says
// what it is and that the file is missing, and ends with code 1.
TEST_F(WholeBadFiles, AnArchiveThatIsANamedPipeIsSkippedNotWaitedOn) {
  fs::remove(dir_ + "/extracted/boot-odd.bin");
  fs::create_directory(dir_ + "/roms");
  ASSERT_EQ(mkfifo((dir_ + "/roms/vandrel2.zip").c_str(), 0644), 0);
  EXPECT_EQ(run(kRun), EXIT_STARTUP);
  const std::string out = file("stdout.txt");
  EXPECT_NE(out.find("still missing boot-odd.bin -- " + dir_ +
                     "/roms/vandrel2.zip is a named pipe (FIFO), not an archive file"),
            std::string::npos)
      << out;
  EXPECT_NE(file("vdl.log").find("/roms/vandrel2.zip is a named pipe (FIFO), not an archive file -- skipped\n"),
            std::string::npos);
  EXPECT_TRUE(fs::is_fifo(dir_ + "/roms/vandrel2.zip"));
}

// The archive is there and sound, but the disk of the unpacked folder fills:
// the headline says the files could not be unpacked (not that they are
// missing), the reason names the file, the system's error and what to do,
// and the archive and the files unpacked before stay as they were.
TEST_F(WholeBadFiles, AFullDiskWhileUnpackingSaysSoAndNotThatFilesAreMissing) {
  const std::string boot = dir_ + "/extracted/boot-odd.bin";
  const std::string boot_bytes = slurp(boot);
  fs::create_directory(dir_ + "/roms");
  const zw::bytes arc = zw::archive({zw::stored("boot-odd.bin", zw::bytes(boot_bytes.begin(), boot_bytes.end()))});
  spit(dir_ + "/roms/vandrel2.zip", std::string(arc.begin(), arc.end()));
  fs::remove(boot);
  fs::rename(dir_ + "/extracted", dir_ + "/all");
  fs::create_directory(dir_ + "/extracted");
  u64 others = 0;
  for (const auto& e : fs::directory_iterator(dir_ + "/all")) others += (e.file_size() + 4095) / 4096 * 4096;
  // Room for every other file and half of the one to unpack; where this
  // machine may not mount, a file size limit makes the same write fail.
  const std::string fill = "cp all/* extracted/ && " + program(kRun);
  std::string cmd = small_fs_command("extracted", size_t(others + boot_bytes.size() / 2), fill);
  std::string reason = "(No space left on device): free space on the disk of the folder \"extracted\"";
  if (cmd.empty()) {
    shell_run("cp " + dir_ + "/all/* " + dir_ + "/extracted/");
    cmd = "trap '' XFSZ; ulimit -f 1024; " + program(kRun);
    reason = "(File too large): check the folder \"extracted\"";
  }
  EXPECT_EQ(shell_run("cd " + dir_ + " && " + cmd), EXIT_STARTUP);
  const std::string out = file("stdout.txt");
  EXPECT_NE(out.find("Vandrel 2 could not unpack its ROM files into the \"extracted\" folder.\n\ncannot write "
                     "extracted/boot-odd.bin " +
                     reason),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("needs its ROM"), std::string::npos) << out;
  EXPECT_TRUE(slurp(dir_ + "/roms/vandrel2.zip") == std::string(arc.begin(), arc.end()));
}

// A program folder where the log cannot be written: the console says so,
// with the folder and the reason, and every later message still reaches it.
TEST_F(WholeBadFiles, ALogThatCannotBeWrittenIsSaidOnTheConsole) {
  fs::create_directory(dir_ + "/ro");
  ASSERT_EQ(shell_run("cd " + dir_ + " && mv vdl extracted ro/"), 0);
  // The program and its set on a read-only mount (where this machine may
  // mount one: the folder's own read-only view over it, which a user
  // namespace allows too), else in a folder without write permission.
  std::string cmd = read_only_command("ro", "cd ro && " + program("--headless 3000000", "", "../"));
  std::string reason = "Read-only file system";
  int code;
  if (!cmd.empty()) {
    code = shell_run("cd " + dir_ + " && " + cmd);
  } else {
    // The administrator writes any folder: the program runs as a user whom
    // the permissions bind.
    shell_run("chmod a-w " + dir_ + "/ro");
    ASSERT_EQ(unprivileged_give(dir_), 1);
    std::string why;
    code = unprivileged_shell_run("cd " + dir_ + "/ro && " + program("--headless 3000000", "", "../"), &why);
    if (code == -1) GTEST_SKIP() << "no mount here, and no user whom the file permissions bind: " << why;
    reason = "Permission denied";
  }
  EXPECT_EQ(code, EXIT_OK);
  const std::string err = file("stderr.txt");
  EXPECT_NE(err.find("[VDL] The log vdl.log cannot be written in the folder " + dir_ + "/ro (" + reason +
                     "): the program's messages go to the console only."),
            std::string::npos)
      << err;
  // A message of power-on, long after the log would have opened.
  EXPECT_NE(err.find("[VDL] power-on: PC BFC00000"), std::string::npos) << err;
  // The console's last line points at no log.
  const std::string out = file("stdout.txt");
  EXPECT_NE(out.find("reached its instruction limit of 3000000 instructions"), std::string::npos) << out;
  EXPECT_EQ(out.find("vdl.log beside the program"), std::string::npos) << out;
}

// The console's last line points at the log only when the log holds the
// line on how far the game got: not when something else stands at its name,
// another copy holds it, or its lines stopped reaching it (a file size limit
// here stands in for a full disk: the writes fail alike).
TEST_F(WholeBadFiles, TheLastLineNamesTheLogOnlyWhenTheLogWasWritten) {
  const std::string limit = "The run without window reached its instruction limit of 300000000 instructions at frame ";
  const std::string named = " and ended; vdl.log beside the program tells how far the game got. A frame is about ";
  const struct {
    const char* name;
    const char* setup;  // shell steps in the program's folder before it runs
    const char* env;
    const char* told;  // what the console said of the log, null: nothing
  } cases[] = {
      {"a log of its own", "true", "", nullptr},
      {"a named pipe", "mkfifo vdl.log", "", "The log vdl.log cannot be written in the folder "},
      {"a folder", "mkdir vdl.log", "", "The log vdl.log cannot be written in the folder "},
      {"a link", "echo notes >victim.txt && ln -s victim.txt vdl.log", "",
       "The log vdl.log cannot be written in the folder "},
      {"a log that stops taking lines", "ulimit -f 1 && trap '' XFSZ", "VDL_PCLOG=1",
       "cannot be written (File too large): its lines from here on are lost"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shell_run("cd " + dir_ + " && rm -rf vdl.log vdl-previous.log victim.txt");
    EXPECT_EQ(shell_run("cd " + dir_ + " && " + c.setup + " && " + program("--headless 300000000", c.env)), EXIT_OK);
    const std::string out = file("stdout.txt");
    const size_t at = out.find(limit);
    ASSERT_NE(at, std::string::npos) << out;
    const size_t end = out.find('\n', at);
    const std::string last = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!c.told) {
      EXPECT_NE(last.find(named), std::string::npos) << last;
    } else {
      EXPECT_NE((out + file("stderr.txt")).find(c.told), std::string::npos) << out << file("stderr.txt");
      EXPECT_NE(last.find(" and ended. A frame is about "), std::string::npos) << last;
      EXPECT_EQ(out.find("vdl.log beside the program"), std::string::npos) << out;
    }
  }
  // A second copy whose log the first holds.
  put("vdl.log", "the first copy's lines\n");
  fs::remove(dir_ + "/vdl-previous.log");
  const int log = open((dir_ + "/vdl.log").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(log, 0);
  ASSERT_EQ(vdl_fd_lock(log), 1);
  EXPECT_EQ(run("--headless 300000000"), EXIT_OK);
  close(log);
  const std::string out = file("stdout.txt");
  EXPECT_NE(out.find(limit), std::string::npos) << out;
  EXPECT_EQ(out.find("vdl.log beside the program"), std::string::npos) << out;
}

// A settings line longer than a line may be is ignored whole (its tail,
// "player_side=2", does not make this copy player 2), and the settings'
// messages of the start reach the log, and not the error stream.
TEST_F(WholeBadFiles, LongSettingsLinesAreIgnoredAndEarlyMessagesReachTheLog) {
  const std::string cfg = "#" + std::string(126, 'x') + "player_side=2\ngame_volume=50\n";
  put("quest-options.cfg", cfg);
  EXPECT_EQ(run("--headless 3000000"), EXIT_OK);
  const std::string log = file("vdl.log");
  const std::string early =
      "[OPTIONS] quest-options.cfg: 1 line(s) longer than 127 characters ignored whole (the first is line 1)\n"
      "[CABINET] boot side P1 (left/red)\n";
  EXPECT_EQ(log.rfind(early, 0), 0u) << log;
  EXPECT_EQ(file("stderr.txt"), "");
  EXPECT_EQ(file("quest-options.cfg"), cfg);
}

// Backup files: a damaged one is kept aside under a name of its own, start
// after start; a read-only one is read and never replaced.
TEST_F(WholeBadFiles, DamagedBackupsAreKeptAsideAndReadOnlyOnesStay) {
  EXPECT_EQ(run(kRun, "VDL_BACKUP=good.nv"), EXIT_OK);
  const std::string good = file("good.nv");
  ASSERT_EQ(good.rfind("VDLBKUP1", 0), 0u) << file("vdl.log");

  std::string damaged = good;
  damaged[100] ^= 1;
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    put("b.nv", damaged);
    EXPECT_EQ(run(kRun, "VDL_BACKUP=b.nv"), EXIT_OK);
    const std::string aside = "b.nv.damaged-" + std::to_string(start);
    EXPECT_NE(
        file("vdl.log").find("[NV] the unusable b.nv is kept as " + aside + "; the next save writes a new b.nv\n"),
        std::string::npos)
        << file("vdl.log");
    EXPECT_EQ(file(aside), damaged);
    EXPECT_EQ(file("b.nv").rfind("VDLBKUP1", 0), 0u);
  }
  EXPECT_EQ(file("b.nv.damaged-1"), damaged);

  put("ro.nv", good);
  fs::permissions(dir_ + "/ro.nv", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(run(kRun, "VDL_BACKUP=ro.nv"), EXIT_OK);
  EXPECT_NE(file("vdl.log").find("[NV] ro.nv is read-only: it is left as it is, and the backup RAM is kept in memory "
                                 "only in this run\n"),
            std::string::npos)
      << file("vdl.log");
  EXPECT_EQ(file("ro.nv"), good);
  EXPECT_FALSE(fs::exists(dir_ + "/ro.nv.tmp"));
}

// In window mode the player, who reads no log, sees a toast that names both
// files.
TEST_F(WholeBadFiles, TheWindowShowsWhereADamagedBackupWent) {
  x_test::XServer server;
  if (!server.start()) GTEST_SKIP() << "no Xvfb: cannot start an X server";
  const std::string exe = VDL_EXE;
  ASSERT_EQ(shell_run("cp -r " + exe.substr(0, exe.rfind('/')) + "/models " + dir_ + "/models"), 0);
  put("vdl_backup.nv", "not a backup\n");
  EXPECT_EQ(run("--desktop --no-dialog --frames 20", "VDVR_FAST=1 VDL_MENU_TIMEOUT=1 ASAN_OPTIONS=detect_leaks=0"),
            EXIT_OK)
      << file("vdl.log");
  EXPECT_NE(file("vdl.log").find("[ONLINE] VDL_BACKUP.NV IS UNUSABLE: KEPT AS VDL_BACKUP.NV.DAMAGED-1\n"),
            std::string::npos)
      << file("vdl.log");
  EXPECT_EQ(file("vdl_backup.nv.damaged-1"), "not a backup\n");
}

// Two window-mode copies with the same copy number, the second started while
// the first records: the second records nothing and says so on the console,
// and the recording of the session before both, which the first copy moved
// to vdl_prev.rec, is kept, as is the first copy's own.
TEST_F(WholeBadFiles, ASecondWindowCopyKeepsTheLastSessionsRecording) {
  x_test::XServer server;
  if (!server.start()) GTEST_SKIP() << "no Xvfb: cannot start an X server";
  const std::string exe = VDL_EXE;
  ASSERT_EQ(shell_run("cp -r " + exe.substr(0, exe.rfind('/')) + "/models " + dir_ + "/models"), 0);
  const std::string before = "# VDL session: F frame inputs gunx guny off\nF 1 0000 100 100 0\nF 9 0020 100 100 0\n";
  put("vdl_last.rec", before);
  const std::string env = "VDVR_FAST=1 VDL_MENU_TIMEOUT=1 VDL_NO_STANDIN=1 ASAN_OPTIONS=detect_leaks=0";
  // Started without the time limit's wrapper, which would pass the stop
  // signal on twice (the second ends the program at once).
  const std::string cmd = "cd " + dir_ + " && exec env -u VDL_INSTANCE -u VDL_BACKUP SDL_AUDIODRIVER=dummy " + env +
                          " ./vdl --desktop --no-dialog --frames 20000 >first-stdout.txt 2>first-stderr.txt </dev/null";
  char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>(cmd.c_str()), nullptr};
  pid_t first = -1;
  ASSERT_EQ(posix_spawn(&first, "/bin/sh", nullptr, nullptr, argv, environ), 0);
  // The second copy starts once the first has begun its recording.
  bool recording = false;
  while (!recording && waitpid(first, nullptr, WNOHANG) == 0) {
    recording = file("vdl.log").find("[REC] recording the inputs to vdl_last.rec\n") != std::string::npos;
    if (!recording) usleep(20000);
  }
  ASSERT_TRUE(recording) << file("vdl.log");
  const int second = shell_run("cd " + dir_ + " && " + program("--desktop --no-dialog --frames 30", env, "second-"));
  kill(first, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == EXIT_OK) << file("vdl.log");
  EXPECT_EQ(second, EXIT_OK) << file("second-stdout.txt");
  EXPECT_NE(file("second-stdout.txt")
                .find("[REC] cannot write the input recording vdl_last.rec in the folder " + dir_ +
                      " (it is in use by another copy of the program): this session is not recorded, and that "
                      "copy's recording and the last session's stay as they are"),
            std::string::npos)
      << file("second-stdout.txt");
  EXPECT_EQ(file("vdl_prev.rec"), before);
  // The first copy's session, from its header on.
  const std::string last = file("vdl_last.rec");
  EXPECT_EQ(last.rfind("# VDL session: F frame inputs gunx guny off\nF 1 ", 0), 0u) << last;
}

// Links planted under the names the program writes lead no save into
// another file: not at the backup's old temporary name, not at the backup
// itself, not at the online settings' old temporary name in window mode.
TEST_F(WholeBadFiles, PlantedLinksLeadNoSaveIntoAnotherFile) {
  put("victim.txt", "the player's notes\n");
  fs::create_symlink("victim.txt", dir_ + "/bk.nv.tmp");
  EXPECT_EQ(run(kSaves, "VDL_BACKUP=bk.nv"), EXIT_OK);
  EXPECT_EQ(file("bk.nv").rfind("VDLBKUP1", 0), 0u) << file("vdl.log");
  EXPECT_FALSE(fs::is_symlink(dir_ + "/bk.nv"));
  EXPECT_TRUE(fs::is_symlink(dir_ + "/bk.nv.tmp"));
  EXPECT_FALSE(fs::exists(dir_ + "/bk.nv.lock"));  // gone with the copy that held it

  fs::create_symlink("victim.txt", dir_ + "/linked.nv");
  EXPECT_EQ(run(kSaves, "VDL_BACKUP=linked.nv"), EXIT_OK);
  EXPECT_NE(file("vdl.log").find("[NV] linked.nv is a link (to victim.txt), and links are not followed: it is left as "
                                 "it is, and the backup RAM is kept in memory only in this run\n"),
            std::string::npos)
      << file("vdl.log");
  EXPECT_TRUE(fs::is_symlink(dir_ + "/linked.nv"));
  EXPECT_EQ(file("victim.txt"), "the player's notes\n");

  x_test::XServer server;
  if (!server.start()) GTEST_SKIP() << "no Xvfb: cannot start an X server";
  const std::string exe = VDL_EXE;
  ASSERT_EQ(shell_run("cp -r " + exe.substr(0, exe.rfind('/')) + "/models " + dir_ + "/models"), 0);
  fs::create_symlink("victim.txt", dir_ + "/online.cfg.tmp");
  EXPECT_EQ(run("--desktop --no-dialog --frames 20", "VDVR_FAST=1 VDL_MENU_TIMEOUT=1 ASAN_OPTIONS=detect_leaks=0"),
            EXIT_OK)
      << file("vdl.log");
  EXPECT_NE(file("online.cfg").find("name=PLAYER"), std::string::npos) << file("vdl.log");
  EXPECT_FALSE(fs::is_symlink(dir_ + "/online.cfg"));
  EXPECT_TRUE(fs::is_symlink(dir_ + "/online.cfg.tmp"));
  EXPECT_EQ(file("victim.txt"), "the player's notes\n");
}

// A copy started while another holds the same backup file and log (here this
// test holds them, as a first copy would): it reads the backup, says on the
// console that both are in use (each once), saves nothing over the backup,
// and leaves the first copy's log where and as it is.
TEST_F(WholeBadFiles, ASecondCopyLeavesTheSharedBackupAndLogToTheFirst) {
  EXPECT_EQ(run(kSaves, "VDL_BACKUP=shared.nv"), EXIT_OK);
  const std::string saved = file("shared.nv");
  ASSERT_EQ(saved.rfind("VDLBKUP1", 0), 0u) << file("vdl.log");
  put("vdl.log", "the first copy's lines\n");
  fs::remove(dir_ + "/vdl-previous.log");
  file_lock_outcome lock;
  ASSERT_EQ(vdl_file_lock((dir_ + "/shared.nv").c_str(), &lock), FILE_LOCK_TAKEN);
  const int log = open((dir_ + "/vdl.log").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(log, 0);
  ASSERT_EQ(vdl_fd_lock(log), 1);

  EXPECT_EQ(run(kSaves, "VDL_BACKUP=shared.nv"), EXIT_OK);
  close(log);
  vdl_file_unlock((dir_ + "/shared.nv").c_str());
  const std::string out = file("stdout.txt");
  EXPECT_NE(out.find("[NV] shared.nv in the folder " + dir_ + " is in use by another copy of the program (process " +
                     std::to_string(getpid()) + "): this copy does not save to it"),
            std::string::npos)
      << out;
  // Its log is the console: the line is said there once.
  EXPECT_EQ(file("stderr.txt").find("[NV] shared.nv in the folder"), std::string::npos) << file("stderr.txt");
  EXPECT_NE(file("stderr.txt")
                .find("The log vdl.log in the folder " + dir_ +
                      " is in use by another copy of the program: this copy's messages go to the "
                      "console only."),
            std::string::npos)
      << file("stderr.txt");
  EXPECT_EQ(file("shared.nv"), saved);
  EXPECT_EQ(file("vdl.log"), "the first copy's lines\n");
  EXPECT_FALSE(fs::exists(dir_ + "/vdl-previous.log"));
}

// The backup on a disk that is full: each save fails and is tried again at
// the next chance, the console is told once with the folder and the
// system's reason, and nothing is left on the disk.
TEST_F(WholeBadFiles, AFullDiskUnderTheBackupIsSaidOnceAndEverySaveRetried) {
  fs::create_directory(dir_ + "/disk");
  std::string why;
  const std::string command = small_fs_command(
      "disk", 64 * 1024,
      "dd if=/dev/zero of=disk/fill bs=4096 count=64 2>/dev/null; " + program(kSaves, "VDL_BACKUP=disk/b.nv"), &why);
  if (command.empty() && !root_is_a_mount_point())
    GTEST_SKIP() << "no small file system of its own can be mounted: / is no mount point of its own, as in a "
                    "chroot, so no mount namespace can keep its mounts from the machine's ("
                 << why << ")";
  if (command.empty()) GTEST_SKIP() << "no small file system of its own can be mounted: " << why;
  EXPECT_EQ(shell_run("cd " + dir_ + " && " + command), EXIT_OK);
  const std::string out = file("stdout.txt");
  const std::string told = "[NV] the backup RAM cannot be saved to disk/b.nv in the folder " + dir_ +
                           "/disk (No space left on device): it stays in memory, and the next save tries again\n";
  ASSERT_NE(out.find(told), std::string::npos) << out;
  EXPECT_EQ(out.find(told, out.find(told) + 1), std::string::npos) << out;
  const std::string log = file("vdl.log");
  size_t tries = 0;
  for (size_t at = log.find("(No space left on device): the next save tries again\n"); at != std::string::npos;
       at = log.find("(No space left on device): the next save tries again\n", at + 1))
    ++tries;
  EXPECT_EQ(tries, 3u) << log;  // two periodic saves and the one at exit
  EXPECT_TRUE(fs::is_empty(dir_ + "/disk"));
}

// A backup file bound over itself (a mount point of its own, as a container
// binds a file in): no save can take its place, so each keeps the bank
// whole in its temporary file and says where, and the run ends. The next
// start, without the mount, loads the newest of them, says so on the console
// and in the log, and its first save puts it in the file's place; no
// temporary file is left.
TEST_F(WholeBadFiles, ASaveKeptBesideABoundBackupFileLoadsAtTheNextStart) {
  const std::string backup = "VDL_BACKUP=bk.nv";
  ASSERT_EQ(run(kRun, backup), EXIT_OK);
  const std::string first = file("bk.nv");
  ASSERT_EQ(first.size(), 65548u);
  std::string why;
  const std::string command = bound_file_command("bk.nv", program(kSaves, backup), &why);
  if (command.empty()) GTEST_SKIP() << "no mount of its own can be made: " << why;
  EXPECT_EQ(shell_run("cd " + dir_ + " && " + command), EXIT_OK);
  EXPECT_EQ(file("bk.nv"), first);
  std::vector<std::string> temps;
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.path().extension() == ".tmp") temps.push_back(e.path().filename().string());
  ASSERT_EQ(temps.size(), 1u) << file("vdl.log");
  const std::string kept_name = temps[0], kept = file(kept_name);
  EXPECT_EQ(kept.size(), 65548u);
  EXPECT_NE(kept, first);
  EXPECT_NE(file("vdl.log").find("(Device or resource busy): the next save tries again; until then the backup RAM "
                                 "is also in " +
                                 kept_name + "\n"),
            std::string::npos)
      << file("vdl.log");

  ASSERT_EQ(run(kRun, backup), EXIT_OK);
  const std::string told = "[NV] backup RAM loaded from " + kept_name +
                           ", a whole save that did not take the place of bk.nv (it is older): the next save puts it "
                           "there\n";
  EXPECT_NE(file("stdout.txt").find(told), std::string::npos) << file("stdout.txt");
  const std::string log = file("vdl.log");
  const size_t loaded = log.find(told);
  ASSERT_NE(loaded, std::string::npos) << log;
  EXPECT_NE(log.find("[NV] backup RAM saved to bk.nv\n", loaded), std::string::npos) << log;
  EXPECT_EQ(log.find("removed"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(dir_ + "/" + kept_name));
  EXPECT_EQ(file("bk.nv").size(), 65548u);
  EXPECT_NE(file("bk.nv"), first);
}

// Every capture's name a second name of the player's file (a hard link):
// the sound, the single shot and a series, the I/O trace and the text dump
// each take their name with a file of their own, the player's file keeps
// its text, and no temporary file is left beside them.
TEST_F(WholeBadFiles, CapturesNeverWriteIntoAnotherFile) {
  put("notes.txt", "the player's notes\n");
  fs::create_directory(dir_ + "/shots");
  for (const char* name : {"out.wav", "shot.ppm", "shots/f00100.ppm", "io.log", "text.bin"})
    ASSERT_EQ(link((dir_ + "/notes.txt").c_str(), (dir_ + "/" + name).c_str()), 0) << name;
  EXPECT_EQ(
      run(kRun, "VDL_WAV=out.wav VDL_SHOT=shot.ppm:100 VDL_SHOTS=shots:100 VDL_IOLOG=io.log VDL_TEXTDUMP=100:text.bin"),
      EXIT_OK)
      << file("vdl.log");
  EXPECT_EQ(file("notes.txt"), "the player's notes\n");
  EXPECT_EQ(file("out.wav").rfind("RIFF", 0), 0u);
  EXPECT_EQ(file("shot.ppm").rfind("P6\n640 480\n255\n", 0), 0u);
  EXPECT_EQ(file("shots/f00100.ppm").rfind("P6\n640 480\n255\n", 0), 0u);
  EXPECT_NE(file("io.log").find(" pc "), std::string::npos);
  EXPECT_EQ(file("text.bin").size(), 0x20000u);
  EXPECT_EQ(folder_names(dir_ + "/shots"), "f00100.ppm f00200.ppm");
  for (const auto& e : fs::directory_iterator(dir_)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

// A lock file taken from under the copy that holds it (removed, or another
// file moved to its name) while it runs: its next save takes the lock again,
// says so once in the log and saves; a second copy with the same backup file
// started after that finds the file in use and saves nothing over it. The
// first copy is ended by SIGTERM once the second is done, so that it runs
// all the while; its lock file goes with it.
TEST_F(WholeBadFiles, ALockTakenFromUnderItsHolderIsTakenAgainAndSavesGoOn) {
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "another file moved to its name" : "removed");
    for (const char* name : {"bk.nv", "vdl.log", "vdl_2.log", "a.pid"}) fs::remove(dir_ + "/" + name);
    const std::string backup = "VDL_BACKUP=bk.nv";
    int first = -1;
    std::atomic<bool> ended{false};
    // Ended by SIGTERM, long before its instruction limit.
    std::thread a([&] {
      first = shell_run("cd " + dir_ + " && { " + program("--headless 2000000000000", backup, "a-") +
                        " & echo $! >a.pid; wait $!; }");
      ended = true;
    });
    // Waits until the first copy's log tells the line; false when it ended
    // first.
    const auto told = [&](const std::string& line) {
      while (file("vdl.log").find(line) == std::string::npos) {
        if (ended) return file("vdl.log").find(line) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      return true;
    };
    const auto stop = [&] {
      while (!ended && file("a.pid").empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!ended) shell_run("kill -TERM $(cat " + dir_ + "/a.pid) 2>/dev/null");
      a.join();
    };
    const bool saved = told("[NV] backup RAM saved to bk.nv\n");
    if (moved) {
      put("other.lock", "");
      fs::rename(dir_ + "/other.lock", dir_ + "/bk.nv.lock");
    } else {
      fs::remove(dir_ + "/bk.nv.lock");
    }
    const std::string again =
        "[VDL] the lock file bk.nv.lock was removed or replaced while this copy held it\n[VDL] this copy has taken "
        "the lock bk.nv.lock again\n[NV] backup RAM saved to bk.nv\n";
    const bool taken = saved && told(again);
    const int second = taken ? shell_run("cd " + dir_ + " && " + program("--instance 2 " + kRun, backup, "b-")) : -1;
    const bool still_running = !ended;
    stop();
    ASSERT_TRUE(saved) << file("vdl.log");
    ASSERT_TRUE(taken) << file("vdl.log");
    EXPECT_EQ(second, EXIT_OK);
    EXPECT_TRUE(still_running);
    EXPECT_EQ(first, EXIT_OK);
    const std::string a_log = file("vdl.log");
    EXPECT_EQ(a_log.find(again, a_log.find(again) + 1), std::string::npos) << a_log;  // said once
    // Saves go on after it.
    EXPECT_NE(a_log.find("[NV] backup RAM saved to bk.nv\n", a_log.find(again) + again.size()), std::string::npos)
        << a_log;
    EXPECT_EQ(file("a-stdout.txt").find("[NV]"), std::string::npos) << file("a-stdout.txt");
    const std::string b_out = file("b-stdout.txt");
    EXPECT_NE(b_out.find("[NV] bk.nv in the folder " + fs::canonical(dir_).string() +
                         " is in use by another copy of the program (process "),
              std::string::npos)
        << b_out;
    EXPECT_EQ(file("vdl_2.log").find("[NV] backup RAM saved"), std::string::npos) << file("vdl_2.log");
    EXPECT_FALSE(fs::exists(dir_ + "/bk.nv.lock"));
  }
}

namespace {

// The lines of a log that tell of the backup file and its lock, in order.
std::vector<std::string> backup_lines(const std::string& log) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    if (line.rfind("[NV]", 0) == 0 || line.rfind("[VDL] the lock file", 0) == 0 ||
        line.rfind("[VDL] this copy has taken the lock", 0) == 0)
      lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// The exit save went as `line` says, or found nothing to save: the line of
// the log just before the exit's report of the sound CPU is the exit save's,
// or the stop signal's own (the bank was saved in the frame the stop came,
// and had not changed since). Whatever else an exit save says (a refusal, a
// failure) stands there instead.
bool exit_save_went(const std::string& log, const std::string& line) {
  const size_t report = log.find("\n[H8] sub-CPU: PC");
  if (report == std::string::npos) return false;
  const size_t start = log.rfind('\n', report - 1);
  const std::string before =
      log.substr(start == std::string::npos ? 0 : start + 1, report - (start == std::string::npos ? 0 : start + 1));
  return before == line || before.rfind("[VDL] SIGTERM came at frame ", 0) == 0;
}

size_t count_of(const std::string& text, const std::string& line) {
  size_t n = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

// A process's state letter as the system tells it ('T': stopped), 0 when it
// is gone.
char process_state(pid_t pid) {
  const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

}  // namespace

// A copy whose lock file was removed while a second copy held the lock, swept
// over when the second copy ends: before the first copy's next save, after
// one of its saves (between two of them), after two, just before its exit,
// or not before the first copy ends. The first copy is held still (SIGSTOP)
// at each of these moments so that none slips past; this test holds the lock
// as the second copy does, and lets go of it as a copy that ends without
// saving. Each save while it is held is refused in the log (on the console
// once) and the file stays as it was; the first save after it let go takes
// the lock again and saves, and so do the later saves and the exit save. A
// second copy that still holds the file at the first copy's exit keeps it,
// and the first copy's bank is kept whole as bk.nv.kept-1. Then a real second
// copy that saves to the file and ends, with the first copy held still all
// the while or running beside it: the file keeps the second copy's last
// save, and the first copy's bank and its exit save go to bk.nv.kept-1, said
// on the console and in the log.
TEST_F(WholeBadFiles, SavesReachTheFileAgainOnceASecondCopyEnds) {
  struct Case {
    const char* what;
    int refused;  // the first copy's saves refused before the second copy ends
    int ends;     // 0: while the first copy runs on; 1: just before its exit; 2: after it
    int real;     // 0: this test holds the lock; 1: a second copy that saves, the first held still; 2: running
  };
  const Case cases[] = {
      {"ends before the next save", 0, 0, 0},
      {"ends between two saves", 1, 0, 0},
      {"ends after two refused saves", 2, 0, 0},
      {"ends just before the exit save", 1, 1, 0},
      {"ends after the first copy", 1, 2, 0},
      {"a second copy saves, the first held still", 0, 0, 1},
      {"a second copy saves beside the first", 0, 0, 2},
  };
  const std::string backup = "VDL_BACKUP=bk.nv";
  const std::string lost = "[VDL] the lock file bk.nv.lock was removed or replaced while this copy held it";
  const std::string again = "[VDL] this copy has taken the lock bk.nv.lock again";
  const std::string saved = "[NV] backup RAM saved to bk.nv";
  const std::string folder = fs::canonical(dir_).string();
  int compared = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("bk.nv", 0) == 0 || name.rfind("vdl", 0) == 0 || name.find(".txt") != std::string::npos ||
          name == "a.pid")
        if (name != "vdl") fs::remove(e.path());
    }
    int first = -1;
    std::atomic<bool> ended{false};
    // Ended by SIGTERM, long before its instruction limit.
    std::thread a([&] {
      first = shell_run("cd " + dir_ + " && { " + program("--headless 2000000000000", backup, "a-") +
                        " & echo $! >a.pid; wait $!; }");
      ended = true;
    });
    // Waits until the first copy's log holds the line `times` times; false
    // when it ended first.
    const auto told = [&](const std::string& line, size_t times) {
      while (count_of(file("vdl.log"), line) < times) {
        if (ended) return count_of(file("vdl.log"), line) >= times;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      return true;
    };
    pid_t pid = 0;
    // Holds the first copy still, and waits until the system says it is.
    const auto hold = [&] {
      kill(pid, SIGSTOP);
      while (!ended && process_state(pid) != 'T') std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const auto stop = [&] {
      if (!ended && pid > 0) {
        kill(pid, SIGTERM);
        kill(pid, SIGCONT);
      }
      a.join();
    };
    const bool started = told(saved + "\n", 1);
    pid = pid_t(std::atol(file("bk.nv.lock").c_str()));
    if (!started || pid <= 0) {
      stop();
      FAIL() << file("vdl.log");
    }
    hold();
    const std::string before = file("bk.nv");
    fs::remove(dir_ + "/bk.nv.lock");
    const std::string held_by = c.real ? "" : " (process " + std::to_string(getpid()) + " holds bk.nv.lock";
    // A save refused while the second copy holds the file (counted by its
    // words after the holder).
    const std::string refused_head = "[NV] bk.nv is in use by another copy of the program" + held_by;
    const std::string refusal = ": it is left as it is, the backup RAM stays in memory, and the next save tries again";
    const auto is_refusal = [&](const std::string& line) {
      return line.rfind(refused_head, 0) == 0 && line.size() > refusal.size() &&
             line.compare(line.size() - refusal.size(), refusal.size(), refusal) == 0;
    };
    size_t refused = 0;
    std::string theirs;
    int second = -1;
    if (c.real == 0) {
      // This test is the second copy: it takes the lock at the name.
      file_lock_outcome lock;
      ASSERT_EQ(vdl_file_lock((dir_ + "/bk.nv").c_str(), &lock), FILE_LOCK_TAKEN);
      const auto let_go = [&] { vdl_file_unlock((dir_ + "/bk.nv").c_str()); };
      if (c.refused == 0) let_go();
      kill(pid, SIGCONT);
      if (c.refused > 0) {
        const bool waited = told(refusal, size_t(c.refused));
        hold();
        refused = count_of(file("vdl.log"), refusal);
        if (c.ends != 2) let_go();
        EXPECT_TRUE(waited) << file("vdl.log");
      }
      if (c.ends == 0) {
        kill(pid, SIGCONT);
        // Taken again, saved, and one later save.
        const auto saves_after_again = [&] {
          const std::string now = file("vdl.log");
          const size_t taken = now.find(again);
          return taken == std::string::npos ? 0 : count_of(now.substr(taken), saved + "\n");
        };
        while (!ended && saves_after_again() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_GE(saves_after_again(), 2u) << file("vdl.log");
      }
      stop();
      if (c.ends == 2) {
        // Refused until its exit, which kept its bank beside the file.
        refused = count_of(file("vdl.log"), refusal);
        let_go();
      }
    } else {
      // A second copy of the program takes the lock at its start and saves to
      // the file until its instruction limit.
      std::atomic<bool> b_ended{false};
      std::thread b([&] {
        second = shell_run("cd " + dir_ + " && " + program("--instance 2 " + kSaves, backup, "b-"));
        b_ended = true;
      });
      if (c.real == 2) {
        while (!b_ended && file("vdl_2.log").find("[NV] backup RAM loaded from bk.nv") == std::string::npos)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        kill(pid, SIGCONT);
      }
      b.join();
      theirs = file("bk.nv");
      if (c.real == 1) kill(pid, SIGCONT);
      EXPECT_TRUE(told("[NV] backup RAM saved to bk.nv.kept-1", 1)) << file("vdl.log");
      stop();
      refused = count_of(file("vdl.log"), refusal);
    }
    EXPECT_EQ(first, EXIT_OK);
    const std::string log = file("vdl.log");
    const std::vector<std::string> lines = backup_lines(log);
    size_t at = 0;
    while (at < lines.size() && lines[at] != lost) ++at;
    ASSERT_LT(at, lines.size()) << log;
    ++at;
    // Every save while the second copy held the file was refused, and
    // nothing else came between.
    size_t seen = 0;
    for (; at < lines.size() && is_refusal(lines[at]); ++at) ++seen;
    EXPECT_EQ(seen, refused) << log;
    const std::string out = file("a-stdout.txt");
    if (c.real == 0 && c.ends != 2) {
      EXPECT_EQ(count_of(log, refusal), refused) << log;  // none after it let go
      ASSERT_LT(at + 1, lines.size()) << log;
      EXPECT_EQ(lines[at], again) << log;
      size_t after = 0;
      for (++at; at < lines.size() && lines[at] == saved; ++at) ++after;
      EXPECT_EQ(at, lines.size()) << log;
      EXPECT_GE(after, c.ends == 0 ? 2u : 1u) << log;  // the save on taking it and a later one, or the exit save
      EXPECT_TRUE(exit_save_went(log, saved)) << log;
      const std::string now = file("bk.nv");
      EXPECT_EQ(now.size(), 65548u);
      EXPECT_EQ(now.rfind("VDLBKUP1", 0), 0u);
      EXPECT_NE(now, before);
      EXPECT_FALSE(fs::exists(dir_ + "/bk.nv.kept-1"));
      EXPECT_EQ(out.find("[NV]") == std::string::npos, refused == 0) << out;
    } else {
      const std::string why =
          c.real ? "is no longer locked by this copy (the lock file bk.nv.lock was removed or replaced while this "
                   "copy held it, and bk.nv changed since this copy last saw it), so another copy of the program may "
                   "have saved to it since"
                 : "is in use by another copy of the program (process " + std::to_string(getpid()) +
                       " holds bk.nv.lock, made after the lock file this copy held was removed or replaced under it)";
      const std::string kept = "[NV] bk.nv " + why +
                               ": it is left as it is, and this copy's backup RAM is kept whole as bk.nv.kept-1 in "
                               "the folder " +
                               folder + (c.real ? ", where its later saves go too" : "");
      if (c.real) {
        ASSERT_LT(at, lines.size()) << log;
        EXPECT_EQ(lines[at], lost + ", and bk.nv changed since this copy last saw it") << log;
        ++at;
      }
      ASSERT_LT(at, lines.size()) << log;
      EXPECT_EQ(lines[at], kept) << log;
      for (++at; at < lines.size(); ++at) EXPECT_EQ(lines[at], "[NV] backup RAM saved to bk.nv.kept-1") << log;
      EXPECT_NE(out.find(kept + "\n"), std::string::npos) << out;
      // Kept at the exit: refused since the second copy held it, the bank
      // had changed, and the exit save is the one that keeps it.
      if (c.real)
        EXPECT_TRUE(exit_save_went(log, "[NV] backup RAM saved to bk.nv.kept-1")) << log;
      else
        EXPECT_NE(log.find(kept + "\n[H8] sub-CPU: PC"), std::string::npos) << log;
      EXPECT_EQ(file("bk.nv"), c.real ? theirs : before);
      const std::string mine = file("bk.nv.kept-1");
      EXPECT_EQ(mine.size(), 65548u);
      EXPECT_EQ(mine.rfind("VDLBKUP1", 0), 0u);
      if (c.real) {
        EXPECT_EQ(second, EXIT_OK);
        EXPECT_NE(file("vdl_2.log").find("[NV] backup RAM saved to bk.nv\n"), std::string::npos) << file("vdl_2.log");
        EXPECT_EQ(file("b-stdout.txt").find("[NV]"), std::string::npos) << file("b-stdout.txt");
      }
    }
    EXPECT_FALSE(fs::exists(dir_ + "/bk.nv.lock"));
    ++compared;
  }
  EXPECT_EQ(compared, 7);
}

// The program, its set and its backup in a folder deeper than the longest
// path the system takes (reached a folder at a time): the run saves and
// ends in order, and its lock file goes with it.
TEST_F(WholeBadFiles, AFolderDeeperThanThePathLimitKeepsNoLockAfterTheEnd) {
  const std::string part(200, 'd');
  std::string down;
  for (int i = 0; i < 22; ++i) down += "mkdir " + part + " && cd " + part + " && ";
  const std::string there = "cd " + dir_ + " && " + down + std::string(VDL_DEMO_SET) + " . >/dev/null && cp " +
                            std::string(VDL_EXE) + " vdl && " + program(kRun, "VDL_BACKUP=bk.nv") +
                            "; echo $? >rc.txt; ls >names.txt";
  // bash: the shell of the system (dash) refuses to change into a folder
  // whose path it cannot hold whole.
  ASSERT_EQ(shell_run("bash -c '" + there + "'"), 0);
  // Read a folder at a time too: the whole path is longer than the system
  // takes.
  std::string read = "cd " + dir_;
  for (int i = 0; i < 22; ++i) read += " && cd " + part;
  ASSERT_EQ(shell_run("bash -c '" + read + " && cat rc.txt names.txt >" + dir_ + "/result.txt'"), 0);
  EXPECT_EQ(file("result.txt"), "0\nbk.nv\nextracted\nnames.txt\nrc.txt\nstderr.txt\nstdout.txt\nvdl\nvdl.log\n");
}

// Started from a folder deeper than the longest path the system takes, the
// program there with no ROM set: it stays in that folder, so the search
// looks there and in its "roms" folder, and the message names them as the
// places looked in, not as folders that could not be worked out.
TEST_F(WholeBadFiles, AStartFolderDeeperThanThePathLimitIsSearched) {
  const std::string part(200, 'd');
  std::string down;
  for (int i = 0; i < 22; ++i) down += "mkdir " + part + " && cd " + part + " && ";
  const std::string there = "cd " + dir_ + " && " + down + "cp " + std::string(VDL_EXE) + " vdl && " + program(kRun) +
                            "; cat stdout.txt vdl.log >" + dir_ + "/result.txt";
  ASSERT_EQ(shell_run("bash -c '" + there + "'"), 0);
  shell_run("rm -rf " + dir_ + "/" + part);
  const std::string result = file("result.txt");
  EXPECT_NE(result.find("no vandrel2.zip found (looked in: ., ./roms)"), std::string::npos) << result;
  EXPECT_EQ(result.find("not searched"), std::string::npos) << result;
  EXPECT_EQ(result.find("cannot be worked out"), std::string::npos) << result;
}

}  // namespace
