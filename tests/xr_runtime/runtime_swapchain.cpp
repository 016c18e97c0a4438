// The test runtime's swapchains: formats, creation backed by real GL textures
// of the application's context, the acquire / wait / release protocol, and
// the read-back of an image for tests.
#include <dlfcn.h>

#include <cstring>

#include "tests/xr_runtime/runtime_state.h"

using namespace txr;

namespace {

// The few GL entry points the runtime needs, from the GL library the
// application already loaded.
struct gl_functions {
  void (*GenTextures)(GLsizei, GLuint*);
  void (*DeleteTextures)(GLsizei, const GLuint*);
  void (*BindTexture)(GLenum, GLuint);
  void (*GetIntegerv)(GLenum, GLint*);
  void (*TexStorage2D)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
  void (*GetTexImage)(GLenum, GLint, GLenum, GLenum, void*);
  void (*PixelStorei)(GLenum, GLint);
  GLenum (*GetError)();
  bool loaded;
};

// Resolves the GL table on first use and hands out the same static table afterwards. Null means
// the library, the lookup function or one of the entry points was missing; nothing is remembered
// about a failure, so the next call tries again from the start.
const gl_functions* gl_api() {
  static gl_functions f{};
  if (f.loaded) return &f;
  // RTLD_NOLOAD yields a handle only if the library is already in the process, so the
  // application's own copy is preferred; the second dlopen loads it otherwise.
  void* lib = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (!lib) lib = dlopen("libGL.so.1", RTLD_LAZY);
  if (!lib) return nullptr;
  using lookup_fn = void (*(*)(const GLubyte*))();
  auto lookup = reinterpret_cast<lookup_fn>(dlsym(lib, "glXGetProcAddressARB"));
  if (!lookup) return nullptr;
  auto get = [&](const char* name, auto* out) {
    *out = reinterpret_cast<std::remove_reference_t<decltype(*out)>>(lookup(reinterpret_cast<const GLubyte*>(name)));
    return *out != nullptr;
  };
  if (!get("glGenTextures", &f.GenTextures) || !get("glDeleteTextures", &f.DeleteTextures) ||
      !get("glBindTexture", &f.BindTexture) || !get("glGetIntegerv", &f.GetIntegerv) ||
      !get("glTexStorage2D", &f.TexStorage2D) || !get("glGetTexImage", &f.GetTexImage) ||
      !get("glPixelStorei", &f.PixelStorei) || !get("glGetError", &f.GetError))
    return nullptr;
  // Set only after every lookup succeeded, so a partly filled table is never returned.
  f.loaded = true;
  return &f;
}

// Follows OpenXR's two-call pattern: capacity 0 asks for the count alone. The count is written
// before the capacity check, so with the two default formats a capacity of 1 fails but still
// reports 2.
XRAPI_ATTR XrResult XRAPI_CALL enumerate_formats(XrSession session, uint32_t capacity, uint32_t* count, int64_t* out) {
  if (XrResult r = enter("xrEnumerateSwapchainFormats")) return r;
  if (!valid_session(session)) return XR_ERROR_HANDLE_INVALID;
  if (!count) return XR_ERROR_VALIDATION_FAILURE;
  *count = uint32_t(rt.config.formats.size());
  if (capacity == 0) return XR_SUCCESS;
  if (capacity < *count || !out) return XR_ERROR_SIZE_INSUFFICIENT;
  for (size_t i = 0; i < rt.config.formats.size(); ++i) out[i] = rt.config.formats[i];
  return XR_SUCCESS;
}

// Length of a full mip chain: one level plus one for each halving of the longer side down to 1.
// For 100x30 the side goes 100, 50, 25, 12, 6, 3, 1, which gives 7.
uint32_t most_mips(uint32_t w, uint32_t h) {
  uint32_t n = 1, side = w > h ? w : h;
  while (side > 1) side >>= 1, ++n;
  return n;
}

// Checks everything that can be refused without GL first, then creates the textures, and registers
// the swapchain last, so a refused call leaves no entry in rt.swapchains. The caller's GL context
// must be current.
XRAPI_ATTR XrResult XRAPI_CALL create_swapchain(XrSession session, const XrSwapchainCreateInfo* ci, XrSwapchain* out) {
  if (XrResult r = enter("xrCreateSwapchain")) return r;
  if (!valid_session(session)) return XR_ERROR_HANDLE_INVALID;
  if (!ci || !out || ci->type != XR_TYPE_SWAPCHAIN_CREATE_INFO)
    return refuse("xrCreateSwapchain", XR_ERROR_VALIDATION_FAILURE, "bad create info");
  bool offered = false;
  for (int64_t f : rt.config.formats) offered |= f == ci->format;
  if (!offered) return refuse("xrCreateSwapchain", XR_ERROR_SWAPCHAIN_FORMAT_UNSUPPORTED, "format");
  // The images are allocated below as plain GL_TEXTURE_2D storage, hence one sample, one face and
  // one layer. The mip limit matters because glTexStorage2D rejects more levels than the full
  // chain has.
  if (ci->createFlags || ci->sampleCount != 1 || ci->faceCount != 1 || ci->arraySize != 1 || ci->width == 0 ||
      ci->height == 0 || ci->width > rt.config.eye_max || ci->height > rt.config.eye_max || ci->mipCount == 0 ||
      ci->mipCount > most_mips(ci->width, ci->height) || !(ci->usageFlags & XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT))
    return refuse("xrCreateSwapchain", XR_ERROR_VALIDATION_FAILURE, "unsupported swapchain shape");
  const gl_functions* gl = gl_api();
  if (!gl) return refuse("xrCreateSwapchain", XR_ERROR_RUNTIME_FAILURE, "no GL");
  swapchain_obj s{ci->width, ci->height, ci->mipCount, ci->format, {}, {}, 0, 0, -1, -1};
  s.textures.resize(rt.config.images_per_swapchain);
  GLint bound = 0;
  // This is the application's context, so its 2D texture binding is saved here and put back after
  // the loop, before the error check, which keeps it intact on the failure path too.
  gl->GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  gl->GenTextures(GLsizei(s.textures.size()), s.textures.data());
  for (uint32_t t : s.textures) {
    gl->BindTexture(GL_TEXTURE_2D, t);
    gl->TexStorage2D(GL_TEXTURE_2D, GLsizei(ci->mipCount), GLenum(ci->format), GLsizei(ci->width), GLsizei(ci->height));
  }
  gl->BindTexture(GL_TEXTURE_2D, GLuint(bound));
  // One check covers all the images: if any allocation failed, the whole set is deleted, since no
  // map entry exists yet through which it could be freed later.
  if (gl->GetError() != GL_NO_ERROR) {
    gl->DeleteTextures(GLsizei(s.textures.size()), s.textures.data());
    return refuse("xrCreateSwapchain", XR_ERROR_RUNTIME_FAILURE, "GL could not create the images");
  }
  const uint64_t chain = rt.next_id++;
  rt.swapchains[chain] = s;
  *out = handle<XrSwapchain>(chain);
  return XR_SUCCESS;
}

// The texture names live in the map entry, so they are deleted before it is erased. The entry goes
// even when GL cannot be reached.
XRAPI_ATTR XrResult XRAPI_CALL destroy_swapchain(XrSwapchain swapchain) {
  if (XrResult r = enter("xrDestroySwapchain", false)) return r;
  auto s = rt.swapchains.find(id(swapchain));
  if (s == rt.swapchains.end()) return refuse("xrDestroySwapchain", XR_ERROR_HANDLE_INVALID, "unknown swapchain");
  if (const gl_functions* gl = gl_api())
    gl->DeleteTextures(GLsizei(s->second.textures.size()), s->second.textures.data());
  rt.swapchains.erase(s);
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL enumerate_images(XrSwapchain swapchain, uint32_t capacity, uint32_t* count,
                                                XrSwapchainImageBaseHeader* out) {
  if (XrResult r = enter("xrEnumerateSwapchainImages")) return r;
  auto s = rt.swapchains.find(id(swapchain));
  if (s == rt.swapchains.end()) return refuse("xrEnumerateSwapchainImages", XR_ERROR_HANDLE_INVALID, "unknown");
  if (!count) return XR_ERROR_VALIDATION_FAILURE;
  *count = uint32_t(s->second.textures.size());
  if (capacity == 0) return XR_SUCCESS;
  if (capacity < *count || !out) return XR_ERROR_SIZE_INSUFFICIENT;
  // The array is declared by its base header but its elements are the larger OpenGL structures, so
  // it has to be cast before indexing or the stride would be wrong.
  auto* images = reinterpret_cast<XrSwapchainImageOpenGLKHR*>(out);
  for (uint32_t i = 0; i < *count; ++i) {
    // The caller must set the type of each element beforehand. Elements ahead of a mistyped one
    // have already been filled when the call is refused.
    if (images[i].type != XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR)
      return refuse("xrEnumerateSwapchainImages", XR_ERROR_VALIDATION_FAILURE, "wrong image structure type");
    images[i].image = s->second.textures[i];
  }
  return XR_SUCCESS;
}

// Hands out images in rotation and queues each index in acquired, where wait and release find it.
// With three images the turns run 0, 1, 2, 0.
XRAPI_ATTR XrResult XRAPI_CALL acquire_image(XrSwapchain swapchain, const XrSwapchainImageAcquireInfo* ai,
                                             uint32_t* index) {
  if (XrResult r = enter("xrAcquireSwapchainImage")) return r;
  auto s = rt.swapchains.find(id(swapchain));
  if (s == rt.swapchains.end()) return refuse("xrAcquireSwapchainImage", XR_ERROR_HANDLE_INVALID, "unknown");
  if ((ai && ai->type != XR_TYPE_SWAPCHAIN_IMAGE_ACQUIRE_INFO) || !index)
    return refuse("xrAcquireSwapchainImage", XR_ERROR_VALIDATION_FAILURE, "bad acquire info");
  swapchain_obj& c = s->second;
  if (c.acquired.size() >= c.textures.size())
    return refuse("xrAcquireSwapchainImage", XR_ERROR_CALL_ORDER_INVALID, "every image is acquired");
  // An index set by txr_hand_out_image is used once, without a range check, and leaves next alone,
  // so the interrupted rotation resumes where it stood. It is queued like any other index and
  // counts towards the limit above.
  if (c.hand_out >= 0) {
    *index = uint32_t(c.hand_out);
    c.acquired.push_back(*index);
    c.hand_out = -1;
    return XR_SUCCESS;
  }
  *index = c.next;
  c.acquired.push_back(c.next);
  c.next = (c.next + 1) % uint32_t(c.textures.size());
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL wait_image(XrSwapchain swapchain, const XrSwapchainImageWaitInfo* wi) {
  if (XrResult r = enter("xrWaitSwapchainImage")) return r;
  auto s = rt.swapchains.find(id(swapchain));
  if (s == rt.swapchains.end()) return refuse("xrWaitSwapchainImage", XR_ERROR_HANDLE_INVALID, "unknown");
  if (!wi || wi->type != XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO)
    return refuse("xrWaitSwapchainImage", XR_ERROR_VALIDATION_FAILURE, "bad wait info");
  swapchain_obj& c = s->second;
  // waited is 0 or 1 and refers to the front of acquired. With nothing acquired, 0 >= 0 refuses
  // here; with two acquired and one waited, the check below refuses until a release.
  if (c.waited >= c.acquired.size())
    return refuse("xrWaitSwapchainImage", XR_ERROR_CALL_ORDER_INVALID, "no acquired image to wait for");
  if (c.waited > 0) return refuse("xrWaitSwapchainImage", XR_ERROR_CALL_ORDER_INVALID, "an image is already waited");
  ++c.waited;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL release_image(XrSwapchain swapchain, const XrSwapchainImageReleaseInfo* ri) {
  if (XrResult r = enter("xrReleaseSwapchainImage")) return r;
  auto s = rt.swapchains.find(id(swapchain));
  if (s == rt.swapchains.end()) return refuse("xrReleaseSwapchainImage", XR_ERROR_HANDLE_INVALID, "unknown");
  if (ri && ri->type != XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO)
    return refuse("xrReleaseSwapchainImage", XR_ERROR_VALIDATION_FAILURE, "bad release info");
  swapchain_obj& c = s->second;
  if (c.waited == 0) return refuse("xrReleaseSwapchainImage", XR_ERROR_CALL_ORDER_INVALID, "no waited image");
  // Acquired images are released oldest first, and the front is the one that was waited for. Its
  // index must be read before the pop, and waited drops with it so that the next image can be
  // waited for.
  c.last_released = c.acquired.front();
  c.acquired.pop_front();
  --c.waited;
  return XR_SUCCESS;
}

}  // namespace

// GL deletes names in whichever context is current, so pass true only while the textures' own
// context is current. With false, the entries are forgotten and GL is not touched.
void txr::swapchains_clear(bool delete_textures) {
  const gl_functions* gl = delete_textures ? gl_api() : nullptr;
  if (gl)
    for (auto& s : rt.swapchains) gl->DeleteTextures(GLsizei(s.second.textures.size()), s.second.textures.data());
  rt.swapchains.clear();
}

// The entry points above are local to this file and are reached through this table, so a new one
// needs a row here.
PFN_xrVoidFunction txr::swapchain_function(const char* name) {
  static const named_function table[] = {
      {"xrEnumerateSwapchainFormats", fn(enumerate_formats)}, {"xrCreateSwapchain", fn(create_swapchain)},
      {"xrDestroySwapchain", fn(destroy_swapchain)},          {"xrEnumerateSwapchainImages", fn(enumerate_images)},
      {"xrAcquireSwapchainImage", fn(acquire_image)},         {"xrWaitSwapchainImage", fn(wait_image)},
      {"xrReleaseSwapchainImage", fn(release_image)},
  };
  return find_function(table, name);
}

// Stays pending until an acquire succeeds; a second call before that replaces the index. An
// unknown swapchain is ignored.
void txr_hand_out_image(XrSwapchain swapchain, uint32_t index) {
  auto s = rt.swapchains.find(id(swapchain));
  if (s != rt.swapchains.end()) s->second.hand_out = index;
}

// Reads mip level 0, whether or not the image is acquired. An unknown swapchain, an index out of
// range or missing GL returns false before any output is written; a GL error returns false after
// they are.
bool txr_read_image(XrSwapchain swapchain, uint32_t image, std::vector<uint8_t>* rgba, uint32_t* width,
                    uint32_t* height) {
  auto s = rt.swapchains.find(id(swapchain));
  const gl_functions* gl = gl_api();
  if (s == rt.swapchains.end() || image >= s->second.textures.size() || !gl) return false;
  *width = s->second.width;
  *height = s->second.height;
  rgba->assign(size_t(*width) * *height * 4, 0);
  GLint bound = 0, pack = 0;
  gl->GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  gl->GetIntegerv(GL_PACK_ALIGNMENT, &pack);
  // Rows must be packed tightly to fit the buffer of width * height * 4 bytes. With an alignment
  // of 8, a 3-pixel row of 12 bytes would take 16 and the read would run past the end.
  gl->PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl->BindTexture(GL_TEXTURE_2D, s->second.textures[image]);
  gl->GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
  gl->BindTexture(GL_TEXTURE_2D, GLuint(bound));
  gl->PixelStorei(GL_PACK_ALIGNMENT, pack);
  return gl->GetError() == GL_NO_ERROR;
}
