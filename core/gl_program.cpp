// Compiles and links the shader programs of the picture, the menu, the
// headset view and the gun model.
#include "core/gl_program.h"

#include <cstring>

namespace {

// Compiles both shaders before checking either, so one build can report errors in both, then binds
// the attribute names, links, and deletes what it created on each failing path. It needs a
// successful gl_load and a current context.
constexpr GLsizei kLogMax = 4096;

void report_log(const gl_program_sources& s, const char* step, GLuint object, bool program) {
  char log[kLogMax + 1];
  GLsizei n = 0;
  if (program)
    gl.GetProgramInfoLog(object, kLogMax, &n, log);
  else
    gl.GetShaderInfoLog(object, kLogMax, &n, log);
  if (n < 0) n = 0;
  if (n > kLogMax) n = kLogMax;
  while (n > 0 && (log[n - 1] == '\n' || log[n - 1] == ' ' || log[n - 1] == '\r')) --n;
  log[n] = 0;
  if (s.report) s.report(step, log);
}

GLuint compile(const gl_program_sources& s, GLenum type, const char* source) {
  const char* nl = std::strchr(source, '\n');
  // The text after the source's first newline follows this line, so line numbers in the driver's
  // log still match the source. A source without a newline counts as empty.
  const char* texts[2] = {"#version 430 core\n", nl ? nl + 1 : ""};
  const GLuint shader = gl.CreateShader(type);
  if (!shader) return 0;
  gl.ShaderSource(shader, 2, texts, nullptr);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  report_log(s, "shader", shader, false);
  gl.DeleteShader(shader);
  return 0;
}

}  // namespace

GLuint gl_program_build(const gl_program_sources& s) {
  const GLuint vs = compile(s, GL_VERTEX_SHADER, s.vertex);
  const GLuint fs = compile(s, GL_FRAGMENT_SHADER, s.fragment);
  if (!vs || !fs) {
    if (vs) gl.DeleteShader(vs);
    if (fs) gl.DeleteShader(fs);
    return 0;
  }
  const GLuint p = gl.CreateProgram();
  if (!p) {
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    return 0;
  }
  gl.AttachShader(p, vs);
  gl.AttachShader(p, fs);
  for (int i = 0; i < s.attribute_count; ++i) gl.BindAttribLocation(p, GLuint(i), s.attributes[i]);
  gl.LinkProgram(p);
  // An attached shader is only marked by this and lives on until the program is deleted.
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint linked = 0;
  gl.GetProgramiv(p, GL_LINK_STATUS, &linked);
  if (linked) return p;
  report_log(s, "link", p, true);
  gl.DeleteProgram(p);
  return 0;
}
