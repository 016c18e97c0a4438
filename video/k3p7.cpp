// The K3P7 geometry chip: 16-bit command words from the main CPU become
// matrix and vector operations, register and state changes, and display-list
// entries (models, immediate polygons, direct quads). Every value, index and
// length comes from the guest, so each one is bounded before it is used.
#include "video/k3p7.h"

#include <cmath>
#include <cstring>

#include "core/descriptor.h"
#include "core/env.h"
#include "core/irq.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/runtime.h"
#include "video/fx_math.h"
#include "video/render.h"

static_assert(sizeof(render_list) == 2600004, "a list is a count and 10,000 entries");

k3p7_chip k3p7;
render_list vdl_render[2];
s32 vdl_render_cur;
unsigned long vdl_render_dropped;
unsigned long vdl_k3p7_unknown;

namespace {

constexpr u32 DMA_MAX_WORDS = 0x800000;
constexpr u16 QUAD_HEADER = 0x4F38;  // PIO state-block header that carries a quad

// Debug logs, each looked up once: -1 not looked up yet.
int unk_log = -1, flush_log = -1, clip_log = -1, direct_log = -1;

int log_on(int& mode, const char* name) {
  if (mode < 0) mode = vdl_env_set(name);
  return mode;
}

inline s32 pair32(const u16* p) { return s32((u32(p[0]) << 16) | p[1]); }

// ---- geometry memories -----------------------------------------------------

s16* mat_sel(u32 index) {
  if (index < K3P7_MATRICES) return k3p7.matrices[index];
  std::memset(k3p7.spm, 0, sizeof k3p7.spm);
  return k3p7.spm;
}

s32* vec_sel(u32 index) {
  if (index < K3P7_VECTORS) return k3p7.vectors[index];
  if (index == K3P7_LIGHT_INDEX) return k3p7.light_vector;
  std::memset(k3p7.spv, 0, sizeof k3p7.spv);
  return k3p7.spv;
}

// r = b x a (a_transposed: b x a^T); each element a 2.14 dot product.
void mat_product(s16 r[9], const s16 b[9], const s16 a[9], bool a_transposed) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      s16 a0, a1, a2;
      if (a_transposed) {
        a0 = a[j * 3 + 0], a1 = a[j * 3 + 1], a2 = a[j * 3 + 2];
      } else {
        a0 = a[0 * 3 + j], a1 = a[1 * 3 + j], a2 = a[2 * 3 + j];
      }
      r[i * 3 + j] = fx_dot3_q14(b[i * 3 + 0], a0, b[i * 3 + 1], a1, b[i * 3 + 2], a2);
    }
  }
}

// op 0: B x A (h bit 10) or B x A^T; B is the identity with h bit 8.
void mat_mat(u16 h, const u16* w) {
  s16* dst = mat_sel(w[1]);
  s16 a[9], b[9], r[9];
  std::memcpy(a, mat_sel(w[2]), sizeof a);
  if (h & 0x100) {
    static const s16 identity[9] = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
    std::memcpy(b, identity, sizeof b);
  } else {
    std::memcpy(b, mat_sel(w[4]), sizeof b);
  }
  mat_product(r, b, a, !(h & 0x400));
  std::memcpy(dst, r, sizeof r);
}

// op 2: N x M^T (h bit 10) or N x M with the immediate matrix N.
void mat_mat_immed(u16 h, const u16* w) {
  s16* dst = mat_sel(w[1]);
  s16 m[9], n[9], r[9];
  std::memcpy(m, mat_sel(w[2]), sizeof m);
  for (int k = 0; k < 9; ++k) n[k] = s16(w[4 + k]);
  mat_product(r, n, m, (h & 0x400) != 0);
  std::memcpy(dst, r, sizeof r);
}

