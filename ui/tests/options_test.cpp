// The options file: every rule of loading (bad lines ignored one by one,
// ranges, later lines win), whole-record saving that never loses the old file,
// and the cover detector's hysteresis.
#include "ui/options.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "core/file_lock.h"
#include "core/file_notice.h"
#include "core/file_replace.h"
#include "core/testing/gone_process.h"
#include "core/testing/temp_dir.h"
#include "core/testing/unprivileged.h"

namespace fs = std::filesystem;

namespace {

qoptions defaults() {
  qoptions o;
  qoptions_load(nullptr, &o);
  return o;
}

bool same(const qoptions& a, const qoptions& b) {
  return a.laser_enabled == b.laser_enabled && a.physical_crouch == b.physical_crouch &&
         a.left_handed == b.left_handed && a.gun_pitch == b.gun_pitch && a.world_scale == b.world_scale &&
         a.view_distance == b.view_distance && a.tracer_enabled == b.tracer_enabled &&
         a.gun_offset_y_mm == b.gun_offset_y_mm && a.gun_offset_z_mm == b.gun_offset_z_mm &&
         a.player_side == b.player_side && a.texture_filtering == b.texture_filtering && a.resolution == b.resolution &&
         a.game_volume == b.game_volume && a.skip_startup == b.skip_startup;
}

class OptionsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    std::string templ = (fs::path(::testing::TempDir()) / "vdl-options-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  void write(const std::string& text) {
    std::ofstream f("quest-options.cfg", std::ios::binary);
    f << text;
  }
  static std::string read() {
    std::ifstream f("quest-options.cfg", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  qoptions load(const std::string& text) {
    write(text);
    qoptions o;
    std::memset(&o, 0xA5, sizeof o);
    testing::internal::CaptureStderr();
    qoptions_load("quest-options.cfg", &o);
    log_ = testing::internal::GetCapturedStderr();
    return o;
  }
  fs::path old_cwd_, dir_;
  std::string log_;
};

// A save cut short by a process gone since left its temporary file: it goes
// at the next load, with its line; a running copy's (its lock held) stays.
TEST_F(OptionsFile, TemporaryFilesOfSavesCutShortGoAtTheNextLoad) {
  const pid_t gone = gone_process();
  ASSERT_GT(gone, 0);
  const std::string dead = "quest-options.cfg." + std::to_string(gone) + "-2.tmp";
  const std::string live = "quest-options.cfg." + std::to_string(getpid()) + "-2.tmp";
  for (const std::string& n : {dead, live}) std::ofstream(n) << "player_side=2\n";
  const int writing = open(live.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writing, 0);
  ASSERT_EQ(vdl_temp_lock(writing, 1), 1);
  const qoptions o = load("player_side=1\n");
  close(writing);
  EXPECT_EQ(o.player_side, 1);
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_EQ(log_, "[OPTIONS] removed " + dead + " (14 bytes), left by a save that was cut short (process " +
                      std::to_string(gone) + " that wrote it holds its lock no more)\n");
}

TEST_F(OptionsFile, DefaultsWithoutFileOrKeys) {
  const qoptions d = defaults();
  EXPECT_EQ(d.laser_enabled, 1);
  EXPECT_EQ(d.physical_crouch, 0);
  EXPECT_EQ(d.left_handed, 0);
  EXPECT_EQ(d.gun_pitch, 0);
  EXPECT_EQ(d.world_scale, 100);
  EXPECT_EQ(d.view_distance, 0);
  EXPECT_EQ(d.tracer_enabled, 0);
  EXPECT_EQ(d.player_side, 1);
  EXPECT_EQ(d.texture_filtering, 1);
  EXPECT_EQ(d.resolution, 0);
  EXPECT_EQ(d.game_volume, 100);
  EXPECT_EQ(d.skip_startup, 0);

  qoptions o;
  std::memset(&o, 0xA5, sizeof o);
  qoptions_load("no-such-file.cfg", &o);
  EXPECT_TRUE(same(o, d));
  EXPECT_TRUE(same(load(""), d));
  EXPECT_EQ(log_, "");
  // Lines that are no setting leave the defaults; each is named in the log
  // (blank lines are nothing to say).
  EXPECT_TRUE(same(load("# comment\nfoo=1\n\n   \nWORLD_SCALE=50\n"), d));
  EXPECT_EQ(log_,
            "[OPTIONS] quest-options.cfg line 1: \"# comment\" is no setting (key=value): ignored\n"
            "[OPTIONS] quest-options.cfg line 2: unknown key \"foo\" ignored\n"
            "[OPTIONS] quest-options.cfg line 5: unknown key \"WORLD_SCALE\" ignored\n");
}

// One line on top of the defaults: which field it sets, or that it is ignored.
struct LineCase {
  const char* text;
  int world_scale, gun_pitch, player_side, laser;
};

TEST_F(OptionsFile, EachLineJudgedOnItsOwn) {
  const LineCase cases[] = {
      {"world_scale=24\n", 100, 0, 1, 1},
      {"world_scale=401\n", 100, 0, 1, 1},
      {"world_scale=25\n", 25, 0, 1, 1},
      {"world_scale=400\n", 400, 0, 1, 1},
      {"world_scale=400", 400, 0, 1, 1},
      {"world_scale=\t+150 \r\n", 150, 0, 1, 1},
      {"gun_pitch= -60\n", 100, -60, 1, 1},
      {"gun_pitch=-60x\n", 100, 0, 1, 1},
      {"gun_pitch=\n", 100, 0, 1, 1},
      {" gun_pitch=5\n", 100, 0, 1, 1},
      {"gun_pitch =5\n", 100, 0, 1, 1},
      {"gun_pitch=- 5\n", 100, 0, 1, 1},
      {"gun_pitch=0x10\n", 100, 0, 1, 1},
      {"gun_pitch=5 6\n", 100, 0, 1, 1},
      {"gun_pitch=99999999999999999999999\n", 100, 0, 1, 1},
      {"gun_pitch=-4294967236\n", 100, 0, 1, 1},
      {"player_side=0\n", 100, 0, 1, 1},
      {"player_side=3\n", 100, 0, 1, 1},
      {"player_side=2\n", 100, 0, 2, 1},
      {"laser_enabled=2\n", 100, 0, 1, 1},
      {"laser_enabled=0\n", 100, 0, 1, 0},
      {"laser_enabled=-1\n", 100, 0, 1, 1},
      {"gun_pitch:7\n", 100, 0, 1, 1},
      {"gun_pitch7\n", 100, 0, 1, 1},  // the key ends at "="
      {"world_scalex=50\n", 100, 0, 1, 1},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.text);
    const qoptions o = load(c.text);
    EXPECT_EQ(o.world_scale, c.world_scale);
    EXPECT_EQ(o.gun_pitch, c.gun_pitch);
    EXPECT_EQ(o.player_side, c.player_side);
    EXPECT_EQ(o.laser_enabled, c.laser);
  }
}

// Every key on both ends of its accepted range and one past each: a value
// outside keeps the line before it (the other end), one on the end replaces
// it; the saved file shows which.
TEST_F(OptionsFile, EachKeyTakesBothEndsOfItsRangeAndNothingPast) {
  const struct {
    const char* key;
    int lo, hi;
  } keys[] = {
      {"resolution", 0, 5},           {"texture_filtering", 0, 1},    {"laser_enabled", 0, 1},
      {"physical_crouch", 0, 1},      {"left_handed", 0, 1},          {"gun_pitch", -60, 60},
      {"world_scale", 25, 400},       {"view_distance", 0, 100},      {"tracer_enabled", 0, 1},
      {"gun_offset_y_mm", -200, 200}, {"gun_offset_z_mm", -200, 200}, {"player_side", 1, 2},
      {"game_volume", 0, 100},        {"skip_startup", 0, 1},
  };
  for (const auto& k : keys) {
    const std::string key = k.key;
    const struct {
      int before, value, kept;
    } cases[] = {{k.hi, k.lo - 1, k.hi}, {k.hi, k.lo, k.lo}, {k.lo, k.hi, k.hi}, {k.lo, k.hi + 1, k.lo}};
    for (const auto& c : cases) {
      const std::string text = key + "=" + std::to_string(c.before) + "\n" + key + "=" + std::to_string(c.value) + "\n";
      SCOPED_TRACE(text);
      const qoptions o = load(text);
      ASSERT_TRUE(qoptions_save("quest-options.cfg", &o));
      EXPECT_NE(("\n" + read()).find("\n" + key + "=" + std::to_string(c.kept) + "\n"), std::string::npos) << read();
    }
  }
}

TEST_F(OptionsFile, LaterValidLineWinsAndBadLinesKeepEarlierOnes) {
  const qoptions o = load("game_volume=40\ngame_volume=70\nworld_scale=50\nworld_scale=9999\nresolution=3\n");
  EXPECT_EQ(o.game_volume, 70);
  EXPECT_EQ(o.world_scale, 50);
  EXPECT_EQ(o.resolution, 3);
  EXPECT_EQ(log_,
            "[OPTIONS] quest-options.cfg line 2: game_volume set again (first on line 1): this later value is used\n"
            "[OPTIONS] quest-options.cfg line 4: world_scale=9999 ignored: world_scale takes a whole number from 25 "
            "to 400\n");
}

// Every line that is ignored is named by its number and key, and so is a key
// given twice; a file saved with CR alone as its line end keeps every
// setting. Loading never changes the file.
TEST_F(OptionsFile, EachIgnoredLineIsNamedByNumberAndKey) {
  const std::string prefix = "[OPTIONS] quest-options.cfg ";
  const struct {
    const char* name;
    std::string text;
    int world_scale, game_volume, player_side;
    std::string log;
  } cases[] = {
      {"bad values by key and line",
       "world_scale=401\nlaser_enabled=2\nplayer_side=0\ngame_volume=-1\ngun_pitch=5x\nresolution=\n", 100, 100, 1,
       prefix + "line 1: world_scale=401 ignored: world_scale takes a whole number from 25 to 400\n" + prefix +
           "line 2: laser_enabled=2 ignored: laser_enabled takes 0 or 1\n" + prefix +
           "line 3: player_side=0 ignored: player_side takes 1 or 2\n" + prefix +
           "line 4: game_volume=-1 ignored: game_volume takes a whole number from 0 to 100\n" + prefix +
           "line 5: gun_pitch=5x ignored: gun_pitch takes a whole number from -60 to 60\n" + prefix +
           "line 6: resolution= ignored: resolution takes a whole number from 0 to 5\n"},
      {"CR only", "world_scale=50\rgame_volume=40\rplayer_side=2\r", 50, 40, 2, ""},
      {"CR only with a bad value", "world_scale=50\rworld_scale=x\rgame_volume=40", 50, 40, 1,
       prefix + "line 2: world_scale=x ignored: world_scale takes a whole number from 25 to 400\n"},
      {"unknown key", "playerside=2\n", 100, 100, 1, prefix + "line 1: unknown key \"playerside\" ignored\n"},
      {"blank before the key", " player_side=2\n", 100, 100, 1,
       prefix + "line 1: unknown key \" player_side\" ignored\n"},
      {"duplicate", "game_volume=40\r\nplayer_side=2\r\ngame_volume=70\r\n", 100, 70, 2,
       prefix + "line 3: game_volume set again (first on line 1): this later value is used\n"},
      {"the table's first key twice", "resolution=1\nresolution=2\n", 100, 100, 1,
       prefix + "line 2: resolution set again (first on line 1): this later value is used\n"},
      {"three times", "game_volume=40\nplayer_side=2\ngame_volume=50\ngame_volume=70\n", 100, 70, 2,
       prefix + "line 3: game_volume set again (first on line 1): this later value is used\n" + prefix +
           "line 4: game_volume set again (first on line 1): this later value is used\n"},
      {"duplicate after a bad value", "game_volume=400\ngame_volume=70\n", 100, 70, 1,
       prefix + "line 1: game_volume=400 ignored: game_volume takes a whole number from 0 to 100\n" + prefix +
           "line 2: game_volume set again (first on line 1): this later value is used\n"},
      {"no setting", "player side 2\n", 100, 100, 1,
       prefix + "line 1: \"player side 2\" is no setting (key=value): ignored\n"},
      {"bytes shown as marks", "pl\x01yer=2\n", 100, 100, 1, prefix + "line 1: unknown key \"pl?yer\" ignored\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const qoptions o = load(c.text);
    EXPECT_EQ(o.world_scale, c.world_scale);
    EXPECT_EQ(o.game_volume, c.game_volume);
    EXPECT_EQ(o.player_side, c.player_side);
    EXPECT_EQ(log_, c.log);
    EXPECT_EQ(read(), c.text);
  }
}

// A line is read whole however long: one of up to 127 characters is judged,
// a longer one is ignored whole and logged, so that the tail of a long
// comment never passes for a setting of its own.
TEST_F(OptionsFile, LongLinesAreIgnoredWhole) {
  const struct {
    std::string line;
    s32 pitch, side;
    bool logged;
  } cases[] = {
      {"gun_pitch=" + std::string(114, ' ') + "-60", -60, 1, false},    // 127 characters: judged
      {"gun_pitch=" + std::string(115, ' ') + "-60", 0, 1, true},       // 128: ignored
      {"gun_pitch=" + std::string(114, ' ') + "-60\r", -60, 1, false},  // the CR belongs to the line end
      {std::string(127, '#') + "player_side=2", 0, 1, true},
      {std::string(126, '#') + "player_side=2", 0, 1, true},
      {std::string(5000, '#') + "player_side=2", 0, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.size());
    const qoptions o = load("world_scale=50\n" + c.line + "\ngame_volume=40\n");
    EXPECT_EQ(o.gun_pitch, c.pitch);
    EXPECT_EQ(o.player_side, c.side);
    EXPECT_EQ(o.world_scale, 50);
    EXPECT_EQ(o.game_volume, 40);
    EXPECT_EQ(log_, c.logged ? "[OPTIONS] quest-options.cfg: 1 line(s) longer than 127 characters ignored whole (the "
                               "first is line 2)\n"
                             : "");
  }
  // Of several long lines the first is named.
  load("world_scale=50\n" + std::string(200, '#') + "\ngame_volume=40\n" + std::string(300, '#') + "\n");
  EXPECT_EQ(log_,
            "[OPTIONS] quest-options.cfg: 2 line(s) longer than 127 characters ignored whole (the first is "
            "line 2)\n");
}

// What is no file is not waited on (a named pipe) or read: the defaults stand.
TEST_F(OptionsFile, WhatIsNoFileGivesTheDefaults) {
  ASSERT_EQ(mkfifo("quest-options.cfg", 0644), 0);
  qoptions o;
  testing::internal::CaptureStderr();
  qoptions_load("quest-options.cfg", &o);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[OPTIONS] quest-options.cfg is a named pipe (FIFO), not a settings file: the defaults stand\n");
  EXPECT_TRUE(same(o, defaults()));
  EXPECT_TRUE(fs::is_fifo("quest-options.cfg"));
}

TEST_F(OptionsFile, GarbageHugeLinesAndBinaryKeepTheValidSettings) {
  std::string text = "view_distance=30\n";
  text += std::string(5000, 'x') + "\n";                // a long line, ignored whole
  text += "gun_pitch=" + std::string(300, '7') + "\n";  // a long line of digits
  text += std::string("\0\xff\x01world_scale=33\n", 18);
  text += "skip_startup=1\n";
  for (int i = 0; i < 256; ++i) text += char(i);
  text += "\ngun_offset_y_mm=-200\n";
  const qoptions o = load(text);
  EXPECT_EQ(o.view_distance, 30);
  EXPECT_EQ(o.gun_pitch, 0);
  EXPECT_EQ(o.world_scale, 100);
  EXPECT_EQ(o.skip_startup, 1);
  EXPECT_EQ(o.gun_offset_y_mm, -200);
  // Saving what was loaded keeps every valid setting.
  ASSERT_TRUE(qoptions_save("quest-options.cfg", &o));
  qoptions back;
  qoptions_load("quest-options.cfg", &back);
  EXPECT_TRUE(same(back, o));
}

TEST_F(OptionsFile, SaveWritesTheFourteenLinesAndLoadsBack) {
  qoptions o = defaults();
  o.resolution = 5;
  o.texture_filtering = 0;
  o.laser_enabled = 0;
  o.physical_crouch = 1;
  o.left_handed = 1;
  o.gun_pitch = -60;
  o.world_scale = 400;
  o.view_distance = 100;
  o.tracer_enabled = 7;  // any non-zero byte is written as 1
  o.gun_offset_y_mm = 200;
  o.gun_offset_z_mm = -200;
  o.player_side = 2;
  o.game_volume = 0;
  o.skip_startup = 1;
  ASSERT_TRUE(qoptions_save("quest-options.cfg", &o));
  EXPECT_EQ(read(),
            "resolution=5\ntexture_filtering=0\nlaser_enabled=0\nphysical_crouch=1\nleft_handed=1\n"
            "gun_pitch=-60\nworld_scale=400\nview_distance=100\ntracer_enabled=1\ngun_offset_y_mm=200\n"
            "gun_offset_z_mm=-200\nplayer_side=2\ngame_volume=0\nskip_startup=1\n");
  EXPECT_FALSE(fs::exists("quest-options.cfg.tmp"));
  qoptions back;
  qoptions_load("quest-options.cfg", &back);
  o.tracer_enabled = 1;
  EXPECT_TRUE(same(back, o));

  // Every in-range value of every numeric field survives the round trip.
  for (int v = -200; v <= 400; ++v) {
    qoptions r = defaults();
    if (v >= -60 && v <= 60) r.gun_pitch = v;
    if (v >= 25) r.world_scale = v;
    if (v >= 0 && v <= 100) r.view_distance = r.game_volume = v;
    if (v <= 200) r.gun_offset_y_mm = r.gun_offset_z_mm = v;
    ASSERT_TRUE(qoptions_save("quest-options.cfg", &r));
    qoptions_load("quest-options.cfg", &back);
    ASSERT_TRUE(same(back, r)) << v;
  }
}

TEST_F(OptionsFile, FailedSaveKeepsTheOldFile) {
  qoptions o = defaults();
  o.game_volume = 40;
  ASSERT_TRUE(qoptions_save("quest-options.cfg", &o));
  const std::string before = read();
  const std::string folder = fs::canonical(".").string();
  // A folder that cannot take the temporary file, for a user whom the
  // permissions bind (the administrator writes any folder).
  std::string why;
  int ran = 0;
  {
    ASSERT_EQ(unprivileged_give(dir_.string()), 1);
    ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
    o.game_volume = 10;
    std::string log;
    ran = unprivileged_run(
        [&] {
          testing::internal::CaptureStderr();
          const bool saved = qoptions_save("quest-options.cfg", &o);
          return std::string(saved ? "saved\n" : "not saved\n") + testing::internal::GetCapturedStderr();
        },
        &log, &why);
    chmod(dir_.c_str(), 0700);
    if (ran) {
      EXPECT_EQ(log.rfind("not saved\n[OPTIONS] cannot write quest-options.cfg.", 0), 0u) << log;
      EXPECT_NE(log.find(".tmp in the folder " + folder + " (Permission denied)"), std::string::npos) << log;
      EXPECT_EQ(read(), before);
    }
  }
  // A full disk during the write leaves the old file whole, and no file
  // beside it.
  vdl_replace_fault = {.at = REPLACE_FAULT_WRITE, .err = ENOSPC};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(qoptions_save("quest-options.cfg", &o));
  vdl_replace_fault = {.at = REPLACE_FAULT_NONE, .err = 0};
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[OPTIONS] saving quest-options.cfg in the folder " + folder +
                                                        " failed (No space left on device): the settings changed now "
                                                        "are not saved\n");
  EXPECT_EQ(read(), before);
  EXPECT_EQ(folder_names("."), "quest-options.cfg quest-options.cfg.lock");
  if (!ran) GTEST_SKIP() << "the unwritable folder is not seen: no user whom the file permissions bind: " << why;
}

// Another copy of the program holds the settings file's lock: this copy's
// save leaves the file to it, says so on the console once and in the log,
// and saves once the other copy has gone.
TEST_F(OptionsFile, ASaveLeavesAFileAnotherCopyHoldsToIt) {
  write("game_volume=40\n");
  const int other = open("quest-options.cfg.lock", O_RDWR | O_CREAT, 0644);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  const std::string folder = fs::canonical(".").string();
  const std::string told = "[OPTIONS] quest-options.cfg in the folder " + folder +
                           " is in use by another copy of the program (it holds quest-options.cfg.lock): this copy "
                           "does not save to it, and the settings changed now last only until the program ends\n";
  vdl_file_notice_reset();
  qoptions o = defaults();
  o.game_volume = 10;
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(qoptions_save("quest-options.cfg", &o));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), told);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), attempt == 0 ? told : "");
    EXPECT_EQ(read(), "game_volume=40\n");
  }
  close(other);
  EXPECT_TRUE(qoptions_save("quest-options.cfg", &o));
  EXPECT_NE(read().find("game_volume=10\n"), std::string::npos);
  vdl_file_unlock("quest-options.cfg");
}

