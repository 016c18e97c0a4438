// The front end's own lines in the eye images (the aiming laser and the
// tracer of a shot), queued with a snapshot of the draw state and drawn in
// one go by qgl_flush, which sends only the state that changed between
// commands. A vertex is a world point in metres, or a point on the 640 x 480
// picture that the shader places on the flat plane 2.5 m in front with the
// flat camera, so that an overlay lines up with the re-projected picture.
// Calling order per eye: qgl_target, qgl_eye, lines, qgl_flush.
#pragma once
#include <GL/glcorearb.h>

#include "core/types.h"

// One queued vertex (48 bytes).
struct batch_vertex {
  float position[4];  // w > 0.5: world point; else x, y are picture pixels
  float colour[4];
  float texcoord[4];  // s, t, atlas layer, q
};

// One queued draw (68 bytes); the first 60 bytes are its state key.
struct batch_command {
  u32 texture;
  u32 mode;
  s32 blend_src, blend_dst;
  s32 texturing;  // 0 off, 1 texture, 2 atlas layer
  s32 alpha_test, fog, replace_alpha, blend;
  u8 colour_mask[4];
  float scale, threshold;
  float fog_colour[3];
  s32 first, count;
};
static_assert(sizeof(batch_command) == 68);

u8 qgl_init();
void qgl_shutdown();
// Flushes, then binds the framebuffer for drawing.
void qgl_target(int eye, GLuint framebuffer);
// Flushes, then sets the eye's view and projection (column-major).
void qgl_eye(const float view[16], const float projection[16]);
// The camera of picture-space vertices; values that are not usable are ignored.
void qgl_flat_camera(float cx, float cy, float f);
void qgl_pointer(const float from[3], const float to[3]);
void qgl_tracer(const float from[3], const float to[3], float strength);
void qgl_flush();

// The texture atlas that draws with texturing from the atlas (the texture
// coordinate's third component is the layer) sample: `layers` layers of
// width x height RGBA pixels, layer after layer, replacing the previous atlas.
// Returns the atlas texture, or 0 (the previous atlas stays) for sizes the
// driver cannot hold or no pixels.
GLuint qgl_atlas_texture(int width, int height, int layers, const void* rgba);
// Makes the off-screen scene target of an eye (0 or 1) of the given size the
// target of the next draws, creating or resizing it (colour and depth), and
// sets the viewport to it. Returns its framebuffer, or 0 for a bad eye or
// size or a target the driver refuses.
GLuint qgl_scene_begin(int eye, int width, int height);
// The two-eye pass: both eyes drawn at once into a two-layer texture, when
// the driver offers "GL_OVR_multiview2". qgl_stereo_init (re)builds it for
// eyes of the given size; 0 when the driver lacks the extension (logged
// once) or the pass cannot be built: the eyes are then drawn one by one.
u8 qgl_stereo_init(int width, int height);
// Flushes and directs the next draws into both layers with each eye's view
// and projection (column-major, left eye first); 0 when the pass is not built.
u8 qgl_stereo_begin(const float views[2][16], const float projections[2][16]);
// Draws what was queued and goes back to one-eye drawing into the target
// that was bound before qgl_stereo_begin.
void qgl_stereo_end();
// Copies an eye's layer into a framebuffer of the given size (scaled when it
// differs); 0 for a bad eye or size or when the pass is not built.
u8 qgl_stereo_blit(int eye, GLuint framebuffer, int width, int height);
// The colour look-up pass over the current target of the given size: every
// channel c of every pixel becomes channel c of entry round(c * 255) of the
// table (256 RGBA entries); alpha stays. Draws what was queued first. 0 (the
// picture unchanged) without a table, for a bad size or without the program.
int eng_post_lut(const u8* table, int width, int height);

// Queues count vertices with the current draw state; consecutive triangle
// lists of equal state merge into one command.
void draw(const batch_vertex* vertices, int count, GLenum mode);
// Compiles and links a program from sources whose first line is replaced by
// "#version 430 core"; 0 on failure (logged).
GLuint link_program(const char* vertex, const char* fragment);
// The queue and the flat camera, for checks.
const batch_command* qgl_commands(int* count);
void qgl_flat_camera_value(float out[4]);

// The layer's log line: "[VDVR] " and the message on the error stream.
void vdvr_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
