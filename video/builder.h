// The polygon builder: turns a built frame's display list into sorted,
// projected polygons, the 2D layer and the side bands, on the render worker.
#pragma once
#include "core/types.h"
#include "video/built_frame.h"

void build(built_frame* frame);
// Set by the render worker while it builds an in-between frame.
extern int building_mid;
// Flash filter level in percent (0..100), from the front end's options.
void pz31_gl_set_gun_flash(int level);

// Display-list entries handed to the builder, by type (models and immediate
// polygons are counted with the frame hand-off's counters).
extern unsigned long vdl_render_direct;

// The 17 frame parameters the builder derives from the K5M1 registers.
enum : u32 {
  FP_PCOL_R = 0,
  FP_PCOL_G = 1,
  FP_PCOL_B = 2,       // polygon colour multipliers (all 0 = off)
  FP_ALPHA_COLOR = 3,  // colour bank drawn with alpha
  FP_ALPHA_PEN = 4,
  FP_ALPHA_LEVEL = 5,
  FP_FADE_R = 6,
  FP_FADE_G = 7,
  FP_FADE_B = 8,
  FP_FADE = 9,         // fade strength after the flash filter
  FP_FADE_MODE = 10,   // bit 0 polygons and background, bit 1 2D layer
  FP_LAYERS = 11,      // bit 0 3D polygons, bit 2 2D layer
  FP_BACKGROUND = 12,  // 0x00RRGGBB
  FP_DEPTH_CUE = 13,   // the depth-cue table holds a non-zero byte
  FP_FOG_R = 14,
  FP_FOG_G = 15,
  FP_FOG_B = 16,
  FP_COUNT = 17,
};

// A polygon vertex before projection: view-space position, texture
// coordinates and shade. The builder keeps it in the built polygon's vertex
// slots until `finish` projects it.
enum : u32 { CV_X, CV_Y, CV_Z, CV_U, CV_V, CV_S };

// Clips a polygon against z >= znear (Sutherland-Hodgman, closing edge last).
// Returns the clipped vertex count; at most 8 vertices are written.
int zclip(int count, const float (*in)[PV_COMPONENTS], float (*out)[PV_COMPONENTS], float znear);

// Projects the clipped vertices held in `poly` (count and blend flag already
// set) with the entry's camera and gives the polygon its sort key, sequence,
// viewport and identity. Returns 1 when the polygon stays.
int finish(built_poly* poly, const render_entry* entry, int entry_index, int seq, int depth_mode, u32 depth_word,
           int sign_bit, u32 magnitude_mask, u32 sign_fill);

// The draw order: true when `a` is drawn before `b` (larger key first, equal
// keys in the order they were made).
bool cmp_poly(const built_poly& a, const built_poly& b);

// Fills the 8192-byte depth-cue table from the 256 live PCZ thresholds;
// returns 1 when any byte is non-zero.
int build_depth_cue(const u16* pcz, u8* table);

// Forget the settings read from the environment so that the next build reads
// them again (tests change them between builds).
void builder_settings_reload();
