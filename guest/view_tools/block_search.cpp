// The search for the view tools' data blocks in the data ROM: each block is
// known by a tag string at its start and may lie at two or three fixed
// places, tried in order; the first place whose bytes begin with the tag is
// recorded, and a flag word tells the outcome.
#include "guest/view_tools/view_tools.h"

using namespace view_tools;

namespace {

struct search {
  u32 first;  // the routine's first instruction
  u32 tag;
  u32 places[3];
  int n_places;
  u32 result, flag;
};

constexpr search kGroups{0x8002ACA0u, kGroupTag, {0xA8780000u, 0xAA780000u, 0}, 2, kGroupBlock, kGroupResult};
constexpr search kSpawns{0x8002B5B8u, kSpawnTag,   {0xA8100000u, 0xA8700000u, 0xAA700000u},
                         3,           kSpawnBlock, kSearchResult};
constexpr search kTracks{0x8002E688u, kTrackTag,   {0xA8140000u, 0xA8740000u, 0xAA740000u},
                         3,           kTrackBlock, kSearchResult};

// v0 = 0 and the place in the result word when one matched, else v0 = 1.
// The split of the words is an estimate (24 a place and 5 more, as the
// members' ranges give): a place's set-up 6 (the flag's clear, the two
// pointers, the first tag byte's read), the first byte's test 2, a compare
// pass 7 (the ROM byte's read, the compare and its delay slot, the steps,
// the next tag byte's read, the branch back and its delay slot), the
// mismatch's store 3 and its jump back 2, the flag's read and test with
// v0 = 1 in its delay slot 4; the failure's return 2, the success's result
// store 1 with its own return 2.
constexpr int kPass = 7, kMismatch = 3 + 2, kPlace = 6 + 2 + kPass + kMismatch + 4;
void run_search(const search& s) {
  for (int k = 0; k < s.n_places; ++k) {
    const u32 place = s.places[k];
    g::wr32(s.flag, 0);
    u32 rom = place, str = s.tag;
    u8 c = g::rd8(str);
    g::charge(6 + 2);
    if (c == 0) gx::skips(kPass + kMismatch);  // the compare and the mismatch
    while (c != 0) {
      g::charge(3);
      if (g::rd8(rom) != c) {
        gx::skips(kPass - 3);  // the rest of the pass
        gx::pass_end(false, 0, kPass);
        g::wr32(s.flag, 1);
        g::charge(kMismatch);
        break;
      }
      ++rom;
      ++str;
      c = g::rd8(str);
      gx::pass_end(c != 0, kPass - 3, kPass);
      if (c == 0) gx::skips(kMismatch);  // the mismatch
    }
    g::charge(4);
    if (g::rd32(s.flag) == 0) {
      gx::skips(kPlace * (s.n_places - 1 - k) + 2);  // the later places and the failure's return
      g::wr32(s.result, place);
      g::r(g::V0, 0);
      g::charge(1);
      g::ret();
      return;
    }
  }
  gx::skips(1 + 2);  // the success's store and return
  g::r(g::V0, 1);
  g::ret();
}

}  // namespace

// The model-group block.
GUEST_ROUTINE(8002ACA0, 8002AD70) { run_search(kGroups); }

// The spawn-list block.
GUEST_ROUTINE(8002B5B8, 8002B6E8) { run_search(kSpawns); }

// The track-bank block.
GUEST_ROUTINE(8002E688, 8002E7B8) { run_search(kTracks); }
