// Script commands that call the guest routine their command names with the
// body, and hold the script on the command until the routine reports done.
#include "guest/object_scripts/object_scripts.h"

using namespace object_scripts;

namespace {

// The shared step of the three commands: the continuation word, the
// condition, the call, and the advance on a non-zero result. `len` is 8 (the
// body alone) or 16 (two arguments from words 2 and 3). The split between
// the steps is an estimate: no addresses inside. The frame and the
// continuation 8 words from the entry, the condition's moves 2 and its call,
// its answer 1, the pointer's store 4, the arguments and the routine's load,
// its call; the places are laid out from these estimates, word after word.
void routine_call(u32 start, u32 len) {
  gx::frame fr(24, 20);
  const u32 b = g::r(g::A0);
  const u32 at = cmd(b), w0 = g::rd32(at);
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), at + len);
  g::charge(8);
  bool holds = false;
  if (!condition(b, w0, start + 0x28, holds)) return;
  const int args = len == 16 ? 2 : 0;  // the two arguments' loads
  if (!holds) {
    g::wr32(b + in_block(OBJ_SCRIPT_PC), at + len);
    g::charge(4);
    gx::skips(args + 10);  // the call and the advance on its answer
  } else {
    gx::skips(4);  // the command pointer's store past the command
    const u32 routine = g::rd32(at + 4);
    g::r(g::A0, b);
    if (len == 16) {
      g::r(g::A1, g::rd32(at + 8));
      g::r(g::A2, g::rd32(at + 12));
      g::charge(args);
    }
    g::charge(2);  // the routine's load and the body's move
    g::pc(start + 4 * u32(19 + args));
    if (!g::call_ptr(routine)) return;
    g::charge(2);
    if (g::r(g::V0) != 0) {
      advance(b, len);
      g::charge(4);
    } else {
      gx::skips(4);  // the advance: the command runs again next frame
    }
  }
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800B7810, 800B7880) { routine_call(0x800B7810u, 8); }
GUEST_ROUTINE(800B7884, 800B78FC) { routine_call(0x800B7884u, 16); }
GUEST_ROUTINE(800B7900, 800B7978) { routine_call(0x800B7900u, 16); }
