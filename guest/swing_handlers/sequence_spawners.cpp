// Model-sequence spawners: each sets its mark bit in the module state word
// (taking one sub-model out of the attached object's drawing) and starts a
// record that plays a fixed model sequence at the caller's point.
#include "guest/swing_handlers/swing_handlers.h"

using namespace swing_handlers;

namespace {

// The split between the steps is an estimate (only the ranges are given):
// the frame's words 4, the mark 12, the index's test 3, the record's fields
// 31, the matrix's four argument moves, v0 and the frame's other words 2 with
// the return; the two calls' sites follow from them. Each spawner has its own
// layout of the same steps.
constexpr gx::step kSpawnSteps[] = {
    {.name = "frame", .fixed = 4},  // sp, ra and the point's move
    {.name = "mark", .words = 12},       {.name = "alloc_call", .fixed = 2}, {.name = "index_test", .words = 3},
    {.name = "fields", .words = 31},     {.name = "matrix", .words = 4},  // the call's four argument moves
    {.name = "matrix_call", .fixed = 2}, {.name = "close", .words = 2},      {.name = "return", .fixed = 2},
};
constexpr gx::layout kSpawn1 = gx::lay_out({.first = 0x800D41ACu, .last = 0x800D42A0u}, kSpawnSteps);
constexpr gx::layout kSpawn2 = gx::lay_out({.first = 0x800D42A4u, .last = 0x800D4398u}, kSpawnSteps);
constexpr gx::layout kSpawn4 = gx::lay_out({.first = 0x800D439Cu, .last = 0x800D4490u}, kSpawnSteps);
constexpr gx::layout kSpawn8 = gx::lay_out({.first = 0x800D4494u, .last = 0x800D4588u}, kSpawnSteps);

template <const gx::layout& L>
void spawn_sequence(u32 mark) {
  constexpr gx::laid<L> lay;
  gx::frame fr(32, 24);
  lay.run("frame");
  const u32 point = g::r(g::A0);
  const u32 w = g::rd32(kGameState);
  const u32 f = ((w >> 20) & 0xFu) | mark;
  g::wr32(kGameState, (w & 0xFF0FFFFFu) | (f << 20));
  lay.run("mark");
  if (!g::call(object_pool::kAlloc, lay.at("alloc_call"))) return;  // one free pool record
  const s32 index = s32(g::r(g::V0));
  lay.run("index_test");
  if (object_pool::in_pool(index)) {  // else a full pool (or an answer outside it)
    const u32 rec = object_pool::record(index);
    g::wr16(rec + object_pool::REC_INDEX, u16(index));
    g::wr16(rec + object_pool::REC_FLAGS, object_pool::RECF_DEFERRED);
    g::wr16(rec + object_pool::REC_KIND, object_pool::KIND_TYPED);
    for (u32 o = 14; o <= 20; o += 2) g::wr16(rec + o, 0);
    g::wr32(rec + object_pool::REC_HANDLER, kSequenceDraw);
    g::wr16(rec + SEQ_FRAME, 0);
    g::wr32(rec + SEQ_TABLE, kSequenceList);
    for (u32 i = 0; i < 3; ++i) g::wr32(rec + SEQ_POS + 4 * i, g::rd32(point + 4 * i));
    lay.run("fields");
    lay.lead("matrix");
    if (!gx::call4(prog::kAngleMatrix, lay.at("matrix_call"), 0, 0, 0xFFFFC000u, rec + SEQ_MATRIX)) return;
  } else {
    lay.skip("fields", "matrix_call");  // the record's fields and the matrix's call
  }
  g::r(g::V0, 1);
  lay.run("close");
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800D41AC, 800D42A0) { spawn_sequence<kSpawn1>(1); }
GUEST_ROUTINE(800D42A4, 800D4398) { spawn_sequence<kSpawn2>(2); }
GUEST_ROUTINE(800D439C, 800D4490) { spawn_sequence<kSpawn4>(4); }
GUEST_ROUTINE(800D4494, 800D4588) { spawn_sequence<kSpawn8>(8); }
