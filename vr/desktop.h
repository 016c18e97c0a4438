// Desktop mode's picture geometry and the picture capture.
#pragma once
#include "core/types.h"

// The 4:3 picture rectangle centred in a drawable of W x H pixels.
struct desktop_rect {
  int x, y, w, h;
};
desktop_rect desktop_picture(int W, int H);
// The fixed camera's projection for a drawable of W x H (bars keep 4:3).
void desktop_projection(float P[16], int W, int H);
// The aim point from the mouse (window coordinates) over the picture.
void desktop_aim(int W, int H, int win_w, int win_h, int mx, int my);
// Writes the bound read framebuffer as "eye-<eye>.ppm" when
// "capture.request" exists; eye 1 (or the desktop frame) removes the request.
void capture_eye(int eye, int width, int height);
// The frame number of a test setting ("VDVR_CAPTURE_FRAME", ...): a decimal
// number from 1 to 4294967295. 0 for any other text, with a log line that
// names the setting, its text and the range.
u32 desktop_setting_frame(const char* name, const char* text);
