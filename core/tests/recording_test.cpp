// Input recording and replay: what a session writes, how a replay applies
// its lines, and how damaged replay files are handled.
#include <gtest/gtest.h>

#include "core/testing/small_fs.h"
#include "core/testing/temp_dir.h"
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/file_lock.h"
#include "core/file_notice.h"
#include "core/inputs.h"
#include "core/recording.h"

namespace fs = std::filesystem;

namespace {

class Recording : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    unsetenv("VDL_REPLAY");
    rec_reset();
    set_inputs(0, 457, 161, 0);
  }
  void TearDown() override {
    rec_reset();
    unsetenv("VDL_REPLAY");
    TempDirTest::TearDown();
  }
  static void set_inputs(u16 in, u16 x, u16 y, u8 off) {
    vdl_inputs = in;
    g_pz31_gun_x = x;
    g_pz31_gun_y = y;
    g_pz31_gun_off = off;
  }
  static void expect_inputs(u16 in, u16 x, u16 y, u8 off) {
    EXPECT_EQ(vdl_inputs, in);
    EXPECT_EQ(g_pz31_gun_x, x);
    EXPECT_EQ(g_pz31_gun_y, y);
    EXPECT_EQ(g_pz31_gun_off, off);
  }
  // Replays `text` for frames 1..last and returns the log.
  std::string replay(const std::string& text, u32 last) {
    spit("in.rec", text);
    setenv("VDL_REPLAY", "in.rec", 1);
    testing::internal::CaptureStderr();
    for (u32 f = 1; f <= last; ++f) rec_frame(f, 1);
    return testing::internal::GetCapturedStderr();
  }
};

constexpr const char* kHeader = "# VDL session: F frame inputs gunx guny off\n";

