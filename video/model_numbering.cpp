// The corner numbering of the models of one build (see model_numbering.h).
#include "video/model_numbering.h"

#include <algorithm>
#include <cstring>

#include "core/descriptor.h"
#include "video/render_roms.h"

namespace pbld {

numbered_poly model_polys[BUILD_MAX_POLYS];
u16 corner_refs[BUILD_MAX_REFS];  // corner number of each numbered vertex
// Each numbered vertex's texture coordinates, u in the low half, v in the
// high; read four at a time, so three more than the vertices.
u32 ref_tex[BUILD_MAX_REFS + 3];
// Each numbered vertex's normal (shade mode 3) as floats, and in the fourth
// place 1 when its normal word repeats the previous vertex's.
alignas(16) float ref_normal[BUILD_MAX_REFS][4];
// The numbered corners' positions (the words' low 24 bits, sign-extended),
// by axis; read four at a time, so three more than the corners.
s32 corner_pos[3][BUILD_MAX_CORNERS + 3];

namespace {

model_numbering model_table[MODEL_SLOTS];
u32 models_numbered;
u32 polys_used, refs_used, corners_used;  // entries of the tables above taken
u32 numbering_build;                      // this build's tag (0 is never current)

struct corner_key {
  u32 k[3];
  u32 numbering;  // the numbering that filled the slot
  u32 corner;
};
corner_key corner_hash[CORNER_HASH];
u32 numbering_serial;

// Numbers the corners of the model at word `s` (walked as model_entry walks
// it, up to `limit`); `alpha_color` is the build's parameter 3.
void number_model(model_numbering& mn, u32 s, u32 limit, s32 alpha_color) {
  if (++numbering_serial == 0) {
    std::memset(corner_hash, 0, sizeof corner_hash);
    numbering_serial = 1;
  }
  const u32 cap = std::min(MODEL_MAX_REFS, BUILD_MAX_REFS - refs_used);
  const u32 corner_cap = std::min(MODEL_MAX_CORNERS, BUILD_MAX_CORNERS - corners_used);
  u16* refs = corner_refs + refs_used;
  u32 n_refs = 0, corners = 0;
  bool whole = false, fits = true;
  u32 n_polys = 0, n_headers = 0, m = 0, last_at = 0;
  while (s + m < limit && m < MODEL_MAX_WORDS) {
    const u32* p = ptrom + s + m;
    const u32 h = p[0];
    const u32 n = (h >> 8) & 15;
    const u32 has_depth = (h >> 12) & 1;
    const u32 vert_at = 2 + has_depth + (((h >> 19) & 3) == 3 ? n : 1);
    ++n_headers;
    last_at = m;
    if (n > 4) fits = false;
    numbered_poly* made = nullptr;  // this header's polygon in model_polys
    if (n >= 3 && fits) {
      if (polys_used + n_polys == BUILD_MAX_POLYS)
        fits = false;
      else {
        const u32 a = p[1];
        numbered_poly& np = *(made = &model_polys[polys_used + n_polys++]);
        np.mp = model_poly{h, a, n, (h >> 19) & 3, has_depth ? p[2] : 0, p + 2 + has_depth};
        const s32 bank = s32((a >> 24) & 0x7F);
        const s32 look[8] = {s32((h >> 28) & 7),
                             s32(((h >> 24) & 15) << 12 | ((h >> 31) & 1) << 16),
                             bank << 8,
                             s32((a >> 10) & 1),
                             2,
                             (bank != alpha_color || (h & 0x200000)) ? 1 : 0,
                             0,
                             0};
        std::memcpy(np.look, look, sizeof look);
        np.stencil = s32((a >> 11) & 1);
        np.fog = (a >> 31) ? 0 : 1;
        np.half = (vdl_game.texel_offset_off == 0 && !(a & 0x800)) ? 0.5f : 0.0f;
        np.ref = n_refs;
        np.flat = true;
      }
    }
    if (n >= 3) {
      for (u32 k = 0; k < n; ++k) {
        const u32* w = p + vert_at + 3 * k;
        const u32 k0 = w[0] & 0xFFFFFF, k1 = w[1] & 0xFFFFFF, k2 = w[2] & 0xFFFFFF;
        u32 at = ((k0 * 0x9E3779B1u) ^ (k1 * 0x85EBCA77u) ^ (k2 * 0xC2B2AE3Du)) >> 21;
        while (corner_hash[at].numbering == numbering_serial &&
               !(corner_hash[at].k[0] == k0 && corner_hash[at].k[1] == k1 && corner_hash[at].k[2] == k2))
          at = (at + 1) & (CORNER_HASH - 1);
        corner_key& key = corner_hash[at];
        if (key.numbering != numbering_serial) {
          if (corners == corner_cap) goto done;
          for (int i = 0; i < 3; ++i) corner_pos[i][corners_used + corners] = sext24(w[i]);
          key = corner_key{{k0, k1, k2}, numbering_serial, corners++};
        }
        if (n_refs == cap) goto done;
        ref_tex[refs_used + n_refs] = vertex_tex_u(w) | vertex_tex_v(w) << 16;
        if (((h >> 19) & 3) == 3) {
          const u32* sw = p + vert_at - n;  // one normal word per vertex
          float* nr = ref_normal[refs_used + n_refs];
          unpack_normal(sw[k], nr);
          nr[3] = (k > 0 && sw[k] == sw[k - 1]) ? 1.0f : 0.0f;
          if (made && k > 0 && sw[k] != sw[k - 1]) made->flat = false;
        }
        if (made) made->corner[k] = u16(key.corner);
        refs[n_refs++] = u16(key.corner);
      }
      if (made && n == 3) made->corner[3] = made->corner[0];
    }
    m += vert_at + 3 * n;
    if (h & 0x10000) {
      whole = fits;
      break;
    }
  }
done:
  mn.whole = whole;
  mn.first_poly = polys_used;
  mn.n_polys = whole ? n_polys : 0;
  polys_used += mn.n_polys;
  mn.n_headers = n_headers;
  mn.words = m;
  mn.last_at = last_at;
  mn.first_ref = refs_used;
  mn.n_refs = n_refs;
  refs_used += n_refs;
  mn.first_corner = corners_used;
  mn.n_corners = corners;
  corners_used += corners;
}

}  // namespace

void numbering_next_build() {
  if (++numbering_build == 0) {
    std::memset(model_table, 0, sizeof model_table);
    numbering_build = 1;
  }
  models_numbered = 0;
  refs_used = 0;
  corners_used = 0;
  polys_used = 0;
}

const model_numbering* model_corners(u32 s, u32 limit, s32 alpha_color) {
  u32 at = (s * 0x9E3779B1u) >> 20;
  for (;; at = (at + 1) & (MODEL_SLOTS - 1)) {
    model_numbering& mn = model_table[at];
    if (mn.build != numbering_build) {
      if (models_numbered >= MODEL_SLOTS / 2) return nullptr;
      ++models_numbered;
      mn.start = s;
      mn.build = numbering_build;
      number_model(mn, s, limit, alpha_color);
      return &mn;
    }
    if (mn.start == s) return &mn;
  }
}

}  // namespace pbld
