// Front-end start-up: the options, the desktop window with its OpenGL 4.3
// context and, unless desktop mode is asked for, the OpenXR instance, system,
// session, reference space, actions and eye swapchains; then the batch layer,
// gun models, UI, board renderer and sound. Also the check-and-log routine of
// every OpenXR call and the refresh-rate choice.
#include <SDL.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/env.h"
#include "core/file_kind.h"
#include "core/gl_loader.h"
#include "core/log.h"
#include "online/online_settings.h"
#include "sound/alsa_errors.h"
#include "sound/audio_out.h"
#include "ui/present.h"
#include "video/builder.h"
#include "video/gl_renderer.h"
#include "vr/front_end.h"
#include "vr/front_end_internal.h"
#include "vr/gl_batch.h"
#include "vr/gun.h"
#include "vr/host.h"
#include "vr/host_gl.h"
#include "vr/scene.h"
#include "vr/xr_binding.h"
#include "vr/xr_setup.h"
#include "vr/xr_state.h"

// Brings the front end up step by step and, when a step fails, turns the place where it stopped
// into a log line and a message for the player. vdl_vr_open loads the options, opens the window
// and its GL context, then the headset unless in desktop mode, then the parts both modes share;
// later steps rely on handles the earlier ones put into xr. Along the way xr_ok, sdl_cause and
// stage record what went wrong, and say_why writes vdl_vr_error from them. An exit hook destroys
// an OpenXR instance that is still open when the process exits.
xr_state xr;
char vdl_vr_error[640];

namespace {

// The last OpenXR call that failed and its result, for the start-up message.
char xr_failed_call[160];
// Means something only while xr_failed_call holds text; vdl_vr_open clears the text and leaves
// this value.
XrResult xr_failed_result;

}  // namespace

// Only forgets the handles and destroys nothing, so whatever xr holds has to be released first.
// Once xr.instance is zero, the exit hook has nothing to act on either.
void xr_state_reset() { std::memset(&xr, 0, sizeof xr); }

// OpenXR failures are negative, while zero and positive codes are kinds of success. A later
// failure replaces the recorded one, so the start-up message names the most recent.
u8 xr_ok(XrResult result, const char* call_text) {
  if (result >= 0) return 1;
  char name[XR_MAX_RESULT_STRING_SIZE];
  // Names can only be asked for through an instance; before there is one, the bare number stands
  // in.
  if (!xr.instance || xrResultToString(xr.instance, result, name) < 0)
    std::snprintf(name, sizeof name, "%d", int(result));
  // One line: the log shim's second copy of it under "[VDVR]" would only
  // say the same failure twice in the one log.
  vdl_log("[XR] %s: %s\n", call_text, name);
  // Keeps the part before the bracket, so "xrCreateSession(instance,&sci,&session)" is stored as
  // "xrCreateSession: " and the result name. A text without a bracket, as look_up passes, is kept
  // whole.
  const char* paren = std::strchr(call_text, '(');
  xr_failed_result = result;
  std::snprintf(xr_failed_call, sizeof xr_failed_call, "%.*s: %s",
                int(paren ? paren - call_text : int(std::strlen(call_text))), call_text, name);
  return 0;
}

// Takes a listed rate within 0.1 Hz of the preference, else the highest one below it, else the
// lowest. From 72, 80 and 90, a preference of 120 gives 90 and one of 60 gives 72. With no usable
// rate in the list the result is 0, which the callers of xr_request_rate take as nothing to ask
// for.
float qrefresh_choose(const float* rates, u32 count, float preference) {
  if (!std::isfinite(preference) || !(preference > 0)) preference = 120.0f;
  float lowest = 0, below = 0;
  for (u32 i = 0; i < count; ++i) {
    const float r = rates[i];
    if (!std::isfinite(r) || !(r > 0)) continue;
    if (std::fabs(r - preference) <= 0.1f) return r;
    // Zero can mark "none yet" because rates that are not positive were skipped above.
    if (lowest == 0 || r < lowest) lowest = r;
    if (r < preference && r > below) below = r;
  }
  return below > 0 ? below : lowest;
}

