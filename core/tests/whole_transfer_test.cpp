// Two copies of the program on the demonstration ROM set: the first hosts
// the LAN game, the second joins it, and both play linked, as in the linked
// run. The host's player goes on to the end of its route, whose name entry
// and word screen tell the other cabinet of a game it may watch; the second
// copy's cabinet is restarted through its test switch into its attract
// cycle, finds that game, asks for its state, and the host's answering
// machine sends it: the player block, the extra states of its objects, the
// two game-state blocks and the view and colour block.
#include <algorithm>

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

// A copy's RAM as VDVR_RAMDUMP wrote it at that frame, its first 4 MB as at
// a run's end (empty when none).
whole_run ram_dump(const std::string& dir, u32 frame) {
  whole_run d;
  const std::string ram = slurp(dir + "/ram-" + std::to_string(frame) + ".bin");
  d.ram.assign(ram.begin(), ram.begin() + std::ptrdiff_t(std::min<size_t>(ram.size(), 0x400000u)));
  return d;
}

// A block the transfer copies: the joiner's bytes equal the host's after it
// (the 52-byte block's music halfword aside, which its decoder hands to the
// music selection), and, with `differed`, some of them were not before.
struct block {
  u32 at, size;
};
void expect_copied(const whole_run& before, const whole_run& joining, const whole_run& hosting, const block& b,
                   bool differed) {
  u32 n = 0;
  for (u32 k = 0; k < b.size; ++k) {
    const u32 at = b.at + k;
    if (at == kMusicTrack || at == kMusicTrack + 1) continue;
    if (byte_at(before, at) != byte_at(hosting, at)) ++n;
    EXPECT_EQ(byte_at(joining, at), byte_at(hosting, at)) << std::hex << b.at << " +" << std::dec << k;
  }
  std::printf("[WHOLE] transfer: the block at %08X: %u bytes differed before\n", b.at, n);
  if (differed) {
    EXPECT_GT(n, 0u) << "the joiner's block at " << std::hex << b.at << " held the host's bytes already";
  }
}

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

// The records on the active list.
u32 active_records(const whole_run& r) {
  u32 n = 0;
  for (s32 i = s16(r.half(kActiveHead)); i >= 0 && n < kPoolRecords; ++n)
    i = s16(r.half(kPool + kPoolRecordSize * u32(i) + 6));
  return n;
}

TEST(WholeLink, ACabinetThatJoinsAtTheEndOfALinkedGameReceivesItsState) {
  linked_pair run;
  if (!run_linked({.name = "transfer",
                   .frames = kFrames,
                   .host_frames = 0,
                   .lead = 0,
                   .set = set_form::plain,
                   .watch = {kTopModeAt, kSceneAt, kPeerTypeAt, kOwnStatusAt, kPeerStatusAt, kRequestAt, kSendStateAt,
                             kLatchAt},
                   .host = {.coins = 2, .presses = "", .aim = "", .script = ""},
                   .joiner = {.waits_for_play = true,
                              .pulls_to_join = true,
                              .presses = press(kTestSwitch, kTestAt, kTestFrames),
                              .aim = "",
                              .script = "",
                              .start_marker = "",
                              .ram_dump_at = kTestAt}},
                  run))
    return;
  const whole_run(&r)[2] = run.r;
  const whole_run& hosting = r[0];
  const whole_run& joining = r[1];
  // One session: the joiner never leaves.
  expect_one_session(run);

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
  // of its own (the word screen runs no pool pass, so the pool is as the
  // transfer found it): none here. The pool holds the screen's records,
  // none of which carries an object id (bit 0 of its flags halfword), so a
  // fill that took records without looking at that bit would list them;
  // the in-play run below checks a table that holds objects. The start
  // keys the two records' +860 halfwords.
  EXPECT_GT(active_records(hosting), 0u) << "the word screen's records";
  EXPECT_EQ(live_ids(hosting).size(), 0u);
  EXPECT_EQ(hosting.sword(kIdCount), 0);
  EXPECT_EQ(hosting.half(0x802CEC24u), hosting.half(kRec0 + player_record::PR_NODE_ID));
  EXPECT_EQ(hosting.half(0x802CEC26u), hosting.half(kRec1 + player_record::PR_NODE_ID));
  std::printf("[WHOLE] transfer: the host's transfer from frame %u to %u, %u objects to send, %u records\n", start,
              done, hosting.word(kIdCount), active_records(hosting));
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
  // The joiner still watches at its end, unless the host's run ended first:
  // both copies run the same number of frames of their own, so the one
  // whose session started later in its own frames (on a busy machine the
  // host may) runs fewer of the session's frames and ends first. When the
  // host's frames stop coming, the frame type the joiner last received
  // falls to 0 and the watching screen goes on, dropping its latch in that
  // frame; in no other frame.
  const u32 stopped_watching = next_change_to(byte_changes(joining.log, kLatchAt), ended, 0);
  if (stopped_watching == 0)
    EXPECT_EQ(joining.sword(kLatch), 1) << "the joiner still watches";
  else
    EXPECT_EQ(value_at(byte_changes(joining.log, kPeerTypeAt), stopped_watching), 0)
        << "the joiner stopped watching at frame " << stopped_watching << " while the host's frames still came";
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
  // The 32-byte and the 52-byte block held other bytes on the joiner before
  // (its RAM at its test switch, long before it asked), so that the copies
  // are what makes them equal. The view and colour block holds no saved
  // view here (the word screen has none to save): the run of a game joined
  // while it is played shows its copy.
  const whole_run joined_before = ram_dump(run.stage.dirs[1], kTestAt);
  ASSERT_GE(joined_before.ram.size(), 0x400000u) << "no RAM dump of the joiner at its test switch";
  for (const block& b : {block{kBlock52, 32}, block{kBlock53, 52}, block{kBlock54, 60}})
    expect_copied(joined_before, joining, hosting, b, b.at != kBlock54);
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
    // A copy sent off its track's end may reach that end on the joiner
    // later and open the track it follows (bit 0 of its word +92 then set
    // there), which starts its segment again: a record the link drives
    // counts no frames from then on.
    if (!(hosting.word(from + 92) & 1)) {
      const bool moved_on = (joining.word(to + 92) & 1) != 0;
      EXPECT_EQ(joining.sword(to + PR_SEG_FRAMES), moved_on ? 0 : sext(hosting.word(from + PR_SEG_FRAMES), 16))
          << std::hex << to;
    }
  }
}

