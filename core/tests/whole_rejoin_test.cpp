// Two copies of the program on the demonstration ROM set: the first hosts
// the LAN game and plays alone; the second joins while that game runs,
// leaves it and joins again. A cabinet that finds the other one in play
// alone asks it for its state, through the game state that watches the
// other's game (its latch word 0x802CF008) and its request machine; a
// cabinet playing alone never answers.
#include "core/testing/link_pair.h"
#include "vr/tests/x_server.h"

namespace {

using namespace link_pair;

constexpr u32 kFrames = 3400;  // each copy's run
// The joiner's session script: it joins at its frame 1900, leaves at 2500
// and joins again at 2600. The online layer restarts a right cabinet that
// links more than 880 frames after its last start (past its power-on
// handshake): the first link restarts the joiner, a few frames after frame
// 1900; the second comes less than 880 frames after that restart and takes
// the cabinet as it stands.
constexpr u32 kJoinAt = 1900, kLeaveAt = 2500, kRejoinAt = 2600;
// The bytes whose changes each copy's log notes frame by frame: the other
// cabinet's frame type last received, the top-level mode, the set-up mode's
// scene byte, the watching game state's latch (low byte), the request
// machine's state (low byte), the two cabinets' link status bytes as this
// one holds them (its own, sent in its frames, and the other's as last
// received) and the answering machine's state (low byte).
constexpr u32 kPeerTypeAt = 0x2F3502u, kTopModeAt = 0x2CED8Fu, kSceneAt = 0x33B1F4u, kLatchAt = 0x2CF00Bu;
constexpr u32 kRequestAt = 0x2CEC07u, kOwnStatusAt = 0x2F3FFCu, kPeerStatusAt = 0x2F3FFDu, kSendStateAt = 0x2CEC13u;
// The request machine's wait for the other's transfer to end (its state 2)
// lasts 240 steps: the first negative result comes on the 240th, and the
// screen of the watching state goes back to scene 8 in that frame. The
// text-window screen of scenes 8 and 9 runs 180 frames and then goes to
// scene 12 while the other cabinet plays alone (link agreement code 5), to
// scene 26 otherwise.
constexpr u32 kTransferWait = 240, kTextWindowFrames = 180;

// One run of the watching game state: the frame its screen (scene 13)
// started it, the frame its request was seen by the other cabinet (the
// request machine's state 2), and the frame its screen gave up (scene 8).
struct watch_run {
  u32 start, seen, gave_up;
};

// The value the byte took at exactly that frame (-1 when it did not change
// then).
int value_at(const std::vector<std::pair<u32, int>>& changes, u32 frame) {
  int v = -1;
  for (const auto& c : changes)
    if (c.first == frame) v = c.second;
  return v;
}

// The first change after `frame` to the value (0 when none).
u32 next_change_to(const std::vector<std::pair<u32, int>>& changes, u32 frame, int value) {
  for (const auto& c : changes)
    if (c.first > frame && c.second == value) return c.first;
  return 0;
}

// The frame of the last change to the value at or before `frame` (0 when
// none).
u32 last_change_to(const std::vector<std::pair<u32, int>>& changes, u32 frame, int value) {
  u32 at = 0;
  for (const auto& c : changes)
    if (c.first <= frame && c.second == value) at = c.first;
  return at;
}

std::vector<watch_run> watch_runs(const std::string& log) {
  const auto scene = byte_changes(log, kSceneAt), request = byte_changes(log, kRequestAt);
  std::vector<watch_run> runs;
  for (const auto& c : scene) {
    if (c.second != 13) continue;
    watch_run w{c.first, next_change_to(request, c.first, 2), next_change_to(scene, c.first, 8)};
    runs.push_back(w);
  }
  return runs;
}

// The host's player puts in two coins at frames 600 and 640; the play-mode
// choice, with no partner linked, ends in a game alone (link mode 1), which
// runs to the end. The joiner links at its frame 1900: its cabinet restarts
// and its attract cycle finds the host playing alone (code 5), so its
// text-window screen goes to the game-state screen, whose game state asks
// the host for its state. The host's answering machine idles while it plays
// alone, so the request runs out; the screen goes back to scene 8 and asks
// again 180 frames later. The joiner leaves in its second text-window
// screen, which then ends in scene 26 (the title); joined again, it finds
// the host playing alone when the title's ranking display ends, and asks
// again.
TEST(WholeLink, ACabinetThatJoinsAGamePlayedAloneAsksForItsStateInVainLeavesAndRejoins) {
  machine_lock lock;
  ASSERT_TRUE(lock.held()) << kLockFile;
  if (!port_free(kLanPort)) GTEST_SKIP() << "UDP port " << kLanPort << " is in use by another program";
  x_test::XServer server;
  if (!server.start()) GTEST_SKIP() << "no Xvfb: cannot start an X server";
  std::string dirs[2];
  ASSERT_TRUE(make_copies(dirs)) << dirs[0] << " " << dirs[1];
  start_watch windows;
  ASSERT_TRUE(windows.start(dirs)) << "cannot watch the X server's windows and the copies' folders";
  const std::string common =
      "env -u VDL_INSTANCE SDL_AUDIODRIVER=dummy VDL_NO_STANDIN=1 VDL_NET_LEAD=0 VDL_NET_STATUS=1 "
      "VDL_MENU_TIMEOUT=1 ASAN_OPTIONS=detect_leaks=0 ";
  char watch[160];
  std::snprintf(watch, sizeof watch, " VDVR_RAMWATCH=%X,%X,%X,%X,%X,%X,%X,%X", kPeerTypeAt, kTopModeAt, kSceneAt,
                kLatchAt, kRequestAt, kOwnStatusAt, kPeerStatusAt, kSendStateAt);
  const std::string run = std::string(watch) + " ./vdl --desktop --no-dialog --frames " + std::to_string(kFrames) +
                          " >stdout.txt 2>stderr.txt </dev/null";
  const std::string address = "127.0.0.1:" + std::to_string(kLanPort);
  const std::string host = "cd " + dirs[0] + " && timeout " + std::to_string(kTimeoutSeconds) + " " + common +
                           "VDL_PRESS=1@600+6,1@640+6 VDL_NET_SCRIPT=30:host" + run;
  const std::string join = "cd " + dirs[1] + " && timeout " + std::to_string(kTimeoutSeconds) + " " + common +
                           "VDL_NET_SCRIPT='" + std::to_string(kJoinAt) + ":join=" + address + ";" +
                           std::to_string(kLeaveAt) + ":leave;" + std::to_string(kRejoinAt) + ":join=" + address + "'" +
                           run;
  EXPECT_EQ(shell_run("(" + host + ") & (" + join + ") & wait"), 0);
  windows.finish();
  whole_run r[2];
  for (int i = 0; i < 2; ++i) {
    r[i].dir = dirs[i];
    read_run(r[i]);
    r[i].code = 0;
    std::printf("[WHOLE] joined alone, copy %d: %zu routines entered, %u frames\n", i + 1, r[i].routines.size(),
                r[i].frames());
    expect_clean(r[i]);
  }
  const whole_run& hosting = r[0];
  const whole_run& joining = r[1];

  // The online layer: two sessions; the host waits for the partner that
  // left and takes it back; the joiner's first link restarts its cabinet
  // through the test switch, the second does not.
  EXPECT_EQ(lines_with(joining.log, ": session in slot"), 2) << joining.log;
  EXPECT_EQ(lines_with(joining.log, "P2 linked after its power-on handshake: the cabinet restarts (TEST)"), 1);
  const size_t left = hosting.log.find("PARTNER LEFT - WAITING FOR REJOIN");
  ASSERT_NE(left, std::string::npos) << hosting.log;
  EXPECT_NE(hosting.log.find("IS BACK - LINKED AGAIN", left), std::string::npos);

  // The host plays alone from its game's start to the end: one change of
  // the top-level mode to 6 and none after it, link mode 1, and its
  // answering machine in its idle state 0 (started with link mode 1), which
  // never raises the transfer bit 5 of its status byte. It did see the
  // joiner's request bit 4.
  constexpr u32 kLinkMode = 0x802F3FD0u, kSendState = 0x802CEC10u;
  const auto host_modes = byte_changes(hosting.log, kTopModeAt);
  ASSERT_FALSE(host_modes.empty());
  EXPECT_EQ(host_modes.back().second, 6);
  EXPECT_LT(host_modes.back().first, kJoinAt);
  EXPECT_EQ(hosting.sword(kTopMode), 6);
  EXPECT_EQ(hosting.sword(kLinkMode), 1);
  EXPECT_EQ(hosting.sword(kSendState), 0);
  for (const auto& c : byte_changes(hosting.log, kOwnStatusAt))
    EXPECT_EQ(c.second & 0x20, 0) << "the host's status byte at frame " << c.first;
  bool request_seen = false;
  for (const auto& c : byte_changes(hosting.log, kPeerStatusAt)) request_seen = request_seen || (c.second & 0x10);
  EXPECT_TRUE(request_seen) << "the joiner's request bit never reached the host";

  // The joiner's watching game state ran once in each session and each
  // time asked in vain.
  const auto scene = byte_changes(joining.log, kSceneAt);
  const auto latch = byte_changes(joining.log, kLatchAt);
  const auto request = byte_changes(joining.log, kRequestAt);
  const auto own = byte_changes(joining.log, kOwnStatusAt);
  const std::vector<watch_run> runs = watch_runs(joining.log);
  ASSERT_EQ(runs.size(), 2u) << "the watching game state's runs";
  EXPECT_LT(runs[0].gave_up, kLeaveAt);
  EXPECT_GT(runs[1].start, kRejoinAt);
  for (const watch_run& w : runs) {
    std::printf("[WHOLE] joined alone: the watching state from frame %u, seen at %u, given up at %u\n", w.start, w.seen,
                w.gave_up);
    // The screen's set-up starts the state and steps it once in the same
    // frame: the request machine's state 0 raises bit 4 of this cabinet's
    // status byte (bit 6 stays clear: the state asks with argument 0) and
    // moves to state 1.
    EXPECT_EQ(value_at(latch, w.start), 1) << w.start;
    EXPECT_EQ(value_at(request, w.start), 1) << w.start;
    EXPECT_EQ(value_at(own, w.start), 0x10) << w.start;
    // The host's copy of this cabinet's byte shows bit 4 and its own byte
    // has bit 5 clear: state 2, and bit 4 is lowered in that frame. Its wait
    // for the host's bit 5 to fall then runs out on the 240th step.
    ASSERT_NE(w.seen, 0u) << w.start;
    EXPECT_LT(w.seen, w.start + 16) << "state 1 waits at most 16 steps";
    EXPECT_EQ(value_at(own, w.seen), 0) << w.seen;
    EXPECT_EQ(w.gave_up, w.seen + kTransferWait);
    // The text-window screen before it ran its 180 frames.
    EXPECT_EQ(w.start - 1 - last_change_to(scene, w.start, 9), kTextWindowFrames) << w.start;
  }
  // The state's latch is dropped with the next scene's set-up, and the
  // text-window screen runs again.
  EXPECT_EQ(value_at(latch, runs[0].gave_up + 1), 0);
  EXPECT_EQ(value_at(scene, runs[0].gave_up + 1), 9);
  // The text-window screen that runs when the joiner leaves ends in scene
  // 26: the host's frames have stopped, the agreement code is no longer 5.
  const u32 leave_screen = last_change_to(scene, kLeaveAt, 9);
  EXPECT_GT(leave_screen, runs[0].gave_up);
  EXPECT_EQ(value_at(scene, leave_screen + kTextWindowFrames), 26);
  // At the end the last request has run out and is stepped no more: state
  // 2, its counter at 0. The hold flag its state 0 raised stays up: only
  // the other cabinet's view and colour block, the transfer's last
  // message, would lower it.
  constexpr u32 kRequestState = 0x802CEC04u, kRequestCounter = 0x802CEC08u, kHoldFlag = 0x802CF034u;
  EXPECT_GT(kFrames, runs[1].gave_up);
  EXPECT_EQ(joining.sword(kRequestState), 2);
  EXPECT_EQ(joining.sword(kRequestCounter), 0);
  EXPECT_EQ(joining.sword(kHoldFlag), 1);
  if (!HasFailure())
    for (const std::string& dir : dirs) shell_run("rm -rf " + dir);
}

}  // namespace
