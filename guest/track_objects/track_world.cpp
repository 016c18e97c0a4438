// The world pose of a track object (free, on its parent object or on a part
// record of kind 2, detached when the carrier goes) and its class against
// the view: far, outside the view cone, hidden on its own or with its
// anchor; then the one-call flags cleared.
#include "guest/track_objects/track_objects.h"

namespace track_objects {

namespace {
// The world pose 0x8004039C-0x80041030, laid out by the addresses of its
// parts: the carrier tests 0x8004039C-0x800403B8, member 3 of the transform
// (the parent) 0x800403BC-0x80040584, the parent's conversion
// 0x80040588-0x80040924, the part mode's tests 0x80040928-0x80040998, the
// detach 0x8004099C-0x80040A1C, member 4 (the part record)
// 0x80040A20-0x80040BA8, the part's conversion 0x80040BAC-0x80040FB8 and the
// free copy 0x80040FBC-0x80041030. Inside each, the words of a step are an
// estimate.
enum : int {
  W_TEST_FREE = 3,      // parent_index read and its branch to the free copy
  W_TEST_PART = 5,      // part_index read, its tests against the parent's and -1
  W_PARENT_TEST = 20,   // the parent's record and its release bit (v0 := -1 in the slot)
  W_AXIS = 30,          // one axis of the carrier transform (carrier_transform charges it)
  W_PRODUCT = 5,        // the matrix product's three moves and jal pair (carrier_transform's)
  W_PART_RECORDS = 18,  // the part's and the parent's records
  W_PART_RELEASE = 5,   // the parent's release bit
  W_PART_KIND = 6,      // the part's kind and the branch over the detach
  W_PART_K = 4,         // the part member's factor
};
constexpr int kParentMember = gx::words(0x800403BCu, 0x80040584u);
constexpr int kParentConvWords = gx::words(0x80040588u, 0x80040924u);
constexpr int kPartTests = gx::words(0x80040928u, 0x80040998u);
constexpr int kDetach = gx::words(0x8004099Cu, 0x80040A1Cu);
constexpr int kPartMember = gx::words(0x80040A20u, 0x80040BA8u);
constexpr int kPartConvWords = gx::words(0x80040BACu, 0x80040FB8u);
constexpr int kFree = gx::words(0x80040FBCu, 0x80041030u);

// The two world-matrix conversions. The parent's ends its sites P, Y and Gy
// in the part's code (0x80040C38-0x80040C60, 0x80040CCC-0x80040CF8,
// 0x80040F90-0x80040FB8).
constexpr conv_words kParentConvLayout = conv_estimates({.pq = 29,
                                                         .way_on = 2,
                                                         .pole_shared = gx::words(0x80040C38u, 0x80040C60u),
                                                         .yaw_shared = gx::words(0x80040CCCu, 0x80040CF8u),
                                                         .gy_shared = gx::words(0x80040F90u, 0x80040FB8u)});
constexpr conv_words kPartConvLayout =
    conv_estimates({.pq = 29, .way_on = 0, .pole_shared = 0, .yaw_shared = 0, .gy_shared = 0});
static_assert(conv_total(kParentConvLayout) == kParentConvWords);
static_assert(conv_total(kPartConvLayout) == kPartConvWords);
static_assert(W_TEST_FREE + W_TEST_PART == gx::words(0x8004039Cu, 0x800403B8u));
static_assert(W_PARENT_TEST + 3 * W_AXIS + W_PRODUCT == kParentMember);
static_assert(W_PART_RECORDS + W_PART_RELEASE + W_PART_KIND == kPartTests);
static_assert(W_PART_K + 3 * W_AXIS + W_PRODUCT == kPartMember);
// The matrix product's jal pair closes each member of the transform.
constexpr u32 kParentProduct = 0x80040584u - 4u, kPartProduct = 0x80040BA8u - 4u;
static_assert(gx::words(0x8004039Cu, 0x800403B8u) + kParentMember + kParentConvWords + kPartTests + kDetach +
                  kPartMember + kPartConvWords + kFree ==
              gx::words(0x8004039Cu, 0x80041030u));

}  // namespace

bool world_pose(u32 rec, bool& view_cleared) {
  view_cleared = false;
  g::pc(0x8004039Cu);
  // The carrier by the two indices: one outside the pool names none (no
  // carrier, or the parent itself for the part index).
  const object_pool::carrier_kind carrier = object_pool::carrier_of(rec, W_TEST_FREE, W_TEST_PART);
  if (carrier == object_pool::CARRIED_BY_NONE) {
    gx::skips(W_TEST_PART + kParentMember + kParentConvWords + kPartTests + kDetach + kPartMember + kPartConvWords);
    g::pc(0x80040FBCu);
    free_copy(rec);  // its 30 words, on into the view class
    return true;
  }
  const s16 a = g::rds16(rec + OBJ_PARENT_INDEX);
  const s16 b = g::rds16(rec + OBJ_PARENT_PART);
  const bool on_parent = carrier == object_pool::CARRIED_BY_PARENT;
  const bool released = (g::rd32(pool_record(a) + OBJ_STATE_FLAGS) & OBJF_REMOVE) != 0;
  bool gone = released;
  if (on_parent) {
    g::pc(0x800403BCu);
    g::charge(W_PARENT_TEST);
    gx::skips(kPartTests);
  } else {
    g::charge(W_PART_RECORDS + W_PART_RELEASE);
    if (!released) {
      gone = g::rds16(pool_record(b) + REC_KIND) != 2;
      g::charge(W_PART_KIND);
    } else {
      gx::skips(W_PART_KIND);
    }
    gx::skips(kParentMember + kParentConvWords);
  }
  gx::skips(kFree);
  if (gone) {
    if (on_parent) gx::skips(kParentMember - W_PARENT_TEST + kParentConvWords);
    gx::skips(kPartMember + kPartConvWords);
    g::pc(0x8004099Cu);
    g::r(g::V0, 0xFFFFFFFFu);  // the value the two link stores write
    detach_copy(rec);
    g::charge(kDetach - 32);  // the jump to the view class, the last store in its slot
    return true;
  }
  gx::skips(kDetach);
  const u32 wa = rec + OBJ_WORLD_ANGLES;
  if (on_parent) {
    gx::skips(kPartMember);
    const u32 p = pool_record(a);
    if (!carrier_transform(rec, p + OBJ_WORLD_MATRIX, p + OBJ_WORLD_POS, kParentK, kParentProduct)) return false;
    conv_end end;
    if (!angles_yxz(rec + OBJ_WORLD_MATRIX, wa, wa + 2, wa + 4,
                    conv_copy_at(kParentConv, 0x80040588u, kParentConvLayout), end))
      return false;
    // The part's copy, but for the ending of a site that ran in it.
    gx::skips(kPartConvWords - end.shared);
    view_cleared = end.w_stop;
    return true;
  }
  const u32 q = pool_record(b);
  g::pc(0x80040A20u);
  g::charge(W_PART_K);
  if (!carrier_transform(rec, q + PART_MATRIX, q + PART_POS, kPartK, kPartProduct)) return false;
  conv_end end;
  if (!angles_yxz(rec + OBJ_WORLD_MATRIX, wa, wa + 2, wa + 4, conv_copy_at(kPartConv, 0x80040BACu, kPartConvLayout),
                  end))
    return false;
  view_cleared = end.w_stop;
  return true;
}

namespace {
// The view class 0x80041034-0x800412B4, which runs on into the epilogue.
// The description gives only its range; the words of each step are an
// estimate.
enum : int {
  V_CLEAR = 1,         // visibility := 0
  V_OFFSETS = 25,      // the three offsets from the view origin, reduced, converted and kept
  V_DISTANCE = 14,     // their squares summed, the guard and the root
  V_AXIS = 27,         // the view axis negated and converted, its length
  V_FAR_TEST = 5,      // the far distance and its comparison
  V_FAR = 2,           // visibility := 1
  V_CONE_TEST = 5,     // the near limit and its comparison
  V_CONE_N = 7,        // dist x alen and its test
  V_CONE_COS = 8,      // the cosine: the sum of the products, over n
  V_LIMIT_TEST = 5,    // the distance of the cone limit and its comparison
  V_LIMIT = 4,         // the cone limit read, the branch over the zero
  V_LIMIT_ZERO = 1,    // the limit 0.0
  V_OUT_TEST = 3,      // the comparison with the limit
  V_OUT = 2,           // visibility := -1
  V_HIDE_TEST = 5,     // mode_word and its hidden bit
  V_HIDE = 2,          // visibility := -2
  V_SHARED_TEST = 4,   // the bit of hiding with the anchor
  V_ANCHOR_TEST = 4,   // anchor_id against -1
  V_ANCHOR = 17,       // the lookup's argument and jal pair, the record's hidden bit
  V_STATUS = 5,        // track_status 2 becomes 0
  V_REQUEST_TEST = 3,  // hide_request and its branch
  V_REQUEST = 2,       // visibility := -2
  V_PAUSE_TEST = 4,    // the pause halfword and its branch to the epilogue
  V_CLOSE = 6,         // the one-call flags cleared
};
static_assert(V_CLEAR + V_OFFSETS + V_DISTANCE + V_AXIS + V_FAR_TEST + V_FAR + V_CONE_TEST + V_CONE_N + V_CONE_COS +
                  V_LIMIT_TEST + V_LIMIT + V_LIMIT_ZERO + V_OUT_TEST + V_OUT + V_HIDE_TEST + V_HIDE + V_SHARED_TEST +
                  V_ANCHOR_TEST + V_ANCHOR + V_STATUS + V_REQUEST_TEST + V_REQUEST + V_PAUSE_TEST + V_CLOSE ==
              gx::words(0x80041034u, 0x800412B4u));
constexpr int kAnchorCallWords = 1 + 2;  // a0 := anchor_id and the jal pair
// The lookup's jal, where the words of the steps before it put it.
constexpr u32 kAnchorSite =
    0x80041034u + 4u * u32(V_CLEAR + V_OFFSETS + V_DISTANCE + V_AXIS + V_FAR_TEST + V_FAR + V_CONE_TEST + V_CONE_N +
                           V_CONE_COS + V_LIMIT_TEST + V_LIMIT + V_LIMIT_ZERO + V_OUT_TEST + V_OUT + V_HIDE_TEST +
                           V_HIDE + V_SHARED_TEST + V_ANCHOR_TEST + 1);
}  // namespace

bool view_class(u32 rec, bool cleared) {
  g::pc(0x80041034u);
  g::wr16(rec + OBJ_DRAW_SELECT, 0);
  // After a conversion that stopped at w, the stop's delay slot made this
  // store and the class goes on after it.
  if (cleared) gx::skips(V_CLEAR);
  fs d[3];
  for (u32 j = 0; j < 3; ++j) {
    const u32 e = u32(g::rds32(rec + OBJ_WORLD_POS + 4 * j)) - u32(g::rds32(kCameraOrigin + 4 * j));
    d[j] = cvt(s32(e << 8) >> 8);
  }
  fs s = d[0] * d[0];
  s = s + d[1] * d[1];
  s = s + d[2] * d[2];
  const fs dist = sqrt0(s);
  fs a[3];
  for (u32 j = 0; j < 3; ++j) a[j] = cvt(-s32(g::rds16(kViewMatrix + 12 + 2 * j)));
  fs t = a[0] * a[0];
  t = t + a[1] * a[1];
  t = t + a[2] * a[2];
  const fs alen = sqrt0(t);
  g::charge((cleared ? 0 : V_CLEAR) + V_OFFSETS + V_DISTANCE + V_AXIS + V_FAR_TEST);
  if (g::lt(g::rdf(kFarDistance), dist)) {
    g::wr16(rec + OBJ_DRAW_SELECT, 1);
    g::charge(V_FAR);
  } else {
    gx::skips(V_FAR);
  }
  g::charge(V_CONE_TEST);
  if (g::lt(g::rdf(kConeNear), dist)) {
    const fs n = dist * alen;
    g::charge(V_CONE_N);
    if (g::lt(zero(), n)) {
      fs c = d[0] * a[0];
      c = c + d[1] * a[1];
      c = c + d[2] * a[2];
      c = c / n;
      g::charge(V_CONE_COS + V_LIMIT_TEST);
      fs limit = zero();
      if (g::lt(g::rdf(kConeFar), dist)) {
        limit = g::rdf(kConeLimit);
        g::charge(V_LIMIT);
        gx::skips(V_LIMIT_ZERO);
      } else {
        g::charge(V_LIMIT_ZERO);
        gx::skips(V_LIMIT);
      }
      g::charge(V_OUT_TEST);
      if (g::lt(c, limit)) {
        g::wr16(rec + OBJ_DRAW_SELECT, 0xFFFF);
        g::charge(V_OUT);
      } else {
        gx::skips(V_OUT);
      }
    } else {
      gx::skips(V_CONE_COS + V_LIMIT_TEST + V_LIMIT + V_LIMIT_ZERO + V_OUT_TEST + V_OUT);
    }
  } else {
    gx::skips(V_CONE_N + V_CONE_COS + V_LIMIT_TEST + V_LIMIT + V_LIMIT_ZERO + V_OUT_TEST + V_OUT);
  }
  const u32 mode = g::rd32(rec + OBJ_STATE_FLAGS);
  g::charge(V_HIDE_TEST);
  if (mode & OBJF_NO_DRAW) {
    g::wr16(rec + OBJ_DRAW_SELECT, 0xFFFE);
    g::charge(V_HIDE + V_SHARED_TEST);
    if (mode & OBJF_SHARED) {
      bool drop = true;
      const s16 id = g::rds16(rec + TRACK_ANCHOR_ID);
      g::charge(V_ANCHOR_TEST);
      if (id != -1) {
        if (!gx::call_args(kFindObject, kAnchorSite, 1, half(u16(id)))) return false;  // object by id
        const s16 i = s16(g::r(g::V0));
        // An anchor that is not found counts as no anchor: the test of the
        // index stands where the program reads the record.
        if (object_pool::in_pool(i)) drop = (g::rd32(pool_record(i) + OBJ_STATE_FLAGS) & OBJF_NO_DRAW) != 0;
        g::charge(V_ANCHOR - kAnchorCallWords);
      } else {
        gx::skips(V_ANCHOR);
      }
      if (drop) {
        if (g::rds16(rec + OBJ_FRAME_STATE) == 2) g::wr16(rec + OBJ_FRAME_STATE, 0);
        g::charge(V_STATUS);
      } else {
        gx::skips(V_STATUS);
      }
    } else {
      gx::skips(V_ANCHOR_TEST + V_ANCHOR + V_STATUS);
    }
  } else {
    gx::skips(V_HIDE + V_SHARED_TEST + V_ANCHOR_TEST + V_ANCHOR + V_STATUS);
  }
  if (g::rds16(rec + OBJ_HIDE_REQUEST) != 0) {
    g::wr16(rec + OBJ_DRAW_SELECT, 0xFFFE);
    g::charge(V_REQUEST_TEST + V_REQUEST);
  } else {
    g::charge(V_REQUEST_TEST);
    gx::skips(V_REQUEST);
  }
  g::charge(V_PAUSE_TEST);
  if (!paused()) {
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(V_CLOSE);
  } else {
    gx::skips(V_CLOSE);
  }
  return true;
}

}  // namespace track_objects
