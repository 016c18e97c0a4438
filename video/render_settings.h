// Renderer settings shared by the software rasteriser and the GPU renderer,
// read from the environment once, at first use.
#pragma once

// Depth test on: "VDL_DEPTH" (on only when its first character is '1'),
// default the game descriptor's depth default.
int vdl_depth_on();
// The depth test's tolerance factor, 1 - "VDL_DEPTH_TOL" / 100 (default 0.98).
float vdl_depth_keep();
// Switches the depth test; ignored when "VDL_DEPTH" is set.
void vdl_depth_set(int on);
