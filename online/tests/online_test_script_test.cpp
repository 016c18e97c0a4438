// The online test script: reading entries (and stopping at bad ones), when
// frame and timed entries run, what each command reaches, status lines, and
// "online-test.txt" with its refused paths and ignored lines.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "online/online_test_script.h"
#include "online/tests/session_fixture.h"

using namespace sessiontest;

namespace {

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(TestScriptParse, EntriesAndWhereReadingStops) {
  struct Case {
    const char* script;
    int count;
    bool malformed;
    const char* last;  // command of the last entry read
  };
  const std::string long_command = "1:" + std::string(100, 'x');
  const Case cases[] = {
      {"t3000:hostroom;600:pickroom", 2, false, "pickroom"},
      {" 5:host;\n 10:join=10.0.0.1:27750 ;", 2, false, "join=10.0.0.1:27750"},
      {";;7:leave", 1, false, "leave"},
      {"4294967295:mute", 1, false, "mute"},
      {"1:host;4294967296:mute", 1, true, "host"},
      {"1:host;99999999999999999999:mute", 1, true, "host"},
      {"1:host;x:b;2:c", 1, true, "host"},
      {"t:host", 0, true, ""},
      {"12 host", 0, true, ""},
      {long_command.c_str(), 1, false, nullptr},
      {"", 0, false, ""},
  };
  for (const Case& k : cases) {
    test_entry e[TEST_ENTRIES_MAX];
    bool bad = false;
    const int n = test_script_parse(k.script, e, TEST_ENTRIES_MAX, &bad);
    EXPECT_EQ(n, k.count) << k.script;
    EXPECT_EQ(bad, k.malformed) << k.script;
    if (n > 0 && k.last) {
      EXPECT_STREQ(e[n - 1].command, k.last) << k.script;
    }
  }
  test_entry e[4];
  bool bad = false;
  ASSERT_EQ(test_script_parse("t3000:hostroom;600:pickroom", e, 4, &bad), 2);
  EXPECT_TRUE(e[0].timed);
  EXPECT_EQ(e[0].at, 3000u);
  EXPECT_FALSE(e[1].timed);
  EXPECT_EQ(e[1].at, 600u);
  ASSERT_EQ(test_script_parse(long_command.c_str(), e, 4, &bad), 1);
  EXPECT_EQ(std::string(e[0].command), std::string(63, 'x'));
  EXPECT_EQ(test_script_parse("1:a;2:b;3:c;4:d;5:e", e, 4, &bad), 4);
}

TEST(TestScriptParse, OutputPathsStayInsideTheProgramFolder) {
  for (const char* ok : {"voice.wav", "out/voice.wav", "./a..b/c.wav", "..wav"})
    EXPECT_TRUE(test_path_inside(ok)) << ok;
  for (const char* bad : {"", "/tmp/voice.wav", "\\\\server\\x.wav", "C:\\x.wav", "c:x.wav", "../voice.wav",
                          "out/../../voice.wav", "out\\..\\x", "..", "a/\x01.wav"})
    EXPECT_FALSE(test_path_inside(bad)) << bad;
}

class TestScript : public SessionTest {
 protected:
  std::string run(const std::string& file, int n) {
    if (!file.empty()) spit("online-test.txt", file);
    testing::internal::CaptureStderr();
    start_online("TESTER", 1);
    frames(n);
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(TestScript, TimedEntriesRunOnceWhenTheirTimeComesAndFrameEntriesOnTheirFrame) {
  const std::string log = run("script=t3000:hostroom;600:pickroom\n", 700);
  EXPECT_EQ(count(log, ": hostroom\n"), 1u) << log;
  // The first call is on frame 1 (the clock's start); 3000 ms later is frame
  // 1 + ceil(3000 / 17).
  EXPECT_NE(log.find("[ONLINE] test frame 178: hostroom\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[ONLINE] test frame 600: pickroom\n"), std::string::npos);
  EXPECT_NE(log.find("[ONLINE] online-test.txt: script 't3000:hostroom;600:pickroom'\n"), std::string::npos);
  // hostroom began opening a lobby room; nothing answers at the test's server,
  // so the attempt ends 8000 ms later.
  EXPECT_NE(log.find("[ONLINE] ROOM CODE "), std::string::npos);
  EXPECT_NE(log.find("[ONLINE] NO ANSWER FROM THE SERVER\n"), std::string::npos);
  EXPECT_EQ(ses.mode, SESSION_MODE_NONE);
}

// Frame k calls at (k - 1) x 17 ms: an entry due at exactly 3009 ms runs on
// frame 178 and only then, one due a millisecond later on frame 179.
TEST_F(TestScript, ATimedEntryDueExactlyAtACallRunsOnThatCallOnly) {
  const std::string log = run("script=t3009:ping;t3010:pong\n", 200);
  EXPECT_EQ(count(log, ": ping\n"), 1u) << log;
  EXPECT_NE(log.find("[ONLINE] test frame 178: ping\n"), std::string::npos) << log;
  EXPECT_EQ(count(log, ": pong\n"), 1u) << log;
  EXPECT_NE(log.find("[ONLINE] test frame 179: pong\n"), std::string::npos) << log;
}

TEST_F(TestScript, CommandsWithoutTheirValueGoToTheFrontEnd) {
  const std::string log = run("script=2:join;3:talk=abc;4:freeze=99999999999;5:talk=1;6:frobnicate=2\n", 8);
  EXPECT_NE(log.find("[ONLINE] test frame 2: join\n[TEST] unknown action join\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[ONLINE] test: talk=abc refused: no number\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[ONLINE] test: freeze=99999999999 refused"), std::string::npos) << log;
  EXPECT_NE(log.find("[TEST] unknown action frobnicate\n"), std::string::npos);
  EXPECT_TRUE(ses.test_talk);
  EXPECT_EQ(ses.mode, SESSION_MODE_NONE);
}

// Values of the number commands on both sides of their ranges: freeze takes
// 0 to 60000 ms, talk any whole number (0 lets the key go) and nothing else.
TEST_F(TestScript, NumberValuesOnBothSidesOfTheirRanges) {
  const std::string log =
      run("script=2:freeze=-1;3:freeze=60001;4:freeze=0;5:talk=1;6:talk=0;7:talk= 1;8:talk=;9:talk=2x\n", 10);
  EXPECT_NE(log.find("[ONLINE] test: freeze=-1 refused: no number of milliseconds from 0 to 60000\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[ONLINE] test: freeze=60001 refused: no number of milliseconds from 0 to 60000\n"),
            std::string::npos);
  EXPECT_NE(log.find("[ONLINE] test frame 4: freeze 0\n"), std::string::npos);
  EXPECT_EQ(log.find("freeze=0 refused"), std::string::npos);
  EXPECT_EQ(count(log, "refused: no number of milliseconds"), 2u);
  EXPECT_NE(log.find("[ONLINE] test: talk= 1 refused: no number\n"), std::string::npos);
  EXPECT_NE(log.find("[ONLINE] test: talk= refused: no number\n"), std::string::npos);
  EXPECT_NE(log.find("[ONLINE] test: talk=2x refused: no number\n"), std::string::npos);
  EXPECT_EQ(count(log, "refused: no number\n"), 3u);
  EXPECT_FALSE(ses.test_talk);  // talk=0 at frame 6; what followed was refused
}

// Lines of "online-test.txt" up to 299 characters count, 300 do not; a script
// of 255 characters is kept whole, one of 256 is cut with a line that says so.
TEST_F(TestScript, FileLinesAndScriptsOnTheirLengthBounds) {
  const std::string s255 = "5:mute" + std::string(249, ';');
  const std::string file = "script=1:" + std::string(290, 'a') + "\n" +  // 299 characters
                           "script=" + std::string(293, 'b') + "\n" +    // 300 characters
                           "script=" + s255 + "\n" +                     // kept whole
                           "script=" + s255 + "x\n";                     // cut to the same
  const std::string log = run(file, 6);
  EXPECT_NE(log.find("[ONLINE] online-test.txt: line 1: the script is cut to 255 characters\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("[ONLINE] online-test.txt: line 2 is longer than 299 characters: ignored\n"), std::string::npos);
  EXPECT_EQ(log.find("line 3"), std::string::npos);
  EXPECT_NE(log.find("[ONLINE] online-test.txt: line 4: the script is cut to 255 characters\n"), std::string::npos);
  EXPECT_NE(log.find("[ONLINE] online-test.txt: script '" + s255 + "'\n"), std::string::npos);
  EXPECT_NE(log.find("[ONLINE] test frame 5: mute\n"), std::string::npos);
}

TEST_F(TestScript, TheFileWinsOverTheEnvironmentAndStatusLinesComeEvery300Frames) {
  setenv("VDL_NET_SCRIPT", "2:restartapp", 1);
  spit("online-test.txt", "status=1\nscript=3:mute\n");
  testing::internal::CaptureStderr();
  start_online("TESTER", 1);
  frames(299);
  for (int i = 0; i < 40; ++i) {
    now += 40;
    vdl_online_service();  // timed calls only: no status line on frame 299
  }
  frames(351);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("restartapp"), std::string::npos);
  EXPECT_NE(log.find("[ONLINE] test frame 3: mute\n"), std::string::npos);
  EXPECT_TRUE(online_cfg.cfg_muted);
  EXPECT_EQ(count(log, " side P1 link stand-in alive "), 2u) << log;
  EXPECT_NE(log.find("[ONLINE] frame 300 side P1 link stand-in alive "), std::string::npos);
  EXPECT_NE(log.find("[ONLINE] frame 600 side P1 link stand-in alive "), std::string::npos);
  EXPECT_NE(log.find("| room 0 - | partner-state "), std::string::npos);
}

TEST_F(TestScript, BadLinesOfTheFileAreLoggedAndIgnored) {
  const std::string file = "# a comment\nstatus=2\nvoice_out=../../etc/voice.wav\nvoice_out=/tmp/voice.wav\n" +
                           std::string(400, 'y') + "\nscript=4:mute\n";
  const std::string log = run(file, 5);
  EXPECT_NE(log.find("[ONLINE] online-test.txt: line 1 ignored: '# a comment'\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[ONLINE] online-test.txt: line 2 ignored: 'status=2'\n"), std::string::npos);
  EXPECT_NE(log.find("line 3: voice_out '../../etc/voice.wav' refused"), std::string::npos);
  EXPECT_NE(log.find("line 4: voice_out '/tmp/voice.wav' refused"), std::string::npos);
  EXPECT_NE(log.find("line 5 is longer than 299 characters: ignored"), std::string::npos);
  EXPECT_NE(log.find("[ONLINE] test frame 4: mute\n"), std::string::npos);  // the line after it still counts
  EXPECT_EQ(log.find("frame 300 side"), std::string::npos);
}

// A named pipe under the file's name is never opened (it would hold the
// first frame for ever): the log says what it is, and the environment's
// script runs as if there were no file.
TEST_F(TestScript, WhatIsNoFileIsSaidAndTheEnvironmentsScriptRuns) {
  ASSERT_EQ(mkfifo("online-test.txt", 0644), 0);
  setenv("VDL_NET_SCRIPT", "3:mute", 1);
  const std::string log = run("", 5);
  unsetenv("VDL_NET_SCRIPT");
  EXPECT_NE(log.find("[ONLINE] online-test.txt is a named pipe (FIFO), not a regular file: ignored\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[ONLINE] test frame 3: mute\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("online-test.txt: script"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::is_fifo("online-test.txt"));
}

TEST_F(TestScript, AMalformedEntryStopsTheScriptWithALogLine) {
  const std::string log = run("script=2:mute;x3:mute;4:mute\n", 6);
  EXPECT_EQ(count(log, ": mute\n"), 1u);
  EXPECT_NE(log.find("[ONLINE] test script: entry 2 is malformed: it and the rest are ignored\n"), std::string::npos);
}

}  // namespace
