// The per-frame handlers of the set-up mode and of the screen-sequence mode.
// Each frame they take in the other cabinet's frame, convert coins, run the
// request countdown that lets two linked cabinets leave a scene in the same
// frame, run the scene (or the screen sequence), start a paid game and send
// this cabinet's set-up record.
#include <algorithm>
#include <iterator>

#include "guest/setup_mode/setup_mode.h"

using namespace setup_mode;

namespace {

// The request countdown and its linked alignment, the same in both modes.
// 65 words of steps: the split between them is an estimate (no addresses are
// given inside it). Each mode's frame lays it among its own steps, which
// give the countdown's steps their shares of the words of its range that no
// step names.
constexpr gx::step kCountdownSteps[] = {
    {.name = "decrement", .words = 5},    {.name = "park", .words = 4},        {.name = "second_test", .words = 2},
    {.name = "clearing", .words = 4},     {.name = "third_test", .words = 2},  {.name = "leave", .words = 8},
    {.name = "wish_test", .words = 3},    {.name = "restart", .words = 4},     {.name = "link_status", .words = 4},
    {.name = "stamps", .words = 8},       {.name = "peer_test", .words = 4},   {.name = "peer_restart", .words = 5},
    {.name = "resync_tests", .words = 4}, {.name = "resync_store", .words = 8}};

template <class Lay>
void request_countdown(Lay lay) {
  s32 t = s32(g::rds16(kCountdown)) - 1;
  g::wr16(kCountdown, u16(t));
  lay.run("decrement");
  if (t < kIdleBelow) {
    lay.skip("second_test", "leave");  // the other arms
    t = kParked;
    g::wr16(kCountdown, u16(t));
    g::wr16(kResync, 0);
    lay.run("park");
  } else if (lay.run("second_test"), t < 0) {
    lay.skip_all({"third_test", "leave", "park"});  // the third arm, the park
    clear_flags(kLeaveWish);
    lay.run("clearing");
  } else if (lay.run("third_test"), t == 0) {
    lay.skip_all({"park", "clearing"});  // the park, the clearing
    g::wr16(kEndRequest, g::rd16(kResync) == 1 ? 2 : 1);
    clear_flags(kLeaveWish);
    lay.run("leave");
  } else {
    lay.skip_all({"park", "clearing", "leave"});  // every arm's body
  }
  lay.run("wish_test");
  if (t < kIdleBelow && (g::rd32(kOwnBlock + REC_FLAGS) & kLeaveWish)) {
    t = 4;
    g::wr16(kCountdown, u16(t));
    lay.run("restart");
  } else {
    lay.skip("restart");
  }
  lay.run("link_status");
  if (g::rd8(kPeerBlock + REC_LINK) != 1) {
    lay.skip("stamps", "resync_store");  // the linked alignment
    return;
  }
  lay.run("stamps");
  if (!linked()) {
    lay.skip("peer_test", "resync_store");  // the alignment's two steps
    return;
  }
  lay.run("peer_test");
  if (t < kIdleBelow && (g::rd32(kPeerBlock + REC_FLAGS) & kLeaveWish)) {
    t = 4 - s32(g::rd16(kLinkFrameAt));
    g::wr16(kCountdown, u16(t));
    lay.run("peer_restart");
  } else {
    lay.skip("peer_restart");
  }
  lay.run("resync_tests");
  if (t > 0 && g::rd16(kResync) == 0 && g::rds8(kPeerBlock + REC_SCENE) >= 16 &&
      g::rd8(kOwnBlock + REC_SCENE) != g::rd8(kPeerBlock + REC_SCENE)) {
    g::wr16(kResync, 1);
    lay.run("resync_store");
  } else {
    lay.skip("resync_store");
  }
}

// Ends every running activity but `except` (0: none), in the fixed order:
// the end routines take no arguments, so each is its jal pair alone, one
// after the other from `site`.
bool end_all(u32 except, u32 site) {
  for (u32 routine : kEndRoutines) {
    if (routine == except) continue;
    if (!g::call(routine, site)) return false;
    site += 8;
  }
  return true;
}

// The steps a case block may hold, in the order its words lay them: the
// request countdown's -1 (`idle`), the wanted mode's store, the end calls
// (a jal pair each), the code's test, the coin-or-start test's three steps
// (the pause's test, the flag's, the credits' and the input's), the
// credit-added flag's and the scene's stores, the jump out of the block
// (the store in its slot where it has one); and 0x80017DC0's other arm: its
// end call, the scene's choice and store, and its jump. Each block is laid
// from its entry (or the word where the entries that share it run on in)
// to the next block's entry: the block's words that no step names are
// shared out over its steps, each charged at its step's start. A path that
// leaves a step (an end call that unwinds, a test that passes it by) leaves
// its share with it. The coin-or-start test's steps, laid into each block
// that asks:
constexpr gx::step kCoinOrStartSteps[] = {
    {.name = "pause", .words = 4}, {.name = "flag", .words = 3}, {.name = "credits", .words = 6}};

// A coin came in, or a paid start is asked for; never while paused. Each
// case that asks has its own copy, charged at the asking case's place with
// its steps' shares; a step the test does not reach is declared left out
// with its share.
template <class Lay>
bool coin_or_start(Lay b, const g::place& at = g::place()) {
  b.run("pause", at);
  if (g::rds16(kPause) != 0) {
    b.skip("flag", "credits");  // the flag's and the credits' tests
    return false;
  }
  b.run("flag", at);
  if (g::rd32(kCreditAdded) != 0) {
    b.skip("credits");  // the credits' and the input's tests
    return true;
  }
  b.run("credits", at);
  return g::rds32(kCredits) >= g::rds32(kStartPrice) && (g::rd16(kSwitchNew) & kStartInput);
}

bool price_and_credits() { return g::rds32(kStartPrice) > 0 && g::rds32(kCredits) > 0; }

// The stores a case makes, each charged at the case's own place with the
// step's `share` of its block's words no step names: the scene byte (2),
// the credit-added flag (1 for 0, 2 for another value), the request
// countdown's -1 (2) and the wanted text mode (2).
void scene(u32 n, int share = 0, const g::place& at = g::place()) {
  g::wr8(kOwnBlock + REC_SCENE, u8(n));
  g::charge(2 + share, at);
}
void credit_added(u32 v, int share = 0, const g::place& at = g::place()) {
  g::wr32(kCreditAdded, v);
  g::charge((v == 0 ? 1 : 2) + share, at);
}
void idle_countdown(u32 entry, int share = 0, const g::place& at = g::place()) {
  g::pc(entry);
  g::wr16(kCountdown, u16(-1));
  g::charge(2 + share, at);
}
void wanted(s32 mode, int share = 0, const g::place& at = g::place()) {
  g::wr32(kWantedTextMode, u32(mode));
  g::charge(2 + share, at);
}

// The tail of the case entries that keep the request countdown: to the
// timed screens on the agreement codes 5 and 6, else to the overlay screen
// on a coin or a start. 34 words (0x800181F8-0x8001827C), an estimate that
// names them all.
constexpr gx::step kCommonTailSteps[] = {
    {.name = "codes_test", .words = 4}, {.name = "scene_8", .words = 2},  {.name = "price", .words = 6},
    {.name = "credit_0", .words = 1},   {.name = "scene_10", .words = 2}, {.part = kCoinOrStartSteps},
    {.name = "credit_1", .words = 2},   {.name = "scene_0", .words = 2},  {.name = "jump", .words = 2}};
constexpr gx::layout kCommonTail = gx::lay_out({.first = 0x800181F8u, .last = 0x8001827Cu}, kCommonTailSteps);
void common_tail(s32 code) {
  constexpr gx::laid<kCommonTail> tail;
  tail.run("codes_test");
  if (code == 5 || code == 6) {
    tail.skip("pause", "scene_0");  // the coin or start and its scene
    scene(8);
    tail.run("price");
    if (price_and_credits()) {
      credit_added(0);
      scene(10);
    } else {
      tail.skip("credit_0", "scene_10");  // the flag and scene 10
    }
  } else {
    tail.skip("scene_8", "scene_10");  // the codes' arm
    if (coin_or_start(tail)) {
      credit_added(1);
      scene(0);
    } else {
      tail.skip("credit_1", "scene_0");  // the flag and scene 0
    }
  }
  tail.run("jump");
}

enum class flow { on, unwind };

// The case entries of the scene case table.
constexpr u32 kCaseEntries[] = {0x80017B14u, 0x80017BB0u, 0x80017BC0u, 0x80017C54u, 0x80017C64u,
                                0x80017D38u, 0x80017DC0u, 0x80017FB8u, 0x80018050u, 0x80018080u,
                                0x800180F8u, 0x80018140u, 0x800181A0u, 0x800181B4u};

// The 33 words of the block of 0x80017BC0 that its two 4-word neighbours
// run on in, past its own first 4 (the countdown 2, the flag 1 and the
// choice of scene 0 1): the wanted mode, the end calls and the scene's
// store with the jump; the block's 18 words no step names lie among them.
constexpr gx::step kSceneEndedSteps[] = {
    {.name = "wanted", .words = 2}, {.name = "ends", .words = 10}, {.name = "jump", .words = 3}};
constexpr gx::layout kSceneEnded =
    gx::lay_out({.first = 0x80017BC0u + 4u * (2 + 1 + 1), .last = 0x80017C50u}, kSceneEndedSteps);
flow ended_then_scene(u32 n) {
  constexpr gx::laid<kSceneEnded> b;
  wanted(8, b.share("wanted"));
  b.lead("ends");
  if (!end_all(0, b.site("ends"))) return flow::unwind;
  g::wr8(kOwnBlock + REC_SCENE, u8(n));
  b.run("jump");
  return flow::on;
}

// The 16 words of the block of 0x800181B4 that 0x800181A0 runs on in, past
// its own choice of mode 8 (1): the mode's store, the end calls and the
// jump to the common tail; the block's 3 words no step names lie among
// them. Then the tail.
constexpr gx::step kTailEndedSteps[] = {
    {.name = "wanted", .words = 1}, {.name = "ends", .words = 10}, {.name = "jump", .words = 2}};
constexpr gx::layout kTailEnded = gx::lay_out({.first = 0x800181B4u + 4u * 1, .last = 0x800181F4u}, kTailEndedSteps);
flow ended_then_tail(s32 code) {
  constexpr gx::laid<kTailEnded> b;
  b.run("wanted");
  b.lead("ends");
  if (!end_all(0, b.site("ends"))) return flow::unwind;
  b.run("jump");
  common_tail(code);
  return flow::on;
}

// The case blocks that hold their own steps, from their entries to the
// next; how a block's words split among its steps is an estimate: its
// stores and its tests as above, its end calls one after the other (all
// five, or all but the one its scene keeps running), the jump to the text
// screen's step at 0x80018280 or to the common tail (2).
constexpr gx::step kTitleBlockSteps[] = {{.name = "idle", .words = 2},   {.name = "wanted", .words = 2},
                                         {.name = "ends", .words = 10},  {.name = "test", .words = 4},
                                         {.name = "credit", .words = 1}, {.name = "scene", .words = 2},
                                         {.name = "jump", .words = 2}};
constexpr gx::layout kTitleBlock = gx::lay_out({.first = 0x80017B14u, .last = 0x80017BACu}, kTitleBlockSteps);
constexpr gx::step kCoinBlockSteps[] = {{.name = "idle", .words = 2},   {.name = "wanted", .words = 2},
                                        {.name = "ends", .words = 10},  {.part = kCoinOrStartSteps},
                                        {.name = "credit", .words = 2}, {.name = "scene", .words = 2},
                                        {.name = "jump", .words = 2}};
constexpr gx::layout kCoinBlock = gx::lay_out({.first = 0x80017C64u, .last = 0x80017D34u}, kCoinBlockSteps);
constexpr gx::step kPlainBlockSteps[] = {{.name = "idle", .words = 2},
                                         {.name = "wanted", .words = 2},
                                         {.name = "ends", .words = 10},
                                         {.name = "jump", .words = 2}};
constexpr gx::layout kPlainBlock = gx::lay_out({.first = 0x80017D38u, .last = 0x80017DBCu}, kPlainBlockSteps);
constexpr gx::step kStateBlockSteps[] = {
    {.name = "idle", .words = 2},   {.name = "wanted", .words = 2},    {.name = "ends", .words = 8},
    {.name = "test", .words = 3},   {.part = kCoinOrStartSteps},       {.name = "credit", .words = 2},
    {.name = "scene", .words = 2},  {.name = "jump", .words = 2},      {.name = "end_call", .words = 2},
    {.name = "choice", .words = 3}, {.name = "other_jump", .words = 2}};
constexpr gx::layout kStateBlock = gx::lay_out({.first = 0x80017DC0u, .last = 0x80017FB4u}, kStateBlockSteps);
constexpr gx::step kTimedBlockSteps[] = {{.name = "idle", .words = 2},   {.name = "wanted", .words = 2},
                                         {.name = "ends", .words = 10},  {.name = "test", .words = 3},
                                         {.name = "credit", .words = 1}, {.name = "scene", .words = 2},
                                         {.name = "jump", .words = 2}};
constexpr gx::layout kTimedBlock = gx::lay_out({.first = 0x80017FB8u, .last = 0x8001804Cu}, kTimedBlockSteps);
// The entries of the common tail: the mode's store, the end calls but one
// and the jump to the tail.
constexpr gx::step kTailEntry[] = {
    {.name = "wanted", .words = 2}, {.name = "ends", .words = 8}, {.name = "jump", .words = 2}};
constexpr gx::layout kState4Block = gx::lay_out({.first = 0x80018050u, .last = 0x8001807Cu}, kTailEntry);
constexpr gx::layout kSequenceBlock = gx::lay_out({.first = 0x80018080u, .last = 0x800180F4u}, kTailEntry);
constexpr gx::layout kState0Block = gx::lay_out({.first = 0x800180F8u, .last = 0x8001813Cu}, kTailEntry);
constexpr gx::layout kStateF8Block = gx::lay_out({.first = 0x80018140u, .last = 0x8001819Cu}, kTailEntry);

// The steps of a block that sets the countdown idle and wants mode 8, up to
// its end calls, which end all but `except`: the shares with them, charged
// at the case's place.
template <class Lay>
flow idle_and_ended(Lay b, u32 except, const g::place& at = g::place()) {
  idle_countdown(b.at("idle"), b.share("idle"), at);
  wanted(8, b.share("wanted"), at);
  b.lead("ends", 0, at);
  return end_all(except, b.site("ends")) ? flow::on : flow::unwind;
}
// An entry of the common tail: wants `mode`, ends all but `except`, runs the
// tail; its own steps charged at the case's place.
template <class Lay>
flow tail_entry(Lay b, s32 mode, u32 except, s32 code, const g::place& at = g::place()) {
  wanted(mode, b.share("wanted"), at);
  b.lead("ends", 0, at);
  if (!end_all(except, b.site("ends"))) return flow::unwind;
  b.run("jump", at);
  common_tail(code);
  return flow::on;
}

// The scene's case entry: what it ends, the text mode it wants, and the scene
// change it makes on coins, the start input or the other cabinet's state.
// 0x80017BB0 and 0x80017C54 (4 words: the countdown's store and the jump
// with scene 20) run on in the block of 0x80017BC0 past its own first 4
// words; 0x800181A0 (5 words: the setting's test 3 and the mode's choice 2)
// runs on in the block of 0x800181B4 past its own choice of mode 8 (1).
// Every word of those short entries, and of the blocks' own first words
// before the parts they share, is a step's: those steps take no share. The
// common tail follows the last block, at 0x800181F8.
flow scene_case(u32 entry, s32 code) {
  switch (entry) {
    case 0x80017B14u: {  // 39 words
      constexpr gx::laid<kTitleBlock> b;
      if (idle_and_ended(b, 0) == flow::unwind) return flow::unwind;
      b.run("test");
      if (code == 5 || code == 6) {
        credit_added(0, b.share("credit"));
        scene(10, b.share("scene"));
      } else {
        b.skip("credit", "scene");  // the flag and scene 10
      }
      b.run("jump");
      return flow::on;
    }
    case 0x80017BB0u:  // 4 words
      idle_countdown(0x80017BB0u);
      g::charge(2);  // the jump into the block of 0x80017BC0, scene 20 in its slot
      return ended_then_scene(20);
    case 0x80017C54u:  // 4 words, as 0x80017BB0's
      idle_countdown(0x80017C54u);
      g::charge(2);
      return ended_then_scene(20);
    case 0x80017BC0u:  // 37 words, 33 of them shared with the two above
      idle_countdown(0x80017BC0u);
      credit_added(0);
      g::charge(1);  // the choice of scene 0
      return ended_then_scene(0);
    case 0x80017C64u: {  // 53 words
      constexpr gx::laid<kCoinBlock> b;
      if (idle_and_ended(b, 0) == flow::unwind) return flow::unwind;
      if (coin_or_start(b)) {
        credit_added(1, b.share("credit"));
        scene(10, b.share("scene"));
      } else {
        b.skip("credit", "scene");  // the flag and scene 10
      }
      b.run("jump");
      return flow::on;
    }
    case 0x80017D38u: {  // 34 words
      constexpr gx::laid<kPlainBlock> b;
      if (idle_and_ended(b, 0) == flow::unwind) return flow::unwind;
      b.run("jump");
      return flow::on;
    }
    case 0x80017DC0u: {  // 126 words
      // The game state of the game-state screen keeps running on code 5.
      constexpr gx::laid<kStateBlock> b;
      if (idle_and_ended(b, kEndState8) == flow::unwind) return flow::unwind;
      b.run("test");
      if (code == 5) {
        b.skip("end_call", "other_jump");  // the other codes' arm
        if (coin_or_start(b)) {
          credit_added(1, b.share("credit"));
          scene(14, b.share("scene"));
        } else {
          b.skip("credit", "scene");  // the flag and scene 14
        }
        b.run("jump");
        return flow::on;
      }
      b.skip("pause", "jump");  // code 5's arm
      b.lead("end_call");
      if (!g::call(kEndState8, b.site("end_call"))) return flow::unwind;
      g::wr8(kOwnBlock + REC_SCENE, code == 6 ? 8 : 20);
      b.run("choice");  // the scene's choice and store
      b.run("other_jump");
      return flow::on;
    }
    case 0x80017FB8u: {  // 38 words
      constexpr gx::laid<kTimedBlock> b;
      if (idle_and_ended(b, 0) == flow::unwind) return flow::unwind;
      b.run("test");
      if (code != 5) {
        credit_added(0, b.share("credit"));
        scene(0, b.share("scene"));
      } else {
        b.skip("credit", "scene");  // the flag and scene 0
      }
      b.run("jump");
      return flow::on;
    }
    case 0x80018050u:  // 12 words
      return tail_entry(gx::laid<kState4Block>{}, -1, kEndState4, code);
    case 0x80018080u:  // 30 words
      return tail_entry(gx::laid<kSequenceBlock>{}, -1, kEndSequence, code);
    case 0x800180F8u:  // 18 words
      return tail_entry(gx::laid<kState0Block>{}, 2, kEndState0, code);
    case 0x80018140u:  // 24 words
      return tail_entry(gx::laid<kStateF8Block>{}, 8, kEndStateF8, code);
    case 0x800181A0u:  // 5 words
      g::pc(0x800181A0u);
      g::wr32(kWantedTextMode, g::rd8(kScreenSetting) == 1 ? 24 : 8);
      g::charge(3 + 2);  // the setting's test, the mode's choice
      return ended_then_tail(code);
    case 0x800181B4u:  // 17 words, 16 of them shared with the one above
      g::pc(0x800181B4u);
      g::wr32(kWantedTextMode, 8);
      g::charge(1);  // the mode's choice
      return ended_then_tail(code);
    default:
      return flow::unwind;  // no case entry: the caller jumped before
  }
}

// The steps of the set-up mode's frame before the cases
// (0x800178D0-0x80017B10, 145 words) and from the text screen's step at
// 0x80018280 to the return (88 words), in the order of the range, and their
// words: the split between the steps is an estimate (only the range and the
// case entries are given). Before the cases: the frame's sp move and the
// stores of ra and s0, the two calls (their pairs), the demo-sound rule (the
// setting's and the peer's tests, the demo sound state's test, the sound's
// stop with its calls, the two stores), the agreement (its call and the
// code's keep), the frame resets, the countdown, the scene's test and its
// replacement, the case's look-up, and the jump through the case table (its
// delay slot the word before the first case). From the text screen's step:
// the mode's tests, the page (the page flag's store and the page's clear 4,
// the calls 5), the scene (the routine's look-up 6 and its call), the
// start's test, the start (the calls' moves and pairs, the mode's store 2),
// the send, the end (the reloads of s0 and ra among them) and the return's
// pair. The steps hold their share of the 26 words before the cases and of
// the 33 from the text screen's step that no step names, in proportion to
// their words, charged at the step's start; the frame's, the jump's, the
// end's and the return pair's own words hold none.
constexpr gx::step kSetupBeforeSteps[] = {
    {.name = "frame", .fixed = 3},      {.name = "receive", .words = 2},    {.name = "coins", .words = 2},
    {.name = "demo_tests", .words = 9}, {.name = "state_test", .words = 3}, {.name = "stop", .words = 5},
    {.name = "stores", .words = 3},     {.name = "agreement", .words = 4},  {.name = "resets", .words = 10},
    {.part = kCountdownSteps},          {.name = "scene_test", .words = 4}, {.name = "replace", .words = 2},
    {.name = "lookup", .words = 5},     {.name = "case_jump", .fixed = 2}};
constexpr gx::layout kSetupBefore = gx::lay_out({.first = 0x800178D0u, .last = 0x80017B10u}, kSetupBeforeSteps);
constexpr gx::laid<kSetupBefore> before;
// The jump's delay slot is the word before the first case.
static_assert(before.at("case_jump") == 0x80017B14u - 8);

constexpr gx::step kSetupAfterSteps[] = {{.name = "text_test", .words = 4}, {.name = "page", .words = 9},
                                         {.name = "scene", .words = 8},     {.name = "start_test", .words = 3},
                                         {.name = "start", .words = 23},    {.name = "send", .words = 2},
                                         {.name = "end", .fixed = 4},       {.name = "return_pair", .fixed = 2}};
constexpr gx::layout kSetupAfter = gx::lay_out({.first = 0x80018280u, .last = 0x800183DCu}, kSetupAfterSteps);
constexpr gx::laid<kSetupAfter> after;

}  // namespace

