// The per-frame link steps of linked play: the receive step that interprets
// the other cabinet's frame and opens this one's, the send step that appends
// the player block, the play counters and the objects and closes the frame,
// the reset of their change tracking, and an object timer that absorbs the
// lateness of the other cabinet's frame.
#include "guest/linked_play/linked_play.h"

using namespace linked_play;

// Reset of the change tracking at the start of a game.
GUEST_ROUTINE(800B2770, 800B27A4) {
  gx::frame fr(24, 16);
  g::wr32(kCount0D, 0);
  g::wr32(kCount0F, 0);
  g::wr16(kNotice0D, 0xFFFF);
  g::wr16(kNotice0F, 0xFFFF);
  g::wr32(kAgeMark, 0);
  g::charge(9);
  if (!g::call(kSendStart, 0x800B2794u)) return;  // restarts the state transfer
  g::charge(1);
  fr.pop();
  g::ret();
}

// Send step: player block, play counters, the objects of the active list
// until the frame holds 896 bytes, then the frame close. The split between
// the steps is an estimate: the frame 7, the kept word 3, the step between
// the encoders 2, the walk's set-up 6, a pass of 56 (the record and its
// flags' tests 17, the taken record's part 33: message 0x1A 17, the state
// encoder's call 3, the limit's test 6, the empty routine's call 4, the jump
// out 3; the next index 6), the mode's test 6, the age mark 10, the
// restores 7, with a move for each call's argument. The estimates hold
// their share of the 28 words of the range that no step names, in
// proportion to their words (the frame 2, the kept word 1, the step between
// 1, the set-up 2, the record's tests 5, message 0x1A 5, the limit's test 2,
// the jump out 1, the next index 2, the mode's test 2, the age mark 3, the
// restores 2). The calls stand where those words lay them.
GUEST_ROUTINE(800B27A8, 800B2964) {
  constexpr int kTaken = 17 + 3 + 6 + 4 + 3, kPass = 17 + kTaken + 6;
  gx::frame fr(32, 28);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S2, 16);
  g::charge(7);
  if (!gx::call_args(kEmptyHook, 0x800B27C8u, 1, 0x80)) return;
  const u32 kept = g::r(g::V0);
  g::r(g::S2, kept);
  g::charge(3);
  if (!g::call(kPlayerBlock, 0x800B27DCu)) return;  // message 0x02
  g::charge(2);
  if (!g::call(kEncode0x6F, 0x800B27ECu)) return;  // message 0x6F when due
  s32 i = object_pool::first_active();
  g::charge(6);
  if (i == -1) gx::skips(kPass);  // the walk not entered
  while (i != -1) {
    const u32 rec = object_pool::record(i);
    g::r(g::S0, rec);
    const u32 flags = g::rd16(rec + link_codecs::REC_FLAGS);
    g::charge(17);
    if ((flags & 1) && !(flags & 0x8000)) {
      const u32 blk = rec + 24;
      g::r(g::S1, blk);
      if (g::rd32(blk) & 0x80000000u) {
        writer out{g::rd32(kStreamPtr)};
        out.b(0x1A);
        out.h(g::rd16(blk + in_block(REC_ID)));
        g::wr32(kStreamPtr, out.p);
        g::charge(17);
        gx::skips(3);  // the state encoder's call with its move
      } else {
        gx::skips(17);                                                  // message 0x1A
        if (!gx::call_args(kObjectState, 0x800B2898u, 1, blk)) return;  // changed state
      }
      g::charge(6);
      if (g::rd32(kStreamPtr) > kWalkLimit) {
        if (!gx::call_args(kEmptyMessage, 0x800B28C0u, 2, kWalkFullText)) return;  // empty
        g::charge(3);                                                              // the jump out of the walk
        gx::skips(6);                                                              // the next index and the branch back
        break;
      }
      gx::skips(4 + 3);  // the empty routine's call with its moves and the jump out
    } else {
      gx::skips(kTaken);  // the taken record's part
    }
    i = object_pool::next_index(g::r(g::S0));
    if (i != -1) {
      gx::loop_pass(6, kPass);
    } else {
      g::charge(6);  // the pass that leaves
    }
  }
  const u32 type = g::rds32(kLinkMode) == LINK_PLAY ? TYPE_PLAY : TYPE_ALONE;
  g::charge(6);
  if (!gx::call_args(kCloseFrame, 0x800B2908u, 1, type)) return;
  g::wr32(kAgeMark, g::rds32(kLinkTimeout) > 0 ? g::rd16(kInAge) : 0);
  g::charge(10);
  if (!gx::call_args(kEmptyHook, 0x800B293Cu, 1, g::r(g::S2))) return;
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 20);
  fr.restore(g::S2, 16);
  g::charge(7);
  fr.pop();
  g::ret();
}