float xr_rate_preference() {
  int err = 0;
  const char* kind = nullptr;
  // A missing file is the ordinary case and passes without a log line; a file of another kind or
  // any other open error is logged. Either way the default of 120 is used.
  std::FILE* f = vdl_open_regular("refresh-rate.txt", &err, &kind);
  if (!f) {
    if (kind)
      vdl_log("[XR] refresh-rate.txt is %s, not a regular file: using 120 Hz\n", kind);
    else if (err != ENOENT)
      vdl_log("[XR] cannot read refresh-rate.txt (%s): using 120 Hz\n", std::strerror(err));
    return 120.0f;
  }
  float v = 0;
  // Reads the leading number and ignores what follows, so "90 Hz" gives 90.
  const int got = std::fscanf(f, "%f", &v);
  std::fclose(f);
  // Reading "nan" or "inf" succeeds as a float, so a successful read alone is not enough.
  if (got != 1 || !std::isfinite(v) || !(v > 0)) {
    vdl_log("[XR] refresh-rate.txt holds no usable rate; using 120 Hz\n");
    return 120.0f;
  }
  return v;
}

// Indexed by the resolution option. Row 0 is a placeholder, since preset 0 keeps the size worked
// out from the runtime's recommendation.
const u32 qresolution_sizes[6][2] = {{0, 0}, {1280, 1344}, {1680, 1760}, {2550, 2640}, {2940, 3080}, {3360, 3520}};

// Shrinks the recommended size so that its longer side is at most 2160, then cuts it to the
// limits, then lets a fitting preset replace it. A recommendation of 4000x4320 is halved to
// 2000x2160, while 1440x1584 stays, as the scale does not go above 1.
void xr_eye_size(u32 rw, u32 rh, u32 mw, u32 mh, s32 limit, s32 vw, s32 vh, s32 preset, u32* w, u32* h) {
  const u32 big = rw > rh ? rw : rh;
  const double s = big > 0 ? (2160.0 / double(big) < 1.0 ? 2160.0 / double(big) : 1.0) : 1.0;
  u32 ew = u32(double(rw) * s), eh = u32(double(rh) * s);
  // A limit of zero or less becomes 0 and forces the size to 0, which create_eye refuses.
  const u32 lim = limit > 0 ? u32(limit) : 0;
  u32 W = mw < lim ? mw : lim, H = mh < lim ? mh : lim;
  // The sign is tested before the conversion, since a negative value would turn into a huge
  // unsigned one. Negative viewport dimensions set the limit to 0 below.
  if (vw >= 0 && u32(vw) < W) W = u32(vw);
  if (vh >= 0 && u32(vh) < H) H = u32(vh);
  if (vw < 0) W = 0;
  if (vh < 0) H = 0;
  if (ew > W) ew = W;
  if (eh > H) eh = H;
  // A preset is measured against the limits, not the 2160 cap, and must fit in both directions.
  // With limits of 3000x3000, preset 3 (2550x2640) is used, but preset 4 (2940x3080) is refused
  // and the default size stays.
  if (preset != 0) {
    if (preset < 0 || preset > 5 || qresolution_sizes[preset][0] > W || qresolution_sizes[preset][1] > H) {
      vdl_log("[XR] resolution preset exceeds runtime/GPU limits; using default %ux%u\n", ew, eh);
    } else {
      ew = qresolution_sizes[preset][0];
      eh = qresolution_sizes[preset][1];
    }
  }
  *w = ew;
  *h = eh;
}