// ---- A cabinet that joins a linked game while it is played. In the set's
// joinable form (`vdl_demo_set --joinable`) the other cabinet's linked play
// gives link agreement code 5, as its play alone does. The host, with four
// coins (the road of the shared objects with parts), and the joiner link
// and the host's play-mode choice starts its linked play at frame 1,610 as
// in the linked run; the joiner's attract cycle then finds code 5 from the
// host's first frame of play on: the text-window screen (scenes 8 and 9,
// 180 frames) and the second overlay screen (scenes 14 and 15), which waits
// for a start. The joiner's pedal asks for it once the host's shared object
// with parts has set its part masks (near frame 2,390), and the screen
// sequence's play-mode choice takes the linked road (the upper area): mode
// 7 asks for the host's game (argument 1), and the host's answering
// machine, stepped by its game's link receive step, sends its live objects
// (each by its form), the player block, the extra states, the two blocks
// and the view and colour block.
constexpr u32 kJoinFrames = 2900;
constexpr u32 kStartAt = 2380;  // the joiner's first pedal press
// The second overlay screen's pedal (the start input) three times, the
// trigger pulled from 4 frames after the first press; the aim (start_aim)
// holds the play-mode choice's upper area from 10 frames before it.
std::string start_inputs() {
  return press(kPedal, kStartAt, 3) + press(kPedal, kStartAt + 8, 3) + press(kPedal, kStartAt + 16, 3) +
         pulls(kStartAt + 4, kStartAt + 76, 6);
}
std::string start_aim() { return "0.5:0.31@" + std::to_string(kStartAt - 10); }

// The joiner's RAM dumps: at its start (its view and colour block before it
// asks), then every kCopyDumpEvery frames through its request (from near
// frame 2,450; the host's object state pass follows some 15 frames later).
// A copy of form 0x4F/0x50 whose owner does not refresh it stands 17
// updates from its decoder's run, so that at least two dumps hold it.
constexpr u32 kCopyDumpsFrom = 2446, kCopyDumpsTo = 2526, kCopyDumpEvery = 8;
std::vector<u32> join_dumps() {
  std::vector<u32> frames = {kStartAt};
  for (u32 f = kCopyDumpsFrom; f <= kCopyDumpsTo; f += kCopyDumpEvery) frames.push_back(f);
  return frames;
}

