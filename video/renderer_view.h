// What the GPU renderer reads of the front end that shows its picture: the
// frame to draw, each polygon's class and position in the 3D scene, the
// flat layers' camera, the letterbox rows and the view settings. The front
// end fills one record and registers it at start-up, so that the renderer
// names no front-end module. With nothing registered the renderer draws the
// flat arcade picture as the board draws it (every polygon a flat overlay,
// none filtered) and has no current frame (black in qvdl_draw).
#pragma once
#include "video/built_frame.h"

struct renderer_view {
  // The frame the front end shows now; null before the first.
  const built_frame* (*current_frame)();
  // Class of a built polygon for drawing: 0 world, 1 flat overlay, 2
  // letterbox band.
  int (*layer)(const built_frame* frame, const built_poly* poly);
  // Position in metres of vertex `vertex` of a built polygon in the scene.
  void (*vertex)(float out[3], const built_frame* frame, const built_poly* poly, int vertex);
  // The flat layers' camera (centre x, centre y, focal length); false, with
  // the values left as given, in the flat view.
  bool (*flat_camera)(float* cx, float* cy, float* focal);
  // Rows of the current frame's letterbox band (0 and 480 when there is none).
  void (*letterbox)(int* top, int* bottom);
  // World size factor (1 at start), extra viewing distance in metres (0 at
  // start), and non-zero for the flat picture instead of the 3D scene.
  float (*world_scale)();
  float (*view_distance)();
  int (*flat_view)();
};

// Registers the front end's view; null goes back to the flat picture with no
// front end. Called at start-up before the renderer draws.
void vdl_gl_set_view(const renderer_view* view);
