// A small OpenXR application written against nothing but the OpenXR headers
// (and GLX for its graphics binding): it finds whatever runtime the loader
// finds, asks it what an application asks first (instance, system, view and
// blend configurations, reference spaces, the controllers' profile and
// bound sources), starts a session with one swapchain per eye, runs a few
// frames once the session is visible, then asks to exit and takes every
// object down again. Used to check that the test runtime stands on its own
// for any client, without the tests' hooks.
//
//   vdl_xr_client DISPLAY [misuse]
//
// "misuse" adds one call that breaks the API's rules (a record of the wrong
// type), so that a test can see the validation layer speak.
//
// Prints what it found, one "name: value" line each; exit status 0 when
// every call succeeded and what the runtime reported is usable: tracked
// views with a field of view at a standing height, both controllers
// tracked, frames paced at the reported display period.
#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
#include <GL/glx.h>
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Mesa's threads outlive main: their memory is no leak of this program.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

constexpr int FRAMES = 10;  // frames rendered after the session became visible

// Global because failed, path and instance_function all need it. It is null before create_instance
// succeeds and again after the teardown in run, and failed tests for that.
XrInstance instance = XR_NULL_HANDLE;

// An OpenXR record of the given type, everything else zero.
template <typename T>
T record(XrStructureType type) {
  // The empty braces zero the whole record, which leaves its next pointer null, so no extension
  // chain follows it unless the caller sets one.
  T r{};
  r.type = type;
  return r;
}

