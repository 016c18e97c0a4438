// One headset frame: wait for the runtime's frame, locate the eyes, keep the
// play-space origin, place the pause menu, draw both eyes into their
// swapchain images, mirror the left eye to the window and submit.
#include <SDL.h>

#include <cmath>
#include <cstring>

#include "core/gl_loader.h"
#include "core/log.h"
#include "online/online_settings.h"
#include "ui/present.h"
#include "vr/controller_input.h"
#include "vr/desktop.h"
#include "vr/front_end_internal.h"
#include "vr/gl_batch.h"
#include "vr/gun.h"
#include "vr/host.h"
#include "vr/host_gl.h"
#include "vr/menu_host.h"
#include "vr/quat.h"
#include "vr/recoil.h"
#include "vr/scene.h"
#include "vr/xr_perf.h"
#include "vr/xr_state.h"

namespace {

// Milliseconds on the performance counter.
double now_ms() {
  // A frequency of 0 gives 0.0 instead of a division by zero; the stage times then all come out as
  // 0.
  const u64 f = fe_svc.frequency();
  return f ? double(fe_svc.counter()) * 1000.0 / double(f) : 0.0;
}

// Adds the time since *mark to a stage and moves the mark on.
void stage(double* stages, int which, double* mark) {
  // The time is added, not stored, so a stage that runs once per eye ends up with the sum over
  // both eyes. As each mark starts where the last one ended, the stages leave no gap between them.
  const double t = now_ms();
  stages[which] += t - *mark;
  *mark = t;
}

// One NaN or infinity in the pose is enough to refuse it. Without this test locate_origin could
// store such a value in the origin, where it would spoil the poses of later frames too.
bool finite_pose(const XrPosef& p) {
  const float v[7] = {p.orientation.x, p.orientation.y, p.orientation.z, p.orientation.w,
                      p.position.x,    p.position.y,    p.position.z};
  for (float f : v)
    if (!std::isfinite(f)) return false;
  return true;
}

// Builds the inverse of the eye's pose: the rotation is that of the conjugate of q, and the
// translation is p turned by the same conjugate and negated. An unturned eye at (0, 1.6, 0) gives
// the identity with V[13] = -1.6. q must have unit length, since the conjugate is its inverse only
// then.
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

// An off-centre projection with no far plane, column-major. Left and down angles are negative in
// OpenXR, so tangents of -1.2 and 0.8 give P[0] = 2 / 2 = 1 and P[8] = -0.4 / 2 = -0.2.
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
  // With P[10] and P[11] at -1 this puts the near plane at 0.02 m: at z = -0.02 clip z is 0.02 -
  // 0.04 = -0.02 and w is 0.02, which is depth -1. Far points approach depth 1 without being cut
  // off.
  P[14] = -0.04f;
}

// The head in origin space: the mean eye position and the left eye's
// orientation.
void head_pose(float p[3], float q[4]) {
  float inv[4];
  quat_conj(inv, xr.origin_rotation);
  p[0] = p[1] = p[2] = 0;
  for (int i = 0; i < 2; ++i) {
    const XrVector3f& e = xr.views[i].pose.position;
    const float rel[3] = {e.x - xr.origin[0], e.y - xr.origin[1], e.z - xr.origin[2]};
    float o[3];
    quat_rotate(o, inv, rel);
    // Each eye adds half its position, so the sum is the midpoint between the eyes.
    for (int k = 0; k < 3; ++k) p[k] += o[k] / 2;
  }
  const XrQuaternionf& l = xr.views[0].pose.orientation;
  const float ql[4] = {l.x, l.y, l.z, l.w};
  quat_mul(q, inv, ql);
}

