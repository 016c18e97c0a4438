// Leaving a script for a follow-up script chosen by a player's flag, and the
// commands that send an event to an object or link another object to this
// one, telling the other cabinet first.
#include "guest/script_commands/script_commands.h"

using namespace script_commands;

namespace {

constexpr u32 kFollowSet = 0x80000;
constexpr u32 kChoose = 0x10000, kRandomPlayer = 0x8000, kOtherPlayer = 0x20000;

}  // namespace

// Empties the call stack, clears the wait flag and the action, and starts the
// first or second follow-up script (chosen by bit 24 of a player's flags when
// bit 16 asks for it); a missing one ends the object.
GUEST_ROUTINE(800BB698, 800BB7C8) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  // The split between the steps is an estimate, and so are the places it
  // lays them at (no addresses inside): the frame's 4 words before the first
  // step, the player's choice from 0x800BB6F0, the script's start from
  // 0x800BB748, 18 before the return.
  g::charge(4);
  g::pc(0x800BB6A8u);
  const u32 w = g::rd32(b + in_block(OBJ_STATE_FLAGS)) | kFollowSet;
  g::wr32(b + in_block(OBJ_STATE_FLAGS), w);
  g::wr8(b + in_block(OBJ_SCRIPT_DEPTH), 0);
  g::charge(8);
  if ((w & SF_REMOTE) == 0) {
    g::wr16(b + in_block(OBJ_DRAW_FLAGS), u16((g::rd16(b + in_block(OBJ_DRAW_FLAGS)) | 0x400) & 0xFF3F));
    g::charge(5);
  } else {
    gx::skips(5);  // the draw flags' update
  }
  g::wr16(b + in_block(OBJ_ACTION_REPEATS), 0);
  g::charge(3);
  u32 script;
  if ((w & kChoose) == 0) {
    script = g::rd32(b + in_block(OBJ_FOLLOW_UP_A));
    g::charge(2);
    gx::skips(3 + 6 + 5 + 8);  // the player's choice
  } else {
    gx::skips(2);  // the first script's load
    u32 p;
    g::charge(3);
    if ((w & kRandomPlayer) != 0) {
      if (!g::call(prog::kRandomByte, 0x800BB6FCu)) return;  // random byte
      g::pc(0x800BB704u);
      p = (g::r(g::V0) & 0xFF) < 0x80 ? 1 : 0;
      g::charge(4);
      gx::skips(5);  // the cabinet's player
    } else {
      const u32 local = g::rd32(player_record::kLocalIndex);
      p = (w & kOtherPlayer) != 0 ? 1 - local : local;
      g::charge(5);
      gx::skips(6);  // the random player
    }
    g::pc(0x800BB728u);
    const bool first = (g::rd32(player_record::record(p) + PR_FLAGS) & kPlayer1Bit) != 0;
    script = g::rd32(b + (first ? in_block(OBJ_FOLLOW_UP_A) : in_block(OBJ_FOLLOW_UP_B)));
    g::charge(8);
  }
  g::pc(0x800BB748u);
  g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) & 0xFFFEEEFFu);
  g::charge(5);
  if (script != 0xFFFFFFFFu) {
    g::wr32(b + in_block(OBJ_REACTION), 0xFFFFFFFFu);
    g::wr32(b + in_block(OBJ_SUBSCRIPT), 0xFFFFFFFFu);
    g::wr32(b + in_block(OBJ_SCRIPT2_PC), 0xFFFFFFFFu);
    g::wr32(b + in_block(OBJ_SCRIPT_PC), script);
    g::charge(5);
    gx::skips(3);  // the object's end
  } else {
    if (!gx::call1(kRemoveByOwner, 0x800BB774u, b)) return;  // end the object
    gx::skips(5);                                            // the script's start
  }
  fr.restore(g::S0, 16);
  g::charge(18);
  fr.pop();
  g::ret();
}

