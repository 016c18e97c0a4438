// The two-level id table by which the object-creation messages name a
// set-up entry: 128 block pointers (by bits 8-14 of the id), each block a
// header word and 256 entry words (by bits 0-7), an entry word the address
// of the entry whose first halfword is that id. A cabinet that creates an
// object from an entry sends the entry's id; the other cabinet takes the
// entry back from this table and creates the same object. Which entries
// the table holds is the set's own (it comes with a ROM set): the stage
// script and every entry that its list creations name.
#include <cstdio>
#include <cstdlib>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kIdTable = 0x802402D0u;
constexpr u32 kBlocks = 128, kBlockEntries = 256;

// The entry word of `key`'s id, in a block made when the id is the first of
// its block. Two entries with one id would leave one of them unreachable.
void put_entry(guest_image& img, u32 key) {
  const u32 id = img.r32(key) >> 16;
  const u32 pointer = kIdTable + 4 * ((id >> 8) & (kBlocks - 1));
  u32 block = img.r32(pointer);
  if (block == 0) {
    block = img.alloc(4 * (1 + kBlockEntries));
    img.w32(block, id & 0x7F00u);  // header: the block's first id (not read)
    img.w32(pointer, block);
  }
  const u32 at = block + 4 + 4 * (id & 0xFFu);
  const u32 held = img.r32(at);
  if (held != 0 && held != key) {
    std::fprintf(stderr, "id %04X names two entries, %08X and %08X\n", id, held, key);
    std::abort();
  }
  img.w32(at, key);
}

}  // namespace

void put_id_entry(guest_image& img, u32 key) { put_entry(img, key); }

// The stage script is list creations (the code word, then the list), and
// one-word pauses between them, up to the word at which it waits.
void put_id_tables(guest_image& img, u32 stage_script) {
  put_entry(img, stage_script);
  const u32 create = command_code(img, kCreateList);
  for (u32 at = stage_script; img.r32(at) != wait_here(); at += 4) {
    if ((img.r32(at) & 0xFFu) != create) continue;
    at += 4;
    for (u32 list = img.r32(at); img.r32(list) != kScriptEnd; list += 4) put_entry(img, img.r32(list));
  }
}

}  // namespace demo
