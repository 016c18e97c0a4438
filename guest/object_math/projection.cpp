// Projection of world points onto the 640 x 480 screen: a point seen from an
// eye given by position and angles, and an object or one part of a
// multi-part object, found through its object and part selectors, seen
// through the current camera.
#include "guest/object_math/object_math.h"
#include "guest/object_pool/part_search.h"

namespace object_math {

bool eye_view(u32 eye, u32 angles, u32 point, u32 matrix, u32 scale_at, bool signed_angles, u32 site, s32 view[3],
              const view_shares& extra) {
  s32 d[3];
  for (u32 k = 0; k < 3; ++k) d[k] = wrap24(g::rd32(point + 4 * k) - g::rd32(eye + 4 * k));
  u32 a[3];
  for (u32 k = 0; k < 3; ++k) {
    const u32 negated = 0u - u32(g::rd16(angles + 2 * k));
    a[k] = signed_angles ? u32(s32(s16(negated))) : (negated & 0xFFFFu);
  }
  g::charge(24 + extra.setup);
  if (!call4(kRotYXZ, site, a[0], a[1], a[2], matrix)) return false;
  g::pc(site + 8);
  const g::fs scale = g::rdf(scale_at);
  g::fs c[9];
  for (u32 i = 0; i < 9; ++i) c[i] = g::fs::cvt(g::rds16(matrix + 2 * i)) * scale;
  g::charge(30 + extra.scale);
  for (u32 j = 0; j < 3; ++j) {
    const g::fs t0 = g::fs::cvt(d[0]) * c[j];
    const g::fs t1 = t0 + g::fs::cvt(d[1]) * c[3 + j];
    const g::fs v = t1 + g::fs::cvt(d[2]) * c[6 + j];
    view[j] = g::fs::trunc(v);
    g::charge(12 + extra.row);
  }
  return true;
}

bool eye_perspective(const s32 view[3], u32 factor_at, u32 limit_at, s32* x, s32* y, const perspective_shares& extra) {
  // The words of the quotients with the limit's test, and of the two stores.
  const int quotients = 16 + extra.quotients, stores = 6 + extra.stores;
  g::charge(3 + extra.test);
  if (view[2] >= kNearLimit) {
    gx::skips(quotients + stores);
    return false;
  }
  const g::fs factor = g::rdf(factor_at);
  const g::fs z = g::fs::cvt(view[2]);
  const g::fs px = (g::fs::cvt(view[0]) * factor) / z;
  const g::fs py = (g::fs::cvt(view[1]) * factor) / z;
  const g::fs limit = g::rdf(limit_at);
  g::charge(quotients);
  if (g::lt(limit, px.abs()) || g::lt(limit, py.abs())) {
    gx::skips(stores);
    return false;
  }
  *x = g::fs::trunc(px);
  *y = g::fs::trunc(py);
  g::charge(stores);
  return true;
}

selection resolve_selectors(s32 object, s32 part, const selector_shares& extra) {
  // The search's two answers lie outside the halfword range that a part 0's
  // owner field may hold: either one selects nothing.
  constexpr s32 kNoRecord = -0x10000, kOtherKind = -0x10001;
  const object_pool::part_search kSearch{.kind = 8 + extra.kind,
                                         .object = 0,
                                         .object_next = 0,
                                         .owner = 0,
                                         .owner_tested = 0,
                                         .owner_next = 6 + extra.owner_next,
                                         .wrong = 0,
                                         .chain = 3 + extra.chain,
                                         .outside_owner = object_pool::OUTSIDE_OWNER_WALKS_FROM_NONE,
                                         .walk = {.pass_pc = 0,
                                                  .pass = 0,
                                                  .pass_loop = 0,
                                                  .in_pool = 0,
                                                  .in_pool_loop = 0,
                                                  .kind = 10 + extra.walk_kind,
                                                  .not_object = 0,
                                                  .wrong = 0,
                                                  .part = 0,
                                                  .next_loop = 5 + extra.walk_next,
                                                  .none = kNoRecord,
                                                  .wrong_kind = kOtherKind}};
  constexpr selection kNone{false, -1};
  // The current object's steps: its record and part-0 test, its next index.
  const int kCurrent = 3 + extra.current, kCurrentNext = 4 + extra.current_next;
  const int walk = object_pool::walk_words(kSearch.walk);
  s32 found;
  g::charge(4 + extra.first);
  if (object < 0) {
    gx::skips(object_pool::search_words(kSearch) - walk);  // the search's steps from a pool record
    const u32 c = g::rd32(kCurrentObject);
    g::charge(kCurrent);
    if (part == 0) {
      gx::skips(kCurrentNext + walk);  // the next index and the walk
      return {true, g::rds16(c + REC_INDEX)};
    }
    if ((g::rd16(c + REC_FLAGS) & RECF_FINDABLE) == 0) {
      gx::skips(kCurrentNext + walk);  // the next index and the walk
      return kNone;
    }
    const s32 i = object_pool::next_index(c);
    g::charge(kCurrentNext);
    found = object_pool::walk_part_chain(i, part, kSearch.walk);
  } else {
    gx::skips(kCurrent + kCurrentNext);  // the current object's steps
    // An owner outside the pool opens no chain: nothing is selected.
    found = object_pool::find_part_number(object, part, kSearch);
  }
  // The parts follow their head (a kind-1 record among them is passed
  // over); the chain's end, its stop bit and a record of another kind
  // select nothing.
  if (found == kNoRecord || found == kOtherKind) return kNone;
  return {true, found};
}

}  // namespace object_math

