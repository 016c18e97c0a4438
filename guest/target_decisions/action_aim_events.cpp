// Aim events of actions: at the moments a script command or an aim table
// names, the object aims at a player from a point turned by that player's
// orientation, arms the aim receiver with a full aim order and sends it to
// the other cabinet.
#include "guest/target_decisions/target_decisions.h"

using namespace target_decisions;

namespace {

// Frame of both routines: the aim order block at +16, the matrix at +48.
enum : u32 { FRAME_SIZE = 80, SLOT_RA = 72, FRAME_MATRIX = 48 };

struct event_sites {
  u32 matrix, queue;
};

// The aim point of player p: its position plus the offset turned by the
// matrix of its angles, scaled by the float at `scale_at`. False while an
// unwind passes.
bool aim_point(u32 p, u32 offset, u32 scale_at, u32 frame_sp, u32 site, point* out) {
  const u32 pl = player_record::record(p);
  const u32 m = frame_sp + FRAME_MATRIX;
  g::charge(4);
  if (!gx::call4(prog::kAngleMatrix, site, u32(s32(g::rds16(pl + PR_OFFSET_ANGLES))),
                 u32(s32(g::rds16(pl + PR_OFFSET_ANGLES + 2))), u32(s32(g::rds16(pl + PR_OFFSET_ANGLES + 4))), m))
    return false;
  const g::fs f = g::rdf(scale_at);
  const g::fs o0 = g::fs::cvt(s32(g::rd32(offset))), o1 = g::fs::cvt(s32(g::rd32(offset + 4))),
              o2 = g::fs::cvt(s32(g::rd32(offset + 8)));
  g::charge(8);
  for (u32 j = 0; j < 3; ++j) {
    const g::fs c0 = g::fs::cvt(g::rds16(m + 2 * j)) * f;
    const g::fs c1 = g::fs::cvt(g::rds16(m + 2 * (3 + j))) * f;
    const g::fs c2 = g::fs::cvt(g::rds16(m + 2 * (6 + j))) * f;
    g::fs t = o0 * c0;
    t = t + o1 * c1;
    t = t + o2 * c2;
    t = t + g::fs::cvt(s32(g::rd32(pl + PR_OFFSET_POINT + 4 * j)));
    out->v[j] = u32(g::fs::trunc(t));
    g::charge(22);
  }
  return true;
}

// Arms the chain with the order for player p and sends it; the aim
// sequence moves on and its old value comes back in `old_seq`. False while
// an unwind passes.
bool send_event(u32 obj, u32 p, const order& o, u32 frame_sp, u32 site, u32* old_seq) {
  const u32 link_id = g::rd16(obj + in_block(REC_ID));
  const u32 seq = g::rd8(obj + in_block(OBJ_AIM_SEQUENCE));
  g::charge(3);
  const s32 n = chain_search();
  if (n >= 0)
    arm_order(object_pool::record(n), 9 + p, aim_tag(link_id, seq), o);
  else
    gx::skips(8 + 6);  // the receiver's arming
  const u32 block = frame_sp + FRAME_BLOCK;
  fill_order_block(block, 10 - p, o, link_id, seq);
  if (!queue(site, kEncodeOrder, block, kOrderFlags)) return false;
  g::wr8(obj + in_block(OBJ_AIM_SEQUENCE), u8(g::rd8(obj + in_block(OBJ_AIM_SEQUENCE)) + 1));
  g::charge(3);
  *old_seq = seq;
  return true;
}

}  // namespace

