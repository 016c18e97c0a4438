// Stand-in for the VR front end until it is built: the cabinet side from the
// options file, the one guest call into the front end, a front end that
// cannot open (runs without a window only), and a scene that is always the
// flat view: every polygon a world polygon, no letterbox band, vertices
// un-projected with the flat camera.
#include <cmath>

#include "core/guest.h"
#include "core/log.h"
#include "ui/options.h"
#include "video/built_frame.h"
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

int vdl_vr_open() {
  vdl_log("[VDLVR] no VR front end in this build: run with --headless\n");
  return 0;
}
int pz31_host_frame() { return 0; }
void pz31_host_close() {}
void pz31_out_poll(u32) {}

static const built_frame* current;
void qvr_scene_prepare(const built_frame* frame) { current = frame; }
const built_frame* qvr_current_frame() { return current; }

float qvr_world_scale = 1.0f;
float qvr_view_distance = 0.0f;
int qvr_flat_view = 1;

int qvr_vdl_layer(const built_frame*, const built_poly*) { return 0; }

void qvr_vdl_letterbox(int* top, int* bottom) {
  *top = 0;
  *bottom = 480;
}

bool qvr_flat_camera(float* cx, float* cy, float* focal) {
  *cx = 320.0f;
  *cy = 240.0f;
  *focal = 500.0f;
  return !qvr_flat_view;
}

// The vertex's picture position un-projected with the flat camera at its
// depth 1/q (on a plane 2.5 in front when q gives no usable depth), then
// scaled by the world scale and pushed back by the view distance.
void qvr_vdl_vertex(float out[3], const built_frame*, const built_poly* p, int vertex) {
  const int k = vertex < 0 ? 0 : (vertex > 7 ? 7 : vertex);
  const float* v = p->v[k];
  const double x = double(v[PV_X]) + p->vp_offset_x - p->vp_size_x + 320.0;
  const double y = double(v[PV_Y]) + 240.0 - p->vp_size_y - p->vp_offset_y;
  double d = 1.0 / double(v[PV_Q]);
  if (!(d > 0.0) || !std::isfinite(d)) d = 2.5;
  out[0] = float((x - 320.0) * d / 500.0 * qvr_world_scale);
  out[1] = float((240.0 - y) * d / 500.0 * qvr_world_scale);
  out[2] = float(-d * qvr_world_scale - qvr_view_distance);
}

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
