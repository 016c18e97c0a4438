// Screenshots: the PPM format, and which frames each setting writes where.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/testing/small_fs.h"
#include "core/testing/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_notice.h"
#include "core/screenshots.h"
#include "video/built_frame.h"

namespace fs = std::filesystem;

namespace {

class Screenshots : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directory("a");
    fs::create_directory("b");
    for (const char* n : {"VDL_SHOT", "VDL_SHOTS", "VDL_SHOTLIST"}) unsetenv(n);
    shots_reset();
  }
  void TearDown() override {
    for (const char* n : {"VDL_SHOT", "VDL_SHOTS", "VDL_SHOTLIST"}) unsetenv(n);
    shots_reset();
    TempDirTest::TearDown();
  }
  // Runs frames first..last and returns the log.
  static std::string run(u32 first, u32 last) {
    testing::internal::CaptureStderr();
    for (u32 f = first; f <= last; ++f) shots_frame(f);
    return testing::internal::GetCapturedStderr();
  }
  static std::set<std::string> files(const char* folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
  }
};

TEST_F(Screenshots, PpmHoldsTheHeaderAndRgbBytesTopRowFirst) {
  std::vector<u32> pic(PIC_W * PIC_H, 0);
  pic[0] = 0x00112233;
  pic[PIC_W * PIC_H - 1] = 0xFFA0B0C0;  // the top byte is not a channel
  char why[200];
  ASSERT_EQ(ppm_write("p.ppm", pic.data(), why, sizeof why), 1);
  const std::string s = slurp("p.ppm");
  const std::string header = "P6\n640 480\n255\n";
  ASSERT_EQ(s.size(), header.size() + 640 * 480 * 3);
  EXPECT_EQ(s.substr(0, header.size()), header);
  EXPECT_EQ(s.substr(header.size(), 4), std::string("\x11\x22\x33\x00", 4));
  EXPECT_EQ(s.substr(s.size() - 3), "\xA0\xB0\xC0");
  EXPECT_EQ(ppm_write("no-such-folder/p.ppm", pic.data(), why, sizeof why), 0);
  EXPECT_STREQ(why, "No such file or directory");
}

// A junk frame number is ignored with a log line that says so, and a shot
// that cannot be written is said at the start and again at its frame, with
// the system's reason.
TEST_F(Screenshots, JunkFramesAndUnwritablePathsAreSaid) {
  setenv("VDL_SHOT", "a/s.ppm:3x", 1);
  std::string log = run(1, 5);
  EXPECT_EQ(log, "[VDL] VDL_SHOT \"a/s.ppm:3x\": \"3x\" is no frame number; no shot is taken\n");
  EXPECT_TRUE(files("a").empty());

  shots_reset();
  setenv("VDL_SHOT", "gone/s.ppm:0x3", 1);
  log = run(1, 5);
  EXPECT_EQ(log,
            "[VDL] VDL_SHOT \"gone/s.ppm:0x3\": the shot cannot be written (gone: No such file or directory)\n"
            "[VDL] frame 3: cannot write the shot gone/s.ppm in the folder gone (No such file or directory)\n");

  shots_reset();
  unsetenv("VDL_SHOT");
  setenv("VDL_SHOTS", "gone:4", 1);
  log = run(1, 4);
  EXPECT_EQ(log,
            "[VDL] VDL_SHOTS \"gone:4\": the shots cannot be written (gone: No such file or directory)\n"
            "[VDL] frame 4: cannot write the shot gone/f00004.ppm in the folder gone (No such file or directory)\n");

  shots_reset();
  setenv("VDL_SHOTS", "a:4x", 1);
  EXPECT_EQ(run(1, 4), "[VDL] VDL_SHOTS \"a:4x\" needs FOLDER:PERIOD with a period above 0; no periodic shots\n");
  EXPECT_TRUE(files("a").empty());
}