TEST_F(Recording, SessionWithoutChangesHasTheHeaderAndOneLine) {
  spit("vdl_last.rec", "older session\n");
  testing::internal::CaptureStderr();
  for (u32 f = 1; f <= 20; ++f) rec_frame(f, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[REC] recording the inputs to vdl_last.rec\n");
  EXPECT_EQ(slurp("vdl_last.rec"), std::string(kHeader) + "F 1 0000 457 161 0\n");
  EXPECT_EQ(slurp("vdl_prev.rec"), "older session\n");
}

TEST_F(Recording, EachChangeWritesOneLine) {
  rec_frame(1, 1);
  set_inputs(0x10, 457, 161, 0);
  rec_frame(2, 1);
  rec_frame(3, 1);
  set_inputs(0x10, 100, 200, 1);
  rec_frame(4, 1);
  set_inputs(0xBEEF, 100, 200, 1);
  rec_frame(9, 1);
  EXPECT_EQ(slurp("vdl_last.rec"), std::string(kHeader) +
                                       "F 1 0000 457 161 0\n"
                                       "F 2 0010 457 161 0\n"
                                       "F 4 0010 100 200 1\n"
                                       "F 9 BEEF 100 200 1\n");
}

TEST_F(Recording, NothingIsRecordedWithoutAWindow) {
  for (u32 f = 1; f <= 3; ++f) rec_frame(f, 0);
  EXPECT_FALSE(fs::exists("vdl_last.rec"));
}

TEST_F(Recording, ReplayOfARecordingAppliesItsLineAndKeepsTheValues) {
  for (u32 f = 1; f <= 5; ++f) rec_frame(f, 1);  // record a session without changes
  const std::string recorded = slurp("vdl_last.rec");
  rec_reset();
  set_inputs(0x55, 1, 2, 1);
  const std::string log = replay(recorded, 5);
  EXPECT_EQ(log, "[REC] replaying in.rec\n[REC] replay ends at frame 1\n");
  expect_inputs(0, 457, 161, 0);
  EXPECT_FALSE(fs::exists("vdl_prev.rec"));  // no new recording was started
}

TEST_F(Recording, HeaderOnlyFileEndsTheReplayAtTheFirstFrame) {
  set_inputs(0x55, 1, 2, 1);
  EXPECT_EQ(replay(kHeader, 3), "[REC] replaying in.rec\n[REC] replay ends at frame 1\n");
  expect_inputs(0x55, 1, 2, 1);
  EXPECT_FALSE(rec_replaying());
}

TEST_F(Recording, LinesWaitForTheirFrame) {
  spit("in.rec", std::string(kHeader) + "F 3 0010 10 20 0\nF 3 0011 11 21 0\nF 5 0020 30 40 7\n");
  setenv("VDL_REPLAY", "in.rec", 1);
  testing::internal::CaptureStderr();
  rec_frame(1, 0);
  expect_inputs(0, 457, 161, 0);
  rec_frame(2, 0);
  expect_inputs(0, 457, 161, 0);
  rec_frame(3, 0);  // both lines of frame 3, in order
  expect_inputs(0x11, 11, 21, 0);
  rec_frame(4, 0);
  expect_inputs(0x11, 11, 21, 0);
  rec_frame(5, 0);  // a non-zero off field sets the flag to 1
  expect_inputs(0x20, 30, 40, 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[REC] replay ends at frame 5\n"), std::string::npos);
}

TEST_F(Recording, DamagedLinesAreSkipped) {
  // 127 characters, then a frame line's text in the same line: read in
  // 128-byte pieces, its tail would pass for a line of its own.
  const std::string long_line = "# " + std::string(125, 'x') + "F 1 FFFF 9 9 1\n";
  const std::string text = "F 1 0002 5 6 0\r\n" +  // carriage return tolerated
                           long_line +
                           "F 1 zz 1 2 0\n"    // no hexadecimal word
                           "F 1 0001 2 3\n"    // four fields
                           "G 1 0001 2 3 0\n"  // not a frame line
                           "\n"
                           "F 99999999999 0004 7 8 0\n";  // saturates: never due
  set_inputs(0, 0, 0, 0);
  replay(text, 3);
  expect_inputs(0x2, 5, 6, 0);
  EXPECT_TRUE(rec_replaying());
}

TEST_F(Recording, MissingReplayFileIsLoggedAndNothingIsRecorded) {
  setenv("VDL_REPLAY", "no-such.rec", 1);
  testing::internal::CaptureStderr();
  rec_frame(1, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[REC] cannot read no-such.rec\n");
  EXPECT_FALSE(fs::exists("vdl_last.rec"));
}

// A replay named at the first frame that is no regular file is never opened
// (a named pipe would hold the frame for ever): the log says what it is, and
// no recording is made instead.
TEST_F(Recording, ReplayOfWhatIsNoFileIsRefusedAndNothingIsRecorded) {
  ASSERT_EQ(mkfifo("pipe.rec", 0644), 0);
  fs::create_directory("folder.rec");
  const struct {
    const char* path;
    const char* log;
  } cases[] = {
      {"pipe.rec", "[REC] pipe.rec is a named pipe (FIFO), not a regular file: nothing is replayed\n"},
      {"folder.rec", "[REC] folder.rec is a folder, not a regular file: nothing is replayed\n"},
  };
  for (const auto& c : cases) {
    rec_reset();
    setenv("VDL_REPLAY", c.path, 1);
    testing::internal::CaptureStderr();
    rec_frame(1, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.log);
    EXPECT_FALSE(rec_replaying());
    EXPECT_FALSE(fs::exists("vdl_last.rec"));
  }
  EXPECT_TRUE(fs::is_fifo("pipe.rec"));
}

TEST(RecordingLine, ParsesTheFiveFields) {
  struct Case {
    const char* line;
    int ok;
    rec_line want;
  } cases[] = {
      {"F 12 00FF 457 161 0\n", 1, {12, 0xFF, 457, 161, 0}},
      {"F7 0x10 1 2 3", 1, {7, 0x10, 1, 2, 1}},
      {"F 1 12345 70000 2 0", 1, {1, 0x2345, 4464, 2, 0}},  // 16-bit fields keep their low bits
      {"F 1 1 2 3", 0, {}},
      {"f 1 1 2 3 4", 0, {}},
      {"", 0, {}},
  };
  for (const Case& c : cases) {
    rec_line r{};
    EXPECT_EQ(rec_parse_line(c.line, &r), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(r.frame, c.want.frame) << c.line;
    EXPECT_EQ(r.inputs, c.want.inputs) << c.line;
    EXPECT_EQ(r.gun_x, c.want.gun_x) << c.line;
    EXPECT_EQ(r.gun_y, c.want.gun_y) << c.line;
    EXPECT_EQ(r.off, c.want.off) << c.line;
  }
}

// What the start takes for a recording to replay: a regular file whose first
// line is the recorder's header or a frame line; the reason otherwise.
TEST_F(Recording, CheckTakesOnlyFilesThatBeginAsARecording) {
  struct Case {
    const char* name;
    std::string text;  // empty name: not written
    bool ok;
    const char* why;
  } cases[] = {
      {"header.rec", std::string(kHeader) + "F 1 0000 457 161 0\n", true, ""},
      {"header-only.rec", kHeader, true, ""},
      {"frame.rec", "F 3 0010 10 20 0\n", true, ""},
      {"comment.rec", "# my notes\nF 3 0010 10 20 0\n", false, "it is not an input recording"},
      {"short-frame.rec", "F 3 0010 10 20\n", false, "it is not an input recording"},
      {"binary.rec",
       std::string("\x7F"
                   "ELF\x02\x01\x00",
                   7),
       false, "it is not an input recording"},
      {"empty.rec", "", false, "it is empty, not a recording"},
      {"crlf.rec", "# VDL session: F frame inputs gunx guny off\r\nF 1 0000 457 161 0\r\n", true, ""},
      // Blanks an editor left at the header's end change nothing it says.
      {"header-blanks.rec", "# VDL session: F frame inputs gunx guny off  \nF 1 0000 457 161 0\n", true, ""},
      {"header-tab.rec", "# VDL session: F frame inputs gunx guny off\t\r\nF 1 0000 457 161 0\r\n", true, ""},
      {"blank-lines.rec", std::string(kHeader) + "\n  \n", true, ""},
      {"late-frame.rec", std::string(kHeader) + "G 1\n\nF 9 0010 1 2 0\n", true, ""},
      // Another version's header: its fields would be misread.
      {"v2.rec", "# VDL session v2: F frame gunx guny inputs off\nF 1 457 161 0000 0\n", false,
       "it is a recording of another version: its header is \"# VDL session v2: F frame gunx guny inputs off\", "
       "where this version reads \"# VDL session: F frame inputs gunx guny off\""},
      {"header-extra.rec", "# VDL session: F frame inputs gunx guny off hold\n", false,
       "it is a recording of another version"},
      // A header and only lines that are no frame line: nothing to replay.
      {"no-frame.rec", std::string(kHeader) + "X 1 0000 457 161 0\n\nF 2 0000\n", false,
       "it holds no frame line: none of its 2 line(s) after the header is a frame line \"F frame inputs gunx guny "
       "off\" (line 2 is \"X 1 0000 457 161 0\")"},
  };
  for (const Case& c : cases) {
    spit(c.name, c.text);
    char why[256] = "";
    EXPECT_EQ(rec_check_file(c.name, why, sizeof why), c.ok ? 1 : 0) << c.name;
    EXPECT_EQ(std::string(why).rfind(c.why, 0), 0u) << c.name << ": " << why;
    EXPECT_EQ(slurp(c.name), c.text) << c.name;
  }
  fs::create_directory("folder.rec");
  ASSERT_EQ(mkfifo("pipe.rec", 0644), 0);  // never opened: opening it would wait for a writer
  char why[256] = "";
  EXPECT_EQ(rec_check_file("folder.rec", why, sizeof why), 0);
  EXPECT_STREQ(why, "it is a folder, not a recording");
  EXPECT_EQ(rec_check_file("pipe.rec", why, sizeof why), 0);
  EXPECT_STREQ(why, "it is a named pipe (FIFO), not a regular file");
  EXPECT_TRUE(fs::is_fifo("pipe.rec"));
  EXPECT_EQ(rec_check_file("gone.rec", why, sizeof why), 0);
  EXPECT_STREQ(why, "No such file or directory");
}

// The instance suffix is worked out once per process, so this runs in a
// fresh copy of the test program.
TEST(RecordingInstance, NamesCarryTheInstanceSuffix) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        char tmpl[] = "/tmp/vdl_rec_XXXXXX";
        if (!mkdtemp(tmpl) || chdir(tmpl) != 0) std::exit(1);
        setenv("VDL_INSTANCE", "3", 1);
        unsetenv("VDL_REPLAY");
        rec_frame(1, 1);
        const bool ok = fs::exists("vdl_3_last.rec");
        rec_reset();
        fs::remove_all(tmpl);
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "\\[REC\\] recording the inputs to vdl_3_last.rec");
}

// A recording goes only into a regular file of its own: a link planted under
// the name does not lead the inputs into the file it names, and a named pipe
// does not hold the session. What stops it is said on the console once and
// in the log, with the folder; the session goes on unrecorded.
TEST_F(Recording, RecordingIsNeverWrittenThroughALinkOrIntoAPipe) {
  spit("victim.txt", "the player's notes");
  fs::create_directory("a");
  fs::create_directory("b");
  fs::create_symlink("../victim.txt", "a/last.rec");
  ASSERT_EQ(mkfifo("b/last.rec", 0644), 0);
  const struct {
    const char* folder;
    const char* kind;
  } cases[] = {{"a", "a link, and links are not followed"}, {"b", "a named pipe (FIFO), not a regular file"}};
  vdl_file_notice_reset();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    rec_reset();
    const std::string last = std::string(c.folder) + "/last.rec";
    // Where the old recording cannot move aside, what stands there stays.
    fs::create_directory(std::string(c.folder) + "/prev.rec");
    spit(std::string(c.folder) + "/prev.rec/keep", "k");
    const std::string told = "[REC] cannot write the input recording " + last + " in the folder " +
                             fs::canonical(c.folder).string() + " (it is " + c.kind +
                             "): this session is not recorded\n";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(rec_start_recording(last.c_str(), (std::string(c.folder) + "/prev.rec").c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), told);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), told);
  }
  EXPECT_TRUE(fs::is_symlink("a/last.rec"));
  EXPECT_TRUE(fs::is_fifo("b/last.rec"));
  EXPECT_EQ(slurp("victim.txt"), "the player's notes");
}

