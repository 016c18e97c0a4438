// Aims that repeat while an action runs: each repetition looks up a keyed
// object and, by its target code, aims at the local player, at the other
// player or at the keyed object's point. The repeating script command, the
// timed command with a target player chosen at its start, and the timed aim
// armed from a packed parameter word.
#include "guest/target_decisions/target_decisions.h"

using namespace target_decisions;

namespace {

// The repeat timer falls by one; true when a repetition is due (count left
// and the timer run out).
bool repetition_due(u32 obj) {
  const s32 timer = s32(g::rd32(obj + (in_block(OBJ_COMMAND_WORK) + 4)) - 1u);
  g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 4), u32(timer));
  g::charge(6);
  return s32(g::rd32(obj + in_block(OBJ_COMMAND_WORK))) > 0 && timer <= 0;
}

// After the keyed aim: an aim counts its repetition (one fewer left, the
// timer reloaded), one that did not aim passes the count over. False while an
// unwind passes.
constexpr int kCounted = 6;
bool counted(u32 obj, keyed_result k) {
  if (k == KEYED_UNWIND) return false;
  if (k != KEYED_AIMED) {
    gx::skips(kCounted);  // the count
    return true;
  }
  g::wr32(obj + in_block(OBJ_COMMAND_WORK), g::rd32(obj + in_block(OBJ_COMMAND_WORK)) - 1u);
  g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 4), g::rd32(obj + (in_block(OBJ_COMMAND_WORK) + 8)));
  g::charge(kCounted);
  return true;
}

// The end test and the trigger step of a running 12-byte command: true when
// the call goes on to the repeat timer.
bool running_past_trigger(u32 obj, u32 cmd) {
  const s32 step = g::rds16(obj + in_block(OBJ_TRACK_FRAME));
  const s32 length = g::rds16(obj + in_block(OBJ_FRAME_COUNT));
  g::charge(5);
  if (!(step < length - 1)) {
    g::wr16(obj + in_block(OBJ_ACTION_REPEATS), 0);
    g::wr32(obj + in_block(OBJ_SCRIPT_PC), g::rd32(obj + in_block(OBJ_SCRIPT_PC)) + 12);
    g::charge(4);
    gx::skips(3);  // the trigger's test
    return false;
  }
  gx::skips(4);  // the action's end
  g::charge(3);
  return !(step < g::rds16(cmd) - 1);
}
constexpr int kRunning = 5 + 4 + 3;  // the end test, the end, the trigger's test
constexpr int kDue = 6;

// A running 12-byte command from its trigger step on: true when a repetition
// is due. Before the trigger the timer and the repetition (`repetition`
// words) are passed over, while the timer runs the repetition.
bool repetition_now(u32 obj, u32 cmd, int repetition) {
  if (!running_past_trigger(obj, cmd)) {
    gx::skips(kDue + repetition);  // the timer and the repetition
    return false;
  }
  if (!repetition_due(obj)) {
    gx::skips(repetition);  // the repetition
    return false;
  }
  return true;
}

// The target player among the admitted ones, a coin between two; -1 when
// none is admitted, -2 while an unwind passes.
s32 choose_player(u32 obj, u32 site) {
  const u32 e = admitted(obj, selection_of(obj), true);
  g::charge(2);
  if (e != 3) {
    gx::skips(4);  // the coin
    return e == 0 ? -1 : s32(e - 1);
  }
  const s32 t = toss(site);
  return t < 0 ? -2 : t;
}
// The selection 6, the two players' tests with their keys 20, the tests 2,
// the coin 4.
constexpr int kChoice = 6 + 20 + 2 + 4;

constexpr u32 kFrame = 48, kSlotRa = 40;

}  // namespace

