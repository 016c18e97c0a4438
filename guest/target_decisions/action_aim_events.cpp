// Aim events of actions: at the moments a script command or an aim table
// names, the object aims at a player from a point turned by that player's
// orientation, arms the aim receiver with a full aim order and sends it to
// the other cabinet.
#include "guest/target_decisions/target_decisions.h"

using namespace target_decisions;

namespace {

// Frame of both routines: the aim order block at +16, the matrix at +48.
enum : u32 { FRAME_SIZE = 80, SLOT_RA = 72, FRAME_MATRIX = 48 };

// The aim point and the event as a routine lays them out: the first
// address and the words each step holds beyond its estimate below, its share
// of the routine's words that no step names (charged where the step runs).
// The aim point's words, an estimate: the angles 4, the matrix's call 6, the
// offset 8, three components of 22 (`component` is each one's share).
struct point_copy {
  u32 at;
  int angles, matrix, offset, component;
};
constexpr int point_words(const point_copy& c) {
  return 4 + 6 + 8 + 3 * 22 + c.angles + c.matrix + c.offset + 3 * c.component;
}
// The event's words, an estimate: the tag 3, the chain search 18, the
// arming 14, the block 12, the message 6, the sequence 3.
struct event_copy {
  u32 at;
  int tag, search, arming, block, message, sequence;
};
constexpr int event_words(const event_copy& c) {
  return 3 + 18 + 14 + 12 + 6 + 3 + c.tag + c.search + c.arming + c.block + c.message + c.sequence;
}

// The aim point of player p: its position plus the offset turned by the
// matrix of its angles, scaled by the float at `scale_at`. False while an
// unwind passes.
bool aim_point(u32 p, u32 offset, u32 scale_at, u32 frame_sp, const point_copy& c, point* out) {
  const u32 pl = player_record::record(p);
  const u32 m = frame_sp + FRAME_MATRIX;
  g::charge(4 + c.angles + c.matrix);  // the angles, and the matrix call's share before its moves
  if (!gx::call4(prog::kAngleMatrix, c.at + 4u * u32(4 + c.angles + c.matrix + 4),
                 u32(s32(g::rds16(pl + PR_OFFSET_ANGLES))), u32(s32(g::rds16(pl + PR_OFFSET_ANGLES + 2))),
                 u32(s32(g::rds16(pl + PR_OFFSET_ANGLES + 4))), m))
    return false;
  const g::fs f = g::rdf(scale_at);
  const g::fs o0 = g::fs::cvt(s32(g::rd32(offset))), o1 = g::fs::cvt(s32(g::rd32(offset + 4))),
              o2 = g::fs::cvt(s32(g::rd32(offset + 8)));
  g::charge(8 + c.offset);
  for (u32 j = 0; j < 3; ++j) {
    const g::fs c0 = g::fs::cvt(g::rds16(m + 2 * j)) * f;
    const g::fs c1 = g::fs::cvt(g::rds16(m + 2 * (3 + j))) * f;
    const g::fs c2 = g::fs::cvt(g::rds16(m + 2 * (6 + j))) * f;
    g::fs t = o0 * c0;
    t = t + o1 * c1;
    t = t + o2 * c2;
    t = t + g::fs::cvt(s32(g::rd32(pl + PR_OFFSET_POINT + 4 * j)));
    out->v[j] = u32(g::fs::trunc(t));
    g::charge(22 + c.component);
  }
  return true;
}

// Arms the chain with the order for player p and sends it; the aim
// sequence moves on and its old value comes back in `old_seq`. False while
// an unwind passes.
bool send_event(u32 obj, u32 p, const order& o, u32 frame_sp, const event_copy& c, u32* old_seq) {
  const u32 link_id = g::rd16(obj + in_block(REC_ID));
  const u32 seq = g::rd8(obj + in_block(OBJ_AIM_SEQUENCE));
  g::charge(3 + c.tag);
  const s32 n = chain_search();
  g::charge(c.search);
  if (n >= 0) {
    arm_order(object_pool::record(n), 9 + p, aim_tag(link_id, seq), o);
    g::charge(c.arming);
  } else {
    gx::skips(8 + 6 + c.arming);  // the receiver's arming
  }
  const u32 block = frame_sp + FRAME_BLOCK;
  fill_order_block(block, 10 - p, o, link_id, seq);
  g::charge(c.block + c.message);
  if (!queue(c.at + 4u * u32(event_words(c) - 3 - c.sequence - 2), kEncodeOrder, block, kOrderFlags)) return false;
  g::wr8(obj + in_block(OBJ_AIM_SEQUENCE), u8(g::rd8(obj + in_block(OBJ_AIM_SEQUENCE)) + 1));
  g::charge(3 + c.sequence);
  *old_seq = seq;
  return true;
}

}  // namespace

