// Two copies of the program on the demonstration ROM set, linked as in the
// linked run, on the set's form with the long linked stage: neither player
// shoots, both stay in cover at the firing spot, and the time limit takes
// each player's three lives, so that both continue prompts are open
// together. The joiner, linked with reception, holds the host's player
// record as the host's player blocks bring it: from the frame in which that
// copy shows the host's player in the flow with its prompt open, its flow
// link status is 2, its countdown is not held at its start value and its
// continue handler sends its countdown (link command 0x70) every frame. The
// host, linked without reception (link timeout 0), has flow link status 0:
// its countdown runs on its own and it sends no 0x70, so the joiner's
// decoder of 0x70 is never entered.
#include "core/testing/link_pair.h"
#include "guest/player_record.h"

namespace {

using namespace link_pair;

// Both copies' runs. Each player's time limit runs from about its firing
// spot (2,400 frames, then two of the node's), so the host's lives run out
// near frame 5,260-5,300 and the joiner's about 110 frames later, and the
// prompts open 70 frames later. The host's stage ends about 320 frames
// after its lives (near 5,580-5,615, its pace of 3,500 frames), which ends
// its game in the name entry; the joiner, whose stage ends about 110 frames
// after the host's, plays on in its prompt to the end of the run, which
// lies between the two stages' ends with some 35 frames to spare on each
// side, whatever course the link's timing gives the host's game (at 5,600
// the host's stage end fell after it under the sanitizers).
constexpr u32 kFrames = 5650;

// The bytes whose changes each copy's log notes frame by frame: the
// top-level mode, this cabinet's player's lives (the low byte of record 0's
// halfword +0x3A0: both cabinets' player index is 0), bits 8-15 of the two
// records' flag words +0x370 (bit 13, the flow, is 0x20 there; bit 14, the
// open prompt, 0x40), the flow state, the flow link status, the countdown's
// two low bytes, the countdown-stopped word and the link timeout (low
// bytes of words).
constexpr u32 kTopModeAt = 0x2CED8Fu, kLivesAt = 0x2F4401u, kOwnFlagsAt = 0x2F43D2u, kOtherFlagsAt = 0x2F4846u;
constexpr u32 kFlowStateAt = 0x2CE85Fu, kLinkStatusAt = 0x2CE897u, kCountdownHighAt = 0x2CE876u,
              kCountdownLowAt = 0x2CE877u, kStoppedAt = 0x2CE87Bu, kTimeoutAt = 0x2F3FDBu;
constexpr int kInFlow = 0x20, kPromptOpen = 0x40;

// The countdown's start value, and the routines of the flow: its entry, its
// handler, flow states 0 and 1, the countdown step, the encoder and the
// decoder of 0x70 and the raise to the other cabinet's countdown.
constexpr int kCountdownStart = 1259;
constexpr u32 kFlowEntry = 0x80016698u, kFlowHandler = 0x80016B3Cu, kState0 = 0x80017024u, kState1 = 0x800166D4u,
              kCountdownStep = 0x800165B8u, kEncoder = 0x800B2514u, kDecoder = 0x800B2544u, kRaise = 0x80016E28u;
constexpr u32 kLinkMode = 0x802F3FD0u, kLinkTimeout = 0x802F3FD8u;

// One copy's continue flow as its watch shows it.
struct flow_frames {
  u32 lives_out;  // the frame its lives reached 0
  u32 first;      // the flow handler's first frame (flow state 0, which moves on to 1)
  u32 prompt;     // the prompt's set-up (flow state 2)
};

flow_frames flow_of(const whole_run& r, const char* who) {
  const auto lives = byte_changes(r.log, kLivesAt);
  std::vector<int> seen;
  for (const auto& c : lives)
    if (c.first > 1) seen.push_back(c.second);
  // Three lives from the game's set-up, each time limit that runs out takes
  // one.
  EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 0})) << who << ": its lives";
  const flow_frames f = {.lives_out = next_change_to(lives, 1, 0),
                         .first = first_frame_of(byte_changes(r.log, kFlowStateAt), 1),
                         .prompt = first_frame_of(byte_changes(r.log, kFlowStateAt), 2)};
  std::printf("[WHOLE] linked continue, %s: lives out at frame %u, flow from %u, prompt set up at %u\n", who,
              f.lives_out, f.first, f.prompt);
  return f;
}