// One frame of the set-up mode (mode 11). Only its range and its case
// entries are given: the words of its steps are an estimate, each beside its
// step (the estimates hold their share of the words no step names), and
// the calls' sites follow from them. Before the cases (0x800178D0-0x80017B10,
// 145 words), the steps every frame runs; the cases' blocks
// (0x80017B14-0x80017FB4 and 0x80018050-0x800181F4, with their common tail
// at 0x800181F8-0x8001827C); then, from 0x80018280 to the return (88
// words), the text screen, the scene, the start and the send.
GUEST_ROUTINE(800178D0, 800183DC) {
  gx::frame fr(32, 24);
  fr.keep(g::S0, 20);
  before.run("frame");
  before.lead("receive");
  if (!g::call(kLinkReceive, before.site("receive"))) return;
  before.lead("coins");
  if (!g::call(kCoinsToCredits, before.site("coins"))) return;

  // The demo-sound rule.
  u32 v = g::rd8(kDemoSetting) != 0 ? 2 : 0;
  if (peer_busy()) v = 0;
  before.run("demo_tests");
  if (v == 0) {
    before.run("state_test");
    if (g::rd16(kDemoSound) != 0) {
      before.lead("stop");
      if (!gx::call1(kMusicSelect, before.site("stop", 1), u32(-1))) return;
      if (!g::call(kStopAllButCoin, before.site("stop", 3))) return;
    } else {
      before.skip("stop");  // the sound's stop
    }
    g::wr16(kSoundEnable, 0);
    g::wr16(kDemoSound, 0);
    before.run("stores");
  } else {
    before.skip("state_test", "stores");  // the demo sound's stop
  }

  before.lead("agreement");
  if (!g::call(kAgreement, before.site("agreement"))) return;
  const s32 code = g::rs(g::V0);
  g::r(g::S0, u32(code));
  g::charge(2);

  g::wr32(kWantedTextMode, 8);
  g::wr16(kTextReset, 0);
  g::wr8(kOwnBlock + REC_KIND, 0);
  clear_flags(kSoundBit);
  g::wr16(kEndRequest, 0);
  before.run("resets");

  request_countdown(before);

  before.run("scene_test");
  if (g::rd8(kOwnBlock + REC_SCENE) >= kSceneCount) {
    before.lead("replace");
    scene(20);
  } else {
    before.skip("replace");  // the replacement
  }
  const s32 sc = g::rds8(kOwnBlock + REC_SCENE);
  const u32 entry = g::rd32(kSceneCases + 4 * u32(sc));
  before.run("lookup");
  if (std::find(std::begin(kCaseEntries), std::end(kCaseEntries), entry) == std::end(kCaseEntries)) {
    g::pc(before.at("case_jump"));
    g::jump(entry);
    return;
  }
  before.run("case_jump");
  if (scene_case(entry, code) == flow::unwind) return;

  // The wanted text screen.
  const s32 w = g::rds32(kWantedTextMode);
  after.run("text_test");
  if (w >= 0 && w != g::rds32(kScreenMode)) {
    g::wr16(kTextReset, 1);
    after.lead("page", 4);
    if (!g::call(kClearPage, after.site("page", 4))) return;
    if (!gx::call1(kSetTextMode, after.site("page", 7), u32(g::rds32(kWantedTextMode)))) return;
  } else {
    after.skip("page");
  }

  // The scene.
  const u32 routine = g::rd32(kSceneRoutines + 4 * u32(s32(g::rds8(kOwnBlock + REC_SCENE))));
  after.lead("scene", 6);
  g::pc(after.site("scene", 6));
  if (!g::call_ptr(routine)) return;

  // A start asked for by the scene: pay it and leave for mode 14.
  after.run("start_test");
  if (g::rd32(kStartRequest) != 0) {
    after.lead("start");
    if (!gx::call2(kPayCredits, after.site("start", 2), g::rd32(kStartPrice), 0)) return;
    if (!end_all(0, after.site("start", 4))) return;
    if (!gx::call2(kRasterSplit, after.site("start", 16), u32(-1), 0)) return;
    if (!gx::call1(kStatusBands, after.site("start", 19), 0)) return;
    g::wr32(kTopMode, 14);
    g::charge(2);
  } else {
    after.skip("start");
  }
  after.lead("send");
  if (!g::call(kLinkSend, after.site("send"))) return;
  fr.restore(g::S0, 20);
  after.run("end");
  fr.pop();
  g::ret();
}