// Script of 24-byte commands: waits and actions, an aim event at the
// moment each names. v0 = 0 none due (or disabled), 3 no player, else the
// aim sequence used + 1.
// Its words, an estimate (only the range is given): the entry 11, the gate
// (kGateWords), the gate's test 2 and the flag's 3, the selection 13, the
// two players' tests with their keys 43, the test for both 4 and the coin 4,
// the test for none 4 and its answer 2, the aim point 183 (the angles 9, the
// matrix's call 13, the offset 17, three components of 48), the order's
// fields 11, the event 121 (the tag 7, the chain search 39, the arming 30,
// the block 26, the message 13, the sequence 6), the exit 6 and the return
// 2. The gate with its tests and the coin hold their own estimates, the
// other steps their share of the range's words no step names; the call
// sites are placed by these words from the entry on.
GUEST_ROUTINE(800C1798, 800C1EAC) {
  constexpr auto at = [](int words) { return 0x800C1798u + 4u * u32(words); };
  constexpr int kFireTest = 2, kFlagTest = 3, kPlayers = 13 + 43 + 4, kCoin = 4, kNoneTest = 4, kNone = 2;
  constexpr int kPointAt = 11 + kGateWords + kFireTest + kFlagTest + kPlayers + kCoin + kNoneTest + kNone;
  constexpr point_copy kPoint{.at = at(kPointAt), .angles = 5, .matrix = 7, .offset = 9, .component = 26};
  constexpr int kFields = 11;
  constexpr event_copy kEvent{.at = at(kPointAt + point_words(kPoint) + kFields),
                              .tag = 4,
                              .search = 21,
                              .arming = 16,
                              .block = 14,
                              .message = 7,
                              .sequence = 3};
  constexpr int kAimEvent = point_words(kPoint) + kFields + event_words(kEvent);
  static_assert(kPointAt + kAimEvent + 6 + 2 == gx::words(0x800C1798u, 0x800C1EACu));
  const u32 obj = g::r(g::A0);
  gx::frame fr(FRAME_SIZE, SLOT_RA);
  g::charge(11);
  u32 result = 0;
  // The gate's action call after its next pointer, its wait command's steps,
  // the state's test and the call's four moves.
  const gate gt = wait_or_action(obj, 24, at(11 + 5 + kGateWait + 2 + 4));
  if (gt == GATE_UNWIND) return;
  const bool fire = fires(
      obj, gt,
      {.fire_test = kFireTest, .flag_test = kFlagTest, .decision = kPlayers + kCoin + kNoneTest + kNone + kAimEvent});
  if (fire) {
    u32 e = admitted(obj, selection_of(obj), true);
    g::charge(7 + 23 + 4);  // the selection's and the players' shares, the test for both
    if (e == 3) {
      const s32 t = toss(at(kPointAt - kNone - kNoneTest - kCoin));
      if (t < 0) return;
      e = u32(t) + 1;
    } else {
      gx::skips(kCoin);
    }
    g::charge(kNoneTest);
    if (e == 0) {
      result = 3;
      g::charge(kNone);
      gx::skips(kAimEvent);  // the aim event
    } else {
      gx::skips(kNone);  // the answer for none
      const u32 p = e - 1;
      const u32 cmd = g::rd32(obj + in_block(OBJ_SCRIPT_PC));
      order o;
      if (!aim_point(p, cmd + 8, kScaleFromScript, fr.sp(), kPoint, &o.p)) return;
      o.param = g::rd32(cmd + 20);
      o.code_a = g::rd8(cmd + 4);
      o.code_b = g::rd8(cmd + 5);
      g::charge(kFields);
      u32 seq;
      if (!send_event(obj, p, o, fr.sp(), kEvent, &seq)) return;
      result = seq + 1;
    }
  }
  g::r(g::V0, result);
  fr.pop();
  g::charge(6);
  g::ret();
}