// Call it only with two valid, finite views. The origin is settled first because the menu
// placement below works in origin space through head_pose and would otherwise use the old origin.
void locate_origin() {
  const XrPosef& l = xr.views[0].pose;
  const XrPosef& r = xr.views[1].pose;
  if (!xr.origin_set || fe.recenter_requested) {
    xr.origin[0] = (l.position.x + r.position.x) / 2;
    xr.origin[1] = (l.position.y + r.position.y) / 2;
    xr.origin[2] = (l.position.z + r.position.z) / 2;
    const float q[4] = {l.orientation.x, l.orientation.y, l.orientation.z, l.orientation.w};
    // The origin takes its rotation from quat_yaw and not the whole head orientation, so that a
    // head tilted at this moment does not tilt the world.
    quat_yaw(xr.origin_rotation, q);
    xr.origin_set = 1;
    fe.recenter_requested = 0;
    fe.cover_calibration_pending = 0;
  }
  // The menu is placed once per opening, 1.5 m ahead of the head and 0.12 m below it. menu_placed
  // then holds it still, so it does not follow the head while the player looks around.
  if (fe.paused && !fe.menu_placed) {
    float p[3], head[4];
    head_pose(p, head);
    quat_yaw(xr.menu_rotation, head);
    const float ahead[3] = {0, -0.12f, -1.5f};
    float off[3];
    quat_rotate(off, xr.menu_rotation, ahead);
    for (int k = 0; k < 3; ++k) xr.menu_center[k] = p[k] + off[k];
    fe.menu_placed = 1;
  }
}

// What every eye of one frame draws besides the picture.
struct frame_draw {
  recoil_values effects;
  u8 menu_in_layer;
  float head_position[3];
  float head_rotation[4];
};

// The aiming aid, the gun, the toast or the menu into the bound eye target.
void draw_overlays(const frame_draw& d, const float V[16], const float P[16]) {
  const qoptions& o = fe.options;
  // The laser wins over the tracer: the tracer is drawn only when the laser's condition fails, so
  // one eye never shows both.
  if (fe.focused && o.laser_enabled && fe.aim_valid && !fe.paused) {
    qgl_pointer(fe.gun_origin, fe.gun_hit);
  } else if (o.tracer_enabled && fe.focused && fe.gun_tracked && !fe.paused && d.effects.tracer > 0.0f) {
    qgl_tracer(fe.tracer.from, fe.tracer.to, d.effects.tracer);
  }
  qgl_flush();
  if (fe.focused && fe.gun_tracked)
    qgun_draw(V, P, fe.gun_position, fe.gun_rotation, d.effects.kick, fe.trigger, d.effects.flash);
  if (!fe.focused) return;
  if (!fe.paused) {
    char text[65];
    u32 serial = 0;
    if (vdl_online_toast(text, sizeof text, &serial)) {
      text[sizeof text - 1] = 0;
      qui_draw_toast(V, P, d.head_position, d.head_rotation, text, int(serial));
    }
  } else if (fe.menu_placed) {
    menu_host_status();
    qui_draw_menu(V, P, xr.menu_center, xr.menu_rotation, &menu_host, double(fe_svc.ticks_ms()) / 1000.0,
                  d.menu_in_layer);
    if (xr.menu_laser && fe.gun_tracked) {
      qgl_eye(V, P);
      qgl_pointer(fe.gun_origin, xr.menu_end);
      qgl_flush();
    }
  }
}

