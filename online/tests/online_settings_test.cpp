// "online.cfg" (reading every key, the numbered name of a first start, saving
// whole through a temporary file) and the toast line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "core/file_lock.h"
#include "core/file_notice.h"
#include "core/file_replace.h"
#include "core/testing/temp_dir.h"
#include "core/testing/unopenable_lock.h"
#include "core/testing/unprivileged.h"
#include "online/online_clock.h"
#include "online/online_menu.h"
#include "online/online_settings.h"
#include "vr/front_end.h"

namespace {

class OnlineSettings : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    online_settings_reset();
    online_clock_override(&now_ms, nullptr);
    online_wall_override(&now_s);
  }
  void TearDown() override {
    online_clock_override(nullptr, nullptr);
    online_wall_override(nullptr);
    // The lock of this folder's file goes with the folder.
    vdl_file_unlock_all();
    TempDirTest::TearDown();
  }
  // Starts the online layer on this file content; returns the log.
  std::string start(const std::string& content) {
    spit("online.cfg", content);
    online_settings_reset();
    ::testing::internal::CaptureStderr();
    vdl_online_init();
    return ::testing::internal::GetCapturedStderr();
  }
  u32 now_ms = 1000;
  s64 now_s = 1800000000;
};

TEST_F(OnlineSettings, NameFilter) {
  struct Case {
    const char* line;
    const char* name;
  };
  const Case cases[] = {
      {"name=ab-c_d!e  ", "AB-C_DE"}, {"name= lead", " LEAD"}, {"name=!!!", "PLAYER"},
      {"name=   ", "PLAYER"},  // blanks alone: every one trimmed
      {"name= ", "PLAYER"},           {"name=a ", "A"},        {"name=abcdefghijklmnop", "ABCDEFGHIJKL"},
      {"name=\x1b[31mred", "31MRED"}, {"server=x", "PLAYER"},
  };
  for (const Case& k : cases) {
    start(std::string(k.line) + "\n");
    EXPECT_STREQ(online_cfg.name, k.name) << k.line;
  }
}

// A line with a zero byte in it is ignored whole, with a line that says so:
// read up to the zero it would say something else than the file holds.
TEST_F(OnlineSettings, ALineWithAZeroByteIsIgnoredAndSaid) {
  const std::string log = start(std::string("name=AL\0ICE\nserver=s\n", 21));
  EXPECT_STREQ(online_cfg.name, "PLAYER");
  EXPECT_STREQ(online_cfg.server, "s");
  EXPECT_NE(log.find("[ONLINE] online.cfg line 1: name=AL... holds a zero byte: the line is ignored\n"),
            std::string::npos)
      << log;
}

TEST_F(OnlineSettings, EveryKeyIsRead) {
  const std::string log = start(
      "name=ann\r\nserver=lobby.test:1234\njoin=10.1.2.3:4000\nvoice=0\nmic_muted=1\nvoice_volume=55\n"
      "push_to_talk=7\njoin_credit=0\nunknown=5\nvoice=1\n");
  const online_settings& c = online_cfg;
  EXPECT_STREQ(c.name, "ANN");
  EXPECT_STREQ(c.server, "lobby.test:1234");
  EXPECT_EQ(c.join_ip[0], 10);
  EXPECT_EQ(c.join_ip[3], 3);
  EXPECT_EQ(c.join_port, 4000);
  EXPECT_TRUE(c.cfg_voice);  // the later line wins
  EXPECT_TRUE(c.cfg_muted);
  EXPECT_EQ(c.cfg_volume, 55);
  EXPECT_TRUE(c.cfg_ptt);
  EXPECT_FALSE(c.cfg_join_credit);
  EXPECT_NE(log.find("[ONLINE] ready: name ANN, server lobby.test:1234, link version 1, voice on\n"),
            std::string::npos);
  // A server with a control byte in it is refused whole, never read as
  // another host without it.
  const std::string refused = start("server=" + std::string(40, 's') + "\x01" + "tuv\n");
  EXPECT_STREQ(online_cfg.server, ONLINE_DEFAULT_SERVER);
  EXPECT_NE(refused.find(" ignored: Use letters, digits, dots and hyphens for the host. The server stays "
                         "vdl-lobby.example.net.\n"),
            std::string::npos)
      << refused;
}

