// The commands of the hinged parts: routines that other code reaches through
// code pointers to open, shut or (for one hinge) follow a part, each by
// setting its own field of the part command word and nothing else.
#include "guest/hinged_parts/hinged_parts.h"

using namespace hinged_parts;

namespace {

// Word := (word AND keep) OR set, in `own` instructions, the return included;
// v0 is left with the new word, or with the block's base where the routine
// had the base in v0 when it stored.
void command(u32 keep, u32 set, int own, bool word_in_v0) {
  const u32 w = (g::rd32(kPartCommandWord) & keep) | set;
  g::wr32(kPartCommandWord, w);
  g::r(g::V0, word_in_v0 ? w : kGameState);
  g::charge(own - 2);  // the return is charged by the call
  g::ret();
}

}  // namespace

GUEST_ROUTINE(8010D1B4, 8010D1D8) { command(0xFFF9FFFFu, 0x00040000u, 10, true); }  // follow
GUEST_ROUTINE(8010D1DC, 8010D1F8) { command(0xFFF9FFFFu, 0, 8, false); }            // shut
GUEST_ROUTINE(8010D1FC, 8010D220) { command(0xFFF9FFFFu, 0x00020000u, 10, true); }  // open
GUEST_ROUTINE(8010D2BC, 8010D2D4) { command(~0u, 0x00010000u, 7, false); }
GUEST_ROUTINE(8010D2D8, 8010D2F4) { command(0xFFFEFFFFu, 0, 8, false); }
GUEST_ROUTINE(8010D394, 8010D3A8) { command(~0u, 0x00008000u, 6, true); }
GUEST_ROUTINE(8010D3AC, 8010D3C8) { command(0xFFFF7FFFu, 0, 8, false); }
GUEST_ROUTINE(8010D4E4, 8010D4F8) { command(~0u, 0x00004000u, 6, true); }
GUEST_ROUTINE(8010D4FC, 8010D514) { command(0xFFFFBFFFu, 0, 7, false); }
GUEST_ROUTINE(8010D5B0, 8010D5C4) { command(~0u, 0x00002000u, 6, true); }
GUEST_ROUTINE(8010D5C8, 8010D5E0) { command(0xFFFFDFFFu, 0, 7, false); }
