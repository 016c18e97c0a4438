// Two copies of the program on the demonstration ROM set, linked and
// playing as in the linked run, where one of them leaves the online game
// in the middle of the linked play (its session script's leave, what LEAVE
// ONLINE GAME and STOP HOSTING do): first the joiner, then the host. Both
// copies play on alone to the end of their runs, the host's player scoring
// on at its stage's targets. The joiner, which has lost the link either
// way, walks the host's player's record itself from then on: that way ends
// in its own end node, which enters no result for the other cabinet's
// player, and the record stays on that node.
#include <chrono>

#include "core/testing/link_pair.h"
#include "guest/player_record.h"

namespace {

using namespace link_pair;

// Each copy's run, and the session frame of the leave: both copies play
// linked from about frame 2,070 (the linked run's stretch), the first
// target stands from near 2,220, and the other cabinet's record, no longer
// driven, reached the end of its way about 50 frames after the link was
// gone, when the way ended in no node. The runs go on 600 frames past the
// leave.
constexpr u32 kFrames = 2900, kLeaveAt = 2300;
// The bytes each copy's log notes frame by frame: the main loop's pass
// counter (a line every frame, the frame clock of the log), the other
// cabinet's frame type last received, the top-level mode and this
// cabinet's count of its player's score events (low byte).
constexpr u32 kPassAt = 0x2CED13u, kPeerFrameTypeAt = 0x2F3502u, kTopModeAt = 0x2CED8Fu, kOwnEventsAt = 0x2F3FE5u;
// The node id of the end of the host's player's way (route_tables.cpp).
constexpr u16 kWayEndId = 0x0014;

// Both players aim at the picture's centre and stand out of cover from
// frame 2,000 to 2,800, pulling every 10 frames from 2,180: the linked
// run's shots, on past the leave, ending 100 frames before the runs do.
constexpr const char* kPlayAim = "0.5:0.5@1900";
std::string play_shots() { return press(kPedal, 2000, 800) + pulls(2180, 2801, 10); }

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
  const std::string leave = ";" + std::to_string(kLeaveAt) + ":leave";
  const auto started = std::chrono::steady_clock::now();
  linked_pair run;
  if (!run_linked({.name = host_leaves ? "the host leaves" : "the joiner leaves",
                   .frames = kFrames,
                   .host_frames = 0,
                   .lead = kOwnPacing,
                   .set = set_form::plain,
                   .watch = {kPassAt, kPeerFrameTypeAt, kTopModeAt, kOwnEventsAt},
                   .host = {.coins = 2,
                            .presses = play_shots(),
                            .aim = kPlayAim,
                            .script = host_leaves ? "30:host" + leave : ""},
                   .joiner = {.waits_for_play = true,
                              .pulls_to_join = true,
                              .presses = play_shots(),
                              .aim = kPlayAim,
                              .script = host_leaves ? "" : "60:join=" + lan_address() + leave,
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
  const u32 left_at = frame_at(leaving, "test frame " + std::to_string(kLeaveAt) + ": leave");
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
    EXPECT_EQ(copy.frames(), kFrames);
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
  // The joiner walks the host's player's record itself once the link is
  // gone: no longer driven, it has gone on to the end of its way and stays
  // there.
  const whole_run& joining = r[1];
  const u32 other =
      player_record::kRecords + player_record::kRecordSize * (1 - joining.word(player_record::kLocalIndex));
  EXPECT_EQ(joining.word(other + player_record::PR_FLAGS) & player_record::kLinkDrivenBit, 0u);
  EXPECT_NE(joining.word(other + player_record::PR_NODE), 0xFFFFFFFFu);
  EXPECT_EQ(joining.half(other + player_record::PR_NODE_ID), kWayEndId);
}

TEST(WholeLinkLeave, TheJoinerLeavesTheLinkedGameAndBothPlayOnAlone) { run_and_leave(leaver::joiner); }

TEST(WholeLinkLeave, TheHostLeavesTheLinkedGameAndBothPlayOnAlone) { run_and_leave(leaver::host); }

}  // namespace