namespace {

void* gl_resolve(const char* name) { return SDL_GL_GetProcAddress(name); }

bool has_extension(const XrExtensionProperties* list, u32 n, const char* name) {
  for (u32 i = 0; i < n; ++i)
    if (std::strncmp(list[i].extensionName, name, XR_MAX_EXTENSION_NAME_SIZE) == 0) return true;
  return false;
}

// Leaves *out untouched when the lookup fails, so a pointer that started null stays null, and the
// code using it tests for that.
template <typename F>
void look_up(const char* name, F* out) {
  PFN_xrVoidFunction fn = nullptr;
  if (xr_ok(xrGetInstanceProcAddr(xr.instance, name, &fn), name)) *out = reinterpret_cast<F>(fn);
}

// Destroying the instance also destroys the session, spaces and actions made from it, so those
// handles are cleared here without calls of their own. If xr.instance was already cleared, this
// does nothing.
void destroy_instance_at_exit() {
  if (!xr.instance) return;
  xrDestroyInstance(xr.instance);
  xr.instance = XR_NULL_HANDLE;
  xr.session = XR_NULL_HANDLE;
  xr.local_space = XR_NULL_HANDLE;
  xr.action_set = XR_NULL_HANDLE;
  for (XrSpace& space : xr.aim_spaces) space = XR_NULL_HANDLE;
}

u8 create_instance() {
  u32 n = 0;
  if (!XR_CHECK(xrEnumerateInstanceExtensionProperties(nullptr, 0, &n, nullptr))) return 0;
  // At least one element is asked for, because calloc may return null for a size of zero and that
  // would look like running out of memory.
  XrExtensionProperties* props = static_cast<XrExtensionProperties*>(std::calloc(n ? n : 1, sizeof *props));
  if (!props) return 0;
  // OpenXR requires the type of each array element to be set before the call that fills it.
  for (u32 i = 0; i < n; ++i) props[i].type = XR_TYPE_EXTENSION_PROPERTIES;
  u32 got = 0;
  if (!XR_CHECK(xrEnumerateInstanceExtensionProperties(nullptr, n, &got, props))) {
    std::free(props);
    return 0;
  }
  if (got > n) got = n;
  // The OpenGL extension is enabled without looking for it, because nothing works without it: a
  // runtime lacking it fails xrCreateInstance. The other two are optional and are added only when
  // listed.
  const char* enable[3];
  u32 count = 0;
  enable[count++] = XR_KHR_OPENGL_ENABLE_EXTENSION_NAME;
  const bool perf = has_extension(props, got, XR_EXT_PERFORMANCE_SETTINGS_EXTENSION_NAME);
  const bool rate = has_extension(props, got, XR_FB_DISPLAY_REFRESH_RATE_EXTENSION_NAME);
  std::free(props);
  if (perf) enable[count++] = XR_EXT_PERFORMANCE_SETTINGS_EXTENSION_NAME;
  if (rate) enable[count++] = XR_FB_DISPLAY_REFRESH_RATE_EXTENSION_NAME;
  XrInstanceCreateInfo ci{};
  ci.type = XR_TYPE_INSTANCE_CREATE_INFO;
  std::snprintf(ci.applicationInfo.applicationName, sizeof ci.applicationInfo.applicationName, "Vandrel II VR");
  ci.applicationInfo.applicationVersion = 1;
  std::snprintf(ci.applicationInfo.engineName, sizeof ci.applicationInfo.engineName, "Orsekton VR");
  ci.applicationInfo.engineVersion = 1;
  ci.applicationInfo.apiVersion = XR_MAKE_VERSION(1, 0, 34);
  ci.enabledExtensionCount = count;
  ci.enabledExtensionNames = enable;
  if (!xr_ok(xrCreateInstance(&ci, &xr.instance), "xrCreateInstance(&ci,&instance)")) {
    // Later code takes a non-null instance for a live one, so a failed creation must leave null.
    xr.instance = XR_NULL_HANDLE;
    return 0;
  }
  // A run that ends anywhere else than through the front end's close (a
  // fatal stop, a trap, any exit()) still gives the instance back, and with
  // it everything made from it.
  static bool exit_hook;
  // atexit would run the hook once for each registration, so a second start in the same process
  // must not add it again.
  if (!exit_hook) {
    exit_hook = true;
    std::atexit(destroy_instance_at_exit);
  }
  if (perf) look_up("xrPerfSettingsSetPerformanceLevelEXT", &xr.set_performance);
  if (rate) {
    look_up("xrEnumerateDisplayRefreshRatesFB", &xr.enumerate_rates);
    look_up("xrRequestDisplayRefreshRateFB", &xr.request_rate);
    look_up("xrGetDisplayRefreshRateFB", &xr.get_rate);
  }
  return 1;
}

// This check cannot be left out: OpenXR refuses to create an OpenGL session unless the graphics
// requirements were queried first. It needs the current GL context from open_window.
u8 check_gl_version() {
  PFN_xrGetOpenGLGraphicsRequirementsKHR requirements = nullptr;
  look_up("xrGetOpenGLGraphicsRequirementsKHR", &requirements);
  if (!requirements) return 0;
  XrGraphicsRequirementsOpenGLKHR req{};
  req.type = XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR;
  if (!XR_CHECK(requirements(xr.instance, xr.system, &req))) return 0;
  GLint major = 0, minor = 0;
  gl.GetIntegerv(GL_MAJOR_VERSION, &major);
  gl.GetIntegerv(GL_MINOR_VERSION, &minor);
  // Packs the GL version like an XrVersion, major in the top 16 bits and minor in the next 16, so
  // plain comparisons work. OpenGL 4.6 becomes 0x0004000600000000.
  const XrVersion have = (XrVersion(u32(major)) << 48) | (XrVersion(u32(minor) & 0xFFFF) << 32);
  if (have < req.minApiVersionSupported || have > req.maxApiVersionSupported) {
    vdl_log("[XR] OpenGL version outside runtime range\n");
    return 0;
  }
  return 1;
}

// Only picks the rate; session_state asks for it once the session has begun. Failures here do not
// stop the start, because the headset can run at the runtime's own rate.
void choose_refresh_rate() {
  if (!xr.enumerate_rates) return;
  u32 n = 0;
  if (!xr_ok(xr.enumerate_rates(xr.session, 0, &n, nullptr), "enumerate_rates(session,0,&count,nullptr)") || n == 0)
    return;
  if (n > 64) n = 64;
  float rates[64];
  u32 got = 0;
  if (!xr_ok(xr.enumerate_rates(xr.session, n, &got, rates), "enumerate_rates(session,count,&count,rates)")) return;
  // The count comes back from the runtime, so it is held to the room in the array before the loops
  // use it.
  if (got > n) got = n;
  const float preference = xr_rate_preference();
  vdl_log("[XR] supported refresh rates:");
  for (u32 i = 0; i < got; ++i) vdl_log(" %.0f", double(rates[i]));
  vdl_log(" Hz\n");
  xr.preferred_rate = qrefresh_choose(rates, got, preference);
  vdl_log("[XR] display preference %.0f Hz; supported selection %.0f Hz\n", double(preference),
          double(xr.preferred_rate));
}

// The whole list is scanned, so sRGB wins wherever it stands and the runtime's own order of
// preference plays no part.
u8 choose_format() {
  u32 n = 0;
  if (!XR_CHECK(xrEnumerateSwapchainFormats(xr.session, 0, &n, nullptr))) return 0;
  s64* formats = static_cast<s64*>(std::calloc(n ? n : 1, sizeof(s64)));
  if (!formats) return 0;
  u32 got = 0;
  if (!XR_CHECK(xrEnumerateSwapchainFormats(xr.session, n, &got, formats))) {
    std::free(formats);
    return 0;
  }
  if (got > n) got = n;
  bool srgb = false, rgba = false;
  for (u32 i = 0; i < got; ++i) {
    srgb |= formats[i] == GL_SRGB8_ALPHA8;
    rgba |= formats[i] == GL_RGBA8;
  }
  std::free(formats);
  if (!srgb && !rgba) {
    vdl_log("[XR] No supported 8-bit color swapchain\n");
    return 0;
  }
  xr.format = srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
  // The board renderer writes the arcade's own colour values, which the
  // compositor then takes as sRGB.
  if (srgb) gl.Disable(GL_FRAMEBUFFER_SRGB);
  vdl_log("[XR] swapchain %s; sRGB write control %s\n", srgb ? "sRGB (raw arcade values)" : "RGBA8 (legacy fallback)",
          "available");
  return 1;
}

// Builds one eye's swapchain, its depth buffer and a framebuffer for each image. A return of 0
// leaves what was made so far in xr.eyes[i].
u8 create_eye(int i, const XrViewConfigurationView& v, GLint limit, const GLint* dims) {
  xr_eye& e = xr.eyes[i];
  u32 w = 0, h = 0;
  xr_eye_size(v.recommendedImageRectWidth, v.recommendedImageRectHeight, v.maxImageRectWidth, v.maxImageRectHeight,
              limit, dims[0], dims[1], fe.options.resolution, &w, &h);
  if (w == 0 || h == 0) return 0;
  XrSwapchainCreateInfo ci{};
  ci.type = XR_TYPE_SWAPCHAIN_CREATE_INFO;
  ci.usageFlags = XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_SAMPLED_BIT;
  ci.format = xr.format;
  ci.sampleCount = 1;
  ci.width = w;
  ci.height = h;
  ci.faceCount = 1;
  ci.arraySize = 1;
  ci.mipCount = 1;
  if (!xr_ok(xrCreateSwapchain(xr.session, &ci, &e.swapchain), "xrCreateSwapchain(session,&ci,&eyes[i].swapchain)"))
    return 0;
  e.width = w;
  e.height = h;
  u32 n = 0;
  if (!XR_CHECK(xrEnumerateSwapchainImages(e.swapchain, 0, &n, nullptr)) || n == 0 || n > 64) return 0;
  e.images = static_cast<XrSwapchainImageOpenGLKHR*>(std::calloc(n, sizeof *e.images));
  e.framebuffers = static_cast<u32*>(std::calloc(n, sizeof(u32)));
  if (!e.images || !e.framebuffers) return 0;
  for (u32 k = 0; k < n; ++k) e.images[k].type = XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR;
  u32 got = 0;
  if (!xr_ok(xrEnumerateSwapchainImages(e.swapchain, n, &got, reinterpret_cast<XrSwapchainImageBaseHeader*>(e.images)),
             "xrEnumerateSwapchainImages(eyes[i].swapchain,n,&n,images)"))
    return 0;
  // The smaller of the two counts, so the loops below stay within both arrays.
  e.image_count = got < n ? got : n;
  // One depth buffer serves the framebuffers of all this eye's images, so it has the same size as
  // the swapchain.
  hgl.GenRenderbuffers(1, &e.depth);
  hgl.BindRenderbuffer(GL_RENDERBUFFER, e.depth);
  hgl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, GLsizei(w), GLsizei(h));
  hgl.BindRenderbuffer(GL_RENDERBUFFER, 0);
  gl.GenFramebuffers(GLsizei(e.image_count), e.framebuffers);
  u8 complete = 1;
  for (u32 k = 0; k < e.image_count; ++k) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, e.framebuffers[k]);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.images[k].image, 0);
    hgl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, e.depth);
    // Noted rather than returned at once, so that the loop ends normally and the default
    // framebuffer is bound again below.
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) complete = 0;
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  xr.views[i] = XrView{};
  xr.views[i].type = XR_TYPE_VIEW;
  return complete;
}