// Reports a failed call with the runtime's name for its result; true when
// the call failed.
bool failed(XrResult r, const char* call) {
  // Success here means any result that is not negative. Qualified successes such as
  // XR_EVENT_UNAVAILABLE or XR_SESSION_NOT_FOCUSED pass, and the event loop and xrSyncActions rely
  // on that.
  if (XR_SUCCEEDED(r)) return false;
  char name[XR_MAX_RESULT_STRING_SIZE] = "";
  // The runtime can only name a result once there is an instance. Before that, or if the naming
  // call itself fails, the number is printed instead, so a result of -2 reads "-2".
  if (instance == XR_NULL_HANDLE || XR_FAILED(xrResultToString(instance, r, name)))
    std::snprintf(name, sizeof name, "%d", int(r));
  std::printf("FAILED: %s: %s\n", call, name);
  return true;
}
// Returns 1 from the enclosing function, so it fits only functions whose int result is 0 for
// success. The call's own source text becomes the name in the failure line. It expands to a bare
// if, so an else written after it would pair with that if.
#define XR_CHECK(call) \
  if (failed((call), #call)) return 1

// Returns 1 so that a caller can report and leave in one statement, with the same status XR_CHECK
// gives.
int fail(const char* why) {
  std::printf("FAILED: %s\n", why);
  return 1;
}

// The GL side: a context on an unmapped window of the display, current on
// this thread, and the framebuffer calls that clear an eye image.
struct gl_context {
  // The handles start null so that gl_close can tell which of them were made. The visual and the
  // config are kept after opening because the session's graphics binding names them too.
  Display* display = nullptr;
  GLXFBConfig config = nullptr;
  XVisualInfo* visual = nullptr;
  Window window = 0;
  GLXContext context = nullptr;
  int major = 0, minor = 0;
  // Filled in by gl_open through glXGetProcAddressARB, since libGL need not export these entry
  // points for linking. They may be called only while the context is current.
  void (*GenFramebuffers)(GLsizei, GLuint*) = nullptr;
  void (*DeleteFramebuffers)(GLsizei, const GLuint*) = nullptr;
  void (*BindFramebuffer)(GLenum, GLuint) = nullptr;
  void (*FramebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint) = nullptr;
};

// F is deduced from the member that receives the address, so the cast always matches the pointer's
// declared signature. Returns false when GLX gives no address.
template <typename F>
bool gl_function(const char* name, F* out) {
  *out = reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
  return *out != nullptr;
}

int gl_open(const char* display_name, gl_context* gl) {
  gl->display = XOpenDisplay(display_name);
  if (!gl->display) return fail("cannot open the X display");
  // Name and value pairs closed by None. The colour sizes are minimums, and X_RENDERABLE restricts
  // the choice to configurations with a visual, which the window below needs.
  const int attributes[] = {GLX_X_RENDERABLE,
                            True,
                            GLX_DRAWABLE_TYPE,
                            GLX_WINDOW_BIT,
                            GLX_RENDER_TYPE,
                            GLX_RGBA_BIT,
                            GLX_RED_SIZE,
                            8,
                            GLX_GREEN_SIZE,
                            8,
                            GLX_BLUE_SIZE,
                            8,
                            GLX_DOUBLEBUFFER,
                            True,
                            None};
  int n = 0;
  GLXFBConfig* configs = glXChooseFBConfig(gl->display, DefaultScreen(gl->display), attributes, &n);
  if (!configs || n == 0) return fail("no GLX frame-buffer configuration");
  // GLX sorts the matches by its own preference rules, so the first is taken. XFree releases only
  // the array; the configuration handle copied out of it stays valid.
  gl->config = configs[0];
  XFree(configs);
  gl->visual = glXGetVisualFromFBConfig(gl->display, gl->config);
  if (!gl->visual) return fail("no visual for the GLX configuration");
  const Window root = RootWindow(gl->display, gl->visual->screen);
  XSetWindowAttributes wa{};
  // The window's visual may differ from the root's, and a window cannot inherit a colormap made
  // for another visual. One is therefore created for exactly this visual.
  wa.colormap = XCreateColormap(gl->display, root, gl->visual->visual, AllocNone);
  gl->window = XCreateWindow(gl->display, root, 0, 0, 16, 16, 0, gl->visual->depth, InputOutput, gl->visual->visual,
                             CWColormap, &wa);
  gl->context = glXCreateNewContext(gl->display, gl->config, GLX_RGBA_TYPE, nullptr, True);
  if (!gl->window || !gl->context) return fail("cannot create the GL window or context");
  // Has to come before glGetString, which returns null when no context is current. The context
  // then stays current through all rendering, until gl_close.
  if (!glXMakeContextCurrent(gl->display, gl->window, gl->window, gl->context)) return fail("context not current");
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // Only the leading numbers are read: a string that starts "4.6 (Compatibility Profile)" gives
  // major 4 and minor 6. query_system compares them with the runtime's minimum.
  if (!version || std::sscanf(version, "%d.%d", &gl->major, &gl->minor) != 2) return fail("no GL version");
  if (!gl_function("glGenFramebuffers", &gl->GenFramebuffers) ||
      !gl_function("glDeleteFramebuffers", &gl->DeleteFramebuffers) ||
      !gl_function("glBindFramebuffer", &gl->BindFramebuffer) ||
      !gl_function("glFramebufferTexture2D", &gl->FramebufferTexture2D))
    return fail("no framebuffer objects");
  std::printf("gl: %d.%d\n", gl->major, gl->minor);
  return 0;
}

// Releases the context from the thread before destroying it, and closes the display last because
// every other call goes through it. The null tests let it take a partly opened gl_context.
void gl_close(gl_context* gl) {
  if (!gl->display) return;
  glXMakeContextCurrent(gl->display, None, None, nullptr);
  if (gl->context) glXDestroyContext(gl->display, gl->context);
  if (gl->window) XDestroyWindow(gl->display, gl->window);
  if (gl->visual) XFree(gl->visual);
  XCloseDisplay(gl->display);
}

// An extension function of the instance.
template <typename F>
XrResult instance_function(const char* name, F* out) {
  // Extension functions are fetched through the instance because the loader is not required to
  // export them. The name passed must belong to an extension that create_instance enabled.
  return xrGetInstanceProcAddr(instance, name, reinterpret_cast<PFN_xrVoidFunction*>(out));
}

int create_instance(bool misuse) {
  uint32_t n = 0;
  // The two-call pattern used throughout: capacity 0 asks only for the count, then a second call
  // with storage of that size fills it. Output records need their type set before the second call,
  // hence the typed fill of the vector.
  XR_CHECK(xrEnumerateInstanceExtensionProperties(nullptr, 0, &n, nullptr));
  std::vector<XrExtensionProperties> extensions(n, record<XrExtensionProperties>(XR_TYPE_EXTENSION_PROPERTIES));
  XR_CHECK(xrEnumerateInstanceExtensionProperties(nullptr, n, &n, extensions.data()));
  bool gl = false;
  for (const XrExtensionProperties& e : extensions)
    gl |= std::strcmp(e.extensionName, XR_KHR_OPENGL_ENABLE_EXTENSION_NAME) == 0;
  // xrCreateInstance would refuse an extension that is not offered; testing first gives a message
  // that says which need was not met.
  if (!gl) return fail("the runtime offers no OpenGL binding");
  const char* const wanted[] = {XR_KHR_OPENGL_ENABLE_EXTENSION_NAME};
  auto ci = record<XrInstanceCreateInfo>(XR_TYPE_INSTANCE_CREATE_INFO);
  std::snprintf(ci.applicationInfo.applicationName, sizeof ci.applicationInfo.applicationName, "vdl xr client");
  ci.applicationInfo.applicationVersion = 1;
  ci.applicationInfo.apiVersion = XR_CURRENT_API_VERSION;
  ci.enabledExtensionCount = 1;
  ci.enabledExtensionNames = wanted;
  XR_CHECK(xrCreateInstance(&ci, &instance));
  auto ip = record<XrInstanceProperties>(XR_TYPE_INSTANCE_PROPERTIES);
  XR_CHECK(xrGetInstanceProperties(instance, &ip));
  std::printf("runtime: %s\n", ip.runtimeName);
  if (misuse) {
    // The storage is a full XrInstanceProperties, only its type field is wrong. The result is
    // printed and not checked, so the run goes on whether or not the call is refused.
    auto wrong = record<XrInstanceProperties>(XR_TYPE_SYSTEM_PROPERTIES);
    std::printf("misuse: %d\n", int(xrGetInstanceProperties(instance, &wrong)));
  }
  char type_name[XR_MAX_STRUCTURE_NAME_SIZE] = "";
  XR_CHECK(xrStructureTypeToString(instance, XR_TYPE_FRAME_STATE, type_name));
  std::printf("structure name: %s\n", type_name);
  return 0;
}

// The system and what the application needs of it: the stereo view
// configuration, its views, an opaque blend mode, the GL requirements.
struct system_info {
  XrSystemId id = XR_NULL_SYSTEM_ID;
  // Holds nothing defined until query_system fills it. Index 0 is the left eye and 1 the right,
  // the order that the swapchains, located views and projection views share.
  XrViewConfigurationView views[2];
  XrEnvironmentBlendMode blend = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
};

// Needs the instance, and a GL context whose version gl_open has already read. run calls it before
// creating the session, which depends on the system id and on the requirements query made here.
int query_system(const gl_context& gl, system_info* sys) {
  auto si = record<XrSystemGetInfo>(XR_TYPE_SYSTEM_GET_INFO);
  si.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
  XR_CHECK(xrGetSystem(instance, &si, &sys->id));
  auto sp = record<XrSystemProperties>(XR_TYPE_SYSTEM_PROPERTIES);
  XR_CHECK(xrGetSystemProperties(instance, sys->id, &sp));
  std::printf("system: %s, %u layers, tracking %s%s\n", sp.systemName, sp.graphicsProperties.maxLayerCount,
              sp.trackingProperties.orientationTracking ? "orientation " : "",
              sp.trackingProperties.positionTracking ? "position" : "");

  uint32_t n = 0;
  XR_CHECK(xrEnumerateViewConfigurations(instance, sys->id, 0, &n, nullptr));
  std::vector<XrViewConfigurationType> configurations(n);
  XR_CHECK(xrEnumerateViewConfigurations(instance, sys->id, n, &n, configurations.data()));
  bool stereo = false;
  for (XrViewConfigurationType c : configurations) stereo |= c == XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
  if (!stereo) return fail("no stereo view configuration");
  auto vp = record<XrViewConfigurationProperties>(XR_TYPE_VIEW_CONFIGURATION_PROPERTIES);
  XR_CHECK(xrGetViewConfigurationProperties(instance, sys->id, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, &vp));
  XR_CHECK(
      xrEnumerateViewConfigurationViews(instance, sys->id, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 0, &n, nullptr));
  // The views array has exactly two places and the per-eye loops run over 0 and 1, so any other
  // count is refused before the array is filled.
  if (n != 2) return fail("stereo without two views");
  for (XrViewConfigurationView& v : sys->views) v = record<XrViewConfigurationView>(XR_TYPE_VIEW_CONFIGURATION_VIEW);
  XR_CHECK(xrEnumerateViewConfigurationViews(instance, sys->id, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 2, &n,
                                             sys->views));
  std::printf("eye images: %ux%u\n", sys->views[0].recommendedImageRectWidth, sys->views[0].recommendedImageRectHeight);

  XR_CHECK(
      xrEnumerateEnvironmentBlendModes(instance, sys->id, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 0, &n, nullptr));
  std::vector<XrEnvironmentBlendMode> modes(n);
  XR_CHECK(xrEnumerateEnvironmentBlendModes(instance, sys->id, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, n, &n,
                                            modes.data()));
  if (modes.empty()) return fail("no blend mode");
  // OpenXR lists blend modes in the runtime's order of preference. The first is taken whatever it
  // is, and render_frame submits it with each frame.
  sys->blend = modes[0];

  PFN_xrGetOpenGLGraphicsRequirementsKHR requirements = nullptr;
  XR_CHECK(instance_function("xrGetOpenGLGraphicsRequirementsKHR", &requirements));
  auto req = record<XrGraphicsRequirementsOpenGLKHR>(XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR);
  // Required before xrCreateSession: a runtime refuses to create an OpenGL session for an
  // application that has not asked for these requirements.
  XR_CHECK(requirements(instance, sys->id, &req));
  // XrVersion packs major, minor and patch from the high bits down, so a plain integer comparison
  // orders versions: 3.3.0 is less than 4.0.0. Only the minimum is tested, not the maximum the
  // runtime also reports.
  const XrVersion have = XR_MAKE_VERSION(gl.major, gl.minor, 0);
  if (have < req.minApiVersionSupported) return fail("the GL context is older than the runtime needs");
  return 0;
}

// The controllers: an aim pose and a trigger on each hand.
struct input {
  // In both arrays index 0 is left and 1 is right. One action serves both hands, and the hand
  // paths tell its two sources apart.
  XrActionSet set = XR_NULL_HANDLE;
  XrAction aim = XR_NULL_HANDLE, trigger = XR_NULL_HANDLE;
  XrPath hands[2] = {XR_NULL_PATH, XR_NULL_PATH};
  XrSpace spaces[2] = {XR_NULL_HANDLE, XR_NULL_HANDLE};
};

// Turns a path string into the runtime's handle for it. On failure it prints the string in place
// of a call name and yields XR_NULL_PATH.
XrPath path(const char* text) {
  XrPath p = XR_NULL_PATH;
  if (failed(xrStringToPath(instance, text, &p), text)) return XR_NULL_PATH;
  return p;
}

// Must finish before run attaches the set to the session. After that the set accepts no new
// actions and the runtime no more suggested bindings.
int create_actions(input* in) {
  auto sci = record<XrActionSetCreateInfo>(XR_TYPE_ACTION_SET_CREATE_INFO);
  std::snprintf(sci.actionSetName, sizeof sci.actionSetName, "client");
  std::snprintf(sci.localizedActionSetName, sizeof sci.localizedActionSetName, "Client");
  XR_CHECK(xrCreateActionSet(instance, &sci, &in->set));
  in->hands[0] = path("/user/hand/left");
  in->hands[1] = path("/user/hand/right");
  auto aci = record<XrActionCreateInfo>(XR_TYPE_ACTION_CREATE_INFO);
  // Declaring both hands on the action is what later allows an action space to be made for one
  // hand of it.
  aci.countSubactionPaths = 2;
  aci.subactionPaths = in->hands;
  aci.actionType = XR_ACTION_TYPE_POSE_INPUT;
  std::snprintf(aci.actionName, sizeof aci.actionName, "aim");
  std::snprintf(aci.localizedActionName, sizeof aci.localizedActionName, "Aim");
  XR_CHECK(xrCreateAction(in->set, &aci, &in->aim));
  // The same record is reused for the second action: type and names are overwritten, while the two
  // hand paths stay as set above.
  aci.actionType = XR_ACTION_TYPE_FLOAT_INPUT;
  std::snprintf(aci.actionName, sizeof aci.actionName, "trigger");
  std::snprintf(aci.localizedActionName, sizeof aci.localizedActionName, "Trigger");
  XR_CHECK(xrCreateAction(in->set, &aci, &in->trigger));
  const XrActionSuggestedBinding bindings[] = {
      {in->aim, path("/user/hand/left/input/aim/pose")},
      {in->aim, path("/user/hand/right/input/aim/pose")},
      {in->trigger, path("/user/hand/left/input/trigger/value")},
      {in->trigger, path("/user/hand/right/input/trigger/value")},
  };
  auto sb = record<XrInteractionProfileSuggestedBinding>(XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING);
  sb.interactionProfile = path("/interaction_profiles/oculus/touch_controller");
  // Must equal the number of entries in bindings, which is two actions times two hands.
  sb.countSuggestedBindings = 4;
  sb.suggestedBindings = bindings;
  XR_CHECK(xrSuggestInteractionProfileBindings(instance, &sb));
  return 0;
}

// After the sets are attached: the profile the right hand speaks and the
// name of the first source bound to the trigger.
int report_bindings(XrSession session, const input& in) {
  auto ps = record<XrInteractionProfileState>(XR_TYPE_INTERACTION_PROFILE_STATE);
  XR_CHECK(xrGetCurrentInteractionProfile(session, in.hands[1], &ps));
  char text[XR_MAX_PATH_LENGTH] = "(none)";
  uint32_t n = 0;
  // A null profile is a valid answer, for instance while no profile is active yet, and leaves
  // "(none)" in the text. Converting a null path would be an error, hence the test.
  if (ps.interactionProfile != XR_NULL_PATH)
    XR_CHECK(xrPathToString(instance, ps.interactionProfile, sizeof text, &n, text));
  std::printf("right hand profile: %s\n", text);
  auto bi = record<XrBoundSourcesForActionEnumerateInfo>(XR_TYPE_BOUND_SOURCES_FOR_ACTION_ENUMERATE_INFO);
  bi.action = in.trigger;
  XR_CHECK(xrEnumerateBoundSourcesForAction(session, &bi, 0, &n, nullptr));
  std::vector<XrPath> sources(n);
  XR_CHECK(xrEnumerateBoundSourcesForAction(session, &bi, n, &n, sources.data()));
  std::printf("trigger sources: %u\n", n);
  // No bound source is reported as a count of 0 and is not a failure. There is simply no name to
  // look up.
  if (sources.empty()) return 0;
  auto ni = record<XrInputSourceLocalizedNameGetInfo>(XR_TYPE_INPUT_SOURCE_LOCALIZED_NAME_GET_INFO);
  ni.sourcePath = sources[0];
  // Asks for the hand and the component but not the interaction profile's name, which is left out
  // of the returned text.
  ni.whichComponents = XR_INPUT_SOURCE_LOCALIZED_NAME_USER_PATH_BIT | XR_INPUT_SOURCE_LOCALIZED_NAME_COMPONENT_BIT;
  XR_CHECK(xrGetInputSourceLocalizedName(session, &ni, 0, &n, nullptr));
  // The count reported by the runtime includes the terminating zero, so the buffer can be printed
  // as a C string without adding one.
  std::vector<char> name(n);
  XR_CHECK(xrGetInputSourceLocalizedName(session, &ni, n, &n, name.data()));
  std::printf("first trigger source: %s\n", name.data());
  return 0;
}

struct eye {
  XrSwapchain swapchain = XR_NULL_HANDLE;
  // The textures belong to the runtime and go away with the swapchain; these records only hold
  // their GL names. render_frame picks one by the index that acquiring returns.
  std::vector<XrSwapchainImageOpenGLKHR> images;
  int32_t width = 0, height = 0;
};

int create_swapchains(XrSession session, const system_info& sys, eye eyes[2]) {
  uint32_t n = 0;
  XR_CHECK(xrEnumerateSwapchainFormats(session, 0, &n, nullptr));
  std::vector<int64_t> formats(n);
  XR_CHECK(xrEnumerateSwapchainFormats(session, n, &n, formats.data()));
  if (formats.empty()) return fail("no swapchain format");
  for (int i = 0; i < 2; ++i) {
    auto ci = record<XrSwapchainCreateInfo>(XR_TYPE_SWAPCHAIN_CREATE_INFO);
    ci.usageFlags = XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_SAMPLED_BIT;
    ci.format = formats[0];  // the runtime's preference
    ci.sampleCount = 1;
    ci.width = sys.views[i].recommendedImageRectWidth;
    ci.height = sys.views[i].recommendedImageRectHeight;
    // One face, one layer and one mip level make each image a plain 2D texture, which is how
    // render_frame attaches it.
    ci.faceCount = ci.arraySize = ci.mipCount = 1;
    XR_CHECK(xrCreateSwapchain(session, &ci, &eyes[i].swapchain));
    eyes[i].width = int32_t(ci.width);
    eyes[i].height = int32_t(ci.height);
    XR_CHECK(xrEnumerateSwapchainImages(eyes[i].swapchain, 0, &n, nullptr));
    eyes[i].images.assign(n, record<XrSwapchainImageOpenGLKHR>(XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR));
    // The call takes an array of base headers for any graphics API. The type set in each element
    // tells the runtime that these are OpenGL records.
    XR_CHECK(xrEnumerateSwapchainImages(eyes[i].swapchain, n, &n,
                                        reinterpret_cast<XrSwapchainImageBaseHeader*>(eyes[i].images.data())));
  }
  return 0;
}

// What the frames saw.
struct frame_stats {
  int rendered = 0;
  // This flag and the next start true and are only ever ANDed, so one bad frame marks the whole
  // run. They also stay true if nothing was rendered, which is why run tests the frame count
  // before them.
  bool views_usable = true;
  bool hands_tracked = true;
  float head_height = 0;
  XrDuration period = 0;
  std::chrono::steady_clock::time_point first;  // the first rendered frame's wait
  double seconds = 0;                           // from then to the last one's
};

// Compares the squared length with 1. An all-zero quaternion gives 0 and fails by a distance of 1,
// and a NaN or infinite component fails isfinite.
bool finite_unit(const XrQuaternionf& q) {
  const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  return std::isfinite(n) && std::fabs(n - 1.0f) < 1e-3f;
}

// One pass of wait, begin and end. When the runtime says not to render, the frame is still begun
// and ended, with no layers, because every waited frame has to be completed.
int render_frame(XrSession session, XrSpace local, const system_info& sys, const gl_context& gl, eye eyes[2],
                 const input& in, frame_stats* stats) {
  auto fs = record<XrFrameState>(XR_TYPE_FRAME_STATE);
  // Blocks until the runtime wants the next frame, so the clock read right after it measures the
  // runtime's pacing and not the drawing time.
  XR_CHECK(xrWaitFrame(session, nullptr, &fs));
  const auto now = std::chrono::steady_clock::now();
  // rendered is still 0 here on the first rendered frame, as it is raised only further down. That
  // frame sets the start and gets 0 seconds; the tenth gets the span of nine intervals.
  if (fs.shouldRender && stats->rendered == 0) stats->first = now;
  if (fs.shouldRender) stats->seconds = std::chrono::duration<double>(now - stats->first).count();
  stats->period = fs.predictedDisplayPeriod;
  XR_CHECK(xrBeginFrame(session, nullptr));

  XrActiveActionSet active{in.set, XR_NULL_PATH};
  auto sync = record<XrActionsSyncInfo>(XR_TYPE_ACTIONS_SYNC_INFO);
  sync.countActiveActionSets = 1;
  sync.activeActionSets = &active;
  // Updates the action state, including which controllers drive the aim poses, before the hand
  // spaces are located below.
  XR_CHECK(xrSyncActions(session, &sync));

  // The projection views, the layer and the pointer array are declared outside the if because
  // xrEndFrame at the bottom reads them through ei.
  XrCompositionLayerProjectionView projected[2];
  auto layer = record<XrCompositionLayerProjection>(XR_TYPE_COMPOSITION_LAYER_PROJECTION);
  const XrCompositionLayerBaseHeader* layers[] = {reinterpret_cast<XrCompositionLayerBaseHeader*>(&layer)};
  auto ei = record<XrFrameEndInfo>(XR_TYPE_FRAME_END_INFO);
  ei.displayTime = fs.predictedDisplayTime;
  ei.environmentBlendMode = sys.blend;
  if (fs.shouldRender) {
    auto li = record<XrViewLocateInfo>(XR_TYPE_VIEW_LOCATE_INFO);
    li.viewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    li.displayTime = fs.predictedDisplayTime;
    li.space = local;
    auto vs = record<XrViewState>(XR_TYPE_VIEW_STATE);
    XrView views[2] = {record<XrView>(XR_TYPE_VIEW), record<XrView>(XR_TYPE_VIEW)};
    uint32_t n = 0;
    XR_CHECK(xrLocateViews(session, &li, &vs, 2, &n, views));
    // The valid bits say that a pose may be read, the tracked bits that it is being measured and
    // not estimated. All four are demanded.
    const XrViewStateFlags all = XR_VIEW_STATE_ORIENTATION_VALID_BIT | XR_VIEW_STATE_POSITION_VALID_BIT |
                                 XR_VIEW_STATE_ORIENTATION_TRACKED_BIT | XR_VIEW_STATE_POSITION_TRACKED_BIT;
    // The angles must open to both sides of the view axis: left and down negative, right and up
    // positive. A field of view left at zero fails.
    for (const XrView& v : views)
      stats->views_usable &= (vs.viewStateFlags & all) == all && finite_unit(v.pose.orientation) &&
                             v.fov.angleLeft < 0 && v.fov.angleRight > 0 && v.fov.angleDown < 0 && v.fov.angleUp > 0;
    stats->head_height = (views[0].pose.position.y + views[1].pose.position.y) / 2;
    for (XrSpace hand : in.spaces) {
      auto sl = record<XrSpaceLocation>(XR_TYPE_SPACE_LOCATION);
      XR_CHECK(xrLocateSpace(hand, local, fs.predictedDisplayTime, &sl));
      const XrSpaceLocationFlags tracked =
          XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT | XR_SPACE_LOCATION_POSITION_TRACKED_BIT;
      stats->hands_tracked &= (sl.locationFlags & tracked) == tracked && finite_unit(sl.pose.orientation);
    }

    // Each image goes through acquire, wait, draw and release in that order. It may not be written
    // before the wait succeeds, nor after the release.
    for (int i = 0; i < 2; ++i) {
      uint32_t index = 0;
      XR_CHECK(xrAcquireSwapchainImage(eyes[i].swapchain, nullptr, &index));
      auto wi = record<XrSwapchainImageWaitInfo>(XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO);
      // With a finite timeout the wait could return XR_TIMEOUT_EXPIRED, which is not negative and
      // would pass XR_CHECK with the image not ready.
      wi.timeout = XR_INFINITE_DURATION;
      XR_CHECK(xrWaitSwapchainImage(eyes[i].swapchain, &wi));
      GLuint fbo = 0;
      gl.GenFramebuffers(1, &fbo);
      gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
      gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, eyes[i].images[index].image, 0);
      glViewport(0, 0, eyes[i].width, eyes[i].height);
      // Different colours tell the eyes apart: the left is cleared to a reddish 0.6, 0.3, 0.2 and
      // the right to a bluish 0.2, 0.3, 0.6.
      glClearColor(i ? 0.2f : 0.6f, 0.3f, i ? 0.6f : 0.2f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
      gl.DeleteFramebuffers(1, &fbo);
      XR_CHECK(xrReleaseSwapchainImage(eyes[i].swapchain, nullptr));
      projected[i] = record<XrCompositionLayerProjectionView>(XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW);
      // Submits the very pose and field of view that were located for this display time, so that
      // the compositor knows from where the image was seen.
      projected[i].pose = views[i].pose;
      projected[i].fov = views[i].fov;
      projected[i].subImage.swapchain = eyes[i].swapchain;
      projected[i].subImage.imageRect = {{0, 0}, {eyes[i].width, eyes[i].height}};
    }
    layer.space = local;
    layer.viewCount = 2;
    layer.views = projected;
    ei.layerCount = 1;
    ei.layers = layers;
    ++stats->rendered;
  }
  XR_CHECK(xrEndFrame(session, &ei));
  return 0;
}

int run(const char* display_name, bool misuse) {
  gl_context gl;
  if (gl_open(display_name, &gl)) return 1;
  if (create_instance(misuse)) return 1;
  system_info sys;
  if (query_system(gl, &sys)) return 1;

  // Chained through next into the session's create info. The display, config, window and context
  // must be the ones gl_open used together, and they must outlive the session.
  auto binding = record<XrGraphicsBindingOpenGLXlibKHR>(XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR);
  binding.xDisplay = gl.display;
  binding.visualid = uint32_t(gl.visual->visualid);
  binding.glxFBConfig = gl.config;
  binding.glxDrawable = gl.window;
  binding.glxContext = gl.context;
  auto ci = record<XrSessionCreateInfo>(XR_TYPE_SESSION_CREATE_INFO);
  ci.next = &binding;
  ci.systemId = sys.id;
  XrSession session = XR_NULL_HANDLE;
  XR_CHECK(xrCreateSession(instance, &ci, &session));

  uint32_t n = 0;
  XR_CHECK(xrEnumerateReferenceSpaces(session, 0, &n, nullptr));
  std::vector<XrReferenceSpaceType> types(n);
  XR_CHECK(xrEnumerateReferenceSpaces(session, n, &n, types.data()));
  bool has_local = false, has_stage = false;
  for (XrReferenceSpaceType t : types) {
    has_local |= t == XR_REFERENCE_SPACE_TYPE_LOCAL;
    has_stage |= t == XR_REFERENCE_SPACE_TYPE_STAGE;
  }
  if (!has_local) return fail("no LOCAL reference space");
  if (has_stage) {
    XrExtent2Df bounds{};
    XR_CHECK(xrGetReferenceSpaceBoundsRect(session, XR_REFERENCE_SPACE_TYPE_STAGE, &bounds));
    std::printf("stage: %.1f x %.1f m\n", double(bounds.width), double(bounds.height));
  }
  auto rs = record<XrReferenceSpaceCreateInfo>(XR_TYPE_REFERENCE_SPACE_CREATE_INFO);
  rs.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_LOCAL;
  // The zeroed record has an all-zero orientation, which is no rotation and would be rejected.
  // Setting w to 1 makes it the identity; the action spaces below need the same.
  rs.poseInReferenceSpace.orientation.w = 1;
  XrSpace local = XR_NULL_HANDLE;
  XR_CHECK(xrCreateReferenceSpace(session, &rs, &local));

  input in;
  if (create_actions(&in)) return 1;
  auto ai = record<XrSessionActionSetsAttachInfo>(XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO);
  ai.countActionSets = 1;
  ai.actionSets = &in.set;
  XR_CHECK(xrAttachSessionActionSets(session, &ai));
  if (report_bindings(session, in)) return 1;
  for (int i = 0; i < 2; ++i) {
    auto as = record<XrActionSpaceCreateInfo>(XR_TYPE_ACTION_SPACE_CREATE_INFO);
    as.action = in.aim;
    as.subactionPath = in.hands[i];
    as.poseInActionSpace.orientation.w = 1;
    XR_CHECK(xrCreateActionSpace(session, &as, &in.spaces[i]));
  }

  eye eyes[2];
  if (create_swapchains(session, sys, eyes)) return 1;

  // The session's life: begin on READY, frames while running, ask to exit
  // after FRAMES rendered frames, end on STOPPING, done on EXITING.
  frame_stats stats;
  bool running = false, exit_asked = false, done = false;
  // Each pass drains the events and then runs at most one frame. The limit ends the loop even if
  // EXITING never comes, and done is then still false and fails the run.
  for (int pass = 0; pass < 1000 && !done; ++pass) {
    auto e = record<XrEventDataBuffer>(XR_TYPE_EVENT_DATA_BUFFER);
    XrResult r;
    // Ends when the queue is empty, with XR_EVENT_UNAVAILABLE, or on an error. The check after the
    // loop lets the first through and stops on the second.
    while ((r = xrPollEvent(instance, &e)) == XR_SUCCESS) {
      if (e.type == XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED) {
        const XrSessionState state = reinterpret_cast<const XrEventDataSessionStateChanged&>(e).state;
        if (state == XR_SESSION_STATE_READY) {
          auto bi = record<XrSessionBeginInfo>(XR_TYPE_SESSION_BEGIN_INFO);
          bi.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
          XR_CHECK(xrBeginSession(session, &bi));
          running = true;
        } else if (state == XR_SESSION_STATE_STOPPING) {
          XR_CHECK(xrEndSession(session));
          // No frame may be submitted once the session has ended, so this makes the rest of the
          // loop only poll until EXITING arrives.
          running = false;
        } else if (state == XR_SESSION_STATE_EXITING || state == XR_SESSION_STATE_LOSS_PENDING) {
          done = true;
        }
      }
      // The event just read overwrote the type field. xrPollEvent needs it to say
      // XR_TYPE_EVENT_DATA_BUFFER again before the next call.
      e = record<XrEventDataBuffer>(XR_TYPE_EVENT_DATA_BUFFER);
    }
    XR_CHECK(r);
    if (!running || done) continue;
    if (render_frame(session, local, sys, gl, eyes, in, &stats)) return 1;
    // Asks once only. Frames go on until STOPPING arrives, so more than FRAMES may be rendered in
    // the end.
    if (stats.rendered >= FRAMES && !exit_asked) {
      XR_CHECK(xrRequestExitSession(session));
      exit_asked = true;
    }
  }

  // Objects go before what they were made from: swapchains and spaces before the session, the
  // session before the instance. The GL context is closed last because the session was bound to
  // it.
  for (eye& e : eyes) XR_CHECK(xrDestroySwapchain(e.swapchain));
  for (XrSpace s : in.spaces) XR_CHECK(xrDestroySpace(s));
  XR_CHECK(xrDestroySpace(local));
  XR_CHECK(xrDestroyAction(in.trigger));  // the set takes the aim action with it
  XR_CHECK(xrDestroyActionSet(in.set));
  XR_CHECK(xrDestroySession(session));
  XR_CHECK(xrDestroyInstance(instance));
  instance = XR_NULL_HANDLE;
  gl_close(&gl);

  // Durations are in nanoseconds: a period of 11111111 becomes 11.11 ms.
  const double period_ms = double(stats.period) / 1e6;
  std::printf("frames: %d rendered in %.1f ms at a %.2f ms period\n", stats.rendered, stats.seconds * 1e3, period_ms);
  std::printf("head height: %.2f m\n", double(stats.head_height));
  std::printf("views usable: %s\n", stats.views_usable ? "yes" : "no");
  std::printf("both hands tracked: %s\n", stats.hands_tracked ? "yes" : "no");
  // The verdicts come after all the figures are printed, so a failing run still shows them. The
  // first test that fails decides the message.
  if (!done) return fail("the session never reached EXITING");
  if (stats.rendered < FRAMES) return fail("too few frames rendered");
  if (!stats.views_usable) return fail("views untracked or without a field of view");
  if (!stats.hands_tracked) return fail("a controller is not tracked");
  if (stats.head_height < 1.0f || stats.head_height > 2.2f) return fail("the head is not at a standing height");
  // From the first rendered frame's wait to the last: one period each,
  // less a little for the clock's granularity.
  if (stats.seconds * 1e3 < 0.9 * period_ms * (stats.rendered - 1)) return fail("frames are not paced");
  std::printf("client: all calls succeeded\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A third argument other than "misuse" leads to the usage text and status 2, which keeps a wrong
  // command line apart from a failed run's 1.
  const bool misuse = argc == 3 && std::strcmp(argv[2], "misuse") == 0;
  if (argc != 2 && !misuse) {
    std::fprintf(stderr, "usage: %s DISPLAY [misuse]\n", argv[0]);
    return 2;
  }
  const int r = run(argv[1], misuse);
  std::fflush(stdout);
  return r;
}
