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
void run_search(const search& s) {
  for (int k = 0; k < s.n_places; ++k) {
    const u32 place = s.places[k];
    g::pc(s.first + 0x10u + 0x30u * u32(k));
    g::wr32(s.flag, 0);
    u32 rom = place, str = s.tag;
    u8 c = g::rd8(str);
    g::charge(6);
    while (c != 0) {
      if (g::rd8(rom) != c) {
        g::wr32(s.flag, 1);
        g::charge(5);
        break;
      }
      ++rom;
      ++str;
      c = g::rd8(str);
      g::loop(7);
    }
    g::charge(4);
    if (g::rd32(s.flag) == 0) {
      g::wr32(s.result, place);
      g::r(g::V0, 0);
      g::charge(3);
      g::ret();
      return;
    }
  }
  g::r(g::V0, 1);
  g::charge(1);
  g::ret();
}

}  // namespace

// The model-group block.
GUEST_ROUTINE(8002ACA0, 8002AD70) { run_search(kGroups); }

// The spawn-list block.
GUEST_ROUTINE(8002B5B8, 8002B6E8) { run_search(kSpawns); }

// The track-bank block.
GUEST_ROUTINE(8002E688, 8002E7B8) { run_search(kTracks); }