// ops 1 and 3: v x M (h bit 10) or M x v, then the translation added
// (subtracted with h bit 12); translation index 0xFFFF means none.
void mat_vec_common(u16 h, u16 dst_index, u16 mat_index, u16 trans_index, const s32 v[3]) {
  s32* dst = vec_sel(dst_index);
  s16 m[9];
  std::memcpy(m, mat_sel(mat_index), sizeof m);
  s32 r[3];
  for (int i = 0; i < 3; ++i) {
    if (h & 0x400)
      r[i] = fx_dot3_vec(v[0], m[0 * 3 + i], v[1], m[1 * 3 + i], v[2], m[2 * 3 + i]);
    else
      r[i] = fx_dot3_vec(v[0], m[i * 3 + 0], v[1], m[i * 3 + 1], v[2], m[i * 3 + 2]);
  }
  if (trans_index != 0xFFFF) {
    const s32* t = vec_sel(trans_index);
    for (int i = 0; i < 3; ++i) r[i] = (h & 0x1000) ? fx_sub32(r[i], t[i]) : fx_add32(r[i], t[i]);
  }
  std::memcpy(dst, r, sizeof r);
}

void mat_vec(u16 h, const u16* w) {
  s32 v[3];
  std::memcpy(v, vec_sel(w[4]), sizeof v);
  mat_vec_common(h, w[1], w[2], w[3], v);
}

void mat_vec_immed(u16 h, const u16* w) {
  const s32 v[3] = {pair32(w + 4), pair32(w + 6), pair32(w + 8)};
  mat_vec_common(h, w[1], w[2], w[3], v);
}

void load_matrix(const u16* w) {
  s16* dst = mat_sel(w[1]);
  for (int k = 0; k < 9; ++k) dst[k] = s16(w[2 + k]);
}

void vec_set(const u16* w) {
  s32* dst = vec_sel(w[1]);
  for (int k = 0; k < 3; ++k) dst[k] = fx_sext24(u32(pair32(w + 2 + 2 * k)));
}

// ---- display-list entries --------------------------------------------------

// A zeroed entry at the end of the list being filled, or null when it is full.
render_entry* list_append() {
  render_list& list = vdl_render[vdl_render_cur & 1];
  if (list.count < 0 || list.count >= s32(RENDER_MAX_ENTRIES)) {
    ++vdl_render_dropped;
    return nullptr;
  }
  render_entry* e = &list.entries[list.count++];
  std::memset(e, 0, sizeof *e);
  return e;
}

// The head every entry shares (blend factor and tx/ty are the models' own).
void entry_head(render_entry* e, s32 type) {
  e->type = type;
  e->absolute_priority = k3p7.absolute_priority;
  e->light_power = k3p7.light_power;
  e->light_ambient = k3p7.light_ambient;
  e->vp_size_x = k3p7.vp_size_x;
  e->vp_size_y = k3p7.vp_size_y;
  e->vp_offset_x = k3p7.vp_offset_x;
  e->vp_offset_y = k3p7.vp_offset_y;
  e->focal = k3p7.clip_data[23];
}

// Packet type 2: one model with the addressed matrix and translation. A
// length of 0 names word 255 as its matrix index (the packet buffer wraps).
void render_model(u16 h, const u16* w, s32 len) {
  if (w[1] == 0) {
    vdl_irq_set(IRQ_K3P7, 1);
    return;
  }
  render_entry* e = list_append();
  if (!e) return;
  entry_head(e, 1);
  e->blend_factor = k3p7.model_blend_factor;
  if (h & 0x200) {
    e->tx = k3p7.tx;
    e->ty = k3p7.ty;
  }
  e->m.model = w[1];
  e->m.model2 = len == 4 ? w[2] : 0;
  e->m.scale = (h & 0x80) ? float(k3p7.scaling) * (1.0f / 16384.0f) : 1.0f;
  e->m.transposed = (h >> 6) & 1;
  e->m.mirror = (h >> 13) & 1;
  std::memcpy(e->m.matrix, mat_sel(w[(len - 1) & 255]), sizeof e->m.matrix);
  std::memcpy(e->m.translation, vec_sel(w[len & 255]), sizeof e->m.translation);
  std::memcpy(e->m.light_vector, k3p7.light_vector, sizeof e->m.light_vector);
}

