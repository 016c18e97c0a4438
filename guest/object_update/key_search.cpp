// Finds a live object by its key word: a walk of the active object list.
#include "guest/object_update/object_update.h"

using namespace object_update;

// 72 words: the split between the steps is an estimate (only the count is
// given): the list's head and its test 4, a pass of 12 (the flags' test 6,
// the key's test 3, the next index 3), each answer 2 before the return they
// share. The 50 words the steps leave of the count are shared out over them
// by their words (the return takes none), the pass's among them, so that an
// empty list charges only the steps it runs and each pass those of its own.
constexpr gx::step kSearchSteps[] = {
    {.name = "head", .words = 4},   {.name = "flags", .words = 6}, {.name = "key", .words = 3},
    {.name = "next", .words = 3},   {.name = "found", .words = 2}, {.name = "none", .words = 2},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kSearch = gx::lay_out({.first = 0x800B7398u, .last = 0x800B74B4u}, kSearchSteps);

GUEST_ROUTINE(800B7398, 800B74B4) {
  constexpr gx::laid<kSearch> lay;
  constexpr int kPass = lay.steps("flags", "next");
  const u32 key = g::r(g::A0);
  g::pc(lay.at("head"));
  s32 i = object_pool::first_active();
  lay.run("head");
  if (i < 0) lay.skip("flags", "next");  // the walk's pass, not entered
  while (i >= 0) {
    const u32 rec = object_pool::record(i);
    const u16 f = g::rd16(rec + 8);
    lay.run("flags");
    if ((f & 1u) && !(f & 0x8000u)) {
      lay.run("key");
      if (g::rd32(rec + 32) == key) {
        lay.skip("next");  // the pass's next index
        lay.skip("none");  // the answer -1
        g::r(g::V0, u32(i));
        lay.run("found");
        g::ret();
        return;
      }
    } else {
      lay.skip("key");  // the key's test
    }
    i = object_pool::next_index(rec);
    gx::pass_end(i >= 0, lay.with("next"), kPass);
  }
  lay.skip("found");  // the found index's answer
  g::r(g::V0, 0xFFFFFFFFu);
  lay.run("none");
  g::ret();
}
