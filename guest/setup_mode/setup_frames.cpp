// The per-frame handlers of the set-up mode and of the screen-sequence mode.
// Each frame they take in the other cabinet's frame, convert coins, run the
// request countdown that lets two linked cabinets leave a scene in the same
// frame, run the scene (or the screen sequence), start a paid game and send
// this cabinet's set-up record.
#include <algorithm>
#include <array>
#include <iterator>

#include "guest/setup_mode/setup_mode.h"

using namespace setup_mode;

namespace {

// The request countdown and its linked alignment, the same in both modes.
// 65 words of steps: the split between them is an estimate (no addresses are
// given inside it): the decrement and the first test (5), the park (4), the
// second test (2) and its clearing (4), the third test (2) and the leave
// request (8); the wish's test (3) and restart (4); the link status (4), the
// stamps and sides (8), the peer wish's test (4) and restart (5), the
// resync's tests (4) and store (8). Each mode's frame gives the steps their
// shares of the words of its range that no step names.
enum countdown_step {
  C_DECREMENT,
  C_PARK,
  C_SECOND_TEST,
  C_CLEARING,
  C_THIRD_TEST,
  C_LEAVE,
  C_WISH_TEST,
  C_RESTART,
  C_LINK_STATUS,
  C_STAMPS,
  C_PEER_TEST,
  C_PEER_RESTART,
  C_RESYNC_TESTS,
  C_RESYNC_STORE,
  C_STEPS
};
constexpr int kCountdownWords[C_STEPS] = {5, 4, 2, 4, 2, 8, 3, 4, 4, 8, 4, 5, 4, 8};

// The countdown as a frame lays it: each step's share of the words of the
// frame's range that no step names.
struct countdown_form {
  std::array<int, C_STEPS> shares;
};

// The words of the countdown's steps from `first` to `last`, their shares
// with them.
int countdown_steps(const countdown_form& f, countdown_step first, countdown_step last) {
  int n = 0;
  for (int i = first; i <= last; ++i) n += kCountdownWords[i] + f.shares[size_t(i)];
  return n;
}

void request_countdown(const countdown_form& f) {
  const auto with = [&f](countdown_step s) { return countdown_steps(f, s, s); };
  s32 t = s32(g::rds16(kCountdown)) - 1;
  g::wr16(kCountdown, u16(t));
  g::charge(with(C_DECREMENT));
  if (t < kIdleBelow) {
    gx::skips(countdown_steps(f, C_SECOND_TEST, C_LEAVE));  // the other arms
    t = kParked;
    g::wr16(kCountdown, u16(t));
    g::wr16(kResync, 0);
    g::charge(with(C_PARK));
  } else if (g::charge(with(C_SECOND_TEST)), t < 0) {
    gx::skips(with(C_THIRD_TEST) + with(C_LEAVE) + with(C_PARK));  // the third arm, the park
    clear_flags(kLeaveWish);
    g::charge(with(C_CLEARING));
  } else if (g::charge(with(C_THIRD_TEST)), t == 0) {
    gx::skips(with(C_PARK) + with(C_CLEARING));  // the park, the clearing
    g::wr16(kEndRequest, g::rd16(kResync) == 1 ? 2 : 1);
    clear_flags(kLeaveWish);
    g::charge(with(C_LEAVE));
  } else {
    gx::skips(with(C_PARK) + with(C_CLEARING) + with(C_LEAVE));  // every arm's body
  }
  g::charge(with(C_WISH_TEST));
  if (t < kIdleBelow && (g::rd32(kOwnBlock + REC_FLAGS) & kLeaveWish)) {
    t = 4;
    g::wr16(kCountdown, u16(t));
    g::charge(with(C_RESTART));
  } else {
    gx::skips(with(C_RESTART));  // the restart
  }
  g::charge(with(C_LINK_STATUS));
  if (g::rd8(kPeerBlock + REC_LINK) != 1) {
    gx::skips(countdown_steps(f, C_STAMPS, C_RESYNC_STORE));  // the linked alignment
    return;
  }
  g::charge(with(C_STAMPS));
  if (!linked()) {
    gx::skips(countdown_steps(f, C_PEER_TEST, C_RESYNC_STORE));  // the alignment's two steps
    return;
  }
  g::charge(with(C_PEER_TEST));
  if (t < kIdleBelow && (g::rd32(kPeerBlock + REC_FLAGS) & kLeaveWish)) {
    t = 4 - s32(g::rd16(kLinkFrameAt));
    g::wr16(kCountdown, u16(t));
    g::charge(with(C_PEER_RESTART));
  } else {
    gx::skips(with(C_PEER_RESTART));  // the restart
  }
  g::charge(with(C_RESYNC_TESTS));
  if (t > 0 && g::rd16(kResync) == 0 && g::rds8(kPeerBlock + REC_SCENE) >= 16 &&
      g::rd8(kOwnBlock + REC_SCENE) != g::rd8(kPeerBlock + REC_SCENE)) {
    g::wr16(kResync, 1);
    g::charge(with(C_RESYNC_STORE));
  } else {
    gx::skips(with(C_RESYNC_STORE));  // the store
  }
}

// A frame's steps with their shares of `left`, the words of its range that
// no step names, split over them in proportion to their words
// (gx::share_out).
template <size_t N>
constexpr gx::step_shares<int(N)> shares_over(const std::array<int, N>& words, int left) {
  gx::step_shares<int(N)> sh;
  int total = 0;
  for (size_t i = 0; i < N; ++i) total += sh.words[i] = words[i];
  gx::share_out(words.data(), int(N), left, total, 0, sh.of);
  return sh;
}
// The countdown's words laid into a frame's steps from `first` on, and its
// steps' shares taken from the frame's.
template <size_t N>
constexpr void lay_countdown(std::array<int, N>& words, int first) {
  for (int i = 0; i < C_STEPS; ++i) words[size_t(first + i)] = kCountdownWords[i];
}
template <int N>
constexpr std::array<int, C_STEPS> countdown_shares(const gx::step_shares<N>& sh, int first) {
  std::array<int, C_STEPS> a{};
  for (int i = 0; i < C_STEPS; ++i) a[size_t(i)] = sh.of[first + i];
  return a;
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
// request countdown's -1, the wanted mode's store, the end calls (a jal
// pair each), the code's test, the coin-or-start test's three steps, the
// credit-added flag's and the scene's stores, the jump out of the block
// (the store in its slot where it has one); and 0x80017DC0's other arm: its
// end call, the scene's choice and store, and its jump.
enum case_step {
  K_COUNTDOWN,
  K_WANTED,
  K_ENDS,
  K_TEST,
  K_PAUSE,
  K_FLAG,
  K_CREDITS,
  K_CREDIT,
  K_SCENE,
  K_JUMP,
  K_END_CALL,
  K_CHOICE,
  K_OTHER_JUMP,
  K_STEPS
};
// The words of a block's steps (0: the block has no such step).
struct case_words {
  int countdown = 0, wanted = 0, ends = 0, test = 0, pause = 0, flag = 0, credits = 0, credit = 0, scene = 0, jump = 0,
      end_call = 0, choice = 0, other_jump = 0;
};
// The coin-or-start test's words: the pause's test, the flag's, the
// credits' and the input's.
constexpr int kPauseTest = 4, kFlagTest = 3, kCreditsTest = 6;

// The coin-or-start test as a block lays it: its steps' shares of the
// block's words no step names.
struct coin_form {
  int pause = 0, flag = 0, credits = 0;
};

// A case block's steps from `first` (its entry, or the word where the
// entries that share it run on in), each with its share of the block's
// words that no step names: those words are the block's, from `first` to
// the next block's entry, less its steps' own, spread over the steps in
// proportion to their words (gx::shares_of), each charged at its step's
// start. A path that leaves a step (an end call that unwinds, a test that
// passes it by) leaves its share with it.
struct case_block {
  u32 first;
  gx::step_shares<K_STEPS> sh;
  constexpr int share(case_step s) const { return sh.of[s]; }
  constexpr int with(case_step s) const { return sh.with(s); }
  constexpr int steps(case_step a, case_step b) const { return sh.steps(a, b); }
  // The site of a call of step `s` after the step's share and `before`
  // words of its own.
  constexpr u32 site(case_step s, int before) const {
    return first + 4u * u32((s == 0 ? 0 : sh.steps(0, s - 1)) + sh.of[s] + before);
  }
  constexpr coin_form coin() const {
    return {.pause = share(K_PAUSE), .flag = share(K_FLAG), .credits = share(K_CREDITS)};
  }
};
constexpr case_block case_block_of(u32 first, u32 next, const case_words& w) {
  const int words[K_STEPS] = {w.countdown, w.wanted, w.ends, w.test,     w.pause,  w.flag,      w.credits,
                              w.credit,    w.scene,  w.jump, w.end_call, w.choice, w.other_jump};
  int named = 0;
  for (int n : words) named += n;
  const int left = int(next - first) / 4 - named;
  if (left < 0) __builtin_trap();  // steps beyond the block's words
  return {.first = first, .sh = gx::shares_of(words, left)};
}

// A coin came in, or a paid start is asked for; never while paused. Each
// case that asks has its own copy, charged at the asking case's place with
// its steps' shares; a step the test does not reach is declared left out
// with its share.
bool coin_or_start(const coin_form& f = {}, const g::place& at = g::place()) {
  g::charge(kPauseTest + f.pause, at);
  if (g::rds16(kPause) != 0) {
    gx::skips(kFlagTest + f.flag + kCreditsTest + f.credits);  // the flag's and the credits' tests
    return false;
  }
  g::charge(kFlagTest + f.flag, at);
  if (g::rd32(kCreditAdded) != 0) {
    gx::skips(kCreditsTest + f.credits);  // the credits' and the input's tests
    return true;
  }
  g::charge(kCreditsTest + f.credits, at);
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
// names them all: the codes' test (4), scene 8 (2), the price's and the
// credits' test (6), the flag and scene 10 (3), the coin or start (13), the
// flag and scene 0 (4), the jump to the frame's end (2).
void common_tail(s32 code) {
  constexpr int kCodes = 2 + 6 + 3, kTimed = 3, kCoin = kPauseTest + kFlagTest + kCreditsTest, kOverlay = 4;
  g::charge(4);
  if (code == 5 || code == 6) {
    gx::skips(kCoin + kOverlay);  // the coin or start and its scene
    scene(8);
    g::charge(6);
    if (price_and_credits()) {
      credit_added(0);
      scene(10);
    } else {
      gx::skips(kTimed);  // the flag and scene 10
    }
  } else {
    gx::skips(kCodes);  // the codes' arm
    if (coin_or_start()) {
      credit_added(1);
      scene(0);
    } else {
      gx::skips(kOverlay);  // the flag and scene 0
    }
  }
  g::charge(2);
}

enum class flow { on, unwind };

// The case entries of the scene case table.
constexpr u32 kCaseEntries[] = {0x80017B14u, 0x80017BB0u, 0x80017BC0u, 0x80017C54u, 0x80017C64u,
                                0x80017D38u, 0x80017DC0u, 0x80017FB8u, 0x80018050u, 0x80018080u,
                                0x800180F8u, 0x80018140u, 0x800181A0u, 0x800181B4u};

// The 33 words of the block of 0x80017BC0 that its two 4-word neighbours
// run on in, past its own first 4 (the countdown 2, the flag 1 and the
// choice of scene 0 1): the wanted mode (2), the end calls and the scene's
// store with the jump (3); the block's 18 words no step names lie among
// them.
constexpr case_block kSceneEnded =
    case_block_of(0x80017BC0u + 4u * (2 + 1 + 1), 0x80017C54u, {.wanted = 2, .ends = 10, .jump = 3});
flow ended_then_scene(u32 n) {
  const case_block& b = kSceneEnded;
  wanted(8, b.share(K_WANTED));
  g::charge(b.share(K_ENDS));
  if (!end_all(0, b.site(K_ENDS, 0))) return flow::unwind;
  g::wr8(kOwnBlock + REC_SCENE, u8(n));
  g::charge(b.with(K_JUMP));
  return flow::on;
}

// The 16 words of the block of 0x800181B4 that 0x800181A0 runs on in, past
// its own choice of mode 8 (1): the mode's store (1), the end calls and the
// jump to the common tail (2); the block's 3 words no step names lie among
// them. Then the tail.
constexpr case_block kTailEnded =
    case_block_of(0x800181B4u + 4u * 1, 0x800181F8u, {.wanted = 1, .ends = 10, .jump = 2});
flow ended_then_tail(s32 code) {
  const case_block& b = kTailEnded;
  g::charge(b.with(K_WANTED) + b.share(K_ENDS));
  if (!end_all(0, b.site(K_ENDS, 0))) return flow::unwind;
  g::charge(b.with(K_JUMP));
  common_tail(code);
  return flow::on;
}

// The case blocks that hold their own steps, from their entries to the
// next (the last to the common tail at 0x800181F8); how a block's words
// split among its steps is an estimate: its stores and its tests as above,
// its end calls one after the other (all five, or all but the one its scene
// keeps running), the jump to the text screen's step at 0x80018280 or to
// the common tail (2).
constexpr case_block kTitleBlock = case_block_of(
    0x80017B14u, 0x80017BB0u, {.countdown = 2, .wanted = 2, .ends = 10, .test = 4, .credit = 1, .scene = 2, .jump = 2});
constexpr case_block kCoinBlock = case_block_of(0x80017C64u, 0x80017D38u,
                                                {.countdown = 2,
                                                 .wanted = 2,
                                                 .ends = 10,
                                                 .pause = kPauseTest,
                                                 .flag = kFlagTest,
                                                 .credits = kCreditsTest,
                                                 .credit = 2,
                                                 .scene = 2,
                                                 .jump = 2});
constexpr case_block kPlainBlock =
    case_block_of(0x80017D38u, 0x80017DC0u, {.countdown = 2, .wanted = 2, .ends = 10, .jump = 2});
constexpr case_block kStateBlock = case_block_of(0x80017DC0u, 0x80017FB8u,
                                                 {.countdown = 2,
                                                  .wanted = 2,
                                                  .ends = 8,
                                                  .test = 3,
                                                  .pause = kPauseTest,
                                                  .flag = kFlagTest,
                                                  .credits = kCreditsTest,
                                                  .credit = 2,
                                                  .scene = 2,
                                                  .jump = 2,
                                                  .end_call = 2,
                                                  .choice = 3,
                                                  .other_jump = 2});
constexpr case_block kTimedBlock = case_block_of(
    0x80017FB8u, 0x80018050u, {.countdown = 2, .wanted = 2, .ends = 10, .test = 3, .credit = 1, .scene = 2, .jump = 2});
// The entries of the common tail: the mode's store, the end calls but one
// and the jump to the tail.
constexpr case_words kTailEntry = {.wanted = 2, .ends = 8, .jump = 2};
constexpr case_block kState4Block = case_block_of(0x80018050u, 0x80018080u, kTailEntry);
constexpr case_block kSequenceBlock = case_block_of(0x80018080u, 0x800180F8u, kTailEntry);
constexpr case_block kState0Block = case_block_of(0x800180F8u, 0x80018140u, kTailEntry);
constexpr case_block kStateF8Block = case_block_of(0x80018140u, 0x800181A0u, kTailEntry);

// The steps of a block that sets the countdown idle and wants mode 8, up to
// its end calls, which end all but `except`: the shares with them, charged
// at the case's place.
flow idle_and_ended(const case_block& b, u32 except, const g::place& at = g::place()) {
  idle_countdown(b.first, b.share(K_COUNTDOWN), at);
  wanted(8, b.share(K_WANTED), at);
  g::charge(b.share(K_ENDS), at);
  return end_all(except, b.site(K_ENDS, 0)) ? flow::on : flow::unwind;
}
// An entry of the common tail: wants `mode`, ends all but `except`, runs the
// tail; its own steps charged at the case's place.
flow tail_entry(const case_block& b, s32 mode, u32 except, s32 code, const g::place& at = g::place()) {
  wanted(mode, b.share(K_WANTED), at);
  g::charge(b.share(K_ENDS), at);
  if (!end_all(except, b.site(K_ENDS, 0))) return flow::unwind;
  g::charge(b.with(K_JUMP), at);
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
      const case_block& b = kTitleBlock;
      if (idle_and_ended(b, 0) == flow::unwind) return flow::unwind;
      g::charge(b.with(K_TEST));
      if (code == 5 || code == 6) {
        credit_added(0, b.share(K_CREDIT));
        scene(10, b.share(K_SCENE));
      } else {
        gx::skips(b.steps(K_CREDIT, K_SCENE));  // the flag and scene 10
      }
      g::charge(b.with(K_JUMP));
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
      const case_block& b = kCoinBlock;
      if (idle_and_ended(b, 0) == flow::unwind) return flow::unwind;
      if (coin_or_start(b.coin())) {
        credit_added(1, b.share(K_CREDIT));
        scene(10, b.share(K_SCENE));
      } else {
        gx::skips(b.steps(K_CREDIT, K_SCENE));  // the flag and scene 10
      }
      g::charge(b.with(K_JUMP));
      return flow::on;
    }
    case 0x80017D38u:  // 34 words
      if (idle_and_ended(kPlainBlock, 0) == flow::unwind) return flow::unwind;
      g::charge(kPlainBlock.with(K_JUMP));
      return flow::on;
    case 0x80017DC0u: {  // 126 words
      // The game state of the game-state screen keeps running on code 5.
      const case_block& b = kStateBlock;
      if (idle_and_ended(b, kEndState8) == flow::unwind) return flow::unwind;
      g::charge(b.with(K_TEST));
      if (code == 5) {
        gx::skips(b.steps(K_END_CALL, K_OTHER_JUMP));  // the other codes' arm
        if (coin_or_start(b.coin())) {
          credit_added(1, b.share(K_CREDIT));
          scene(14, b.share(K_SCENE));
        } else {
          gx::skips(b.steps(K_CREDIT, K_SCENE));  // the flag and scene 14
        }
        g::charge(b.with(K_JUMP));
        return flow::on;
      }
      gx::skips(b.steps(K_PAUSE, K_JUMP));  // code 5's arm
      g::charge(b.share(K_END_CALL));
      if (!g::call(kEndState8, b.site(K_END_CALL, 0))) return flow::unwind;
      g::wr8(kOwnBlock + REC_SCENE, code == 6 ? 8 : 20);
      g::charge(b.with(K_CHOICE) + b.with(K_OTHER_JUMP));  // the scene's choice and store, the jump
      return flow::on;
    }
    case 0x80017FB8u: {  // 38 words
      const case_block& b = kTimedBlock;
      if (idle_and_ended(b, 0) == flow::unwind) return flow::unwind;
      g::charge(b.with(K_TEST));
      if (code != 5) {
        credit_added(0, b.share(K_CREDIT));
        scene(0, b.share(K_SCENE));
      } else {
        gx::skips(b.steps(K_CREDIT, K_SCENE));  // the flag and scene 0
      }
      g::charge(b.with(K_JUMP));
      return flow::on;
    }
    case 0x80018050u:  // 12 words
      return tail_entry(kState4Block, -1, kEndState4, code);
    case 0x80018080u:  // 30 words
      return tail_entry(kSequenceBlock, -1, kEndSequence, code);
    case 0x800180F8u:  // 18 words
      return tail_entry(kState0Block, 2, kEndState0, code);
    case 0x80018140u:  // 24 words
      return tail_entry(kStateF8Block, 8, kEndStateF8, code);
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
// stores of ra and s0 (3), the two calls (2 each), the demo-sound rule (the
// setting's and the peer's tests 9, the demo sound state's test 3, the
// sound's stop 5 with its calls, the two stores 3), the agreement (its call
// and the code's keep 4), the frame resets (10), the countdown (65), the
// scene's test (4) and its replacement (2), the case's look-up (5), and the
// jump through the case table (2, its delay slot the word before the first
// case). From the text screen's step: the mode's tests (4), the page (the
// page flag's store and the page's clear 4, the calls 5), the scene (the
// routine's look-up 6 and its call), the start's test (3), the start (the
// calls' moves and pairs, the mode's store 2), the send, the end (4: the
// reloads of s0 and ra among them) and the return's pair. The steps hold
// their share of the 26 words before the cases and of the 33 from the text
// screen's step that no step names, in proportion to their words, charged
// at the step's start; the frame's, the jump's, the end's and the return
// pair's own words hold none.
enum before_step {
  P_RECEIVE,
  P_COINS,
  P_DEMO_TESTS,
  P_STATE_TEST,
  P_STOP,
  P_STORES,
  P_AGREEMENT,
  P_RESETS,
  P_COUNTDOWN,
  P_SCENE_TEST = P_COUNTDOWN + C_STEPS,
  P_REPLACE,
  P_LOOKUP,
  P_STEPS
};
constexpr int kSetupFrameWords = 3, kCaseJump = 2;
constexpr int kBeforeLeft = 26;
constexpr auto kBeforeShares = [] {
  std::array<int, P_STEPS> w{};
  w[P_RECEIVE] = 2, w[P_COINS] = 2, w[P_DEMO_TESTS] = 9, w[P_STATE_TEST] = 3, w[P_STOP] = 5, w[P_STORES] = 3;
  w[P_AGREEMENT] = 4, w[P_RESETS] = 10;
  lay_countdown(w, P_COUNTDOWN);
  w[P_SCENE_TEST] = 4, w[P_REPLACE] = 2, w[P_LOOKUP] = 5;
  return shares_over(w, kBeforeLeft);
}();
constexpr int share(before_step s) { return kBeforeShares.of[s]; }
constexpr int with(before_step s) { return kBeforeShares.with(s); }
constexpr int steps(before_step first, before_step last) { return kBeforeShares.steps(first, last); }
// The site of a call of step `s` after the step's share and `before` words
// of its own.
constexpr u32 site(before_step s, int before) {
  return kSetupFrame +
         4u * u32(kSetupFrameWords + (s == 0 ? 0 : steps(P_RECEIVE, before_step(s - 1))) + share(s) + before);
}
// The jump through the case table, its delay slot the word before the first
// case: the steps before it with the frame are the words before the cases
// but the jump's.
constexpr u32 kCaseJumpAt = 0x80017B14u - 4u * kCaseJump;
static_assert(site(P_LOOKUP, with(P_LOOKUP) - share(P_LOOKUP)) == kCaseJumpAt);

enum after_step { W_TEXT_TEST, W_PAGE, W_SCENE, W_START_TEST, W_START, W_SEND, W_STEPS };
constexpr u32 kTextScreenStep = 0x80018280u;
constexpr int kSetupEnd = 4;
constexpr int kAfterLeft = 33;
constexpr auto kAfterShares = shares_over(std::array<int, W_STEPS>{4, 9, 8, 3, 23, 2}, kAfterLeft);
constexpr int share(after_step s) { return kAfterShares.of[s]; }
constexpr int with(after_step s) { return kAfterShares.with(s); }
constexpr u32 site(after_step s, int before) {
  return kTextScreenStep + 4u * u32((s == 0 ? 0 : kAfterShares.steps(W_TEXT_TEST, s - 1)) + share(s) + before);
}
// Every word from the text screen's step to the return is a step's, its
// share's, the end's or the return pair's.
static_assert(kAfterShares.steps(W_TEXT_TEST, W_SEND) + kSetupEnd + 2 == (0x800183DC - 0x80018280) / 4 + 1);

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
  g::charge(kSetupFrameWords);
  g::charge(share(P_RECEIVE));
  if (!g::call(kLinkReceive, site(P_RECEIVE, 0))) return;
  g::charge(share(P_COINS));
  if (!g::call(kCoinsToCredits, site(P_COINS, 0))) return;

  // The demo-sound rule.
  u32 v = g::rd8(kDemoSetting) != 0 ? 2 : 0;
  if (peer_busy()) v = 0;
  g::charge(with(P_DEMO_TESTS));
  if (v == 0) {
    g::charge(with(P_STATE_TEST));
    if (g::rd16(kDemoSound) != 0) {
      g::charge(share(P_STOP));
      if (!gx::call1(kMusicSelect, site(P_STOP, 1), u32(-1))) return;
      if (!g::call(kStopAllButCoin, site(P_STOP, 3))) return;
    } else {
      gx::skips(with(P_STOP));  // the sound's stop
    }
    g::wr16(kSoundEnable, 0);
    g::wr16(kDemoSound, 0);
    g::charge(with(P_STORES));
  } else {
    gx::skips(steps(P_STATE_TEST, P_STORES));  // the demo sound's stop
  }

  g::charge(share(P_AGREEMENT));
  if (!g::call(kAgreement, site(P_AGREEMENT, 0))) return;
  const s32 code = g::rs(g::V0);
  g::r(g::S0, u32(code));
  g::charge(2);

  g::wr32(kWantedTextMode, 8);
  g::wr16(kTextReset, 0);
  g::wr8(kOwnBlock + REC_KIND, 0);
  clear_flags(kSoundBit);
  g::wr16(kEndRequest, 0);
  g::charge(with(P_RESETS));

  request_countdown({.shares = countdown_shares(kBeforeShares, P_COUNTDOWN)});

  g::charge(with(P_SCENE_TEST));
  if (g::rd8(kOwnBlock + REC_SCENE) >= kSceneCount) {
    g::charge(share(P_REPLACE));
    scene(20);
  } else {
    gx::skips(with(P_REPLACE));  // the replacement
  }
  const s32 sc = g::rds8(kOwnBlock + REC_SCENE);
  const u32 entry = g::rd32(kSceneCases + 4 * u32(sc));
  g::charge(with(P_LOOKUP));
  if (std::find(std::begin(kCaseEntries), std::end(kCaseEntries), entry) == std::end(kCaseEntries)) {
    g::pc(kCaseJumpAt);
    g::jump(entry);
    return;
  }
  g::charge(kCaseJump);
  if (scene_case(entry, code) == flow::unwind) return;

  // The wanted text screen.
  const s32 w = g::rds32(kWantedTextMode);
  g::charge(with(W_TEXT_TEST));
  if (w >= 0 && w != g::rds32(kScreenMode)) {
    g::wr16(kTextReset, 1);
    g::charge(share(W_PAGE) + 4);
    if (!g::call(kClearPage, site(W_PAGE, 4))) return;
    if (!gx::call1(kSetTextMode, site(W_PAGE, 7), u32(g::rds32(kWantedTextMode)))) return;
  } else {
    gx::skips(with(W_PAGE));  // the page
  }

  // The scene.
  const u32 routine = g::rd32(kSceneRoutines + 4 * u32(s32(g::rds8(kOwnBlock + REC_SCENE))));
  g::charge(share(W_SCENE) + 6);
  g::pc(site(W_SCENE, 6));
  if (!g::call_ptr(routine)) return;

  // A start asked for by the scene: pay it and leave for mode 14.
  g::charge(with(W_START_TEST));
  if (g::rd32(kStartRequest) != 0) {
    g::charge(share(W_START));
    if (!gx::call2(kPayCredits, site(W_START, 2), g::rd32(kStartPrice), 0)) return;
    if (!end_all(0, site(W_START, 4))) return;
    if (!gx::call2(kRasterSplit, site(W_START, 16), u32(-1), 0)) return;
    if (!gx::call1(kStatusBands, site(W_START, 19), 0)) return;
    g::wr32(kTopMode, 14);
    g::charge(2);
  } else {
    gx::skips(with(W_START));  // the start
  }
  g::charge(share(W_SEND));
  if (!g::call(kLinkSend, site(W_SEND, 0))) return;
  fr.restore(g::S0, 20);
  g::charge(kSetupEnd);  // the reloads of s0 and ra among them
  fr.pop();
  g::ret();
}

namespace {

// The steps of the screen-sequence mode's frame, in the order of its range,
// and their words: 157 words, the split between the steps an estimate (only
// the range is given). The frame's sp move and ra store (2), the two calls
// (2 each) and the store (2), the countdown (65), the leave input (11: its
// test 4, the wish 7), the sequence step (6: its pair and test 4, the mode's
// store 2), the pause's test (3), the coin's tests (9: the flag 3, the
// credits and the input 6), the coin (27: the mode and the frame 4, the
// credits' test 4, the start 19), the state step and the frame (5, the
// pairs among them), the release (3) and the return's pair. The steps hold
// their share of the 18 words of the range that no step names, in
// proportion to their words, charged at the step's start; the frame's and
// the return pair's words hold none.
enum sequence_step {
  Q_RECEIVE,
  Q_COINS,
  Q_END_CLEAR,
  Q_COUNTDOWN,
  Q_LEAVE_TEST = Q_COUNTDOWN + C_STEPS,
  Q_WISH,
  Q_SEQUENCE,
  Q_SEQUENCE_MODE,
  Q_PAUSE_TEST,
  Q_FLAG_TEST,
  Q_CREDITS_TEST,
  Q_COIN_MODE,
  Q_START_TEST,
  Q_START,
  Q_TAIL,
  Q_RELEASE,
  Q_STEPS
};
constexpr int kSequenceFrameWords = 2;
constexpr int kSequenceLeft = 18;
constexpr auto kSequenceShares = [] {
  std::array<int, Q_STEPS> w{};
  w[Q_RECEIVE] = 2, w[Q_COINS] = 2, w[Q_END_CLEAR] = 2;
  lay_countdown(w, Q_COUNTDOWN);
  w[Q_LEAVE_TEST] = 4, w[Q_WISH] = 7, w[Q_SEQUENCE] = 4, w[Q_SEQUENCE_MODE] = 2, w[Q_PAUSE_TEST] = 3;
  w[Q_FLAG_TEST] = 3, w[Q_CREDITS_TEST] = 6, w[Q_COIN_MODE] = 4, w[Q_START_TEST] = 4, w[Q_START] = 19;
  w[Q_TAIL] = 5, w[Q_RELEASE] = 3;
  return shares_over(w, kSequenceLeft);
}();
constexpr int share(sequence_step s) { return kSequenceShares.of[s]; }
constexpr int with(sequence_step s) { return kSequenceShares.with(s); }
constexpr int steps(sequence_step first, sequence_step last) { return kSequenceShares.steps(first, last); }
// Every word of the range is a step's, its share's, the frame's or the
// return pair's.
static_assert(kSequenceFrameWords + steps(Q_RECEIVE, Q_RELEASE) + 2 == (0x80018650 - 0x800183E0) / 4 + 1);
// The site of a call of step `s` after the step's share and `before` words
// of its own.
constexpr u32 site(sequence_step s, int before) {
  return kSequenceFrame +
         4u * u32(kSequenceFrameWords + (s == 0 ? 0 : steps(Q_RECEIVE, sequence_step(s - 1))) + share(s) + before);
}

}  // namespace

// One frame of the screen-sequence mode (mode 13).
GUEST_ROUTINE(800183E0, 80018650) {
  gx::frame fr(24, 16);
  g::charge(kSequenceFrameWords);
  g::charge(share(Q_RECEIVE));
  if (!g::call(kLinkReceive, site(Q_RECEIVE, 0))) return;
  g::charge(share(Q_COINS));
  if (!g::call(kCoinsToCredits, site(Q_COINS, 0))) return;
  g::wr16(kEndRequest, 0);
  g::charge(with(Q_END_CLEAR));
  request_countdown({.shares = countdown_shares(kSequenceShares, Q_COUNTDOWN)});

  // The leave input, as the scenes take it.
  g::charge(with(Q_LEAVE_TEST));
  if (g::rds16(kCountdown) < kIdleBelow && (g::rd16(kSwitchNew) & kLeaveInput)) {
    set_flags(kLeaveWish);
    g::charge(with(Q_WISH));
  } else {
    gx::skips(with(Q_WISH));  // the wish
  }

  g::charge(share(Q_SEQUENCE));
  if (!g::call(kSequenceStep, site(Q_SEQUENCE, 0))) return;
  g::charge(2);
  if (g::r(g::V0) != 0) {
    g::wr32(kTopMode, 10);
    g::charge(with(Q_SEQUENCE_MODE));
  } else {
    gx::skips(with(Q_SEQUENCE_MODE));  // the mode's store
  }

  g::charge(with(Q_PAUSE_TEST));
  if (g::rds16(kPause) == 0) {
    g::charge(with(Q_FLAG_TEST));
    bool coin = g::rd32(kCreditAdded) != 0;
    if (!coin) {
      g::charge(with(Q_CREDITS_TEST));
      coin = g::rds32(kCredits) >= g::rds32(kStartPrice) && (g::rd16(kSwitchNew) & kStartInput);
    } else {
      gx::skips(with(Q_CREDITS_TEST));  // the credits' and the input's tests
    }
    if (coin) {
      gx::skips(with(Q_TAIL));  // the state step and the frame
      g::wr32(kTopMode, 10);
      g::charge(share(Q_COIN_MODE) + 2);
      if (!g::call(kLinkSend, site(Q_COIN_MODE, 2))) return;
      g::charge(with(Q_START_TEST));
      if (g::rds32(kCredits) >= g::rds32(kStartPrice)) {
        g::charge(share(Q_START));
        if (!gx::call2(kDisplayBits, site(Q_START, 2), 0, 0)) return;
        if (!gx::call2(kPayCredits, site(Q_START, 6), g::rd32(kStartPrice), 0)) return;
        if (!g::call(kEndSequence, site(Q_START, 8))) return;
        if (!gx::call2(kRasterSplit, site(Q_START, 12), u32(-1), 0)) return;
        if (!gx::call1(kStatusBands, site(Q_START, 15), 0)) return;
        g::wr32(kTopMode, 14);
        g::charge(2);
      } else {
        gx::skips(with(Q_START));  // the start
      }
      g::charge(with(Q_RELEASE));
      fr.pop();
      g::ret();
      return;
    }
    gx::skips(steps(Q_COIN_MODE, Q_START));  // the coin
  } else {
    gx::skips(steps(Q_FLAG_TEST, Q_START));  // the coin's tests and the coin
  }
  g::charge(share(Q_TAIL));
  if (!gx::call1(kStateStep, site(Q_TAIL, 1), 10)) return;
  if (!g::call(kLinkSend, site(Q_TAIL, 3))) return;
  g::charge(with(Q_RELEASE));
  fr.pop();
  g::ret();
}