// The countdown word's value at the end of the frame (its two low bytes).
int countdown_at(const whole_run& r, u32 frame) {
  return held_at(byte_changes(r.log, kCountdownHighAt), frame) * 256 +
         held_at(byte_changes(r.log, kCountdownLowAt), frame);
}

// The flow's start and its prompt, the same on both cabinets: the event of
// the last life enters the flow, whose handler takes the record's step from
// the next frame; flow state 0 sets the countdown to its start value and
// stops it, state 1 counts 71 frames (the first in the frame of state 0)
// and on the 71st sets the prompt up: the countdown runs and the record's
// prompt bit is set. From then on the countdown step takes one off the
// countdown each frame, unless the flow link status is 1 (the countdown
// held at its start value) or the credits rise (no coin comes here).
void expect_flow_start(const whole_run& r, const flow_frames& f, const char* who) {
  EXPECT_EQ(f.first, f.lives_out + 1) << who;
  EXPECT_EQ(f.prompt, f.first + 70) << who;
  const auto stopped = byte_changes(r.log, kStoppedAt);
  EXPECT_EQ(value_at(stopped, f.first), 1) << who;
  EXPECT_EQ(value_at(stopped, f.prompt), 0) << who;
  const auto own = byte_changes(r.log, kOwnFlagsAt);
  EXPECT_EQ(held_at(own, f.first) & (kInFlow | kPromptOpen), kInFlow) << who;
  EXPECT_EQ(held_at(own, f.prompt) & (kInFlow | kPromptOpen), kInFlow | kPromptOpen) << who;
  for (u32 frame = f.first; frame < f.prompt; ++frame)
    ASSERT_EQ(countdown_at(r, frame), kCountdownStart) << who << ", frame " << frame;
}

// The countdown counted down one a frame from the prompt's set-up to
// `last`: the value of each frame is 1,258 at the set-up (the start value
// less that frame's count) and one less each frame after.
void expect_counting(const whole_run& r, const flow_frames& f, u32 last, const char* who) {
  for (u32 frame = f.prompt; frame <= last; ++frame)
    ASSERT_EQ(countdown_at(r, frame), kCountdownStart - 1 - int(frame - f.prompt)) << who << ", frame " << frame;
  std::printf("[WHOLE] linked continue, %s: countdown %d at frame %u, %d at %u\n", who, countdown_at(r, f.prompt),
              f.prompt, countdown_at(r, last), last);
}