// The order follows what each step needs: the system for the GL check, that check for the session,
// the session for spaces, actions and swapchains, and the format for the eyes and the menu layer.
u8 open_headset() {
  if (!create_instance()) return 0;
  XrSystemGetInfo si{};
  si.type = XR_TYPE_SYSTEM_GET_INFO;
  si.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
  if (!XR_CHECK(xrGetSystem(xr.instance, &si, &xr.system))) return 0;
  if (!check_gl_version()) return 0;
  // Describes the GL context current on this thread, so open_window must have run on the same one.
  const void* binding = xr_graphics_binding();
  if (!binding) return 0;
  XrSessionCreateInfo sci{};
  sci.type = XR_TYPE_SESSION_CREATE_INFO;
  sci.next = binding;
  sci.systemId = xr.system;
  if (!xr_ok(xrCreateSession(xr.instance, &sci, &xr.session), "xrCreateSession(instance,&sci,&session)")) {
    xr.session = XR_NULL_HANDLE;
    return 0;
  }
  choose_refresh_rate();
  XrReferenceSpaceCreateInfo rs{};
  rs.type = XR_TYPE_REFERENCE_SPACE_CREATE_INFO;
  rs.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_LOCAL;
  rs.poseInReferenceSpace.orientation.w = 1;
  if (!xr_ok(xrCreateReferenceSpace(xr.session, &rs, &xr.local_space),
             "xrCreateReferenceSpace(session,&rs,&local_space)"))
    return 0;
  if (!actions_init()) return 0;
  if (!choose_format()) return 0;
  u32 n = 0;
  if (!XR_CHECK(xrEnumerateViewConfigurationViews(xr.instance, xr.system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 0,
                                                  &n, nullptr)))
    return 0;
  // Exactly two views are needed, because v and the eye loop below are made for two.
  if (n != 2) {
    vdl_log("[XR] stereo view configuration reports %u views\n", n);
    return 0;
  }
  XrViewConfigurationView v[2] = {};
  v[0].type = v[1].type = XR_TYPE_VIEW_CONFIGURATION_VIEW;
  if (!XR_CHECK(xrEnumerateViewConfigurationViews(xr.instance, xr.system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 2,
                                                  &n, v)))
    return 0;
  GLint tex = 0, rb = 0, dims[2] = {0, 0};
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &tex);
  gl.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &rb);
  gl.GetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
  // Colour goes to a texture and depth to a renderbuffer of equal size, so the smaller limit holds
  // for both.
  const GLint limit = tex < rb ? tex : rb;
  for (int i = 0; i < 2; ++i)
    if (!create_eye(i, v[i], limit, dims)) return 0;
  // Opened last and without a result to test, so a missing menu layer does not fail the start.
  menu_layer_open(xr.format);
  return 1;
}