// Immediate polygon blocks (types 0, 2, 10) with n vertices; p is the block's
// words after the type word (at most 55 are read).
void immediate(u16 type, const u16* p, s32 n) {
  render_entry* e = list_append();
  if (!e) return;
  entry_head(e, 2);
  e->p.poly_word = s16(p[0]);
  e->p.attr = pair32(p + 1);
  e->p.colour = pair32(p + 3);
  e->p.depth = type == 2 ? 0 : pair32(p + 5);
  s32 s = type == 2 ? 5 : 7;
  if (type != 10) {
    for (s32 k = 0; k < n; ++k) e->p.shade[k] = pair32(p + s + 2 * k);
    s += 2 * n;
  }
  for (s32 k = 0; k < n; ++k) {
    e->p.u[k] = pair32(p + s + 4 * k);
    e->p.v[k] = pair32(p + s + 4 * k + 2);
  }
  s += 4 * n;
  for (s32 k = 0; k < n; ++k) {
    e->p.x[k] = pair32(p + s + 6 * k);
    e->p.y[k] = pair32(p + s + 6 * k + 2);
    e->p.z[k] = pair32(p + s + 6 * k + 4);
  }
  e->p.vertex_count = n;
}

void direct_entry() {
  render_entry* e = list_append();
  if (!e) return;
  e->type = 3;
  e->absolute_priority = k3p7.absolute_priority;
  e->light_power = k3p7.light_power;
  e->light_ambient = k3p7.light_ambient;
  e->vp_size_x = 320;
  e->vp_size_y = 240;
  e->focal = 320.0f;
  std::memcpy(e->d.words, k3p7.direct_buf, sizeof e->d.words);
}

// ---- state blocks ----------------------------------------------------------

// Words after the type word, by the low byte of the type; -1 when unknown.
int state_size(u16 type) {
  switch (type & 0xFF) {
    case 0:
      return 43;
    case 1:
      return 1;
    case 2:
      return 53;
    case 9:
      return 19;
    case 10:
      return 47;
    case 66:
      return 41;
    case 70:
      return 13;
    case 192:
      return 33;
    case 198:
      return 13;
    case 200:
      return 17;
    default:
      return -1;
  }
}

void viewport_offset(const u16* p) {
  k3p7.vp_offset_x = s16(s32(u32(p[8]) << 20) >> 20);
  const u32 raw = ((u32(p[7]) & 0xFF) << 4) | (u32(p[8]) >> 12);
  k3p7.vp_offset_y = s16(-(s32(raw << 20) >> 20));
}

// m x 2^(e-46) formed directly as a single-precision bit pattern.
float clip_value(u16 pe, u16 pm) {
  const s16 m = s16(pm);
  if (m == 0) return 0.0f;
  u32 mag = m < 0 ? u32(-s32(m)) : u32(m);
  u32 shifts = 0;
  while (!(mag & 0x8000)) {
    mag <<= 1;
    ++shifts;
  }
  const u32 exponent = ((pe & 0xFFu) + 96 - shifts) & 0xFF;
  const u32 bits = (m < 0 ? 0x80000000u : 0) | (exponent << 23) | ((mag & 0x7FFF) << 8);
  return bits_f32(bits);
}

void clip_log_set() {
  static bool logged;
  static float last[24];
  if (logged && std::memcmp(last, k3p7.clip_data, sizeof last) == 0) return;
  logged = true;
  std::memcpy(last, k3p7.clip_data, sizeof last);
  vdl_log("[CLIP] f%u", kq_frame);
  for (int i = 0; i < 24; ++i) vdl_log("%s%g", i % 8 == 0 ? " | " : " ", double(k3p7.clip_data[i]));
  vdl_log("\n");
}

void clip_block(const u16* p) {
  const s32 row = k3p7.clip_line >= 0 && k3p7.clip_line < 3 ? k3p7.clip_line : 0;
  for (int i = 0; i < 8; ++i) k3p7.clip_data[row * 8 + i] = clip_value(p[2 * i + 1], p[2 * i + 2]);
  k3p7.clip_line = (row + 1) % 3;
  if (k3p7.clip_line != 0) return;
  if (log_on(clip_log, "VDL_CLIPLOG")) clip_log_set();
  const float v2 = k3p7.clip_data[2], v10 = k3p7.clip_data[10], v23 = k3p7.clip_data[23];
  if (v10 == 0.0f) return;
  // Products in single precision, the rounding term in double; NaN and
  // out-of-range values give the x86 conversion result.
  const s16 ys = fx_low16(fx_trunc_s32(double(std::fabs(v23) * std::fabs(v10)) + 0.5));
  k3p7.vp_size_y = ys;
  k3p7.vp_size_x = fx_low16(fx_trunc_s32(double(float(ys) * std::fabs(v2) / std::fabs(v10)) + 0.5));
}