// Script of 24-byte commands: waits and actions, an aim event at the
// moment each names. v0 = 0 none due (or disabled), 3 no player, else the
// aim sequence used + 1.
// Its words, an estimate (only the range is given): the entry 5, the gate
// (kGateWords), the gate's test 2 and the flag's 3, the selection 6, the two
// players' tests with their keys 20, the test for both 2 and the coin 4, the
// test for none 2 and its answer 1, the aim point 84 (the angles 4, the
// matrix's call 6, the offset 8, three components of 22), the order's fields
// 5, the event 56 (the tag 3, the chain search 18, the arming 14, the block
// 12, the message 6, the sequence 3), the exit 3 and the return 2; the 214
// words the named steps leave short of the 454 are charged with the fields.
GUEST_ROUTINE(800C1798, 800C1EAC) {
  constexpr int kFireTest = 2, kFlagTest = 3, kPlayers = 6 + 20 + 2, kCoin = 4, kNoneTest = 2, kNone = 1;
  constexpr int kFields = 5 + 214, kEvent = 84 + kFields + 56;
  const u32 obj = g::r(g::A0);
  gx::frame fr(FRAME_SIZE, SLOT_RA);
  g::charge(5);
  u32 result = 0;
  const gate gt = wait_or_action(obj, 24, 0x800C18A0u);
  if (gt == GATE_UNWIND) return;
  g::pc(0x800C1930u);
  const bool fire = fires(
      obj, gt,
      {.fire_test = kFireTest, .flag_test = kFlagTest, .decision = kPlayers + kCoin + kNoneTest + kNone + kEvent});
  if (fire) {
    u32 e = admitted(obj, selection_of(obj), true);
    g::charge(2);
    if (e == 3) {
      const s32 t = toss(0x800C1A20u);
      if (t < 0) return;
      e = u32(t) + 1;
    } else {
      gx::skips(kCoin);
    }
    g::charge(kNoneTest);
    if (e == 0) {
      result = 3;
      g::charge(kNone);
      gx::skips(kEvent);  // the aim event
    } else {
      gx::skips(kNone);  // the answer for none
      const u32 p = e - 1;
      const u32 cmd = g::rd32(obj + in_block(OBJ_SCRIPT_PC));
      order o;
      if (!aim_point(p, cmd + 8, kScaleFromScript, fr.sp(), 0x800C1A90u, &o.p)) return;
      o.param = g::rd32(cmd + 20);
      o.code_a = g::rd8(cmd + 4);
      o.code_b = g::rd8(cmd + 5);
      g::charge(kFields);
      u32 seq;
      if (!send_event(obj, p, o, fr.sp(), 0x800C1E50u, &seq)) return;
      result = seq + 1;
    }
  }
  g::pc(0x800C1E94u);
  g::r(g::V0, result);
  fr.pop();
  g::charge(3);
  g::ret();
}

