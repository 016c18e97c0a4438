// Desktop mode: the arcade picture at 4:3 in the window, the mouse as the
// light gun, the keyboard for pedal, coins and menu, the pause menu and the
// toasts drawn flat before a fixed camera; and the picture capture that both
// modes share ("capture.request" in the working directory).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/env.h"
#include "core/file_kind.h"
#include "core/file_replace.h"
#include "core/file_notice.h"
#include "core/gl_loader.h"
#include "core/log.h"
#include "online/online_settings.h"
#include "ui/present.h"
#include "vr/desktop.h"
#include "vr/front_end_internal.h"
#include "vr/gl_batch.h"
#include "vr/host.h"
#include "vr/menu_host.h"
#include "vr/menu_pointer.h"
#include "vr/pause.h"
#include "vr/scene.h"
#include "vr/xr_state.h"

namespace {

// A capture is asked for by a regular file of that name; it is looked at,
// never opened, so a named pipe there cannot hold the frame. Anything else
// under the name is said once and left alone.
bool capture_requested() {
  // Set at the first wrong kind and not cleared again, so the look in every frame does not fill
  // the log.
  static bool told;
  int err = 0;
  const char* kind = vdl_file_kind("capture.request", &err);
  if (!kind) return false;
  if (std::strcmp(kind, "a regular file") == 0) return true;
  if (!told) vdl_log("[XR] capture.request is %s, not a regular file: ignored\n", kind);
  told = true;
  return false;
}

// Made, or replaced by an empty file, as every file is replaced: never
// through a link or into another name of another file.
void touch(const char* name) {
  char why[400];
  if (!vdl_file_write_whole(name, nullptr, 0, why, sizeof why)) vdl_log("[XR] cannot write %s (%s)\n", name, why);
}

// A test setting's frame number, read again only when its text changes, so
// that a bad one is said once.
struct frame_setting {
  const char* name;
  std::string text;
  // False until a first text was parsed, so that one is parsed whatever the text field holds.
  bool seen;
  u32 frame;
};

// An unset variable gives 0, as a refused text does; frames are counted from 1, so 0 matches none
// of them.
u32 setting_frame(frame_setting* s, const char* text) {
  if (!text) return 0;
  if (!s->seen || s->text != text) {
    s->seen = true;
    s->text = text;
    s->frame = desktop_setting_frame(s->name, text);
  }
  return s->frame;
}

// Runs once a frame with the number just counted. The capture settings only create the request
// file; desktop_frame looks for it right afterwards, so the same frame is the one captured.
void test_hooks(u32 n) {
  if (const char* menu = vdl_env("VDVR_TEST_MENU")) {
    char* end = nullptr;
    const long tab = std::strtol(menu, &end, 10);
    if (end != menu) {
      const char* at = std::strchr(menu, '@');
      static frame_setting menu_frame = {"VDVR_TEST_MENU (after @)", "", false, 0};
      // Without an @ the menu opens on frame 1; "2@300" opens tab 2 on frame 300.
      const u32 when = at ? setting_frame(&menu_frame, at + 1) : 1;
      // The remainder keeps its sign in C++, so 5 is added and the remainder taken again: 7 gives
      // tab 2, -1 gives tab 4.
      if (when == n) set_paused(1, int(((tab % 5) + 5) % 5));
    }
  }
  static frame_setting capture_frame = {"VDVR_CAPTURE_FRAME", "", false, 0};
  static frame_setting capture_every = {"VDVR_CAPTURE_EVERY", "", false, 0};
  const u32 capture = setting_frame(&capture_frame, vdl_env("VDVR_CAPTURE_FRAME"));
  if (capture != 0 && capture == n) touch("capture.request");
  const u32 every = setting_frame(&capture_every, vdl_env("VDVR_CAPTURE_EVERY"));
  // The test against 0 also keeps the remainder from dividing by zero. A setting of 300 captures
  // frames 300, 600, 900 and so on.
  if (every > 0 && n % every == 0) touch("capture.request");
}

}  // namespace

u32 desktop_setting_frame(const char* name, const char* text) {
  u64 v = 0;
  // Parsed into 64 bits, so 4294967296 is refused here instead of being cut to 0 by the cast.
  if (vdl_parse_decimal(text, &v) && v >= 1 && v <= 0xFFFFFFFFu) return u32(v);
  vdl_log("[XR] %s \"%s\" is not a frame number: it must be a whole number from 1 to 4294967295 (decimal); ignored\n",
          name, text ? text : "");
  return 0;
}

