// The GPU renderer's shader sources (see gl_shaders.h). Every lookup is an
// exact texel fetch; colours are rebuilt as 0..255 integers so that shade,
// polygon colour and fades use the board's integer arithmetic.
#include "video/gl_shaders.h"

// Vertex record: a_pos (flat view: w (X / 320 - 1), w (Y / 240 - 1), 0, w;
// VR: world position), a_uvs (u, v, shade, each times w, so that the
// perspective-correct interpolation gives u, v and shade), a_par (colour
// bank x 256, colour mode, texture base, flags: bit 0 stencil, bit 1 blend,
// bit 2 alpha, bits 3-5 class), a_clip (picture X, Y, clip-to-picture,
// filter allowed), a_ext (entry id, priority bits).
const char* const gl_poly_vertex_src = R"(#version 300 es
precision highp float;
precision highp int;
in vec4 a_pos;
in vec3 a_uvs;
in vec4 a_par;
in vec4 a_clip;
in vec2 a_ext;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform int u_flat;
uniform float u_ex;
out vec3 v_uvs;
out vec2 v_pic;
flat out ivec4 v_par;
flat out ivec4 v_ext;
void main() {
  if (u_flat != 0) {
    // The picture's 640 columns take the middle when there are extra
    // columns on each side.
    gl_Position = vec4(a_pos.x * (320.0 / (320.0 + u_ex)), -a_pos.y, a_pos.z, a_pos.w);
  } else {
    gl_Position = u_proj * u_view * vec4(a_pos.xyz, 1.0);
  }
  v_uvs = a_uvs;
  v_pic = a_clip.xy;
  v_par = ivec4(a_par);
  v_ext = ivec4(a_clip.zw, a_ext);
}
)";

const char* const gl_poly_fragment_src = R"(#version 300 es
precision highp float;
precision highp int;
in vec3 v_uvs;
in vec2 v_pic;
flat in ivec4 v_par;
flat in ivec4 v_ext;
uniform sampler2D t_rom;
uniform sampler2D t_map;
uniform sampler2D t_pal;
uniform sampler2D t_sten;
uniform sampler2D t_near;
uniform sampler2D t_nearz;
uniform int u_prio;
uniform int u_pfade;
uniform ivec3 u_pcol;
uniform int u_ff;
uniform ivec3 u_fcol;
uniform int u_alpha;
uniform int u_alpha_pen;
uniform int u_near;
uniform int u_depth;
uniform float u_keep;
uniform int u_filter;
out vec4 o;

// Truncation toward zero; the most negative integer when the value does not
// fit (as the software picture converts).
int toi(float x) { return abs(x) < 2147483520.0 ? int(x) : int(0x80000000u); }

uint byte_at(float c) { return uint(c * 255.0 + 0.5); }

bool stencil_pass(int tx, int ty) {
  uint w = ((uint(tx) >> 4) | (uint(ty) * 64u)) & 0x1FFFFu;
  vec2 s = texelFetch(t_sten, ivec2(int(w & 511u), int(w >> 9)), 0).rg;
  uint word = byte_at(s.r) | (byte_at(s.g) << 8);
  return ((word >> (15u - (uint(tx) & 15u))) & 1u) != 0u;
}

