// Script commands that set fields of the object from their operands: the
// relative position and angles (set or add), the action number (bit 9
// toggled so that every new number shows as a change), the two follow-up
// scripts and the stored player selection.
#include "guest/script_commands/script_commands.h"

using namespace script_commands;

namespace {

// The new action number in bits 0-8 of +266, bit 9 toggled, the action-changed flag set.
void set_action(u32 b, u32 number) {
  const u16 old = g::rd16(b + in_block(OBJ_TRACK_SELECT));
  g::wr16(b + in_block(OBJ_TRACK_SELECT), u16(((old ^ 0x200u) & 0xFE00u) | (number & 0x1FFu)));
  g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | SF_ACTION_CHANGED);
}

// A command that sets or adds fields: `at`..`last` its range, which it runs
// straight through; `add` whether it adds to the fields or sets them.
struct field_form {
  u32 at, last;
  bool add;
};

// The three relative position words: set (add = false) or add the command's
// words +4, +8, +12.
void position(const field_form& f) {
  const u32 at = f.at;
  const bool add = f.add;
  const u32 b = g::r(g::A0);
  g::pc(at);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  for (u32 k = 0; k < 3; ++k) {
    const u32 v = g::rd32(cmd + 4 + 4 * k);
    const u32 a = b + in_block(OBJ_LOCAL_POS) + 4 * k;
    g::wr32(a, add ? g::rd32(a) + v : v);
  }
  advance(b, 16);
  gx::exit_stretch(at, f.last);  // 19 or 13 words
  g::ret();
}

// The three relative angle halfwords from the command's halfwords +0, +4, +6.
void angles(const field_form& f) {
  const u32 at = f.at;
  const bool add = f.add;
  const u32 b = g::r(g::A0);
  g::pc(at);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  const u32 from[3] = {0, 4, 6};
  for (u32 k = 0; k < 3; ++k) {
    const u16 v = g::rd16(cmd + from[k]);
    const u32 a = b + in_block(OBJ_LOCAL_ANGLES) + 2 * k;
    g::wr16(a, add ? u16(g::rd16(a) + v) : v);
  }
  advance(b, 8);
  gx::exit_stretch(at, f.last);  // 18 or 12 words
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800BA46C, 800BA49C) { position({.at = 0x800BA46Cu, .last = 0x800BA49Cu, .add = false}); }
GUEST_ROUTINE(800BA4A0, 800BA4E8) { position({.at = 0x800BA4A0u, .last = 0x800BA4E8u, .add = true}); }
GUEST_ROUTINE(800BA4EC, 800BA518) { angles({.at = 0x800BA4ECu, .last = 0x800BA518u, .add = false}); }
GUEST_ROUTINE(800BA51C, 800BA560) { angles({.at = 0x800BA51Cu, .last = 0x800BA560u, .add = true}); }

// Action number from the command's halfword +0.
GUEST_ROUTINE(800BA564, 800BA59C) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BA564u);
  set_action(b, g::rd16(g::rd32(b + in_block(OBJ_SCRIPT_PC))));
  advance(b, 4);
  gx::exit_stretch(0x800BA564u, 0x800BA59Cu);  // straight through: 15 words
  g::ret();
}

// Action number, and the word +152 from the command's word +4 when bit
// 0x100000 of the script flags allows it. 23 words with one decision and no
// else: the path with the flag set runs every word, the other leaves out the
// word's load and store (2 words, an estimate: only the range is given).
GUEST_ROUTINE(800BA5A0, 800BA5F8) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BA5A0u);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::charge(7);  // the command pointer, the flags and their test
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & SF_STATE_WORD) != 0) {
    g::wr32(b + in_block(OBJ_STATE_REPEATS), g::rd32(cmd + 4));
    g::charge(2);
  } else {
    gx::skips(2);
  }
  set_action(b, g::rd16(cmd));
  advance(b, 8);
  g::charge(12);  // the action update and the pointer step
  g::ret();
}

// The two follow-up scripts A and B (B = 0xFFFFFFFF: A for both).
GUEST_ROUTINE(800BA72C, 800BA75C) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BA72Cu);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  const u32 a = g::rd32(cmd + 4);
  const u32 second = g::rd32(cmd + 8);
  g::wr32(b + in_block(OBJ_FOLLOW_UP_A), a);
  g::wr32(b + in_block(OBJ_FOLLOW_UP_B), second != 0xFFFFFFFFu ? second : a);
  advance(b, 12);
  g::charge(11);
  g::ret();
}

// Stored player selection k from the command's bits 8-9; k = 3 takes the
// players in play, one of them at random when both selection bits are there.
GUEST_ROUTINE(800BA760, 800BA84C) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  // The split between the steps is an estimate, and so are the places it
  // lays them at (no addresses inside): the frame's 4 words before the first
  // step, step c from 0x800BA79C, step d from 0x800BA804, 11 before the
  // return.
  constexpr int either = 12 + 4 + 6 + 4;  // step c: the two players, the choice, its two ways
  g::charge(4);
  g::pc(0x800BA770u);
  g::charge(6);
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & SF_REMOTE) == 0) {
    u32 s = (g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC))) >> 8) & 3u;
    g::charge(5);
    if (s != 3) gx::skips(either);
    if (s == 3) {
      u32 m = 0;
      for (u32 p = 0; p < 2; ++p) {
        const u32 f = g::rd32(player_record::record(p) + PR_FLAGS);
        if ((f & kPlayerBit) != 0) m |= f & kSelectionBits;
        g::charge(6);
      }
      g::charge(4);
      if (m == kSelectionBits) {
        if (!g::call(prog::kRandomByte, 0x800BA7DCu)) return;  // random byte
        g::pc(0x800BA7E4u);
        s = (g::r(g::V0) & 0xFF) < 0x80 ? 1 : 2;
        g::charge(4);
        gx::skips(4);  // the one player's selection
      } else {
        s = m == kPlayer1Bit ? 1 : m == kPlayer2Bit ? 2 : 0;
        g::charge(4);
        gx::skips(6);  // the random byte's call and its test
      }
    }
    g::pc(0x800BA804u);
    g::wr16(b + in_block(OBJ_DRAW_FLAGS), u16((g::rd16(b + in_block(OBJ_DRAW_FLAGS)) & 0xFFF3u) | ((s << 2) & 0xCu)));
    g::charge(6);
  } else {
    gx::skips(5 + either + 6);  // steps b to d
  }
  advance(b, 4);
  fr.restore(g::S0, 16);
  g::charge(11);
  fr.pop();
  g::ret();
}