namespace {

// The steps of the screen-sequence mode's frame, in the order of its range,
// and their words: 157 words, the split between the steps an estimate (only
// the range is given). The frame's sp move and ra store, the two calls and
// the store, the countdown, the leave input (its test, the wish), the
// sequence step (its pair and test, the mode's store), the pause's test,
// the coin's tests (the flag, the credits and the input), the coin (the
// mode and the frame, the credits' test, the start), the state step and
// the frame (the pairs among them), the release and the return's pair. The
// steps hold their share of the 18 words of the
// range that no step names, in proportion to their words, charged at the
// step's start; the frame's and the return pair's words hold none.
constexpr gx::step kSequenceSteps[] = {
    {.name = "frame", .fixed = 2},      {.name = "receive", .words = 2},    {.name = "coins", .words = 2},
    {.name = "end_clear", .words = 2},  {.part = kCountdownSteps},          {.name = "leave_test", .words = 4},
    {.name = "wish", .words = 7},       {.name = "sequence", .words = 4},   {.name = "sequence_mode", .words = 2},
    {.name = "pause_test", .words = 3}, {.name = "flag_test", .words = 3},  {.name = "credits_test", .words = 6},
    {.name = "coin_mode", .words = 4},  {.name = "start_test", .words = 4}, {.name = "start", .words = 19},
    {.name = "tail", .words = 5},       {.name = "release", .words = 3},    {.name = "return_pair", .fixed = 2}};
constexpr gx::layout kSequenceFrame = gx::lay_out({.first = 0x800183E0u, .last = 0x80018650u}, kSequenceSteps);
constexpr gx::laid<kSequenceFrame> seq;

}  // namespace

