// What the core uses of the VR front end: the cabinet side, opening and
// closing, the per-frame host loop, outputs, the scene hand-off and the gun
// model selection.
#pragma once
#include "core/types.h"

struct built_frame;
struct built_poly;
struct renderer_view;

extern int qvdl_cabinet_side;  // 1 left/red, 2 right/blue
void qvdl_cabinet_configure(const char* options_path);
int vdl_vr_open();
// Why the last vdl_vr_open failed, for the console and the start-up box: the
// mode, the cause and what to do; empty after a start that opened.
extern char vdl_vr_error[640];
int pz31_host_frame();
void pz31_host_close();
void pz31_out_poll(u32 bits);
void qvr_scene_prepare(const built_frame* frame);
const built_frame* qvr_current_frame();

// What the GPU renderer asks of the front end's scene.
// Class of a built polygon for drawing: 0 world, 1 flat overlay, 2 letterbox
// band.
int qvr_vdl_layer(const built_frame* frame, const built_poly* poly);
// Rows of the current frame's letterbox band (0 and 480 when there is none).
void qvr_vdl_letterbox(int* top, int* bottom);
// Position in metres of vertex `vertex` of a built polygon.
void qvr_vdl_vertex(float out[3], const built_frame* frame, const built_poly* poly, int vertex);
// The current frame's main camera (centre x, centre y, focal length); true
// when not in the flat view (the flat view gives 320, 240, 500).
bool qvr_flat_camera(float* cx, float* cy, float* focal);
extern float qvr_world_scale;    // world size factor, 1 at start
extern float qvr_view_distance;  // extra viewing distance in metres, 0 at start
extern int qvr_flat_view;        // non-zero: the flat picture instead of the VR scene
// The calls above as the renderer's view, which start-up registers with the
// renderer (video/renderer_view.h).
extern const renderer_view qvr_renderer_view;
void qgun_select(int slot);
int qgun_selected();
// The one call from guest code into the front end (guest 0x80012E8C).
void qvdl_cabinet_prepare_player();
int vdl_link_id();

// What the online session uses of the front end. With open true, opens the
// menu on its ONLINE tab unless it already shows it; with open false, closes
// the menu when it shows the ONLINE tab. The result is not used.
void qhost_online_menu(bool open);
// The menu is open and shows the ONLINE tab.
bool qhost_online_menu_open();
// The front end's test hook for the online test script's other commands:
// "menu", "resume", "restartgame", "restartapp", "skip".
void qhost_test(const char* name, const char* value);