TEST_F(OnlineSettings, JoinAddressAndVolumeRules) {
  struct Case {
    const char* line;
    u8 last;
    int port;
    int volume;
  };
  const Case cases[] = {
      {"join=10.0.0.7", 7, 27750, 100},       {"join=10.0.0.7:0", 2, 27750, 100},
      {"join=10.0.0.7:70000", 2, 27750, 100}, {"join=256.0.0.7:80", 2, 27750, 100},
      {"join=10.0.0", 2, 27750, 100},         {"voice_volume=250", 2, 27750, 200},
      {"voice_volume=-5", 2, 27750, 0},       {"voice_volume=99999999999999", 2, 27750, 200},
      {"join=10.0.0.255:1", 255, 1, 100},     {"join=10.0.0.7:65535", 7, 65535, 100},
      {"join=10.0.0.7:65536", 2, 27750, 100}, {"join=10.0.0.256:80", 2, 27750, 100},
      {"join=10.0.256.7:80", 2, 27750, 100},  {"join=10.256.0.7:80", 2, 27750, 100},
      {"voice_volume=200", 2, 27750, 200},    {"voice_volume=0", 2, 27750, 0},
  };
  for (const Case& k : cases) {
    start(std::string(k.line) + "\n");
    EXPECT_EQ(online_cfg.join_ip[3], k.last) << k.line;
    EXPECT_EQ(online_cfg.join_port, k.port) << k.line;
    EXPECT_EQ(online_cfg.cfg_volume, k.volume) << k.line;
  }
  // Each line that is ignored or changed is named by its number and key.
  std::string log = start("join=300.1.1.1\nvoice_volume=x\n");
  EXPECT_NE(log.find("[ONLINE] online.cfg line 1: join=300.1.1.1 ignored: join takes an address a.b.c.d (each 0 to "
                     "255), optionally with :port\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[ONLINE] online.cfg line 2: voice_volume=x is not a number from 0 to 200: 0 is used\n"),
            std::string::npos)
      << log;
  // 0 and 200 are good values, -1 and 201 are clamped.
  log = start("voice_volume=200\nvoice_volume=0\n");
  EXPECT_EQ(log.find("from 0 to 200"), std::string::npos) << log;
  EXPECT_NE(
      log.find("[ONLINE] online.cfg line 2: voice_volume set again (first on line 1): this later value is used\n"),
      std::string::npos)
      << log;
  log = start("voice_volume=201\nvoice_volume=-1\n");
  EXPECT_NE(log.find("[ONLINE] online.cfg line 1: voice_volume=201 is not a number from 0 to 200: 200 is used\n"
                     "[ONLINE] online.cfg line 2: voice_volume=-1 is not a number from 0 to 200: 0 is used\n"),
            std::string::npos)
      << log;
}

TEST_F(OnlineSettings, RejoinLine) {
  const long long now = now_s;
  struct Case {
    std::string line;
    int room;
    bool bad;  // logged as an ignored line
  };
  const Case cases[] = {
      {"rejoin=12 ACDE 2 " + std::to_string(now - 43198) + " BOB_X", 12, false},
      {"rejoin=12 ACDE 2 " + std::to_string(now - 43199) + " BOB_X", 12, false},  // the oldest still offered
      {"rejoin=12 ACDE 2 " + std::to_string(now - 43200) + " BOB", 0, false},     // too old: dropped silently
      {"rejoin=12 ACDE 3 " + std::to_string(now) + " BOB", 0, true},              // side 3
      {"rejoin=12 ACDE 0 " + std::to_string(now) + " BOB", 0, true},              // side 0
      {"rejoin=12 ACBE 1 " + std::to_string(now) + " BOB", 0, true},              // B is no code letter
      {"rejoin=0 ACDE 1 " + std::to_string(now) + " BOB", 0, true},
      {"rejoin=1 ACDE 1 " + std::to_string(now) + " BOB", 1, false},          // the lowest room number
      {"rejoin=4294967308 ACDE 1 " + std::to_string(now) + " BOB", 0, true},  // beyond int: refused, not wrapped to 12
      {"rejoin=12 ACDE 1 -9223372036854775808 BOB", 0, false},
      {"rejoin=12 ACDE 1", 0, true},  // three fields
  };
  for (const Case& k : cases) {
    const std::string log = start(k.line + "\n");
    EXPECT_EQ(online_cfg.last_room_id, k.room) << k.line;
    EXPECT_EQ(log.find("[ONLINE] online.cfg line 1: rejoin=") != std::string::npos, k.bad) << k.line << ": " << log;
    if (k.bad) {
      EXPECT_NE(log.find(" ignored: rejoin takes \"room code side time [partner]\" with a room number above 0, a "
                         "room code and the side 1 or 2\n"),
                std::string::npos)
          << log;
    }
  }
  start("rejoin=9 TXY3 1 " + std::to_string(now) + "\n");
  EXPECT_EQ(online_cfg.last_room_id, 9);
  EXPECT_STREQ(online_cfg.last_code, "TXY3");
  EXPECT_STREQ(online_cfg.last_partner, "");
  EXPECT_FALSE(online_cfg.last_seen);
  start("rejoin=9 TXY3 1 " + std::to_string(now) + " \x01\x7f" + "ab\n");
  EXPECT_STREQ(online_cfg.last_partner, "??ab");
}