// The 4:3 rectangle is tried at full width, cut to full height if that is too tall, then centred.
// 1920 x 1080 would need 1440 rows, so it becomes 1440 x 1080 at x 240; 800 x 800 gives 800 x 600
// at y 100.
desktop_rect desktop_picture(int W, int H) {
  desktop_rect r;
  r.h = 3 * W / 4;
  r.w = W;
  if (r.h > H) {
    r.h = H;
    r.w = 4 * H / 3;
  }
  r.x = (W - r.w) / 2;
  r.y = (H - r.h) / 2;
  return r;
}

// Column-major, near plane at 0.02 and no far plane: depth d lands at 1 - 0.04 / d. The two scales
// are 500 / 320 and 500 / 240, focal length over half the picture. The axis with the bars shrinks
// by the picture's share of it: at 1920 x 1080, P[0] is 0.75 x 1.5625 = 1.171875.
void desktop_projection(float P[16], int W, int H) {
  std::memset(P, 0, 16 * sizeof(float));
  P[0] = 1.5625f;
  P[5] = 2.0833335f;
  P[10] = P[11] = -1.0f;
  P[14] = -0.04f;
  const desktop_rect r = desktop_picture(W, H);
  if (float(W) / float(H) > 1.3333334f)
    P[0] = (float(r.w) / float(W)) * 1.5625f;
  else
    P[5] = (float(r.h) / float(H)) * 2.0833335f;
}

// The mouse comes in window units, which can differ from drawable pixels, so it is scaled before
// the bar is taken off. With both at 1920 x 1080, mx 960 gives (960 - 240) / 1440 = 0.5, while mx
// 100 gives about -0.1: over the bar, so the aim is not valid. The window sizes must not be 0.
void desktop_aim(int W, int H, int win_w, int win_h, int mx, int my) {
  const desktop_rect r = desktop_picture(W, H);
  fe.nx = (float(W) * float(mx) / float(win_w) - float(W - r.w) / 2.0f) / float(r.w);
  fe.ny = (float(H) * float(my) / float(win_h) - float(H - r.h) / 2.0f) / float(r.h);
  fe.aim_valid = fe.nx >= 0.0f && fe.nx <= 1.0f && fe.ny >= 0.0f && fe.ny <= 1.0f;
}

// An eye's picture as read back (bottom row first, four bytes a pixel),
// written as a PPM file top row first.
struct eye_pixels {
  const u8* rgba;
  int width, height;
};

// The write step of the file replacement: 0 means written, 1 failed. Rows go out from the last to
// the first to turn the picture upright, and the fourth byte of each pixel is dropped.
int put_eye(std::FILE* f, const void* data) {
  const eye_pixels* p = static_cast<const eye_pixels*>(data);
  if (std::fprintf(f, "P6\n%d %d\n255\n", p->width, p->height) <= 0) return 1;
  u8* row = static_cast<u8*>(std::malloc(size_t(p->width) * 3));
  if (!row) return 1;
  bool ok = true;
  for (int y = p->height - 1; ok && y >= 0; --y) {
    const u8* src = p->rgba + size_t(y) * size_t(p->width) * 4;
    for (int x = 0; x < p->width; ++x) std::memcpy(row + x * 3, src + x * 4, 3);
    ok = std::fwrite(row, 3, size_t(p->width), f) == size_t(p->width);
  }
  std::free(row);
  return ok ? 0 : 1;
}

void capture_eye(int eye, int width, int height) {
  if (!capture_requested()) return;
  if (width <= 0 || height <= 0) return;
  u8* px = static_cast<u8*>(std::malloc(size_t(width) * size_t(height) * 4));
  if (!px) return;
  // put_eye steps by exactly width x 4 bytes a row, so the rows must come back without padding.
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px);
  char name[32];
  std::snprintf(name, sizeof name, "eye-%d.ppm", eye);
  const eye_pixels pixels = {.rgba = px, .width = width, .height = height};
  const file_replace step = {
      .path = name,
      .write = put_eye,
      .data = &pixels,
      .keep_temp_after_failed_rename = 0,
      .lock = 0,
  };
  char why[sizeof file_replace_outcome::why + 8];
  if (vdl_file_replace_told(&step, why, sizeof why)) {
    vdl_log("[XR] captured %s\n", name);
  } else {
    char folder[1200];
    vdl_file_folder(name, folder, sizeof folder);
    vdl_file_notice(name, "[XR] cannot write the capture %s in the folder %s (%s)\n", name, folder, why);
  }
  std::free(px);
  // The request outlives eye 0 so that the other eye's call still finds it; a caller that draws
  // only eye 0 has to remove it itself.
  if (eye != 0) std::remove("capture.request");
}

