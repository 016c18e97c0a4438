// The spawner of bouncing pieces: a pool record of kind 4 that shows one
// model thrown off an object, launched from the object's position with a
// speed, spin and heading of its own, free or attached to an anchor record
// whose position it then follows while it falls.
#include "guest/bouncing_pieces/bouncing_pieces.h"

using namespace bouncing_pieces;

// a0 = source record, a1 = owner record, a2 = seed record; v0 = the new
// piece record, or 0 when the pool has no free record.
// Its steps (estimates: only the range is given): the frame with s0-s3 and
// the singles f20, f22, f24 14, the allocation's jal pair, the index's test
// 3, the result 0 2, the record's steps, the result 2, the saved registers'
// reloads and the frame's close 10, the return pair.
constexpr gx::step kSpawnerSteps[] = {{.name = "entry", .words = 14},         {.name = "alloc", .fixed = 2},
                                      {.name = "index", .words = 3},          {.name = "none", .words = 2},
                                      {.name = "piece", .part = kPieceSteps}, {.name = "result", .words = 2},
                                      {.name = "close", .words = 10},         {.name = "return", .fixed = 2}};
constexpr gx::layout kSpawner = gx::lay_out({.first = 0x80046C64u, .last = 0x80046FC0u}, kSpawnerSteps);
GUEST_ROUTINE(80046C64, 80046FC0) {
  constexpr gx::laid<kSpawner> lay;
  const u32 src = g::r(g::A0), owner = g::r(g::A1), seed = g::r(g::A2);
  gx::frame fr(56, 0x24);
  // s0-s3 below ra, the singles f20, f22, f24 above it.
  for (int i = 0; i < 4; ++i) fr.keep(g::S0 + i, 0x14 + 4 * u32(i));
  for (int i = 0; i < 3; ++i) g::wrf(fr.sp() + 0x28 + 4 * u32(i), g::f(20 + 2 * i));
  lay.run("entry");
  if (!g::call(kAlloc, lay.at("alloc"))) return;
  g::pc(lay.end("alloc"));
  const s32 index = g::rs(g::V0);
  lay.run("index");
  if (!object_pool::in_pool(index)) {  // no record: the pool is full (or the answer lies outside it)
    lay.skip("fields", "result");      // the record and its result
    g::r(g::V0, 0);
    lay.run("none");
  } else {
    lay.skip("none");
    if (!fill_piece(lay, index, src, owner, seed, kHeadingFactor, kHeadingDivisor)) return;
    g::pc(lay.at("result"));
    g::r(g::V0, pool_record(index));
    lay.run("result");
  }
  g::pc(lay.at("close"));
  for (int i = 0; i < 4; ++i) fr.restore(g::S0 + i, 0x14 + 4 * u32(i));
  for (int i = 0; i < 3; ++i) g::f(20 + 2 * i, g::rdf(fr.sp() + 0x28 + 4 * u32(i)));
  lay.run("close");
  fr.pop();
  g::ret();
}