// 12-byte command: starts its action, then from the trigger step on aims
// through the keyed object every interval calls, up to the repeat count.
// Its words, an estimate (only the range is given): the entry 27, the
// link-fed step 9, the start's test 9, the start 71 (the continuation 13,
// the action's call 27, the counts 31), the running action's tests 12, the
// timer 6, the repetition (the keyed aim 385, the count 6), the exit 9 and
// the return 2. The running action's tests, the timer and the count hold
// their own estimates, the other steps their share of the range's words no
// step names; the call sites are placed by these words from the entry on.
GUEST_ROUTINE(800C2D7C, 800C35D8) {
  constexpr auto at = [](int words) { return 0x800C2D7Cu + 4u * u32(words); };
  constexpr keyed_copy kKeyed{.at = at(134),
                              .search = 10,
                              .index = 10,
                              .flags = 18,
                              .code = 10,
                              .kind = 14,
                              .point = 21,
                              .aim = {.at = 0,
                                      .flag = 10,
                                      .codes = 17,
                                      .branch = 14,
                                      .point = 10,
                                      .search = 63,
                                      .arming = 50,
                                      .block = 31,
                                      .message = 21}};
  constexpr int kFed = 9, kStartTest = 9, kStart = 13 + 27 + 31, kRepetition = keyed_words(kKeyed) + kCounted;
  static_assert(27 + kFed + kStartTest + kStart + kRunning + kDue + kRepetition + 9 + 2 ==
                gx::words(0x800C2D7Cu, 0x800C35D8u));
  static_assert(at(27 + kFed + kStartTest + kStart + kRunning + kDue) == kKeyed.at);
  const u32 obj = g::r(g::A0);
  gx::frame fr(kFrame, kSlotRa);
  const u32 cmd = g::rd32(obj + in_block(OBJ_SCRIPT_PC));
  g::charge(27);
  if (g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) {
    g::wr32(obj + in_block(OBJ_SCRIPT_PC), cmd + 12);
    g::charge(kFed);
    gx::skips(kStartTest + kStart + kRunning + kDue + kRepetition);  // the command's steps
  } else {
    gx::skips(kFed);
    g::charge(kStartTest);
    if (g::rds16(obj + in_block(OBJ_ACTION_REPEATS)) == 0) {
      gx::skips(kRunning + kDue + kRepetition);  // the running action's steps
      g::wr32(obj + in_block(OBJ_SCRIPT_CONT), cmd + 12);
      g::charge(13 + 21);  // the continuation, and the action call's share before its moves
      if (!gx::call4(kActionHelper, at(27 + kFed + kStartTest + 13 + 25), g::rd16(cmd + 6), 1, g::rd32(cmd), obj))
        return;
      g::wr32(obj + in_block(OBJ_COMMAND_WORK), g::rd8(cmd + 5));
      g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 4), 0);
      g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 8), g::rd8(cmd + 4));
      g::charge(31);
    } else {
      gx::skips(kStart);
      if (repetition_now(obj, cmd, kRepetition)) {
        if (!counted(obj, keyed_aim(obj, g::rd32(cmd + 8), 0, fr.sp() + FRAME_BLOCK, kKeyed))) return;
      }
    }
  }
  fr.pop();
  g::charge(9);
  g::ret();
}

// 12-byte command: starts its action and chooses the target player; then
// from the trigger step on fires the repetitions through the keyed object.
// Its words, an estimate (only the range is given): the entry 27, the start
// 148 (the continuation 13, the action's call 27, the counts 36, the choice
// 32, the empty decision's call 13 with the step 18, or the player's store
// 9), the running action's tests 12, the timer 6, the repetition (the code
// 13, the keyed aim 388, the count 6), the exit 9 and the return 2. The
// choice, the running action's tests, the timer and the count hold their
// own estimates, the other steps their share of the range's words no step
// names; the call sites are placed by these words from the entry on.
GUEST_ROUTINE(800C35DC, 800C3F64) {
  constexpr auto at = [](int words) { return 0x800C35DCu + 4u * u32(words); };
  constexpr keyed_copy kKeyed{.at = at(206),
                              .search = 11,
                              .index = 11,
                              .flags = 18,
                              .code = 11,
                              .kind = 14,
                              .point = 21,
                              .aim = {.at = 0,
                                      .flag = 10,
                                      .codes = 17,
                                      .branch = 14,
                                      .point = 10,
                                      .search = 63,
                                      .arming = 49,
                                      .block = 32,
                                      .message = 21}};
  constexpr int kChoiceAt = 27 + 13 + 27 + 36, kEmpty = 13 + 18, kStored = 9;
  constexpr int kStart = 13 + 27 + 36 + kChoice + kEmpty + kStored;
  constexpr int kRepetition = 13 + keyed_words(kKeyed) + kCounted;
  static_assert(27 + kStart + kRunning + kDue + kRepetition + 9 + 2 == gx::words(0x800C35DCu, 0x800C3F64u));
  static_assert(at(27 + kStart + kRunning + kDue + 13) == kKeyed.at);
  const u32 obj = g::r(g::A0);
  gx::frame fr(kFrame, kSlotRa);
  const u32 cmd = g::rd32(obj + in_block(OBJ_SCRIPT_PC));
  g::charge(27);
  if (g::rds16(obj + in_block(OBJ_ACTION_REPEATS)) == 0) {
    gx::skips(kRunning + kDue + kRepetition);  // the running action's steps
    g::wr32(obj + in_block(OBJ_SCRIPT_CONT), cmd + 12);
    g::charge(13 + 21);  // the continuation, and the action call's share before its moves
    if (!gx::call4(kActionHelper, at(27 + 13 + 25), g::rd16(cmd + 6), 1, g::rd32(cmd), obj)) return;
    const u32 w = g::rd32(cmd + 4);
    g::wr32(obj + in_block(OBJ_COMMAND_WORK), (w >> 16) & 0xFFu);
    g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 4), 0);
    g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 8), w >> 24);
    g::charge(36);
    const s32 t = choose_player(obj, at(kChoiceAt + kChoice - 4));
    if (t == -2) return;
    if (t == -1) {
      gx::skips(kStored);
      g::charge(10);  // the empty call's share before its move
      if (!gx::call1(kEmptyDecision, at(kChoiceAt + kChoice + 11), kNoTargetText)) return;
      g::wr32(obj + in_block(OBJ_SCRIPT_PC), g::rd32(obj + in_block(OBJ_SCRIPT_PC)) + 12);
      g::charge(18);
    } else {
      gx::skips(kEmpty);
      g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 12), u32(t));
      g::charge(kStored);
    }
  } else {
    gx::skips(kStart);
    if (repetition_now(obj, cmd, kRepetition)) {
      const u32 code = g::rd32(obj + (in_block(OBJ_COMMAND_WORK) + 12)) == 0 ? 5u : 6u;
      g::charge(13);
      if (!counted(obj, keyed_aim(obj, g::rd32(cmd + 8), code, fr.sp() + FRAME_BLOCK, kKeyed))) return;
    }
  }
  fr.pop();
  g::charge(9);
  g::ret();
}

