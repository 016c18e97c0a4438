// The cabinet side of this copy (1 left/red, player 1; 2 right/blue,
// player 2), its link-id switch, and the one hook in the game program that
// gives the right cabinet player 2's route before the game's own player
// set-up.
#include "core/log.h"
#include "core/memory.h"
#include "ui/options.h"
#include "vr/front_end.h"

int qvdl_cabinet_side = 1;

namespace {

// The game's link and play block: the link-state word (0 no link, 1 or 2 a
// link mode) and the cabinet-side word (1 selects player 2's route).
constexpr u32 LINK_STATE = 0x2F3FD0;
constexpr u32 SIDE_WORD = 0x2F3FD4;

}  // namespace

void qvdl_cabinet_configure(const char* options_path) {
  qoptions o;
  qoptions_load(options_path, &o);
  qvdl_cabinet_side = o.player_side == 2 ? 2 : 1;
  vdl_log("[CABINET] boot side P%d (%s)\n", qvdl_cabinet_side, qvdl_cabinet_side == 2 ? "right/blue" : "left/red");
}

int vdl_link_id() { return qvdl_cabinet_side == 2 ? 1 : 0; }

void qvdl_cabinet_prepare_player() {
  if (qvdl_cabinet_side != 2) return;
  const u32 link = be32_load(vdl_ram + LINK_STATE);
  const u32 side = be32_load(vdl_ram + SIDE_WORD);
  if ((link != 1 && link != 2) || side > 1) return;
  vdl_ram[SIDE_WORD + 3] = 1;
  vdl_log("[CABINET] Orvel route selected before original player initialization\n");
}