// Receive step: picks the decoder table and keeps the link timeout, runs
// the frame interpreter, drops the other player's link bits while timed
// out and steps the state transfer. The split between the steps is an
// estimate: the frame 4 words, the state and stamps' test 8, the frame
// type's 5, the timeout's 5, each choice's body as charged, the other
// record's bits 16; the calls stand where those words lay them.
GUEST_ROUTINE(800B2968, 800B2AC0) {
  gx::frame fr(32, 24);
  fr.keep(g::S0, 20);
  fr.keep(g::S1, 16);
  g::charge(4);
  if (!gx::call_args(kEmptyHook, 0x800B2980u, 2, 0x008000FFu)) return;
  g::r(g::S1, g::r(g::V0));
  u32 table = 0;
  g::charge(8);
  if (g::rds32(kLinkMode) != LINK_PLAY || g::rd32(kOwnStamp) != g::rd32(kPeerStamp)) {
    g::wr32(kLinkTimeout, 0);
    g::charge(3);
    gx::skips(5 + 6 + 5 + 6 + 6);  // the other tests and choices
  } else {
    g::charge(5);
    if (g::rd8(kPeerType) != TYPE_PLAY) {
      const s32 t = g::rds32(kLinkTimeout);
      if (t > 0) g::wr32(kLinkTimeout, u32(t - 1));
      g::charge(6);
      gx::skips(3 + 5 + 6 + 6);  // the other tests and choices
    } else {
      g::charge(5);
      if (g::rds32(kLinkTimeout) > 0) {
        g::wr32(kLinkTimeout, u32(kTimeoutFrames));
        table = kLinkHandlers;
      } else if (g::rd8(kPeerFlags) & FLAG_FORCE) {
        table = kLinkHandlers;
      }
      g::charge(6);
      gx::skips(3 + 6 + 6);  // the other choices
    }
  }
  g::r(g::S0, table);
  if (!gx::call_args(kInterpret, 0x800B2A28u, 1, table)) return;
  g::charge(3);
  if (g::r(g::S0) != 0 && (g::rd8(kPeerFlags) & FLAG_FORCE)) {
    g::wr32(kLinkTimeout, 0);
    g::charge(3);
  } else {
    gx::skips(3);  // the timeout's clear
  }
  g::charge(3);
  if (g::rds32(kLinkTimeout) == 0) {
    const u32 pl = other_player();
    g::wr32(pl + PR_FLAGS, g::rd32(pl + PR_FLAGS) & ~PLF_LINK_BITS);
    g::charge(16);
  } else {
    gx::skips(16);  // the other record's bits
  }
  if (!g::call(kSendStep, 0x800B2A94u)) return;  // one step of the state transfer
  if (!gx::call_args(kEmptyHook, 0x800B2AA0u, 1, g::r(g::S1))) return;
  fr.restore(g::S0, 20);
  fr.restore(g::S1, 16);
  g::charge(5);
  fr.pop();
  g::ret();
}

// Object timer step: the timer at block +262 counts down by one and up by
// the lateness of the other cabinet's frame, never below 1; v0 = lateness.
GUEST_ROUTINE(800B2AC4, 800B2B0C) {
  g::pc(0x800B2AC4u);
  const u32 a0 = g::r(g::A0);
  const u32 age = g::rds32(kLinkTimeout) > 0 ? g::rd16(kInAge) : 0;
  g::charge(6);
  const u32 t = g::rd16(a0 + in_block(OBJ_TRACK_FRAME)) - 1 + age;
  g::wr16(a0 + in_block(OBJ_TRACK_FRAME), u16(t));
  g::charge(7);  // the split between the steps is an estimate: the timer's step and test 7 words
  if (s16(u16(t)) <= 0) {
    g::wr16(a0 + in_block(OBJ_TRACK_FRAME), 1);
    g::charge(2);
  } else {
    gx::skips(2);  // the store of 1
  }
  g::r(g::V0, age);
  g::charge(2);
  g::ret();
}
