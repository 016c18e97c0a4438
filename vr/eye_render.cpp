// One headset frame: wait for the runtime's frame, locate the eyes, keep the
// play-space origin, place the pause menu, draw both eyes into their
// swapchain images, mirror the left eye to the window and submit.
#include <SDL.h>

#include <cmath>
#include <cstring>

#include "core/gl_loader.h"
#include "vr/desktop.h"
#include "vr/front_end_internal.h"
#include "vr/host.h"
#include "vr/host_gl.h"
#include "vr/quat.h"
#include "vr/xr_state.h"

namespace {

bool finite_pose(const XrPosef& p) {
  const float v[7] = {p.orientation.x, p.orientation.y, p.orientation.z, p.orientation.w,
                      p.position.x,    p.position.y,    p.position.z};
  for (float f : v)
    if (!std::isfinite(f)) return false;
  return true;
}

void view_matrix(float V[16], const float q[4], const float p[3]) {
  float inv[4], t[3];
  quat_conj(inv, q);
  quat_rotate(t, inv, p);
  const float x = inv[0], y = inv[1], z = inv[2], w = inv[3];
  const float R[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z),     2 * (x * z - w * y),
                      2 * (x * y - w * z),     1 - 2 * (x * x + z * z), 2 * (y * z + w * x),
                      2 * (x * z + w * y),     2 * (y * z - w * x),     1 - 2 * (x * x + y * y)};
  // Column-major: column c holds R's column c.
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) V[c * 4 + r] = R[c * 3 + r];
    V[c * 4 + 3] = 0;
  }
  V[12] = -t[0], V[13] = -t[1], V[14] = -t[2], V[15] = 1;
}

void projection(float P[16], const XrFovf& fov) {
  std::memset(P, 0, 16 * sizeof(float));
  const float tl = std::tan(fov.angleLeft), tr = std::tan(fov.angleRight);
  const float tu = std::tan(fov.angleUp), td = std::tan(fov.angleDown);
  P[0] = 2 / (tr - tl);
  P[5] = 2 / (tu - td);
  P[8] = (tr + tl) / (tr - tl);
  P[9] = (tu + td) / (tu - td);
  P[10] = -1;
  P[11] = -1;
  P[14] = -0.04f;
}

void locate_origin() {
  const XrPosef& l = xr.views[0].pose;
  const XrPosef& r = xr.views[1].pose;
  if (!xr.origin_set || fe.recenter_requested) {
    xr.origin[0] = (l.position.x + r.position.x) / 2;
    xr.origin[1] = (l.position.y + r.position.y) / 2;
    xr.origin[2] = (l.position.z + r.position.z) / 2;
    const float q[4] = {l.orientation.x, l.orientation.y, l.orientation.z, l.orientation.w};
    quat_yaw(xr.origin_rotation, q);
    xr.origin_set = 1;
    fe.recenter_requested = 0;
    fe.cover_calibration_pending = 0;
  }
  if (fe.paused && !fe.menu_placed) {
    float inv[4], p[3] = {0, 0, 0};
    quat_conj(inv, xr.origin_rotation);
    for (int i = 0; i < 2; ++i) {
      const XrVector3f& e = xr.views[i].pose.position;
      const float rel[3] = {e.x - xr.origin[0], e.y - xr.origin[1], e.z - xr.origin[2]};
      float o[3];
      quat_rotate(o, inv, rel);
      for (int k = 0; k < 3; ++k) p[k] += o[k] / 2;
    }
    const float q[4] = {l.orientation.x, l.orientation.y, l.orientation.z, l.orientation.w};
    float head[4];
    quat_mul(head, inv, q);
    quat_yaw(xr.menu_rotation, head);
    const float ahead[3] = {0, -0.12f, -1.5f};
    float off[3];
    quat_rotate(off, xr.menu_rotation, ahead);
    for (int k = 0; k < 3; ++k) xr.menu_center[k] = p[k] + off[k];
    fe.menu_placed = 1;
  }
}