// One action from an aim table: a series of up to N aim events at the one
// player chosen when the action starts. a1 = aim table, a2 = N.
// v0 = 0 in the call in which the action ends, else 1.
// Its words, an estimate (only the range is given): the entry 6; the start
// 51 (the selection 6, the two players' tests with their keys 20, the
// action's call 6, the index 1, the count's test 2 and the players' 2, each
// side's stores 3, the test for both 2 and the coin 4, the players' store
// 2); the running action 175 (the frame's test 5, the end 2, the three tests
// of an aim 2 + 3 + 3, the aim point 84, the parameter and the flag's test
// 4, code A 5 (none 1; the entry's 2 and the flag's store 2), code B 3, the
// event 56, the next index 8 with its wrap 1 of them); the exit 3 and the
// return 2. The 213 words the named steps leave short of the 450 are
// charged with the parameter.
GUEST_ROUTINE(800C1EB0, 800C25B4) {
  constexpr int kStart = 6 + 20 + 6 + 1 + 2 + 2 + 3 + 3 + 2 + 4 + 2;
  constexpr int kParam = 4 + 213, kAim = 84 + kParam + 5 + 3 + 56 + 8, kRunning = 5 + 2 + 2 + 3 + 3 + kAim;
  const u32 obj = g::r(g::A0);
  const u32 table = g::r(g::A1);
  const s32 n_aims = g::rs(g::A2);
  gx::frame fr(FRAME_SIZE, SLOT_RA);
  g::charge(6);
  u32 result = 1;
  if (g::rds16(obj + in_block(OBJ_ACTION_REPEATS)) == 0) {
    gx::skips(kRunning);  // the running action's steps
    u32 bits = admitted(obj, selection_of(obj), true);
    if (!gx::call4(kActionHelper, 0x800C1FE0u, g::rd16(table + 6), 1, 0, obj)) return;
    g::wr32(obj + in_block(OBJ_COMMAND_WORK), 0);
    g::charge(1 + 2);
    bool series = n_aims > 0;
    if (series) {
      g::charge(2);
      series = bits != 0;
    } else {
      gx::skips(2);  // the players' test
    }
    if (series) {
      g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 4), u32(n_aims));
      g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 8), 0);
    } else {
      g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 4), u32(-n_aims));
      g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 8), 0xFFFFFFFFu);
    }
    g::charge(3);
    gx::skips(3);  // the other side's stores
    g::charge(2);
    if (bits == 3) {
      const s32 t = toss(0x800C2060u);
      if (t < 0) return;
      bits = u32(t) + 1;
    } else {
      gx::skips(4);  // the coin
    }
    g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 12), bits);
    g::charge(2);
  } else {
    gx::skips(kStart);  // the start's steps
    const s32 step = g::rds16(obj + in_block(OBJ_TRACK_FRAME));
    const s32 length = g::rds16(obj + in_block(OBJ_FRAME_COUNT));
    g::charge(5);
    if (!(step < length - 1)) {
      g::wr16(obj + in_block(OBJ_ACTION_REPEATS), 0);
      result = 0;
      g::charge(2);
      gx::skips(2 + 3 + 3 + kAim);  // the aim's tests and the aim
    } else {
      gx::skips(2);  // the end
      // The aim's three tests, in order; the first that fails ends the call.
      int failed = 0;
      g::charge(2);
      if (step >= s32(g::rd32(table) - 1u)) {
        g::charge(3);
        if (s32(g::rd32(obj + (in_block(OBJ_COMMAND_WORK) + 12))) > 0) {
          g::charge(3);
          if (!(s32(g::rd32(obj + (in_block(OBJ_COMMAND_WORK) + 4))) > 0)) failed = 3;
        } else {
          failed = 2;
        }
      } else {
        failed = 1;
      }
      if (failed != 0) {
        gx::skips((failed < 2 ? 3 : 0) + (failed < 3 ? 3 : 0) + kAim);  // the tests left and the aim
      } else {
        const s32 k = s32(g::rd32(obj + in_block(OBJ_COMMAND_WORK)));
        const u32 entry = table + 12 + 24 * u32(k);
        const u32 p = g::rd32(obj + (in_block(OBJ_COMMAND_WORK) + 12)) - 1;
        order o;
        if (!aim_point(p, entry, kScaleFromTable, fr.sp(), 0x800C2190u, &o.p)) return;
        o.param = g::rd32(entry + 12);
        g::charge(kParam);
        if (g::rd32(obj + (in_block(OBJ_COMMAND_WORK) + 8)) != 0) {
          o.code_a = 0;
          g::charge(1);
          gx::skips(2 + 2);  // the entry's code A and the flag's store
        } else {
          gx::skips(1);  // code A of none
          o.code_a = g::rd16(entry + 18);
          g::charge(2);
          if (s16(o.code_a) > 0) {
            g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 8), 0xFFFFFFFFu);
            g::charge(2);
          } else {
            gx::skips(2);  // the flag's store
          }
        }
        o.code_b = g::rd16(entry + 22);
        g::charge(3);
        u32 seq;
        if (!send_event(obj, p, o, fr.sp(), 0x800C2540u, &seq)) return;
        s32 next = k + 1;
        g::charge(7);
        if (!(next < s32(g::rd32(table + 8)))) {
          next = 0;
          g::charge(1);
        } else {
          gx::skips(1);  // the wrap
        }
        g::wr32(obj + in_block(OBJ_COMMAND_WORK), u32(next));
        g::wr32(obj + (in_block(OBJ_COMMAND_WORK) + 4), g::rd32(obj + (in_block(OBJ_COMMAND_WORK) + 4)) - 1);
      }
    }
  }
  g::pc(0x800C2598u);
  g::r(g::V0, result);
  fr.pop();
  g::charge(3);
  g::ret();
}
