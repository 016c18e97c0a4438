// The software canvas the menu is drawn on: an RGBA8 buffer (straight alpha)
// with a clip rectangle inside a limit rectangle, anti-aliased vector shapes
// and text in the built-in fonts. Colours are words 0xAABBGGRR.
#pragma once
#include "core/types.h"

struct qcanvas {
  u32* px;  // rows top to bottom, the stride equals the width
  s32 w, h;
  s32 cx0, cy0, cx1, cy1;  // clip (x1, y1 exclusive)
  s32 lx0, ly0, lx1, ly1;  // limit: the bound the clip may not leave
  // Told every text drawn, as drawn (null: nobody is; qc_init clears it).
  void (*on_text)(const char* text);
};

void qc_init(qcanvas* c, u32* pixels, s32 w, s32 h);
void qc_limit(qcanvas* c, s32 x, s32 y, s32 w, s32 h);
void qc_unclip(qcanvas* c);
void qc_clip(qcanvas* c, s32 x, s32 y, s32 w, s32 h);
// Writes the colour word into every pixel of the clip, without blending.
void qc_fill(qcanvas* c, u32 colour);

void qc_rrect(qcanvas* c, float x, float y, float w, float h, float radius, u32 colour);
void qc_rrect_line(qcanvas* c, float x, float y, float w, float h, float radius, float thickness, u32 colour);
void qc_circle(qcanvas* c, float cx, float cy, float radius, u32 colour);
// Even-odd filled polygon of `count` (x, y) pairs.
void qc_poly(qcanvas* c, const float* xy, int count, u32 colour);
void qc_line(qcanvas* c, float x0, float y0, float x1, float y1, float width, u32 colour);
// Stroked arc from angle a to angle b (radians; clockwise on screen).
void qc_arc(qcanvas* c, float cx, float cy, float radius, float a, float b, float width, u32 colour);

int qc_font_size(int font);
int qc_font_ascent(int font);
int qc_text_width(int font, const char* text, int spacing);
// Draws with the baseline at y and the pen starting at x; returns the advance.
int qc_text(qcanvas* c, int font, float x, float y, const char* text, u32 colour, int spacing);
// Draws the text, shortened with an ellipsis to fit the width; alignment 0
// left, 1 centred, 2 right. Returns the advance (0 when nothing fits).
int qc_text_fit(qcanvas* c, int font, float x, float y, float max_w, const char* text, u32 colour, int align);

// One blended pixel at coverage `cov` (used by the menu's own drawing too).
void qc_blend(qcanvas* c, int x, int y, u32 colour, float cov);
// Decodes one UTF-8 character at *s and advances *s; never reads past a NUL.
u32 qc_utf8_next(const char** s);
