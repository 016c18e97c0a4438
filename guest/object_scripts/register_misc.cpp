// Further one-word register commands of the object script: complement a
// register, load a random value, and the no-op.
#include "guest/object_scripts/object_scripts.h"
#include "guest/program_addresses.h"

using namespace object_scripts;

namespace {
using prog::kRandomRange;
}

// Complement.
GUEST_ROUTINE(800B976C, 800B9808) {
  const u32 b = g::r(g::A0);
  const u32 w0 = g::rd32(cmd(b));
  const u32 reg = reg_addr(b, u32(s32(w0) >> 12) & 0xFu);
  const u32 r = ~reg_read(reg);
  reg_write(reg, r);
  set_nz(b, r);
  advance(b, 4);
  // The split between the steps is an estimate: no addresses inside.
  g::charge(27);
  g::ret();
}

// Random value below the bound in bits 16-31, or over the full 16 bits.
GUEST_ROUTINE(800B9960, 800B9A60) {
  gx::frame fr(32, 28);
  const u32 b = g::r(g::A0);
  const u32 n = g::rd32(cmd(b)) >> 16;
  // The split between the steps is an estimate: no addresses inside; the
  // frame and the bound 6 words from the entry, the bounded draw's moves and
  // call, the two byte draws' calls and their merge, the words after the draw
  // 34 beside the register's selection; the calls placed where these lay them.
  g::charge(6);
  u32 v;
  if (n != 0) {
    if (!gx::call2(kRandomRange, 0x800B9980u, 0, (n - 1) & 0xFFFFu)) return;
    v = g::r(g::V0) & 0xFFFFu;
    gx::skips(8);  // the two byte draws (4) and their merge (4)
  } else {
    gx::skips(4);  // the bounded draw's call
    if (!g::call(prog::kRandomByte, 0x800B9988u)) return;
    const u32 b1 = g::r(g::V0) & 0xFFu;
    if (!g::call(prog::kRandomByte, 0x800B9990u)) return;
    v = ((g::r(g::V0) & 0xFFu) << 8) | b1;
    g::charge(4);
  }
  const u32 w0 = g::rd32(cmd(b));
  reg_write(reg_addr(b, u32(s32(w0) >> 12) & 0xFu), v);
  g::wr8(b + in_block(OBJ_SCRIPT_CC), v == 0 ? CC_Z : 0);
  advance(b, 4);
  g::charge(34);
  fr.pop();
  g::ret();
}

// No operation.
GUEST_ROUTINE(800B9F28, 800B9F34) {
  advance(g::r(g::A0), 4);
  gx::exit_stretch(0x800B9F28u, 0x800B9F34u);
  g::ret();
}
