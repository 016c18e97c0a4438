// The test runtime's loader interface and instance-level calls: negotiation,
// the function lookup, extensions, instance and its properties, system and
// its properties, view configurations and blend modes, graphics
// requirements, result and structure names, paths and the event queue; and
// the control side of tests.
#include <openxr/openxr_reflection.h>

#include <cstdio>
#include <cstring>

#include "tests/xr_runtime/runtime_state.h"

namespace txr {
// The one state object behind the entry points and the control functions here. Handles given to
// the application are numbers kept in it, so replacing its contents makes the whole runtime forget
// its objects.
runtime rt;
}
using namespace txr;

// The records of the loader-runtime negotiation (version 1 of the loader's
// runtime interface).
namespace {
enum loader_struct { LOADER_INFO = 1, RUNTIME_REQUEST = 3 };
// Passed in by the loader as raw memory, so field order and types are a binary contract. The
// structSize check in the negotiation refuses a caller whose record has another size.
struct negotiate_loader_info {
  loader_struct structType;
  uint32_t structVersion;
  size_t structSize;
  uint32_t minInterfaceVersion, maxInterfaceVersion;
  XrVersion minApiVersion, maxApiVersion;
};
struct negotiate_runtime_request {
  loader_struct structType;
  uint32_t structVersion;
  size_t structSize;
  uint32_t runtimeInterfaceVersion;
  XrVersion runtimeApiVersion;
  PFN_xrGetInstanceProcAddr getInstanceProcAddr;
};
constexpr uint32_t RUNTIME_INTERFACE_VERSION = 1;

// Declared ahead of its definition because the negotiation hands out its address, while the body
// needs the function tables further down.
XRAPI_ATTR XrResult XRAPI_CALL get_instance_proc_addr(XrInstance instance, const char* name,
                                                      PFN_xrVoidFunction* function);
}  // namespace

XRT_EXPORT XrResult xrNegotiateLoaderRuntimeInterface(const negotiate_loader_info* info,
                                                      negotiate_runtime_request* request) {
  // The loader offers a range of interface versions and version 1 has to lie inside it: 1 to 1 or
  // 1 to 3 passes, 2 to 3 fails. The checks finish before the first write, so a refused request
  // record stays as the loader sent it.
  if (!info || !request || info->structType != LOADER_INFO || info->structVersion != 1 ||
      info->structSize != sizeof *info || request->structType != RUNTIME_REQUEST || request->structVersion != 1 ||
      request->structSize != sizeof *request || info->minInterfaceVersion > RUNTIME_INTERFACE_VERSION ||
      info->maxInterfaceVersion < RUNTIME_INTERFACE_VERSION)
    return XR_ERROR_INITIALIZATION_FAILED;
  request->runtimeInterfaceVersion = RUNTIME_INTERFACE_VERSION;
  request->runtimeApiVersion = XR_CURRENT_API_VERSION;
  request->getInstanceProcAddr = get_instance_proc_addr;
  return XR_SUCCESS;
}