using namespace object_math;

// Projects the world point a2 for the eye at a0 (position) and a1 (angles)
// into the projection record a3; v0 = its visibility word.
// The frame: the callee's argument words, the matrix at sp + 16 (18 bytes),
// then s0, s1 and ra. The places are laid out from the steps' estimates,
// word after word: the frame 6 from the entry, the eye view's call after
// its words, the view's stores after the view, the perspective's stores and
// the end after the perspective. The steps' estimates leave 20 words of
// the range unnamed, most of them the rounding-mode save and restore of
// each of the five truncations: each truncation's step holds 4 of them
// (the view's three rows, the perspective's two stores).
GUEST_ROUTINE(80032460, 800326D0) {
  constexpr int kRounding = 4;
  gx::frame fr(48, 44);
  const u32 eye = g::r(g::A0), angles = g::r(g::A1), point = g::r(g::A2), rec = g::r(g::A3);
  fr.keep(g::S0, 36);
  fr.keep(g::S1, 40);
  g::charge(6);
  s32 view[3];
  if (!eye_view(eye, angles, point, fr.sp() + 16, kEyeScale, true, 0x800324E8u, view, {.row = kRounding})) return;
  g::pc(0x80032628u);
  for (u32 k = 0; k < 3; ++k) g::wr32(rec + 4 * k, u32(view[k]));
  const s32 stored[3] = {g::rds32(rec), g::rds32(rec + 4), g::rds32(rec + 8)};
  s32 x, y;
  s32 visibility = 1;
  if (eye_perspective(stored, kEyeFactor, kEyeLimit, &x, &y, {.stores = 2 * kRounding})) {
    g::pc(0x80032674u);
    g::wr32(rec, u32(x));
    g::wr32(rec + 4, u32(y));
    visibility = kProjected;
  }
  g::pc(0x800326ACu);
  g::wr32(rec + 12, u32(visibility));
  g::r(g::V0, u32(visibility));
  fr.restore(g::S1, 40);
  fr.restore(g::S0, 36);
  g::charge(8);
  fr.pop();
  g::ret();
}

// Screen point of object a0, part a1 through the current camera into the
// two words at a2: v0 = 0 on screen, -1 off it, -2 not found or not projected.
GUEST_ROUTINE(800326D4, 800329B8) {
  // The words of the screen point with its result, and of the steps after
  // the selectors (the call's two moves and its pair, the status test, the
  // screen point).
  constexpr int kScreen = 14, kProjection = 2 + 2 + 3 + kScreen;
  // The steps fall 110 words short of the range: an estimate, held by the
  // selectors' steps (their copy in this routine, each record's address
  // formed from its index by shifts and adds).
  gx::frame fr(40, 32);
  const s32 object = s16(g::r(g::A0)), part = s16(g::r(g::A1));
  const u32 out = g::r(g::A2);
  fr.keep(g::S0, 36);
  g::charge(6);
  const selection sel = resolve_selectors(object, part, kSelectorShares110);
  s32 result = -2;
  if (sel.ok) {
    const u32 projection = fr.sp() + 16;
    if (!call2(kCameraProject, 0x80032930u, selected_position(sel.index, part), projection)) return;
    g::pc(0x80032938u);
    g::charge(3);
    if (g::rds32(projection + 12) < 0) {
      const s32 sx = g::rds32(projection) + kCentreX;
      const s32 sy = kCentreY - g::rds32(projection + 4);
      g::wr32(out, u32(sx));
      g::wr32(out + 4, u32(sy));
      result = (u32(sx) < u32(kScreenW) && u32(sy) < u32(kScreenH)) ? 0 : -1;
      g::charge(kScreen);
    } else {
      gx::skips(kScreen);  // the screen point
    }
  } else {
    gx::skips(kProjection);  // the projection and the screen point
  }
  g::pc(0x800329A4u);
  g::r(g::V0, u32(result));
  fr.restore(g::S0, 36);
  g::charge(4);
  fr.pop();
  g::ret();
}
