// Two copies of the program on the demonstration ROM set: the first hosts
// the LAN game, the second joins it, and both play linked, as in the linked
// run. The host's player goes on to the end of its route, whose name entry
// and word screen tell the other cabinet of a game it may watch; the second
// copy's cabinet is restarted through its test switch into its attract
// cycle, finds that game, asks for its state, and the host's answering
// machine sends it: the player block, the extra states of its objects, the
// two game-state blocks and the view and colour block.
#include "core/testing/link_pair.h"
#include "guest/player_record.h"

namespace {

using namespace link_pair;

// Both copies' runs. The host's game is set up at frame 1,610 and waits on
// the joiner while the joiner's game is set up (near frame 1,825); the
// linked node's companion ends its stage 1,100 frames of play later, and
// the route ends near frame 3,080 in the name entry (about 1,360 frames,
// its timer closing it), followed by the word screen near frame 4,440,
// whose 241 frames step the host's answering machine. The runs end within
// the word screen, after the transfer: the host's blocks and records stand
// still there, and the joiner still watches.
constexpr u32 kFrames = 4660;
// The joiner's test switch, held for 8 frames from this frame: the
// cabinet leaves its game for test mode and, released, goes back to its
// attract cycle while the host's name entry runs (about 10 frames). The
// host's frames of linked play with bit 1 of its status byte give it link
// agreement code 5 from its first frame: the cycle begins in the
// text-window screen (181 frames), whose end starts the game state that
// asks, near frame 4,555; the request's bit 4 then falls on the host near
// frame 4,565, about 120 frames into its word screen.
constexpr u32 kTestAt = 4365, kTestFrames = 8;
constexpr u32 kTestSwitch = 0x08;  // the switch word's test switch (a VDL_PRESS bit)

// The bytes whose changes each copy's log notes frame by frame: the
// top-level mode, the set-up mode's scene, the other cabinet's frame type,
// the two link status bytes as this cabinet holds them (its own, sent in
// its frames, and the other's as last received), the request machine's
// state, the answering machine's state and the watching game state's latch
// (low bytes).
constexpr u32 kTopModeAt = 0x2CED8Fu, kSceneAt = 0x33B1F4u, kPeerTypeAt = 0x2F3502u, kOwnStatusAt = 0x2F3FFCu,
              kPeerStatusAt = 0x2F3FFDu, kRequestAt = 0x2CEC07u, kSendStateAt = 0x2CEC13u, kLatchAt = 0x2CF00Bu;

// Player record fields (guest/player_record.h) and the game's words.
constexpr u32 kRec0 = player_record::kRecords, kRec1 = player_record::kRecord1;
constexpr u32 kLinkMode = 0x802F3FD0u, kHoldFlag = 0x802CF034u, kLatch = 0x802CF008u;
constexpr u32 kReqState = 0x802CEC04u, kReqArgument = 0x802CEC0Cu, kSendState = 0x802CEC10u;
constexpr u32 kIdCount = 0x802CEC14u, kIdTable = 0x802D2050u;
constexpr u32 kBlock52 = 0x802F4000u, kBlock53 = 0x802F4020u, kBlock54 = 0x8033A730u, kMusicTrack = 0x802F404Cu;

u8 byte_at(const whole_run& r, u32 addr) { return u8(r.word(addr & ~3u) >> (24 - 8 * (addr & 3u))); }

// The live records of the host's pool as the answering machine's table
// takes them: the active list in order, records with bit 0 and not bit 15
// of their flags halfword +8, and of those the ones whose word +0x18 has
// bit 31 clear, at most 128; their ids (+0x9A).
std::vector<u16> live_ids(const whole_run& r) {
  std::vector<u16> ids;
  for (s32 i = s16(r.half(kActiveHead)), n = 0; i >= 0 && n < s32(kPoolRecords); ++n) {
    const u32 rec = kPool + kPoolRecordSize * u32(i);
    const u16 flags = r.half(rec + 8);
    if ((flags & 1) && !(flags & 0x8000) && !(r.word(rec + 0x18) & 0x80000000u) && ids.size() < 128)
      ids.push_back(r.half(rec + 0x9A));
    i = s16(r.half(rec + 6));
  }
  return ids;
}

TEST(WholeLink, ACabinetThatJoinsAtTheEndOfALinkedGameReceivesItsState) {
  linked_pair run;
  if (!run_linked({.name = "transfer",
                   .frames = kFrames,
                   .host_frames = 0,
                   .lead = 0,
                   .watch = {kTopModeAt, kSceneAt, kPeerTypeAt, kOwnStatusAt, kPeerStatusAt, kRequestAt, kSendStateAt,
                             kLatchAt},
                   .host = {.coins = 2, .presses = "", .aim = ""},
                   .joiner = {.joins_game = true,
                              .presses = press(kTestSwitch, kTestAt, kTestFrames),
                              .aim = "",
                              .script = "",
                              .start_marker = ""}},
                  run))
    return;
  const whole_run(&r)[2] = run.r;
  const start_watch& windows = run.windows;
  const whole_run& hosting = r[0];
  const whole_run& joining = r[1];
  // One session: the joiner never leaves.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(lines_with(r[i].log, ": session in slot"), 1) << "copy " << i + 1;
    EXPECT_FALSE(windows.lost_partner(i)) << "copy " << i + 1 << " lost its partner before the partner's run ended";
  }