// Event (kind E, number N) to the object with key K: at once for the object
// itself; for another one, message 0x1F first, then the local delivery.
GUEST_ROUTINE(800BB7CC, 800BB8FC) {
  gx::frame fr(48, 40);
  for (int k = 0; k < 4; ++k) fr.keep(g::S0 + k, 24 + 4 * u32(k));
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  // The split between the steps is an estimate, and so are the places it
  // lays them at (no addresses inside): the frame's 8 words before the first
  // step, the delivery here from 0x800BB83C, the other object's steps from
  // 0x800BB860, 9 before the return.
  g::charge(8);
  g::pc(0x800BB7ECu);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd);
  const u32 w = g::rd32(cmd);
  s32 kind = s8(u8(w >> 24));
  if ((u32(kind) & 0xFFFFFFFCu) != 0) kind = 0;
  u32 number = (w >> 16) & 0xFF;
  if (number >= 6) number = 0;
  const u32 key = g::rd32(cmd + 4);
  g::charge(20);
  auto leave = [&] {
    for (int k = 0; k < 4; ++k) fr.restore(g::S0 + k, 24 + 4 * u32(k));
    g::charge(9);
    fr.pop();
    g::ret();
  };
  if (key == 0xFFFFFFFFu || key == g::rd32(b + in_block(REC_DESCRIPTOR))) {
    g::charge(4);
    if (!gx::call3(kRestartScript, 0x800BB858u, b, number, u32(kind))) return;  // deliver here
    gx::skips(29);                                                              // the other object's steps
    return leave();
  }
  gx::skips(9);  // the delivery here
  const u32 msg = fr.sp() + 16;
  g::wr32(msg, key);
  g::wr8(msg + 4, u8(number));
  g::wr8(msg + 5, u8(kind));
  g::charge(6);
  if (!gx::call4(kLinkQueue, 0x800BB888u, kEncodeEvent, msg, 0, kFlagsAcked32)) return;
  g::pc(0x800BB890u);
  g::charge(2);
  if (g::rs(g::V0) < 0) {
    gx::skips(15);  // the search, the delivery and the advance
    return leave();
  }
  if (!gx::call1(kFindByKey, 0x800BB89Cu, key)) return;  // live record with that key
  g::pc(0x800BB8A4u);
  const s32 i = s16(u16(g::r(g::V0)));
  g::charge(3);
  if (i >= 0) {
    if (!gx::call3(kRestartScript, 0x800BB8BCu, block_of(i), number, u32(kind))) return;  // deliver there
  } else {
    gx::skips(5);  // the delivery there
  }
  g::pc(0x800BB8C4u);
  advance(b, 8);
  g::charge(4);
  leave();
}

// Links the object with key K (none for 0xFFFFFFFF) to this one and tells
// the other cabinet with message 0x45.
GUEST_ROUTINE(800BBF6C, 800BC000) {
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  // The split between the steps is an estimate: no addresses inside; the
  // frame's 3 words before the first step.
  g::charge(3);
  g::pc(0x800BBF80u);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd);
  const u32 key = g::rd32(cmd + 4);
  g::r(g::S1, key);
  g::charge(8);
  if (key == 0xFFFFFFFFu) {
    g::wr16(b + in_block(OBJ_BOUND_ID), 0xFFFF);
    g::wr16(b + in_block(OBJ_BOUND_INDEX), 0xFFFF);
    g::charge(3);
    gx::skips(7);  // the search and the link's store
  } else {
    gx::skips(3);                                          // the link's clear
    if (!gx::call1(kFindByKey, 0x800BBFA8u, key)) return;  // live record with that key
    g::pc(0x800BBFB0u);
    g::wr16(b + in_block(OBJ_BOUND_INDEX), u16(g::r(g::V0)));
    g::wr16(b + in_block(OBJ_BOUND_ID), g::rd16(key));
    g::charge(4);
  }
  bool sent = true;
  if (!gx::call4(kLinkQueue, 0x800BBFD0u, kEncodeLink, b, 0, kFlagsAcked32)) return;
  g::pc(0x800BBFD8u);
  sent = g::rs(g::V0) >= 0;
  g::charge(2);
  if (sent) {
    advance(b, 8);
    g::charge(3);
  } else {
    gx::skips(3);  // the advance: the command runs again next frame
  }
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  g::charge(4);
  fr.pop();
  g::ret();
}
