// The end-of-run line on how far the game got. It says only what the game's
// words hold: whether the game's main loop has run, its top-level mode (the
// mode numbers are the program's own; only the test mode's is known here),
// whether SELECT GAME MODE shows, whether a game is in play and linked, the
// credits, and each player record in play with its lives.
#include "core/game_progress.h"

#include <cstdarg>
#include <cstdio>

#include "core/log.h"
#include "core/memory.h"
#include "core/runtime.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace {

constexpr u32 kTestMode = 0x40;

const u8* ram_at(u32 guest) { return vdl_ram + (guest & (VDL_RAM_SIZE - 1)); }
u32 ram_word(u32 guest) { return be32_load(ram_at(guest)); }
s16 ram_s16(u32 guest) { return s16(be16_load(ram_at(guest))); }
u8 ram_byte(u32 guest) { return *ram_at(guest); }

// The link mode word of a game in play.
const char* link_words(u8 mode) {
  switch (mode) {
    case 1:
      return "not linked";
    case 2:
      return "linked play";
    default:
      return "link mode unknown";
  }
}

// Appends to the line; the line stops growing when the buffer is full.
struct line {
  char* out;
  size_t size;
  size_t len;
  __attribute__((format(printf, 2, 3))) void add(const char* format, ...) {
    if (len >= size) return;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out + len, size - len, format, args);
    va_end(args);
    if (n > 0) len = len + size_t(n) < size ? len + size_t(n) : size - 1;
  }
};

}  // namespace

void vdl_game_progress(u32 frame, char* out, size_t size) {
  if (!size) return;
  out[0] = 0;
  line l{out, size, 0};
  l.add("frame %u", frame);
  const u32 passes = ram_word(prog::kFrameCounter);
  if (passes == 0) {
    // Before its main loop the game's words hold nothing yet: the boot code
    // checks the board and the RAM and loads the program, which then sets
    // itself up.
    l.add(", the game's main loop has not run yet");
    return;
  }
  l.add(", %u passes of the game's main loop", passes);
  const s32 mode = s32(ram_word(prog::kTopMode));
  l.add(", top-level mode %d%s", mode, u32(mode) == kTestMode ? " (the test mode)" : "");
  if (ram_byte(prog::kSequenceModeLow) == 1 && ram_byte(prog::kModeChoiceShown) == 1) l.add(", SELECT GAME MODE shows");
  const u8 game = ram_byte(prog::kLinkModeLow);
  if (game == 0) {
    l.add(", no game in play");
  } else {
    l.add(", a game in play (%s), part %d, point %d", link_words(game), int(s32(ram_word(prog::kGamePart))),
          int(s32(ram_word(prog::kStagePoint))));
  }
  const s32 credits = s32(ram_word(prog::kCredits));
  l.add(", %d credit%s", credits, credits == 1 ? "" : "s");
  // The records a game start made players; the local index names this
  // cabinet's.
  const u32 local = ram_word(player_record::kLocalIndex);
  int players = 0;
  for (u32 i = 0; i < 2; ++i) {
    const u32 rec = player_record::kRecords + i * player_record::kRecordSize;
    if (!(ram_word(rec + player_record::PR_FLAGS) & player_record::kPlayerBit)) continue;
    const int lives = ram_s16(rec + player_record::PR_LIVES);
    l.add("%s %u (%s%d %s)", players ? " and" : "; players in play:", i + 1, i == local ? "this cabinet's, " : "",
          lives, lives == 1 ? "life" : "lives");
    ++players;
  }
  if (!players) l.add("; no player in play");
}

void vdl_game_progress_log() {
  char text[400];
  vdl_game_progress(kq_frame, text, sizeof text);
  vdl_log("[VDL] how far the game got: %s\n", text);
}
