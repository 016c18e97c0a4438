// Steps that the targeting decisions share: the chain search for the aim
// receiver, the player checks, the aim word table, the message blocks, the
// timing of the wait-or-action script commands, the variant draw from a
// chance word, and the two aims at a player that several decisions make.
#include "guest/target_decisions/target_decisions.h"
#include "guest/object_pool/object_pool.h"
#include "guest/object_pool/part_search.h"
#include "guest/object_pool/player_selection.h"

namespace target_decisions {

using object_pool::REC_FLAGS;
using object_pool::REC_KIND;
using object_pool::REC_NEXT;

// Decides when and at whom an object aims, then hands the aim on twice: as an order written into a
// receiver part on the current object's chain, and as a message block queued for the link. The
// gate steps say when to act, the mask and choice steps narrow two players to one index, and the
// aim steps write and queue. The receiver is sought from kCurrentObject, not from the obj
// argument, and without one the message still goes out. Steps that call guest routines report a
// passing unwind in their result, on which callers return at once. Alternative branches charge or
// skip matching word counts.
s32 chain_search() {
  const u32 cur = g::rd32(object_pool::kCurrentObject);
  g::charge(4);
  // With bit 0 of the record flags clear, the chain is not read at all. The aim steps test only
  // for n >= 0, so which negative value comes back makes no difference to them.
  if ((g::rd16(cur + REC_FLAGS) & 1u) == 0) {
    gx::skips(1 + 13);  // the next index and the walk's pass
    return -1;
  }
  const s32 i = object_pool::next_index(cur);
  g::charge(1);
  // An index past the pool ends the walk like the list's end (its pass's
  // words 13, as the skip above states them).
  static constexpr object_pool::part_walk kWalk{.pass_pc = 0,
                                                .pass = 2,
                                                .pass_loop = 0,
                                                .in_pool = 4,
                                                .in_pool_loop = 0,
                                                .kind = 3,
                                                .not_object = 0,
                                                .wrong = 0,
                                                .part = 2,
                                                .next_loop = 2,
                                                .none = -2,
                                                .wrong_kind = -3};
  return object_pool::walk_part_chain(i, object_pool::part_with_routine(), kWalk);
}

// The obj address is that of the block inside a pool record, as keyed_aim forms it by adding
// REC_BLOCK. in_block rebases record offsets to it, so a bare record address would read the wrong
// fields.
u32 selection_of(u32 obj) {
  const u32 bits = g::rd16(obj + in_block(OBJ_DRAW_FLAGS));
  g::charge(6);
  return object_pool::selection_mask(bits);
}

// Bit p of the result stands for player p: 0 is nobody, 1 or 2 a single player, 3 both. A player
// needs kPlayerBit as well as at least one bit of the selection.
u32 admitted(u32 obj, u32 selection, bool check_key) {
  u32 e = 0;
  for (u32 p = 0; p < 2; ++p) {
    const u32 pl = player_record::record(p);
    const u32 w = g::rd32(pl + PR_FLAGS);
    g::charge(5);
    if ((w & selection) == 0 || (w & kPlayerBit) == 0) {
      gx::skips((check_key ? 4 : 0) + 1);  // the key's test and the player's mark
      continue;
    }
    if (check_key) {
      const s16 key = g::rds16(obj + in_block(OBJ_BOUND_INDEX));
      g::charge(4);
      // A key of -1 ties the object to no player and lets either pass; any other key admits only
      // the player with that pool index.
      if (key != -1 && g::rds16(pl + PR_POOL_INDEX) != key) {
        gx::skips(1);  // the player's mark
        continue;
      }
    }
    e |= 1u << p;
    g::charge(1);
  }
  return e;
}

u32 aim_word(s32 index) {
  g::charge(4);
  // Index 3 reads at offset 12, while 0, negatives and anything above 46 fall back to the first
  // word, which keeps the read inside the table. variant_aim relies on this when it keeps index 0.
  return g::rd32(kRequestRoutines + ((index >= 1 && index <= 46) ? 4u * u32(index) : 0u));
}

// The link id is sign-extended before the shift: id 0x0012 with sequence 0x105 gives 0x1205, and
// id 0xFFFF with sequence 3 gives 0xFFFFFF03.
u32 aim_tag(u32 link_id, u32 seq) { return (u32(s32(s16(link_id))) << 8) | (seq & 0xFFu); }

void write_point(u32 rcv, const point& p) {
  for (u32 j = 0; j < 3; ++j) g::wr32(rcv + PART_ORDER_POINT + 4 * j, p.v[j]);
  g::charge(6);
}

// Lays out 20 bytes: the code at 0, the point at 4 to 15, the index at 16 and the link id at 18.
// The message carries the index itself, where the receiver's order holds the word looked up by
// aim_word.
void fill_aim_block(u32 block, u32 code, const point& p, u32 index, u32 link_id) {
  g::wr32(block + 0, code);
  for (u32 j = 0; j < 3; ++j) g::wr32(block + 4 + 4 * j, p.v[j]);
  g::wr16(block + 16, u16(index));
  g::wr16(block + 18, u16(link_id));
  g::charge(9);
}

// Takes a record address, so it may run only after chain_search has returned an index of 0 or
// more.
void arm_order(u32 rcv, u32 code, u32 tag, const order& o) {
  g::wr16(rcv + PART_REQUESTS, 1);
  g::wr32(rcv + PART_ORDER_CODE, code);
  g::wr32(rcv + PART_ORDER_TAG, tag);
  write_point(rcv, o.p);
  g::wr32(rcv + PART_ORDER_PARAM, o.param);
  g::wr16(rcv + PART_ORDER_CODE_A, u16(o.code_a));
  g::wr16(rcv + PART_ORDER_CODE_B, u16(o.code_b));
  g::charge(8);
}

// Carries the same order fields as arm_order in 27 bytes, but with the link id at 24 and the
// sequence at 26 stored apart instead of packed into a tag.
void fill_order_block(u32 block, u32 code, const order& o, u32 link_id, u32 seq) {
  g::wr32(block + 0, code);
  for (u32 j = 0; j < 3; ++j) g::wr32(block + 4 + 4 * j, o.p.v[j]);
  g::wr32(block + 16, o.param);
  g::wr16(block + 20, u16(o.code_a));
  g::wr16(block + 22, u16(o.code_b));
  g::wr16(block + 24, u16(link_id));
  g::wr8(block + 26, u8(seq));
  g::charge(12);
}

bool queue(u32 site, u32 encoder, u32 block, u32 flags) {
  return gx::call4(kLinkQueue, site, encoder, block, 0, flags);
}

// Sends an order without a point: the receiver keeps one code, the message carries the other, and
// both bear the same link id and sequence. The block takes 7 bytes.
bool short_order(u32 obj, u32 keep, u32 send, u32 link_id, u32 seq, u32 block, u32 encoder, const short_copy& c) {
  const s32 n = chain_search();
  g::charge(c.search);
  if (n >= 0) {
    const u32 rcv = object_pool::record(n);
    g::wr16(rcv + PART_REQUESTS, 1);
    g::wr32(rcv + PART_ORDER_TAG, aim_tag(link_id, seq));
    g::wr32(rcv + PART_ORDER_CODE, keep);
    g::charge(6 + c.arming);
  } else {
    gx::skips(6 + c.arming);  // the receiver's arming
  }
  g::wr32(block, send);
  g::wr16(block + 4, u16(link_id));
  g::wr8(block + 6, u8(seq));
  g::charge(3 + c.block + c.message);
  // The call site is counted back from the copy's end: the closing sequence step takes 2 +
  // c.sequence words and the call the 2 before it. On an unwind the sequence byte stays as it was.
  if (!queue(c.at + 4u * u32(short_words(c) - 2 - c.sequence - 2), encoder, block, kOrderFlags)) return false;
  g::wr8(obj + in_block(OBJ_AIM_SEQUENCE), u8(seq + 1));
  g::charge(2 + c.sequence);
  return true;
}

void next_sequence(u32 obj) {
  g::wr8(obj + in_block(OBJ_AIM_SEQUENCE), u8(g::rd8(obj + in_block(OBJ_AIM_SEQUENCE)) + 1));
  g::charge(3);
}

// Moves to the next of three chance words and stays on the last usable one. From position 0 with a
// negative word at 1, the index goes to 1 and back to 0; from position 2 it reaches 3, is held at
// 2 and stays there if that word is not negative.
void chance_step(u32 obj) {
  u32 i = (g::rd8(obj + in_block(OBJ_CODE_POS)) + 1u) & 0xFFu;
  g::wr8(obj + in_block(OBJ_CODE_POS), u8(i));
  g::charge(4);
  if (i >= 3) {
    i = 2;
    g::wr8(obj + in_block(OBJ_CODE_POS), u8(i));
    g::charge(2);
  } else {
    gx::skips(2);  // the index held at 2
  }
  g::charge(4);
  if (g::rds16(obj + in_block(OBJ_CODES) + 2 * i) < 0) {
    g::wr8(obj + in_block(OBJ_CODE_POS), u8(i - 1));
    g::charge(2);
  } else {
    gx::skips(2);  // the step back
  }
}

// A resting gate and an unwinding one both give false, so the caller has to test for GATE_UNWIND
// itself.
bool fires(u32 obj, gate gt, const fire_step& s) {
  g::charge(s.fire_test);
  bool fire = gt == GATE_FIRE;
  if (fire) {
    g::charge(s.flag_test);
    fire = (g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) == 0;
  } else {
    gx::skips(s.flag_test);
  }
  if (!fire) gx::skips(s.decision);  // the decision
  return fire;
}

// Runs one call's worth of the command at the script pointer. The pointer moves past the command
// only when a wait runs out or an action reaches its last frame; until then the next call meets
// the same command.
gate wait_or_action(u32 obj, u32 size, u32 helper_site) {
  const u32 cmd = g::rd32(obj + in_block(OBJ_SCRIPT_PC));
  g::wr32(obj + in_block(OBJ_SCRIPT_CONT), cmd + size);
  g::charge(5);
  if (g::rd32(cmd + 4) == 0xFFFFFFFFu) {
    gx::skips(kGateAction);  // the action command's steps
    const u32 f = g::rd32(obj + in_block(OBJ_STATE_FLAGS));
    g::charge(3);
    // OBJF_WAITING marks the count as loaded. Without it every call would reload the wait and it
    // would never run out.
    if ((f & OBJF_WAITING) == 0) {
      g::wr32(obj + in_block(OBJ_STATE_FLAGS), f | OBJF_WAITING);
      g::wr16(obj + in_block(OBJ_SCRIPT_WAIT), g::rd16(cmd));
      g::charge(4);
    } else {
      gx::skips(4);  // the wait's load
    }
    const u16 w = u16(g::rd16(obj + in_block(OBJ_SCRIPT_WAIT)) - 1u);
    g::wr16(obj + in_block(OBJ_SCRIPT_WAIT), w);
    g::charge(5);
    // The count is lowered in the call that loads it, and firing needs a value below zero: a wait
    // of 2 leaves 1, 0, then -1 and fires on the third call, and a wait of 0 fires on the first.
    if (s16(w) >= 0) {
      gx::skips(6);  // the wait's end
      return GATE_REST;
    }
    g::wr32(obj + in_block(OBJ_STATE_FLAGS), g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & ~OBJF_WAITING);
    g::wr32(obj + in_block(OBJ_SCRIPT_PC), cmd + size);
    g::charge(6);
    return GATE_FIRE;
  }
  gx::skips(kGateWait);  // the wait command's steps
  g::charge(2);
  // Zero repeats means that no action is running, so this call starts one. A trigger of 1 fires in
  // the starting call itself.
  if (g::rds16(obj + in_block(OBJ_ACTION_REPEATS)) == 0) {
    gx::skips(4 + 4 + 3);  // a running action's tests and end
    if (!gx::call4(kActionHelper, helper_site, g::rd16(cmd + 6), 1, g::rd32(cmd), obj)) return GATE_UNWIND;
    g::charge(3);
    return g::rds16(cmd) == 1 ? GATE_FIRE : GATE_REST;
  }
  gx::skips(6 + 3);  // the action's start
  const s32 step = g::rds16(obj + in_block(OBJ_TRACK_FRAME));
  const s32 length = g::rds16(obj + in_block(OBJ_FRAME_COUNT));
  g::charge(4);
  // The end is tested before the trigger, so a trigger at or beyond the action's length does not
  // fire here: with length 10, step 9 ends the action even if the trigger is 10.
  if (!(step < length - 1)) {
    g::wr16(obj + in_block(OBJ_ACTION_REPEATS), 0);
    g::wr32(obj + in_block(OBJ_SCRIPT_PC), cmd + size);
    g::charge(4);
    gx::skips(3);  // the trigger's test
    return GATE_REST;
  }
  gx::skips(4);  // the action's end
  g::charge(3);
  // The trigger counts frames from 1 and the step from 0, so a trigger of 5 fires at step 4.
  return step == g::rds16(cmd) - 1 ? GATE_FIRE : GATE_REST;
}

// An odd random byte picks player 0, an even one player 1; -1 means an unwind.
s32 toss(u32 site) {
  if (!g::call(kRandomByte, site)) return -1;
  g::charge(2);
  return (g::r(g::V0) & 1u) ? 0 : 1;
}

// Expects a mask that is not empty: 0 would go on to the preference just as 3 does and still name
// a player.
s32 preferred_choice(u32 e, u32 site) {
  g::charge(2);
  if (e == 1) {
    gx::skips(2 + 6 + 4);  // the test for player 1 alone, the preference and the coin
    return 0;
  }
  g::charge(2);
  if (e == 2) {
    gx::skips(6 + 4);  // the preference and the coin
    return 1;
  }
  return preferred_or_toss(site);
}

s32 preferred_or_toss(u32 site) {
  const bool p0 = (g::rd32(player_record::record(0) + PR_FLAGS) & kOpenToShotsBit) != 0;
  const bool p1 = (g::rd32(player_record::record(1) + PR_FLAGS) & kOpenToShotsBit) != 0;
  g::charge(6);
  // The bit decides only when exactly one player has it; with both or neither the coin does.
  if (p0 != p1) {
    gx::skips(4);  // the coin
    return p0 ? 0 : 1;
  }
  return toss(site);
}

// Bits 8 to 14 of the chance word hold the chance of variant 2, and bits 0 to 6 the added chance
// of variant 1. With a scale of 1, word 0x2040 gives 32 and 64: a random 100 makes the threshold
// 27 and draws 2, a random 50 makes it 77 and draws 1 by the sum 96, a random 10 makes it 117 and
// draws 0.
s32 draw_variant(u32 chance_word, u32 site) {
  if (!g::call(kRandomByteB, site)) return -1;
  const s32 threshold = 127 - s32(g::r(g::V0) & 127u);
  s32 high = s32((chance_word >> 8) & 127u);
  g::charge(6);
  // A full 127 skips the scaling and meets every threshold from 0 to 127, so a word such as 0x7F00
  // draws variant 2 whatever the setting.
  if (high < 127) {
    const g::fs scale = g::rdf(kChanceScales + 4u * (g::rd8(kLinkSetting) & 7u));
    high = g::fs::trunc(g::fs::cvt(high) * scale);
    g::charge(8);
  } else {
    gx::skips(8);  // the scaled chance
  }
  const s32 low = s32(chance_word & 127u);
  g::charge(4);
  // The threshold can be 0, so a chance of 0 has to be ruled out separately or it would sometimes
  // win.
  if (high > 0 && high >= threshold) {
    gx::skips(3);  // the second test
    return 2;
  }
  const s32 sum = s32(u32(high) + u32(low));
  g::charge(3);
  if (sum > 0 && sum >= threshold) return 1;
  return 0;
}

// Variant 0 takes its point from kAimNear and variant 1 from kAimClose. Variant 2 reads the
// player's stored point if the state bit is set and otherwise falls back to kAimClose.
variant_result variant_aim(u32 obj, u32 t, s32 v, u32 frame_sp, const variant_copy& c) {
  // The copy's call sites, after the steps before them: the aim-point
  // routine's after its share and its two moves, the message's at the copy's
  // end, after its four moves.
  const int before_point = 3 + c.segment + 2 + c.flag + 11 + c.block_point + c.routine_point + 2;
  const u32 point_site = c.at + 4u * u32(before_point);
  const u32 queue_site = c.at + 4u * u32(copy_words(c) - 2);
  const u32 pl = player_record::record(t);
  bool from_block = false;
  if (v == 2) {
    from_block = (g::rd32(pl + PR_STATE) & kStateSegmentBit) != 0;
    g::charge(3 + c.segment);
  } else {
    gx::skips(3 + c.segment);  // the segment's test
  }
  g::charge(2 + c.flag);
  // Tested before the point routine, the receiver and the queue, so a link-fed object leaves all
  // three untouched.
  if (g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) {
    gx::skips(copy_words(c) - 3 - c.segment - 2 - c.flag);  // the aim
    return VARIANT_STOPPED;
  }
  point p;
  u32 keep_code, keep_index, send_code, send_index;
  if (from_block) {
    gx::skips(10 + c.routine_point);  // the point from the aim-point routine
    p = read_point(pl + PR_OFFSET_POINT);
    const u32 local = local_index();
    const u32 a = 3 + local;
    g::charge(7 + c.block_point);
    if (t == local) {
      // The kept code works out as 3 + t on either side and the sent one as the other of the pair
      // 3 and 4: local 0 aiming at player 1 keeps 7 - 3 = 4 and sends 3.
      keep_code = a, keep_index = 2, send_code = 7 - a, send_index = 4;
      gx::skips(4);  // the other player's branch
    } else {
      const bool other = (g::rd32(pl + PR_FLAGS) & kLinkDrivenBit) != 0;
      keep_code = 7 - a, keep_index = other ? 4 : 3, send_code = a, send_index = other ? 2 : 4;
      g::charge(4);
    }
  } else {
    gx::skips(11 + c.block_point);  // the point from the position block
    const u32 routine = v == 0 ? kAimNear : kAimClose;
    g::charge(c.routine_point);
    if (!gx::call2(routine, point_site, pl, frame_sp + FRAME_POINT)) return VARIANT_UNWIND;
    p = read_point(frame_sp + FRAME_POINT);
    const u32 local = local_index();
    const u32 a = (v == 0 ? 5u : 7u) + local;
    // The pair's sum turns one code into the other, 5 and 6 for variant 0, 7 and 8 otherwise. The
    // kept code is again the base plus t.
    const u32 pair = v == 0 ? 11u : 15u;
    g::charge(6);
    if (t == local)
      keep_code = a, keep_index = 0, send_code = pair - a, send_index = 6;
    else
      keep_code = pair - a, keep_index = 6, send_code = a, send_index = 0;
  }
  const s32 n = chain_search();
  g::charge(c.search);
  if (n >= 0) {
    const u32 rcv = object_pool::record(n);
    g::wr16(rcv + PART_REQUESTS, 1);
    g::wr32(rcv + PART_ORDER_CODE, keep_code);
    write_point(rcv, p);
    g::wr32(rcv + PART_ORDER_WORD, aim_word(s32(keep_index)));
    g::charge(4 + c.arming);
  } else {
    gx::skips(6 + 4 + 4 + c.arming);  // the receiver's arming
  }
  const u32 block = frame_sp + FRAME_BLOCK;
  fill_aim_block(block, send_code, p, send_index, g::rd16(obj + in_block(REC_ID)));
  g::charge(c.block + c.message);
  if (!queue(queue_site, kEncodeAction, block, kAimFlags)) return VARIANT_UNWIND;
  return VARIANT_DONE;
}

// Makes the same aim as variant_aim does from the stored point, with the same codes and indices.
// False means only an unwind; a link-fed object returns true without aiming.
bool player_aim(u32 obj, u32 t, u32 block, const player_aim_copy& c) {
  g::charge(3 + c.flag);
  if (g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) {
    gx::skips(aim_words(c) - 3 - c.flag);  // the aim
    return true;
  }
  const u32 local = local_index();
  const u32 pl = player_record::record(t);
  const u32 a = local != 0 ? 4u : 3u;
  u32 keep_code, keep_index, send_code, send_index;
  g::charge(5 + c.codes);
  if (t == local) {
    keep_code = a, keep_index = 2, send_code = 7 - a, send_index = 4;
    gx::skips(4 + c.branch);  // the other player's branch
  } else {
    const bool other = (g::rd32(pl + PR_FLAGS) & kLinkDrivenBit) != 0;
    keep_code = 7 - a, keep_index = other ? 4 : 3, send_code = a, send_index = other ? 2 : 4;
    g::charge(4 + c.branch);
  }
  const point p = read_point(pl + PR_OFFSET_POINT);
  g::charge(3 + c.point);
  const s32 n = chain_search();
  g::charge(c.search);
  if (n >= 0) {
    const u32 rcv = object_pool::record(n);
    g::wr16(rcv + PART_REQUESTS, 1);
    g::wr32(rcv + PART_ORDER_CODE, keep_code);
    write_point(rcv, p);
    g::wr32(rcv + PART_ORDER_WORD, aim_word(s32(keep_index)));
    g::charge(4 + c.arming);
  } else {
    gx::skips(6 + 4 + 4 + c.arming);  // the receiver's arming
  }
  fill_aim_block(block, send_code, p, send_index, g::rd16(obj + in_block(REC_ID)));
  g::charge(c.block + c.message);
  return queue(c.at + 4u * u32(aim_words(c) - 2), kEncodeAction, block, kAimFlags);
}

// Only KEYED_AIMED makes the repeating commands count a repetition and reload their timer. After
// KEYED_NONE the timer stays run out, so the lookup is tried again on the next running call.
keyed_result keyed_aim(u32 obj, u32 key, u32 point_code, u32 block, const keyed_copy& c) {
  // The steps before the aims, and the aims: the code's test, the player
  // aim, the point's call.
  const int before_aims = 3 + c.search + 3 + c.index + 5 + c.flags + 3 + c.code;
  const int aims = keyed_words(c) - before_aims;
  player_aim_copy aim = c.aim;
  // The player aim's address depends on the words before it, so the value in c.aim is replaced
  // here; callers leave it 0.
  aim.at = c.at + 4u * u32(before_aims + 4 + c.kind);
  g::charge(c.search);
  if (!gx::call1(kFindByKey, c.at + 4u * u32(c.search + 1), key)) return KEYED_UNWIND;
  // Only the low 16 bits of the result count, read as signed, and a negative index means that no
  // object has the key.
  const s32 i = s16(g::r(g::V0));
  g::charge(3 + c.index);
  if (i < 0) {
    gx::skips(5 + c.flags + 3 + c.code + aims);  // the keyed object's tests and the aims
    return KEYED_NONE;
  }
  const u32 keyed = object_pool::record(i) + object_pool::REC_BLOCK;
  g::charge(5 + c.flags);
  if ((g::rd32(keyed + in_block(OBJ_STATE_FLAGS)) & OBJF_TARGETABLE) == 0) {
    gx::skips(3 + c.code + aims);  // the code's read and the aims
    return KEYED_NONE;
  }
  const s32 code = s32(g::rd32(keyed + in_block(OBJ_SCRIPT_REGS)));
  g::charge(3 + c.code);
  if (code == 0) {
    gx::skips(aims);
    return KEYED_NONE;
  }
  g::charge(4 + c.kind);
  if (code == -1 || code == -2) {
    gx::skips(6 + c.point);  // the point's call
    const u32 local = local_index();
    // Code -1 aims at the local player and -2 at the other one: with local 1, -2 gives player 0.
    const u32 t = code == -1 ? local : 1 - local;
    if (!player_aim(obj, t, block, aim)) return KEYED_UNWIND;
  } else {
    gx::skips(aim_words(aim));
    g::charge(c.point);
    // Any other nonzero code asks for an aim at the keyed object's position and goes along as the
    // request's index, cut to 16 bits and sign-extended.
    if (!gx::call4(kActionRequest, c.at + 4u * u32(keyed_words(c) - 2), obj, keyed + in_block(OBJ_WORLD_POS),
                   u32(s32(s16(code))), point_code))
      return KEYED_UNWIND;
  }
  // A link-fed object also ends here when the code names a player, so its repetition is counted
  // although nothing was sent.
  return KEYED_AIMED;
}

}  // namespace target_decisions
