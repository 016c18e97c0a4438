// The corner numbering of the models of one build: the distinct corners of
// a model's vertices and, for whole models, their polygons as the walk reads
// them, so that every entry of a model transforms its corners once.
#pragma once
#include "core/types.h"
#include "video/build_steps.h"
#include "video/model_format.h"

namespace pbld {

// ---- corner numbering
// Within one build the point ROM does not change, and every entry of a model
// walks the same vertex words. The first entry of a model in a build numbers
// the distinct corners (the low 24 bits of the three words) of the vertices
// in walk order and keeps their positions; every entry of it then transforms
// all its corners together (transform_corners) and copies them to the
// polygons that share them, where the vertex cache would hash every vertex
// again. The numbering is bounded per model and per build; vertices past it
// go through the vertex cache.
constexpr u32 MODEL_SLOTS = 4096;            // models numbered per build, at most half of them
constexpr u32 MODEL_MAX_REFS = 4096;         // vertices numbered per model
constexpr u32 MODEL_MAX_WORDS = 1u << 16;    // words a numbering walks per model
constexpr u32 MODEL_MAX_CORNERS = 1024;      // corners numbered per model, a multiple of 4
constexpr u32 BUILD_MAX_REFS = 1u << 18;     // vertices numbered per build
constexpr u32 BUILD_MAX_CORNERS = 1u << 16;  // corners numbered per build
constexpr u32 CORNER_HASH = 2048;            // > MODEL_MAX_CORNERS, a power of 2
constexpr u32 BUILD_MAX_POLYS = 1u << 16;    // polygons of whole models numbered per build
// A header takes at least three words, so a numbered model has fewer headers
// than one entry may walk.
static_assert(MODEL_MAX_WORDS / 3 + 1 <= MODEL_HEADERS);

struct model_numbering {
  u32 start;         // the model's first word
  u32 build;         // the build that numbered it (0: none)
  u32 first_ref;     // its first vertex in corner_refs
  u32 n_refs;        // vertices numbered, in walk order (polygons of 3 or more)
  u32 first_corner;  // its first corner in corner_pos
  u32 n_corners;
  // A whole model: its walk reached the end mark, every polygon of 3 or
  // more vertices has at most 4 and was numbered. Its polygons of 3 or 4
  // vertices are then in model_polys, and the walk's totals are kept.
  bool whole;
  u32 first_poly;  // its first polygon in model_polys
  u32 n_polys;
  u32 n_headers;  // polygon headers walked, the end mark's included
  u32 words;      // words walked
  u32 last_at;    // the last header's word offset
};

// A polygon of a whole model as the walk reads it, with the fields of the
// built polygon its header and attribute words give (the alpha colour of
// this build's parameters included).
struct numbered_poly {
  alignas(16) s32 look[8];  // cmode, tbase, color, blend, poc, alpha, 0, 0
  model_poly mp;
  s32 stencil, fog;
  float half;     // the half texel added to its texture coordinates
  u32 ref;        // its first vertex among the model's numbered vertices
  u16 corner[4];  // its vertices' corner numbers (a triangle's fourth is its first)
  bool flat;      // shade mode 3 with one normal word: every vertex has the first one's shade
};
extern numbered_poly model_polys[BUILD_MAX_POLYS];
extern u16 corner_refs[BUILD_MAX_REFS];  // corner number of each numbered vertex
// Each numbered vertex's texture coordinates, u in the low half, v in the
// high; read four at a time, so three more than the vertices.
extern u32 ref_tex[BUILD_MAX_REFS + 3];
// Each numbered vertex's normal (shade mode 3) as floats, and in the fourth
// place 1 when its normal word repeats the previous vertex's.
extern float ref_normal[BUILD_MAX_REFS][4];
// The numbered corners' positions (the words' low 24 bits, sign-extended),
// by axis; read four at a time, so three more than the corners.
extern s32 corner_pos[3][BUILD_MAX_CORNERS + 3];

// The numbering of the model at word `s` in this build, made on first use;
// null when the build has numbered as many models as it may.
const model_numbering* model_corners(u32 s, u32 limit, s32 alpha_color);

}  // namespace pbld