// What stands at a shot's name and is no regular file is never written: a
// named pipe does not hold the frame, a link does not lead the picture into
// the file it names. Each is said on the console once and in the log every
// time.
TEST_F(Screenshots, ShotsGoOnlyIntoRegularFilesAndFailuresReachTheConsole) {
  ASSERT_EQ(mkfifo("shot.ppm", 0644), 0);
  spit("notes.txt", "the player's notes");
  fs::create_symlink("notes.txt", "link.ppm");
  const std::string folder = fs::canonical(".").string();
  vdl_file_notice_reset();
  const struct {
    const char* shot;
    const char* what;
  } cases[] = {{"shot.ppm:2", "shot.ppm in the folder %s (it is a named pipe (FIFO), not a regular file)"},
               {"link.ppm:2", "link.ppm in the folder %s (it is a link (to notes.txt), and links are not followed)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shot);
    shots_reset();
    setenv("VDL_SHOT", c.shot, 1);
    char line[1400];
    std::snprintf(line, sizeof line, c.what, folder.c_str());
    const std::string expected = std::string("[VDL] frame 2: cannot write the shot ") + line + "\n";
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(1, 3), expected);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    // Told again at a later try: in the log only.
    shots_reset();
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(2, 2), expected);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
  EXPECT_TRUE(fs::is_fifo("shot.ppm"));
  EXPECT_TRUE(fs::is_symlink("link.ppm"));
  EXPECT_EQ(slurp("notes.txt"), "the player's notes");
}

// A shot's name that is a second name of the user's file (a hard link), for
// the single shot and a series: the shot takes the name, and the user's file
// keeps its text.
TEST_F(Screenshots, AShotNeverWritesIntoAnotherFile) {
  spit("notes.txt", "the player's notes");
  ASSERT_EQ(link("notes.txt", "hard.ppm"), 0);
  ASSERT_EQ(link("notes.txt", "a/f00002.ppm"), 0);
  const std::string header = "P6\n640 480\n255\n";
  for (const auto& [name, value] : {std::pair{"VDL_SHOT", "hard.ppm:2"}, std::pair{"VDL_SHOTS", "a:2"}}) {
    SCOPED_TRACE(name);
    shots_reset();
    for (const char* n : {"VDL_SHOT", "VDL_SHOTS"}) unsetenv(n);
    setenv(name, value, 1);
    run(2, 2);
    EXPECT_EQ(slurp("notes.txt"), "the player's notes");
  }
  for (const char* shot : {"hard.ppm", "a/f00002.ppm"}) {
    const std::string s = slurp(shot);
    EXPECT_EQ(s.size(), header.size() + 640 * 480 * 3) << shot;
    EXPECT_EQ(s.substr(0, header.size()), header) << shot;
  }
}

TEST_F(Screenshots, ListWritesItsFramesAndRangesIntoItsFolder) {
  setenv("VDL_SHOTLIST", "a:5,10-12", 1);
  run(1, 20);
  EXPECT_EQ(files("a"), (std::set<std::string>{"f00005.ppm", "f00010.ppm", "f00011.ppm", "f00012.ppm"}));
  EXPECT_TRUE(files("b").empty());
}

TEST_F(Screenshots, ListUsesThePeriodicFolderWhenThatIsSet) {
  setenv("VDL_SHOTS", "b:7", 1);
  setenv("VDL_SHOTLIST", "a:3", 1);
  run(1, 8);
  EXPECT_EQ(files("b"), (std::set<std::string>{"f00003.ppm", "f00007.ppm"}));
  EXPECT_TRUE(files("a").empty());
}

TEST_F(Screenshots, HugeRangeCostsNothingUntilItsFrames) {
  setenv("VDL_SHOTLIST", "a:0-4000000000", 1);
  run(1, 2);
  run(4000000000u, 4000000001u);
  EXPECT_EQ(files("a"), (std::set<std::string>{"f00001.ppm", "f00002.ppm", "f4000000000.ppm"}));
}

TEST_F(Screenshots, BadListEntriesAreReportedAndSkipped) {
  setenv("VDL_SHOTLIST", "a:2,x,9-4,3-,4", 1);
  const std::string log = run(1, 10);
  EXPECT_EQ(files("a"), (std::set<std::string>{"f00002.ppm", "f00004.ppm"}));
  for (const char* bad : {"\"x\"", "\"9-4\"", "\"3-\""}) EXPECT_NE(log.find(bad), std::string::npos) << bad << log;
}

TEST_F(Screenshots, RangeOfOneFrameAndLongBadEntries) {
  // A range whose ends are equal is that one frame. A bad entry is named
  // with at most 64 of its characters.
  const std::string bad(70, 'q');
  setenv("VDL_SHOTLIST", ("a:7-7," + bad + ",9").c_str(), 1);
  const std::string log = run(1, 10);
  EXPECT_EQ(files("a"), (std::set<std::string>{"f00007.ppm", "f00009.ppm"}));
  EXPECT_EQ(log, "[VDL] VDL_SHOTLIST: \"" + bad.substr(0, 64) + "\" is no frame or range; skipped\n");
}

