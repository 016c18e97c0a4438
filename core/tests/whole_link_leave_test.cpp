// Two copies of the program on the demonstration ROM set, linked and
// playing as in the linked run, where one of them leaves the online game
// in the middle of the linked play (its session script's leave, what LEAVE
// ONLINE GAME and STOP HOSTING do): first the joiner, then the host. Both
// copies play on alone to the end of their runs, the host's player scoring
// on at its stage's targets. The joiner, which has lost the link either
// way, walks the host's player's record itself from then on: that way ends
// in its own end node, which enters no result for the other cabinet's
// player, and the record stays on that node.
//
// The joiner links after its game took its side for the link (frame 521,
// as its set-up mode begins): at its frame 700 in the first run, 881 in the
// second, each restarting its cabinet through the TEST switch once to link.
// The host that leaves says nothing to its member: the joiner is told that
// its partner is gone once the partner's frames have stopped for a link's
// time-out, and plays on alone.
#include <chrono>

#include "core/testing/link_pair.h"
#include "guest/player_record.h"

namespace {

using namespace link_pair;

// The frames of the joiner's join (its session script) in the two runs.
// Its restart moves its join credit 1,060 frames past it: the credit comes
// some 1,128 frames after the join (near frame 1,830 and 2,010), and its
// trigger pulls start its game from 10 frames before it to 270 after. The
// host's game waits on the joiner's set-up frames, and a joiner whose game
// starts too long after the host's (about 430 frames: passed and failed
// alike) leaves the host's stage unplayed: the host's player puts in its
// two coins, 40 frames apart, from 100 frames after the joiner's join, so
// that the two games start some 230 frames apart, as in the linked run.
// Both copies then play linked from some 1,340 frames after the join (near
// frame 2,040 and 2,220); the host's player reaches the stage's firing spot
// some 410 frames after the joiner's game began, and the first target
// stands some 100 frames later; the game sends its link data every 10, then
// every 37 frames in its first 250 frames of linked play. The leave comes
// 1,850 frames after the join, past all that; the other cabinet's record,
// no longer driven, reaches the end of its way about 50 frames after the
// link was gone, when the way ends in no node. The runs go on 600 frames
// past the leave, past the link's time-out of 10 s, and end before the
// host's route does (some 1,460 frames after its game began).
constexpr u32 kJoinBeforeLeaving = 700, kJoinBeforeTheHostLeaves = 881;
constexpr u32 kCreditAfterJoin = 1128, kCoinsAfterJoin = 100, kLeaveAfterJoin = 1850, kFramesAfterLeave = 600;
// The bytes each copy's log notes frame by frame: the main loop's pass
// counter (a line every frame, the frame clock of the log), the other
// cabinet's frame type last received, the top-level mode and this
// cabinet's count of its player's score events (low byte).
constexpr u32 kPassAt = 0x2CED13u, kPeerFrameTypeAt = 0x2F3502u, kTopModeAt = 0x2CED8Fu, kOwnEventsAt = 0x2F3FE5u;
// The node id of the end of the host's player's way (route_tables.cpp).
constexpr u16 kWayEndId = 0x0014;

// The host's player aims at the picture's centre from frame 1,900 and
// stands out of cover from `from` = 2,000 to `end`, pulling every 10 frames
// from 2,180: the linked run's shots, on past the leave, ending 100 frames
// before the runs do. The joiner's player aims and shoots so only after its
// join pulls (its aim on the play-mode choice is left where it was, as in
// the linked run, whose join pulls end before frame 1,900).
std::string play_aim(u32 at) { return "0.5:0.5@" + std::to_string(at); }
std::string play_shots(u32 from, u32 end) { return press(kPedal, from, end - from) + pulls(from + 180, end + 1, 10); }

// The emulated frame at which the log holds `what`: the frame of the last
// RAM-watch line before it (0 when the log does not hold it).
u32 frame_at(const std::string& log, const std::string& what) {
  const size_t at = log.find(what);
  if (at == std::string::npos) return 0;
  const size_t line = log.rfind("[RAM] frame ", at);
  return line == std::string::npos ? 0 : u32(std::strtoul(log.c_str() + line + 12, nullptr, 10));
}

enum class leaver { joiner, host };

void run_and_leave(leaver who) {
  const bool host_leaves = who == leaver::host;
  const u32 join_at = host_leaves ? kJoinBeforeTheHostLeaves : kJoinBeforeLeaving;
  const u32 credit_at = join_at + kCreditAfterJoin;
  const u32 leave_at = join_at + kLeaveAfterJoin, frames = leave_at + kFramesAfterLeave;
  const u32 coins_at = join_at + kCoinsAfterJoin;
  const std::string leave = ";" + std::to_string(leave_at) + ":leave";
  const auto started = std::chrono::steady_clock::now();
  linked_pair run;
  if (!run_linked({.name = host_leaves ? "the host leaves" : "the joiner leaves",
                   .frames = frames,
                   .host_frames = 0,
                   .lead = kOwnPacing,
                   .set = set_form::plain,
                   .watch = {kPassAt, kPeerFrameTypeAt, kTopModeAt, kOwnEventsAt},
                   .host = {.coins = 0,
                            .presses = press(kCoins, coins_at, 6) + press(kCoins, coins_at + 40, 6) +
                                       play_shots(2000, frames - 100),
                            .aim = play_aim(1900),
                            .script = host_leaves ? "30:host" + leave : ""},
                   .joiner = {.waits_for_play = true,
                              .pulls_to_join = false,
                              .presses = join_pulls(int(credit_at) - 10, int(credit_at) + 270) + "," +
                                         play_shots(credit_at + 380, frames - 100),
                              .aim = play_aim(credit_at + 280),
                              .script = std::to_string(join_at) + ":join=" + lan_address() + (host_leaves ? "" : leave),
                              .start_marker = "",
                              .ram_dump_at = 0}},
                  run))
    return;
  const whole_run(&r)[2] = run.r;
  const int gone = host_leaves ? 0 : 1;
  const char* names[2] = {"the host", "the joiner"};
  std::printf("[WHOLE] %s: both copies ran in %.0f s\n", host_leaves ? "the host leaves" : "the joiner leaves",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  // The leaving copy left the online game in linked play; the other lost
  // its partner then.
  const std::string& leaving = r[gone].log;
  EXPECT_NE(leaving.find("[ONLINE] LEFT THE ONLINE GAME - SINGLE PLAYER"), std::string::npos) << names[gone];
  EXPECT_NE(leaving.find("[LINK] K3J6 link disconnected"), std::string::npos) << names[gone];
  const u32 left_at = frame_at(leaving, "test frame " + std::to_string(leave_at) + ": leave");
  ASSERT_NE(left_at, 0u) << names[gone] << ": the leave is not in its log";
  for (int i = 0; i < 2; ++i) {
    const whole_run& copy = r[i];
    SCOPED_TRACE(names[i]);
    // Linked play when the leave came: both in play, each holding the
    // other's frames of play.
    EXPECT_EQ(held_at(byte_changes(copy.log, kTopModeAt), left_at), 6);
    EXPECT_EQ(held_at(byte_changes(copy.log, kPeerFrameTypeAt), left_at - 20), 4);
    // Each ran its whole run (read_pair has checked that it ran clean: no
    // trap, no jump to no known instruction, no fatal stop), still in its
    // game.
    EXPECT_EQ(copy.frames(), frames);
    EXPECT_EQ(copy.sword(kTopMode), 6);
    int later = 0;
    for (const auto& c : byte_changes(copy.log, kOwnEventsAt)) later += c.first > left_at + 100;
    std::printf("[WHOLE] %s: %d score events of its player from frame %u\n", names[i], later, left_at + 100);
    // The host's player scores on at the stage's targets, the link long
    // gone; the joiner's stage was the host's, its objects copies of the
    // host's, which go with the link: the joiner plays on in an empty stage.
    if (i == 0) {
      EXPECT_GT(later, 0) << "its player scored nothing from 100 frames after the leave (frame " << left_at << ")";
    }
  }
  // The joiner linked after its game had taken its side for the link: its
  // cabinet restarted once, and the game, on the P2 side, played linked
  // (above, at the leave).
  const whole_run& joining = r[1];
  EXPECT_EQ(lines_with(joining.log, "P2 linked after its power-on handshake: the cabinet restarts (TEST)"), 1)
      << joining.log;
  EXPECT_EQ(lines_with(joining.log, "no linked play"), 0);
  std::printf("[WHOLE] %s: the joiner joined at its frame %u, sides agreed at %u, its linked game from %u\n",
              host_leaves ? "the host leaves" : "the joiner leaves", join_at,
              frame_of_line(joining.log, ": sides agreed"), first_frame_of(byte_changes(joining.log, kTopModeAt), 5));
  if (host_leaves) {
    // The host said nothing to its member: the joiner was told that its
    // partner had gone once the host's frames had stopped for the link's
    // time-out (10 s: 600 frames at the display's rate, fewer on a starved
    // machine), its session ended, and it played on alone (above).
    const auto peer = byte_changes(joining.log, kPeerFrameTypeAt);
    const u32 stopped = !peer.empty() && peer.back().second == 0 ? peer.back().first : 0;
    const u32 told = frame_at(joining.log, "[ONLINE] PARTNER LEFT - WAITING FOR REJOIN");
    ASSERT_NE(stopped, 0u) << "the host's frames never stopped";
    ASSERT_NE(told, 0u) << "the joiner was never told";
    EXPECT_GT(told, stopped);
    EXPECT_LE(told, stopped + 660);
    EXPECT_NE(joining.log.find("[ONLINE] CONNECTION LOST - RECONNECTING"), std::string::npos);
    std::printf("[WHOLE] the host leaves: its frames stopped at the joiner's frame %u, the joiner told at %u\n",
                stopped, told);
  }
  // The joiner walks the host's player's record itself once the link is
  // gone: no longer driven, it has gone on to the end of its way and stays
  // there.
  const u32 other =
      player_record::kRecords + player_record::kRecordSize * (1 - joining.word(player_record::kLocalIndex));
  EXPECT_EQ(joining.word(other + player_record::PR_FLAGS) & player_record::kLinkDrivenBit, 0u);
  EXPECT_NE(joining.word(other + player_record::PR_NODE), 0xFFFFFFFFu);
  EXPECT_EQ(joining.half(other + player_record::PR_NODE_ID), kWayEndId);
}

TEST(WholeLinkLeave, TheJoinerLeavesTheLinkedGameAndBothPlayOnAlone) { run_and_leave(leaver::joiner); }

TEST(WholeLinkLeave, TheHostLeavesTheLinkedGameAndBothPlayOnAlone) { run_and_leave(leaver::host); }

}  // namespace
