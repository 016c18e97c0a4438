// The arcade picture rebuilt as metric 3D geometry around the player. The
// board's built frames hold polygons already projected onto the 640 x 480
// picture; each vertex is lifted back into view space (metres; x right, y
// up, the camera at the origin looking along -z) with the camera that
// projected its polygon. Overlays and letterbox bands stay flat on a plane
// 2.5 m in front. The board's GPU renderer, the aim and the gun use these
// queries; everything runs on the main thread.
#pragma once
#include "core/types.h"
#include "video/built_frame.h"

// A camera of the geometry chip: centre column and row, focal length in pixels.
struct qvr_camera {
  float cx, cy, f;
};

// One world triangle for the aim, in base coordinates (before the world size
// and view distance), with the camera of its polygon.
struct qvr_aim_triangle {
  float v[3][3];  // first vertex of the polygon, vertex k-1, vertex k
  qvr_camera camera;
};
static_assert(sizeof(qvr_aim_triangle) == 48);

enum : int { QVR_MAX_TRIANGLES = 180000 };

// Settings shared with the board renderer.
extern float qvr_world_scale;      // world size factor (option / 100), 1.0 at start
extern float qvr_view_distance;    // metres the world is pushed away, 0 at start
extern int qvr_flat_view;          // non-zero: the picture is shown flat (desktop)
extern float qvr_units_per_meter;  // chip depth units per metre, 2/3 at start

// Class of a polygon for drawing: 0 world (lifted into 3D), 1 flat overlay,
// 2 letterbox band.
int qvr_vdl_layer(const built_frame* frame, const built_poly* poly);
// Vertex k in base coordinates (metres, before world size and distance).
void base_vertex(float out[3], const built_frame* frame, const built_poly* poly, int k);
// Vertex k in world coordinates: world polygons scaled about the viewer and
// pushed back by the view distance; flat layers unchanged.
void qvr_vdl_vertex(float out[3], const built_frame* frame, const built_poly* poly, int k);
// The camera flat layers are drawn with: the frame's main camera, true; in
// the flat view the fixed 320, 240, 500, false.
bool qvr_flat_camera(float* cx, float* cy, float* f);
// Rows of the current frame's letterbox band (0 and 480 when there is none).
void qvr_vdl_letterbox(int* top, int* bottom);
// The frame last stored by qvr_scene_prepare (null before the first).
const built_frame* qvr_current_frame();

// Stores the newest built frame (may be null) and works out its main camera,
// letterbox rows and aim triangles; writes frame dumps on request.
void qvr_scene_prepare(const built_frame* frame);

// The aim: casts a ray (world coordinates; the direction need not be
// normalised) into the current frame's triangles, or onto the flat plane,
// and projects the hit back onto the picture. Writes nx, ny (0..1 across
// and down) and the world hit point when a projection happens; true only
// when the point lies on the picture.
bool qvr_aim(const float origin[3], const float direction[3], float* nx, float* ny, float hit[3]);

// For the aim and for tests: the current frame's triangles and main camera.
const qvr_aim_triangle* qvr_triangles(int* count);
qvr_camera qvr_main_camera();
// Back to the state at start (no frame, the initial main camera, settings
// at their start values, the environment read again at the next frame).
void qvr_scene_reset();
