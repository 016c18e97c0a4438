// The OpenGL context of a window: an OpenGL 4.3 core-profile context made for
// a window of the window library, with the GL entry points loaded from it.
#pragma once
#include <SDL.h>

// Asks for an OpenGL 4.3 core-profile context for the window, creates it
// (current on this thread) and loads the GL entry points (core/gl_loader.h).
// On failure stores "OpenGL 4.3" in *error (when error is not null), deletes
// a context it created and returns null. The window must have been made with
// SDL_WINDOW_OPENGL.
SDL_GLContext eng_gl_create_win(SDL_Window* window, const char** error);