// A second copy with the same copy number, started while the first records
// (here this test holds the recording's lock as the first copy does):
// neither the first copy's recording nor the one of the session before it
// moves, and the console says why nothing is recorded. The copy that
// records holds that lock itself.
TEST_F(Recording, ARecordingInUseByAnotherCopyKeepsBothRecordings) {
  const std::string first = std::string(kHeader) + "F 1 0000 457 161 0\n";
  spit("vdl_last.rec", first);
  spit("vdl_prev.rec", "the session before\n");
  const int held = open("vdl_last.rec", O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  vdl_file_notice_reset();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(rec_start_recording("vdl_last.rec", "vdl_prev.rec"), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[REC] cannot write the input recording vdl_last.rec in the folder " + fs::current_path().string() +
                " (it is in use by another copy of the program): this session is not recorded, and that copy's "
                "recording and the last session's stay as they are (a further copy started with --instance N "
                "records under names of its own)\n");
  EXPECT_EQ(slurp("vdl_last.rec"), first);
  EXPECT_EQ(slurp("vdl_prev.rec"), "the session before\n");
  close(held);

  rec_reset();
  testing::internal::CaptureStderr();
  EXPECT_EQ(rec_start_recording("vdl_last.rec", "vdl_prev.rec"), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(slurp("vdl_prev.rec"), first);
  EXPECT_EQ(vdl_file_in_use("vdl_last.rec"), 1);
  rec_reset();
  EXPECT_EQ(vdl_file_in_use("vdl_last.rec"), 0);
}

// The last session's recording is never emptied for the next: where it
// cannot move to the previous name (a folder with files stands there), it
// stays whole and this session is not recorded, said once on the console
// and in the log.
TEST_F(Recording, AnObstacleAtThePreviousNameNeverCostsTheLastRecording) {
  const std::string last_session = std::string(kHeader) + "F 1 0010 10 20 0\n";
  vdl_file_notice_reset();
  rec_reset();
  fs::create_directory("a");
  spit("a/last.rec", last_session);
  fs::create_directory("a/prev.rec");
  spit("a/prev.rec/keep", "k");
  const std::string told = "[REC] cannot write the input recording a/last.rec in the folder " +
                           fs::canonical("a").string() +
                           " (the last session's recording in it cannot be moved to a/prev.rec: a/prev.rec is a "
                           "folder): this session is not recorded, and the last session's stays as it is\n";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(rec_start_recording("a/last.rec", "a/prev.rec"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), told);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), told);
  EXPECT_EQ(slurp("a/last.rec"), last_session);
  EXPECT_EQ(slurp("a/prev.rec/keep"), "k");
  // A previous recording of a regular file is replaced, as always.
  rec_reset();
  fs::create_directory("c");
  spit("c/last.rec", last_session);
  spit("c/prev.rec", "older");
  testing::internal::CaptureStderr();
  EXPECT_EQ(rec_start_recording("c/last.rec", "c/prev.rec"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[REC] recording the inputs to c/last.rec\n");
  EXPECT_EQ(slurp("c/prev.rec"), last_session);
  rec_reset();
  EXPECT_EQ(slurp("c/last.rec"), kHeader);
}

// A disk that fills while a session is recorded: the recording ends there,
// said on the console once and in the log with the folder and the reason,
// and the lines written before stay. Where this machine may mount a small
// file system (in a process of its own).
TEST_F(Recording, ARecordingOnAFullDiskEndsAndSaysSo) {
  fs::create_directory("disk");
  const std::string disk = dir_.string() + "/disk";
  // A fresh process, where the console and the log can be captured again.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!small_fs_mount(disk, 16 * 1024)) {
          std::fprintf(stderr, "no mount here\n");
          std::exit(0);
        }
        fs::current_path(disk);
        vdl_file_notice_reset();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        rec_frame(1, 1);
        std::string fill(1024, 'x');
        for (int i = 0; i < 64; ++i) spit("fill" + std::to_string(i), fill);
        for (u32 f = 2; f <= 400; ++f) {
          set_inputs(u16(f), 457, 161, 0);
          rec_frame(f, 1);
        }
        const std::string log = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string kept = slurp("vdl_last.rec");
        std::fprintf(stderr, "console %s log %s kept %d\n", out.c_str(), log.c_str(),
                     kept.rfind("# VDL session", 0) == 0 ? 1 : 0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "no mount here|console \\[REC\\] cannot write the input recording vdl_last.rec in the folder "
      ".*/disk \\(No space left on device\\): the recording ends before frame [0-9]+\n log \\[REC\\] recording the "
      "inputs to vdl_last.rec\n\\[REC\\] cannot write the input recording vdl_last.rec in the folder .*/disk "
      "\\(No space left on device\\): the recording ends before frame [0-9]+\n kept 1");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
