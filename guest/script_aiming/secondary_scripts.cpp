// Script commands that load an object's secondary script with an empty
// context, and stop it (or, from inside it, send it to a fixed script).
#include "guest/script_aiming/script_aiming.h"

using namespace script_aiming;

namespace {

constexpr u32 kSwapped = 0x1000u;         // script flag: the secondary context runs
constexpr u32 kStopScript = 0x8023FC60u;  // fixed script a stopped secondary script goes to

}  // namespace

GUEST_ROUTINE(800BE19C, 800BE1C8) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BE19Cu);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::charge(4);
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & kSwapped) == 0) {
    g::wr32(b + in_block(OBJ_SCRIPT2_PC), g::rd32(cmd + 4));
    g::wr16(b + in_block(OBJ_SCRIPT2_STATE), 0);
    g::charge(4);
  }
  const u32 next = g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 8u;
  g::r(g::V0, next);
  g::charge(2);  // the load and the add; the store sits in the return's delay slot
  g::wr32(b + in_block(OBJ_SCRIPT_PC), next);
  g::ret();
}

GUEST_ROUTINE(800BE1CC, 800BE1FC) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BE1CCu);
  // The split between the steps is an estimate: the test and the return 4
  // words, the fixed script's address 2, the stop and the advance 7.
  g::charge(4);
  if (g::rd32(b + in_block(OBJ_STATE_FLAGS)) & kSwapped) {
    g::r(g::V0, kStopScript);
    g::wr32(b + in_block(OBJ_SCRIPT_PC), kStopScript);
    gx::skips(7);  // the stop and the advance
    g::ret();
    return;
  }
  gx::skips(2);  // the fixed script's address
  g::wr32(b + in_block(OBJ_SCRIPT2_PC), 0xFFFFFFFFu);
  const u32 next = g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4u;
  g::r(g::V0, next);
  g::charge(5);
  g::wr32(b + in_block(OBJ_SCRIPT_PC), next);
  g::ret();
}
