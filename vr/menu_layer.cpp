// The pause menu as its own compositor quad layer: a 1120 x 728 swapchain
// that receives the menu canvas whenever it changed, so that the compositor
// samples the canvas directly and its text stays sharp.
#include <cstdlib>
#include <cstring>

#include "core/env.h"
#include "core/gl_loader.h"
#include "core/log.h"
#include "ui/present.h"
#include "vr/quat.h"
#include "vr/xr_setup.h"
#include "vr/xr_state.h"

namespace {
// Keeps one swapchain with a framebuffer for each of its images and redraws it only when the
// menu's version number moves. All state sits in xr.menu_layer: menu_layer_open fills it and sets
// `available` last, menu_layer_frame draws and describes the quad, and menu_layer_close zeroes it.
// A return of 0 from menu_layer_frame means there is no quad to submit this frame.
constexpr u32 LAYER_W = 1120, LAYER_H = 728;

u8 create(s64 format, u32 mips) {
  XrSwapchainCreateInfo ci{};
  ci.type = XR_TYPE_SWAPCHAIN_CREATE_INFO;
  ci.usageFlags = XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_SAMPLED_BIT;
  ci.format = format;
  ci.sampleCount = 1;
  ci.width = LAYER_W;
  ci.height = LAYER_H;
  ci.faceCount = 1;
  ci.arraySize = 1;
  ci.mipCount = mips;
  return xr_ok(xrCreateSwapchain(xr.session, &ci, &xr.menu_layer.swapchain),
               "xrCreateSwapchain(session,&ci,&menu_layer.swapchain)");
}
}  // namespace

// Works on a partly opened layer too, since each open failure after the first create comes through
// here; a null handle or pointer is skipped.
void menu_layer_close() {
  xr_menu_layer& m = xr.menu_layer;
  // Framebuffer names can only be deleted with a GL context. image_count is still 0 if opening
  // failed before the names were generated.
  if (m.framebuffers && xr.gpu_ready && xr.context) gl.DeleteFramebuffers(GLsizei(m.image_count), m.framebuffers);
  if (m.swapchain) xrDestroySwapchain(m.swapchain);
  std::free(m.images);
  std::free(m.framebuffers);
  // Zeroing also clears `available` and uploaded_version, so a second close finds nothing to free
  // and a reopened layer uploads again.
  std::memset(&m, 0, sizeof m);
}

// Needs a live xr.session and a current GL context. The setting "0" leaves the layer closed, as
// does a failure at any step.
void menu_layer_open(s64 format) {
  const char* setting = vdl_env("VDVR_MENU_LAYER");
  if (setting && std::strcmp(setting, "0") == 0) return;
  xr_menu_layer& m = xr.menu_layer;
  // 11 levels are the full chain for a width of 1120: 1120, 560, 280, 140, 70, 35, 17, 8, 4, 2, 1.
  // If that swapchain is refused, a single level is tried.
  u32 mips = 11;
  if (!create(format, mips)) {
    m.swapchain = XR_NULL_HANDLE;
    mips = 1;
    if (!create(format, mips)) {
      vdl_log("[XR] menu layer unavailable; the menu is drawn into the picture\n");
      menu_layer_close();
      return;
    }
  }
  m.mip_levels = mips;
  u32 n = 0;
  if (!xr_ok(xrEnumerateSwapchainImages(m.swapchain, 0, &n, nullptr),
             "xrEnumerateSwapchainImages(swapchain,0,&n,nullptr)") ||
      n == 0) {
    vdl_log("[XR] menu layer unavailable; the menu is drawn into the picture\n");
    menu_layer_close();
    return;
  }
  if (n > 64) n = 64;
  m.images = static_cast<XrSwapchainImageOpenGLKHR*>(std::calloc(n, sizeof *m.images));
  m.framebuffers = static_cast<u32*>(std::calloc(n, sizeof(u32)));
  if (!m.images || !m.framebuffers) {
    menu_layer_close();
    return;
  }
  // OpenXR requires the type of each element to be set before the call that fills the array.
  for (u32 i = 0; i < n; ++i) m.images[i].type = XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR;
  u32 got = 0;
  if (!xr_ok(xrEnumerateSwapchainImages(m.swapchain, n, &got, reinterpret_cast<XrSwapchainImageBaseHeader*>(m.images)),
             "xrEnumerateSwapchainImages(swapchain,n,&n,images)")) {
    menu_layer_close();
    return;
  }
  m.image_count = got < n ? got : n;
  gl.GenFramebuffers(GLsizei(m.image_count), m.framebuffers);
  for (u32 i = 0; i < m.image_count; ++i) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, m.framebuffers[i]);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m.images[i].image, 0);
    // One incomplete framebuffer gives up the whole layer, because the runtime chooses which image
    // is drawn next.
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
      menu_layer_close();
      return;
    }
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  m.available = 1;
  vdl_log("[XR] menu layer %dx%d, %u mip levels\n", int(LAYER_W), int(LAYER_H), m.mip_levels);
}