// The state slots the joinable form's stage script gives its object
// (object_tables.cpp states the same values): the counts of slot A's and
// slot B's first lists (bytes +252, +253) and second lists (+254, +255),
// and the action code of each slot table's first entry.
constexpr u16 kStageId = 0x0FFF;
constexpr u32 kStageSlotCounts = 0x02010304u;
constexpr s16 kSlotFirstCodes[2] = {1, 9};
// The values the joinable form's linked node companions set
// (route_tables.cpp states the same): the first's id (named by the id
// table), its 24-bit value, whose bit 23 is set and whose top byte does
// not travel, and its second id, the stage script's; the second's id, 24-bit
// value, second id (the linked node's), announce value and binding (part 3
// of the stage script's object).
constexpr u16 kCompanionId = 0x0F51, kPartnerId = 0x0F52, kLinkedNodeId = 0x0013;
constexpr u32 kCompanionHeight = 0x5AC35A7Eu, kPartnerHeight = 0x3C9A5C3Du;
constexpr u16 kPartnerAnnounce = 0x0A5D, kPartnerBindPart = 3;

// The descriptor the id names: the entry of the first two-level id table
// (128 block pointers by bits 8-14 of the id, each block a header word and
// entry words by bits 0-7); 0 when the id's block is missing.
u32 descriptor_of(const whole_run& r, u16 id) {
  const u32 block = r.word(0x802402D0u + 4 * ((u32(id) >> 8) & 0x7Fu));
  return block ? r.word(block + 4 * (id & 0xFFu) + 4) : 0;
}

// Object record fields (the data block is the record from +24 on).
constexpr u32 kBody = 24;
constexpr u32 kFlags = kBody + 0, kKey = kBody + 8, kId = kBody + 130, kIndex = kBody + 132, kLinkedId = kBody + 134,
              kBoundId = kBody + 140, kBoundByte = kBody + 142, kHalf152 = kBody + 152, kHalf154 = kBody + 154,
              kHeight = kBody + 220, kSlotA = kBody + 244, kSlotB = kBody + 248, kSlotBytes = kBody + 252,
              kAnnounce = kBody + 256, kModeHalf = kBody + 258, kTurn = kBody + 308, kTarget = kBody + 324,
              kValueParts = kBody + 284, kPresetParts = kBody + 288, kAskCount = kBody + 343;
// The forms of the object state pass, by the object's kind bits.
enum form { kForm4D, kForm4E, kForm4F, kForm50, kForm51, kFormNone };
form form_of(u32 flags) {
  if (flags & 0x00800000u) return (flags & 0x00200000u) ? kForm50 : kForm4F;
  if (!(flags & 0x10u)) return kForm4D;
  if (!(flags & 0x20u)) return (flags & 0x00080000u) ? kFormNone : kForm51;
  return kForm4E;
}

// The record of a copy of form 0x4F/0x50 built from the descriptor (bits 31
// and 23, the key word); 0 when none, or when more than one is.
u32 copy_of(const whole_run& r, u32 descriptor) {
  u32 found = 0;
  for (s32 i = s16(r.half(kActiveHead)), n = 0; i >= 0 && n < s32(kPoolRecords); ++n) {
    const u32 rec = kPool + kPoolRecordSize * u32(i);
    if ((r.half(rec + 8) & 0x8001u) == 1 && (r.word(rec + kFlags) & 0x80800000u) == 0x80800000u &&
        r.word(rec + kKey) == descriptor) {
      if (found) return 0;
      found = rec;
    }
    i = s16(r.half(rec + 6));
  }
  return found;
}

// The live objects with that id: how many, and the record of the last.
u32 holders(const whole_run& r, u16 id, u32* record = nullptr) {
  u32 n = 0;
  for (s32 i = s16(r.half(kActiveHead)), walked = 0; i >= 0 && walked < s32(kPoolRecords); ++walked) {
    const u32 rec = kPool + kPoolRecordSize * u32(i);
    if ((r.half(rec + 8) & 0x8001u) == 1 && r.half(rec + kId) == id) {
      ++n;
      if (record) *record = rec;
    }
    i = s16(r.half(rec + 6));
  }
  return n;
}

// The record of the live object with that id (0 when none, or when more
// than one holds it).
u32 live_by_id(const whole_run& r, u16 id) {
  u32 rec = 0;
  return holders(r, id, &rec) == 1 ? rec : 0;
}

// Part record fields: kind (2 for a part), routine, point table, owner's
// pool index, models, part number, part state.
constexpr u32 kPartKind = 10, kPartRoutine = 88, kPartPoints = 92, kPartOwner = 96, kPartModel = 100,
              kPartModelAlt = 102, kPartNumber = 288, kPartPreset = 526;