// The texel at integer (tx, ty) through the tile map and the palette, with
// its alpha; the colour is returned premultiplied.
vec4 texel(int tx, int ty) {
  uint ux = uint(tx);
  uint uy = uint(ty) + uint(v_par.z);
  uint idx = ((uy * 16u) & 0x1FFF00u) | ((ux >> 4) & 255u);
  vec3 m = texelFetch(t_map, ivec2(int(idx & 2047u), int(idx >> 11)), 0).rgb;
  uint mb = byte_at(m.b);
  uint tile = byte_at(m.r) | (byte_at(m.g) << 8) | ((mb & 1u) << 16);
  uint at = mb >> 1;
  uint tv = (at & 1u) != 0u ? ~uy : uy;
  uint tu = (at & 2u) != 0u ? ~ux : ux;
  uint row = (at & 4u) != 0u ? tu : tv;
  uint col = (at & 4u) != 0u ? tv : tu;
  uint n = (tile * 256u + (row & 15u) * 16u + (col & 15u)) & 0x1FFFFFFu;
  uint pen = byte_at(texelFetch(t_rom, ivec2(int(n & 8191u), int(n >> 13)), 0).r);
  uint mode = uint(v_par.y);
  uint bank = uint(v_par.x);
  uint pi;
  if ((mode & 4u) != 0u) pi = bank + 0xECu + ((pen >> (2u * (3u - (mode & 3u)))) & 3u);
  else if ((mode & 2u) != 0u) pi = bank + 0xE0u + ((pen >> (4u * (1u - (mode & 1u)))) & 15u);
  else pi = bank + pen;
  pi &= 0x7FFFu;
  vec3 c = texelFetch(t_pal, ivec2(int(pi & 255u), int(pi >> 8)), 0).rgb;
  float a = 1.0;
  if (u_alpha != 255 && ((v_par.w & 4) != 0 || int(pen) == u_alpha_pen)) a = float(u_alpha) / 256.0;
  else if ((v_par.w & 2) != 0) a = 0.5;
  return vec4(c * a, a);
}

void main() {
  gl_FragDepth = gl_FragCoord.z;
  int flags = v_par.w;
  if (v_ext.x != 0 && (v_pic.x < 0.0 || v_pic.x >= 640.0 || v_pic.y < 0.0 || v_pic.y >= 480.0)) discard;
  int tx = toi(v_uvs.x);
  int ty = toi(v_uvs.y);
  if ((flags & 1) != 0 && !stencil_pass(tx, ty)) discard;
  int id = v_ext.z;
  int group = v_ext.w;
  if (u_near != 0) {
    if ((flags & 2) != 0 || ((flags & 4) != 0 && u_alpha != 255)) discard;
    gl_FragDepth = clamp(0.5 + log2(max(gl_FragCoord.w, 1e-30)) / 256.0, 0.0, 1.0);
    o = vec4(float(id & 255) / 255.0, float(id >> 8) / 255.0, float(group) / 255.0, 1.0);
    return;
  }
  if (u_depth != 0) {
    ivec2 at = ivec2(gl_FragCoord.xy);
    vec4 near = texelFetch(t_near, at, 0);
    if (near.a > 0.5) {
      int nid = int(byte_at(near.r) | (byte_at(near.g) << 8));
      int ngroup = int(byte_at(near.b));
      if (nid != id && ngroup == group) {
        float d = texelFetch(t_nearz, at, 0).r;
        if (gl_FragCoord.w < exp2((d - 0.5) * 256.0) * u_keep) discard;
      }
    }
  }
  int cls = (flags >> 3) & 7;
  if (u_prio != 0) {
    float top = cls == 7 ? 1.0 : 0.0;
    o = vec4(top, cls != 0 ? 1.0 : 0.0, 0.0, top);
    return;
  }
  vec4 t;
  if (u_filter != 0 && v_ext.y != 0 && (flags & 1) == 0) {
    // Palette-aware bilinear: four texels, each through the palette, mixed
    // in premultiplied form.
    vec2 b = v_uvs.xy - 0.5;
    vec2 f = floor(b);
    vec2 w = b - f;
    int x0 = toi(f.x);
    int y0 = toi(f.y);
    t = mix(mix(texel(x0, y0), texel(x0 + 1, y0), w.x), mix(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), w.x), w.y);
  } else {
    t = texel(tx, ty);
  }
  vec3 c = t.a > 0.0 ? t.rgb / t.a : vec3(0.0);
  ivec3 ci = clamp(ivec3(c * 255.0 + 0.5), 0, 255);
  int s = clamp(toi(v_uvs.z), 0, 63);
  ci = (ci * s) >> 6;
  if (u_pfade != 0) ci = (ci * u_pcol) >> 8;
  if (u_ff != 255) ci = (ci * u_ff + u_fcol * (256 - u_ff)) >> 8;
  o = vec4(vec3(ci) / 255.0, t.a);
}
)";

