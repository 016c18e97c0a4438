// One-word script commands that hand a value from the command to the coded
// messages of the object logic (run here and, for linked objects, on the
// other cabinet too), and the command that only steps over itself.
#include "guest/action_commands/action_commands.h"

using namespace action_commands;

namespace {

// The coded message with a value; the script moves on by 4 unless the link
// queue refused it (v0 = the negative answer then).
// False while an unwind passes.
bool send_value(u32 blk, u32 code, u32 value, u32 site) {
  if (!gx::call3(kRunBothArg, site, blk, code, value)) return false;
  g::pc(site + 8);
  g::charge(2);
  if (s32(g::r(g::V0)) >= 0)
    advance_script(blk, 4);
  else
    gx::skips(4);  // the pointer's step
  return true;
}

}  // namespace

// Code 0x71: seven bits of the command's value, bit 8 as the eighth.
// The split between the steps is an estimate: the frame, the word and the
// value 13 words from the entry, then the send's moves; the call's place laid
// out from them.
GUEST_ROUTINE(800C7070, 800C70E0) {
  const u32 blk = g::r(g::A0);
  gx::frame fr(24, 16);
  const u32 w = g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC)));
  s32 h = s32(w) >> 16;
  if (h == -1) {
    h = 0;
    g::charge(1);
  } else {
    gx::skips(1);  // the zero for -1
  }
  const u32 value = (u32(h) & 0x7Fu) | ((w & 0x100u) ? 0x80u : 0u);
  g::charge(12);
  if (!send_value(blk, 0x71, value, 0x800C70B0u)) return;
  fr.pop();
  g::charge(3);
  g::ret();
}

// Steps over one command word.
GUEST_ROUTINE(800C7380, 800C738C) { end_straight(g::r(g::A0), {.first = 0x800C7380u, .last = 0x800C738Cu, .size = 4}); }

// Codes 0x62-0x64 for side sets 1-3 with the command's signed value; no
// selected player: the command is only stepped over.
// The split of the 62 words is an estimate (only the range is given): the
// frame 2 (sp, ra), the command word's loads 4, the value 2, the side set
// 18, the send's moves 3 and its pair, the answer's test 2 and the
// pointer's step 4 (the send's end, written once for both value commands,
// charges its own words and takes no share), the close 3 and the return's
// pair. The 20 words the steps leave of the range are shared out over them
// by their words, so that a path charges only the shares of the steps it
// runs. The call's site stands where that layout puts it.
constexpr gx::step kSideValueSteps[] = {
    {.name = "frame", .fixed = 2},       {.name = "word", .words = 4}, {.name = "value", .words = 2},
    {.name = "side_set", .words = 18},   {.name = "send", .words = 3}, {.name = "send_call", .fixed = 2},
    {.name = "answer_test", .fixed = 2}, {.name = "step", .fixed = 4}, {.name = "close", .words = 3},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kSideValue = gx::lay_out({.first = 0x800C7518u, .last = 0x800C760Cu}, kSideValueSteps);

GUEST_ROUTINE(800C7518, 800C760C) {
  constexpr gx::laid<kSideValue> lay;
  const u32 blk = g::r(g::A0);
  gx::frame fr(24, 16);
  lay.run("frame");
  const u32 w = g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC)));
  lay.run("word");
  const u32 value = u32(s32(w) >> 16);
  lay.run("value");
  lay.lead("side_set");  // its share; the side set charges its own words
  const u32 s = side_set(w);
  if (s == 0) {
    lay.skip("send", "answer_test");
    advance_script(blk, 4);
  } else {
    lay.lead("send");  // its share; the call charges its moves
    if (!send_value(blk, 0x61 + s, value, lay.at("send_call"))) return;
  }
  fr.pop();
  lay.run("close");
  g::ret();
}
