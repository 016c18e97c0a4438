// Stand-in for the VR front end until it is built: the cabinet side from the
// options file, the one guest call into the front end, the scene hand-off and
// the gun model selection.
#include "core/guest.h"
#include "core/log.h"
#include "ui/options.h"
#include "vr/front_end.h"

int qvdl_cabinet_side = 1;

// Loads the options file into a local record and takes the player side.
void qvdl_cabinet_configure(const char* options_path) {
  qoptions o;
  qoptions_load(options_path, &o);
  const int side = o.player_side == 2 ? 2 : 1;
  qvdl_cabinet_side = side;
  vdl_log("[CABINET] boot side P%d (%s)\n", side, side == 2 ? "right/blue" : "left/red");
}

void pz31_out_poll(u32) {}

static const built_frame* current;
void qvr_scene_prepare(const built_frame* frame) { current = frame; }
const built_frame* qvr_current_frame() { return current; }

static int gun_slot;
void qgun_select(int slot) {
  if (slot == 0 || slot == 1) gun_slot = slot;
}
int qgun_selected() { return gun_slot; }

void qvdl_cabinet_prepare_player() {
  if (qvdl_cabinet_side != 2) return;
  if (g::rd8(0x802F3FD0u) || g::rd8(0x802F3FD1u) || g::rd8(0x802F3FD2u)) return;
  const u32 route = g::rd32(0x802F3FD4u);
  const u8 players = g::rd8(0x802F3FD3u);
  if (route > 1 || (players != 1 && players != 2)) return;
  g::wr32(0x802F3FD4u, 1);
  vdl_log("[CABINET] Orvel route selected before original player initialization\n");
}

int vdl_link_id() { return qvdl_cabinet_side == 2 ? 1 : 0; }