  // ---- the host: its linked game to the route's end, the name entry, the
  // word screen, and the answering machine's transfer inside it.
  const auto modes = byte_changes(hosting.log, kTopModeAt);
  const u32 play = first_frame_of(modes, 6), naming = first_frame_of(modes, 24), words = first_frame_of(modes, 18);
  std::printf("[WHOLE] transfer: the host's game from frame %u, its name entry from %u, its word screen from %u\n",
              play, naming, words);
  ASSERT_NE(play, 0u);
  ASSERT_GT(naming, play) << "the host's route did not end in the name entry";
  ASSERT_GT(words, naming) << "no word screen after the name entry";
  EXPECT_EQ(hosting.sword(kTopMode), 18) << "the host's run ends in its word screen";
  EXPECT_EQ(hosting.sword(kLinkMode), 2);
  // Linked play (link mode 2) started the answering machine in its wait
  // state 1, where it stays to the word screen; the name entry's start set
  // bit 1 of the host's status byte, which the word screen keeps.
  const auto own = byte_changes(hosting.log, kOwnStatusAt), peer = byte_changes(hosting.log, kPeerStatusAt);
  const auto sends = byte_changes(hosting.log, kSendStateAt);
  EXPECT_EQ(value_at(own, naming) & 0x02, 0x02);
  EXPECT_EQ(first_frame_of(sends, 1), play);
  EXPECT_EQ(next_change_to(sends, play, 2), next_change_to(sends, words, 2)) << "a transfer before the word screen";
  // The transfer starts in the frame in which the host's copy of the
  // joiner's status byte has just lost bit 4 (set in the frame before):
  // bit 5 of the host's byte rises, and the machine goes through its
  // states 2-10, one step a frame, back to 1. The pause of state 6 counts
  // 8 steps down before its block is queued; each queueing state moves on
  // as soon as the link message queue takes its message.
  const u32 start = next_change_to(sends, words, 2);
  ASSERT_NE(start, 0u) << "the answering machine never started a transfer";
  int before = -1;
  for (const auto& c : peer)
    if (c.first < start) before = c.second;
  EXPECT_EQ(before & 0x10, 0x10) << start;
  EXPECT_EQ(value_at(peer, start) & 0x10, 0) << start;
  EXPECT_EQ(value_at(own, start) & 0x20, 0x20) << start;
  std::vector<std::pair<u32, int>> steps;
  for (const auto& c : sends)
    if (c.first >= start) steps.push_back(c);
  ASSERT_EQ(steps.size(), 10u) << "the states of one transfer";
  for (int k = 0; k < 9; ++k) EXPECT_EQ(steps[k].second, k + 2) << "step " << k;
  EXPECT_EQ(steps[9].second, 1);
  for (int k = 1; k < 10; ++k) EXPECT_EQ(steps[k].first - steps[k - 1].first, k == 5 ? 8u : 1u) << "step " << k;
  const u32 done = steps[9].first;
  // The first wait step after the transfer lowers bit 5 again.
  EXPECT_EQ(next_change_to(own, start, value_at(own, start) & ~0x20), done + 1);
  EXPECT_EQ(hosting.sword(kSendState), 1);
  // The table of objects to send holds the live records of the host's pool
  // (the word screen runs no pool pass, so the pool is as the transfer
  // found it), and the start keys the two records' +860 halfwords.
  const std::vector<u16> ids = live_ids(hosting);
  EXPECT_EQ(hosting.sword(kIdCount), s32(ids.size()));
  for (size_t k = 0; k < ids.size(); ++k) EXPECT_EQ(hosting.half(kIdTable + 2 * u32(k)), ids[k]) << k;
  EXPECT_EQ(hosting.half(0x802CEC24u), hosting.half(kRec0 + player_record::PR_NODE_ID));
  EXPECT_EQ(hosting.half(0x802CEC26u), hosting.half(kRec1 + player_record::PR_NODE_ID));
  std::printf("[WHOLE] transfer: the host's transfer from frame %u to %u, %zu objects to send\n", start, done,
              ids.size());
  // The fill, the object-state pass, the player block, the extra-state
  // pass, the pause, the two game-state blocks, the view's save, the view
  // and colour block and the end; the encoders of 0x55, 0x52, 0x53, 0x54.
  for (u32 routine : {0x800C8DA8u, 0x800C8F10u, 0x800C90BCu, 0x800C91BCu, 0x800C956Cu, 0x800C9588u, 0x800C95E8u,
                      0x800C9630u, 0x800C9664u, 0x800C96ACu, 0x800B03C4u, 0x800B0248u, 0x800B02ACu, 0x800B0338u})
    EXPECT_TRUE(entered(hosting, routine)) << std::hex << routine;