namespace txr {

// Entry points call this first, which puts a call in the log even when its arguments are refused
// afterwards. A nonzero result makes the caller return it at once; XR_SUCCESS is 0 and lets the
// call go on. With on_instance false the call still works after the instance is lost.
XrResult enter(const char* function, bool on_instance) {
  rt.calls.emplace_back(function);
  for (failure& f : rt.failures) {
    // A times of 0 marks a used-up entry. It stays in the list but no longer matches.
    if (f.times == 0 || f.function != function) continue;
    // skip counts matching calls to let through. The loop goes on to later entries, so two entries
    // for one function both count down on the same call while the first is still skipping.
    if (f.skip > 0) {
      --f.skip;
      continue;
    }
    // Only positive counts run down; a negative times makes the entry fail for good. With skip 1
    // and times 2, call 1 passes, calls 2 and 3 fail and call 4 passes.
    if (f.times > 0) --f.times;
    return f.result;
  }
  // Checked after the scripted failures, so a scripted result wins over the lost instance.
  if (on_instance && rt.instance_lost) return XR_ERROR_INSTANCE_LOST;
  return XR_SUCCESS;
}

// Logs a misuse by the application and passes the result through, so callers can return it in one
// statement. An unknown instance in xrGetSystem gives "xrGetSystem: unknown instance (-12)".
// Results returned without this call leave no entry for txr_errors.
XrResult refuse(const char* function, XrResult result, const char* why) {
  char name[XR_MAX_RESULT_STRING_SIZE] = "";
  std::snprintf(name, sizeof name, "%d", int(result));
  rt.errors.push_back(std::string(function) + ": " + why + " (" + name + ")");
  return result;
}

// The test against 0 keeps a null handle from matching when no instance exists, as both sides
// would then be 0.
bool valid_instance(XrInstance instance) { return rt.instance != 0 && id(instance) == rt.instance; }
bool valid_session(XrSession session) { return rt.session != 0 && id(session) == rt.session; }

// Index 0 is the placeholder for XR_NULL_PATH and gives null, as does an index past the end. The
// pointer goes into the vector and may dangle once intern_path adds a path.
const std::string* path_text(XrPath path) { return path > 0 && path < rt.paths.size() ? &rt.paths[path] : nullptr; }

void queue_event(const XrEventDataBuffer& event) { rt.events.push_back(event); }

// Only queues the change. rt.state follows when poll_event delivers the event, so the runtime's
// recorded state moves together with what the application has been told.
void queue_state(XrSessionState state) {
  XrEventDataBuffer e{};
  // The event is written through its own type into the larger generic buffer. The type field comes
  // first in both, which is how the reader recognises it.
  auto& s = reinterpret_cast<XrEventDataSessionStateChanged&>(e);
  s.type = XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED;
  s.session = handle<XrSession>(rt.session);
  s.state = state;
  s.time = rt.display_time;
  queue_event(e);
}

// The path value is the index in rt.paths, so equal text gives the same XrPath for the life of the
// instance. The search starts at 1 to pass over the placeholder.
XrPath intern_path(const std::string& text) {
  for (size_t i = 1; i < rt.paths.size(); ++i)
    if (rt.paths[i] == text) return XrPath(i);
  rt.paths.push_back(text);
  return XrPath(rt.paths.size() - 1);
}

// Nanoseconds per frame, with 0.5 added so that the cast rounds to nearest: a rate of 72 gives
// 13888888.9, then 13888889. A rate of 0 or less takes the fixed period and avoids the division.
XrTime frame_period() { return rt.rate > 0 ? XrTime(1e9 / double(rt.rate) + 0.5) : 11111111; }

}  // namespace txr

