// Lookup of objects by their 16-bit id: a direct-mapped cache of 256 entries
// (slot = low byte of the id) tried first, and on a miss a walk of the
// object pool's active list whose find is entered into the cache. The object
// set-up, release and game-state reset keep the cache current.
#include "guest/system_objects/system_objects.h"

using namespace system_objects;

namespace {

// The lookup of a0's low 16 bits; v0 = the pool index, or with `block_form`
// the object block's address; -1 when no live object carries the id. Each
// way out has its own return. The split between the steps is an estimate:
// the walk's set-up takes `rest`, the words the range holds beyond the
// others; a record's pass is its test (8) and the step to the next (6).
// The steps' places are laid out from these estimates, word after word: the
// id's test at the entry (4) and its early return (4), the cache's test (5)
// and the hit's return, the walk's set-up, its pass, the find and the end.
void lookup(bool block_form, u32 at, int rest) {
  const u32 id = g::r(g::A0) & 0xFFFFu;
  const auto result = [block_form](s32 index) { return block_form ? block_of(index) : u32(index); };
  const int answer = block_form ? 6 : 3;  // the result's words
  constexpr int kPass = 8 + 6;
  const int found_words = 4 + 6 + answer + 2, end_words = 3 + 2;
  const int walk_words = 4 + rest + kPass + found_words + end_words;
  const int miss_at = 13 + answer + 2, pass_at = miss_at + 4 + rest, found_at = pass_at + kPass;
  const auto word = [at](int w) { return at + 4 * u32(w); };
  g::charge(4);
  if (id == kNoId) {
    g::r(g::V0, u32(-1));
    g::charge(2);
    gx::skips(5 + answer + 2 + walk_words);  // the cache and the walk
    g::ret();
    return;
  }
  gx::skips(2 + 2);  // the early return
  const u32 entry = cache_entry(id);
  g::pc(word(8));
  g::charge(5);
  if (g::rd16(entry) == id) {
    // A hit is not checked against its record; an index outside the pool
    // names none, and the answer is the lookup's own -1 in either form.
    const s32 index = g::rds16(entry + 2);
    g::r(g::V0, object_pool::in_pool(index) ? result(index) : u32(-1));
    g::charge(answer);
    gx::skips(walk_words);  // the walk
    g::ret();
    return;
  }
  gx::skips(answer + 2);  // the hit's return

  // Miss: the first live record of the active list that carries the id.
  g::pc(word(miss_at));
  s32 index = object_pool::first_active();
  g::charge(4 + rest);
  if (index < 0) gx::skips(kPass);  // no record
  while (index >= 0) {
    const u32 rec = record(index);
    g::pc(word(pass_at));
    const u16 flags = g::rd16(rec + REC_FLAGS);
    g::charge(8);
    if ((flags & RECF_FINDABLE) && !(flags & RECF_RELEASE) && g::rd16(rec + REC_ID) == id) {
      gx::skips(6);  // the step to the next record
      gx::pass_end(false, 0, kPass);
      gx::skips(end_words);  // the walk's end without a find
      g::pc(word(found_at));
      g::charge(4);
      if ((g::rd32(rec + REC_BLOCK) & OBJF_REMOVE) == 0) {
        g::wr16(entry, u16(id));
        g::wr16(entry + 2, u16(index));
        g::charge(6);
      } else {
        gx::skips(6);  // the cache's entry
      }
      g::r(g::V0, result(index));
      g::charge(answer);
      g::ret();
      return;
    }
    g::pc(word(pass_at + 8));
    index = object_pool::next_index(rec);
    gx::pass_end(index >= 0, 6, kPass);
  }
  gx::skips(found_words);  // the find
  g::pc(word(found_at + found_words));
  g::r(g::V0, u32(-1));
  g::charge(3);
  g::ret();
}

}  // namespace

// Empties the cache: id 0xFFFF into every entry, the last first.
// The split between the steps is an estimate: the set-up 3 words, the pass 4
// (its last, that leaves, as well), the word after the loop 1, the return 2.
GUEST_ROUTINE(8010FCA0, 8010FCC4) {
  g::pc(0x8010FCA4u);
  g::charge(3);
  for (s32 i = 255; i >= 0; --i) {
    g::pc(0x8010FCB0u);
    g::wr16(kIdCache + 4u * u32(i), u16(kNoId));
    gx::pass_end(i > 0, 4, 4);
  }
  g::pc(0x8010FCBCu);
  g::charge(1);
  g::ret();
}

// Enters {a0, a1} (low halves) in the slot of a0.
GUEST_ROUTINE(8010FCC8, 8010FCE4) {
  g::pc(0x8010FCCCu);
  const u32 entry = cache_entry(g::r(g::A0));
  g::wr16(entry, u16(g::r(g::A0)));
  g::wr16(entry + 2, u16(g::r(g::A1)));
  gx::exit_stretch(0x8010FCC8u, 0x8010FCE4u);
  g::ret();
}

// Removes the id a0 from its slot when the slot holds it; v0 = -1.
// The split between the steps is an estimate, and so are their places laid
// out from it: the slot's test 7 words, the removal 2, the result and the
// return 4.
GUEST_ROUTINE(8010FCE8, 8010FD18) {
  const u32 id = g::r(g::A0) & 0xFFFFu;
  const u32 entry = cache_entry(id);
  g::charge(7);
  if (g::rd16(entry) == id) {
    g::wr16(entry, u16(kNoId));
    g::charge(2);
  }
  g::pc(0x8010FD0Cu);
  g::r(g::V0, u32(-1));
  g::charge(2);
  g::ret();
}

// Lookup of the id a0: v0 = its pool index, or -1.
GUEST_ROUTINE(8010FD1C, 8010FE80) { lookup(false, 0x8010FD1Cu, 34); }

// The same lookup: v0 = the object block's address, or -1.
GUEST_ROUTINE(8010FE84, 8011000C) { lookup(true, 0x8010FE84u, 37); }
