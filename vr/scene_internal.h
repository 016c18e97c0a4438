// The current frame's world polygons as the preparation stores them for the
// ray cast: one slot a polygon, in the frame's order, four slots to a block
// with one lane each, so that the cast tests four polygons at a time. A
// slot's fan triangles (vertex 0, k-1, k) are the aim triangles.
#pragma once
#include "core/types.h"
#include "video/built_frame.h"
#include "vr/scene.h"

struct aim_block {
  float x[8][4], y[8][4], z[8][4];  // vertex j of the polygon in lane l at [j][l]
};
static_assert(sizeof(aim_block) == 384);

enum : u16 { AIM_MAIN_CAMERA = 0xFFFF };

extern aim_block aim_blocks[BUILT_MAX_POLYS / 4];
extern u8 aim_tris[BUILT_MAX_POLYS];     // fan triangles of the slot taken for the aim (0..6)
extern u16 aim_camera[BUILT_MAX_POLYS];  // the slot's entry, or AIM_MAIN_CAMERA
extern int aim_slots;                    // slots in use
extern int aim_count;                    // triangles of all slots

// The camera of a slot's polygon.
qvr_camera aim_slot_camera(int slot);

// The nearest aim triangle hit by a ray in base coordinates (its index in
// triangle order, -1 if none) and its hit parameter: four polygons at a time
// as the aim runs, and one triangle at a time.
int qvr_aim_nearest(const float origin[3], const float direction[3], float* t);
int qvr_aim_nearest_scalar(const float origin[3], const float direction[3], float* t);
