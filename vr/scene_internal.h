// The current frame's aim triangles as the preparation stores them for the
// ray cast: blocks of four triangles, coordinate by coordinate, so that the
// cast tests four at a time; each triangle's camera is its polygon's entry
// (or the main camera).
#pragma once
#include "core/types.h"
#include "vr/scene.h"

struct aim_block {
  float ax[4], ay[4], az[4];  // first vertex of the polygon
  float bx[4], by[4], bz[4];  // vertex k-1
  float cx[4], cy[4], cz[4];  // vertex k
};
static_assert(sizeof(aim_block) == 144);

enum : u16 { AIM_MAIN_CAMERA = 0xFFFF };

extern aim_block aim_blocks[QVR_MAX_TRIANGLES / 4];
extern u16 aim_camera[QVR_MAX_TRIANGLES];  // entry index or AIM_MAIN_CAMERA
extern int aim_count;

// The camera of triangle i of the current frame.
qvr_camera aim_triangle_camera(int i);

// The nearest triangle hit by a ray in base coordinates (-1 if none) and its
// hit parameter: four at a time as the aim runs, and one at a time.
int qvr_aim_nearest(const float origin[3], const float direction[3], float* t);
int qvr_aim_nearest_scalar(const float origin[3], const float direction[3], float* t);