// Where the start stopped, for the message that says why.
enum start_stage { STAGE_DISPLAY, STAGE_NO_REAL_WINDOW, STAGE_WINDOW, STAGE_HEADSET, STAGE_GUN_MODEL, STAGE_RENDERER };
// Set before a step begins, so after a failure it names the step that was under way.
start_stage stage;
// Holds the name of the refused driver, "offscreen" or "dummy", for the message.
char stage_detail[16];
// SDL's error text of the SDL call that failed the start, taken right at
// that call: SDL leaves error texts behind from calls that went on fine (an
// audio server not found, a device probe), so its last error at the end of
// the start would often name something else.
char sdl_cause[256];

void note_sdl_failure() { std::snprintf(sdl_cause, sizeof sdl_cause, "%s", SDL_GetError()); }

// 1 when the user asked SDL for this video driver ("SDL_VIDEODRIVER" names
// it, alone or in a list).
bool driver_asked(const char* driver) {
  // Only whole entries of the comma-separated list count: "x11,dummy" asks for dummy, "dummy2"
  // does not. After a partial match the search goes on behind it.
  const char* asked = vdl_env("SDL_VIDEODRIVER");
  if (!asked) return false;
  const size_t len = std::strlen(driver);
  for (const char* p = asked; (p = std::strstr(p, driver)) != nullptr; p += len)
    if ((p == asked || p[-1] == ',') && (p[len] == 0 || p[len] == ',')) return true;
  return false;
}