// Draws eye i and fills *pv for the projection layer. The swapchain order is fixed by OpenXR:
// acquire, wait, draw, release. A result of 0 means *pv must not be submitted; the caller then
// stops and ends the frame without layers.
u8 draw_eye(int i, const frame_draw& d, XrCompositionLayerProjectionView* pv, double* stages, double* mark) {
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
  stage(stages, XR_STAGE_ACQUIRE, mark);
  const u32 fb = e.framebuffers[index];
  float inv[4], q[4], p[3], rel[3], V[16], P[16];
  const XrPosef& pose = xr.views[i].pose;
  // The runtime's pose is in local space. The origin is taken out of it here, since the scene, gun
  // and menu are drawn relative to the origin.
  quat_conj(inv, xr.origin_rotation);
  const float qi[4] = {pose.orientation.x, pose.orientation.y, pose.orientation.z, pose.orientation.w};
  quat_mul(q, inv, qi);
  rel[0] = pose.position.x - xr.origin[0];
  rel[1] = pose.position.y - xr.origin[1];
  rel[2] = pose.position.z - xr.origin[2];
  quat_rotate(p, inv, rel);
  view_matrix(V, q, p);
  projection(P, xr.views[i].fov);
  qgl_target(i, fb);
  gl.BindFramebuffer(GL_FRAMEBUFFER, fb);
  gl.Viewport(0, 0, GLsizei(e.width), GLsizei(e.height));
  qgl_eye(V, P);
  qvdl_draw(V, P, int(e.width), int(e.height), fb);
  // The board renderer leaves the default framebuffer bound; the overlays
  // belong in the eye image.
  qgl_target(i, fb);
  gl.BindFramebuffer(GL_FRAMEBUFFER, fb);
  stage(stages, XR_STAGE_WORLD, mark);
  draw_overlays(d, V, P);
  capture_eye(i, int(e.width), int(e.height));
  const GLenum depth = GL_DEPTH_ATTACHMENT;
  // Depth is not needed once the eye is drawn, and dropping it can spare a tiled GPU from writing
  // it to memory. The colour image must stay, as the mirror and the runtime still read it.
  hgl.InvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
  const GLenum err = gl.GetError();
  if (err != GL_NO_ERROR) vdl_log("[XR] eye %d GL error 0x%x\n", i, unsigned(err));
  // Only the left eye is mirrored, so the window swaps once per frame. The blit stretches the eye
  // image to the whole drawable, whatever its shape. Its time counts towards the overlays stage.
  if (i == 0 && xr.window) {
    int W = 0, H = 0;
    SDL_GL_GetDrawableSize(xr.window, &W, &H);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fb);
    hgl.BlitFramebuffer(0, 0, GLint(e.width), GLint(e.height), 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(xr.window);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fb);
  }
  stage(stages, XR_STAGE_OVERLAYS, mark);
  // Hands the queued GL commands to the driver before the image goes back to the runtime.
  hgl.Flush();
  XrSwapchainImageReleaseInfo ri{};
  ri.type = XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO;
  if (!xr_ok(xrReleaseSwapchainImage(e.swapchain, &ri), "xrReleaseSwapchainImage(eye.swapchain,&ri)")) return 0;
  stage(stages, XR_STAGE_RELEASE, mark);
  *pv = XrCompositionLayerProjectionView{};
  pv->type = XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW;
  // The untouched local-space pose goes here, not the origin-relative q and p, because the layer
  // is submitted in local_space.
  pv->pose = pose;
  pv->fov = xr.views[i].fov;
  pv->subImage.swapchain = e.swapchain;
  pv->subImage.imageRect.offset = {0, 0};
  pv->subImage.imageRect.extent = {s32(e.width), s32(e.height)};
  return 1;
}

}  // namespace

