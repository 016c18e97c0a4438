// Menu and toast presentation: the menu canvas in a GL texture, updated only
// where it changed, shown as a 1.4 x 0.91 m panel (or copied into an OpenXR
// quad layer), and the head-locked toast strip with its built-in font.
// Everything runs on the thread that owns the GL context; matrices are 4 x 4
// column-major, orientations are quaternions (x, y, z, w).
#pragma once
#include "core/types.h"
#include "ui/menu.h"

// Compiles the shaders and creates the GL objects; false when they cannot
// be made (the menu and toast are then not shown).
bool qui_init();
void qui_shutdown();
// Redraws and uploads the menu as needed and draws the panel; in layer mode
// the eye image gets a hole where the panel is instead.
void qui_draw_menu(const float view[16], const float projection[16], const float position[3],
                   const float orientation[4], qmenu_host* host, double time, int layer_mode);
// 0 while the menu texture does not exist, else the number of uploads.
int qui_menu_version();
// The menu texture over the whole current target, opaque.
void qui_copy_menu();
void qui_draw_toast(const float view[16], const float projection[16], const float position[3],
                    const float orientation[4], const char* text, int serial);
// The shared textured-quad drawer; blend 0 ordinary, 1 none, 2 layer hole.
void quad_mode(u32 texture, const float view[16], const float projection[16], const float position[3],
               const float orientation[4], float half_w, float half_h, float offset_y, float depth, int blend);