u8 open_window() {
  stage = STAGE_DISPLAY;
  // The sound's start says in one line of its own when there is no device.
  vdl_alsa_errors_quiet();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
    note_sdl_failure();
    return 0;
  }
  xr.sdl_up = 1;
  // Without a display SDL may fall back to a driver that shows nothing; the
  // game would then run unseen until killed. Only a user who asked for such
  // a driver gets it.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) && !driver_asked(driver)) {
    stage = STAGE_NO_REAL_WINDOW;
    std::snprintf(stage_detail, sizeof stage_detail, "%s", driver);
    return 0;
  }
  stage = STAGE_WINDOW;
  // SDL reads these attributes when the window and context are created, so setting them later
  // would have no effect on this window.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
  if (vdl_env_set("VDVR_TEST_HIDDEN")) flags |= SDL_WINDOW_HIDDEN;
  xr.window = SDL_CreateWindow("Vandrel II VR", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 960, flags);
  if (!xr.window) {
    note_sdl_failure();
    return 0;
  }
  xr.context = SDL_GL_CreateContext(xr.window);
  if (!xr.context) {
    note_sdl_failure();
    return 0;
  }
  // Needs the context that SDL_GL_CreateContext has just made current. gpu_ready is set only when
  // both sets of functions have loaded.
  if (!gl_load(gl_resolve) || !host_gl_load(gl_resolve)) return 0;
  xr.gpu_ready = 1;
  gl.Disable(GL_FRAMEBUFFER_SRGB);
  // With an interval of 0, swapping the window's buffers does not wait for the monitor's refresh.
  SDL_GL_SetSwapInterval(0);
  return 1;
}

// Runs for both modes with a current GL context. Stage is switched around the gun load so that a
// missing model is not reported as a renderer failure.
u8 open_common() {
  stage = STAGE_RENDERER;
  if (!qgl_init()) return 0;
  stage = STAGE_GUN_MODEL;
  // The second model is tried only when the first cannot be loaded; with neither, the start fails.
  // The machine gun below is optional.
  if (!qgun_init("models/orsek-gun.vdgun") && !qgun_init("models/player-gun.vdgun")) return 0;
  stage = STAGE_RENDERER;
  if (!qgun_load_weapon(1, "models/machine-gun.vdgun"))
    vdl_log("[GUN] Machine gun asset unavailable; using pistol fallback\n");
  if (!qui_init()) return 0;
  fe.active_w = s32(xr.eyes[0].width);
  fe.active_h = s32(xr.eyes[0].height);
  if (!vdl_gl_init()) return 0;
  pz31_gl_set_gun_flash(0);
  // Sound has no say in the result: the start goes on whether or not a device opens.
  vdl_audio_open();
  vdl_audio_volume(fe.options.game_volume);
  // Set after the last step that can fail, so it marks a complete start.
  xr.active = 1;
  const char* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
  // The desktop mode has no eyes: it draws into its window, whose size it
  // says instead.
  if (fe.desktop) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(xr.window, &w, &h);
    vdl_log("[DESKTOP] Renderer initialized: window %dx%d; %s\n", w, h, renderer ? renderer : "unknown");
  } else {
    vdl_log("[XR] Renderer initialized: %ux%u per eye; %s\n", xr.eyes[0].width, xr.eyes[0].height,
            renderer ? renderer : "unknown");
  }
  return 1;
}