  // ---- the joiner: its test switch takes it from its game to its attract
  // cycle, which finds the host's game to watch (link agreement code 5:
  // the host's frames of linked play with bit 1 of its status byte) and
  // asks for its state.
  const auto jmodes = byte_changes(joining.log, kTopModeAt);
  EXPECT_LT(first_frame_of(jmodes, 6), kTestAt);
  const u32 test = first_frame_of(jmodes, 64);
  EXPECT_GE(test, kTestAt);
  EXPECT_LT(test, kTestAt + kTestFrames);
  const auto scene = byte_changes(joining.log, kSceneAt), request = byte_changes(joining.log, kRequestAt);
  const auto jown = byte_changes(joining.log, kOwnStatusAt), jpeer = byte_changes(joining.log, kPeerStatusAt);
  const u32 asks = next_change_to(scene, test, 13);
  ASSERT_NE(asks, 0u) << "the joiner never reached its game-state screen";
  // The request machine's state 0 raises bit 4 (bit 6 stays clear: the
  // game state asks with argument 0) and moves to state 1; state 1 lowers
  // bit 4 once the host's copy of this cabinet's byte shows it (with the
  // host's bit 5 clear) and waits in state 2 for the host's bit 5 to fall.
  EXPECT_EQ(value_at(request, asks), 1);
  EXPECT_EQ(value_at(jown, asks), 0x10);
  EXPECT_EQ(joining.word(kReqArgument), 0u);
  const u32 seen = next_change_to(request, asks, 2), ended = next_change_to(request, asks, 3);
  ASSERT_NE(seen, 0u);
  EXPECT_EQ(value_at(jown, seen), 0);
  EXPECT_LT(seen, asks + 16) << "state 1 waits at most 16 steps";
  // The two copies' frames, compared: each copy's frame less the frame of
  // its first session frame (the pacing counts the session's frames).
  const s64 shift =
      s64(frame_of_line(hosting.log, ": session in slot")) - s64(frame_of_line(joining.log, ": session in slot"));
  EXPECT_LE(s64(seen) + shift, s64(start) + 1) << "the host saw the falling bit 4 before the joiner lowered it";
  // State 3 comes in the frame in which the host's byte, as the joiner holds
  // it, has lost bit 5 (set in the frame before), after the host's
  // transfer; its argument 0 leaves the records alone, and it stays.
  ASSERT_NE(ended, 0u) << "the joiner's request never saw the host's transfer end";
  EXPECT_GT(s64(ended) + shift + 1, s64(done));
  EXPECT_LT(ended, seen + 240) << "state 2 waits at most 240 steps";
  EXPECT_EQ(value_at(jpeer, ended) & 0x20, 0);
  EXPECT_EQ(joining.sword(kReqState), 3);
  std::printf("[WHOLE] transfer: the joiner's test switch at frame %u, its request from %u, seen at %u, done at %u\n",
              test, asks, seen, ended);
  // The view and colour block, the transfer's last message, lowered the
  // hold flag that the request raised.
  EXPECT_EQ(joining.sword(kHoldFlag), 0);
  EXPECT_EQ(joining.sword(kLatch), 1) << "the joiner still watches";
  // The decoders of 0x55, 0x52, 0x53 (and the music and gauge it applies),
  // 0x54 (and the view and colour it applies), and the request's state 3.
  for (u32 routine : {0x800B058Cu, 0x800B0280u, 0x800B02E4u, 0x800C8C74u, 0x800B0370u, 0x800C8D10u, 0x800C9444u})
    EXPECT_TRUE(entered(joining, routine)) << std::hex << routine;

