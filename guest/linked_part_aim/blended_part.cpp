// The blended part body that four part handlers run first: a part follows
// the record with the same track entry in the object its owner names (its
// blend source), takes over that record's routine while the owner's
// take-over runs, blends its pose into the blend source's, draws the blend
// source's model and throws off a fragment on request.
#include "guest/linked_part_aim/linked_part_aim.h"
#include "guest/object_pool/part_flags.h"

using namespace linked_part_aim;

namespace {

// Frame layout (200 bytes).
enum : u32 {
  FRAME_SIZE = 200,
  SLOT_COUNT = 16,
  SLOT_O = 24,
  SLOT_S = 48,
  SLOT_B = 72,
  SLOT_S0 = 152,
  SLOT_RA = 176,
  SLOT_F20 = 184,
};

constexpr u32 kWhole = 0x802C0744u, kScale = 0x802C0748u;
constexpr u32 kWeightBound = 0x802C074Cu, kMixWhole = 0x802C0750u, kRow1Length = 0x802C0754u, kRow2Length = 0x802C0758u;
constexpr u32 kThrowFactor = 0x802C075Cu, kThrowDiv = 0x802C0760u;

constexpr draw_sites kDraw = plain_draw_sites(0x800601F0u, 0x80060248u);

// Fragment records: kind-4 pieces (PIECE_*).
constexpr s32 kKindFragment = 4, kFragmentLife = 90;

u16 flags_of(u32 r) { return g::rd16(r + object_pool::REC_FLAGS); }
void set_flags(u32 r, u32 v) { g::wr16(r + object_pool::REC_FLAGS, u16(v)); }

// The words of the body's steps, from the step addresses: what a path that
// leaves a step early does not run is declared left out. The split of a
// step's words between its branches is an estimate. The pose mode's, the
// orientation blend's and the fragment's steps' estimates hold their share
// of their step's words that no step names.
// The pose mode's steps in their order from 0x8005F578: the mode's read and
// its zero test 3; the rest pose's flags 3, the rest pose 26 and the jump to
// the return 2; mode 1's test 3 and its store 2; the search: the key, the
// reference's record and its kind 8, the object root's branch (its kind's
// test, the key's test, the first candidate's link) 6 and its key-0 store
// 3, the part's branch (its kind's test, the root's record, the key's test,
// the first candidate's link) 12 and its key-0 store 3, the walk's pass,
// the found record's store 3; the track open 11 (the entry's choice 5, its
// four moves and the call's pair); mode 2's test 3 and the link's test 3.
// The walk's pass, its 21 words, stands as estimated (it takes no share):
// the candidate's record and its flag test, nine; the kind tests, three
// each; the key's test, three; the next link and its sign test with the
// branch back, three.
constexpr int kRestPose = 26, kOpenCall = 4 + 2;
constexpr gx::step kPoseModeSteps[] = {
    {.name = "mode", .words = 3},         {.name = "rest", .words = 3 + kRestPose + 2},
    {.name = "one_test", .words = 3},     {.name = "one_store", .words = 2},
    {.name = "search", .words = 8},       {.name = "object", .words = 6},
    {.name = "object_store", .words = 3}, {.name = "part", .words = 12},
    {.name = "part_store", .words = 3},   {.name = "pass_head", .fixed = 9},
    {.name = "object_kind", .fixed = 3},  {.name = "part_kind", .fixed = 3},
    {.name = "key", .fixed = 3},          {.name = "next", .fixed = 3},
    {.name = "found_store", .words = 3},  {.name = "open", .words = 5 + kOpenCall},
    {.name = "two_test", .words = 3},     {.name = "link_test", .words = 3},
};
constexpr gx::layout kPoseMode = gx::lay_out({.first = 0x8005F578u, .last = 0x8005F8DCu}, kPoseModeSteps);
constexpr gx::laid<kPoseMode> pm;
// From `first` to the fragment step's last word: the rest of a path that
// returns early.
constexpr int rest_from(u32 first) { return gx::words(first, 0x80060550u); }

// The local pose's steps in their order from 0x8005F998 to the parent
// frame's step: the weights' reads four, the evaluation's five moves and
// its pair, the mirror's test three and its negations nine, the position
// blend 27.
constexpr gx::step kLocalPoseSteps[] = {
    {.name = "weights", .words = 4},     {.name = "eval", .words = 5},      {.name = "eval_call", .fixed = 2},
    {.name = "mirror_test", .words = 3}, {.name = "negations", .words = 9}, {.name = "position_blend", .words = 27},
};
constexpr gx::layout kLocalPose = gx::lay_out({.first = 0x8005F998u, .last = 0x8005FA5Cu}, kLocalPoseSteps);
constexpr gx::laid<kLocalPose> lp;

constexpr frame_sites kFrame{
    .open = pm.end("open") - 8, .eval = lp.at("eval_call"), .matrix_lead = 80, .matrix_element = 18};

// The record with the part's track entry in the owner's reference object,
// stored as the blend source when found. A reference, a root or a candidate
// outside the pool names no record: nothing is found (the first candidate
// -1, the list's end, included).
void search(u32 part, u32 owner) {
  g::pc(pm.at("search"));
  const s32 key = g::rds16(part + PART_NO);
  const s32 ref = g::rds16(owner + OBJ_PARENT_INDEX);
  pm.run("search");
  if (!object_pool::in_pool(ref)) {  // as a reference of another kind
    pm.skip("object", "found_store");
    return;
  }
  const u32 r = rec(ref);
  const s32 kind = g::rds16(r + object_pool::REC_KIND);
  // Either branch leaves out the other branch and its store.
  s32 c;
  if (kind == object_pool::KIND_OBJECT) {
    pm.run("object");
    if (key == 0) {
      g::wr16(part + MULTIPART_LINK, u16(ref));
      pm.run("object_store");
      pm.skip("part", "found_store");  // the root's branch and store, the walk
      return;
    }
    c = object_pool::next_index(r);
    pm.skip("object_store", "part_store");  // the key-0 store, the part's branch and store
  } else if (kind == object_pool::KIND_PART) {
    pm.skip("object", "object_store");  // the object's branch and store
    const s32 root = g::rds16(r + PART_OWNER);
    pm.run("part");
    if (!object_pool::in_pool(root)) {  // no root record: nothing found, not even for entry 0
      pm.skip("part_store", "found_store");
      return;
    }
    if (key == 0) {
      g::wr16(part + MULTIPART_LINK, u16(root));
      pm.run("part_store");
      pm.skip("pass_head", "found_store");  // the walk
      return;
    }
    c = object_pool::next_index(rec(root));
    pm.skip("part_store");  // the key-0 store
  } else {
    pm.skip("object", "found_store");  // both branches, their stores, the walk
    return;
  }
  // The pass that finds its record leaves to the store of the result.
  for (;;) {
    if (c < 0) {  // the first candidate outside the pool or at the list's end
      pm.skip("pass_head", "found_store");
      return;
    }
    const u32 cr = rec(c);
    pm.run("pass_head");
    if (flags_of(cr) & object_pool::RECF_FINDABLE) {
      pm.skip("object_kind", "found_store");  // the rest of the pass, the store
      return;
    }
    const s32 ck = g::rds16(cr + object_pool::REC_KIND);
    pm.run("object_kind");
    if (ck != object_pool::KIND_OBJECT) {
      pm.run("part_kind");
      if (ck != object_pool::KIND_PART) {
        pm.skip("key", "found_store");  // the key's test, the next link, the store
        return;
      }
      pm.run("key");
      if (g::rds16(cr + PART_NO) == key) {
        g::wr16(part + MULTIPART_LINK, u16(c));
        pm.run("found_store");
        pm.skip("next");  // the next link
        return;
      }
    } else {
      pm.skip("part_kind", "key");  // the part's kind test and the key's test
    }
    c = object_pool::next_index(cr);
    // The sign test of the next index ends the pass: the pass that meets the
    // list's end runs all of it.
    gx::pass_end(c >= 0, pm.with("next"), pm.steps("pass_head", "next"));
    if (c < 0) {
      pm.skip("found_store");
      return;
    }
  }
}

// Take-over step at the blend source `b`: the blend flag.
s32 takeover(u32 part, u32 owner, u32 b) {
  g::pc(0x8005F8FCu);
  // 39 words: the tests six, the release twelve, the take-over 21.
  constexpr int kRelease = 12, kTake = 21;
  const s32 q = g::rds16(owner + LINKED_TAKEOVER), r = g::rds16(owner + LINKED_TAKEOVER_PREV);
  g::charge(6);
  if (q == r) {
    gx::skips(kRelease + kTake);
    return q;
  }
  if (q == 0) {
    set_flags(part, flags_of(part) & 0xFFF9u);
    set_flags(b, flags_of(b) | g::rd16(part + LINKED_TAKEN_CONTACT));
    g::charge(kRelease);
    gx::skips(kTake);
    return 1;
  }
  const u32 taken = flags_of(b) & (RECF_SHOT_CANDIDATE | RECF_SHOT_MODEL);
  g::wr16(part + LINKED_TAKEN_CONTACT, u16(taken));
  set_flags(b, flags_of(b) & 0xFFF9u);
  set_flags(part, flags_of(part) | g::rd16(part + LINKED_TAKEN_CONTACT));
  g::wr32(part + PART_HIT_TEST, g::rd32(b + PART_HIT_TEST));
  g::wr32(part + PART_HIT_DATA, g::rd32(b + PART_HIT_DATA));
  g::charge(kTake);
  gx::skips(kRelease);
  return q;
}

// The give-back of a part that received the release mark: 22 words (the
// flag step's 32 less the merge's ten): its tests and the store.
constexpr int kGiveBackWords = 22;
void give_back(u32 part, u32 owner) {
  g::charge(6);
  if (g::rds16(owner + LINKED_TAKEOVER_PREV) == 0) {
    gx::skips(16);  // the source's test and the store
    return;
  }
  const s32 src = g::rds16(part + MULTIPART_LINK);
  g::charge(6);
  if (!object_pool::in_pool(src)) {  // outside the pool: no blend source, as a negative index
    gx::skips(10);                   // the store
    return;
  }
  const u32 b = rec(src);
  set_flags(b, flags_of(b) | g::rd16(part + LINKED_TAKEN_CONTACT));
  g::charge(10);
}

// Orientation blend of matrices O and S into B, then B x P.
bool blend_orientation(u32 part, u32 owner, u32 pm, u32 sp) {
  g::pc(0x8005FC20u);
  fs w = g::rdf(owner + MULTIPART_WEIGHT);
  if (g::lt(w, fzero()))
    w = fzero();
  else if (g::lt(g::rdf(kWeightBound), w))
    w = g::rdf(kWeightBound);
  const fs u = g::rdf(kMixWhole) - w;
  fs b[6];
  for (u32 k = 0; k < 6; ++k) {
    const fs t0 = u * cvt16(sp + SLOT_S + 2 * k);
    b[k] = t0 + w * cvt16(sp + SLOT_O + 2 * k);
  }
  const u32 mb = sp + SLOT_B;
  const fs t1 = b[3] * b[3];
  const fs t2 = t1 + b[4] * b[4];
  const fs l1 = root(t2 + b[5] * b[5]);
  // 212 words, the steps' estimates holding their share of the words no
  // step names: the clamp, the mix and the first length 69, each of the two
  // rows 57, the copy of S 24, the product's call five, which stands where
  // these words put it.
  constexpr int kMix = 69, kRow = 57, kCopyS = 24;
  static_assert(kMix + 2 * kRow + kCopyS + 5 == gx::words(0x8005FC20u, 0x8005FF6Cu));
  constexpr u32 kProductSite = 0x8005FC20u + 4u * (kMix + 2 * kRow + kCopyS + 3);
  g::charge(kMix);
  bool copy_s = g::le(l1, fzero());
  if (!copy_s) {
    const fs k1 = g::rdf(kRow1Length) / l1;
    for (u32 i = 0; i < 3; ++i) g::wr16(mb + 6 + 2 * i, u16(fs::trunc(b[3 + i] * k1)));
    const fs t3 = b[1] * b[5];
    const fs cx = t3 - b[4] * b[2];
    const fs t4 = b[2] * b[3];
    const fs cy = t4 - b[5] * b[0];
    const fs t5 = b[0] * b[4];
    const fs cz = t5 - b[3] * b[1];
    const fs t6 = cx * cx;
    const fs t7 = t6 + cy * cy;
    const fs l2 = root(t7 + cz * cz);
    g::charge(kRow);
    copy_s = g::le(l2, fzero());
    if (!copy_s) {
      const fs k2 = g::rdf(kRow2Length) / l2;
      g::wr16(mb + 12, u16(fs::trunc(cx * k2)));
      g::wr16(mb + 14, u16(fs::trunc(cy * k2)));
      g::wr16(mb + 16, u16(fs::trunc(cz * k2)));
      const s32 r1x = g::rds16(mb + 6), r1y = g::rds16(mb + 8), r1z = g::rds16(mb + 10);
      const s32 r2x = g::rds16(mb + 12), r2y = g::rds16(mb + 14), r2z = g::rds16(mb + 16);
      g::wr16(mb, u16(sub(mul(r1y, r2z), mul(r1z, r2y)) >> 14));
      g::wr16(mb + 2, u16(sub(mul(r2x, r1z), mul(r1x, r2z)) >> 14));
      g::wr16(mb + 4, u16(sub(mul(r1x, r2y), mul(r1y, r2x)) >> 14));
      g::charge(kRow);
      gx::skips(kCopyS);  // the copy of S
    } else {
      gx::skips(kRow);  // the third row and the first
    }
  } else {
    gx::skips(2 * kRow);  // both rows
  }
  if (copy_s) {
    for (u32 i = 0; i < 9; ++i) g::wr16(mb + 2 * i, g::rd16(sp + SLOT_S + 2 * i));
    g::charge(kCopyS);
  }
  return gx::call3(kMatrixProduct, kProductSite, pm, mb, part + PART_MATRIX);
}

// The fragment request: one new fragment record; false while an unwind passes.
bool fragment(u32 part, u32 owner, u32 parent) {
  g::pc(0x8006024Cu);
  // 194 words, the steps' estimates holding their share of the words no
  // step names: the request's test four, the allocation six (its pair, the
  // index's test four), the record 58 (its two floor choices two each), the
  // throw 65 (the cosine's set-up 15, the sine's 17, each call's pair, the
  // rest 29), the anchor's tests 12, the first candidate's three tests and
  // the second's two four each, the attaching 29.
  constexpr int kWords = gx::words(0x8006024Cu, 0x80060550u);
  constexpr int kRequestTest = 4, kAllocTest = 4, kRecord = 54, kCosSetUp = 15, kSineSetUp = 17, kThrowRest = 29;
  constexpr int kAnchorTest = 4, kAnchorRecords = 8, kTest = 4, kAttach = 29;
  constexpr int kFirstTests = 3 * kTest, kSecondTests = 2 * kTest;
  static_assert(kRequestTest + 2 + kAllocTest + 2 * 2 + kRecord + kCosSetUp + 2 + kSineSetUp + 2 + kThrowRest +
                    kAnchorTest + kAnchorRecords + kFirstTests + kSecondTests + kAttach ==
                kWords);
  // The calls, whose sites are not given, stand where these words put them.
  constexpr u32 kAllocSite = 0x8006024Cu + 4u * kRequestTest,
                kCosSite = kAllocSite + 4u * (2 + kAllocTest + 2 * 2 + kRecord + kCosSetUp),
                kSineSite = kCosSite + 4u * (2 + kSineSetUp);
  const u32 req = g::rd16(part + PART_REQUESTS);
  g::charge(kRequestTest);
  if ((req & PARTREQ_SPAWN) == 0) {
    gx::skips(kWords - kRequestTest);
    return true;
  }
  g::wr16(part + PART_REQUESTS, u16(req & ~u32(PARTREQ_SPAWN)));
  if (!g::call(object_pool::kAlloc, kAllocSite)) return false;
  const s32 i = g::rs(g::V0);
  g::charge(kAllocTest);
  if (!object_pool::in_pool(i)) {  // a full pool (or an answer outside it)
    gx::skips(kWords - kRequestTest - 2 - kAllocTest);
    return true;
  }
  const u32 fr = rec(i);
  g::wr16(fr + object_pool::REC_INDEX, u16(i));
  set_flags(fr, object_pool::RECF_DEFERRED);
  g::wr16(fr + object_pool::REC_KIND, u16(kKindFragment));
  for (u32 k = 0; k < 4; ++k) g::wr16(fr + object_pool::REC_WORK + 2 * k, 0);
  g::wr32(fr + object_pool::REC_HANDLER, kFreePiece);
  g::wr16(fr + PIECE_MODEL, g::rd16(part + PART_SPAWN_MODEL + 2));
  g::wr16(fr + PIECE_LIFE, u16(kFragmentLife));
  const u32 floor = (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) ? g::rd32(owner + OBJ_ALT_HEIGHT)
                                                                         : g::rd32(owner + OBJ_WORLD_POS + 4);
  g::charge(2);
  gx::skips(2);  // the other floor's read
  g::wr32(fr + PIECE_FLOOR, floor);
  for (u32 k = 0; k < 3; ++k) g::wr32(fr + PIECE_POS + 4 * k, g::rd32(part + PART_POS + 4 * k));
  g::wr16(fr + PIECE_ANGLES, 0xC000);
  g::wr16(fr + PIECE_ANGLES + 2, 0);
  g::wr16(fr + PIECE_ANGLES + 4, u16((g::rd32(parent + PART_POS) & 0xFFFu) + 2432u));
  g::charge(kRecord);
  // Throw: sideways along the owner's throw angle, at a speed from the
  // position's low bits.
  const fs r = fs::cvt(s32((g::rd32(part + PART_POS + 4) & 0x1Fu) + 128u));
  g::f(12, (fs::cvt(g::rds16(owner + OBJ_WORLD_ANGLE_Y)) * g::rdf(kThrowFactor)) / g::rdf(kThrowDiv));
  g::charge(kCosSetUp);
  if (!g::call(kCos, kCosSite)) return false;
  g::wr32(fr + PIECE_VEL, u32(fs::trunc(r * -g::f(0))));
  g::f(12, (fs::cvt(g::rds16(owner + OBJ_WORLD_ANGLE_Y)) * g::rdf(kThrowFactor)) / g::rdf(kThrowDiv));
  g::charge(kSineSetUp);
  if (!g::call(kFloatSine, kSineSite)) return false;
  g::wr32(fr + PIECE_VEL + 8, u32(fs::trunc(r * g::f(0))));
  g::wr32(fr + PIECE_VEL + 4, (g::rd32(part + PART_POS + 8) & 0x1FFu) + 256u);
  g::wr16(fr + PIECE_SPIN, u16(g::rd8(part + PART_POS + 3) + 512u));
  g::wr16(fr + PIECE_SPIN + 2, u16(256u - (g::rd32(part + PART_POS) & 0x1Fu)));
  g::wr16(fr + PIECE_SPIN + 4, 0);
  g::wr16(fr + PIECE_ANCHOR, 0xFFFF);
  g::charge(kThrowRest);
  // Anchor: the owner's reference record, or its second one. An index
  // outside the pool is none: no anchor, or the reference record itself.
  const s32 a = object_pool::pool_index(g::rds16(owner + OBJ_PARENT_INDEX));
  g::charge(kAnchorTest);
  if (a < 0) {
    gx::skips(kAnchorRecords + kFirstTests + kSecondTests + kAttach);
    return true;
  }
  const s32 b = object_pool::pool_index(g::rds16(owner + OBJ_PARENT_PART));
  const u32 ra = rec(a);
  s32 anchor;
  u32 from;
  g::charge(kAnchorRecords);
  // A candidate's failing test leaves out the tests after it and the
  // attaching.
  const auto fails = [](int run, int tests) {
    g::charge(run);
    gx::skips(tests - run + kAttach);
    return true;
  };
  if (b == a || b < 0) {
    gx::skips(kSecondTests);
    if (g::rd32(ra + OBJ_STATE_FLAGS) & OBJF_REMOVE) return fails(kTest, kFirstTests);
    if (g::rd32(ra + object_pool::REC_HANDLER) == kDefaultHandler) return fails(2 * kTest, kFirstTests);
    if (g::rds16(ra + object_pool::REC_KIND) != object_pool::KIND_OBJECT) return fails(3 * kTest, kFirstTests);
    g::charge(kFirstTests);
    anchor = a;
    from = ra + OBJ_WORLD_POS;
  } else {
    gx::skips(kFirstTests);
    const u32 rb = rec(b);
    if (g::rd32(ra + OBJ_STATE_FLAGS) & OBJF_REMOVE) return fails(kTest, kSecondTests);
    if (g::rds16(rb + object_pool::REC_KIND) != object_pool::KIND_PART) return fails(2 * kTest, kSecondTests);
    g::charge(kSecondTests);
    anchor = b;
    from = rb + PART_POS;
  }
  g::wr16(fr + PIECE_ANCHOR, u16(anchor));
  g::wr32(fr + object_pool::REC_HANDLER, kAttachedPiece);
  for (u32 k = 0; k < 3; ++k)
    g::wr32(fr + PIECE_OFFSET + 4 * k, u32(sub(g::rds32(part + PART_POS + 4 * k), g::rds32(from + 4 * k))));
  g::charge(kAttach);
  return true;
}

// Steps after the flag merge up to the fragment; false while an unwind passes.
bool body(u32 part, u32 owner, u32 parent, u32 sp) {
  g::pc(0x8005F578u);
  const s32 mode = g::rds16(owner + OBJ_FRAME_STATE);
  pm.run("mode");
  if (mode == 0) {
    set_flags(part, flags_of(part) & 0xFFF9u);
    rest_pose(part);
    g::charge(pm.with("rest") - kRestPose);
    pm.skip("one_test", "link_test");  // the other modes
    gx::skips(rest_from(0x8005F8E0u));
    return true;
  }
  pm.skip("rest");
  pm.run("one_test");
  if (mode == 1) {
    g::wr16(part + MULTIPART_LINK, 0xFFFF);
    pm.run("one_store");
    search(part, owner);
    if (!open_track(part, owner, sp + SLOT_COUNT, kFrame.open,
                    {.choice = pm.with("open") - kOpenCall, .mirrored = 0, .moves = 4}))
      return false;
    pm.skip("two_test", "link_test");  // mode 2's test and its link test
  } else {
    pm.skip_all({"one_store", "open"});  // mode 1's store and open
    pm.run("two_test");
    if (mode == 2) {
      pm.run("link_test");
      if (!object_pool::in_pool(g::rds16(part + MULTIPART_LINK)))  // unlinked: outside the pool
        search(part, owner);
      else
        pm.skip("search", "found_store");
    } else {
      gx::skips(pm.with("link_test") + pm.steps("search", "found_store"));
    }
  }
  g::pc(0x8005F8E0u);
  const s32 src = g::rds16(part + MULTIPART_LINK);
  g::charge(3);
  if (!object_pool::in_pool(src)) {  // outside the pool: unlinked, as a negative index
    set_flags(part, flags_of(part) & 0xFFF9u);
    g::charge(4);
    gx::skips(rest_from(0x8005F8FCu));
    return true;
  }
  gx::skips(4);  // the unlinked part's flags and return
  const u32 b = rec(src);
  const s32 blend = takeover(part, owner, b);
  g::pc(lp.at("weights"));
  const fs t = g::rdf(owner + MULTIPART_WEIGHT);
  const fs u = g::rdf(kWhole) - t;
  lp.run("weights");
  if (!eval_track(part, owner, {.site = kFrame.eval, .moves = lp.with("eval")})) return false;
  mirror_track_values(part, owner, {.test = lp.with("mirror_test"), .negations = lp.with("negations")});
  if (blend != 0) {
    for (u32 i = 0; i < 3; ++i) {
      const u32 at = PART_OFFSET + 4 * i;
      const fs t0 = t * fs::cvt(g::rds32(part + at));
      g::wr32(part + at, u32(fs::trunc(t0 + u * fs::cvt(g::rds32(b + at)))));
    }
    lp.run("position_blend");
  } else {
    lp.skip("position_blend");
  }
  g::pc(0x8005FA60u);
  const u32 pm = parent_matrix(part, owner, parent), pp = parent_position(part, owner, parent);
  // The parent frame's choice: the test six words, each side's two
  // addresses two, the position 90.
  g::charge(8);
  gx::skips(2);  // the other side's addresses
  world_position(part, pm, pp, kScale);
  if (blend != 0) {
    g::pc(0x8005FBF0u);
    if (!gx::call4(kRotYXZ, 0x8005FC00u, u32(g::rds16(part + PART_ANGLES)), u32(g::rds16(part + PART_ANGLES + 2)),
                   u32(g::rds16(part + PART_ANGLES + 4)), sp + SLOT_O))
      return false;
    if (!gx::call4(kRotYXZ, 0x8005FC18u, u32(g::rds16(b + PART_ANGLES)), u32(g::rds16(b + PART_ANGLES + 2)),
                   u32(g::rds16(b + PART_ANGLES + 4)), sp + SLOT_S))
      return false;
    gx::skips(gx::words(0x8005FF70u, 0x800601ECu));  // the orientation without blend
    if (!blend_orientation(part, owner, pm, sp)) return false;
  } else {
    g::pc(0x8005FF70u);
    gx::skips(gx::words(0x8005FBF0u, 0x8005FF6Cu));  // the matrices and the blend
    // 160 words: the rotation and the loads of P 70, each element of the
    // product ten.
    world_matrix(part, pm, 70, 10);
  }
  g::pc(0x800601F0u);
  if (!draw_part(part, owner, b, kDraw)) return false;
  return fragment(part, owner, parent);
}

}  // namespace

