// The player's gun: the ".vdgun" model files (slot 0 the pistol, slot 1 the
// machine gun) and their drawing at the controller's pose with recoil,
// trigger and muzzle flash. Everything with GL runs on the thread that owns
// the context; matrices are 4 x 4 column-major, orientations quaternions
// (x, y, z, w).
#pragma once
#include <GL/glcorearb.h>

#include <cstddef>
#include <cstdio>

#include "core/types.h"

// ---- the model file --------------------------------------------------------
// ".vdgun", little-endian, IEEE binary32 floats, no padding:
//   "VDGUN001" (textured) or "VDGUN002" (coloured, animated parts)
//   vertex count V (1..100,000), index count I (1..300,000, a multiple of 3)
//   version 1 only: texture width W and height H (1..2048 each)
//   muzzle x, y, z (model space: metres, x right, y up, -z along the barrel)
//   V vertices: version 1 position, normal, u, v (8 floats); version 2
//     position, normal, sRGB colour 0..1, part 0 body / 1 trigger / 2 slide
//     (10 floats); every float finite
//   I indices (u32, each below V), then version 1 only W x H RGBA texels
//     (first row is texture coordinate v = 0); nothing may follow.
enum : u32 {
  GUN_MAX_VERTICES = 100000,
  GUN_MAX_INDICES = 300000,
  GUN_MAX_TEXTURE = 2048,
  GUN_GPU_FLOATS = 12,  // position, normal, texture coordinate, linear colour, part
};

// Where the loader reads from: a file, or bytes in memory.
struct gun_source {
  std::FILE* file;
  const u8* data;
  size_t size, pos;
};

// A model as read and checked, ready for upload.
struct gun_model {
  u32 vertex_count, index_count, width, height;
  float muzzle[3];
  u8 animated;      // version 2
  float* vertices;  // vertex_count x 12 floats, the GPU layout
  u32* indices;
  u8* texels;  // width x height x 4 (version 2: one opaque white texel)
};

// Reads and checks a whole model; true when every rule holds. Allocates only
// after the header passed its limits; gun_model_free releases it either way.
bool gun_parse(gun_source* src, gun_model* out);
void gun_model_free(gun_model* m);
// The sRGB transfer function undone.
float srgb_to_linear(float c);

// ---- GL objects ------------------------------------------------------------
// One model slot; all zero when empty.
struct gun_mesh {
  GLuint vao, vbo, ibo, texture;
  u32 index_count;
  float muzzle[3];
  u8 animated;
};
// The slot's record, for checks (slot 0 or 1).
const gun_mesh* qgun_mesh(int slot);

// ---- the module's interface -------------------------------------------------
// Loads a model into slot 0 or 1; the slot keeps its previous model unless
// the new one was read, checked and uploaded completely.
u8 qgun_load_weapon(int slot, const char* path);
// Resets the module, loads the pistol into slot 0 and builds the flash.
u8 qgun_init(const char* path);
void qgun_shutdown();
void qgun_select(int slot);
int qgun_selected();
// out = position + orientation applied to the drawn model's muzzle point.
void qgun_muzzle(float out[3], const float position[3], const float orientation[4]);
// Draws the gun and its flash over the scene. A textured model's recoil moves
// the whole gun: position and orientation are written back (pass copies).
void qgun_draw(const float view[16], const float projection[16], float position[3], float orientation[4], float recoil,
               float trigger, float flash);
