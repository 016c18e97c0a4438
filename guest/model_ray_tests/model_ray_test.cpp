// The model ray test: casts a ray against the faces of one model of the
// model face table, placed in the world by a Q14 matrix and a translation,
// and keeps the nearest face it meets. Three phases walk the model's three
// face lists (triangles, parallelograms, faces of two triangles); the finish
// reports the nearest face's tag, its hit point and its distance.
#include "guest/model_ray_tests/model_ray_tests.h"

using namespace model_ray_tests;

namespace {

// Working data in the routine's frame.
enum : u32 {
  W_ORIGIN = 16,   // three words: each unpacked vector, then ray origin - world vertex
  W_VERTEX = 28,   // three words: the world vertex
  W_EDGE = 40,     // three words: the last world edge
  W_HIT = 52,      // three singles: the hit offset
  W_ROUNDED = 64,  // three words: the rounded hit offset
  W_BLOCK = 76,    // the face block, fifteen words
  W_KIND = 136,    // word: the nearest kind
  W_RA = 176,
  W_FRAME = 200,
};

struct ray_call {
  u32 sp, matrix, translation, origin, dir, result;
  fs nearest;
  u32 at(u32 off) const { return sp + off; }
};

// The words of the steps below are an estimate, the description giving the
// range of each phase and the address of every call but none between them;
// they are chosen so that each stretch between two call sites holds its
// steps' words (the phases' tables below hold them to it).

// The record transform of the packed vector at `vec`: the integer path
// through the matrix routines when its wide flag is 0 (unless the phase
// always takes the float path), the float path with the phase's scale
// otherwise. A base vertex (with translation) goes into the world vertex, an
// edge into the world edge. False while an unwind passes. Its words: the
// unpack with the wide flag and its branch 49 (47 without the branch), one
// component on the float path 24 for a base vertex and 21 for an edge, the
// float path's jump over the call 2, then the call's argument moves and its
// jal pair.
constexpr int kUnpackWords = 49, kUnpackFloatOnlyWords = 47;
constexpr int kFloatBaseWords = 24, kFloatEdgeWords = 21;
constexpr int kOverCallWords = 2;
constexpr int call_moves(bool base) { return base ? 4 : 3; }
bool place(const ray_call& c, u32 vec, bool base, u32 site, fs scale, bool float_always) {
  const u32 in = c.at(W_ORIGIN), out = c.at(base ? W_VERTEX : W_EDGE);
  const int component_words = base ? kFloatBaseWords : kFloatEdgeWords;
  const u32 wide = unpack24(vec, in);
  g::charge(float_always ? kUnpackFloatOnlyWords : kUnpackWords);
  if (wide == 0 && !float_always) {
    gx::skips(3 * component_words + kOverCallWords);  // the float path
    if (base) return gx::call4(kPointTransform, site, c.matrix, in, c.translation, out);
    return gx::call3(kRowTimes, site, c.matrix, in, out);
  }
  fs v[3];
  for (u32 j = 0; j < 3; ++j) {
    fs m[3];
    for (u32 i = 0; i < 3; ++i) m[i] = fs::cvt(g::rds16(c.matrix + 2 * (3 * i + j))) * scale;
    if (j == 0)
      for (u32 i = 0; i < 3; ++i) v[i] = fs::cvt(g::rds32(in + 4 * i));
    fs p = v[0] * m[0];
    fs q = v[1] * m[1];
    p = p + q;
    q = v[2] * m[2];
    p = p + q;
    if (base) p = p + fs::cvt(g::rds32(c.translation + 4 * j));
    g::wr32(out + 4 * j, u32(fs::trunc(p)));
    g::charge(component_words);
  }
  if (!float_always) {
    g::charge(kOverCallWords);
    gx::skips(call_moves(base) + 2);  // the call's argument moves and jal pair
  }
  return true;
}
// The words of a transform with its call, and of one that always floats.
constexpr int transform_words(bool base) {
  return kUnpackWords + 3 * (base ? kFloatBaseWords : kFloatEdgeWords) + kOverCallWords + call_moves(base);
}
constexpr int kFloatOnlyWords = kUnpackFloatOnlyWords + 3 * kFloatEdgeWords;

// The world edge as singles into face-block words at `off`: three
// conversions.
constexpr int kBlockWords = 9;
void edge_to_block(const ray_call& c, u32 off) {
  for (u32 i = 0; i < 3; ++i) g::wrf(c.at(W_BLOCK) + off + 4 * i, fs::cvt(g::rds32(c.at(W_EDGE) + 4 * i)));
  g::charge(kBlockWords);
}
// A lower limit's store.
constexpr int kLowerWords = 1;
void lower_limit(const ray_call& c, u32 off) {
  g::wr32(c.at(W_BLOCK) + off, 0);
  g::charge(kLowerWords);
}

// Origin offset := ray origin - world vertex.
constexpr int kOriginWords = 12;
void origin_offset(const ray_call& c) {
  for (u32 i = 0; i < 3; ++i)
    g::wr32(c.at(W_ORIGIN) + 4 * i, g::rd32(c.origin + 4 * i) - g::rd32(c.at(W_VERTEX) + 4 * i));
  g::charge(kOriginWords);
}

// A record hit at the face block's parameter limit replaces the nearest
// hit when it is strictly nearer: the test 3 words, the update 14.
constexpr int kNearestTestWords = 3, kNearestWords = 14;
void nearest_update(ray_call& c, u32 tag) {
  const fs limit = g::rdf(c.at(W_BLOCK) + FB_LIMIT);
  g::charge(kNearestTestWords);
  if (!g::lt(limit, c.nearest)) {
    gx::skips(kNearestWords);  // not nearer: the update left out
    return;
  }
  g::wr32(c.at(W_KIND), tag);
  c.nearest = limit;
  for (u32 i = 0; i < 3; ++i)
    g::wr32(c.result + 4 * i, g::rd32(c.at(W_VERTEX) + 4 * i) + g::rd32(c.at(W_ROUNDED) + 4 * i));
  g::charge(kNearestWords);
}

// The loop step of a phase: false when the next record's tag ends the list
// (the branch back left out); otherwise the parameter limit is reset and the
// pass of `pass_words` goes round again. The next tag against the end mark
// and the branch out 4 words; the branch back, with the limit's store in its
// delay slot, 2.
constexpr int kLoopTestWords = 4, kLoopBackWords = 2;
bool next_record(ray_call& c, u32 p, int pass_words) {
  g::charge(kLoopTestWords);
  if (g::rd8(p) == kListEnd) {
    gx::skips(kLoopBackWords);
    return false;
  }
  g::wrf(c.at(W_BLOCK) + FB_LIMIT, c.nearest);
  gx::loop_pass(kLoopBackWords, pass_words);
  return true;
}

// The list lookup of a phase: the list's address with its null test, then
// the first tag against the end mark. False when the phase has no record
// (the rest of the phase's `phase_words` left out).
bool first_record(u32 p, int lookup_words, int phase_words) {
  constexpr int kEndTestWords = 4;  // lbu, the end mark, the branch
  g::charge(lookup_words - kEndTestWords);
  if (p == 0) {
    gx::skips(phase_words - (lookup_words - kEndTestWords));
    return false;
  }
  g::charge(kEndTestWords);
  if (g::rd8(p) == kListEnd) {
    gx::skips(phase_words - lookup_words);
    return false;
  }
  return true;
}

// A phase's prologue before its first record: the phase's scale, the first
// limit.
constexpr int kPrologueWords = 2;
fs prologue(const ray_call& c, u32 scale_addr) {
  const fs scale = g::rdf(scale_addr);
  g::wrf(c.at(W_BLOCK) + FB_LIMIT, c.nearest);
  g::charge(kPrologueWords);
  return scale;
}
// A record's tag, its first step; the record position's step after its
// vectors.
constexpr int kHeadWords = 1, kAdvanceWords = 1;
u32 record_tag(u32 p) {
  const u32 tag = g::rd8(p);
  g::charge(kHeadWords);
  return tag;
}

// The triangle and parallelogram phases: three-vector records tested inline.
struct inline_phase {
  u32 list_word, scale;
  face_consts k;
  u32 first, past;   // the phase's range
  u32 sites[3];      // base vertex, edge 1, edge 2 (0: edge 2 always floats)
  int lookup_words;  // the list lookup
  int inside_extra;  // the inside test's words past the shared test's
  bool triangle;
  int phase_words() const { return gx::words(first, past - 4); }
  int pass_words() const { return phase_words() - lookup_words - kPrologueWords; }
};

// The face test of an inline record after its last edge, with the words of
// its steps: the rounded hit offset cleared 3, the ray-plane test, the hit
// offset's stores 3, the inside test (the shared test's words and the
// phase's own), the rounding and the limit's store 1, then the nearest
// update.
constexpr int kClearWords = 3, kHitOffsetWords = 3, kHitStoreWords = kRoundHitWords + 1;
void face_test(ray_call& c, u32 tag, const inline_phase& ph) {
  const u32 block = c.at(W_BLOCK);
  for (u32 i = 0; i < 3; ++i) g::wr32(c.at(W_ROUNDED) + 4 * i, 0);
  g::charge(kClearWords);
  fs t;
  fs w[3];
  constexpr int kAfterInside = kHitStoreWords + kNearestTestWords + kNearestWords;
  if (!ray_plane(c.at(W_ORIGIN), c.dir, block, ph.k, t, w)) {
    // A miss of the plane: the hit offset, the inside test, the hit store
    // and the nearest update left out.
    gx::skips(kHitOffsetWords + kInsideTestWords + ph.inside_extra + kAfterInside);
    return;
  }
  for (u32 i = 0; i < 3; ++i) g::wrf(c.at(W_HIT) + 4 * i, w[i]);
  g::charge(kHitOffsetWords);
  const bool inside = ph.triangle ? inside_right_triangle(w, block) : inside_rectangle(w, block);
  g::charge(ph.inside_extra);
  if (!inside) {
    gx::skips(kAfterInside);  // outside the face: the hit store and the nearest update
    return;
  }
  round_hit(w, ph.k.addend, c.at(W_ROUNDED));
  g::wrf(block + FB_LIMIT, t);
  g::charge(1);  // the limit's store
  nearest_update(c, tag);
}
// The words of an inline record after its last edge: the record's step, the
// origin offset, the face test and the loop step.
constexpr int inline_tail(int inside_extra) {
  return kAdvanceWords + kOriginWords + kClearWords + kRayPlaneWords + kHitOffsetWords + kInsideTestWords +
         inside_extra + kHitStoreWords + kNearestTestWords + kNearestWords + kLoopTestWords + kLoopBackWords;
}

bool run_inline_phase(ray_call& c, u32 model_index, const inline_phase& ph) {
  u32 p = g::rd32(kPartPointTable + 12 * model_index + ph.list_word);
  if (!first_record(p, ph.lookup_words, ph.phase_words())) return true;
  const fs scale = prologue(c, ph.scale);
  for (;;) {
    const u32 tag = record_tag(p);
    if (!place(c, p + 1, true, ph.sites[0], scale, false)) return false;
    if (!place(c, p + 10, false, ph.sites[1], scale, false)) return false;
    edge_to_block(c, FB_EDGE1);
    lower_limit(c, FB_LOWER1);
    if (!place(c, p + 19, false, ph.sites[2], scale, ph.sites[2] == 0)) return false;
    edge_to_block(c, FB_EDGE2);
    lower_limit(c, FB_LOWER2);
    p += kTriSize;
    g::charge(kAdvanceWords);
    origin_offset(c);
    face_test(c, tag, ph);
    if (!next_record(c, p, ph.pass_words())) return true;
  }
}

// The two inline phases. The list lookup takes 14 words in the triangles'
// phase, 12 in the parallelograms'; the words past the shared inside tests'
// are what the range leaves to the inside test once every other step has its
// words: 28 for the triangle's, 49 for the parallelogram's.
constexpr inline_phase kTriangles{MESH_LIST_A,
                                  kTriangleScale,
                                  kTrianglePhase,
                                  0x8007DC28u,
                                  0x8007E55Cu,
                                  {0x8007DE68u, 0x8007E044u, 0x8007E248u},
                                  14,
                                  28,
                                  true};
constexpr inline_phase kParallelograms{MESH_LIST_B,
                                       kParallelogramScale,
                                       kParallelogramPhase,
                                       0x8007E55Cu,
                                       0x8007EEB8u,
                                       {0x8007E794u, 0x8007E970u, 0},
                                       12,
                                       49,
                                       false};
// Each stretch between two call sites holds its steps' words.
static_assert(gx::words(kTriangles.first, (kTriangles.sites[0]) - 4) ==
              kTriangles.lookup_words + kPrologueWords + kHeadWords + transform_words(true));
static_assert(gx::words(kTriangles.sites[0] + 8, (kTriangles.sites[1]) - 4) == transform_words(false));
static_assert(gx::words(kTriangles.sites[1] + 8, (kTriangles.sites[2]) - 4) ==
              kBlockWords + kLowerWords + transform_words(false));
static_assert(gx::words(kTriangles.sites[2] + 8, kTriangles.past - 4) ==
              kBlockWords + kLowerWords + inline_tail(kTriangles.inside_extra));
static_assert(gx::words(kParallelograms.first, (kParallelograms.sites[0]) - 4) ==
              kParallelograms.lookup_words + kPrologueWords + kHeadWords + transform_words(true));
static_assert(gx::words(kParallelograms.sites[0] + 8, (kParallelograms.sites[1]) - 4) == transform_words(false));
static_assert(gx::words(kParallelograms.sites[1] + 8, kParallelograms.past - 4) ==
              2 * (kBlockWords + kLowerWords) + kFloatOnlyWords + inline_tail(kParallelograms.inside_extra));

// The five-vector phase: the face test of each record is the two-triangle
// routine, its four arguments' moves before the call, the result's branch
// after it.
constexpr u32 kFaceFirst = 0x8007EEB8u, kFacePast = 0x8007F9B0u;
constexpr u32 kFace5Sites[5] = {0x8007F0F0u, 0x8007F2CCu, 0x8007F4D0u, 0x8007F6D4u, 0x8007F8D4u};
constexpr u32 kFaceTestSite = 0x8007F944u;
constexpr u32 kFace5Slots[4] = {FB_EDGE1, FB_EDGE2, FB_EDGE3, FB_EDGE4};
constexpr int kFaceLookupWords = 12;  // the list lookup
constexpr int kFaceTestArgs = 4, kFaceTestBranch = 2;
constexpr int kFacePhaseWords = gx::words(kFaceFirst, kFacePast - 4);
constexpr int kFacePassWords = kFacePhaseWords - kFaceLookupWords - kPrologueWords;

bool run_five_vector_phase(ray_call& c, u32 model_index) {
  u32 p = g::rd32(kPartPointTable + 12 * model_index + MESH_LIST_C);
  if (!first_record(p, kFaceLookupWords, kFacePhaseWords)) return true;
  const fs scale = prologue(c, kFiveVectorScale);
  const u32 block = c.at(W_BLOCK);
  for (;;) {
    const u32 tag = record_tag(p);
    if (!place(c, p + 1, true, kFace5Sites[0], scale, false)) return false;
    for (u32 v = 0; v < 4; ++v) {
      if (!place(c, p + 10 + kPackedSize * v, false, kFace5Sites[v + 1], scale, false)) return false;
      edge_to_block(c, kFace5Slots[v]);
      if (v == 0) lower_limit(c, FB_LOWER1);
      if (v == 1) lower_limit(c, FB_LOWER2);
    }
    p += kFace5Size;
    g::charge(kAdvanceWords);
    origin_offset(c);
    if (!gx::call4(kTwoTriangleTest, kFaceTestSite, c.at(W_ORIGIN), c.dir, block, c.at(W_ROUNDED))) return false;
    g::pc(0x8007F94Cu);
    g::charge(kFaceTestBranch);
    if (g::r(g::V0) != 0)
      nearest_update(c, tag);
    else
      gx::skips(kNearestTestWords + kNearestWords);  // a miss: the nearest update left out
    if (!next_record(c, p, kFacePassWords)) return true;
  }
}
// Each stretch between two call sites holds its steps' words: the lower
// limits follow vectors 2 and 3 only.
static_assert(gx::words(kFaceFirst, (kFace5Sites[0]) - 4) ==
              kFaceLookupWords + kPrologueWords + kHeadWords + transform_words(true));
static_assert(gx::words(kFace5Sites[0] + 8, (kFace5Sites[1]) - 4) == transform_words(false));
static_assert(gx::words(kFace5Sites[1] + 8, (kFace5Sites[2]) - 4) ==
              kBlockWords + kLowerWords + transform_words(false));
static_assert(gx::words(kFace5Sites[2] + 8, (kFace5Sites[3]) - 4) ==
              kBlockWords + kLowerWords + transform_words(false));
static_assert(gx::words(kFace5Sites[3] + 8, (kFace5Sites[4]) - 4) == kBlockWords + transform_words(false));
static_assert(gx::words(kFace5Sites[4] + 8, kFaceTestSite - 4) ==
              kBlockWords + kAdvanceWords + kOriginWords + kFaceTestArgs);
static_assert(gx::words(kFaceTestSite + 8, kFacePast - 4) ==
              kFaceTestBranch + kNearestTestWords + kNearestWords + kLoopTestWords + kLoopBackWords);

// The finish: the nearest parameter's test 4 words; on a hit, the distance
// from the ray origin to the nearest hit point (the squares' sum 30, the
// square root's test 4 and its call 1, the cap's test 4 and its move 1, the
// distance's store 3) and the hit code 2. Returns v0, 0 without a hit.
constexpr int kFinishTestWords = 4;
constexpr int kSumWords = 30, kSqrtTestWords = 4, kSqrtWords = 1, kCapTestWords = 4, kCapWords = 1, kStoreWords = 3,
              kCodeWords = 2;
constexpr int kHitWords =
    kSumWords + kSqrtTestWords + kSqrtWords + kCapTestWords + kCapWords + kStoreWords + kCodeWords;
u32 finish(const ray_call& c) {
  g::pc(0x8007F9B0u);
  g::charge(kFinishTestWords);
  if (!g::lt(c.nearest, g::rdf(kInitialLimit))) {
    gx::skips(kHitWords);  // no hit: v0 = 0, the distance word kept
    return 0;
  }
  fs sum = zero();
  for (u32 i = 0; i < 3; ++i) {
    const fs a = fs::cvt(g::rds32(c.result + 4 * i));
    const fs b = fs::cvt(g::rds32(c.origin + 4 * i));
    const fs dd = a - b;
    const fs sq = dd * dd;
    sum = i == 0 ? sq : sum + sq;
  }
  g::charge(kSumWords + kSqrtTestWords);
  fs dist = zero();
  const bool real = !g::lt(sum, zero());  // a negative sum takes no square root
  if (real) dist = fs::sqrt(sum);
  gx::step_if(real, kSqrtWords);
  const fs cap = g::rdf(kDistanceCap);
  g::charge(kCapTestWords);
  const bool capped = g::le(cap, dist);  // below the cap the distance is kept
  if (capped) dist = cap;
  gx::step_if(capped, kCapWords);
  g::wr32(c.result + 12, u32(fs::trunc(dist)));
  const u32 v0 = g::rd32(c.at(W_KIND)) | 0x8000u;
  g::charge(kStoreWords + kCodeWords);
  return v0;
}

}  // namespace

