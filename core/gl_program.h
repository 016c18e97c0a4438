// Shader programs built from sources written in the embedded GLSL dialect:
// each source's first line (its #version) is replaced by the desktop
// version, both shaders are compiled and linked, and a failing compile or
// link hands the driver's log to the caller's reporter.
#pragma once
#include "core/gl_loader.h"

struct gl_program_sources {
  const char* vertex;
  const char* fragment;
  // Attribute names bound to locations 0, 1, ... before the link; nullptr
  // (with a count of 0) leaves the locations to the shaders.
  const char* const* attributes;
  int attribute_count;
  // Called with "shader" or "link" and the driver's log (trailing blanks
  // cut) when that step fails.
  void (*report)(const char* step, const char* log);
};

// The linked program, or 0 when a shader or the link failed (nothing is
// left allocated then).
GLuint gl_program_build(const gl_program_sources& s);