// Blended part body: link, take-over, pose blend, drawing, fragment.
GUEST_ROUTINE(8005F45C, 80060584) {
  const u32 part = g::r(g::A0);
  gx::frame fr(FRAME_SIZE, SLOT_RA);
  for (int i = 0; i < 6; ++i) fr.keep(g::S0 + i, SLOT_S0 + 4u * u32(i));
  for (int i = 0; i < 3; ++i) keep_f(fr.sp(), 20 + 2 * i, SLOT_F20 + 4u * u32(i));
  // A part that hangs on nothing is left alone, like a released one.
  u32 owner = 0, parent = 0;
  const bool linked = object_pool::part_links(part, &owner, &parent);
  g::charge(gx::words(0x8005F45Cu, 0x8005F4D8u));
  g::pc(0x8005F4DCu);
  g::charge(2);
  if (linked && g::rds16(part + PART_AIM_SETUP) == 0) {
    g::wr16(part + PART_AIM_SETUP, 1);
    g::wr16(part + MULTIPART_LINK, 0xFFFF);
    g::wr16(part + LINKED_TAKEN_CONTACT, 0);
    g::charge(5);
  } else {
    gx::skips(5);  // the set-up's stores
  }
  g::pc(0x8005F4F8u);
  if (!linked) {
    gx::skips(rest_from(0x8005F4F8u));
  } else if (merge_flags(part, owner, parent)) {
    give_back(part, owner);
    gx::skips(rest_from(0x8005F578u));
  } else {
    gx::skips(kGiveBackWords);
    if (!body(part, owner, parent, fr.sp())) return;
  }
  g::pc(0x80060554u);
  for (int i = 0; i < 6; ++i) fr.restore(g::S0 + i, SLOT_S0 + 4u * u32(i));
  for (int i = 0; i < 3; ++i) restore_f(fr.sp(), 20 + 2 * i, SLOT_F20 + 4u * u32(i));
  fr.pop();
  g::charge(11);  // the return's 13 words less its jr pair, which the caller charges
  g::ret();
}
