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

// The record transform of the packed vector at `vec`: the integer path
// through the matrix routines when its wide flag is 0 (unless the phase
// always takes the float path), the float path with the phase's scale
// otherwise. A base vertex (with translation) goes into the world vertex, an
// edge into the world edge. False while an unwind passes.
bool place(const ray_call& c, u32 vec, bool base, u32 site, fs scale, bool float_always = false) {
  const u32 in = c.at(W_ORIGIN), out = c.at(base ? W_VERTEX : W_EDGE);
  const u32 wide = unpack24(vec, in);
  g::charge(38);
  if (wide == 0 && !float_always) {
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
    g::charge(base ? 24 : 21);
  }
  return true;
}

// The world edge as singles into face-block words at `off`.
void edge_to_block(const ray_call& c, u32 off) {
  for (u32 i = 0; i < 3; ++i) g::wrf(c.at(W_BLOCK) + off + 4 * i, fs::cvt(g::rds32(c.at(W_EDGE) + 4 * i)));
  g::charge(9);
}

// Origin offset := ray origin - world vertex.
void origin_offset(const ray_call& c) {
  for (u32 i = 0; i < 3; ++i)
    g::wr32(c.at(W_ORIGIN) + 4 * i, g::rd32(c.origin + 4 * i) - g::rd32(c.at(W_VERTEX) + 4 * i));
  g::charge(12);
}

// A record hit at the face block's parameter limit replaces the nearest
// hit when it is strictly nearer.
void nearest_update(ray_call& c, u32 tag) {
  const fs limit = g::rdf(c.at(W_BLOCK) + FB_LIMIT);
  g::charge(3);
  if (!g::lt(limit, c.nearest)) return;
  g::wr32(c.at(W_KIND), tag);
  c.nearest = limit;
  for (u32 i = 0; i < 3; ++i)
    g::wr32(c.result + 4 * i, g::rd32(c.at(W_VERTEX) + 4 * i) + g::rd32(c.at(W_ROUNDED) + 4 * i));
  g::charge(14);
}

// The triangle and parallelogram phases: three-vector records tested inline.
struct inline_phase {
  u32 list_word, scale;
  face_consts k;
  u32 sites[3];  // base vertex, edge 1, edge 2 (0: edge 2 always floats)
  bool triangle;
};
constexpr inline_phase kTriangles{
    MESH_LIST_A, kTriangleScale, kTrianglePhase, {0x8007DE68u, 0x8007E044u, 0x8007E248u}, true};
constexpr inline_phase kParallelograms{
    MESH_LIST_B, kParallelogramScale, kParallelogramPhase, {0x8007E794u, 0x8007E970u, 0}, false};

bool run_inline_phase(ray_call& c, u32 model_index, const inline_phase& ph) {
  u32 p = g::rd32(kPartPointTable + 12 * model_index + ph.list_word);
  g::charge(6);
  if (p == 0 || g::rd8(p) == kListEnd) return true;
  const fs scale = g::rdf(ph.scale);
  const u32 block = c.at(W_BLOCK);
  g::wrf(block + FB_LIMIT, c.nearest);
  g::charge(4);
  for (;;) {
    const u32 tag = g::rd8(p);
    if (!place(c, p + 1, true, ph.sites[0], scale)) return false;
    if (!place(c, p + 10, false, ph.sites[1], scale)) return false;
    edge_to_block(c, FB_EDGE1);
    g::wr32(block + FB_LOWER1, 0);
    if (!place(c, p + 19, false, ph.sites[2], scale, ph.sites[2] == 0)) return false;
    edge_to_block(c, FB_EDGE2);
    g::wr32(block + FB_LOWER2, 0);
    p += kTriSize;
    origin_offset(c);
    for (u32 i = 0; i < 3; ++i) g::wr32(c.at(W_ROUNDED) + 4 * i, 0);
    g::charge(6);
    fs t;
    fs w[3];
    if (ray_plane(c.at(W_ORIGIN), c.dir, block, ph.k, t, w)) {
      for (u32 i = 0; i < 3; ++i) g::wrf(c.at(W_HIT) + 4 * i, w[i]);
      const bool inside = ph.triangle ? inside_right_triangle(w, block) : inside_rectangle(w, block);
      if (inside) {
        round_hit(w, ph.k.addend, c.at(W_ROUNDED));
        g::wrf(block + FB_LIMIT, t);
        nearest_update(c, tag);
      }
    }
    g::loop(4);
    if (g::rd8(p) == kListEnd) return true;
    g::wrf(block + FB_LIMIT, c.nearest);
  }
}

