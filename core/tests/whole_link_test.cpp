// Two copies of the program on the demonstration ROM set, linked on
// loopback in window mode (the desktop window under a private X server):
// the first hosts the LAN game, the second joins it. Each must end without
// a trap, an FP stop or a jump to no known instruction, see the other's
// link frames, and its player must score in the linked play.
#include "core/testing/link_pair.h"
#include "guest/player_record.h"

namespace {

using namespace link_pair;

constexpr u32 kFrames = 2600;  // each copy's run
// The lead limit of both copies (VDL_NET_LEAD): a copy runs a frame only
// while it has sent no more frames than it has received from the other.
// The other's packets that reach a copy between two of its emulated frames
// wait in its link chip's receive queue, which keeps at most 2,048 words
// and drops the oldest packets beyond that. With a lead limit of L, up to
// 2L + 2 of the other's frames can come in between two frames of this copy
// (it may run while L behind, the other then up to L + 1 ahead), each
// carrying a packet the link chip has not seen; in linked play the host's
// packets are up to 641 words long, so only L = 0 keeps them all (two
// packets of up to 1,011 bytes, the most a link frame carries, fit). The
// limit the pacing would take on its own grows with the ping, which a
// loaded machine raises to hundreds of milliseconds: 20 frames and more.
constexpr int kLeadLimit = 0;
// The stretch of frames on which each copy must hold the other's frames of
// play (see the test): from frame 2150 to the other's last frame, less the
// lead and one frame, the driver's 16 frames and 4 frames for the two
// copies' first session frames.
constexpr u32 kLinkedFrom = 2150, kLinkedTail = kLeadLimit + 1 + 16 + 4;
// The bytes whose changes each copy's log notes frame by frame (window mode
// writes "[RAM] frame F OFFSET: A -> B" for VDVR_RAMWATCH): the other
// cabinet's frame type last received, and the top-level mode.
constexpr u32 kPeerFrameTypeAt = 0x2F3502u, kTopModeAt = 0x2CED8Fu;

// The linked play's shots, the same on both copies. On a quiet machine the
// host's game is set up at frame 1610 and the joiner's at 1825; the host's
// player reaches the stage's firing spot near frame 2020, the joiner's near
// 2120 (about 410 and 295 frames into their games), and the stage's first
// target stands from near frame 2220 on both, about 100 frames after the
// later of the two came to the spot; the stage's targets then follow one
// another past the end of the run, and before the first one the stage gives
// both players the automatic gun, which fires every pull. Each player aims
// at the picture's centre from frame 1900 (after the joiner's join pulls,
// for which its gun stays where it was), is out of cover (pedal held) from
// 2000 to 2510 and pulls the trigger every 10 frames from 2180 to 2500: the
// targets stand in that window however the copies' starts spread by tens of
// frames. The shots end 100 frames before the runs do, so that the last
// points each cabinet sends the other have come in before either ends.
constexpr const char* kPlayAim = "0.5:0.5@1900";
std::string play_shots() { return press(kPedal, 2000, 510) + pulls(2180, 2501, 10); }

// Each copy receives the other's link frames: its copy of the other
// cabinet's date-time stamp and side is the other's own, and the other's
// set-up message went through the set-up decoder table. The host's player
// puts in two coins and starts, the play-mode choice takes the linked branch
// and the host's game starts as linked play; the joining copy, given a
// credit to join with by the online layer, starts its own on a trigger
// pull, and both play linked to the end of the run, where both players
// shoot at the stage's targets and score. With the lead limit kLeadLimit
// the link chips keep every packet, and each copy holds the other's frames
// of play on every frame of the stretch the pacing allows; with the
// program's own pacing (kOwnPacing) a copy the machine starves may take in
// more of the other's packets at once than its receive queue keeps, which
// drops the oldest: the drops are counted and printed, and the linked
// game's checks hold all the same (the link messages that carry the points
// are sent again until the other acknowledges them).
void run_linked_game(const char* name, int lead) {
  const bool every_packet = lead == kLeadLimit;
  // Paced at the display's rate (no VDVR_FAST): until they link, the two
  // copies run their frames at one pace, and on a quiet machine they link
  // within a frame or two of the same frames of their attract cycles. The
  // pacing holds only within the session: on a loaded machine one copy may
  // fall behind before it, and they link up to tens of frames apart (the
  // test reads each copy's first session frame). Linked, each waits for the
  // other's frames (the lead limit); which of the two is the frame ahead is
  // still a matter of time, so a frame of the other's may be taken in at
  // this copy's next frame or at the one after.
  linked_pair run;
  if (!run_linked({.name = name,
                   .frames = kFrames,
                   .host_frames = 0,
                   .lead = lead,
                   .set = set_form::plain,
                   .watch = {kPeerFrameTypeAt, kTopModeAt},
                   .host = {.coins = 2, .presses = play_shots(), .aim = kPlayAim, .script = ""},
                   .joiner = {.waits_for_play = true,
                              .pulls_to_join = true,
                              .presses = play_shots(),
                              .aim = kPlayAim,
                              .script = "",
                              .start_marker = "",
                              .ram_dump_at = 0}},
                  run))
    return;
  const whole_run(&r)[2] = run.r;
  const start_watch& windows = run.windows;
  std::printf("[WHOLE] %s: %d windows made %d x %d; %d copy held until the other powered on\n", name, windows.windows(),
              start_watch::kWidth, start_watch::kHeight, windows.held_starts());
  for (const whole_run& copy : r) EXPECT_NE(copy.log.find("[LINK] K3J6 link CONNECTED"), std::string::npos) << copy.log;
  constexpr u32 kLinkMode = 0x802F3FD0u, kSide = 0x802F3FD4u;
  constexpr u32 kPeerStamp = 0x802CEFE8u, kOwnStamp = 0x802CEFECu, kPeerSide = 0x802CEFF4u;
  for (int i = 0; i < 2; ++i) {
    const whole_run& me = r[i];
    const whole_run& other = r[1 - i];
    EXPECT_EQ(me.word(kPeerStamp), other.word(kOwnStamp)) << "copy " << i + 1;
    EXPECT_EQ(me.word(kPeerSide), other.word(kSide)) << "copy " << i + 1;
    EXPECT_TRUE(entered(me, 0x800B2B10u)) << "copy " << i + 1;  // writes its set-up message
    EXPECT_TRUE(entered(me, 0x800B307Cu)) << "copy " << i + 1;  // decodes the other's
  }
  EXPECT_NE(r[0].word(kSide), r[1].word(kSide));
  // One session for the whole run: the partner is never dropped and never
  // rejoins, which would restart the road at another point. The two copies
  // end at their own frame 2600, which for the later one is up to the frames
  // between their session starts before its own end; the partner that ended
  // first is gone from then on, and this copy may say so.
  for (int i = 0; i < 2; ++i) {
    const std::string& log = r[i].log;
    const size_t first = log.find("session in slot");
    EXPECT_NE(first, std::string::npos) << "copy " << i + 1;
    EXPECT_EQ(log.find("session in slot", first + 1), std::string::npos) << "copy " << i + 1 << ": a second session";
    EXPECT_FALSE(windows.lost_partner(i)) << "copy " << i + 1 << " lost its partner before the partner's run ended";
  }
  // The link-health lines (one at least every 30 s of the session) and the
  // status lines (every 300 frames, VDL_NET_STATUS) count the other's
  // packets the link chip dropped, up to the status line of frame 2400,
  // inside the stretch of linked play checked below. With kLeadLimit the
  // chips kept every packet: the count is 0 on each.
  for (int i = 0; i < 2; ++i) {
    const std::string& log = r[i].log;
    int lines = 0;
    unsigned long dropped = 0;
    for (size_t p = log.find("[LINKHEALTH]"); p != std::string::npos; p = log.find("[LINKHEALTH]", p + 1)) {
      const size_t at = log.find(" dropped ", p);
      ASSERT_NE(at, std::string::npos) << log.substr(p, 200);
      const unsigned long n = std::strtoul(log.c_str() + at + 9, nullptr, 10);
      if (every_packet) {
        EXPECT_EQ(n, 0ul) << "copy " << i + 1 << ": " << log.substr(p, 200);
      }
      dropped = n > dropped ? n : dropped;
      ++lines;
    }
    EXPECT_GT(lines, 0) << "copy " << i + 1;
    const auto status = status_drops(log);
    for (const auto& [frame, n] : status) {
      if (every_packet) {
        EXPECT_EQ(n, 0u) << "copy " << i + 1 << ": the status line of frame " << frame;
      }
      dropped = n > dropped ? n : dropped;
    }
    const u32 last_status = status.empty() ? 0 : status.back().first;
    EXPECT_EQ(last_status, kFrames / 300 * 300) << "copy " << i + 1 << ": the last status line with the link on";
    std::printf("[WHOLE] %s, copy %d: its link chip dropped %lu of the other's packets\n", name, i + 1, dropped);
  }
  // The joiner starts on an event of the run: the frame at which the host's
  // first frame of play reaches it is the frame of its join credit (its
  // start is no longer held), and its game starts after that.
  const auto joiner_peer = byte_changes(r[1].log, kPeerFrameTypeAt);
  const u32 host_play_in = first_frame_of(joiner_peer, 4);
  EXPECT_NE(host_play_in, 0u) << "the host's play never reached the joiner";
  EXPECT_EQ(frame_of_line(r[1].log, ": a credit to join with"), host_play_in);
  // Both play linked: the top-level mode of play, the link mode of linked
  // play, the first linked-play screen entered; and with kLeadLimit each
  // copy holds the other's frames of play (type 4) on every frame of the
  // stretch that the pacing allows. A copy runs at most the lead limit (kLeadLimit) and one
  // frame ahead of the newest frame it has from the other, and its link
  // driver keeps the type of the last frame taken in for 16 frames without
  // a new one; so while both send a frame of play each frame, the type
  // never falls to 0. Both do from about 250 frames after the joiner's game
  // starts (before, the game sends its link data every 10, then every 37
  // frames), near frame 2070, to the end of the other's run at its frame
  // 2600, less the lead and the 16 frames. The other's frames are this
  // copy's shifted by the frames between the two copies' first session
  // frames (the pacing counts the session's frames): on a loaded machine
  // one copy may reach its session tens of frames after the other.
  u32 session_at[2];
  for (int i = 0; i < 2; ++i) {
    session_at[i] = frame_of_line(r[i].log, ": session in slot");
    std::printf("[WHOLE] %s, copy %d: session from frame %u, sides agreed at frame %u\n", name, i + 1, session_at[i],
                frame_of_line(r[i].log, ": sides agreed"));
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(r[i].sword(kTopMode), 6) << "copy " << i + 1;
    EXPECT_EQ(r[i].sword(kLinkMode), 2) << "copy " << i + 1;
    EXPECT_TRUE(entered(r[i], 0x80020088u)) << "copy " << i + 1;
    const auto peer = byte_changes(r[i].log, kPeerFrameTypeAt);
    const s64 other_end = s64(kFrames) - (s64(session_at[1 - i]) - s64(session_at[i]));
    const u32 linked_to = u32((other_end < s64(kFrames) ? other_end : s64(kFrames)) - kLinkedTail);
    if (every_packet) {
      EXPECT_EQ(first_frame_without(peer, 4, kLinkedFrom, linked_to), 0u)
          << "copy " << i + 1 << ": the other's frame type is not 4 on that frame (stretch " << kLinkedFrom << "-"
          << linked_to << ")";
    }
    const u32 play = first_frame_of(byte_changes(r[i].log, kTopModeAt), 5);
    std::printf("[WHOLE] %s, copy %d: its game set up at frame %u, the other's play in from frame %u\n", name, i + 1,
                play, first_frame_of(peer, 4));
    if (i == 1) {
      EXPECT_GT(play, host_play_in);
    }
  }
  // Both players score. A cabinet applies the score events of its own player
  // only (the record of its player index): each shot that a target answers
  // raises the target's point award, 100 points in the set, which adds 100
  // to the record's three score words and counts one event with positive
  // points. Having applied an event, a cabinet sends its points to the other
  // (message 0x59), which adds them to its record of that player, so that
  // both hold the same score words for it, as the joiner does for the host's
  // player: its decision took linked play with reception, the link timeout
  // word then kept up by the host's frames of play. The host's play-mode
  // choice ran out before the joiner was in play, and its decision took
  // linked play without reception (timeout 0), which no frame of the
  // joiner's re-arms: it decodes none of the joiner's frames and its record
  // of the joiner's player takes no points.
  constexpr u32 kLinkTimeout = 0x802F3FD8u, kOwnEvents = 0x802F3FE4u;
  constexpr u32 kScoreWords[] = {player_record::PR_SEG_POINTS, player_record::PR_POINTS, player_record::PR_SCORE};
  u32 own[2], held[2];
  for (int i = 0; i < 2; ++i) {
    const u32 index = r[i].word(player_record::kLocalIndex);
    ASSERT_LE(index, 1u) << "copy " << i + 1;
    own[i] = player_record::kRecords + player_record::kRecordSize * index;
    held[i] = player_record::kRecords + player_record::kRecordSize * (1 - index);
    const u32 events = r[i].half(kOwnEvents);
    std::printf("[WHOLE] %s, copy %d: %u score events of its player, its score %d, the other's score as held here %d\n",
                name, i + 1, events, r[i].sword(own[i] + player_record::PR_SCORE),
                r[i].sword(held[i] + player_record::PR_SCORE));
    EXPECT_GT(events, 0u) << "copy " << i + 1 << ": its player did not score";
    for (u32 field : kScoreWords)
      EXPECT_EQ(r[i].sword(own[i] + field), 100 * s32(events)) << "copy " << i + 1 << ", +" << field;
    // The target's point award, its routing by record, the event's apply,
    // the score words' add, and the points' message to the other cabinet.
    for (u32 routine : {0x800BDA5Cu, 0x800B3894u, 0x800B3540u, 0x80014B48u, 0x800B1344u})
      EXPECT_TRUE(entered(r[i], routine)) << "copy " << i + 1 << ": " << std::hex << routine;
  }
  for (u32 field : kScoreWords) {
    EXPECT_EQ(r[1].sword(held[1] + field), r[0].sword(own[0] + field)) << "+" << field;
    EXPECT_EQ(r[0].sword(held[0] + field), 0) << "+" << field;
  }
  EXPECT_TRUE(entered(r[1], 0x800B1384u));  // the joiner decodes the host's points
  EXPECT_EQ(r[0].word(kLinkTimeout), 0u);
  EXPECT_FALSE(entered(r[0], 0x800B1384u));
}

TEST(WholeLink, TwoCopiesLinkOnLoopbackAndSeeEachOthersFrames) { run_linked_game("linked", kLeadLimit); }

// The same linked game at the program's own pacing, as players run it: the
// lead limit the pacing takes from the measured ping.
TEST(WholeLink, TwoCopiesPlayLinkedAtTheProgramsOwnPacing) { run_linked_game("linked at its own pace", kOwnPacing); }

}  // namespace
