// The per-frame routine of a part with no track of its own: it follows its
// root's and parent's flags, clears its local pose, takes its parent's world
// position and matrix as they stand, and is drawn.
#include "guest/tracked_model_parts/tracked_model_parts.h"
#include "guest/object_pool/part_flags.h"

using namespace tracked_model_parts;

// a0 = the part record.
// Its steps stand at the addresses the description gives them, each its
// stretch's words: the layout follows from them and shares nothing.
constexpr gx::step kRigidSteps[] = {
    {.name = "frame", .fixed = gx::words(0x800DE260u, 0x800DE268u)},
    {.name = "links", .fixed = gx::words(0x800DE26Cu, 0x800DE2B8u)},
    {.name = "merge", .fixed = gx::words(0x800DE2BCu, 0x800DE2E8u)},
    {.name = "pose", .fixed = gx::words(0x800DE2ECu, 0x800DE2FCu)},
    {.name = "source", .fixed = gx::words(0x800DE300u, 0x800DE31Cu)},
    {.name = "copy", .fixed = gx::words(0x800DE320u, 0x800DE37Cu)},
    {.name = "draw", .fixed = gx::words(0x800DE380u, 0x800DE3B0u)},
    {.name = "exit", .fixed = gx::words(0x800DE3B4u, 0x800DE3C0u)},
};
constexpr gx::layout kRigid = gx::lay_out({.first = 0x800DE260u, .last = 0x800DE3C0u}, kRigidSteps);

GUEST_ROUTINE(800DE260, 800DE3C0) {
  constexpr gx::laid<kRigid> lay;
  gx::frame fr(24, 16);
  const u32 part = g::r(g::A0);
  lay.run("frame");
  g::pc(lay.at("links"));
  // A part that hangs on nothing is left alone, like a released one.
  u32 root = 0, parent = 0;
  const bool linked = object_pool::part_links(part, &root, &parent);
  lay.run("links");
  g::pc(lay.at("merge"));
  if (!linked) {
    lay.skip("merge", "draw");  // the flag merge and the rest up to the exit
  } else if (merge_flags(part, root, parent)) {
    lay.lead("merge", 2);      // the flag merge's words with merge_flags' 10
    lay.skip("pose", "draw");  // the pose, the copy and the draw
  } else {
    lay.lead("merge", 2);
    g::pc(lay.at("pose"));
    for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_OFFSET + 4 * i, 0);
    for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
    lay.run("pose");  // the local pose cleared
    g::pc(lay.at("source"));
    const u32 pm = parent_matrix(part, root, parent), pp = parent_position(part, root, parent);
    lay.run("source");
    g::pc(lay.at("copy"));
    copy3(part + PART_POS, pp);
    for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, g::rd16(pm + 2 * i));
    lay.lead("copy", 18);  // with copy3's 6 the copy's words
    g::pc(lay.at("draw"));
    // The draw: each builder's call is taken to leave the other's four words
    // out (an estimate: the step places only the two jals). The first
    // builder's jal stands 5 words into the step: the flag's test takes 2 of
    // them before its 3 argument moves, and its jump to the exit the 2 after
    // its pair; the second's test is 4 words.
    const bool alt = (g::rd16(root + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) != 0;
    g::charge(alt ? 2 : 4);
    gx::skips(4);
    if (!gx::call3(alt ? kModelPacketAlt : kModelPacket, alt ? 0x800DE394u : 0x800DE3ACu,
                   u32(g::rds16(part + PART_MODEL)), part + PART_POS, part + PART_MATRIX))
      return;
    if (alt) g::charge(2);  // the jump to the exit
  }
  g::pc(lay.at("exit"));
  fr.pop();
  lay.lead("exit", 2);  // the exit but its return's pair
  g::ret();
}
