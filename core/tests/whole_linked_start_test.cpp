// Two copies of the program on the demonstration ROM set, linked on
// loopback: both play linked, and the host's player goes on to the end of
// its route, whose name entry and word screen tell the other cabinet of a
// game it may join (its frames of linked play with bit 1 of its status
// byte: link agreement code 5). The second copy's cabinet is restarted
// through its test switch into its attract cycle, is given two coins and a
// start, and takes the play-mode choice's linked road to its end: the
// first linked-play screen hands code 5 to the second, whose first frame
// decides for linked play with exit code 3; mode 7, the linked start, asks
// the host for its game, and the host's answering machine, stepped by its
// word screen, sends it; the linked start's opening (mode 8) then hands
// over to the joined game (mode 6).
#include <algorithm>

#include "core/testing/link_pair.h"
#include "guest/player_record.h"

namespace {

using namespace link_pair;

// Both copies' runs. As in the transfer run, the host's game is set up at
// frame 1,610, its route ends near frame 3,080 in the name entry, and its
// word screen runs from near frame 4,440 for 241 frames, stepping its
// answering machine. The runs end within that screen: once the host's
// frames of linked play stop, the joiner's record of the host's player is
// no longer driven by the link and runs to the route's end, where the node
// check of the set's route stops the program about 40 frames later (see
// the set's README).
constexpr u32 kFrames = 4660;
// The joiner's test switch, held 8 frames: its cabinet leaves its game for
// test mode and, released, returns to its attract cycle while the host's
// name entry runs; code 5 sends the cycle to the text-window screen
// (scenes 8 and 9, 180 frames), whose end goes on to the second overlay
// screen (scene 14) once two coins have given it credits. There the pedal
// switch (the start input, bit 0x80 of the new-press halfword) asks for the
// start, and the screen sequence begins with the play-mode choice, where a
// shot at the upper area (the gun at (320, 149)) takes the linked road.
constexpr u32 kTestAt = 4300, kTestFrames = 8;
constexpr u32 kTestSwitch = 0x08;  // the switch word's test switch (a VDL_PRESS bit)
std::string joiner_presses() {
  return press(kTestSwitch, kTestAt, kTestFrames) + press(kCoins, 4315, 6) + press(kCoins, 4327, 6) +
         press(kPedal, 4494, 3) + press(kPedal, 4502, 3) + press(kPedal, 4510, 3) + pulls(4498, 4570, 6);
}
constexpr const char* kJoinerAim = "0.5:0.31@4310";
// With the gun adjustment (about 80 frames): 80 frames earlier, so that the
// joined game begins near the same frame; trigger and pedal held together as
// the screen sequence starts (the pedal's press also asks for the start)
// set the adjustment flag; the trigger, let go, then pulls at the choice's
// upper area, and at the adjustment screen's centre and its exit box.
constexpr u32 kEarly = 80;
std::string adjusting_joiner_presses() {
  const u32 t = kTestAt - kEarly;
  return press(kTestSwitch, t, kTestFrames) + press(kCoins, t + 15, 6) + press(kCoins, t + 27, 6) +
         press(kTrigger | kPedal, t + 194, 10) + pulls(t + 206, t + 240, 6) + pulls(t + 272, t + 340, 8);
}
std::string adjusting_joiner_aim() {
  const u32 t = kTestAt - kEarly;
  return "0.5:0.31@" + std::to_string(t + 10) + ",0.5:0.5@" + std::to_string(t + 266) + ",0.8875:0.35@" +
         std::to_string(t + 300);
}

// The bytes whose changes each copy's log notes frame by frame (low bytes
// of words): the top-level mode, the set-up mode's scene, the two link
// status bytes as this cabinet holds them (its own and the other's), the
// request machine's state, the answering machine's state, the screen
// sequence's step word and exit code, the play record's kind, the link
// timeout word, the request's hold flag, the hint timer of the
// automatic-fire counters and the gun adjustment screen's state.
constexpr u32 kTopModeAt = 0x2CED8Fu, kSceneAt = 0x33B1F4u, kOwnStatusAt = 0x2F3FFCu, kPeerStatusAt = 0x2F3FFDu,
              kRequestAt = 0x2CEC07u, kSendStateAt = 0x2CEC13u, kStepAt = 0x33B203u, kExitAt = 0x2CE92Fu,
              kKindAt = 0x2F3FB7u, kTimeoutAt = 0x2F3FDBu, kHoldAt = 0x2CF037u, kHintTimerAt = 0x2CE80Bu,
              kHintTimerHighAt = 0x2CE80Au, kAdjustAt = 0x2CEAB7u;

// The game's words.
constexpr u32 kLinkMode = 0x802F3FD0u, kReqState = 0x802CEC04u, kReqArgument = 0x802CEC0Cu, kSendState = 0x802CEC10u;
constexpr u32 kRecordKind = 0x802F3FB4u, kLinkKind = 0x802F3FB8u, kContinuations = 0x802F3FC0u;
constexpr u32 kEndPosition = 0x802F3FCCu, kHintTimer = 0x802CE808u, kHoldFlag = 0x802CF034u;
constexpr u32 kAdjustFlag = 0x802CE934u, kAdjustState = 0x802CEAB4u;

// The run and its checks; `adjusting`: the joiner asks for the gun
// adjustment at the start of its screen sequence.
void run_linked_start(bool adjusting) {
  linked_pair run;
  if (!run_linked({.name = "linked start",
                   .frames = kFrames,
                   .host_frames = 0,
                   .lead = 0,
                   .set = set_form::plain,
                   .watch = {kTopModeAt, kSceneAt, kOwnStatusAt, kPeerStatusAt, kRequestAt, kSendStateAt, kStepAt,
                             kExitAt, kKindAt, kTimeoutAt, kHoldAt, kHintTimerAt, kHintTimerHighAt, kAdjustAt},
                   .host = {.coins = 2, .presses = "", .aim = "", .script = ""},
                   .joiner = {.waits_for_play = true,
                              .pulls_to_join = true,
                              .presses = adjusting ? adjusting_joiner_presses() : joiner_presses(),
                              .aim = adjusting ? adjusting_joiner_aim() : kJoinerAim,
                              .script = "",
                              .start_marker = "",
                              .ram_dump_at = 0}},
                  run))
    return;
  const whole_run& hosting = run.r[0];
  const whole_run& joining = run.r[1];
  expect_one_session(run);

  // ---- the joiner: from its test switch through the attract cycle to the
  // start, the screen sequence and its linked road.
  const auto modes = byte_changes(joining.log, kTopModeAt), scene = byte_changes(joining.log, kSceneAt);
  const auto steps = byte_changes(joining.log, kStepAt), exits = byte_changes(joining.log, kExitAt);
  const u32 test = first_frame_of(modes, 64);
  const u32 test_at = adjusting ? kTestAt - kEarly : kTestAt;
  ASSERT_GE(test, test_at);
  ASSERT_LT(test, test_at + kTestFrames);
  ASSERT_NE(next_change_to(scene, test, 15), 0u) << "the joiner never reached its second overlay screen";
  const u32 sequence = next_change_to(modes, test, 15);
  ASSERT_NE(sequence, 0u) << "the joiner's start never came";
  // The sequence's start runs step 0, which moves on to the play-mode
  // choice (step 1) in the same frame; the shot at the upper area, accepted
  // while linked, selects step 4, whose entry runs in the next frame and
  // moves on to step 5 at once. Step 5's timer of 60 frames runs out in its
  // 60th frame. Without the adjustment, code 5 then ends it in step 6,
  // whose entry runs the first frame of step 7 in the next frame; code 5
  // there finishes with link mode 2 and exit code 3, which the frame
  // routine turns into mode 7 in the same frame. With the adjustment, the
  // timer's end selects mode 16 and step 10, whose entry runs the first
  // frame of step 11 in the next frame; the adjustment's end selects mode
  // 15 and step 12, whose first frame ends in step 6 on code 5, and step 7
  // follows as above.
  EXPECT_EQ(value_at(steps, sequence), 1);
  const u32 choice = next_change_to(steps, sequence, 4);
  ASSERT_NE(choice, 0u) << "the shot at the upper area did not take the linked road";
  EXPECT_EQ(value_at(steps, choice + 1), 5);
  u32 second = choice + 61;
  if (adjusting) {
    EXPECT_EQ(value_at(steps, choice + 60), 10);
    EXPECT_EQ(value_at(modes, choice + 60), 16);
    EXPECT_EQ(value_at(steps, choice + 61), 11);
    const u32 decision = next_change_to(steps, choice, 12);
    ASSERT_NE(decision, 0u) << "the second gun adjustment never ended";
    EXPECT_EQ(value_at(modes, decision), 15);
    EXPECT_EQ(value_at(steps, decision + 1), 6);
    second = decision + 2;
    std::printf("[WHOLE] linked start: the second gun adjustment from %u to %u\n", choice + 61, decision);
  } else {
    EXPECT_EQ(next_change_to(steps, choice, 6), choice + 60);
  }
  EXPECT_EQ(value_at(steps, second), 7);
  EXPECT_EQ(value_at(exits, second), 3);
  EXPECT_EQ(value_at(modes, second), 7);
  EXPECT_EQ(value_at(byte_changes(joining.log, kTimeoutAt), second), 16) << "link decision 2: timeout 16";
  // The linked start, in the next frame: link mode 2, so the full start;
  // the new game's record of kind 3 (argument 1); the hint timer, counted
  // in the joiner's first game and standing since its test switch, cleared
  // with the other counters; mode 8 and its first frame, whose request
  // machine (argument 1) raises bits 4 and 6 of the joiner's status byte
  // and the hold flag, and moves to state 1.
  const u32 start = second + 1;
  EXPECT_EQ(value_at(modes, start), 8);
  EXPECT_EQ(value_at(byte_changes(joining.log, kKindAt), start), 3);
  // The timer's two low bytes (a first game's count stays below 65,536
  // frames): a count that stood at a multiple of 256 has a low byte of 0.
  // A byte no frame changed holds its 0 of the power-on.
  const auto hint = byte_changes(joining.log, kHintTimerAt), hint_high = byte_changes(joining.log, kHintTimerHighAt);
  const auto hint_at = [&](u32 frame) {
    return std::max(0, held_at(hint_high, frame)) * 256 + std::max(0, held_at(hint, frame));
  };
  EXPECT_GT(hint_at(start - 1), 0) << "the hint timer stood at 0 before the linked start: its clearing shows nothing";
  EXPECT_EQ(hint_at(start), 0);
  const auto own = byte_changes(joining.log, kOwnStatusAt), peer = byte_changes(joining.log, kPeerStatusAt);
  const auto request = byte_changes(joining.log, kRequestAt);
  EXPECT_EQ(value_at(own, start), 0x50);
  EXPECT_EQ(value_at(request, start), 1);
  EXPECT_EQ(value_at(byte_changes(joining.log, kHoldAt), start), 1);
  // State 1 lowers bit 4 once the host's copy of the joiner's byte shows
  // it, within its 16 steps; state 2 waits for the host's bit 5 to fall,
  // within 240 steps, and moves to state 3 in that frame; state 3's
  // handler answers 1 in the next mode-8 frame, which selects mode 6.
  const u32 seen = next_change_to(request, start, 2), ended = next_change_to(request, start, 3);
  ASSERT_NE(seen, 0u);
  EXPECT_LT(seen, start + 16);
  EXPECT_EQ(value_at(own, seen), 0x40);
  ASSERT_NE(ended, 0u) << "the joiner's request never saw the host's transfer end";
  EXPECT_LT(ended, seen + 240);
  EXPECT_EQ(value_at(peer, ended) & 0x20, 0);
  const u32 joined = next_change_to(modes, start, 6);
  EXPECT_EQ(joined, ended + 1);
  for (const auto& m : modes)
    if (m.first > start && m.first < joined) ADD_FAILURE() << "mode " << m.second << " at frame " << m.first;
  // The view and colour block lowered the hold flag before the end.
  EXPECT_LT(next_change_to(byte_changes(joining.log, kHoldAt), start, 0), ended);
  std::printf(
      "[WHOLE] linked start: test switch at %u, the sequence from %u, the choice's shot at %u, the linked "
      "start at %u, the request seen at %u, ended at %u, the game joined at %u\n",
      test, sequence, choice, start, seen, ended, joined);
  // At the end: the joined game runs (mode 6) on link mode 2 with the
  // record of the linked start (kind 3; link kind 2, the link timeout being
  // positive at its start; no continuation, no end position), this
  // cabinet's player index 0, the request in state 3 with argument 1 and
  // the hold flag down; and the hint timer counted again from 0, one a
  // frame of the joined game.
  EXPECT_EQ(joining.sword(kTopMode), 6);
  EXPECT_EQ(joining.sword(kLinkMode), 2);
  EXPECT_EQ(joining.sword(kRecordKind), 3);
  EXPECT_EQ(joining.sword(kLinkKind), 2);
  EXPECT_EQ(joining.sword(kContinuations), 0);
  EXPECT_EQ(joining.sword(kEndPosition), 0);
  EXPECT_EQ(joining.sword(player_record::kLocalIndex), 0);
  EXPECT_EQ(joining.sword(kReqState), 3);
  EXPECT_EQ(joining.sword(kReqArgument), 1);
  EXPECT_EQ(joining.sword(kHoldFlag), 0);
  EXPECT_EQ(joining.sword(kHintTimer), s32(kFrames - joined));
  if (adjusting) {
    // Step 11's end cleared the adjustment flag; the screen closed.
    EXPECT_EQ(joining.sword(kAdjustFlag), 0);
    EXPECT_EQ(joining.sword(kAdjustState), 41);
    for (u32 routine : {0x800207B4u, 0x80020800u, 0x8002088Cu, 0x800213D4u})
      EXPECT_TRUE(entered(joining, routine)) << std::hex << routine;
  }
  // The linked start and its opening frame, the counters' two clearings,
  // the new-game record, steps 6 and 7 of the screen sequence and the
  // request's states 2 and 3.
  for (u32 routine : {0x80017110u, 0x80017250u, 0x80013004u, 0x8001303Cu, 0x80012C1Cu, 0x80020A84u, 0x80020AECu,
                      0x800C93FCu, 0x800C9444u})
    EXPECT_TRUE(entered(joining, routine)) << std::hex << routine;

  // ---- the host: its word screen's answering machine sends a transfer in
  // answer, starting in the frame in which its copy of the joiner's byte
  // has just lost bit 4 (bits 4 and 6 before, bit 6 alone then: the
  // request's argument was 1), states 2-10 one a frame but the 8-step pause
  // of state 6, back to the wait state 1.
  const auto hmodes = byte_changes(hosting.log, kTopModeAt), sends = byte_changes(hosting.log, kSendStateAt);
  const auto hpeer = byte_changes(hosting.log, kPeerStatusAt);
  const u32 words = first_frame_of(hmodes, 18);
  ASSERT_NE(words, 0u) << "the host never reached its word screen";
  const u32 from = next_change_to(sends, words, 2);
  ASSERT_NE(from, 0u) << "the host's answering machine never started a transfer";
  int before = -1;
  for (const auto& c : hpeer)
    if (c.first < from) before = c.second;
  EXPECT_EQ(before & 0x50, 0x50) << from;
  EXPECT_EQ(value_at(hpeer, from) & 0x50, 0x40) << from;
  std::vector<std::pair<u32, int>> states;
  for (const auto& c : sends)
    if (c.first >= from) states.push_back(c);
  ASSERT_EQ(states.size(), 10u) << "the states of one transfer";
  for (int k = 0; k < 9; ++k) EXPECT_EQ(states[k].second, k + 2) << "step " << k;
  EXPECT_EQ(states[9].second, 1);
  for (int k = 1; k < 10; ++k) EXPECT_EQ(states[k].first - states[k - 1].first, k == 5 ? 8u : 1u) << "step " << k;
  EXPECT_EQ(hosting.sword(kSendState), 1);
  // The two copies' frames compared (each less its first session frame):
  // the joiner's state 2 follows the host's transfer's end.
  const s64 shift =
      s64(frame_of_line(hosting.log, ": session in slot")) - s64(frame_of_line(joining.log, ": session in slot"));
  EXPECT_LE(s64(seen) + shift, s64(from) + 1) << "the host saw the falling bit 4 before the joiner lowered it";
  EXPECT_GT(s64(ended) + shift + 1, s64(states[9].first));
  std::printf("[WHOLE] linked start: the host's word screen from %u, its transfer from %u to %u\n", words, from,
              states[9].first);
}

TEST(WholeLink, TheLinkedStartOfTheScreenSequenceJoinsThePartnersGame) { run_linked_start(false); }

// The same road with the second gun adjustment (steps 10 and 11) and the
// linked-play decision after it (step 12).
TEST(WholeLink, AfterTheSecondGunAdjustmentTheLinkedDecisionStartsTheLinkedGame) { run_linked_start(true); }

}  // namespace