// One frame of the screen-sequence mode (mode 13).
GUEST_ROUTINE(800183E0, 80018650) {
  gx::frame fr(24, 16);
  seq.run("frame");
  seq.lead("receive");
  if (!g::call(kLinkReceive, seq.site("receive"))) return;
  seq.lead("coins");
  if (!g::call(kCoinsToCredits, seq.site("coins"))) return;
  g::wr16(kEndRequest, 0);
  seq.run("end_clear");
  request_countdown(seq);

  // The leave input, as the scenes take it.
  seq.run("leave_test");
  if (g::rds16(kCountdown) < kIdleBelow && (g::rd16(kSwitchNew) & kLeaveInput)) {
    set_flags(kLeaveWish);
    seq.run("wish");
  } else {
    seq.skip("wish");
  }

  seq.lead("sequence");
  if (!g::call(kSequenceStep, seq.site("sequence"))) return;
  g::charge(2);
  if (g::r(g::V0) != 0) {
    g::wr32(kTopMode, 10);
    seq.run("sequence_mode");
  } else {
    seq.skip("sequence_mode");  // the mode's store
  }

  seq.run("pause_test");
  if (g::rds16(kPause) == 0) {
    seq.run("flag_test");
    bool coin = g::rd32(kCreditAdded) != 0;
    if (!coin) {
      seq.run("credits_test");
      coin = g::rds32(kCredits) >= g::rds32(kStartPrice) && (g::rd16(kSwitchNew) & kStartInput);
    } else {
      seq.skip("credits_test");  // the credits' and the input's tests
    }
    if (coin) {
      seq.skip("tail");  // the state step and the frame
      g::wr32(kTopMode, 10);
      seq.lead("coin_mode", 2);
      if (!g::call(kLinkSend, seq.site("coin_mode", 2))) return;
      seq.run("start_test");
      if (g::rds32(kCredits) >= g::rds32(kStartPrice)) {
        seq.lead("start");
        if (!gx::call2(kDisplayBits, seq.site("start", 2), 0, 0)) return;
        if (!gx::call2(kPayCredits, seq.site("start", 6), g::rd32(kStartPrice), 0)) return;
        if (!g::call(kEndSequence, seq.site("start", 8))) return;
        if (!gx::call2(kRasterSplit, seq.site("start", 12), u32(-1), 0)) return;
        if (!gx::call1(kStatusBands, seq.site("start", 15), 0)) return;
        g::wr32(kTopMode, 14);
        g::charge(2);
      } else {
        seq.skip("start");
      }
      seq.run("release");
      fr.pop();
      g::ret();
      return;
    }
    seq.skip("coin_mode", "start");  // the coin
  } else {
    seq.skip("flag_test", "start");  // the coin's tests and the coin
  }
  seq.lead("tail");
  if (!gx::call1(kStateStep, seq.site("tail", 1), 10)) return;
  if (!g::call(kLinkSend, seq.site("tail", 3))) return;
  seq.run("release");
  fr.pop();
  g::ret();
}