TEST_F(OnlineSettings, FirstStartWritesANumberedName) {
  online_settings_reset();
  qvdl_cabinet_side = 2;
  ::testing::internal::CaptureStderr();
  vdl_online_init();
  ::testing::internal::GetCapturedStderr();
  qvdl_cabinet_side = 1;
  EXPECT_EQ(online_cfg.home_side, 2);
  ASSERT_EQ(std::strlen(online_cfg.name), 8u);
  EXPECT_EQ(std::string(online_cfg.name, 6), "PLAYER");
  EXPECT_EQ(slurp("online.cfg"), std::string("name=") + online_cfg.name +
                                     "\nserver=" ONLINE_DEFAULT_SERVER
                                     "\njoin=192.168.1.2:27750\nvoice=1\nmic_muted=0\nvoice_volume=100\n"
                                     "push_to_talk=0\njoin_credit=1\n");
  EXPECT_FALSE(std::filesystem::exists("online.cfg.tmp"));
}

// A start removes what saves cut short left beside the file, the older
// versions' fixed temporary name too, but that one only while no other copy
// holds the file (this test holds its lock as such a copy would).
TEST_F(OnlineSettings, AStartRemovesTheOldTemporaryNameUnlessAnotherCopyHoldsTheFile) {
  spit("online.cfg.tmp", "name=half\n");
  std::string log = start("name=ann\n");
  EXPECT_FALSE(std::filesystem::exists("online.cfg.tmp"));
  EXPECT_NE(log.find("[ONLINE] removed online.cfg.tmp (10 bytes), left by a save of an earlier version that was cut "
                     "short\n"),
            std::string::npos)
      << log;
  vdl_file_unlock_all();
  spit("online.cfg.tmp", "name=half\n");
  const int held = open("online.cfg.lock", O_RDWR | O_CREAT, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  log = start("name=ann\n");
  close(held);
  EXPECT_EQ(slurp("online.cfg.tmp"), "name=half\n") << log;
  EXPECT_STREQ(online_cfg.name, "ANN");
}

// A second copy that shares the file (the lock held by another copy: this
// test, as such a copy would), or a copy that finds a folder, a named pipe or
// a link at the lock file's name: the start says on the console and in the
// log that this copy saves nothing to the file, and a change then saves
// nothing over it.
TEST_F(OnlineSettings, AStartThatCannotHoldTheFileSaysSo) {
  const std::string folder = std::filesystem::current_path().string();
  const struct {
    const char* name;
    void (*place)();
    const char* said;  // %F: the folder
  } cases[] = {
      {"another copy holds it",
       [] {
         const int held = open("online.cfg.lock", O_RDWR | O_CREAT, 0644);
         ASSERT_GE(held, 0);
         ASSERT_EQ(write(held, "4242\n", 5), 5);
         ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);  // held until the test's process ends
       },
       "[ONLINE] online.cfg in the folder %F is in use by another copy of the program (process 4242): this copy "
       "reads it but does not save to it, and the online settings changed in this run last only until the program "
       "ends\n"},
      {"a folder", [] { std::filesystem::create_directory("online.cfg.lock"); },
       "[ONLINE] online.cfg in the folder %F cannot be locked (online.cfg.lock is a folder, not a lock file): a "
       "second copy of the program that shares it would not be noticed, so this copy does not save to it, and the "
       "online settings changed in this run last only until the program ends (remove what stands at "
       "online.cfg.lock)\n"},
      {"a named pipe", [] { ASSERT_EQ(mkfifo("online.cfg.lock", 0644), 0); },
       "[ONLINE] online.cfg in the folder %F cannot be locked (online.cfg.lock is not a lock file of its own): a "
       "second copy of the program that shares it would not be noticed, so this copy does not save to it, and the "
       "online settings changed in this run last only until the program ends (remove what stands at "
       "online.cfg.lock)\n"},
      {"a link", [] { std::filesystem::create_symlink("elsewhere", "online.cfg.lock"); },
       "[ONLINE] online.cfg in the folder %F cannot be locked (online.cfg.lock is a link, not a lock file): a "
       "second copy of the program that shares it would not be noticed, so this copy does not save to it, and the "
       "online settings changed in this run last only until the program ends (remove what stands at "
       "online.cfg.lock)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vdl_file_unlock_all();
    vdl_file_notice_reset();
    std::filesystem::remove_all("online.cfg.lock");
    c.place();
    ::testing::internal::CaptureStdout();
    const std::string log = start("name=ann\n");
    const std::string console = ::testing::internal::GetCapturedStdout();
    std::string said = c.said;
    said.replace(said.find("%F"), 2, folder);
    EXPECT_EQ(console, said);
    EXPECT_NE(log.find(said), std::string::npos) << log;
    EXPECT_STREQ(online_cfg.name, "ANN");
    std::strcpy(online_cfg.name, "BOB");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(save_cfg());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");  // told once
    EXPECT_EQ(slurp("online.cfg"), "name=ann\n");
  }
}

// A lock file this copy may not open: made unreadable, or another user's,
// held by a copy of that user. The start says so on the console and in the
// log with the system's cause and the holder, and a change saves nothing
// over the file. Run as a user whom the permissions bind.
TEST_F(OnlineSettings, ALockFileThisCopyMayNotOpenIsSaidAndNothingIsSaved) {
  namespace fs = std::filesystem;
  const std::string folder = fs::current_path().string();
  for (const unopenable_lock_kind& c : unopenable_lock_kinds) {
    SCOPED_TRACE(c.what);
    if (!unopenable_lock_shown(c)) continue;
    vdl_file_unlock_all();
    fs::remove("online.cfg.lock");
    spit("online.cfg", "name=ann\n");
    ASSERT_EQ(unprivileged_give(folder), 1);
    int lock;
    std::string why;
    ASSERT_EQ(unopenable_lock_make("online.cfg", c.held, &lock, &why), 1);
    std::string got, reason;
    const int ran = unprivileged_run(
        [] {
          vdl_file_notice_reset();
          online_settings_reset();
          ::testing::internal::CaptureStdout();
          ::testing::internal::CaptureStderr();
          vdl_online_init();
          std::strcpy(online_cfg.name, "BOB");
          const bool saved = save_cfg();
          const std::string log = ::testing::internal::GetCapturedStderr();
          const std::string console = ::testing::internal::GetCapturedStdout();
          return console + "--\n" + (saved ? "saved" : "not saved") + "\n--\n" + log;
        },
        &got, &reason);
    close(lock);
    if (!ran) GTEST_SKIP() << "no user whom the file permissions bind: " << reason;
    const std::string said = "[ONLINE] online.cfg in the folder " + folder + " cannot be locked (" + why +
                             "): this copy cannot tell whether another copy of the program uses it, so it reads it "
                             "but does not save to it, and the online settings changed in this run last only until "
                             "the program ends\n";
    EXPECT_EQ(got.substr(0, got.find("--\n") + 3), said + "--\n");
    EXPECT_NE(got.find("--\nnot saved\n--\n"), std::string::npos) << got;
    EXPECT_NE(got.rfind(said), got.find(said)) << got;  // in the log too
    EXPECT_EQ(slurp("online.cfg"), "name=ann\n");
  }
}

TEST_F(OnlineSettings, SaveWritesTheRejoinLineAndSurvivesAFailedWrite) {
  online_cfg.last_room_id = 31;
  std::strcpy(online_cfg.last_code, "ACDE");
  online_cfg.last_side = 2;
  online_cfg.last_time = 1700000000;
  std::strcpy(online_cfg.last_partner, "BIG BOB\n");
  ASSERT_TRUE(save_cfg());
  const std::string saved = slurp("online.cfg");
  EXPECT_NE(saved.find("\njoin_credit=1\nrejoin=31 ACDE 2 1700000000 BIG_BOB_\n"), std::string::npos);

  vdl_replace_fault = {.at = REPLACE_FAULT_TEMP, .err = EACCES};  // the temporary file cannot be made
  online_cfg.last_room_id = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(save_cfg());
  const std::string log = ::testing::internal::GetCapturedStderr();
  vdl_replace_fault = {.at = REPLACE_FAULT_NONE, .err = 0};
  EXPECT_NE(log.find("[ONLINE] saving online.cfg in the folder "), std::string::npos) << log;
  EXPECT_NE(log.find(" failed (Permission denied): the online settings changed now are not saved\n"), std::string::npos)
      << log;
  EXPECT_EQ(slurp("online.cfg"), saved);
}

TEST_F(OnlineSettings, ToastShowsUntilItsTimeUpperCased) {
  char buf[64];
  u32 serial = 0;
  EXPECT_FALSE(vdl_online_toast(buf, sizeof buf, &serial));
  ::testing::internal::CaptureStderr();
  say("linked with ann - p2 orvel", 500);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[ONLINE] LINKED WITH ANN - P2 ORVEL\n");
  ASSERT_TRUE(vdl_online_toast(buf, sizeof buf, &serial));
  EXPECT_STREQ(buf, "LINKED WITH ANN - P2 ORVEL");
  EXPECT_EQ(serial, 1u);
  char small[7];
  ASSERT_TRUE(vdl_online_toast(small, sizeof small, nullptr));
  EXPECT_STREQ(small, "LINKED");
  now_ms += 500;
  EXPECT_TRUE(vdl_online_toast(buf, sizeof buf, nullptr));
  now_ms += 1;
  EXPECT_FALSE(vdl_online_toast(buf, sizeof buf, nullptr));

  ::testing::internal::CaptureStderr();
  say(std::string(70, 'x').c_str(), 100);
  say("bad\x1b[2Jname\xff", 100);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(online_cfg.toast_serial, 3u);
  ASSERT_TRUE(vdl_online_toast(buf, sizeof buf, nullptr));
  EXPECT_STREQ(buf, "BAD?[2JNAME?");
}

TEST_F(OnlineSettings, ToastAcrossTheTickWrap) {
  now_ms = 0xFFFFFF00u;
  ::testing::internal::CaptureStderr();
  say("wrap", 0x200);
  ::testing::internal::GetCapturedStderr();
  char buf[16];
  now_ms = 0x80;
  EXPECT_TRUE(vdl_online_toast(buf, sizeof buf, nullptr));
  now_ms = 0x101;
  EXPECT_FALSE(vdl_online_toast(buf, sizeof buf, nullptr));
}

// "server=" and "join=" are read whole, as written: taken (in their plain
// form: a port's leading zeros read, however many) or refused with a line
// that names what was wrong, the setting as it was. A refused line stays in
// the file through later saves, as the player wrote it, until the player
// sets that setting again.
TEST_F(OnlineSettings, ServerAndJoinAreTakenWholeOrRefusedAndTheRefusedLineKept) {
  struct Case {
    std::string line;
    std::string server;  // the server after the line
    int join_last;       // the join address's last number and its port after it
    int join_port;
    const char* why;  // the refusal's words; null when the line is taken
  };
  const std::string kDefault = ONLINE_DEFAULT_SERVER;
  const Case cases[] = {
      {"server=Lobby.Test", "lobby.test", 2, 27750, nullptr},
      {"server=127.0.0.1:000027750", "127.0.0.1:27750", 2, 27750, nullptr},
      {"server=lobby.test:" + std::string(30, '0') + "27760", "lobby.test:27760", 2, 27750, nullptr},
      {"server=lobby.test:65535", "lobby.test:65535", 2, 27750, nullptr},
      {"server=" + std::string(63, 'h'), std::string(63, 'h'), 2, 27750, nullptr},
      {"server=" + std::string(64, 'h'), kDefault, 2, 27750, "The server address must be at most 63 characters."},
      {"server=lobby.t\xc3\xabst", kDefault, 2, 27750, "Use letters, digits, dots and hyphens for the host."},
      {"server=", kDefault, 2, 27750, "Enter a hostname or IPv4 address."},
      {"server=:27750", kDefault, 2, 27750, "Enter a hostname or IPv4 address."},
      {"server=lobby.test:0", kDefault, 2, 27750, "The port must be from 1 to 65535."},
      {"server=lobby.test:0000000", kDefault, 2, 27750, "The port must be from 1 to 65535."},
      {"server=lobby.test:65536", kDefault, 2, 27750, "The port must be from 1 to 65535."},
      {"server=lobby.test:", kDefault, 2, 27750, "Enter a port from 1 to 65535 after the colon."},
      {"server=lobby.test:27750junk", kDefault, 2, 27750, "Use host:port, without https:// or a path."},
      {"server=fe80::1%lo", kDefault, 2, 27750, "Use host:port, without https:// or a path."},
      {"join=10.0.0.7:0000027760", kDefault, 7, 27760, nullptr},
      {"join=10.0.0.7:" + std::string(40, '0') + "65535", kDefault, 7, 65535, nullptr},
      {"join=010.0.0.7:1", kDefault, 7, 1, nullptr},
      {"join=10.0.0.7:0", kDefault, 2, 27750, "port not 1-65535 (join takes a port from 1 to 65535)"},
      {"join=10.0.0.7:00000000", kDefault, 2, 27750, "port not 1-65535 (join takes a port from 1 to 65535)"},
      {"join=10.0.0.7:65536", kDefault, 2, 27750, "port not 1-65535 (join takes a port from 1 to 65535)"},
      {"join=10.0.0.7:0000065536", kDefault, 2, 27750, "port not 1-65535 (join takes a port from 1 to 65535)"},
      {"join=10.0.0.7:abc", kDefault, 2, 27750, "port is no number (join takes a port from 1 to 65535)"},
      {"join=10.0.0.7:27750junk", kDefault, 2, 27750, "port is no number (join takes a port from 1 to 65535)"},
      {"join=10.0.0.7:", kDefault, 2, 27750, "port is no number (join takes a port from 1 to 65535)"},
      {"join=10.0.0.7junk", kDefault, 2, 27750, "join takes an address a.b.c.d (each 0 to 255), optionally with :port"},
      {"join=10.0.0.7 :80", kDefault, 2, 27750, "join takes an address a.b.c.d (each 0 to 255), optionally with :port"},
  };
  int compared = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string log = start("name=ann\n" + c.line + "\nvoice=0\n");
    EXPECT_EQ(std::string(online_cfg.server), c.server);
    EXPECT_EQ(online_cfg.join_ip[3], c.join_last);
    EXPECT_EQ(online_cfg.join_port, c.join_port);
    EXPECT_EQ(log.find("online.cfg line 2:") != std::string::npos, c.why != nullptr) << log;
    // Saved again on a change of another setting.
    ::testing::internal::CaptureStderr();
    vdl_online_set_voice(1);
    ::testing::internal::GetCapturedStderr();
    const std::string saved = slurp("online.cfg");
    if (c.why) {
      EXPECT_NE(log.find(std::string(" ignored: ") + c.why), std::string::npos) << log;
      EXPECT_NE(saved.find("\n" + c.line + "\n"), std::string::npos) << saved;
    } else if (c.line.rfind("server=", 0) == 0) {
      EXPECT_NE(saved.find("\nserver=" + c.server + "\n"), std::string::npos) << saved;
    } else {
      EXPECT_NE(saved.find("\njoin=10.0.0.7:" + std::to_string(c.join_port) + "\n"), std::string::npos) << saved;
    }
    compared += 1;
  }
  EXPECT_EQ(compared, int(sizeof cases / sizeof cases[0]));

  // A taken line, then a refused one: the setting keeps the taken line's
  // value through a save and the next start, and the refused line stays
  // after it.
  const struct {
    const char* lines;
    const char* refused;
    std::string server;
    int join_port;
  } pairs[] = {{"server=lobby.test\nserver=+obby.test\n", "server=+obby.test", "lobby.test", 27750},
               {"join=10.0.0.7:5000\njoin=10.0.0.8:0\n", "join=10.0.0.8:0", kDefault, 5000}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.lines);
    for (int started = 0; started < 2; ++started) {
      // The file as the player wrote it, then as the save wrote it back.
      const std::string log = start(started ? slurp("online.cfg") : std::string("name=ann\n") + p.lines);
      EXPECT_EQ(std::string(online_cfg.server), p.server) << slurp("online.cfg");
      EXPECT_EQ(online_cfg.join_port, p.join_port) << slurp("online.cfg");
      EXPECT_NE(log.find(std::string(p.refused) + " ignored: "), std::string::npos) << log;
      ::testing::internal::CaptureStderr();
      vdl_online_set_voice(started);
      ::testing::internal::GetCapturedStderr();
      EXPECT_NE(slurp("online.cfg").find(std::string("\n") + p.refused + "\n"), std::string::npos);
    }
  }

  // Set again by the player, the setting's own line takes the kept line's
  // place.
  start("name=ann\nserver=lobby.t\xc3\xabst\njoin=10.0.0.7:0\n");
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(vdl_online_set_join_ip("10.0.0.9:5000"));
  EXPECT_EQ(vdl_online_set_server("lobby.test"), nullptr);
  ::testing::internal::GetCapturedStderr();
  const std::string saved = slurp("online.cfg");
  EXPECT_NE(saved.find("\nserver=lobby.test\njoin=10.0.0.9:5000\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("lobby.t\xc3\xabst"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("join=10.0.0.7:0"), std::string::npos) << saved;
}

TEST_F(OnlineSettings, NetHintDurationsAndSlotLabels) {
  ::testing::internal::CaptureStderr();
  net_hint("room full", 120);
  EXPECT_EQ(online_cfg.toast_until, now_ms + 2040);
  EXPECT_STREQ(online_cfg.toast, "ROOM FULL");
  net_hint("x", 0);
  EXPECT_EQ(online_cfg.toast_until, now_ms + 4000);
  ::testing::internal::GetCapturedStderr();
  EXPECT_STREQ(slot_label(0), "Left / Red (Malden)");
  EXPECT_STREQ(slot_label(1), "Right / Blue (Orvel)");
  EXPECT_STREQ(slot_label(2), "");
  EXPECT_STREQ(slot_label(-1), "");
}

TEST_F(OnlineSettings, LinesThatAreNoSettingAreLoggedAndIgnored) {
  const std::string log = start("name=ann\ngarbage\n\n  \n#x=1\nvoice=0\n");
  EXPECT_STREQ(online_cfg.name, "ANN");
  EXPECT_FALSE(online_cfg.cfg_voice);
  EXPECT_NE(log.find("[ONLINE] online.cfg line 2: \"garbage\" is no setting (key=value): ignored\n"
                     "[ONLINE] online.cfg line 5: unknown key \"#x\" ignored\n"),
            std::string::npos)
      << log;
}

// Every ignored line is named by its number and key, whatever the line ends
// (a file saved with CR alone keeps every setting), and so is a key given
// twice; the user's file stays as it was.
TEST_F(OnlineSettings, EachIgnoredLineIsNamedByNumberAndKey) {
  const struct {
    const char* name;
    std::string text;
    const char* player;
    bool voice;
    int volume;
    std::string log;  // the lines about single lines, in order
  } cases[] = {
      {"CR only", "name=ann\rvoice=0\rvoice_volume=50\r", "ANN", false, 50, ""},
      {"CR only, one unknown", "name=ann\rvolume=50\rvoice=0\r", "ANN", false, 100,
       "[ONLINE] online.cfg line 2: unknown key \"volume\" ignored\n"},
      {"unknown key", "voicevolume=50\n", "PLAYER", true, 100,
       "[ONLINE] online.cfg line 1: unknown key \"voicevolume\" ignored\n"},
      {"duplicate", "name=ann\r\nvoice=0\r\nname=bob\r\n", "BOB", false, 100,
       "[ONLINE] online.cfg line 3: name set again (first on line 1): this later value is used\n"},
      {"bad value and duplicate", "join=1.2.3\nvoice=0\njoin=1.2.3.4\n", "PLAYER", false, 100,
       "[ONLINE] online.cfg line 1: join=1.2.3 ignored: join takes an address a.b.c.d (each 0 to 255), optionally "
       "with :port\n"
       "[ONLINE] online.cfg line 3: join set again (first on line 1): this later value is used\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = start(c.text);
    EXPECT_STREQ(online_cfg.name, c.player);
    EXPECT_EQ(online_cfg.cfg_voice, c.voice);
    EXPECT_EQ(online_cfg.cfg_volume, c.volume);
    std::string about_lines;
    for (size_t at = 0; (at = log.find("[ONLINE] online.cfg line ", at)) != std::string::npos;) {
      const size_t end = log.find('\n', at) + 1;
      about_lines += log.substr(at, end - at);
      at = end;
    }
    EXPECT_EQ(about_lines, c.log) << log;
    EXPECT_EQ(slurp("online.cfg"), c.text);
  }
  // A file of many bad lines names the first 32 and counts the rest.
  std::string many;
  for (int i = 0; i < 40; ++i) many += "x" + std::to_string(i) + "=1\n";
  const std::string log = start(many);
  EXPECT_NE(log.find("[ONLINE] online.cfg line 32: unknown key \"x31\" ignored\n"
                     "[ONLINE] online.cfg: 8 more line(s) like these, not listed one by one\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("line 33:"), std::string::npos) << log;
}

// A line is read whole however long: the tail of a long comment never sets
// the server; a line over 127 characters is ignored whole and logged.
TEST_F(OnlineSettings, LongLinesAreIgnoredWhole) {
  const std::string log =
      start("name=ann\nserver=" + std::string(118, 'h') + ":1\n#" + std::string(126, 'x') + "server=evil:1\nvoice=0\n");
  EXPECT_STREQ(online_cfg.name, "ANN");
  EXPECT_FALSE(online_cfg.cfg_voice);
  // The 127-character line is judged: its server of 120 characters is
  // refused, never cut to another.
  EXPECT_STREQ(online_cfg.server, ONLINE_DEFAULT_SERVER);
  EXPECT_NE(log.find("[ONLINE] online.cfg line 2: server=hhh"), std::string::npos) << log;
  EXPECT_NE(log.find(" ignored: The server address must be at most 63 characters. The server stays "
                     "vdl-lobby.example.net.\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[ONLINE] online.cfg: 1 line(s) longer than 127 characters ignored whole (the first is line 3)\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("is no setting"), std::string::npos) << log;
}

// A folder, a named pipe or a read-only file under the name is neither
// waited on nor replaced, not even by the first start's numbered name; the
// log says so once.
TEST_F(OnlineSettings, WhatIsNoWritableFileIsNeverReplaced) {
  namespace fs = std::filesystem;
  ASSERT_EQ(mkfifo("online.cfg", 0644), 0);
  online_settings_reset();
  ::testing::internal::CaptureStderr();
  vdl_online_init();
  EXPECT_FALSE(save_cfg());
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[ONLINE] online.cfg is a named pipe (FIFO), not a settings file: the defaults stand, and it is "
                     "not replaced\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("not a regular file"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_fifo("online.cfg"));
  fs::remove("online.cfg");

  log = start("name=ann\nvoice=0\n");
  fs::permissions("online.cfg", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(save_cfg());
  EXPECT_FALSE(save_cfg());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[ONLINE] online.cfg is read-only: it is not replaced, and the online settings changed now last only "
            "until the program ends\n");
  EXPECT_EQ(slurp("online.cfg"), "name=ann\nvoice=0\n");
  EXPECT_FALSE(fs::exists("online.cfg.tmp"));
}

}  // namespace
