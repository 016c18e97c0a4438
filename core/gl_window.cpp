// The OpenGL context of a window.
#include "core/gl_window.h"

#include "core/gl_loader.h"

namespace {

// Creates a window's context and fills the shared GL table from it; a context whose functions do
// not all load counts as a failure.
void* resolve(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace

SDL_GLContext eng_gl_create_win(SDL_Window* window, const char** error) {
  // SDL reads these attributes when it creates the context, so they come first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (context && gl_load(resolve)) return context;
  if (context) SDL_GL_DeleteContext(context);
  if (error) *error = "OpenGL 4.3";
  return nullptr;
}
