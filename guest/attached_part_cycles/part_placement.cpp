// The per-frame placement of an attached part: its flags follow the owner
// and the parent, its local offset and rotation are carried through the
// parent's frame, its model is drawn with the packet form the owner asks
// for, and a pending request runs the part routine once.
#include "guest/attached_part_cycles/attached_part_cycles.h"
#include "guest/object_pool/part_flags.h"
#include "guest/object_pool/part_routine.h"

using namespace attached_part_cycles;

// Only the range and the part routine's return (0x800F5C14) are given; the
// steps' words are an estimate: the frame 6, the part's two indices 20, the
// records' addresses 14, the flag merge 11, the reference frame 4 and the
// owner's extra word 1, the scale 1, the three coordinates 28, 28 and 26,
// the orientation's moves and call 5, the model's test 3, the first
// builder's test 3 and its call 5, the second's test 3 and its call 7 (five
// moves), the third's call 5, the request's test 4 and its clear and the
// routine word's 6, the routine's call pair (its return given), the exit's
// six reloads and the return pair.
constexpr gx::step kPlaceSteps[] = {
    {.name = "frame", .fixed = 6},         {.name = "indices", .words = 20},     {.name = "links", .words = 14},
    {.name = "merge", .words = 11},        {.name = "frame_pick", .words = 4},   {.name = "owner_frame", .words = 1},
    {.name = "scale", .words = 1},         {.name = "column_x", .words = 28},    {.name = "column_y", .words = 28},
    {.name = "column_z", .words = 26},     {.name = "orientation", .words = 5},  {.name = "model_test", .words = 3},
    {.name = "alt_test", .words = 3},      {.name = "alt", .words = 5},          {.name = "third_test", .words = 3},
    {.name = "third", .words = 7},         {.name = "plain", .words = 5},        {.name = "request_test", .words = 4},
    {.name = "request_taken", .words = 6}, {.name = "request_call", .fixed = 2}, {.name = "exit", .fixed = 6},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kPlace = gx::lay_out({.first = 0x800F593Cu, .last = 0x800F5C30u}, kPlaceSteps);
constexpr gx::laid<kPlace> place;
static_assert(place.end("request_call") == 0x800F5C14u);  // the part routine's return

GUEST_ROUTINE(800F593C, 800F5C30) {
  gx::frame fr(48, 40);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  fr.keep(g::S2, 32);
  fr.keep(g::S3, 36);
  place.run("frame");
  const auto leave = [&] {
    g::pc(place.at("exit"));
    fr.restore(g::S0, 24);
    fr.restore(g::S1, 28);
    fr.restore(g::S2, 32);
    fr.restore(g::S3, 36);
    fr.pop();
    place.run("exit");
    g::ret();
  };
  const u32 part = g::r(g::A0);
  u32 owner, parent;
  place.run("indices");
  if (!object_pool::part_links(part, &owner, &parent)) {  // hangs on nothing: left alone
    place.skip("links", "request_call");                  // everything up to the exit
    return leave();
  }
  place.run("links");

  // Own bits kept first, so a part that is its own owner or parent adds
  // only those.
  const u32 f = object_pool::merge_part_flags(
      part, owner, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  place.run("merge");
  if (f & RECF_RELEASE) {
    g::r(g::V0, f & RECF_RELEASE);
    place.skip("frame_pick", "request_call");  // the placement, the draw, the request
    leave();
    return;
  }

  const bool on_owner = parent == owner;
  const u32 pos = on_owner ? owner + OBJ_WORLD_POS : parent + PART_POS;
  const u32 m = on_owner ? owner + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
  place.run("frame_pick");
  place.run_if(on_owner, "owner_frame");

  // World position = local offset (a row vector) x M + P, column by column.
  const fs k = g::rdf(kPlaceScale);
  place.run("scale");
  constexpr decltype(place)::id kColumns[] = {"column_x", "column_y", "column_z"};
  for (u32 j = 0; j < 3; ++j) {
    const fs m0 = fs::cvt(g::rds16(m + 2 * j));
    const fs q0 = m0 * k;
    const fs m1 = fs::cvt(g::rds16(m + 6 + 2 * j));
    const fs q1 = m1 * k;
    const fs m2 = fs::cvt(g::rds16(m + 12 + 2 * j));
    const fs q2 = m2 * k;
    const fs x = fs::cvt(s32(g::rd32(part + PART_OFFSET)));
    fs s = x * q0;
    const fs y = fs::cvt(s32(g::rd32(part + PART_OFFSET + 4)));
    const fs ty = y * q1;
    s = s + ty;
    const fs z = fs::cvt(s32(g::rd32(part + PART_OFFSET + 8)));
    const fs tz = z * q2;
    s = s + tz;
    const fs p = fs::cvt(s32(g::rd32(pos + 4 * j)));
    s = s + p;
    g::wr32(part + PART_POS + 4 * j, u32(fs::trunc(s)));
    place.run(kColumns[j]);
  }

  place.lead("orientation");
  if (!gx::call3(kMatrixProduct, place.site("orientation", 3), m, part + PART_LOCAL_MATRIX, part + PART_MATRIX)) return;

  const s32 model = g::rds16(part + PART_MODEL);
  place.run("model_test");
  if (model >= kFirstDrawn) {
    place.run("alt_test");
    if (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) {
      place.lead("alt");
      if (!gx::call3(kModelPacketAlt, place.site("alt", 3), u32(model), part + PART_POS, part + PART_MATRIX)) return;
      place.skip("third_test", "plain");  // the other two builders
    } else {
      place.skip("alt");  // the first builder
      place.run("third_test");
      if (g::rd16(owner + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
        place.lead("third");
        if (!gx::call5(kModelPacketThird, place.site("third", 5), u32(model), part + PART_POS, part + PART_MATRIX,
                       kPrefixA3, kPrefixWord))
          return;
        place.skip("plain");  // the third builder
      } else {
        place.skip("third");  // the second builder
        place.lead("plain");
        if (!gx::call3(kModelPacket, place.site("plain", 3), u32(model), part + PART_POS, part + PART_MATRIX)) return;
      }
    }
  } else {
    place.skip("alt_test", "plain");  // no draw
  }

  if (object_pool::part_routine(part, {.read_pc = place.at("request_test"),
                                       .test_charge = place.with("request_test"),
                                       .idle_charge = 0,
                                       .taken_charge = place.with("request_taken"),
                                       .call_charge = 0,
                                       .call_pc = place.at("request_call"),
                                       .address_mask = ~0u,
                                       .v0_copies = true}) == object_pool::ROUTINE_UNWIND)
    return;
  leave();
}