TEST(WholeLink, BothPromptsOpenAndTheJoinerSendsItsCountdown) {
  linked_pair run;
  if (!run_linked({.name = "linked continue",
                   .frames = kFrames,
                   .host_frames = 0,
                   .lead = 0,
                   .set = set_form::long_linked_stage,
                   .watch = {kTopModeAt, kLivesAt, kOwnFlagsAt, kOtherFlagsAt, kFlowStateAt, kLinkStatusAt,
                             kCountdownHighAt, kCountdownLowAt, kStoppedAt, kTimeoutAt},
                   .host = {.coins = 2, .presses = "", .aim = "", .script = ""},
                   // The joiner's pulls begin about 120 frames after the
                   // choice shows: its game starts later than the host's by
                   // more than the host's flow takes to open its prompt,
                   // whichever of its courses the link's timing gives the
                   // host's game (with the pulls from frame 1,500 one
                   // course in four opened the host's prompt after the
                   // joiner's flow began; with them from 1,700 the host's
                   // prompt opened 33 frames late once the frames' charges
                   // stood where their words run).
                   .joiner = {.waits_for_play = true,
                              .pulls_to_join = false,
                              .presses = join_pulls(1760, 1820),
                              .aim = "",
                              .script = "",
                              .start_marker = "",
                              .ram_dump_at = 0}},
                  run))
    return;
  const whole_run& hosting = run.r[0];
  const whole_run& joining = run.r[1];
  expect_one_session(run);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(run.r[i].word(player_record::kLocalIndex), 0u) << "copy " << i + 1 << ": the watch reads record 0";
    EXPECT_EQ(run.r[i].sword(kLinkMode), 2) << "copy " << i + 1;
  }
  EXPECT_EQ(hosting.sword(kLinkTimeout), 0);
  EXPECT_GT(joining.sword(kLinkTimeout), 0);

  const flow_frames host = flow_of(hosting, "the host");
  const flow_frames joiner = flow_of(joining, "the joiner");
  ASSERT_NE(host.prompt, 0u) << "the host's prompt never opened";
  ASSERT_NE(joiner.prompt, 0u) << "the joiner's prompt never opened";
  ASSERT_LT(joiner.prompt, kFrames) << "the joiner's prompt opened in the run's last frame";
  expect_flow_start(hosting, host, "the host");
  expect_flow_start(joining, joiner, "the joiner");
  for (const whole_run* r : {&hosting, &joining})
    for (u32 routine : {kFlowEntry, kFlowHandler, kState0, kState1, kCountdownStep})
      EXPECT_TRUE(entered(*r, routine)) << std::hex << routine;

  // ---- the host: link timeout 0, so its flow link status stays 0 and its
  // countdown runs from its prompt's set-up on its own, until its stage's
  // end takes its game to the name entry (the flow's step runs no more).
  for (const auto& c : byte_changes(hosting.log, kLinkStatusAt))
    EXPECT_EQ(c.second, 0) << "the host's flow link status at frame " << c.first;
  const auto modes = byte_changes(hosting.log, kTopModeAt);
  const u32 naming = next_change_to(modes, host.prompt, 24);
  ASSERT_GT(naming, host.prompt) << "the host's game did not end in the name entry";
  EXPECT_EQ(hosting.sword(kTopMode), 24);
  const u32 ended = next_change_to(modes, host.prompt, 23);
  ASSERT_GT(ended, host.prompt);
  expect_counting(hosting, host, ended - 1, "the host");
  EXPECT_FALSE(entered(hosting, kEncoder));
  // Its receive step clears the flow bit of its copy of the joiner's
  // record on every frame while its link timeout is 0, the joiner's flow
  // running or not.
  for (const auto& c : byte_changes(hosting.log, kOtherFlagsAt))
    EXPECT_EQ(c.second & kInFlow, 0) << "the host's copy of the joiner's record at frame " << c.first;

  // ---- the joiner: link timeout above 0 throughout (the host's frames of
  // linked play keep it at 16), so its flow link status is 2 on each frame
  // on which its copy of the host's record has the flow and the prompt bits,
  // 1 on the others.
  const auto timeout = byte_changes(joining.log, kTimeoutAt);
  const auto copy = byte_changes(joining.log, kOtherFlagsAt);
  const auto status = byte_changes(joining.log, kLinkStatusAt);
  for (u32 frame = joiner.first; frame <= kFrames; ++frame) {
    ASSERT_EQ(held_at(timeout, frame), 16) << "frame " << frame;
    const bool both = (held_at(copy, frame) & (kInFlow | kPromptOpen)) == (kInFlow | kPromptOpen);
    ASSERT_EQ(held_at(status, frame), both ? 2 : 1) << "frame " << frame;
  }
  // The host's prompt opened first (its game started first): the joiner's
  // status is 2 from its flow's first frame, and its countdown counts down
  // from its own prompt's set-up, not held, while it sends it.
  u32 host_in_prompt = 0;
  for (const auto& c : copy)
    if (!host_in_prompt && (c.second & (kInFlow | kPromptOpen)) == (kInFlow | kPromptOpen)) host_in_prompt = c.first;
  ASSERT_NE(host_in_prompt, 0u) << "the joiner never held the host's prompt open";
  ASSERT_LT(host_in_prompt, joiner.first) << "the host's prompt was not open when the joiner's flow began";
  std::printf(
      "[WHOLE] linked continue: the joiner holds the host's prompt open from frame %u; its flow link "
      "status 2 from %u\n",
      host_in_prompt, joiner.first);
  expect_counting(joining, joiner, kFrames, "the joiner");
  EXPECT_EQ(joining.sword(kTopMode), 6);
  EXPECT_TRUE(entered(joining, kEncoder));

  // No cabinet decodes a 0x70: the host sends none, and decodes none of
  // the joiner's frames.
  for (const whole_run* r : {&hosting, &joining}) {
    EXPECT_FALSE(entered(*r, kDecoder));
    EXPECT_FALSE(entered(*r, kRaise));
  }
}

}  // namespace
