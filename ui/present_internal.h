// Parts of the presentation that tests reach without a GL context.
#pragma once
#include "core/types.h"

enum : int { TOAST_W = 640, TOAST_MAX_H = 64, TOAST_LINE = 38 };

// Splits a toast text into at most two lines of 38 characters; returns the
// number of lines (0 for an empty text).
int toast_split(const char* text, char line1[TOAST_LINE + 1], char line2[TOAST_LINE + 1]);
// Draws the toast image (640 x 40 or 640 x 64 RGBA); returns its height.
int toast_build(const char* text, u8* image);
// Replaces the shader sources used by the next qui_init (null: the built-in
// ones).
void qui_set_shader_sources(const char* vertex, const char* fragment);