// One action from an aim table: a series of up to N aim events at the one
// player chosen when the action starts. a1 = aim table, a2 = N.
// v0 = 0 in the call in which the action ends, else 1.
// Its words, an estimate (only the range is given): the entry 11; the start
// 92 (the selection 11, the two players' tests with their keys 38, the
// action's call 11, the index 2, the count's test 4 and the players' 4, each
// side's stores 5, the test for both 4 and the coin 4, the players' store
// 4); the running action 339 (the frame's test 10, the end 4, the three
// tests of an aim 4 + 6 + 6, the aim point 161 (the angles 8, the matrix's
// call 12, the offset 15, three components of 42), the parameter and the
// flag's test 8, code A 10 (none 2; the entry's 4 and the flag's store 4),
// code B 6, the event 109 (the tag 6, the chain search 35, the arming 27,
// the block 23, the message 12, the sequence 6), the next index 15 with its
// wrap 2 of them); the exit 6 and the return 2. The coin holds its own
// estimate, the other steps their share of the range's words no step
// names; the call sites are placed by these words from the entry on.
GUEST_ROUTINE(800C1EB0, 800C25B4) {
  constexpr auto at = [](int words) { return 0x800C1EB0u + 4u * u32(words); };
  constexpr int kStart = 11 + 38 + 11 + 2 + 4 + 4 + 5 + 5 + 4 + 4 + 4;
  constexpr int kPointAt = 11 + kStart + 10 + 4 + 4 + 6 + 6;
  constexpr point_copy kPoint{.at = at(kPointAt), .angles = 4, .matrix = 6, .offset = 7, .component = 20};
  constexpr int kParam = 8, kCodes = 10 + 6;
  constexpr event_copy kEvent{.at = at(kPointAt + point_words(kPoint) + kParam + kCodes),
                              .tag = 3,
                              .search = 17,
                              .arming = 13,
                              .block = 11,
                              .message = 6,
                              .sequence = 3};
  constexpr int kAim = point_words(kPoint) + kParam + kCodes + event_words(kEvent) + 15;
  constexpr int kRunning = 10 + 4 + 4 + 6 + 6 + kAim;
  static_assert(11 + kStart + kRunning + 6 + 2 == gx::words(0x800C1EB0u, 0x800C25B4u));
  const u32 obj = g::r(g::A0);
  const u32 table = g::r(g::A1);
  const s32 n_aims = g::rs(g::A2);
  gx::frame fr(FRAME_SIZE, SLOT_RA);
  g::charge(11);
  u32 result = 1;
  if (g::rds16(obj + in_block(OBJ_ACTION_REPEATS)) == 0) {
    gx::skips(kRunning);  // the running action's steps
    u32 bits = admitted(obj, selection_of(obj), true);
    g::charge(5 + 18 + 5);  // the selection's and the players' shares, the action call's before its moves
    if (!gx::call4(kActionHelper, at(11 + 11 + 38 + 9), g::rd16(table + 6), 1, 0, obj)) return;
    g::wr32(obj + in_block(OBJ_COMMAND_WORK), 0);
    g::charge(2 + 4);
    bool series = n_aims > 0;
    if (series) {
      g::charge(4);
      series = bits != 0;
    } else {
      gx::skips(4);  // the players' test
    }
    if (series) {
      g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 4), u32(n_aims));
      g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 8), 0);
    } else {
      g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 4), u32(-n_aims));
      g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 8), 0xFFFFFFFFu);
    }
    g::charge(5);
    gx::skips(5);  // the other side's stores
    g::charge(4);
    if (bits == 3) {
      const s32 t = toss(at(11 + kStart - 4 - 4));
      if (t < 0) return;
      bits = u32(t) + 1;
    } else {
      gx::skips(4);  // the coin
    }
    g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 12), bits);
    g::charge(4);
  } else {
    gx::skips(kStart);  // the start's steps
    const s32 step = g::rds16(obj + in_block(OBJ_TRACK_FRAME));
    const s32 length = g::rds16(obj + in_block(OBJ_FRAME_COUNT));
    g::charge(10);
    if (!(step < length - 1)) {
      g::wr16(obj + in_block(OBJ_ACTION_REPEATS), 0);
      result = 0;
      g::charge(4);
      gx::skips(4 + 6 + 6 + kAim);  // the aim's tests and the aim
    } else {
      gx::skips(4);  // the end
      // The aim's three tests, in order; the first that fails ends the call.
      int failed = 0;
      g::charge(4);
      if (step >= s32(g::rd32(table) - 1u)) {
        g::charge(6);
        if (s32(g::rd32(obj + (in_block(OBJ_COMMAND_WORK) + 12))) > 0) {
          g::charge(6);
          if (!(s32(g::rd32(obj + (in_block(OBJ_COMMAND_WORK) + 4))) > 0)) failed = 3;
        } else {
          failed = 2;
        }
      } else {
        failed = 1;
      }
      if (failed != 0) {
        gx::skips((failed < 2 ? 6 : 0) + (failed < 3 ? 6 : 0) + kAim);  // the tests left and the aim
      } else {
        const s32 k = s32(g::rd32(obj + in_block(OBJ_COMMAND_WORK)));
        const u32 entry = table + 12 + 24 * u32(k);
        const u32 p = g::rd32(obj + (in_block(OBJ_COMMAND_WORK) + 12)) - 1;
        order o;
        if (!aim_point(p, entry, kScaleFromTable, fr.sp(), kPoint, &o.p)) return;
        o.param = g::rd32(entry + 12);
        g::charge(kParam);
        if (g::rd32(obj + (in_block(OBJ_COMMAND_WORK) + 8)) != 0) {
          o.code_a = 0;
          g::charge(2);
          gx::skips(4 + 4);  // the entry's code A and the flag's store
        } else {
          gx::skips(2);  // code A of none
          o.code_a = g::rd16(entry + 18);
          g::charge(4);
          if (s16(o.code_a) > 0) {
            g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 8), 0xFFFFFFFFu);
            g::charge(4);
          } else {
            gx::skips(4);  // the flag's store
          }
        }
        o.code_b = g::rd16(entry + 22);
        g::charge(6);
        u32 seq;
        if (!send_event(obj, p, o, fr.sp(), kEvent, &seq)) return;
        s32 next = k + 1;
        g::charge(13);
        if (!(next < s32(g::rd32(table + 8)))) {
          next = 0;
          g::charge(2);
        } else {
          gx::skips(2);  // the wrap
        }
        g::wr32(obj + in_block(OBJ_COMMAND_WORK), u32(next));
        g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 4), g::rd32(obj + (in_block(OBJ_COMMAND_WORK) + 4)) - 1);
      }
    }
  }
  g::r(g::V0, result);
  fr.pop();
  g::charge(6);
  g::ret();
}
