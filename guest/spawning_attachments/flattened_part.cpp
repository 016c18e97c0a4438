// A part's model drawn flattened onto a horizontal plane: the parent's
// horizontal placement and orientation with every vertical component taken
// out of the matrix, at the owner's height. No track is evaluated.
#include "guest/spawning_attachments/spawning_attachments.h"
#include "guest/object_pool/part_flags.h"

using namespace spawning_attachments;

// a0 = the part record.
// The steps' words are estimates (only the range is given): the frame 3 (sp,
// ra, the part's move), the two indices' tests 10, the flag merge 14, the
// release test 4, the frame state's test 4 and the handler's 4, the rest pose
// 30 (reset_part charges it), the model's test 3, the draw bits' 4, the
// source 6, the matrix's columns 15, the turn's test 3 and the turn 6, the
// position 9, the other height 2, the draw's three argument moves and its
// pair, the close 2 and the return's pair: the whole range, so each early
// exit charges only the steps before it and leaves out the rest up to the
// shared return.
constexpr gx::step kFlatSteps[] = {
    {.name = "frame", .fixed = 3},  // sp, ra, the part's move
    {.name = "links", .words = 10},       {.name = "merge", .words = 14},
    {.name = "release_test", .words = 4}, {.name = "state_test", .words = 4},
    {.name = "handler_test", .words = 4}, {.name = "reset", .fixed = 30},  // the rest pose, charged by reset_part
    {.name = "model_test", .words = 3},   {.name = "draw_test", .words = 4},
    {.name = "source", .words = 6},       {.name = "columns", .words = 15},
    {.name = "turn_test", .words = 3},    {.name = "turn", .words = 6},
    {.name = "position", .words = 9},     {.name = "alt_height", .words = 2},
    {.name = "draw", .words = 3},         {.name = "draw_call", .fixed = 2},
    {.name = "close", .words = 2},        {.name = "return", .fixed = 2},
};
constexpr gx::layout kFlat = gx::lay_out({.first = 0x80068310u, .last = 0x80068504u}, kFlatSteps);

GUEST_ROUTINE(80068310, 80068504) {
  constexpr gx::laid<kFlat> lay;
  gx::frame fr(48, 40);
  const u32 part = g::r(g::A0);
  lay.run("frame");

  g::pc(lay.at("links"));
  // A part that hangs on nothing is left alone, as a released part is.
  u32 owner = 0, parent = 0;
  if (!object_pool::part_links(part, &owner, &parent)) {
    lay.run("links");
    lay.skip("merge", "close");
    fr.pop();
    g::ret();
    return;
  }
  lay.run("links");
  const u16 flags = object_pool::merge_part_flags(
      part, owner, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  lay.run("merge");
  lay.run("release_test");
  if (flags & RECF_RELEASE) {
    lay.skip("state_test", "close");
    fr.pop();
    g::ret();
    return;
  }

  g::pc(lay.at("state_test"));
  lay.run("state_test");
  if (g::rds16(owner + OBJ_FRAME_STATE) == 0) {
    lay.run("handler_test");
    if (g::rd32(owner + REC_HANDLER) != kAttachedPose) {
      reset_part(part);
      lay.skip("model_test", "close");
      fr.pop();
      g::ret();
      return;
    }
    lay.skip("reset");
  } else {
    lay.skip("handler_test", "reset");
  }
  g::pc(lay.at("model_test"));
  lay.run("model_test");
  if (g::rds16(part + PART_MODEL) < 128) {
    lay.skip("draw_test", "close");
    fr.pop();
    g::ret();
    return;
  }
  lay.run("draw_test");
  if (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_NO_PART_DRAW) {
    lay.skip("source", "close");
    fr.pop();
    g::ret();
    return;
  }

  g::pc(lay.at("source"));
  const bool from_owner = parent == owner;
  const u32 pos = from_owner ? owner + OBJ_WORLD_POS : parent + PART_POS;
  const u32 m = from_owner ? owner + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
  lay.run("source");
  // The middle column (the height each axis gives) taken out.
  const u32 d = part + PART_MATRIX;
  g::wr16(d, g::rd16(m));
  g::wr16(d + 2, 0);
  g::wr16(d + 4, g::rd16(m + 4));
  g::wr16(d + 6, g::rd16(m + 6));
  g::wr16(d + 8, 0);
  g::wr16(d + 10, g::rd16(m + 10));
  g::wr16(d + 12, g::rd16(m + 12));
  g::wr16(d + 14, 0);
  g::wr16(d + 16, g::rd16(m + 16));
  lay.run("columns");
  lay.run("turn_test");
  const bool over = g::rds16(m + 8) < 0;
  if (over) {
    g::wr16(d, u16(0u - g::rd16(m)));
    g::wr16(d + 4, u16(0u - g::rd16(m + 4)));
  }
  lay.run_if(over, "turn");
  g::pc(lay.at("position"));
  g::wr32(part + PART_POS, g::rd32(pos));
  g::wr32(part + PART_POS + 4, g::rd32(owner + OBJ_WORLD_POS + 4));
  g::wr32(part + PART_POS + 8, g::rd32(pos + 8));
  lay.run("position");
  const bool alt = (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) != 0;
  if (alt) g::wr32(part + PART_POS + 4, g::rd32(owner + OBJ_ALT_HEIGHT));
  lay.run_if(alt, "alt_height");
  lay.lead("draw");
  if (!gx::call3(kModelPacket, lay.at("draw_call"), u32(g::rds16(part + PART_MODEL)), part + PART_POS,
                 part + PART_MATRIX))
    return;
  g::pc(lay.at("close"));
  lay.run("close");
  fr.pop();
  g::ret();
}
