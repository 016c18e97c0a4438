// The end-of-run line on how far the game got, for the game's words as they
// stand in guest RAM: before the game's main loop, in the attract screens,
// the test mode, SELECT GAME MODE, a game alone and a linked one; and a line
// that does not fit its buffer is cut, never written past it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/game_progress.h"
#include "core/memory.h"

namespace {

// Words of the game, in guest addresses.
constexpr u32 kPasses = 0x802CED10u, kTopMode = 0x802CED8Cu, kCredits = 0x802CEE40u, kLocal = 0x802CEE28u;
constexpr u32 kLinkMode = 0x802F3FD0u, kPart = 0x802F3FDCu, kPoint = 0x802F3FE0u;
// The line says SELECT GAME MODE shows when both words are 1; the case that sets the byte at
// kChoiceShown alone, in the same top-level mode 15, expects no mention of it.
constexpr u32 kChoiceScreen = 0x802CE928u, kChoiceShown = 0x802F3930u;
// Offsets from the start of a player's record, the records lying end to end: player 2's flags are
// at 0x802F4060 + 1140 + 880 = 0x802F4844.
constexpr u32 kRecords = 0x802F4060u, kRecordSize = 1140, kFlags = 880, kLives = 928, kPlayerBit = 0x8000u;

struct poke {
  u32 addr;
  u32 value;
  int bytes;  // 4, 2 or 1
};

// Stores the value high byte first, as the guest's memory holds it: 390 in 4 bytes becomes 00 00
// 01 86. The mask turns a guest address into an offset in vdl_ram, which needs VDL_RAM_SIZE to be
// a power of two.
void put(const poke& p) {
  u8* at = vdl_ram + (p.addr & (VDL_RAM_SIZE - 1));
  for (int i = 0; i < p.bytes; ++i) at[i] = u8(p.value >> (8 * (p.bytes - 1 - i)));
}

struct progress_case {
  const char* what;
  std::vector<poke> ram;
  const char* line;
};

}  // namespace

TEST(GameProgress, SaysWhereTheGameStandsFromItsOwnWords) {
  const poke player1 = {kRecords + kFlags, kPlayerBit, 4};
  // The extra top bit makes this flags word differ from player 1's: a player counts as in play by
  // the one bit, whatever else the word holds.
  const poke player2 = {kRecords + kRecordSize + kFlags, kPlayerBit | 0x80000000u, 4};
  const progress_case cases[] = {
      {"power-on", {{kTopMode, 3, 4}, {kCredits, 2, 4}}, "frame 77, the game's main loop has not run yet"},
      {"attract",
       {{kPasses, 390, 4}, {kTopMode, 11, 4}},
       "frame 77, 390 passes of the game's main loop, top-level mode 11, no game in play, 0 credits; no player in "
       "play"},
      {"test mode",
       {{kPasses, 5, 4}, {kTopMode, 0x40, 4}, {kCredits, 1, 4}},
       "frame 77, 5 passes of the game's main loop, top-level mode 64 (the test mode), no game in play, 1 credit; no "
       "player in play"},
      {"mode choice",
       {{kPasses, 448, 4}, {kTopMode, 15, 4}, {kChoiceScreen, 1, 4}, {kChoiceShown, 1, 1}, {kCredits, 2, 4}},
       "frame 77, 448 passes of the game's main loop, top-level mode 15, SELECT GAME MODE shows, no game in play, 2 "
       "credits; no player in play"},
      {"the choice's words of another screen",
       {{kPasses, 448, 4}, {kTopMode, 15, 4}, {kChoiceShown, 1, 1}},
       "frame 77, 448 passes of the game's main loop, top-level mode 15, no game in play, 0 credits; no player in "
       "play"},
      {"a game alone",
       {{kPasses, 557, 4},
        {kTopMode, 6, 4},
        {kLinkMode, 1, 4},
        {kPart, 2, 4},
        {kPoint, 1, 4},
        player1,
        {kRecords + kLives, 3, 2},
        player2,
        {kRecords + kRecordSize + kLives, 1, 2}},
       "frame 77, 557 passes of the game's main loop, top-level mode 6, a game in play (not linked), part 2, point 1, "
       "0 credits; players in play: 1 (this cabinet's, 3 lives) and 2 (1 life)"},
      {"a linked game from the second cabinet",
       {{kPasses, 900, 4},
        {kTopMode, 6, 4},
        {kLinkMode, 2, 4},
        {kPart, 1, 4},
        {kLocal, 1, 4},
        player1,
        {kRecords + kLives, 2, 2},
        player2,
        {kRecords + kRecordSize + kLives, 0, 2}},
       "frame 77, 900 passes of the game's main loop, top-level mode 6, a game in play (linked play), part 1, point "
       "0, 0 credits; players in play: 1 (2 lives) and 2 (this cabinet's, 0 lives)"},
  };
  for (const progress_case& c : cases) {
    // A case lists only the words it needs, so the rest must read zero and not keep the last
    // case's values; the expected "0 credits" and "point 0" often rest on this.
    std::memset(vdl_ram, 0, VDL_RAM_SIZE);
    for (const poke& p : c.ram) put(p);
    char line[400];
    vdl_game_progress(77, line, sizeof line);
    EXPECT_STREQ(line, c.line) << c.what;
  }
}

TEST(GameProgress, ALineLongerThanItsBufferIsCutThere) {
  std::memset(vdl_ram, 0, VDL_RAM_SIZE);
  put({kPasses, 390, 4});
  char whole[400];
  vdl_game_progress(77, whole, sizeof whole);
  // Size 1 has room for the terminator alone, so the text is empty; size 9 leaves exactly "frame
  // 77"; size 40 cuts further into the line.
  for (size_t size : {size_t(1), size_t(9), size_t(40)}) {
    // Eight marker bytes follow the size the function is told of, so that a write past it shows as
    // a changed '#'.
    std::vector<char> buffer(size + 8, '#');
    vdl_game_progress(77, buffer.data(), size);
    EXPECT_EQ(std::string(buffer.data()), std::string(whole, size - 1)) << size;
    // The length is given because the markers have no terminator after them.
    EXPECT_EQ(std::string(buffer.data() + size, 8), std::string(8, '#')) << size;
  }
}