// a0 = model number, a1 = translation, a2 = Q14 matrix, a3 = ray origin,
// sp+16 = ray direction, sp+20 = result (hit point x, y, z, distance);
// v0 = 0x8000 | tag of the nearest face, or 0.
GUEST_ROUTINE(8007DBBC, 8007FAAC) {
  ray_call c{};
  c.dir = gx::arg(4);
  c.result = gx::arg(5);
  c.translation = g::r(g::A1);
  c.matrix = g::r(g::A2);
  c.origin = g::r(g::A3);
  const u32 model_index = g::r(g::A0) - kMeshBase;
  gx::frame fr(W_FRAME, W_RA);
  c.sp = fr.sp();
  g::pc(0x8007DBC4u);
  // The set-up (27 words) is the frame, the registers it keeps and the
  // arguments it takes with the model number's test 22, then the nearest
  // hit's start 5; the exit that restores the kept registers 15. The split
  // is an estimate.
  constexpr int kEntryWords = 22, kStartWords = 5, kExitWords = 15;
  static_assert(gx::words(0x8007DBBCu, kTriangles.first - 4) == kEntryWords + kStartWords);
  static_assert(kParallelograms.first == kTriangles.past && kFaceFirst == kParallelograms.past);
  static_assert(gx::words(kFacePast, 0x8007FAACu) == kFinishTestWords + kHitWords + kExitWords);
  g::charge(kEntryWords);
  if (model_index >= kMeshCount) {
    // Out of the table: on to the exit, past the start, the phases and the
    // finish's hit.
    gx::skips(kStartWords);
    gx::skips(kTriangles.first, kFacePast - 4);
    gx::skips(kFinishTestWords + kHitWords);
    g::r(g::V0, 0);
    g::charge(kExitWords - 2);
    fr.pop();
    g::ret();
    return;
  }
  g::wr32(c.at(W_KIND), 0);
  c.nearest = g::rdf(kInitialLimit);
  for (u32 i = 0; i < 3; ++i) g::wr32(c.result + 4 * i, 0);
  g::charge(kStartWords);

  if (!run_inline_phase(c, model_index, kTriangles)) return;
  if (!run_inline_phase(c, model_index, kParallelograms)) return;
  if (!run_five_vector_phase(c, model_index)) return;

  const u32 v0 = finish(c);
  g::pc(0x8007FAACu - 4 * (kExitWords - 1));  // the exit, up to the return's delay slot
  g::r(g::V0, v0);
  g::charge(kExitWords - 2);  // its jr ra and delay slot are the caller's call's
  fr.pop();
  g::ret();
}