// The quad (x, y in -1..1) is the picture: in the flat view as it is (the
// picture's columns in the middle when there are extra columns), in VR on a
// plane 2.5 in front of the main camera (u_cam: centre x, centre y, focal).
const char* const gl_text_vertex_src = R"(#version 300 es
precision highp float;
in vec4 a_pos;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform int u_flat;
uniform vec3 u_cam;
uniform float u_ex;
out vec2 v_pic;
void main() {
  if (u_flat != 0) {
    v_pic = vec2(a_pos.x * (320.0 + u_ex) + 320.0, (1.0 - a_pos.y) * 240.0);
    gl_Position = a_pos;
  } else {
    v_pic = vec2((a_pos.x + 1.0) * 320.0, (1.0 - a_pos.y) * 240.0);
    vec3 p = vec3((v_pic.x - u_cam.x) * 2.5 / u_cam.z, (u_cam.y - v_pic.y) * 2.5 / u_cam.z, -2.5);
    gl_Position = u_proj * u_view * vec4(p, 1.0);
  }
}
)";

// Passes: 0 marks the opaque 2D pixels in the priority target, 1 draws the
// layer behind the polygons, 2 draws it again over the polygons that covered
// it (not over a class-7 polygon).
const char* const gl_text_fragment_src = R"(#version 300 es
precision highp float;
precision highp int;
in vec2 v_pic;
uniform sampler2D t_mix;
uniform sampler2D t_pal;
uniform sampler2D t_prio;
uniform int u_pass;
uniform int u_fade;
uniform int u_ff;
uniform ivec3 u_fcol;
uniform int u_alpha;
uniform int u_amask;
uniform int u_c12;
uniform int u_c13;
uniform vec2 u_bars;
out vec4 o;
void main() {
  if (v_pic.x < 0.0 || v_pic.x >= 640.0 || v_pic.y < 0.0 || v_pic.y >= 480.0) discard;
  vec2 m = texelFetch(t_mix, ivec2(v_pic), 0).rg;
  int pen = int(m.r * 255.0 + 0.5) | (int(m.g * 255.0 + 0.5) << 8);
  if ((pen & 0x8000) == 0) discard;
  int pi = pen & 0x7FFF;
  ivec3 c = ivec3(texelFetch(t_pal, ivec2(pi & 255, pi >> 8), 0).rgb * 255.0 + 0.5);
  float row = floor(v_pic.y);
  if ((row < u_bars.x || row >= u_bars.y) && c == ivec3(0)) discard;
  if (u_pass == 0) {
    o = vec4(1.0, 0.0, 0.0, 0.0);
    return;
  }
  if (u_pass == 2) {
    vec4 p = texelFetch(t_prio, ivec2(gl_FragCoord.xy), 0);
    if (!(p.r > 0.5 && p.g > 0.5 && p.a < 0.5)) discard;
  }
  if (u_fade != 0) c = (c * u_ff + u_fcol * (256 - u_ff)) >> 8;
  float a = 1.0;
  int low = pen & 255;
  if (u_alpha != 255 && ((pen & 15) == u_amask || (low >= u_c12 && low <= u_c13))) a = float(u_alpha) / 256.0;
  o = vec4(vec3(c) / 255.0, a);
}
)";

const char* const gl_gamma_vertex_src = R"(#version 300 es
precision highp float;
in vec4 a_pos;
out vec2 v_tc;
void main() {
  v_tc = a_pos.xy * 0.5 + 0.5;
  gl_Position = a_pos;
}
)";

const char* const gl_gamma_fragment_src = R"(#version 300 es
precision highp float;
in vec2 v_tc;
uniform sampler2D t_src;
uniform sampler2D t_lut;
out vec4 o;
void main() {
  ivec3 i = ivec3(texture(t_src, v_tc).rgb * 255.0 + 0.5);
  o = vec4(texelFetch(t_lut, ivec2(i.r, 0), 0).r, texelFetch(t_lut, ivec2(i.g, 0), 0).g,
           texelFetch(t_lut, ivec2(i.b, 0), 0).b, 1.0);
}
)";
