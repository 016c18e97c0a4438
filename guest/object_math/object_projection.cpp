// An object or one part of a multi-part object, found through its object
// and part selectors, seen from an eye that the caller gives (where on the
// screen, and whether at all), and the world position of such an object or
// part.
#include "guest/object_math/object_math.h"

using namespace object_math;

// Screen point of object a0, part a1 for the eye at a2 (position) and a3
// (angles) into the two words at the fifth argument: v0 = 0 on screen, -1
// off it, -2 not found or not projected (the words then keep their values).
GUEST_ROUTINE(800329BC, 80033100) {
  const u32 screen = gx::arg(4);
  gx::frame fr(56, 48);
  const s32 object = s16(g::r(g::A0)), part = s16(g::r(g::A1));
  const u32 eye = g::r(g::A2), angles = g::r(g::A3);
  g::pc(0x800329C8u);
  fr.keep(g::S0, 40);
  fr.keep(g::S1, 44);
  // The steps fall short of the range by 271 words: an estimate, 106 of
  // them held by the selectors' steps (as in the position copy, whose steps
  // are the same) and 165 held by the projection's steps, the eye
  // projection's copy in this routine, in proportion to their estimates:
  // the view's set-up and its call's moves 35, its scaling 38, each row 15,
  // the perspective's z test 4, its quotients 20, its stores 8 and the
  // screen point 15. The places are laid out from these estimates, word
  // after word: the projection after the selectors' longest path, the eye
  // view's call after the constants and its own words, the screen point
  // after the view and the perspective.
  constexpr view_shares kViewShares{.setup = 35, .scale = 38, .row = 15};
  constexpr perspective_shares kPerspectiveShares{.test = 4, .quotients = 20, .stores = 8};
  // The words of the screen point with its result; of the eye view (its
  // steps, the call's four moves and its pair) and of the perspective.
  constexpr int kScreen = 12 + 15;
  constexpr int kView = 24 + kViewShares.setup + 4 + 2 + 30 + kViewShares.scale + 3 * (12 + kViewShares.row);
  constexpr int kPerspective =
      3 + kPerspectiveShares.test + 16 + kPerspectiveShares.quotients + 6 + kPerspectiveShares.stores;
  constexpr int kProjection = 4 + kView + kPerspective + kScreen;
  g::charge(8);
  const selection sel = resolve_selectors(object, part, kSelectorShares106);
  s32 result = -2;
  if (sel.ok) {
    // A whole object and a part each have their own constants.
    const eye_constants k = part == 0 ? eye_constants{kObjEyeScale, kObjEyeFactor, kObjEyeLimit}
                                      : eye_constants{kPartEyeScale, kPartEyeFactor, kPartEyeLimit};
    s32 view[3];
    g::pc(0x80032BF4u);
    g::charge(4);
    if (!eye_view(eye, angles, selected_position(sel.index, part), fr.sp() + 16, k.scale, false, 0x80032D00u, view,
                  kViewShares))
      return;
    s32 x, y;
    if (eye_perspective(view, k.factor, k.limit, &x, &y, kPerspectiveShares)) {
      g::pc(0x80033040u);
      const s32 sx = x + kCentreX, sy = kCentreY - y;
      g::wr32(screen, u32(sx));
      g::wr32(screen + 4, u32(sy));
      result = (u32(sx) < u32(kScreenW) && u32(sy) < u32(kScreenH)) ? 0 : -1;
      g::charge(kScreen);
    } else {
      gx::skips(kScreen);  // the screen point
    }
  } else {
    gx::skips(kProjection);  // the projection and the screen point
  }
  g::pc(0x800330E8u);
  g::r(g::V0, u32(result));
  fr.restore(g::S1, 44);
  fr.restore(g::S0, 40);
  g::charge(5);
  fr.pop();
  g::ret();
}

// World position of object a0, part a1 into the three words at a2: v0 = 0,
// or -2 with nothing written when the selectors name no record.
GUEST_ROUTINE(80033104, 8003339C) {
  const s32 object = s16(g::r(g::A0)), part = s16(g::r(g::A1));
  const u32 out = g::r(g::A2);
  g::pc(0x80033104u);
  // The words of the copy; the steps fall 106 words short of the range: an
  // estimate, held by the selectors' steps (their copy in this routine, each
  // record's address formed from its index by shifts and adds).
  constexpr int kCopy = 10;
  g::charge(4);
  const selection sel = resolve_selectors(object, part, kSelectorShares106);
  s32 result = -2;
  if (sel.ok) {
    g::pc(0x80033364u);
    const u32 from = selected_position(sel.index, part);
    for (u32 k = 0; k < 3; ++k) g::wr32(out + 4 * k, g::rd32(from + 4 * k));
    result = 0;
    g::charge(kCopy);
  } else {
    gx::skips(kCopy);  // the copy
  }
  g::pc(0x80033390u);
  g::r(g::V0, u32(result));
  g::charge(2);
  g::ret();
}
