// An object or one part of a multi-part object, found through its object
// and part selectors, seen from an eye that the caller gives (where on the
// screen, and whether at all), and the world position of such an object or
// part.
#include "guest/object_math/object_math.h"

using namespace object_math;

// Screen point of object a0, part a1 for the eye at a2 (position) and a3
// (angles) into the two words at the fifth argument: v0 = 0 on screen, -1
// off it, -2 not found or not projected (the words then keep their values).
// The words no step names (251) are held by the selectors' steps and the
// projection's (the eye projection's copy in this routine: the view's
// set-up, scaling and rows, the perspective's z test, quotients and stores,
// and the screen point) in proportion to their words; the frame, the
// constant set's choice, the calls' moves and pairs and the end take none.
// The frame's first 3 words read the fifth argument and move sp and ra.
// The places stand where the steps lay them, word after word.
constexpr gx::step kObjectEyeProjectSteps[] = {{.name = "frame", .fixed = 3},
                                               {.name = "keeps", .fixed = 5},
                                               {.name = "selectors", .part = kSelectorSteps},
                                               {.name = "constants", .fixed = 4},
                                               {.name = "view", .part = kEyeViewSteps},
                                               {.name = "perspective", .part = kPerspectiveSteps},
                                               {.name = "screen", .words = 12},
                                               {.name = "end", .fixed = 5},
                                               {.name = "return_pair", .fixed = 2}};
constexpr gx::layout kObjectEyeProjectLayout =
    gx::lay_out({.first = 0x800329BCu, .last = 0x80033100u}, kObjectEyeProjectSteps);
GUEST_ROUTINE(800329BC, 80033100) {
  constexpr gx::laid<kObjectEyeProjectLayout> lay;
  const u32 screen = gx::arg(4);
  gx::frame fr(56, 48);
  const s32 object = s16(g::r(g::A0)), part = s16(g::r(g::A1));
  const u32 eye = g::r(g::A2), angles = g::r(g::A3);
  lay.run("frame");
  g::pc(lay.at("keeps"));
  fr.keep(g::S0, 40);
  fr.keep(g::S1, 44);
  lay.run("keeps");
  const selection sel = resolve_selectors<kObjectEyeProjectLayout>(object, part);
  s32 result = -2;
  if (sel.ok) {
    // A whole object and a part each have their own constants.
    const eye_constants k = part == 0 ? eye_constants{kObjEyeScale, kObjEyeFactor, kObjEyeLimit}
                                      : eye_constants{kPartEyeScale, kPartEyeFactor, kPartEyeLimit};
    s32 view[3];
    g::pc(lay.at("constants"));
    lay.run("constants");
    if (!eye_view<kObjectEyeProjectLayout>(eye, angles, selected_position(sel.index, part), fr.sp() + 16, k.scale,
                                           false, view))
      return;
    s32 x, y;
    if (eye_perspective<kObjectEyeProjectLayout>(view, k.factor, k.limit, &x, &y)) {
      g::pc(lay.at("screen"));
      const s32 sx = x + kCentreX, sy = kCentreY - y;
      g::wr32(screen, u32(sx));
      g::wr32(screen + 4, u32(sy));
      result = (u32(sx) < u32(kScreenW) && u32(sy) < u32(kScreenH)) ? 0 : -1;
      lay.run("screen");
    } else {
      lay.skip("screen");
    }
  } else {
    lay.skip("constants", "screen");  // the projection and the screen point
  }
  g::pc(lay.at("end"));
  g::r(g::V0, u32(result));
  fr.restore(g::S1, 44);
  fr.restore(g::S0, 40);
  lay.run("end");
  fr.pop();
  g::ret();
}

// World position of object a0, part a1 into the three words at a2: v0 = 0,
// or -2 with nothing written when the selectors name no record.
// The words no step names (106) are the selectors' (their copy in this
// routine, each record's address formed from its index by shifts and
// adds): the selectors' extensions, the copy and the end take none.
constexpr gx::step kObjectPositionSteps[] = {{.name = "entry", .fixed = 4},
                                             {.name = "selectors", .part = kSelectorSteps},
                                             {.name = "copy", .fixed = 10},
                                             {.name = "end", .fixed = 2},
                                             {.name = "return_pair", .fixed = 2}};
constexpr gx::layout kObjectPositionLayout =
    gx::lay_out({.first = 0x80033104u, .last = 0x8003339Cu}, kObjectPositionSteps);
GUEST_ROUTINE(80033104, 8003339C) {
  constexpr gx::laid<kObjectPositionLayout> lay;
  const s32 object = s16(g::r(g::A0)), part = s16(g::r(g::A1));
  const u32 out = g::r(g::A2);
  g::pc(lay.at("entry"));
  lay.run("entry");
  const selection sel = resolve_selectors<kObjectPositionLayout>(object, part);
  s32 result = -2;
  if (sel.ok) {
    g::pc(lay.at("copy"));
    const u32 from = selected_position(sel.index, part);
    for (u32 k = 0; k < 3; ++k) g::wr32(out + 4 * k, g::rd32(from + 4 * k));
    result = 0;
    lay.run("copy");
  } else {
    lay.skip("copy");
  }
  g::pc(lay.at("end"));
  g::r(g::V0, u32(result));
  lay.run("end");
  g::ret();
}