// A folder, a named pipe or a read-only file under the name is never
// replaced (the administrator could write the read-only one): the save
// fails, says why, and leaves it as it is.
TEST_F(OptionsFile, WhatIsNoWritableFileIsNeverReplaced) {
  fs::create_directories("blocked/inner");
  ASSERT_EQ(mkfifo("pipe.cfg", 0644), 0);
  {
    std::ofstream f("locked.cfg");
    f << "game_volume=40\n";
  }
  fs::permissions("locked.cfg", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const struct {
    const char* path;
    const char* why;
  } cases[] = {{"blocked", "is a folder, not a regular file"},
               {"pipe.cfg", "is a named pipe (FIFO), not a regular file"},
               {"locked.cfg", "is read-only"}};
  const qoptions o = defaults();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(qoptions_save(c.path, &o));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("[OPTIONS] ") + c.path + " " + c.why +
                  ": it is not replaced, and the settings changed now last only until the program ends\n");
    EXPECT_FALSE(fs::exists(std::string(c.path) + ".tmp"));
  }
  EXPECT_TRUE(fs::is_directory("blocked/inner"));
  EXPECT_TRUE(fs::is_fifo("pipe.cfg"));
  std::ifstream f("locked.cfg");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()), "game_volume=40\n");
}

TEST(Cover, HysteresisBetweenTwelveAndTwentyCentimetres) {
  qcover c{};
  qcover_calibrate(&c, 1.70f);
  EXPECT_EQ(c.calibrated, 1);
  EXPECT_TRUE(qcover_pedal(&c, 1.55f, true));   // drop 0.15 right after calibration
  EXPECT_FALSE(qcover_pedal(&c, 1.45f, true));  // drop 0.25
  EXPECT_EQ(c.crouched, 1);
  EXPECT_FALSE(qcover_pedal(&c, 1.55f, true));  // inside the band: still crouched
  EXPECT_TRUE(qcover_pedal(&c, 1.60f, true));   // drop 0.10
  EXPECT_EQ(c.crouched, 0);
}

