// Projection of world points onto the 640 x 480 screen: a point seen from an
// eye given by position and angles, and an object or one part of a
// multi-part object, found through its object and part selectors, seen
// through the current camera.
#include "guest/object_math/object_math.h"

using namespace object_math;

// Projects the world point a2 for the eye at a0 (position) and a1 (angles)
// into the projection record a3; v0 = its visibility word.
// The frame: the callee's argument words, the matrix at sp + 16 (18 bytes),
// then s0, s1 and ra. The steps' estimates name every word of the range:
// the places stand where they lay them, word after word (the view's stores
// after the view, the perspective's stores and the end after the
// perspective).
constexpr gx::step kEyeProjectSteps[] = {{.name = "frame", .fixed = 6},
                                         {.name = "view", .part = kEyeViewSteps},
                                         {.name = "perspective", .part = kPerspectiveSteps},
                                         {.name = "end", .fixed = 8},
                                         {.name = "return_pair", .fixed = 2}};
constexpr gx::layout kEyeProjectLayout = gx::lay_out({.first = 0x80032460u, .last = 0x800326D0u}, kEyeProjectSteps);
GUEST_ROUTINE(80032460, 800326D0) {
  constexpr gx::laid<kEyeProjectLayout> lay;
  gx::frame fr(48, 44);
  const u32 eye = g::r(g::A0), angles = g::r(g::A1), point = g::r(g::A2), rec = g::r(g::A3);
  fr.keep(g::S0, 36);
  fr.keep(g::S1, 40);
  lay.run("frame");
  s32 view[3];
  if (!eye_view<kEyeProjectLayout>(eye, angles, point, fr.sp() + 16, kEyeScale, true, view)) return;
  g::pc(lay.at("near_test"));
  for (u32 k = 0; k < 3; ++k) g::wr32(rec + 4 * k, u32(view[k]));
  const s32 stored[3] = {g::rds32(rec), g::rds32(rec + 4), g::rds32(rec + 8)};
  s32 x, y;
  s32 visibility = 1;
  if (eye_perspective<kEyeProjectLayout>(stored, kEyeFactor, kEyeLimit, &x, &y)) {
    g::pc(lay.at("stores"));
    g::wr32(rec, u32(x));
    g::wr32(rec + 4, u32(y));
    visibility = kProjected;
  }
  g::pc(lay.at("end"));
  g::wr32(rec + 12, u32(visibility));
  g::r(g::V0, u32(visibility));
  fr.restore(g::S1, 40);
  fr.restore(g::S0, 36);
  lay.run("end");
  fr.pop();
  g::ret();
}

// Screen point of object a0, part a1 through the current camera into the
// two words at a2: v0 = 0 on screen, -1 off it, -2 not found or not projected.
// The words no step names (110) are the selectors' (their copy in this
// routine, each record's address formed from its index by shifts and
// adds): the frame, the camera's call with its two moves, the status test,
// the screen point with its result and the end take none.
constexpr gx::step kObjectProjectSteps[] = {
    {.name = "frame", .fixed = 6},           {.name = "selectors", .part = kSelectorSteps},
    {.name = "camera_call", .fixed = 2 + 2}, {.name = "status_test", .fixed = 3},
    {.name = "screen", .fixed = 14},         {.name = "end", .fixed = 4},
    {.name = "return_pair", .fixed = 2}};
constexpr gx::layout kObjectProjectLayout =
    gx::lay_out({.first = 0x800326D4u, .last = 0x800329B8u}, kObjectProjectSteps);
GUEST_ROUTINE(800326D4, 800329B8) {
  constexpr gx::laid<kObjectProjectLayout> lay;
  gx::frame fr(40, 32);
  const s32 object = s16(g::r(g::A0)), part = s16(g::r(g::A1));
  const u32 out = g::r(g::A2);
  fr.keep(g::S0, 36);
  lay.run("frame");
  const selection sel = resolve_selectors<kObjectProjectLayout>(object, part);
  s32 result = -2;
  if (sel.ok) {
    const u32 projection = fr.sp() + 16;
    if (!call2(kCameraProject, lay.site("camera_call", 2), selected_position(sel.index, part), projection)) return;
    g::pc(lay.at("status_test"));
    lay.run("status_test");
    if (g::rds32(projection + 12) < 0) {
      const s32 sx = g::rds32(projection) + kCentreX;
      const s32 sy = kCentreY - g::rds32(projection + 4);
      g::wr32(out, u32(sx));
      g::wr32(out + 4, u32(sy));
      result = (u32(sx) < u32(kScreenW) && u32(sy) < u32(kScreenH)) ? 0 : -1;
      lay.run("screen");
    } else {
      lay.skip("screen");
    }
  } else {
    lay.skip("camera_call", "screen");  // the projection and the screen point
  }
  g::pc(lay.at("end"));
  g::r(g::V0, u32(result));
  fr.restore(g::S0, 36);
  lay.run("end");
  fr.pop();
  g::ret();
}