u8 menu_layer_frame(XrCompositionLayerQuad* quad) {
  xr_menu_layer& m = xr.menu_layer;
  if (!m.available) return 0;
  const int v = qui_menu_version();
  if (v == 0) return 0;
  // With an unchanged version no image is acquired, and the quad goes on showing the one released
  // last.
  if (v != m.uploaded_version) {
    u32 index = 0;
    XrSwapchainImageAcquireInfo ai{};
    ai.type = XR_TYPE_SWAPCHAIN_IMAGE_ACQUIRE_INFO;
    XrSwapchainImageWaitInfo wi{};
    wi.type = XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO;
    wi.timeout = XR_INFINITE_DURATION;
    // The order is fixed: acquire yields the index, and the wait must succeed before the image may
    // be written. The index is checked before it is used on the arrays.
    if (!xr_ok(xrAcquireSwapchainImage(m.swapchain, &ai, &index),
               "xrAcquireSwapchainImage(menu_layer.swapchain,&ai,&index)") ||
        !xr_ok(xrWaitSwapchainImage(m.swapchain, &wi), "xrWaitSwapchainImage(menu_layer.swapchain,&wi)") ||
        index >= m.image_count) {
      // An index the runtime never handed out counts as a failed acquire.
      vdl_log("[XR] menu layer failed; the menu is drawn into the picture\n");
      // The layer stays off until it is opened again; its resources are kept for menu_layer_close.
      m.available = 0;
      return 0;
    }
    GLint framebuffer = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, m.framebuffers[index]);
    gl.Viewport(0, 0, GLsizei(LAYER_W), GLsizei(LAYER_H));
    qui_copy_menu();
    // The framebuffer is attached to level 0 only, so the smaller levels would keep the old menu
    // without this step.
    if (m.mip_levels > 1) {
      GLint texture = 0;
      gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
      gl.BindTexture(GL_TEXTURE_2D, m.images[index].image);
      gl.GenerateMipmap(GL_TEXTURE_2D);
      gl.BindTexture(GL_TEXTURE_2D, GLuint(texture));
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    XrSwapchainImageReleaseInfo ri{};
    ri.type = XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO;
    if (XR_FAILED(xrReleaseSwapchainImage(m.swapchain, &ri))) {
      m.available = 0;
      return 0;
    }
    // Recorded only after a successful release, so a version counts as uploaded once the
    // compositor can use it.
    m.uploaded_version = v;
  }
  *quad = XrCompositionLayerQuad{};
  quad->type = XR_TYPE_COMPOSITION_LAYER_QUAD;
  quad->space = xr.local_space;
  quad->eyeVisibility = XR_EYE_VISIBILITY_BOTH;
  quad->subImage.swapchain = m.swapchain;
  quad->subImage.imageRect.offset = {0, 0};
  quad->subImage.imageRect.extent = {s32(LAYER_W), s32(LAYER_H)};
  // Metres at 800 canvas pixels each way: 1120 / 1.4 = 800 and 728 / 0.91 = 800, so the canvas is
  // not stretched.
  quad->size = {1.4f, 0.91f};
  // The menu pose of origin space carried into LOCAL space.
  float q[4], p[3];
  // The product applies the menu's rotation first, then the origin's. The centre is likewise
  // rotated by the origin before the origin's position is added.
  quat_mul(q, xr.origin_rotation, xr.menu_rotation);
  quat_rotate(p, xr.origin_rotation, xr.menu_center);
  quad->pose.orientation = {q[0], q[1], q[2], q[3]};
  quad->pose.position = {xr.origin[0] + p[0], xr.origin[1] + p[1], xr.origin[2] + p[2]};
  return 1;
}