// Timed aim from a parameter word (a1 = target key, a2 = wait | count << 16
// | interval << 24). v0 = 0 while the wait runs, 1 once it has run out, or
// the new command pointer when the arming call finds no player.
// Its words, an estimate (only the range is given): the entry 26, the
// set-up 123 (the fields 52, the choice 32, the empty decision's call 13
// with the step 17, or the player's store 9), the wait's count 22 and its
// answer 4, the wait's end 13, the timer 6, the repetition (the code 13, the
// keyed aim 375, the count 6), the exit 13 and the return 2. The choice,
// the timer and the count hold their own estimates, the other steps their
// share of the range's words no step names; the call sites are placed by
// these words from the entry on.
GUEST_ROUTINE(800C57D4, 800C613C) {
  constexpr auto at = [](int words) { return 0x800C57D4u + 4u * u32(words); };
  constexpr keyed_copy kKeyed{.at = at(207),
                              .search = 10,
                              .index = 10,
                              .flags = 17,
                              .code = 10,
                              .kind = 13,
                              .point = 20,
                              .aim = {.at = 0,
                                      .flag = 10,
                                      .codes = 17,
                                      .branch = 13,
                                      .point = 10,
                                      .search = 61,
                                      .arming = 48,
                                      .block = 30,
                                      .message = 20}};
  constexpr int kChoiceAt = 26 + 52, kEmpty = 13 + 17, kStored = 9, kSetUp = 52 + kChoice + kEmpty + kStored;
  constexpr int kRepetition = 13 + keyed_words(kKeyed) + kCounted, kEnd = 13 + kDue + kRepetition;
  static_assert(26 + kSetUp + 22 + 4 + kEnd + 13 + 2 == gx::words(0x800C57D4u, 0x800C613Cu));
  static_assert(at(26 + kSetUp + 22 + 4 + 13 + kDue + 13) == kKeyed.at);
  const u32 obj = g::r(g::A0);
  const u32 key = g::r(g::A1);
  const u32 param = g::r(g::A2);
  gx::frame fr(kFrame, kSlotRa);
  g::charge(26);
  u32 result = 1;
  const u32 flags = g::rd32(obj + in_block(OBJ_STATE_FLAGS));
  bool counting = true;
  if ((flags & OBJF_WAITING) != 0) gx::skips(kSetUp);
  if ((flags & OBJF_WAITING) == 0) {
    g::wr32(obj + in_block(OBJ_STATE_FLAGS), flags | OBJF_WAITING);
    g::wr16(obj + in_block(OBJ_SCRIPT_WAIT), u16(param));
    g::wr32(obj + in_block(OBJ_COMMAND_WORK), (param >> 16) & 0xFFu);
    g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 4), 0);
    g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 8), param >> 24);
    g::charge(52);
    const s32 t = choose_player(obj, at(kChoiceAt + kChoice - 4));
    if (t == -2) return;
    if (t == -1) {
      gx::skips(kStored);
      g::charge(10);  // the empty call's share before its move
      if (!gx::call1(kEmptyDecision, at(kChoiceAt + kChoice + 11), kNoTargetText)) return;
      result = g::rd32(obj + in_block(OBJ_SCRIPT_PC)) + 12;
      g::wr32(obj + in_block(OBJ_SCRIPT_PC), result);
      g::charge(17);
      counting = false;
      gx::skips(22 + 4 + kEnd);  // the wait
    } else {
      gx::skips(kEmpty);
      g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 12), u32(t));
      g::charge(kStored);
    }
  }
  if (counting) {
    const u16 w = u16(g::rd16(obj + in_block(OBJ_SCRIPT_WAIT)) - 1u);
    g::wr16(obj + in_block(OBJ_SCRIPT_WAIT), w);
    g::charge(22);
    if (s16(w) >= 0) {
      result = 0;
      g::charge(4);
      gx::skips(kEnd);  // the wait's end
    } else {
      gx::skips(4);  // the answer while waiting
      g::wr32(obj + in_block(OBJ_STATE_FLAGS), g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & ~OBJF_WAITING);
      g::charge(13);
      if (repetition_due(obj)) {
        const u32 code = g::rd32(obj + (in_block(OBJ_COMMAND_WORK) + 12)) == 0 ? 5u : 6u;
        g::charge(13);
        if (!counted(obj, keyed_aim(obj, key, code, fr.sp() + FRAME_BLOCK, kKeyed))) return;
      } else {
        gx::skips(kRepetition);
      }
    }
  }
  g::r(g::V0, result);
  fr.pop();
  g::charge(13);
  g::ret();
}