namespace {

const char* const RUNTIME_NAME = "vdl test runtime";
const char* const PERF_EXTENSION = XR_EXT_PERFORMANCE_SETTINGS_EXTENSION_NAME;
const char* const RATE_EXTENSION = XR_FB_DISPLAY_REFRESH_RATE_EXTENSION_NAME;

// Built anew from the configuration on each call. Both enumeration and instance creation use it,
// so a name is accepted at creation exactly when it would be listed at that moment.
std::vector<XrExtensionProperties> offered() {
  std::vector<XrExtensionProperties> list;
  auto add = [&](const char* name, uint32_t version) {
    XrExtensionProperties p{};
    p.type = XR_TYPE_EXTENSION_PROPERTIES;
    std::snprintf(p.extensionName, sizeof p.extensionName, "%s", name);
    p.extensionVersion = version;
    list.push_back(p);
  };
  add(XR_KHR_OPENGL_ENABLE_EXTENSION_NAME, XR_KHR_opengl_enable_SPEC_VERSION);
  if (rt.config.performance_extension) add(PERF_EXTENSION, XR_EXT_performance_settings_SPEC_VERSION);
  if (rt.config.refresh_rate_extension) add(RATE_EXTENSION, XR_FB_display_refresh_rate_SPEC_VERSION);
  return list;
}

// Compares text against the names accepted by create_instance, not against what the runtime
// offers.
bool enabled(const char* extension) {
  for (const std::string& e : rt.extensions)
    if (e == extension) return true;
  return false;
}

XRAPI_ATTR XrResult XRAPI_CALL enumerate_extensions(const char* layer, uint32_t capacity, uint32_t* count,
                                                    XrExtensionProperties* out) {
  if (XrResult r = enter("xrEnumerateInstanceExtensionProperties", false)) return r;
  if (layer) return XR_ERROR_API_LAYER_NOT_PRESENT;
  if (!count) return refuse("xrEnumerateInstanceExtensionProperties", XR_ERROR_VALIDATION_FAILURE, "no count");
  const std::vector<XrExtensionProperties> list = offered();
  *count = uint32_t(list.size());
  // The count is already written here, so a caller can ask with capacity 0, allocate, and ask
  // again. A capacity that is too small also learns the needed size.
  if (capacity == 0) return XR_SUCCESS;
  if (capacity < list.size() || !out) return XR_ERROR_SIZE_INSUFFICIENT;
  for (size_t i = 0; i < list.size(); ++i) {
    // The caller must set the type of each element beforehand. Elements before a wrong one have
    // been filled by then; next pointers are left alone.
    if (out[i].type != XR_TYPE_EXTENSION_PROPERTIES)
      return refuse("xrEnumerateInstanceExtensionProperties", XR_ERROR_VALIDATION_FAILURE, "wrong structure type");
    std::memcpy(out[i].extensionName, list[i].extensionName, sizeof list[i].extensionName);
    out[i].extensionVersion = list[i].extensionVersion;
  }
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL create_instance(const XrInstanceCreateInfo* ci, XrInstance* out) {
  if (XrResult r = enter("xrCreateInstance", false)) return r;
  if (!ci || !out || ci->type != XR_TYPE_INSTANCE_CREATE_INFO)
    return refuse("xrCreateInstance", XR_ERROR_VALIDATION_FAILURE, "bad create info");
  // One instance at a time: a second create is refused until destroy_instance sets rt.instance
  // back to 0.
  if (rt.instance) return refuse("xrCreateInstance", XR_ERROR_LIMIT_REACHED, "an instance exists");
  if (ci->applicationInfo.applicationName[0] == 0)
    return refuse("xrCreateInstance", XR_ERROR_NAME_INVALID, "empty application name");
  // Only the major version counts, so 1.0 and 1.1 both pass while a zero apiVersion fails.
  if (XR_VERSION_MAJOR(ci->applicationInfo.apiVersion) != 1) return XR_ERROR_API_VERSION_UNSUPPORTED;
  const std::vector<XrExtensionProperties> list = offered();
  std::vector<std::string> wanted;
  for (uint32_t i = 0; i < ci->enabledExtensionCount; ++i) {
    // A count without an array yields a null name, which never matches and ends in
    // XR_ERROR_EXTENSION_NOT_PRESENT instead of a null read.
    const char* name = ci->enabledExtensionNames ? ci->enabledExtensionNames[i] : nullptr;
    bool known = false;
    for (const XrExtensionProperties& p : list) known |= name && std::strcmp(p.extensionName, name) == 0;
    if (!known) return refuse("xrCreateInstance", XR_ERROR_EXTENSION_NOT_PRESENT, name ? name : "null name");
    wanted.emplace_back(name);
  }
  // State changes only from here on, after the last check, so a failed create leaves the runtime
  // as it was. Ids count upwards and are not reused by a later create, which keeps a destroyed
  // instance's handle from matching the new one.
  rt.instance = rt.next_id++;
  // A fresh instance starts unlost, which lets a test go through loss, destruction and recreation
  // without a reset.
  rt.instance_lost = false;
  rt.requirements_asked = false;
  rt.application = ci->applicationInfo.applicationName;
  rt.extensions = wanted;
  // Drops the earlier instance's paths and leaves just the placeholder at index 0, so the first
  // interned path is 1.
  rt.paths.assign(1, "");
  *out = handle<XrInstance>(rt.instance);
  return XR_SUCCESS;
}

// Enters with on_instance false so that a lost instance can still be destroyed. The logs,
// configuration, scripted failures and input sources survive, and a test can read or reuse them
// afterwards.
XRAPI_ATTR XrResult XRAPI_CALL destroy_instance(XrInstance instance) {
  if (XrResult r = enter("xrDestroyInstance", false)) return r;
  if (!valid_instance(instance)) return refuse("xrDestroyInstance", XR_ERROR_HANDLE_INVALID, "unknown instance");
  // Children go with their instance.
  swapchains_clear(false);
  rt.spaces.clear();
  rt.actions.clear();
  rt.action_sets.clear();
  rt.session = 0;
  rt.running = false;
  rt.instance = 0;
  // Undelivered events go too; otherwise the next instance would receive state changes for a
  // session that no longer exists.
  rt.events.clear();
  return XR_SUCCESS;
}

// The caller's buffer must hold XR_MAX_RESULT_STRING_SIZE characters, since no capacity is passed.
XRAPI_ATTR XrResult XRAPI_CALL result_to_string(XrInstance instance, XrResult value, char* buffer) {
  if (XrResult r = enter("xrResultToString")) return r;
  if (!valid_instance(instance)) return XR_ERROR_HANDLE_INVALID;
  if (!buffer) return XR_ERROR_VALIDATION_FAILURE;
  const char* name = nullptr;
  switch (value) {
// The reflection header's list expands to one case per known result, with the enumerator's own
// spelling as the text, so the names follow the header in use.
#define TXR_RESULT_NAME(n, v) \
  case n:                     \
    name = #n;                \
    break;
    XR_LIST_ENUM_XrResult(TXR_RESULT_NAME)
#undef TXR_RESULT_NAME
        default : break;
  }
  // Values outside the list keep their number and sign: 12345 becomes XR_UNKNOWN_SUCCESS_12345 and
  // -9999 becomes XR_UNKNOWN_FAILURE_-9999.
  if (name)
    std::snprintf(buffer, XR_MAX_RESULT_STRING_SIZE, "%s", name);
  else
    std::snprintf(buffer, XR_MAX_RESULT_STRING_SIZE, "%s_%d", value < 0 ? "XR_UNKNOWN_FAILURE" : "XR_UNKNOWN_SUCCESS",
                  int(value));
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL get_system(XrInstance instance, const XrSystemGetInfo* info, XrSystemId* out) {
  if (XrResult r = enter("xrGetSystem")) return r;
  if (!valid_instance(instance)) return refuse("xrGetSystem", XR_ERROR_HANDLE_INVALID, "unknown instance");
  if (!info || !out || info->type != XR_TYPE_SYSTEM_GET_INFO)
    return refuse("xrGetSystem", XR_ERROR_VALIDATION_FAILURE, "bad get info");
  // An unsupported form factor is a fair question rather than a misuse, so it is not logged as an
  // error. The system id handed out is always 1, the value the later queries compare with.
  if (info->formFactor != XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY) return XR_ERROR_FORM_FACTOR_UNSUPPORTED;
  *out = 1;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL gl_requirements(XrInstance instance, XrSystemId system,
                                               XrGraphicsRequirementsOpenGLKHR* out) {
  if (XrResult r = enter("xrGetOpenGLGraphicsRequirementsKHR")) return r;
  if (!valid_instance(instance)) return XR_ERROR_HANDLE_INVALID;
  if (system != 1) return refuse("xrGetOpenGLGraphicsRequirementsKHR", XR_ERROR_SYSTEM_INVALID, "unknown system");
  if (!out || out->type != XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR)
    return refuse("xrGetOpenGLGraphicsRequirementsKHR", XR_ERROR_VALIDATION_FAILURE, "bad structure");
  out->minApiVersionSupported = rt.config.gl_min;
  out->maxApiVersionSupported = rt.config.gl_max;
  // Set only when the requirements were really delivered; a refused call does not count, and
  // create_instance clears it for each new instance.
  rt.requirements_asked = true;
  return XR_SUCCESS;
}

bool well_formed_path(const char* text) {
  const size_t n = std::strlen(text);
  // The length limit leaves room for the terminator. A lone "/" and a trailing slash fail here.
  if (n < 2 || n >= XR_MAX_PATH_LENGTH || text[0] != '/' || text[n - 1] == '/') return false;
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '/';
    // Reading one past i stays inside the string, as the last character has a terminator after it.
    // "/user/hand/left" passes, "/user//hand" fails at index 5 and "/User" fails on the capital.
    if (!ok || (c == '/' && text[i + 1] == '/')) return false;
  }
  return true;
}

XRAPI_ATTR XrResult XRAPI_CALL string_to_path(XrInstance instance, const char* text, XrPath* out) {
  if (XrResult r = enter("xrStringToPath")) return r;
  if (!valid_instance(instance)) return XR_ERROR_HANDLE_INVALID;
  if (!text || !out) return refuse("xrStringToPath", XR_ERROR_VALIDATION_FAILURE, "null argument");
  if (!well_formed_path(text)) return refuse("xrStringToPath", XR_ERROR_PATH_FORMAT_INVALID, text);
  *out = intern_path(text);
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL path_to_string(XrInstance instance, XrPath path, uint32_t capacity, uint32_t* count,
                                              char* buffer) {
  if (XrResult r = enter("xrPathToString")) return r;
  if (!valid_instance(instance)) return XR_ERROR_HANDLE_INVALID;
  const std::string* text = path_text(path);
  if (!text) return XR_ERROR_PATH_INVALID;
  if (!count) return XR_ERROR_VALIDATION_FAILURE;
  *count = uint32_t(text->size() + 1);
  if (capacity == 0) return XR_SUCCESS;
  if (capacity < *count || !buffer) return XR_ERROR_SIZE_INSUFFICIENT;
  std::memcpy(buffer, text->c_str(), *count);
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL instance_properties(XrInstance instance, XrInstanceProperties* out) {
  if (XrResult r = enter("xrGetInstanceProperties")) return r;
  if (!valid_instance(instance)) return refuse("xrGetInstanceProperties", XR_ERROR_HANDLE_INVALID, "unknown instance");
  if (!out || out->type != XR_TYPE_INSTANCE_PROPERTIES)
    return refuse("xrGetInstanceProperties", XR_ERROR_VALIDATION_FAILURE, "bad properties record");
  out->runtimeVersion = XR_MAKE_VERSION(1, 0, 0);
  std::snprintf(out->runtimeName, sizeof out->runtimeName, "%s", RUNTIME_NAME);
  return XR_SUCCESS;
}

// Works like result_to_string, but the buffer must hold XR_MAX_STRUCTURE_NAME_SIZE characters and
// a missing one is logged as an error.
XRAPI_ATTR XrResult XRAPI_CALL structure_type_to_string(XrInstance instance, XrStructureType value, char* buffer) {
  if (XrResult r = enter("xrStructureTypeToString")) return r;
  if (!valid_instance(instance)) return XR_ERROR_HANDLE_INVALID;
  if (!buffer) return refuse("xrStructureTypeToString", XR_ERROR_VALIDATION_FAILURE, "no buffer");
  const char* name = nullptr;
  switch (value) {
#define TXR_TYPE_NAME(n, v) \
  case n:                   \
    name = #n;              \
    break;
    XR_LIST_ENUM_XrStructureType(TXR_TYPE_NAME)
#undef TXR_TYPE_NAME
        default : break;
  }
  if (name)
    std::snprintf(buffer, XR_MAX_STRUCTURE_NAME_SIZE, "%s", name);
  else
    std::snprintf(buffer, XR_MAX_STRUCTURE_NAME_SIZE, "XR_UNKNOWN_STRUCTURE_TYPE_%d", int(value));
  return XR_SUCCESS;
}

// The checks every system query makes; 0 when the instance and system are
// good.
XrResult system_call(const char* function, XrInstance instance, XrSystemId system) {
  if (XrResult r = enter(function)) return r;
  if (!valid_instance(instance)) return refuse(function, XR_ERROR_HANDLE_INVALID, "unknown instance");
  if (system != 1) return refuse(function, XR_ERROR_SYSTEM_INVALID, "unknown system");
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL system_properties(XrInstance instance, XrSystemId system, XrSystemProperties* out) {
  if (XrResult r = system_call("xrGetSystemProperties", instance, system)) return r;
  if (!out || out->type != XR_TYPE_SYSTEM_PROPERTIES)
    return refuse("xrGetSystemProperties", XR_ERROR_VALIDATION_FAILURE, "bad properties record");
  out->systemId = system;
  out->vendorId = 0;
  std::snprintf(out->systemName, sizeof out->systemName, "%s", "vdl test headset");
  // Width and height share one configured limit.
  out->graphicsProperties.maxSwapchainImageWidth = rt.config.eye_max;
  out->graphicsProperties.maxSwapchainImageHeight = rt.config.eye_max;
  out->graphicsProperties.maxLayerCount = MAX_LAYERS;
  out->trackingProperties.orientationTracking = XR_TRUE;
  out->trackingProperties.positionTracking = XR_TRUE;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL enumerate_view_configurations(XrInstance instance, XrSystemId system, uint32_t capacity,
                                                             uint32_t* count, XrViewConfigurationType* out) {
  if (XrResult r = system_call("xrEnumerateViewConfigurations", instance, system)) return r;
  return fill("xrEnumerateViewConfigurations",
              std::vector<XrViewConfigurationType>{XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO}, capacity, count, out);
}

XRAPI_ATTR XrResult XRAPI_CALL view_configuration_properties(XrInstance instance, XrSystemId system,
                                                             XrViewConfigurationType type,
                                                             XrViewConfigurationProperties* out) {
  if (XrResult r = system_call("xrGetViewConfigurationProperties", instance, system)) return r;
  if (type != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO) return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
  if (!out || out->type != XR_TYPE_VIEW_CONFIGURATION_PROPERTIES)
    return refuse("xrGetViewConfigurationProperties", XR_ERROR_VALIDATION_FAILURE, "bad properties record");
  out->viewConfigurationType = type;
  out->fovMutable = XR_TRUE;  // a submitted view may carry any field of view
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL enumerate_blend_modes(XrInstance instance, XrSystemId system,
                                                     XrViewConfigurationType type, uint32_t capacity, uint32_t* count,
                                                     XrEnvironmentBlendMode* out) {
  if (XrResult r = system_call("xrEnumerateEnvironmentBlendModes", instance, system)) return r;
  if (type != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO) return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
  return fill("xrEnumerateEnvironmentBlendModes", std::vector<XrEnvironmentBlendMode>{XR_ENVIRONMENT_BLEND_MODE_OPAQUE},
              capacity, count, out);
}

// Enters with on_instance false: after txr_lose_instance the application must still be able to
// fetch the loss event. An empty queue gives XR_EVENT_UNAVAILABLE, which is a success code.
XRAPI_ATTR XrResult XRAPI_CALL poll_event(XrInstance instance, XrEventDataBuffer* out) {
  if (XrResult r = enter("xrPollEvent", false)) return r;
  if (!valid_instance(instance)) return refuse("xrPollEvent", XR_ERROR_HANDLE_INVALID, "unknown instance");
  if (!out || out->type != XR_TYPE_EVENT_DATA_BUFFER)
    return refuse("xrPollEvent", XR_ERROR_VALIDATION_FAILURE, "bad event buffer");
  if (rt.events.empty()) return XR_EVENT_UNAVAILABLE;
  *out = rt.events.front();
  // The copy has replaced the whole buffer, type included. The application must set the type back
  // to XR_TYPE_EVENT_DATA_BUFFER before polling again, or the next call is refused.
  rt.events.pop_front();
  if (out->type == XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED)
    rt.state = reinterpret_cast<const XrEventDataSessionStateChanged*>(out)->state;
  return XR_SUCCESS;
}

// Maps names to this file's entry points. A new entry point can be looked up by the application
// only once it has a row here or in one of the other tables.
PFN_xrVoidFunction instance_function(const char* name) {
  static const named_function table[] = {
      {"xrGetInstanceProcAddr", fn(get_instance_proc_addr)},
      {"xrEnumerateInstanceExtensionProperties", fn(enumerate_extensions)},
      {"xrCreateInstance", fn(create_instance)},
      {"xrDestroyInstance", fn(destroy_instance)},
      {"xrResultToString", fn(result_to_string)},
      {"xrGetSystem", fn(get_system)},
      {"xrGetOpenGLGraphicsRequirementsKHR", fn(gl_requirements)},
      {"xrStringToPath", fn(string_to_path)},
      {"xrPathToString", fn(path_to_string)},
      {"xrPollEvent", fn(poll_event)},
      {"xrGetInstanceProperties", fn(instance_properties)},
      {"xrStructureTypeToString", fn(structure_type_to_string)},
      {"xrGetSystemProperties", fn(system_properties)},
      {"xrEnumerateViewConfigurations", fn(enumerate_view_configurations)},
      {"xrGetViewConfigurationProperties", fn(view_configuration_properties)},
      {"xrEnumerateEnvironmentBlendModes", fn(enumerate_blend_modes)},
  };
  return find_function(table, name);
}

XRAPI_ATTR XrResult XRAPI_CALL get_instance_proc_addr(XrInstance instance, const char* name,
                                                      PFN_xrVoidFunction* function) {
  // This lookup does not go through enter, so it is absent from the call log and txr_fail cannot
  // make it fail.
  if (!name || !function) return XR_ERROR_VALIDATION_FAILURE;
  *function = nullptr;
  if (!instance) {
    // Without an instance only these three may be asked for.
    if (std::strcmp(name, "xrEnumerateInstanceExtensionProperties") && std::strcmp(name, "xrCreateInstance") &&
        std::strcmp(name, "xrEnumerateApiLayerProperties"))
      return XR_ERROR_HANDLE_INVALID;
  } else if (!valid_instance(instance)) {
    return XR_ERROR_HANDLE_INVALID;
  }
  // The tables are tried in turn and the first hit is used.
  PFN_xrVoidFunction f = instance_function(name);
  if (!f) f = session_function(name);
  if (!f) f = action_function(name);
  if (!f) f = swapchain_function(name);
  // Extension functions exist only when their extension is enabled.
  if (f && std::strstr(name, "EXT") && !enabled(PERF_EXTENSION)) f = nullptr;
  // The name test catches the refresh rate functions, whose names end in FB and so pass the EXT
  // test above. The EXT test covers any name with those letters, so a function from another EXT
  // extension would need its own condition.
  if (f && std::strstr(name, "RefreshRate") && !enabled(RATE_EXTENSION)) f = nullptr;
  if (!f) return XR_ERROR_FUNCTION_UNSUPPORTED;
  *function = f;
  return XR_SUCCESS;
}

}  // namespace

// Control side.

void txr_reset() {
  txr::swapchains_clear(false);
  rt = txr::runtime{};
}

// A live reference into rt: it stays usable across txr_reset, which assigns in place, but then
// shows the defaults. Switching an extension on or off does not alter the list an existing
// instance was created with.
txr_config& txr_settings() { return rt.config; }

// Entries add up, and an earlier one is tried first. See enter for how skip and times run down; a
// call with skip 0 and times -1 fails every time until txr_reset.
void txr_fail(const char* function, XrResult result, int skip, int times) {
  rt.failures.push_back(txr::failure{function, result, skip, times});
}

void txr_lose_instance() {
  XrEventDataBuffer e{};
  auto& l = reinterpret_cast<XrEventDataInstanceLossPending&>(e);
  l.type = XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING;
  l.lossTime = rt.display_time;
  queue_event(e);
  // Takes effect at once, before the event is polled: calls that enter with on_instance set fail
  // from now on, while polling and destroying still work.
  rt.instance_lost = true;
}

// The lost flag is set immediately, whereas txr_session_state shows LOSS_PENDING only after the
// application polls the event.
void txr_lose_session() {
  queue_state(XR_SESSION_STATE_LOSS_PENDING);
  rt.lost = true;
}

// Any state may be pushed in any order; no transition rules are checked here, so a test can
// produce odd sequences.
void txr_push_state(XrSessionState state) { queue_state(state); }
void txr_push_event(const XrEventDataBuffer& event) { queue_event(event); }
void txr_script_display_times(const std::vector<XrTime>& times) {
  // Appends, so repeated calls extend the script instead of replacing it.
  rt.scripted_times.insert(rt.scripted_times.end(), times.begin(), times.end());
}

void txr_set_views(const XrPosef& left, const XrPosef& right, XrViewStateFlags flags) {
  rt.views[0] = left;
  rt.views[1] = right;
  rt.view_flags = flags;
}

// Sources are keyed by path text rather than by XrPath, so input can be set before an instance
// exists and outlasts its destruction. The text is not checked for form. Each source holds its
// bool, float, vector and pose side by side, and setting one leaves the others.
void txr_set_bool(const char* path, bool value) { rt.sources[path].b = value; }
void txr_set_float(const char* path, float value) { rt.sources[path].f = value; }
void txr_set_vector(const char* path, float x, float y) { rt.sources[path].v = {x, y}; }
void txr_set_pose(const char* path, const XrPosef& pose, XrSpaceLocationFlags flags) {
  rt.sources[path].pose = pose;
  rt.sources[path].flags = flags;
}

// The log accessors return references to the live lists, which keep growing as calls arrive; copy
// one to compare before and after.
const std::vector<std::string>& txr_calls() { return rt.calls; }
// Counts attempts, including those refused or made to fail, because enter logs before it decides.
int txr_count(const char* function) {
  int n = 0;
  for (const std::string& c : rt.calls) n += c == function;
  return n;
}
const std::vector<txr_frame_record>& txr_frames() { return rt.frames; }
const std::vector<txr_haptic_record>& txr_haptics() { return rt.haptics; }
const std::vector<txr_performance_record>& txr_performance() { return rt.performance; }
const std::vector<float>& txr_rate_requests() { return rt.rate_requests; }
const std::vector<std::string>& txr_errors() { return rt.errors; }
// Useful as a leak check: an instance with a session and two spaces gives 4, and destroying the
// instance takes away its session, spaces, action sets and actions.
int txr_live_objects() {
  return int((rt.instance != 0) + (rt.session != 0) + rt.spaces.size() + rt.swapchains.size() + rt.action_sets.size() +
             rt.actions.size());
}
const std::string& txr_application_name() { return rt.application; }
const std::vector<std::string>& txr_enabled_extensions() { return rt.extensions; }
XrSessionState txr_session_state() { return rt.state; }
// Clears calls, frames and haptics only. Errors, performance records and rate requests keep
// accumulating until txr_reset.
void txr_clear_logs() {
  rt.calls.clear();
  rt.frames.clear();
  rt.haptics.clear();
}