TEST_F(Screenshots, PeriodOfOneTakesEveryFrame) {
  setenv("VDL_SHOTS", "b:1", 1);
  EXPECT_EQ(run(4, 6), "");
  EXPECT_EQ(files("b"), (std::set<std::string>{"f00004.ppm", "f00005.ppm", "f00006.ppm"}));
}

TEST_F(Screenshots, PathAndFolderEndAtTheirLastColon) {
  fs::create_directory("c:d");
  setenv("VDL_SHOT", "a/x:y.ppm:3", 1);
  setenv("VDL_SHOTS", "c:d:4", 1);
  EXPECT_EQ(run(1, 5), "[VDL] frame 3 -> a/x:y.ppm\n");
  EXPECT_EQ(files("a"), (std::set<std::string>{"x:y.ppm"}));
  EXPECT_EQ(files("c:d"), (std::set<std::string>{"f00004.ppm"}));
}

// The list's folder ends at the first ":"; a periodic setting that names a
// folder takes the list's frames there even when its period is refused.
TEST_F(Screenshots, ListFolderEndsAtTheFirstColonAndYieldsToAPeriodicFolder) {
  setenv("VDL_SHOTLIST", "a:5:6,7", 1);
  const std::string log = run(1, 8);
  EXPECT_EQ(files("a"), (std::set<std::string>{"f00007.ppm"}));
  EXPECT_EQ(log, "[VDL] VDL_SHOTLIST: \"5:6\" is no frame or range; skipped\n");
  shots_reset();
  fs::remove("a/f00007.ppm");
  setenv("VDL_SHOTS", "b:0", 1);
  setenv("VDL_SHOTLIST", "a:3", 1);
  run(1, 4);
  EXPECT_TRUE(files("a").empty());
  EXPECT_EQ(files("b"), (std::set<std::string>{"f00003.ppm"}));
}

TEST_F(Screenshots, SingleShotWithoutAPathIsRefused) {
  setenv("VDL_SHOT", ":2", 1);
  EXPECT_EQ(run(1, 3), "[VDL] VDL_SHOT \":2\" needs PATH:FRAME; no shot is taken\n");
}

TEST_F(Screenshots, SingleShotAtItsFrameWithAutomaticBase) {
  setenv("VDL_SHOT", "a/one.ppm:0x10", 1);
  EXPECT_EQ(run(1, 20), "[VDL] frame 16 -> a/one.ppm\n");
  EXPECT_EQ(files("a"), (std::set<std::string>{"one.ppm"}));
}

TEST_F(Screenshots, MalformedSettingsAreLoggedAndTakeNoShots) {
  setenv("VDL_SHOT", "nocolon", 1);
  setenv("VDL_SHOTS", "b:0", 1);  // a period of 0 would divide by zero
  setenv("VDL_SHOTLIST", "nocolon", 1);
  const std::string log = run(1, 5);
  EXPECT_NE(log.find("[VDL] VDL_SHOT \"nocolon\" needs PATH:FRAME"), std::string::npos) << log;
  EXPECT_NE(log.find("[VDL] VDL_SHOTS \"b:0\" needs FOLDER:PERIOD"), std::string::npos) << log;
  EXPECT_NE(log.find("[VDL] VDL_SHOTLIST \"nocolon\" needs FOLDER:LIST"), std::string::npos) << log;
  EXPECT_TRUE(files("b").empty());
}

// Periodic shots into a folder on a full disk: every shot fails with the
// system's reason in the log, the console is told once for the series, and
// no shot is left half written. Where this machine may mount a small file
// system (in a process of its own).
TEST_F(Screenshots, ShotsOnAFullDiskAreSaidOnceForTheSeries) {
  fs::create_directory("disk");
  const std::string disk = dir_.string() + "/disk";
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!small_fs_mount(disk, 64 * 1024)) {
          std::fprintf(stderr, "no mount here\n");
          std::exit(0);
        }
        vdl_file_notice_reset();
        setenv("VDL_SHOTS", "disk:2", 1);
        testing::internal::CaptureStdout();
        const std::string log = run(1, 6);
        const std::string out = testing::internal::GetCapturedStdout();
        size_t failed = 0;
        for (size_t at = log.find("(No space left on device)\n"); at != std::string::npos;
             at = log.find("(No space left on device)\n", at + 1))
          ++failed;
        std::fprintf(stderr, "failed %zu console %s left %zu\n", failed, out.c_str(), files("disk").size());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "no mount here|failed 3 console \\[VDL\\] frame 2: cannot write the shot disk/f00002.ppm in the folder "
      ".*/disk \\(No space left on device\\)\n left 0");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
