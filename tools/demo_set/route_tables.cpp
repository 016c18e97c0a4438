// The route: the game-state selector's entry 0 (stage and part numbers,
// name, the four first route nodes), and the route nodes themselves. A
// route node is also the parameter block the player record applies: its id,
// the keys of the objects it creates, its track, set-up and end routines,
// value pairs, music, flags and the ways on. The route of this set is the
// set's own: two nodes that lead to each other.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kSelectorEntries = 0x8023FD84u;  // 21 entries of 28 bytes
constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kNodeSize = 96;

// Node (parameter block) fields.
enum : u32 {
  N_ID = 0, N_COMPANION_A = 12, N_COMPANION_B = 16, N_KEY = 20, N_TRACK = 24, N_SETUP_FN = 28,
  N_NEXT_TRACK = 32, N_END_FN = 36, N_40 = 40, N_PAIR_A = 44, N_48 = 48, N_PAIR_B = 52, N_56 = 56, N_60 = 60,
  N_CONDITION = 64, N_MUSIC = 68, N_FLAGS = 70, N_NEXT = 72, N_ALT = 76, N_BRANCH = 80, N_JUMP = 84,
  N_VALUE = 88,
};

void node(guest_image& img, u32 at, u16 id, u32 next, u32 grid, u32 stage_script) {
  for (u32 k = 0; k < kNodeSize; k += 4) img.w32(at + k, kNone);
  img.w16(at + N_ID, id);
  img.w16(at + 2, 0);
  img.w32(at + 4, 0);
  img.w32(at + 8, 0);
  img.w32(at + N_KEY, stage_script);  // the stage's objects
  img.w32(at + N_40, grid);  // the scenery: first tile grid
  img.w32(at + N_48, kNone);  // no second grid
  img.w16(at + N_MUSIC, 0xFFFF);  // keep the music
  img.w16(at + N_FLAGS, 0x00FF);  // no status switch, record +889 kept
  img.w32(at + N_NEXT, next);
}
}  // namespace

void put_route_tables(guest_image& img, u32 grid, u32 stage_script) {
  const u32 first = img.alloc(kNodeSize), second = img.alloc(kNodeSize);
  node(img, first, 0x0000, second, grid, stage_script);
  node(img, second, 0x0001, first, grid, stage_script);
  const u32 e = kSelectorEntries;
  img.w32(e + 0, 0);  // stage word - 1
  img.w32(e + 4, 0);  // part word - 1
  img.w32(e + 8, img.alloc_str("DEMO ROUTE"));
  for (u32 k = 0; k < 4; ++k) img.w32(e + 12 + 4 * k, first);
}

}  // namespace demo