// The five-vector phase: the face test of each record is the two-triangle
// routine.
constexpr u32 kFace5Sites[5] = {0x8007F0F0u, 0x8007F2CCu, 0x8007F4D0u, 0x8007F6D4u, 0x8007F8D4u};
constexpr u32 kFace5Slots[4] = {FB_EDGE1, FB_EDGE2, FB_EDGE3, FB_EDGE4};

bool run_five_vector_phase(ray_call& c, u32 model_index) {
  u32 p = g::rd32(kPartPointTable + 12 * model_index + MESH_LIST_C);
  g::charge(6);
  if (p == 0 || g::rd8(p) == kListEnd) return true;
  const fs scale = g::rdf(kFiveVectorScale);
  const u32 block = c.at(W_BLOCK);
  g::wrf(block + FB_LIMIT, c.nearest);
  g::charge(4);
  for (;;) {
    const u32 tag = g::rd8(p);
    if (!place(c, p + 1, true, kFace5Sites[0], scale)) return false;
    for (u32 v = 0; v < 4; ++v) {
      if (!place(c, p + 10 + kPackedSize * v, false, kFace5Sites[v + 1], scale)) return false;
      edge_to_block(c, kFace5Slots[v]);
      if (v == 0) g::wr32(block + FB_LOWER1, 0);
      if (v == 1) g::wr32(block + FB_LOWER2, 0);
    }
    p += kFace5Size;
    origin_offset(c);
    if (!gx::call4(kTwoTriangleTest, 0x8007F944u, c.at(W_ORIGIN), c.dir, block, c.at(W_ROUNDED))) return false;
    g::pc(0x8007F94Cu);
    g::charge(2);
    if (g::r(g::V0) != 0) nearest_update(c, tag);
    g::loop(4);
    if (g::rd8(p) == kListEnd) return true;
    g::wrf(block + FB_LIMIT, c.nearest);
  }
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
  g::charge(24);
  if (model_index >= kMeshCount) {
    g::r(g::V0, 0);
    fr.pop();
    g::ret();
    return;
  }
  g::wr32(c.at(W_KIND), 0);
  c.nearest = g::rdf(kInitialLimit);
  for (u32 i = 0; i < 3; ++i) g::wr32(c.result + 4 * i, 0);
  g::charge(6);

  if (!run_inline_phase(c, model_index, kTriangles)) return;
  if (!run_inline_phase(c, model_index, kParallelograms)) return;
  if (!run_five_vector_phase(c, model_index)) return;

  // Finish: the distance from the ray origin to the nearest hit point.
  g::pc(0x8007F9B0u);
  u32 v0 = 0;
  g::charge(4);
  if (g::lt(c.nearest, g::rdf(kInitialLimit))) {
    fs sum = zero();
    for (u32 i = 0; i < 3; ++i) {
      const fs a = fs::cvt(g::rds32(c.result + 4 * i));
      const fs b = fs::cvt(g::rds32(c.origin + 4 * i));
      const fs dd = a - b;
      const fs sq = dd * dd;
      sum = i == 0 ? sq : sum + sq;
    }
    fs dist = zero();
    if (!g::lt(sum, zero())) dist = fs::sqrt(sum);
    const fs cap = g::rdf(kDistanceCap);
    if (g::le(cap, dist)) dist = cap;
    g::wr32(c.result + 12, u32(fs::trunc(dist)));
    v0 = g::rd32(c.at(W_KIND)) | 0x8000u;
    g::charge(40);
  }
  g::pc(0x8007FA8Cu);
  g::r(g::V0, v0);
  g::charge(8);
  fr.pop();
  g::ret();
}