// Returns -1 when the event step says to stop, 0 when there was nothing to draw on, and 1 after a
// drawn frame.
int desktop_frame() {
  host_svc.online_service();
  if (!host_svc.events()) return -1;
  int W = 0, H = 0, win_w = 0, win_h = 0;
  SDL_GL_GetDrawableSize(xr.window, &W, &H);
  SDL_GetWindowSize(xr.window, &win_w, &win_h);
  // Zero sizes would be divided by in the aim and the projection; the short sleep keeps the
  // caller's loop from spinning meanwhile.
  if (W < 1 || H < 1 || win_w < 1 || win_h < 1) {
    host_svc.sleep_ms(20);
    return 0;
  }
  int mx = 0, my = 0;
  const u32 buttons = SDL_GetMouseState(&mx, &my);
  fe.focused = (SDL_GetWindowFlags(xr.window) & SDL_WINDOW_INPUT_FOCUS) ? 1 : 0;
  fe.gun_tracked = 0;
  const u8* keys = SDL_GetKeyboardState(nullptr);
  const bool left = (buttons & SDL_BUTTON_LMASK) != 0, right = (buttons & SDL_BUTTON_RMASK) != 0;
  const bool play = fe.focused && !fe.paused;
  fe.trigger = play && left ? 1.0f : 0.0f;
  fe.pedal = play && (right || keys[SDL_SCANCODE_SPACE]) ? 1.0f : 0.0f;
  vdl_online_talk_key(fe.focused && keys[SDL_SCANCODE_V]);
  desktop_aim(W, H, win_w, win_h, mx, my);
  float P[16];
  desktop_projection(P, W, H);
  static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static const float no_turn[4] = {0, 0, 0, 1};
  const double seconds = double(SDL_GetTicks64()) / 1000.0;
  const bool down = fe.focused && left;
  if (fe.paused) {
    xr.menu_center[0] = 0;
    xr.menu_center[1] = 0;
    xr.menu_center[2] = -1.6f;
    std::memcpy(xr.menu_rotation, no_turn, sizeof no_turn);
    fe.menu_placed = 1;
    const float origin[3] = {0, 0, 0};
    // Undoes the projection: the mouse position in -1 to 1 is divided by the matching scale,
    // giving a ray through that pixel at depth 1. The window's centre gives (0, 0, -1).
    const float dir[3] = {(2.0f * float(mx) / float(win_w) - 1.0f) / P[0],
                          (1.0f - 2.0f * float(my) / float(win_h)) / P[5], -1.0f};
    // Press and release are edges against the last frame's button. Losing the focus while holding
    // counts as a release, since down needs the focus.
    menu_input(seconds, fe.focused, origin, dir, down && !host.was_down, down, host.was_down && !down, 0, 0, 0, 0, 0);
    xr.menu_laser = 0;
  }
  // Kept up to date outside the menu too, so a button already held when the menu opens is no
  // press.
  host.was_down = down;
  float cx = 320, cy = 240, f = 500;
  qvr_flat_camera(&cx, &cy, &f);
  qgl_flat_camera(cx, cy, f);
  qgl_target(0, 0);
  qgl_eye(identity, P);
  qvdl_draw(identity, P, W, H, 0);
  qgl_flush();
  if (fe.aim_valid && fe.options.laser_enabled && !fe.paused) {
    const float from[3] = {0.24f, -0.24f, -0.45f};
    // At 2.5 m the 640 x 480 picture with focal length 500 measures 3.2 x 2.4 m, so nx 0.75 lies
    // 0.8 m to the right.
    const float to[3] = {(fe.nx - 0.5f) * 3.2f, (0.5f - fe.ny) * 2.4f, -2.5f};
    qgl_pointer(from, to);
    qgl_flush();
  }
  if (!fe.paused) {
    char text[65];
    u32 serial = 0;
    if (vdl_online_toast(text, sizeof text, &serial)) {
      text[sizeof text - 1] = 0;
      const float at[3] = {0, 0, 0};
      qui_draw_toast(identity, P, at, no_turn, text, int(serial));
    }
  } else {
    menu_host_status();
    const float at[3] = {0, 0, -1.6f};
    qui_draw_menu(identity, P, at, no_turn, &menu_host, seconds, 0);
  }
  const u32 n = ++host.desktop_frame_number;
  test_hooks(n);
  // Read back before the swap, as the back buffer's contents are undefined after it.
  if (capture_requested()) {
    capture_eye(0, W, H);
    std::remove("capture.request");
    if (vdl_env("VDVR_CAPTURE_EVERY")) {
      char name[32];
      std::snprintf(name, sizeof name, "cap-%06u.ppm", n);
      // On Windows a rename does not replace an existing file, so an older capture of that number
      // goes first.
      std::remove(name);
      std::rename("eye-0.ppm", name);
    }
  }
  const GLenum err = gl.GetError();
  if (err != GL_NO_ERROR) vdl_log("[GL] desktop error 0x%x\n", unsigned(err));
  SDL_GL_SwapWindow(xr.window);
  return 1;
}