void state_set(u16 type, const u16* p, u16 header) {
  switch (type) {
    case 0:
      immediate(0, p, header == QUAD_HEADER ? 4 : 3);
      break;
    case 1:
      vdl_irq_set(IRQ_K3P7, p[0] & 1);
      break;
    case 2:
      immediate(2, p, 4);
      break;
    case 10:
      immediate(10, p, 4);
      break;
    case 70:
      viewport_offset(p);
      break;
    case 200:
      clip_block(p);
      break;
    default:
      break;  // 9, 66, 192, 198 and unknown types have no effect
  }
}

// ---- packets ---------------------------------------------------------------

void geometry_op(u16 h, const u16* w, s32 len) {
  switch ((h >> 4) & 0xF) {
    case 0:
      if (len == 4) mat_mat(h, w);
      break;
    case 1:
      if (len == 4) mat_vec(h, w);
      break;
    case 2:
      if (len == 12) mat_mat_immed(h, w);
      break;
    case 3:
      if (len == 9) mat_vec_immed(h, w);
      break;
    case 4:
      if (len == 10) load_matrix(w);
      break;
    case 5:
      if (len == 7) vec_set(w);
      break;
    default:
      ++vdl_k3p7_unknown;
      break;
  }
}

void register_packet(u16 h, const u16* w, s32 len) {
  switch ((h >> 8) & 0x3F) {
    case 0:
    case 6:
      if (log_on(unk_log, "VDL_UNKLOG")) vdl_log("[UNK4] f%u %04X %04X\n", kq_frame, h, w[1]);
      break;
    case 1:
      k3p7.absolute_priority = s16(w[1]);
      break;
    case 2:
      k3p7.tx = s16(w[1]);
      break;
    case 3:
      k3p7.ty = s16(w[1]);
      break;
    case 4:
      if (len == 1) k3p7.scaling = w[1];
      break;
    case 5:
      k3p7.model_blend_factor = s16(w[1]);
      break;
    case 7:
      k3p7.light_power = s16(w[1]);
      break;
    case 8:
      k3p7.light_ambient = s16(w[1]);
      break;
    case 15:
      if ((len != 0 && len == state_size(w[1]) + 1) || h == QUAD_HEADER) state_set(w[1], w + 2, h);
      break;
    default:
      ++vdl_k3p7_unknown;
      break;
  }
}

void flush_packet(u16 h) {
  if ((h & 0xF) == 0) vdl_irq_set(IRQ_K1D5, (h >> 13) & 1);
  if (log_on(flush_log, "VDL_FLUSHLOG"))
    vdl_log("[FLUSH] frame %u h %04X list %d\n", kq_frame, h, vdl_render[vdl_render_cur & 1].count);
}

// ---- ports -----------------------------------------------------------------

void dma_run(u32 source, u32 length) {
  const u32 base = source & 0x1FFFFFFFu;
  for (u32 i = 0; i < length && i < 2 * DMA_MAX_WORDS; i += 2) vdl_k3p7_pio(u16(kq_read(base + i, 2)));
}

void stream_word(u16 word) {
  k3p7.stream_words[k3p7.stream_count & 255] = word;
  ++k3p7.stream_count;
  const int size = state_size(k3p7.stream_words[0]);
  if (size < 0) {
    k3p7.stream_count = 0;
    return;
  }
  if (k3p7.stream_count > size) {
    k3p7.stream_count = 0;
    state_set(k3p7.stream_words[0], k3p7.stream_words + 1, 0);
  }
}

void direct_buffer_word(u16 word) {
  if (log_on(direct_log, "VDL_DIRECTLOG"))
    vdl_log("[DIRECT] frame %u BUF %04X open %d\n", kq_frame, word, k3p7.direct_open);
  if (!k3p7.direct_open) return;
  if (k3p7.direct_pos <= 0) {
    k3p7.direct_pos = 1;
    return;
  }
  const s32 index = k3p7.direct_pos - 1;
  if (index >= 0 && index < s32(K3P7_DIRECT_WORDS)) k3p7.direct_buf[index] = word;
  k3p7.direct_nonempty = 1;
  ++k3p7.direct_pos;
  if (k3p7.direct_pos - 1 >= s32(K3P7_DIRECT_WORDS)) {
    direct_entry();
    k3p7.direct_pos = 0;
    k3p7.direct_nonempty = 0;
  }
}