  // ---- what both cabinets then hold. The host's blocks and records stand
  // still in its word screen (no pool pass, no record driver), so its RAM
  // at the end is what it sent. The 32-byte block and the view and colour
  // block arrive as they are; the 52-byte block too, but for its music
  // halfword, which the decoder hands to the music selection: a track is
  // started and kept there (every sound set's music switch is on), while
  // the stop (-2) and the fixed track (-3) leave 0xFFFF, as does none (-1).
  for (u32 k = 0; k < 32; ++k) EXPECT_EQ(byte_at(joining, kBlock52 + k), byte_at(hosting, kBlock52 + k)) << "+" << k;
  for (u32 k = 0; k < 60; ++k) EXPECT_EQ(byte_at(joining, kBlock54 + k), byte_at(hosting, kBlock54 + k)) << "+" << k;
  for (u32 k = 0; k < 52; ++k) {
    const u32 at = kBlock53 + k;
    if (at == kMusicTrack || at == kMusicTrack + 1) continue;
    EXPECT_EQ(byte_at(joining, at), byte_at(hosting, at)) << "+" << k;
  }
  const s16 track = s16(hosting.half(kMusicTrack));
  EXPECT_EQ(joining.half(kMusicTrack), track == -2 || track == -3 ? 0xFFFFu : u16(track));
  // The player block crosses over: the host's record 0 becomes the joiner's
  // record 1, the host's record 1 the joiner's record 0; both take the host's
  // own record's two play counters (24 bits, sign-extended) and each its
  // counterpart's progress byte. Record 1, set up again with bits 31 and 30
  // over the low 24 bits of its state word, is driven by the link from then
  // on and keeps them; record 0 (bit 30 only) is this cabinet's, whose
  // driver runs again once the hold flag is down. Each takes the low 16
  // bits of its counterpart's word +920, sign-extended, unless the
  // counterpart was on its track (bit 0 of its word +92: the marker 0xFFFE
  // in place of its track position), for which the decoder runs the
  // record's step after the store, which may start the segment again.
  const auto sext = [](u32 v, int bits) { return s32(v << (32 - bits)) >> (32 - bits); };
  using namespace player_record;
  const u32 crossed[2][2] = {{kRec0, kRec1}, {kRec1, kRec0}};  // {host's record, the joiner's}
  for (const auto& pair : crossed) {
    const u32 from = pair[0], to = pair[1];
    const u32 high = 0xC0000000u;
    if (to == kRec1) {
      EXPECT_EQ(joining.word(to + PR_FLAGS), high | (hosting.word(from + PR_FLAGS) & 0x00FFFFFFu)) << std::hex << to;
    }
    EXPECT_EQ(byte_at(joining, to + PR_PROGRESS), byte_at(hosting, from + PR_PROGRESS)) << std::hex << to;
    EXPECT_EQ(joining.sword(to + PR_TIME_A), sext(hosting.word(kRec0 + PR_TIME_A), 24)) << std::hex << to;
    EXPECT_EQ(joining.sword(to + PR_TIME_B), sext(hosting.word(kRec0 + PR_TIME_B), 24)) << std::hex << to;
    if (!(hosting.word(from + 92) & 1)) {
      EXPECT_EQ(joining.sword(to + PR_SEG_FRAMES), sext(hosting.word(from + PR_SEG_FRAMES), 16)) << std::hex << to;
    }
  }
}

}  // namespace
