// The object action helper: fills in an object's request to play an action
// (code, repeat count, four option bits, the request bit), which the object's
// per-frame handler then takes up.
#include "guest/action_commands/action_commands.h"

using namespace action_commands;

GUEST_ROUTINE(800C6140, 800C62A0) {
  const u32 code = g::r(g::A0), count = g::r(g::A1), opt = g::r(g::A2), blk = g::r(g::A3);
  gx::frame fr(40, 36);
  // The split between the steps is an estimate: the frame with its kept
  // registers and the flag's test 18 words, the diagnostic 12; each option's
  // two arms 1 word each (the OR or the AND), the other left out; the count's
  // 1 and its -1 two words each; the action code's stores 10. The places
  // are laid out from these estimates, word after word.
  g::charge(18);
  if ((g::rd32(blk + in_block(OBJ_STATE_FLAGS)) & 0x40u) != 0) {
    gx::skips(12);  // the diagnostic
  } else {
    // A flag word without bit 6 is reported in the text window.
    g::charge(2);
    if (!gx::call1(kWindowAttr, 0x800C6194u, 0xD000u)) return;
    const u32 old = g::r(g::V0);
    g::charge(1);
    if (!gx::call1(kWindowPrint, 0x800C61A4u, kActionNote)) return;
    if (!gx::call1(kWindowAttr, 0x800C61B0u, old)) return;
  }
  g::pc(0x800C61B8u);
  // Repeat count: the low halfword, 1 for a negative one.
  g::wr16(blk + in_block(OBJ_ACTION_REPEATS), u16(count));
  g::charge(3);
  if (count & 0x8000u) {
    g::wr16(blk + in_block(OBJ_ACTION_REPEATS), 1);
    g::charge(2);
  } else {
    gx::skips(2);  // the count's 1
  }
  u16 h = g::rd16(blk + in_block(OBJ_DRAW_FLAGS));
  h = (opt & 0x1000u) ? u16(h | 0x2000u) : u16(h & 0xDFFFu);
  g::wr16(blk + in_block(OBJ_DRAW_FLAGS), h);
  g::charge(6);
  gx::skips(1);  // the other arm
  u32 f = g::rd32(blk + in_block(OBJ_STATE_FLAGS));
  f = (opt & 0x100u) ? (f | 0x4u) : (f & 0xFFFFFFFBu);
  g::wr32(blk + in_block(OBJ_STATE_FLAGS), f);
  g::charge(6);
  gx::skips(1);  // the other arm
  if (s32(g::rd32(blk + in_block(OBJ_STATE_FLAGS))) >= 0) {
    g::wr16(blk + in_block(OBJ_TRACK_SELECT),
            u16((g::rd16(blk + in_block(OBJ_TRACK_SELECT)) & 0xFC00u) | (code & 0x3FFu)));
    g::wr32(blk + in_block(OBJ_STATE_FLAGS), g::rd32(blk + in_block(OBJ_STATE_FLAGS)) | OBJF_START_ACTION);
    g::charge(10);
  } else {
    gx::skips(10);  // the action code's stores
  }
  g::charge(2);
  h = g::rd16(blk + in_block(OBJ_TRACK_SELECT));
  h = (opt & 0x800u) ? u16(h | 0x8000u) : u16(h & 0x7FFFu);
  g::wr16(blk + in_block(OBJ_TRACK_SELECT), h);
  g::charge(6);
  gx::skips(1);  // the other arm
  h = g::rd16(blk + in_block(OBJ_TRACK_SELECT));
  h = (opt & 0x400u) ? u16(h | 0x4000u) : u16(h & 0xBFFFu);
  g::wr16(blk + in_block(OBJ_TRACK_SELECT), h);
  g::charge(6);
  gx::skips(1);  // the other arm
  g::wr32(blk + in_block(OBJ_STATE_FLAGS), g::rd32(blk + in_block(OBJ_STATE_FLAGS)) & ~0xC80u);
  g::charge(4);
  g::charge(2);
  if (g::rds16(blk + in_block(OBJ_ACTION_REPEATS)) == 0) {
    g::wr16(blk + in_block(OBJ_ACTION_REPEATS), 0xFFFFu);
    g::charge(2);
  } else {
    gx::skips(2);  // the count's -1
  }
  g::pc(0x800C628Cu);
  g::r(g::V0, 0xFFFFFFFFu);
  fr.pop();
  g::charge(4);
  g::ret();
}