// The control port writes at `direct_pos` itself; after 27 buffer-port words
// that index is one past the buffer, so such a word is not stored.
void direct_control_word(u16 word) {
  if (log_on(direct_log, "VDL_DIRECTLOG")) vdl_log("[DIRECT] frame %u CTL %04X\n", kq_frame, word);
  const s32 index = k3p7.direct_pos < 0 ? 0 : k3p7.direct_pos;
  if (index < s32(K3P7_DIRECT_WORDS)) k3p7.direct_buf[index] = word;
  if (word) k3p7.direct_nonempty = 1;
  k3p7.direct_pos = index + 1;
  if (k3p7.direct_pos >= s32(K3P7_DIRECT_WORDS)) {
    if (k3p7.direct_nonempty && !(k3p7.direct_buf[0] & 0x8000)) direct_entry();
    k3p7.direct_pos = 0;
    k3p7.direct_nonempty = 0;
  }
}

}  // namespace

void vdl_k3p7_pio(u16 word) {
  k3p7.pio_words[k3p7.pio_count & 255] = word;
  ++k3p7.pio_count;
  const u16 h = k3p7.pio_words[0];
  const s32 len = (h & 0x4000) ? (h & 0xFF) : (h & 0xF);
  if (k3p7.pio_count <= len) return;
  k3p7.pio_count = 0;
  const u16* w = k3p7.pio_words;
  switch (h >> 14) {
    case 0:
      geometry_op(h, w, len);
      break;
    case 1:
      register_packet(h, w, len);
      break;
    case 2:
      render_model(h, w, len);
      break;
    default:
      flush_packet(h);
      break;
  }
}

int vdl_k3p7_write(u32 phys, int size, u32 value) {
  switch (phys) {
    case 0x0100001Cu:
      k3p7.dma_source = value;
      return 1;
    case 0x01000020u:
      k3p7.dma_length = value;
      return 1;
    case 0x01000024u:
      if ((value & 1) && k3p7.dma_length) dma_run(k3p7.dma_source, k3p7.dma_length);
      return 1;
    case 0x0100005Cu:
      if (!vdl_game.k3p7_ack_port) return 0;
      vdl_irq_set(IRQ_RASTER, 0);
      return 1;
    case 0x01000060u:
      k3p7.pio_count = 0;
      return 1;
    case 0x02000000u:
      if (size != 2) return 0;
      vdl_k3p7_pio(u16(value));
      return 1;
    case 0x0C800010u:
      k3p7.stream_count = 0;
      return 1;
    case 0x0C800016u:
      stream_word(u16(value));
      return 1;
    case 0x0CC00002u:
      if (!vdl_game.direct_off) {
        k3p7.direct_open = (value & 0xFFFF) != 0;
        k3p7.direct_pos = 0;
      }
      return 1;
    case 0x0CC00000u:
      if (!vdl_game.direct_off) direct_buffer_word(u16(value));
      return 1;
    case 0x0D00000Cu:
      direct_control_word(u16(value));
      return 1;
    default:
      return 0;
  }
}

int vdl_k3p7_owns(u32 phys) {
  return (phys >= 0x0100001Cu && phys <= 0x0100002Bu) || phys == 0x01000060u || phys == 0x0C800010u ||
         phys == 0x0C800016u;
}

int vdl_k6h9_write(u32 phys, u32 value) {
  if (phys == 0x10400000u) {
    k3p7.dma_source = value;
    return 1;
  }
  if (phys == 0x1040000Cu) {
    k3p7.dma_length = value;
    if (value) dma_run(k3p7.dma_source, value);
    vdl_irq_set(IRQ_K6H9, 1);
    return 1;
  }
  return 0;
}

void vdl_k3p7_reset() {
  std::memset(&k3p7, 0, sizeof k3p7);
  vdl_render[0].count = 0;
  vdl_render[1].count = 0;
  vdl_render_cur = 0;
  vdl_render_dropped = 0;
  vdl_k3p7_unknown = 0;
}