// Returns 0 when waiting, beginning, drawing an eye or ending the frame fails. A frame that is
// merely not rendered still returns 1. *out is filled only once the wait has succeeded.
u8 xr_headset_frame(host_xr_frame* out) {
  XrFrameWaitInfo wi{};
  wi.type = XR_TYPE_FRAME_WAIT_INFO;
  XrFrameState frame{};
  frame.type = XR_TYPE_FRAME_STATE;
  if (!xr_ok(xrWaitFrame(xr.session, &wi, &frame), "xrWaitFrame(session,&wi,&frame)")) return 0;
  // The clocks start after xrWaitFrame, so the time spent blocked there does not count as work.
  const double waited = now_ms(), thread_start = xr_thread_ms();
  double stages[6] = {0, 0, 0, 0, 0, 0}, mark = waited;
  const s64 t = frame.predictedDisplayTime;
  out->display_time = t;
  out->display_period = frame.predictedDisplayPeriod;
  if (fe.focused) xr_rate_check(t);
  XrFrameBeginInfo bi{};
  bi.type = XR_TYPE_FRAME_BEGIN_INFO;
  // From here on every path must reach xrEndFrame, as OpenXR pairs it with each begun frame. Lost
  // tracking or a failed eye therefore leads to an empty frame, not to an early return.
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
  const bool located =
      xr_ok(xrLocateViews(xr.session, &li, &vs, 2, &n, xr.views), "xrLocateViews(session,&li,&vs,2,&n,views)");
  host.last_display_time = t;
  const XrViewStateFlags need = XR_VIEW_STATE_ORIENTATION_VALID_BIT | XR_VIEW_STATE_POSITION_VALID_BIT;
  const bool tracked = located && n == 2 && (vs.viewStateFlags & need) == need && finite_pose(xr.views[0].pose) &&
                       finite_pose(xr.views[1].pose);
  host.last_tracking = tracked ? 1 : 0;
  if (tracked) locate_origin();
  const bool rendered = tracked && frame.shouldRender;

  // The controllers, with the head height for the cover detector.
  const float height = tracked ? (xr.views[0].pose.position.y + xr.views[1].pose.position.y) / 2 : 0.0f;
  ci_frame input;
  // A position can be valid yet only estimated by the runtime. The head height counts for the
  // controllers only when the position is really tracked.
  const bool head_tracked = rendered && (vs.viewStateFlags & XR_VIEW_STATE_POSITION_TRACKED_BIT);
  controller_read(&input, t, head_tracked ? 1 : 0, height);
  controller_step(&input);

  frame_draw d{};
  // Taken once per frame, so both eyes show the same kick, flash and tracer.
  d.effects = recoil_frame(fe_svc.ticks_ms());
  d.menu_in_layer = fe.menu_placed && fe.paused && fe.focused && rendered && xr.menu_layer.available;
  stage(stages, XR_STAGE_INPUT, &mark);
  XrCompositionLayerProjectionView pv[2];
  u8 ok = 1;
  if (rendered) {
    head_pose(d.head_position, d.head_rotation);
    float cx = 320, cy = 240, f = 500;
    qvr_flat_camera(&cx, &cy, &f);
    qgl_flat_camera(cx, cy, f);
    for (int i = 0; i < 2 && ok; ++i) ok = draw_eye(i, d, &pv[i], stages, &mark);
  }
  XrCompositionLayerProjection layer{};
  layer.type = XR_TYPE_COMPOSITION_LAYER_PROJECTION;
  layer.space = xr.local_space;
  layer.viewCount = 2;
  layer.views = pv;
  XrCompositionLayerQuad quad{};
  // Unless both eyes succeeded, pv may hold entries that were never filled; a count of 0 keeps
  // them from the runtime. The menu quad comes second, so it is composited over the scene.
  u32 layer_count = rendered && ok ? 1 : 0;
  if (layer_count && d.menu_in_layer && menu_layer_frame(&quad)) layer_count = 2;
  const XrCompositionLayerBaseHeader* layers[2] = {reinterpret_cast<XrCompositionLayerBaseHeader*>(&layer),
                                                   reinterpret_cast<XrCompositionLayerBaseHeader*>(&quad)};
  XrFrameEndInfo ei{};
  ei.type = XR_TYPE_FRAME_END_INFO;
  ei.displayTime = t;
  ei.environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
  ei.layerCount = layer_count;
  ei.layers = layers;
  if (!xr_ok(xrEndFrame(xr.session, &ei), "xrEndFrame(session,&ei)")) return 0;
  stage(stages, XR_STAGE_END, &mark);
  // Only fully drawn, focused, unpaused frames are measured; any other frame resets the
  // statistics. mark was last moved after xrEndFrame, so mark - waited is the whole frame without
  // the wait.
  if (rendered && ok && fe.focused && !fe.paused)
    xr_perf_add(mark - waited, frame.predictedDisplayPeriod, stages, xr_thread_ms() - thread_start);
  else
    xr_perf_reset();
  return ok;
}