// The display the environment names when none could be opened: a named
// display that does not answer (no server serves it, or it refuses this
// user) is told as such, not as a display that is not set. "" when neither
// DISPLAY nor WAYLAND_DISPLAY names one.
const char* named_display() {
  // The text lives in one static buffer that the next call rewrites. The length caps make it fit:
  // two names of 150 characters and 85 of fixed text come to 385.
  static char text[400];
  const char* x = vdl_env("DISPLAY");
  const char* wayland = vdl_env("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as not set.
  const bool has_x = x && x[0], has_wayland = wayland && wayland[0];
  if (has_x && has_wayland)
    std::snprintf(text, sizeof text,
                  "neither the display \"%.150s\" (DISPLAY) nor the Wayland display \"%.150s\" (WAYLAND_DISPLAY) "
                  "answers",
                  x, wayland);
  else if (has_x)
    std::snprintf(text, sizeof text, "the display \"%.300s\" (DISPLAY) does not answer", x);
  else if (has_wayland)
    std::snprintf(text, sizeof text, "the Wayland display \"%.300s\" (WAYLAND_DISPLAY) does not answer", wayland);
  else
    text[0] = 0;
  return text;
}

// The stage that failed, for the log line of a failed start without an
// SDL cause.
const char* failed_stage() {
  switch (stage) {
    case STAGE_DISPLAY:
      return named_display()[0] ? named_display() : "no display could be opened";
    case STAGE_NO_REAL_WINDOW: {
      if (!named_display()[0]) return "no display was found, and the video driver shows no window";
      static char text[480];
      std::snprintf(text, sizeof text, "%s, and the video driver shows no window", named_display());
      return text;
    }
    case STAGE_WINDOW:
      return "the window with its OpenGL 4.3 context could not be opened";
    case STAGE_HEADSET:
      // "Above" points to the line xr_ok has already logged. Without a recorded call, the failure
      // came from a check that OpenXR did not report, such as a missing graphics binding.
      return xr_failed_call[0] ? "the OpenXR call above failed" : "the headset's session could not be set up";
    case STAGE_GUN_MODEL:
      return "the gun model could not be loaded";
    case STAGE_RENDERER:
      return "the OpenGL renderer could not be set up";
  }
  return "";
}

// The start-up message for the stage that failed.
void say_why(const char* mode) {
  const char* sdl = sdl_cause[0] ? sdl_cause : "no reason given";
  // Desktop mode must not be told to try --desktop. The comparison depends on the exact text
  // vdl_vr_open passes as mode.
  const char* other = std::strcmp(mode, "Desktop mode") == 0
                          ? "run it without window: --headless"
                          : "play in a desktop window: --desktop, or run it without window: --headless";
  switch (stage) {
    case STAGE_DISPLAY:
      if (named_display()[0])
        std::snprintf(vdl_vr_error, sizeof vdl_vr_error,
                      "%s could not start: %s (%s). Start its display server, or start it in a desktop session, "
                      "or run it without window: --headless.",
                      mode, named_display(), sdl);
      else
        std::snprintf(vdl_vr_error, sizeof vdl_vr_error,
                      "%s could not start: no display could be opened (%s). Start it in a desktop session (DISPLAY "
                      "or WAYLAND_DISPLAY set), or run it without window: --headless.",
                      mode, sdl);
      break;
    case STAGE_NO_REAL_WINDOW:
      if (named_display()[0])
        std::snprintf(vdl_vr_error, sizeof vdl_vr_error,
                      "%s could not start: %s, and SDL's \"%s\" video driver shows no window. Start its display "
                      "server, or start it in a desktop session, set SDL_VIDEODRIVER=%s to run it unseen on "
                      "purpose, or run it without window: --headless.",
                      mode, named_display(), stage_detail, stage_detail);
      else
        std::snprintf(vdl_vr_error, sizeof vdl_vr_error,
                      "%s could not start: no display was found, and SDL's \"%s\" video driver shows no window. "
                      "Start it in a desktop session (DISPLAY or WAYLAND_DISPLAY set), set SDL_VIDEODRIVER=%s to "
                      "run it unseen on purpose, or run it without window: --headless.",
                      mode, stage_detail, stage_detail);
      break;
    case STAGE_WINDOW:
      std::snprintf(vdl_vr_error, sizeof vdl_vr_error,
                    "%s could not start: the window with its OpenGL 4.3 context could not be opened (%s). It "
                    "needs a graphics driver with OpenGL 4.3; or %s.",
                    mode, sdl, other);
      break;
    case STAGE_HEADSET: {
      // The loader's results before an instance exists have no name to ask
      // for; the two a player meets most are said in words.
      const char* what = !xr_failed_call[0]                                 ? "the runtime gave no OpenGL session"
                         : xr_failed_result == XR_ERROR_RUNTIME_UNAVAILABLE ? "no OpenXR runtime is installed or active"
                         : xr_failed_result == XR_ERROR_FORM_FACTOR_UNAVAILABLE ? "the runtime finds no headset"
                                                                                : "";
      // The brackets hold the plain explanation, the failed call, or both joined by "; ". A result
      // without an explanation shows the call alone, and a failure without a recorded call shows
      // the explanation alone.
      std::snprintf(vdl_vr_error, sizeof vdl_vr_error,
                    "%s could not start: no OpenXR headset could be opened (%s%s%s). Connect your headset and select "
                    "an OpenXR runtime with OpenGL support, or %s.",
                    mode, what, *what && xr_failed_call[0] ? "; " : "", xr_failed_call, other);
      break;
    }
    case STAGE_GUN_MODEL:
      std::snprintf(vdl_vr_error, sizeof vdl_vr_error,
                    "%s could not start: the gun model models/orsek-gun.vdgun is missing or damaged. Keep the "
                    "models/ folder of the build beside the program (copy it along with the program).",
                    mode);
      break;
    case STAGE_RENDERER: {
      // The log is named only where its lines on the failure reached it.
      const char* log = vdl_log_whole();
      // When log is null, the " (see ...)" part drops out because its three pieces print as empty
      // strings.
      std::snprintf(vdl_vr_error, sizeof vdl_vr_error,
                    "%s could not start: its OpenGL renderer could not be set up%s%s%s. It needs a graphics driver "
                    "with OpenGL 4.3; or %s.",
                    mode, log ? " (see " : "", log ? log : "", log ? ")" : "", other);
      break;
    }
  }
}

}  // namespace