u8 draw_eye(int i, XrCompositionLayerProjectionView* pv) {
  xr_eye& e = xr.eyes[i];
  u32 index = 0;
  XrSwapchainImageAcquireInfo ai{};
  ai.type = XR_TYPE_SWAPCHAIN_IMAGE_ACQUIRE_INFO;
  if (!xr_ok(xrAcquireSwapchainImage(e.swapchain, &ai, &index), "xrAcquireSwapchainImage(eye.swapchain,&ai,&index)"))
    return 0;
  XrSwapchainImageWaitInfo wi{};
  wi.type = XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO;
  wi.timeout = XR_INFINITE_DURATION;
  if (!xr_ok(xrWaitSwapchainImage(e.swapchain, &wi), "xrWaitSwapchainImage(eye.swapchain,&wi)")) return 0;
  if (index >= e.image_count) return 0;  // an index the runtime never handed out
  const u32 fb = e.framebuffers[index];
  float inv[4], q[4], p[3], rel[3], V[16], P[16];
  const XrPosef& pose = xr.views[i].pose;
  quat_conj(inv, xr.origin_rotation);
  const float qi[4] = {pose.orientation.x, pose.orientation.y, pose.orientation.z, pose.orientation.w};
  quat_mul(q, inv, qi);
  rel[0] = pose.position.x - xr.origin[0];
  rel[1] = pose.position.y - xr.origin[1];
  rel[2] = pose.position.z - xr.origin[2];
  quat_rotate(p, inv, rel);
  view_matrix(V, q, p);
  projection(P, xr.views[i].fov);
  gl.BindFramebuffer(GL_FRAMEBUFFER, fb);
  gl.Viewport(0, 0, GLsizei(e.width), GLsizei(e.height));
  qvdl_draw(V, P, int(e.width), int(e.height), fb);
  capture_eye(i, int(e.width), int(e.height));
  const GLenum depth = GL_DEPTH_ATTACHMENT;
  hgl.InvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
  if (i == 0 && xr.window) {
    int W = 0, H = 0;
    SDL_GL_GetDrawableSize(xr.window, &W, &H);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fb);
    hgl.BlitFramebuffer(0, 0, GLint(e.width), GLint(e.height), 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(xr.window);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fb);
  }
  hgl.Flush();
  XrSwapchainImageReleaseInfo ri{};
  ri.type = XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO;
  if (!xr_ok(xrReleaseSwapchainImage(e.swapchain, &ri), "xrReleaseSwapchainImage(eye.swapchain,&ri)")) return 0;
  *pv = XrCompositionLayerProjectionView{};
  pv->type = XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW;
  pv->pose = pose;
  pv->fov = xr.views[i].fov;
  pv->subImage.swapchain = e.swapchain;
  pv->subImage.imageRect.offset = {0, 0};
  pv->subImage.imageRect.extent = {s32(e.width), s32(e.height)};
  return 1;
}

}  // namespace

u8 xr_headset_frame(host_xr_frame* out) {
  XrFrameWaitInfo wi{};
  wi.type = XR_TYPE_FRAME_WAIT_INFO;
  XrFrameState frame{};
  frame.type = XR_TYPE_FRAME_STATE;
  if (!xr_ok(xrWaitFrame(xr.session, &wi, &frame), "xrWaitFrame(session,&wi,&frame)")) return 0;
  const s64 t = frame.predictedDisplayTime;
  out->display_time = t;
  out->display_period = frame.predictedDisplayPeriod;
  if (fe.focused) xr_rate_check(t);
  XrFrameBeginInfo bi{};
  bi.type = XR_TYPE_FRAME_BEGIN_INFO;
  if (!xr_ok(xrBeginFrame(xr.session, &bi), "xrBeginFrame(session,&bi)")) return 0;
  XrViewLocateInfo li{};
  li.type = XR_TYPE_VIEW_LOCATE_INFO;
  li.viewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
  li.displayTime = t;
  li.space = xr.local_space;
  XrViewState vs{};
  vs.type = XR_TYPE_VIEW_STATE;
  u32 n = 0;
  xr.views[0].type = xr.views[1].type = XR_TYPE_VIEW;
  const bool located = xr_ok(xrLocateViews(xr.session, &li, &vs, 2, &n, xr.views), "xrLocateViews(session,&li,&vs,2,&n,views)");
  host.last_display_time = t;
  const XrViewStateFlags need = XR_VIEW_STATE_ORIENTATION_VALID_BIT | XR_VIEW_STATE_POSITION_VALID_BIT;
  const bool tracked = located && n == 2 && (vs.viewStateFlags & need) == need && finite_pose(xr.views[0].pose) &&
                       finite_pose(xr.views[1].pose);
  host.last_tracking = tracked ? 1 : 0;
  if (tracked) locate_origin();
  const bool rendered = tracked && frame.shouldRender;
  XrCompositionLayerProjectionView pv[2];
  u8 ok = 1;
  if (rendered)
    for (int i = 0; i < 2 && ok; ++i) ok = draw_eye(i, &pv[i]);
  XrCompositionLayerProjection layer{};
  layer.type = XR_TYPE_COMPOSITION_LAYER_PROJECTION;
  layer.space = xr.local_space;
  layer.viewCount = 2;
  layer.views = pv;
  const XrCompositionLayerBaseHeader* layers[1] = {reinterpret_cast<XrCompositionLayerBaseHeader*>(&layer)};
  XrFrameEndInfo ei{};
  ei.type = XR_TYPE_FRAME_END_INFO;
  ei.displayTime = t;
  ei.environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
  ei.layerCount = rendered && ok ? 1 : 0;
  ei.layers = layers;
  if (!xr_ok(xrEndFrame(xr.session, &ei), "xrEndFrame(session,&ei)")) return 0;
  return ok;
}