// Just inside the band on both of its edges (drops of 0.19 and 0.13 m hold
// the state, standing or crouched), and exactly on each edge: a drop of
// exactly 0.20 m crouches, exactly 0.12 m stands. (An upright height of
// 0.2 or 0.12 above a head at 0 gives those drops without rounding.)
TEST(Cover, BothEdgesOfTheBandJustInsideAndOnThem) {
  qcover c{};
  qcover_calibrate(&c, 1.70f);
  EXPECT_TRUE(qcover_pedal(&c, 1.51f, true));   // drop 0.19: still standing
  EXPECT_TRUE(qcover_pedal(&c, 1.57f, true));   // drop 0.13
  EXPECT_FALSE(qcover_pedal(&c, 1.45f, true));  // drop 0.25: crouched
  EXPECT_FALSE(qcover_pedal(&c, 1.51f, true));  // drop 0.19: still crouched
  EXPECT_FALSE(qcover_pedal(&c, 1.57f, true));  // drop 0.13: still crouched
  EXPECT_TRUE(qcover_pedal(&c, 1.59f, true));   // drop 0.11: standing
  qcover_calibrate(&c, 0.2f);
  EXPECT_FALSE(qcover_pedal(&c, 0.0f, true));  // exactly 0.20: crouched
  EXPECT_EQ(c.crouched, 1);
  qcover_calibrate(&c, 0.12f);
  EXPECT_FALSE(qcover_pedal(&c, -0.5f, true));  // crouched first
  EXPECT_TRUE(qcover_pedal(&c, 0.0f, true));    // exactly 0.12: standing
  EXPECT_EQ(c.crouched, 0);
}

TEST(Cover, NothingChangesWithoutAUsableHeight) {
  qcover c{};
  EXPECT_FALSE(qcover_pedal(&c, 1.0f, true));  // not calibrated
  qcover_calibrate(&c, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(c.calibrated, 0);
  qcover_calibrate(&c, 1.80f);
  EXPECT_FALSE(qcover_pedal(&c, 1.0f, true));
  ASSERT_EQ(c.crouched, 1);
  EXPECT_FALSE(qcover_pedal(&c, 1.80f, false));  // disabled
  EXPECT_FALSE(qcover_pedal(&c, std::numeric_limits<float>::quiet_NaN(), true));
  EXPECT_FALSE(qcover_pedal(&c, std::numeric_limits<float>::infinity(), true));
  EXPECT_EQ(c.crouched, 1);
  qcover_calibrate(&c, std::numeric_limits<float>::infinity());
  EXPECT_EQ(c.upright, 1.80f);
  qcover_calibrate(&c, 1.75f);
  EXPECT_EQ(c.crouched, 0);
}

}  // namespace