// Returns 1 with everything open, or 0 after writing vdl_vr_error and calling pz31_host_close.
int vdl_vr_open() {
  // Clears what an earlier attempt recorded, so that a new failure is not explained by an old one.
  vdl_vr_error[0] = 0;
  xr_failed_call[0] = 0;
  sdl_cause[0] = 0;
  fe.replay_input = fe_inputs_given();
  // Comes before all that depends on the options: the filter and scales just below, the eye size
  // in create_eye and the volume in open_common.
  qoptions_load(FE_OPTIONS_FILE, &fe.options);
  fe_svc.gl_set_filter(fe.options.texture_filtering);
  fe.boot_player_side = fe.options.player_side;
  fe.boot_resolution = fe.options.resolution;
  // Hands count as in xr.hand_paths, so a left-handed player gets 0 and a right-handed one 1.
  fe.active_weapon_hand = 1 - (fe.options.left_handed ? 1 : 0);
  // Options are whole numbers: a world scale of 100 percent becomes 1.0, and a view distance of
  // 150 cm becomes 1.5.
  qvr_world_scale = float(fe.options.world_scale) / 100.0f;
  qvr_view_distance = float(fe.options.view_distance) / 100.0f;
  fe.desktop = vdl_env_set("VDVR_DESKTOP") ? 1 : 0;
  qvr_flat_view = fe.desktop && !vdl_env_set("VDVR_SCENE_VIEW") ? 1 : 0;
  vdl_online_init();
  fe_svc.online_set_startup_skip(fe.options.skip_startup);
  vdl_log("[VR SCALE] %.6f reconstructed units/metre; world size %d%%; view distance %d cm\n",
          double(qvr_units_per_meter), fe.options.world_scale, fe.options.view_distance);
  vdl_log("[OPTIONS] laser %s; cover %s; default hand %s; trigger handoff enabled (left menu: options)\n",
          fe.options.laser_enabled ? "ON" : "OFF", fe.options.physical_crouch ? "PHYSICAL" : "GRIP",
          fe.options.left_handed ? "LEFT" : "RIGHT");
  vdl_log("[OPTIONS] gun angle %+d deg\n", fe.options.gun_pitch);
  // The window opens in headset mode too, because its GL context is the one handed to the OpenXR
  // session.
  u8 up = open_window();
  if (up && !fe.desktop) {
    stage = STAGE_HEADSET;
    up = open_headset();
  }
  if (up && open_common()) return 1;
  // Each mode's failure under its own tag, with the text of the SDL call
  // that failed; when none did, the stage that failed (its own line above
  // tells the details, or the message below does).
  const char* tag = fe.desktop ? "DESKTOP" : "XR";
  if (sdl_cause[0])
    vdl_log("[%s] initialization failed; SDL: %s\n", tag, sdl_cause);
  else
    vdl_log("[%s] initialization failed: %s\n", tag, failed_stage());
  // The message is written before closing, since an OpenXR call that failed through xr_ok during
  // the close would replace the recorded cause.
  say_why(fe.desktop ? "Desktop mode" : "Headset mode");
  pz31_host_close();
  return 0;
}
