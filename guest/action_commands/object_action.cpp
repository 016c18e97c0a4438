// The object action helper: fills in an object's request to play an action
// (code, repeat count, four option bits, the request bit), which the object's
// per-frame handler then takes up.
#include "guest/action_commands/action_commands.h"

using namespace action_commands;

// The split of the 89 words is an estimate (only the range is given): the
// frame 7 (sp, ra, s0-s4), the arguments' moves 4, the flag's test 4; the
// note 12 (the attribute's moves 3 and pair, the text's 2 and pair, the old
// attribute's move 1 and pair); the count's store 3 and its 1 two words;
// each option's bit 6 words and its other arm 1 (the OR or the AND, one of
// them left out); the action code's stores 10, the track word's load 2, the
// flags' clearing 4, the count's test 2 and its -1 two words, the close 4
// and the return's pair. The 3 words the steps leave of the range are
// shared out over them by their words, so that a path charges only the
// shares of the steps it runs. The call sites stand where that layout puts
// them.
constexpr gx::step kActionSteps[] = {
    {.name = "frame", .fixed = 7},  // sp, ra, s0-s4
    {.name = "arguments", .words = 4},
    {.name = "flag_test", .words = 4},
    {.name = "note_attr", .words = 3},  // the two words before it, its move
    {.name = "note_attr_call", .fixed = 2},
    {.name = "note_text", .words = 2},  // the old attribute kept, the text's move
    {.name = "note_text_call", .fixed = 2},
    {.name = "note_restore", .words = 1},
    {.name = "note_restore_call", .fixed = 2},
    {.name = "count", .words = 3},
    {.name = "count_one", .words = 2},
    {.name = "draw_bit", .words = 6},
    {.name = "draw_other_arm", .words = 1},
    {.name = "state_bit", .words = 6},
    {.name = "state_other_arm", .words = 1},
    {.name = "code", .words = 10},
    {.name = "track_load", .words = 2},
    {.name = "high_bit", .words = 6},
    {.name = "high_other_arm", .words = 1},
    {.name = "next_bit", .words = 6},
    {.name = "next_other_arm", .words = 1},
    {.name = "clear", .words = 4},
    {.name = "count_test", .words = 2},
    {.name = "count_none", .words = 2},
    {.name = "close", .words = 4},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kAction = gx::lay_out({.first = 0x800C6140u, .last = 0x800C62A0u}, kActionSteps);

GUEST_ROUTINE(800C6140, 800C62A0) {
  constexpr gx::laid<kAction> lay;
  const u32 code = g::r(g::A0), count = g::r(g::A1), opt = g::r(g::A2), blk = g::r(g::A3);
  gx::frame fr(40, 36);
  lay.run("frame");
  lay.run("arguments");
  lay.run("flag_test");
  if ((g::rd32(blk + in_block(OBJ_STATE_FLAGS)) & 0x40u) != 0) {
    lay.skip("note_attr", "note_restore_call");
  } else {
    // A flag word without bit 6 is reported in the text window.
    lay.lead("note_attr", 2);
    if (!gx::call1(kWindowAttr, lay.at("note_attr_call"), 0xD000u)) return;
    const u32 old = g::r(g::V0);
    lay.lead("note_text", 1);
    if (!gx::call1(kWindowPrint, lay.at("note_text_call"), kActionNote)) return;
    lay.lead("note_restore");
    if (!gx::call1(kWindowAttr, lay.at("note_restore_call"), old)) return;
  }
  g::pc(lay.at("count"));
  // Repeat count: the low halfword, 1 for a negative one.
  g::wr16(blk + in_block(OBJ_ACTION_REPEATS), u16(count));
  lay.run("count");
  if (count & 0x8000u) {
    g::wr16(blk + in_block(OBJ_ACTION_REPEATS), 1);
    lay.run("count_one");
  } else {
    lay.skip("count_one");
  }
  u16 h = g::rd16(blk + in_block(OBJ_DRAW_FLAGS));
  h = (opt & 0x1000u) ? u16(h | 0x2000u) : u16(h & 0xDFFFu);
  g::wr16(blk + in_block(OBJ_DRAW_FLAGS), h);
  lay.run("draw_bit");
  lay.skip("draw_other_arm");
  u32 f = g::rd32(blk + in_block(OBJ_STATE_FLAGS));
  f = (opt & 0x100u) ? (f | 0x4u) : (f & 0xFFFFFFFBu);
  g::wr32(blk + in_block(OBJ_STATE_FLAGS), f);
  lay.run("state_bit");
  lay.skip("state_other_arm");
  if (s32(g::rd32(blk + in_block(OBJ_STATE_FLAGS))) >= 0) {
    g::wr16(blk + in_block(OBJ_TRACK_SELECT),
            u16((g::rd16(blk + in_block(OBJ_TRACK_SELECT)) & 0xFC00u) | (code & 0x3FFu)));
    g::wr32(blk + in_block(OBJ_STATE_FLAGS), g::rd32(blk + in_block(OBJ_STATE_FLAGS)) | OBJF_START_ACTION);
    lay.run("code");
  } else {
    lay.skip("code");
  }
  lay.run("track_load");
  h = g::rd16(blk + in_block(OBJ_TRACK_SELECT));
  h = (opt & 0x800u) ? u16(h | 0x8000u) : u16(h & 0x7FFFu);
  g::wr16(blk + in_block(OBJ_TRACK_SELECT), h);
  lay.run("high_bit");
  lay.skip("high_other_arm");
  h = g::rd16(blk + in_block(OBJ_TRACK_SELECT));
  h = (opt & 0x400u) ? u16(h | 0x4000u) : u16(h & 0xBFFFu);
  g::wr16(blk + in_block(OBJ_TRACK_SELECT), h);
  lay.run("next_bit");
  lay.skip("next_other_arm");
  g::wr32(blk + in_block(OBJ_STATE_FLAGS), g::rd32(blk + in_block(OBJ_STATE_FLAGS)) & ~0xC80u);
  lay.run("clear");
  lay.run("count_test");
  if (g::rds16(blk + in_block(OBJ_ACTION_REPEATS)) == 0) {
    g::wr16(blk + in_block(OBJ_ACTION_REPEATS), 0xFFFFu);
    lay.run("count_none");
  } else {
    lay.skip("count_none");
  }
  g::pc(lay.at("close"));
  g::r(g::V0, 0xFFFFFFFFu);
  fr.pop();
  lay.run("close");
  g::ret();
}
