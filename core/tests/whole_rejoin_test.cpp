// Two copies of the program on the demonstration ROM set: the first hosts
// the LAN game and plays alone; the second joins while that game runs,
// leaves it and joins again. A cabinet that finds the other one in play
// alone asks it for its state, through the game state that watches the
// other's game (its latch word 0x802CF008) and its request machine; a
// cabinet playing alone never answers.
#include "core/testing/link_pair.h"

namespace {

using namespace link_pair;

// The joiner's run, and its session script: it joins at its frame 60,
// leaves at 1400 and joins again at 1650. It starts once the host's game
// has started (frame 1611 of the host's), so that its frames count from
// then on; the host runs long enough to stay in play, and linked, to the
// joiner's end.
//
// The joiner links before its power-on handshake is over, and its attract
// cycle begins with the host in play alone (link agreement code 5): the
// text-window screen (scene 9) from frame 516, the watching state from 697
// and again, 432 frames later, from 1129; the text-window screen after that
// runs from 1380, when the joiner leaves, and ends (frame 1560) before it
// joins again. The online layer restarts a right cabinet whose game took
// the left side for its link (as its set-up mode began): the joiner's game
// took the right side at frame 521, the first link being on by then, and
// keeps it through the leave (it begins no new set-up phase before the
// second link): the second link restarts nothing, and the watching state
// runs again on the attract cycle as it goes (once or twice by the end, the
// last time perhaps cut off by it).
constexpr u32 kFrames = 2600, kHostFrames = 4800;
constexpr u32 kJoinAt = 60, kLeaveAt = 1400, kRejoinAt = 1650;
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
// runs to the end. The joiner's attract cycle finds the host playing alone
// (code 5), so its text-window screen goes on to the game-state screen,
// whose game state asks the host for its state. The host's answering
// machine idles while it plays alone, so the request runs out; the screen
// goes back to scene 8 and asks again 180 frames later. The text-window
// screen that runs when the joiner leaves ends in the title (scene 26);
// joined again, the joiner asks again.
TEST(WholeLink, ACabinetThatJoinsAGamePlayedAloneAsksForItsStateInVainLeavesAndRejoins) {
  // The joiner starts once the host's game has started: its run then goes
  // by its own frames, however far the host has got.
  char plays[32];
  std::snprintf(plays, sizeof plays, " %06X: 5 -> 6", kTopModeAt);
  const std::string address = lan_address();
  linked_pair run;
  if (!run_linked({.name = "joined alone",
                   .frames = kFrames,
                   .host_frames = kHostFrames,
                   .lead = 0,
                   .set = set_form::plain,
                   .watch = {kPeerTypeAt, kTopModeAt, kSceneAt, kLatchAt, kRequestAt, kOwnStatusAt, kPeerStatusAt,
                             kSendStateAt},
                   .host = {.coins = 2, .presses = "", .aim = "", .script = ""},
                   .joiner = {.waits_for_play = false,
                              .pulls_to_join = false,
                              .presses = "",
                              .aim = "",
                              .script = std::to_string(kJoinAt) + ":join=" + address + ";" + std::to_string(kLeaveAt) +
                                        ":leave;" + std::to_string(kRejoinAt) + ":join=" + address,
                              .start_marker = plays,
                              .ram_dump_at = 0}},
                  run))
    return;
  const whole_run(&r)[2] = run.r;
  const whole_run& hosting = r[0];
  const whole_run& joining = r[1];

  // The online layer: two sessions; the host waits for the partner that
  // left and takes it back; neither of the joiner's links restarts its
  // cabinet (its game took the right side at its set-up and kept it), and
  // its game's side for the link is the right one at the end.
  EXPECT_EQ(lines_with(joining.log, ": session in slot"), 2) << joining.log;
  EXPECT_EQ(lines_with(joining.log, "the cabinet restarts (TEST)"), 0);
  EXPECT_EQ(joining.word(0x802F3FD4u), 1u);
  const size_t left = hosting.log.find("PARTNER LEFT - WAITING FOR REJOIN");
  ASSERT_NE(left, std::string::npos) << hosting.log;
  EXPECT_NE(hosting.log.find("IS BACK - LINKED AGAIN", left), std::string::npos);
  // The joiner's link chip drops the host's packets at its first link only.
  // It links before its program's start-up has reset the link driver and
  // turned the board's interrupts on (near its frame 215): until then
  // nothing reads its receive queue, which keeps 2,048 words of the host's
  // packets and drops the oldest. From then on the driver takes each packet
  // as it comes, the lead limit of 0 keeping the two copies together, and
  // the count stands from its first status line (frame 300) to the end, the
  // second link included. The host's chip drops none.
  const auto joiner_drops = status_drops(joining.log);
  ASSERT_FALSE(joiner_drops.empty());
  EXPECT_EQ(joiner_drops.front().first, 300u);
  EXPECT_GT(joiner_drops.front().second, 0u);
  for (const auto& [frame, n] : joiner_drops) EXPECT_EQ(n, joiner_drops.front().second) << "frame " << frame;
  std::printf("[WHOLE] joined alone: the joiner's link chip dropped %u of the host's packets before its driver ran\n",
              joiner_drops.front().second);
  for (const auto& [frame, n] : status_drops(hosting.log)) EXPECT_EQ(n, 0u) << "the host, frame " << frame;

  // The host plays alone from its game's start to the end: one change of
  // the top-level mode to 6 and none after it, link mode 1, and its
  // answering machine in its idle state 0 (started with link mode 1), which
  // never raises the transfer bit 5 of its status byte. It did see the
  // joiner's request bit 4.
  constexpr u32 kLinkMode = 0x802F3FD0u, kSendState = 0x802CEC10u;
  const auto host_modes = byte_changes(hosting.log, kTopModeAt);
  ASSERT_FALSE(host_modes.empty());
  EXPECT_EQ(host_modes.back().second, 6);
  EXPECT_EQ(hosting.sword(kTopMode), 6);
  EXPECT_EQ(hosting.sword(kLinkMode), 1);
  EXPECT_EQ(hosting.sword(kSendState), 0);
  for (const auto& c : byte_changes(hosting.log, kOwnStatusAt))
    EXPECT_EQ(c.second & 0x20, 0) << "the host's status byte at frame " << c.first;
  bool request_seen = false;
  for (const auto& c : byte_changes(hosting.log, kPeerStatusAt)) request_seen = request_seen || (c.second & 0x10);
  EXPECT_TRUE(request_seen) << "the joiner's request bit never reached the host";

  // The joiner's watching game state ran twice before it left and again
  // after it came back, every time in vain; it did not run while the
  // joiner was away. A run the joiner's end cuts off can only be the last.
  const auto scene = byte_changes(joining.log, kSceneAt);
  const auto latch = byte_changes(joining.log, kLatchAt);
  const auto request = byte_changes(joining.log, kRequestAt);
  const auto own = byte_changes(joining.log, kOwnStatusAt);
  const u32 back = frame_of_line(joining.log.substr(joining.log.find(": session in slot") + 1), ": session in slot");
  std::vector<watch_run> runs = watch_runs(joining.log);
  ASSERT_GE(runs.size(), 3u) << "the watching game state's runs";
  const bool cut_off = runs.back().gave_up == 0;
  if (cut_off) runs.pop_back();
  ASSERT_GE(runs.size(), 3u);
  EXPECT_LT(runs[1].gave_up, kLeaveAt);
  EXPECT_GT(runs[2].start, back) << "a run while the joiner was away";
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
    // The text-window screen before it ran its 180 frames. The state's
    // latch is dropped with the next scene's set-up, and the text-window
    // screen runs again, in the frame after the give-up: a run that gives up
    // in the joiner's last frame (the link's start, slower on a busy
    // machine, sets where the runs fall) has no such frame.
    EXPECT_EQ(w.start - 1 - last_change_to(scene, w.start, 9), kTextWindowFrames) << w.start;
    if (w.gave_up < kFrames) {
      EXPECT_EQ(value_at(latch, w.gave_up + 1), 0) << w.gave_up;
      EXPECT_EQ(value_at(scene, w.gave_up + 1), 9) << w.gave_up;
    }
  }
  // The second run came after the first's wait for the host's echo and its
  // 240 steps, the frame of scene 8, the text-window screen's 180 frames and
  // the frame of scene 12.
  EXPECT_EQ(runs[1].start - runs[0].start, (runs[0].seen - runs[0].start) + kTransferWait + 1 + kTextWindowFrames + 1);
  // The text-window screen that runs when the joiner leaves ends in scene
  // 26: the host's frames have stopped, the agreement code is no longer 5.
  const u32 leave_screen = last_change_to(scene, kLeaveAt, 9);
  EXPECT_EQ(leave_screen, runs[1].gave_up + 1);
  EXPECT_LT(leave_screen + kTextWindowFrames, back);
  EXPECT_EQ(value_at(scene, leave_screen + kTextWindowFrames), 26);
  // At the end the last request has run out and is stepped no more (state
  // 2, its counter at 0), unless the end cut a run off. The hold flag its
  // state 0 raised stays up: the other cabinet's view and colour block, the
  // transfer's last message, would lower it, and the start of this
  // cabinet's own answering machine does, but only in the frame whose
  // state 0 raises it again.
  constexpr u32 kRequestState = 0x802CEC04u, kRequestCounter = 0x802CEC08u, kHoldFlag = 0x802CF034u;
  if (!cut_off) {
    EXPECT_EQ(joining.sword(kRequestState), 2);
    EXPECT_EQ(joining.sword(kRequestCounter), 0);
  }
  EXPECT_EQ(joining.sword(kHoldFlag), 1);
}

}  // namespace