// The part record with the number among the records that follow the head
// on the active list, up to the next object's first record; 0 when none.
u32 part_of(const whole_run& r, u32 head, s16 number) {
  for (s32 i = s16(r.half(head + 6)), n = 0; i >= 0 && n < s32(kPoolRecords); ++n) {
    const u32 rec = kPool + kPoolRecordSize * u32(i);
    if (r.half(rec + 8) & 1u) return 0;
    if (s16(r.half(rec + kPartKind)) == 2 && s16(r.half(rec + kPartNumber)) == number &&
        r.half(rec + kPartOwner) == u16((head - kPool) / kPoolRecordSize))
      return rec;
    i = s16(r.half(rec + 6));
  }
  return 0;
}

TEST(WholeLink, ACabinetThatJoinsALinkedGameInPlayReceivesItsObjects) {
  linked_pair run;
  if (!run_linked({.name = "joining a linked game",
                   .frames = kJoinFrames,
                   .host_frames = 0,
                   .lead = 0,
                   .set = set_form::joinable,
                   .watch = {kTopModeAt, kSceneAt, kOwnStatusAt, kRequestAt, kSendStateAt, 0x2CEC17u},
                   .host = {.coins = 4, .presses = "", .aim = "", .script = ""},
                   .joiner = {.waits_for_play = true,
                              .pulls_to_join = false,
                              .presses = start_inputs(),
                              .aim = start_aim(),
                              .script = "",
                              .start_marker = "",
                              .ram_dump_at = join_dumps()}},
                  run))
    return;
  const whole_run(&r)[2] = run.r;
  const whole_run& hosting = r[0];
  const whole_run& joining = r[1];
  expect_one_session(run);

  // ---- the joiner: code 5 from the host's first frame of play, the
  // text-window screen, the second overlay screen, the start, the linked
  // start (mode 7) and its request (mode 8), and the joined game (mode 6).
  const auto jmodes = byte_changes(joining.log, kTopModeAt), scene = byte_changes(joining.log, kSceneAt);
  const u32 window = first_frame_of(scene, 9), overlay = first_frame_of(scene, 15);
  ASSERT_NE(window, 0u) << "the joiner's attract cycle never took the host's linked play for a game to join";
  EXPECT_GT(overlay, window);
  EXPECT_GT(first_frame_of(jmodes, 6), kStartAt) << "the joiner played a game before its start";
  const u32 asks = first_frame_of(jmodes, 8);
  ASSERT_GT(asks, kStartAt) << "the joiner's linked start never came";
  const auto request = byte_changes(joining.log, kRequestAt);
  EXPECT_EQ(value_at(request, asks), 1);
  EXPECT_EQ(joining.word(kReqArgument), 1u) << "the linked start asks with argument 1";
  const u32 ended = next_change_to(request, asks, 3);
  ASSERT_NE(ended, 0u) << "the joiner's request never saw the host's transfer end";
  EXPECT_EQ(next_change_to(jmodes, asks, 6), ended + 1) << "the joined game follows the request's end";
  EXPECT_EQ(joining.sword(kTopMode), 6);
  std::printf(
      "[WHOLE] joining a linked game: the text window from %u, the overlay from %u, the request from %u "
      "to %u\n",
      window, overlay, asks, ended);

  // ---- the host: in its linked play (link mode 2, mode 6 throughout),
  // its answering machine goes through states 2-10 once, from the frame
  // its copy of the joiner's byte lost bit 4.
  const auto hmodes = byte_changes(hosting.log, kTopModeAt), sends = byte_changes(hosting.log, kSendStateAt);
  const u32 play = first_frame_of(hmodes, 6);
  EXPECT_EQ(hosting.sword(kTopMode), 6) << "the host plays on";
  EXPECT_EQ(hosting.sword(kLinkMode), 2);
  EXPECT_EQ(first_frame_of(sends, 1), play);
  const u32 start = next_change_to(sends, play, 2);
  ASSERT_NE(start, 0u) << "the host's answering machine never started a transfer";
  std::vector<std::pair<u32, int>> steps;
  for (const auto& c : sends)
    if (c.first >= start) steps.push_back(c);
  ASSERT_EQ(steps.size(), 10u) << "the states of one transfer";
  for (int k = 0; k < 9; ++k) EXPECT_EQ(steps[k].second, k + 2) << "step " << k;
  EXPECT_EQ(steps[9].second, 1);
  const u32 count = hosting.word(kIdCount);
  std::printf("[WHOLE] joining a linked game: the host's transfer from frame %u to %u, %u objects\n", start,
              steps[9].first, count);
  // The object state pass sends in bursts of at most four messages on every
  // second step: at least count / 4 pairs of steps.
  EXPECT_GE(steps[1].first - steps[0].first, 2 * ((count + 3) / 4) - 1) << "the object state pass";
  // The forms of the object state messages and the extra state 0x56, sent
  // by the host and decoded by the joiner.
  for (u32 routine : {0x800AFAD8u, 0x800AFCDCu, 0x800AFF60u, 0x800B01CCu, 0x800B099Cu})
    EXPECT_TRUE(entered(hosting, routine)) << "the host's encoder " << std::hex << routine;
  for (u32 routine : {0x800AFB78u, 0x800AFDB8u, 0x800B0030u, 0x800B01F4u, 0x800B0DC8u})
    EXPECT_TRUE(entered(joining, routine)) << "the joiner's decoder " << std::hex << routine;
  // A copy of form 0x4F/0x50, fed by its owner, which does not refresh it:
  // the joiner's frame step removes it 17 frames on, with its line in the
  // text window.
  EXPECT_TRUE(entered(joining, 0x800CFD0Cu)) << "no copy went stale";

  // The view and colour block of the host's game (the view as state 8 of
  // the machine saved it, the value slots and the colour pairs), which the
  // joiner's, before it asked, did not hold.
  const whole_run joined_before = ram_dump(run.stage.dirs[1], kStartAt);
  ASSERT_GE(joined_before.ram.size(), 0x400000u) << "no RAM dump of the joiner at its start";
  expect_copied(joined_before, joining, hosting, block{kBlock54, 60}, true);

  // ---- the objects. The table holds the ids of the host's live objects
  // of its own (bit 31 clear) as the transfer began.
  ASSERT_GT(count, 0u);
  ASSERT_LE(count, 128u);
  // Each object, compared field by field by the rules of its form's decoder
  // and creation routine: the joiner's object is built from the descriptor
  // the id names, takes the creation's marks and the fields the message
  // carries. The objects the joiner finds by their ids as both cabinets
  // hold them at the end; a copy of form 0x4F/0x50 built from descriptor 0
  // (its id not named), which takes another id and which its owner thus
  // does not refresh (below), in the first of the joiner's dumps that holds
  // it. An object of another form whose id the table does not name cannot
  // be built on the joiner: it must be absent there.
  std::vector<whole_run> dumps;
  for (u32 f = kCopyDumpsFrom; f <= kCopyDumpsTo; f += kCopyDumpEvery) {
    dumps.push_back(ram_dump(run.stage.dirs[1], f));
    EXPECT_GE(dumps.back().ram.size(), 0x400000u) << "no RAM dump of the joiner at frame " << f;
  }
  const auto sext24 = [](u32 v) { return (v & 0x00800000u) ? (v | 0xFF000000u) : (v & 0x00FFFFFFu); };
  const bool remote_marks = !(joining.word(0x802F3FFCu) & 0x80000000u);  // bit 7 of the joiner's status byte clear
  // By form (the last, the parts): the objects compared, those passed over
  // with their reason, and the compared objects of which some field the
  // decoder writes holds on the host what a fresh object does not (a
  // decoder that created the object and wrote none of its fields fails on
  // them); of those, the announce halfword's and +152's.
  u32 compared[kFormNone + 1] = {}, not_built[kFormNone + 1] = {}, not_sent = 0, gone = 0;
  u32 telling[kFormNone + 1] = {}, telling_announce[kFormNone + 1] = {}, telling_partner = 0;
  for (u32 k = 0; k < count; ++k) {
    const u16 id = hosting.half(kIdTable + 2 * k);
    const u32 h = live_by_id(hosting, id);
    if (!h) {
      ++gone;  // no longer live on the host (or held twice): nothing to compare with
      continue;
    }
    const u32 hf = hosting.word(h + kFlags);
    const form f = form_of(hf);
    if (f == kFormNone) {
      ++not_sent;  // bit 19: no message
      continue;
    }
    const std::string what = "object " + std::to_string(id) + " of form " + std::to_string(int(f));
    const u32 descriptor = descriptor_of(joining, id);
    const bool copy_of_none = descriptor == 0 && (f == kForm4F || f == kForm50);
    if (descriptor == 0 && !copy_of_none) {
      // Its creation finds no entry to build from: no object of that id on
      // the joiner, in any dump or at the end.
      for (size_t d = 0; d < dumps.size(); ++d)
        EXPECT_EQ(holders(dumps[d], id), 0u) << what << " without a descriptor, in the dump " << d;
      EXPECT_EQ(holders(joining, id), 0u) << what << " without a descriptor";
      ++not_built[f];
      continue;
    }
    const whole_run* in = &joining;
    u32 j = 0;
    if (copy_of_none) {
      for (size_t d = 0; d < dumps.size() && !j; ++d)
        if ((j = copy_of(dumps[d], descriptor))) in = &dumps[d];
      EXPECT_NE(j, 0u) << what << ": no dump of the joiner holds its copy";
    } else {
      j = live_by_id(joining, id);
      EXPECT_NE(j, 0u) << what << ": the joiner holds no object of that id";
    }
    if (!j) continue;
    const whole_run& jr = *in;
    const u32 jf = jr.word(j + kFlags);
    ++compared[f];
    // A field the decoder or the creation writes from the message; true
    // when the host's value is not a fresh object's (`fresh`).
    u32 told = 0;
    const auto field = [&](const char* name, u32 got, u32 want, u32 fresh) {
      EXPECT_EQ(got, want) << what << ", " << name;
      told += want != fresh;
      return want != fresh;
    };
    EXPECT_EQ(jr.word(j + kKey), descriptor) << what;
    // A copy asks its owner for its announce value while its own is 0 and
    // then counts +343 down from 8; one whose decoder wrote the value never
    // asks, and its +343 stays 0.
    const auto announce = [&] {
      if (field("+256", jr.half(j + kAnnounce), hosting.half(h + kAnnounce), 0)) {
        ++telling_announce[f];
        EXPECT_EQ(byte_at(jr, j + kAskCount), 0) << what << ": the copy asked for its announce value";
      }
    };
    switch (f) {
      case kForm4D:
        // Created with its own index and id as the linked object's and a
        // fresh object's state words (-1, -1), then the message's two state
        // words and four bytes. The host's stage script object holds both
        // state slots of the joinable form's second road: two tables (the
        // first entry of each with its own action code) and the four counts.
        EXPECT_EQ(jf >> 31, remote_marks ? 1u : 0u) << what;
        EXPECT_EQ(jr.half(j + kIndex), u16((j - kPool) / kPoolRecordSize)) << what;
        EXPECT_EQ(jr.half(j + kLinkedId), id) << what;
        field("+244", jr.word(j + kSlotA), hosting.word(h + kSlotA), 0xFFFFFFFFu);
        field("+248", jr.word(j + kSlotB), hosting.word(h + kSlotB), 0xFFFFFFFFu);
        EXPECT_EQ(jr.word(j + kSlotBytes), hosting.word(h + kSlotBytes)) << what;
        if (id == kStageId) {
          EXPECT_EQ(hosting.word(h + kSlotBytes), kStageSlotCounts) << what;
          for (u32 slot = 0; slot < 2; ++slot) {
            const u32 table = hosting.word(h + (slot ? kSlotB : kSlotA));
            EXPECT_NE(table, 0xFFFFFFFFu) << what << ", slot " << slot;
            EXPECT_EQ(s16(hosting.half(table + 14)), kSlotFirstCodes[slot]) << what << ", slot " << slot;
          }
        }
        std::printf("[WHOLE] joining a linked game: object %04X of form 0x4D: slots %08X %08X, counts %08X\n", id,
                    jr.word(j + kSlotA), jr.word(j + kSlotB), jr.word(j + kSlotBytes));
        break;
      case kForm4E:
        // Bits 4 and 5 and (the joiner's link timeout above 0) bit 31; the
        // linked id when the target-player mode is not 0; the announce
        // halfword, the binding (the bound id, the binding byte 0-255), the
        // 24-bit value sign-extended, the turn and the target halfwords, the
        // mode in bits 0-1 of +258.
        EXPECT_EQ(jf & 0x80000030u, 0x80000030u) << what;
        EXPECT_EQ(jr.half(j + kLinkedId), (hosting.half(kBody + 258 + h) & 3) ? hosting.half(h + kLinkedId) : 0xFFFFu)
            << what;
        announce();
        field("bound id", jr.half(j + kBoundId), hosting.half(h + kBoundId), 0xFFFFu);
        field("binding byte", jr.half(j + kBoundByte), hosting.half(h + kBoundByte) & 0xFFu, 0);
        EXPECT_EQ(jr.word(j + kHeight), sext24(hosting.word(h + kHeight))) << what;
        field("+308", jr.half(j + kTurn), hosting.half(h + kTurn), 0x4000u);
        field("+324", jr.half(j + kTarget), hosting.half(h + kTarget), 0xFFFFu);
        field("mode", jr.half(j + kModeHalf) & 3, hosting.half(h + kModeHalf) & 3, 0);
        break;
      case kForm4F:
      case kForm50: {
        // Bits 31, 23 and 4, bit 21 by the opcode, bit 8 of +258 clear (byte
        // 10 is 0); +152, +154 := 0, the announce halfword, the binding, the
        // 24-bit value and the target halfword. The node's companions stand
        // in their waits from before the transfer to the run's end, with the
        // values their scripts set: the 24-bit values arrive sign-extended.
        // Each is the other's pair partner (+152), which the joiner's frame
        // step forgets once no object there carries the partner's id.
        EXPECT_EQ(jf & 0x80A00010u, f == kForm50 ? 0x80A00010u : 0x80800010u) << what;
        EXPECT_EQ(jr.half(j + kModeHalf) & 0x100u, 0u) << what;
        const u16 partner = hosting.half(h + kHalf152);
        if (field("+152", jr.half(j + kHalf152), holders(jr, partner) == 1 ? partner : 0xFFFFu, 0xFFFFu))
          ++telling_partner;
        field("+154", jr.half(j + kHalf154), 0, 0xFFFFu);
        announce();
        field("bound id", jr.half(j + kBoundId), hosting.half(h + kBoundId), 0xFFFFu);
        field("binding byte", jr.half(j + kBoundByte), hosting.half(h + kBoundByte) & 0xFFu, 0);
        EXPECT_EQ(jr.word(j + kHeight), sext24(hosting.word(h + kHeight))) << what;
        field("+324", jr.half(j + kTarget), hosting.half(h + kTarget), 0xFFFFu);
        const bool first = f == kForm4F;
        EXPECT_EQ(id, first ? kCompanionId : kPartnerId) << what;
        EXPECT_EQ(partner, first ? kPartnerId : kCompanionId) << what;
        EXPECT_EQ(hosting.word(h + kHeight), first ? kCompanionHeight : kPartnerHeight) << what;
        EXPECT_EQ(hosting.half(h + kTarget), first ? kStageId : kLinkedNodeId) << what;
        if (!first) {
          // Its partner's id stands on the joiner, so that the copy keeps
          // the +152 the message gave it.
          EXPECT_EQ(holders(jr, partner), 1u) << what << ": no object of its partner's id on the joiner";
          EXPECT_EQ(hosting.half(h + kAnnounce), kPartnerAnnounce) << what;
          EXPECT_EQ(hosting.half(h + kBoundId), kStageId) << what;
          EXPECT_EQ(hosting.half(h + kBoundByte), kPartnerBindPart) << what;
        }
        const std::string where =
            copy_of_none
                ? "in the dump at frame " + std::to_string(kCopyDumpsFrom + kCopyDumpEvery * u32(in - dumps.data()))
                : "at the end";
        std::printf(
            "[WHOLE] joining a linked game: object %04X of form 0x%X %s: flags %08X, +152 %04X, +154 %04X, +256 "
            "%04X, bound to %04X by %04X, +220 %08X, +324 %04X\n",
            id, first ? 0x4F : 0x50, where.c_str(), jf, jr.half(j + kHalf152), jr.half(j + kHalf154),
            jr.half(j + kAnnounce), jr.half(j + kBoundId), jr.half(j + kBoundByte), jr.word(j + kHeight),
            jr.half(j + kTarget));
        break;
      }
      case kForm51:
        // Bit 4, no linked object, bound to none: the creation's; the
        // message carries the id alone.
        EXPECT_EQ(jf & 0x10u, 0x10u) << what;
        EXPECT_EQ(jr.half(j + kLinkedId), 0xFFFFu) << what;
        EXPECT_EQ(jr.half(j + kIndex), 0xFFFFu) << what;
        EXPECT_EQ(jr.half(j + kBoundId), 0xFFFFu) << what;
        break;
      case kFormNone:
        break;
    }
    telling[f] += told > 0;
    // The extra states (message 0x56) of an object of form 0x4E, 0x4F or
    // 0x50 with part masks: each part whose bit the second mask sets takes
    // the host's part models, each whose bit the first mask sets the part
    // state's entry (models, routine, point table, state number). The
    // decoder finds the joiner's object by its id: a copy built from no
    // descriptor has another.
    if (f != kForm4D && f != kForm51 && jr.half(j + kId) == id) {
      const u32 values = hosting.word(h + kValueParts), presets = hosting.word(h + kPresetParts);
      for (s16 slot = 1; slot < 32; ++slot) {
        if (!((values | presets) >> slot & 1)) continue;
        const u32 hp = part_of(hosting, h, slot), jp = part_of(jr, j, slot);
        ASSERT_NE(hp, 0u) << what << ", part " << slot;
        ASSERT_NE(jp, 0u) << what << ", part " << slot;
        EXPECT_EQ(jr.half(jp + kPartModel), hosting.half(hp + kPartModel)) << what << ", part " << slot;
        if (presets >> slot & 1) {
          EXPECT_EQ(jr.half(jp + kPartModelAlt), hosting.half(hp + kPartModelAlt)) << what << ", part " << slot;
          EXPECT_EQ(jr.word(jp + kPartRoutine), hosting.word(hp + kPartRoutine)) << what << ", part " << slot;
          EXPECT_EQ(jr.word(jp + kPartPoints), hosting.word(hp + kPartPoints)) << what << ", part " << slot;
          EXPECT_EQ(jr.half(jp + kPartPreset), hosting.half(hp + kPartPreset)) << what << ", part " << slot;
        } else {
          EXPECT_EQ(jr.half(jp + kPartModelAlt), hosting.half(hp + kPartModel)) << what << ", part " << slot;
        }
        ++compared[kFormNone];
      }
    }
  }
  const char* const names[kFormNone + 1] = {"0x4D", "0x4E", "0x4F", "0x50", "0x51", "parts"};
  for (int f = 0; f <= kFormNone; ++f) {
    std::printf(
        "[WHOLE] joining a linked game: form %s: %u compared (%u with a field a fresh object does not hold, %u with "
        "an announce value), %u passed over without a descriptor (absent on the joiner)\n",
        names[f], compared[f], telling[f], telling_announce[f], not_built[f]);
    EXPECT_GT(compared[f], 0u) << "no object of the form " << names[f] << " compared";
  }
  std::printf("[WHOLE] joining a linked game: %u passed over as not sent (bit 19), %u as gone from the host\n",
              not_sent, gone);
  EXPECT_EQ(gone, 0u) << "objects of the table the host no longer holds";
  EXPECT_EQ(compared[kForm4D] + compared[kForm4E] + compared[kForm4F] + compared[kForm50] + compared[kForm51] +
                not_built[kForm4D] + not_built[kForm4E] + not_built[kForm51] + not_sent,
            count)
      << "every object of the table compared or passed over";
  for (form f : {kForm4D, kForm4E, kForm4F, kForm50})
    EXPECT_GT(telling[f], 0u) << "no object of the form " << names[f] << " holds a value a fresh object does not";
  EXPECT_GT(telling_announce[kForm4E], 0u) << "no object of the form 0x4E with an announce value";
  EXPECT_GT(telling_announce[kForm4F], 0u) << "no copy of the form 0x4F with an announce value";
  EXPECT_GT(telling_announce[kForm50], 0u) << "no copy of the form 0x50 with an announce value";
  EXPECT_GT(telling_partner, 0u) << "no copy of the form 0x4F/0x50 whose pair partner the joiner holds";
  // The objects of the linked objects' and the shared parts' roads wait
  // once their actions are done (before the joiner asks), and the stage
  // script's object and the node's first companion stay: each is compared
  // at the end. The node's second companion (form 0x50: bits 23 and 21)
  // has an id that the id table does not name: its copy is built from
  // descriptor 0 and takes another id, so that the owner's state messages,
  // sent by the id, never refresh it; the joiner's frame step removes it 17
  // updates on (with the window's line of a copy gone stale), and it is
  // compared in a dump, where its pair partner, the first companion's copy,
  // carries the id its +152 names.
  const struct {
    u16 id;
    form f;
  } kept[] = {{kStageId, kForm4D}, {kCompanionId, kForm4F}, {0x0F90, kForm4E}, {0x0F91, kForm51},
              {0x0F92, kForm51},   {0x0F93, kForm4E},       {0x0F94, kForm4E}};
  for (const auto& o : kept) {
    const u32 h = live_by_id(hosting, o.id), j = live_by_id(joining, o.id);
    ASSERT_NE(h, 0u) << std::hex << o.id;
    EXPECT_NE(j, 0u) << "the joiner holds no copy of " << std::hex << o.id;
    EXPECT_EQ(form_of(hosting.word(h + kFlags)), o.f) << std::hex << o.id;
    bool listed = false;
    for (u32 k = 0; k < count; ++k) listed = listed || hosting.half(kIdTable + 2 * k) == o.id;
    EXPECT_TRUE(listed) << std::hex << o.id << " is not among the objects the transfer sent";
  }
  EXPECT_EQ(compared[kForm4D], 1u) << "the stage script's object";
  EXPECT_EQ(compared[kForm4F], 1u) << "the node's first companion";
  EXPECT_EQ(compared[kForm50], 1u) << "the node's second companion";
  // The shared object's part 1 carries its values and part 2 its preset.
  EXPECT_EQ(compared[kFormNone], 2u) << "the shared object's two parts";
}

}  // namespace
