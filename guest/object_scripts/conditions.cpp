// The script machine's condition evaluator (the sixteen branch conditions of
// the flags byte, reached through a table of arm entries) and the push and
// pop of the four-entry return stack.
#include "guest/object_scripts/object_scripts.h"

using namespace object_scripts;

// Two empty routines, used only through code-address tables.
GUEST_ROUTINE(800B7204, 800B7208) {
  gx::exit_stretch(0x800B7204u, 0x800B7208u);
  g::ret();
}

GUEST_ROUTINE(800B720C, 800B7210) {
  gx::exit_stretch(0x800B720Cu, 0x800B7210u);
  g::ret();
}

// The evaluator: C, V, Z and N go into t0-t3, then a jump through the arm
// table; the arm returns the result.
GUEST_ROUTINE(800B7214, 800B7254) {
  g::pc(0x800B7214u);
  const u8 f = g::rd8(g::r(g::A1) + in_block(OBJ_SCRIPT_CC));
  g::r(g::T0, f & 1u);
  g::r(g::T1, (f >> 1) & 1u);
  g::r(g::T2, (f >> 2) & 1u);
  g::r(g::T3, (f >> 3) & 1u);
  const u32 code = g::r(g::A0);
  g::charge(11);
  if (code >= 16) {
    g::r(g::V0, 0);
    g::charge(4);
    g::ret();
    return;
  }
  g::pc(0x800B7248u);
  const u32 arm = g::rd32(kConditionArms + 4 * code);
  g::charge(4);
  g::jump(arm);
}

// The arms, each entered only by the evaluator's jump, with C V Z N in t0-t3.
GUEST_ROUTINE(800B7258, 800B7330, 0x800B726Cu, 0x800B729Cu, 0x800B72BCu, 0x800B72D4u, 0x800B72DCu, 0x800B72E4u,
              0x800B72ECu, 0x800B72F4u, 0x800B72FCu, 0x800B7304u, 0x800B730Cu, 0x800B7314u, 0x800B731Cu, 0x800B732Cu) {
  const u32 c = g::r(g::T0), v = g::r(g::T1), z = g::r(g::T2), n = g::r(g::T3);
  u32 x = 0;
  int cost = 3;
  switch (pc) {
    case 0x800B7258u: {  // LE: first half, then the shared half of LT
      const u32 part = v ? z : (n | z);
      x = n ? part : (part | v);
      cost = 10;
      // Entered at the start: every arm but its own first half and the
      // shared half of LT is left out.
      gx::skips(gx::words(0x800B726Cu, 0x800B72A4u) + gx::words(0x800B72BCu, 0x800B7330u));
      break;
    }
    case 0x800B726Cu:
      x = (!z && n == v) ? 1u : 0u;
      cost = 12;
      break;             // GT
    case 0x800B729Cu: {  // LT
      const u32 part = v ? 0u : n;
      x = n ? part : (part | v);
      cost = 7;
      break;
    }
    case 0x800B72BCu:
      x = n == v ? 1u : 0u;
      cost = 6;
      break;  // GE
    case 0x800B72D4u:
      x = n;
      break;  // MI
    case 0x800B72DCu:
      x = n ^ 1u;
      break;  // PL
    case 0x800B72E4u:
      x = v;
      break;  // VS
    case 0x800B72ECu:
      x = v ^ 1u;
      break;  // VC
    case 0x800B72F4u:
      x = z;
      break;  // EQ
    case 0x800B72FCu:
      x = z ^ 1u;
      break;  // NE
    case 0x800B7304u:
      x = c;
      break;  // CS
    case 0x800B730Cu:
      x = c ^ 1u;
      break;  // CC
    case 0x800B7314u:
      x = c | z;
      break;  // LS
    case 0x800B731Cu:
      x = (c | z) ^ 1u;
      cost = 5;
      break;  // HI
    default:
      x = 0;
      break;  // F (0x800B732C)
  }
  g::r(g::V0, x);
  g::charge(cost);
  g::ret();
}

// T: runs straight into the common return.
GUEST_ROUTINE(800B7334, 800B733C) {
  g::r(g::V0, 1);
  gx::exit_stretch(0x800B7334u, 0x800B733Cu);
  g::ret();
}

// Push a0 on the return stack of body a1 unless it is full; v0 = old depth + 1.
GUEST_ROUTINE(800B7340, 800B7368) {
  const u32 b = g::r(g::A1);
  g::pc(0x800B7340u);
  const u8 d = g::rd8(b + in_block(OBJ_SCRIPT_DEPTH));
  // The split between the steps is an estimate: no addresses inside.
  g::charge(4);
  if (d < 4) {
    g::wr8(b + in_block(OBJ_SCRIPT_DEPTH), u8(d + 1));
    g::wr32(b + in_block(OBJ_SCRIPT_STACK) + 4u * d, g::r(g::A0));
    g::charge(5);
  } else {
    gx::skips(5);  // the two stores
  }
  g::r(g::V0, u32(d) + 1);  // in the branch's delay slot
  g::ret();
}

// Pop from the return stack of body a0; v0 = the word, 0 when empty.
GUEST_ROUTINE(800B736C, 800B7394) {
  const u32 b = g::r(g::A0);
  g::pc(0x800B736Cu);
  const u8 d = g::rd8(b + in_block(OBJ_SCRIPT_DEPTH));
  // The split between the steps is an estimate: no addresses inside.
  g::charge(4);
  if (d == 0) {  // v0 := 0 in the branch's delay slot
    g::r(g::V0, 0);
    gx::skips(5);  // the depth's store and the entry's load
    g::ret();
    return;
  }
  g::wr8(b + in_block(OBJ_SCRIPT_DEPTH), u8(d - 1));
  g::r(g::V0, g::rd32(b + in_block(OBJ_SCRIPT_STACK) + 4u * (d - 1u)));
  g::charge(5);
  g::ret();
}
