// Gun model generator: builds the three ".vdgun" models the program ships
// from boxes and cylinders, and writes them into a folder:
//   gungen OUT_DIR
// orsek-gun.vdgun    the pistol, coloured, with a moving slide and trigger
// machine-gun.vdgun  the machine gun, coloured, with a moving bolt and trigger
// player-gun.vdgun   the fallback pistol, textured (the whole gun recoils)
// Model space is metres in the controller's aim frame: x right, y up, the
// barrel along -z; the hand holds the grip just below and behind the origin.
// Run by hand through run.sh; the program only reads the files.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct V3 {
  float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct Vertex {
  V3 p, n;
  V3 colour;  // sRGB
  float part;
  float u, v;
};

// A rotation about the x axis through a pivot (for tilted grips and the
// magazine); angle 0 is none.
struct Tilt {
  float angle;
  V3 pivot;
  V3 point(V3 p) const {
    const float c = std::cos(angle), s = std::sin(angle);
    const V3 d = p - pivot;
    return pivot + V3{d.x, c * d.y - s * d.z, s * d.y + c * d.z};
  }
  V3 normal(V3 n) const {
    const float c = std::cos(angle), s = std::sin(angle);
    return {n.x, c * n.y - s * n.z, s * n.y + c * n.z};
  }
};
const Tilt kNone = {0.0f, {0, 0, 0}};

// A region of the texture (version 1 models).
struct Region {
  float u0, v0, u1, v1;
};
const Region kNoRegion = {0, 0, 0, 0};

struct Material {
  V3 colour;
  float part;
  Region region;
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;

  // One flat quad, corners counter-clockwise seen from the normal's side.
  void quad(const V3 c[4], V3 n, const Material& m, const Tilt& t) {
    const uint32_t base = uint32_t(vertices.size());
    const float us[4] = {m.region.u0, m.region.u1, m.region.u1, m.region.u0};
    const float vs[4] = {m.region.v0, m.region.v0, m.region.v1, m.region.v1};
    for (int i = 0; i < 4; ++i) vertices.push_back({t.point(c[i]), t.normal(n), m.colour, m.part, us[i], vs[i]});
    V3 a = c[0], b = c[1], d = c[2];
    const bool flip = dot(cross(b - a, d - a), n) < 0;
    const uint32_t order[6] = {0, 1, 2, 0, 2, 3};
    const uint32_t flipped[6] = {0, 2, 1, 0, 3, 2};
    for (int i = 0; i < 6; ++i) indices.push_back(base + (flip ? flipped[i] : order[i]));
  }

  void box(V3 lo, V3 hi, const Material& m, const Tilt& t = kNone) {
    const V3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                     {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}};
    const V3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    for (int f = 0; f < 6; ++f) {
      const V3 c[4] = {p[faces[f][0]], p[faces[f][1]], p[faces[f][2]], p[faces[f][3]]};
      quad(c, normals[f], m, t);
    }
  }

  // A cylinder along z from z0 to z1 (z0 < z1) around (x, y), smooth sides,
  // flat caps at both ends.
  void cylinder(float x, float y, float z0, float z1, float r, int segments, const Material& m) {
    const float step = 6.2831853f / float(segments);
    for (int i = 0; i < segments; ++i) {
      const float a0 = step * float(i), a1 = step * float(i + 1);
      const V3 n0 = {std::cos(a0), std::sin(a0), 0}, n1 = {std::cos(a1), std::sin(a1), 0};
      const uint32_t base = uint32_t(vertices.size());
      const V3 pts[4] = {{x + r * n0.x, y + r * n0.y, z0},
                         {x + r * n1.x, y + r * n1.y, z0},
                         {x + r * n1.x, y + r * n1.y, z1},
                         {x + r * n0.x, y + r * n0.y, z1}};
      const V3 ns[4] = {n0, n1, n1, n0};
      const float us[4] = {m.region.u0, m.region.u1, m.region.u1, m.region.u0};
      const float vs[4] = {m.region.v0, m.region.v0, m.region.v1, m.region.v1};
      for (int k = 0; k < 4; ++k) vertices.push_back({pts[k], ns[k], m.colour, m.part, us[k], vs[k]});
      const uint32_t order[6] = {0, 1, 2, 0, 2, 3};
      for (uint32_t o : order) indices.push_back(base + o);
      // Caps: one triangle of each from the axis.
      for (int end = 0; end < 2; ++end) {
        const float z = end ? z1 : z0;
        const V3 n = {0, 0, end ? 1.0f : -1.0f};
        const uint32_t b = uint32_t(vertices.size());
        vertices.push_back({{x, y, z}, n, m.colour, m.part, m.region.u0, m.region.v0});
        vertices.push_back({{x + r * n0.x, y + r * n0.y, z}, n, m.colour, m.part, m.region.u1, m.region.v0});
        vertices.push_back({{x + r * n1.x, y + r * n1.y, z}, n, m.colour, m.part, m.region.u1, m.region.v1});
        const bool ccw = dot(cross(vertices[b + 1].p - vertices[b].p, vertices[b + 2].p - vertices[b].p), n) > 0;
        indices.push_back(b);
        indices.push_back(ccw ? b + 1 : b + 2);
        indices.push_back(ccw ? b + 2 : b + 1);
      }
    }
  }
};

// ---- colours (sRGB) and parts ----------------------------------------------
const V3 kSlide = {0.30f, 0.31f, 0.33f};
const V3 kSlideDark = {0.19f, 0.20f, 0.21f};
const V3 kSteel = {0.58f, 0.59f, 0.61f};
const V3 kPolymer = {0.13f, 0.13f, 0.14f};
const V3 kGrip = {0.10f, 0.10f, 0.11f};
const V3 kGripPanel = {0.065f, 0.065f, 0.07f};
const V3 kBore = {0.02f, 0.02f, 0.02f};
const V3 kOrange = {0.96f, 0.46f, 0.10f};
const V3 kWhite = {0.92f, 0.92f, 0.90f};
const V3 kReceiver = {0.23f, 0.24f, 0.25f};
const V3 kShroud = {0.16f, 0.165f, 0.17f};
const float kBody = 0, kTrigger = 1, kSlidePart = 2;

Material mat(V3 colour, float part) { return {colour, part, kNoRegion}; }

// ---- the pistol --------------------------------------------------------------
// Bore axis at y 0.022; muzzle 0.183 m ahead of the origin.
const V3 kPistolMuzzle = {0.0f, 0.022f, -0.183f};

void pistol(Mesh& m, bool textured) {
  // Texture regions: brushed metal, dark polymer, stippled grip, orange accent.
  const Region metal = {0.02f, 0.02f, 0.48f, 0.48f}, polymer = {0.52f, 0.02f, 0.98f, 0.48f},
               stipple = {0.02f, 0.52f, 0.48f, 0.98f}, accent = {0.52f, 0.52f, 0.98f, 0.98f};
  auto M = [&](V3 c, float part, Region r) { return Material{c, part, textured ? r : kNoRegion}; };
  const Material slide = M(kSlide, kSlidePart, metal), slide_dark = M(kSlideDark, kSlidePart, metal);
  const Material frame = M(kPolymer, kBody, polymer), grip = M(kGrip, kBody, stipple);
  const Material panel = M(kGripPanel, kBody, stipple), steel = M(kSteel, kBody, metal);
  const Material bore = M(kBore, kBody, polymer), trigger = M(kGrip, kTrigger, polymer);
  const Material sight_dot = M(kOrange, kSlidePart, accent), rear_sight = M(kSlideDark, kSlidePart, polymer);
  const Material white_dot = M(kWhite, kSlidePart, accent);

  // Slide with its top rib, rear serrations, ejection port and sights.
  m.box({-0.0135f, 0.006f, -0.175f}, {0.0135f, 0.034f, 0.035f}, slide);
  m.box({-0.006f, 0.034f, -0.165f}, {0.006f, 0.0365f, 0.026f}, slide_dark);
  for (int i = 0; i < 6; ++i) {
    const float z = 0.006f + 0.0045f * float(i);
    m.box({-0.0142f, 0.010f, z}, {0.0142f, 0.031f, z + 0.0018f}, slide_dark);
  }
  m.box({0.0134f, 0.018f, -0.065f}, {0.0141f, 0.031f, -0.022f}, M(kBore, kSlidePart, polymer));
  m.box({-0.0016f, 0.0365f, -0.166f}, {0.0016f, 0.0435f, -0.158f}, slide_dark);
  m.box({-0.0012f, 0.0395f, -0.1665f}, {0.0012f, 0.0425f, -0.1655f}, sight_dot);
  m.box({-0.0095f, 0.0365f, 0.018f}, {0.0095f, 0.0435f, 0.027f}, rear_sight);
  m.box({-0.0065f, 0.0395f, 0.0175f}, {-0.0040f, 0.0420f, 0.0181f}, white_dot);
  m.box({0.0040f, 0.0395f, 0.0175f}, {0.0065f, 0.0420f, 0.0181f}, white_dot);

  // Barrel crown and bore, standing proud of the slide (body: the muzzle
  // stays where the aim ray starts).
  m.cylinder(0.0f, 0.022f, -0.182f, -0.168f, 0.0066f, 20, steel);
  m.cylinder(0.0f, 0.022f, -0.1826f, -0.1815f, 0.0040f, 16, bore);

  // Frame with its accessory rail and trigger guard.
  m.box({-0.0125f, -0.012f, -0.170f}, {0.0125f, 0.0062f, 0.030f}, frame);
  m.box({-0.0100f, -0.018f, -0.166f}, {0.0100f, -0.012f, -0.090f}, frame);
  for (int i = 0; i < 5; ++i) {
    const float z = -0.160f + 0.014f * float(i);
    m.box({-0.0108f, -0.0195f, z}, {0.0108f, -0.0170f, z + 0.006f}, frame);
  }
  m.box({-0.0060f, -0.049f, -0.088f}, {0.0060f, -0.043f, -0.012f}, frame);
  m.box({-0.0060f, -0.049f, -0.094f}, {0.0060f, -0.012f, -0.086f}, frame);
  m.box({-0.0141f, 0.001f, -0.082f}, {-0.0126f, 0.007f, -0.036f}, M(kSlideDark, kBody, metal));

  // Grip, tilted back, with its textured panels and the magazine's base plate.
  const Tilt rake = {-0.32f, {0.0f, -0.012f, 0.005f}};
  m.box({-0.0145f, -0.118f, -0.020f}, {0.0145f, -0.008f, 0.031f}, grip, rake);
  m.box({-0.0153f, -0.103f, -0.013f}, {0.0153f, -0.026f, 0.024f}, panel, rake);
  m.box({-0.0152f, -0.126f, -0.023f}, {0.0152f, -0.117f, 0.035f}, M(kSlideDark, kBody, metal), rake);
  m.box({-0.0120f, -0.030f, 0.030f}, {0.0120f, -0.006f, 0.040f}, grip, rake);  // beavertail

  // Trigger, hinged at the frame.
  const Tilt curl = {0.18f, {0.0f, -0.012f, -0.054f}};
  m.box({-0.0035f, -0.037f, -0.058f}, {0.0035f, -0.011f, -0.051f}, trigger, curl);
}

// ---- the machine gun ---------------------------------------------------------
// Bore axis at y 0.030; muzzle 0.472 m ahead.
const V3 kMachineMuzzle = {0.0f, 0.030f, -0.472f};

void machine_gun(Mesh& m) {
  const Material receiver = mat(kReceiver, kBody), dark = mat(kSlideDark, kBody), shroud = mat(kShroud, kBody);
  const Material steel = mat(kSteel, kBody), bore = mat(kBore, kBody), polymer = mat(kPolymer, kBody);
  const Material grip = mat(kGrip, kBody), bolt = mat(kSteel, kSlidePart), bolt_cover = mat(kSlideDark, kSlidePart);

  // Receiver with its top rail and ejection side.
  m.box({-0.022f, -0.006f, -0.140f}, {0.022f, 0.055f, 0.120f}, receiver);
  m.box({-0.0115f, 0.055f, -0.130f}, {0.0115f, 0.061f, 0.100f}, dark);
  for (int i = 0; i < 11; ++i) {
    const float z = -0.125f + 0.021f * float(i);
    m.box({-0.0125f, 0.0605f, z}, {0.0125f, 0.0645f, z + 0.010f}, dark);
  }
  m.box({-0.010f, 0.0645f, 0.055f}, {0.010f, 0.076f, 0.068f}, dark);  // rear sight
  m.box({-0.003f, 0.068f, 0.0595f}, {0.003f, 0.073f, 0.0685f}, bore);

  // Bolt cover and charging handle: they run back with the recoil.
  m.box({0.0218f, 0.012f, -0.105f}, {0.0240f, 0.046f, 0.040f}, bolt_cover);
  m.box({0.0240f, 0.024f, -0.062f}, {0.0380f, 0.037f, -0.046f}, bolt);
  m.box({0.0380f, 0.021f, -0.064f}, {0.0420f, 0.040f, -0.044f}, bolt);

  // Barrel shroud with vent rings, the barrel and a muzzle brake.
  m.cylinder(0.0f, 0.030f, -0.360f, -0.140f, 0.021f, 24, shroud);
  for (int i = 0; i < 7; ++i) {
    const float z = -0.345f + 0.028f * float(i);
    m.cylinder(0.0f, 0.030f, z, z + 0.008f, 0.0222f, 24, dark);
  }
  m.cylinder(0.0f, 0.030f, -0.440f, -0.360f, 0.0085f, 20, steel);
  m.cylinder(0.0f, 0.030f, -0.471f, -0.432f, 0.0130f, 20, dark);
  for (int side = -1; side <= 1; side += 2)
    m.box({side * 0.0138f - 0.0012f, 0.022f, -0.466f}, {side * 0.0138f + 0.0012f, 0.038f, -0.452f}, bore);
  m.cylinder(0.0f, 0.030f, -0.4716f, -0.4705f, 0.0052f, 16, bore);

  // Front sight on its block.
  m.box({-0.009f, 0.049f, -0.352f}, {0.009f, 0.056f, -0.330f}, dark);
  m.box({-0.0022f, 0.056f, -0.345f}, {0.0022f, 0.072f, -0.339f}, dark);
  m.box({-0.0016f, 0.0685f, -0.3456f}, {0.0016f, 0.0715f, -0.3449f}, mat(kOrange, kBody));

  // Magazine, raked forward, and the front grip under the shroud.
  const Tilt mag_rake = {0.17f, {0.0f, -0.006f, -0.090f}};
  m.box({-0.0145f, -0.150f, -0.116f}, {0.0145f, -0.004f, -0.066f}, polymer, mag_rake);
  m.box({-0.0155f, -0.158f, -0.120f}, {0.0155f, -0.148f, -0.062f}, dark, mag_rake);
  m.box({-0.0120f, 0.004f, -0.300f}, {0.0120f, 0.012f, -0.235f}, dark);
  m.box({-0.0150f, -0.105f, -0.290f}, {0.0150f, 0.005f, -0.250f}, grip);
  m.box({-0.0160f, -0.112f, -0.294f}, {0.0160f, -0.103f, -0.246f}, dark);

  // Pistol grip, trigger guard and trigger.
  const Tilt rake = {-0.32f, {0.0f, -0.006f, 0.020f}};
  m.box({-0.0150f, -0.112f, -0.004f}, {0.0150f, -0.002f, 0.044f}, grip, rake);
  m.box({-0.0156f, -0.098f, 0.003f}, {0.0156f, -0.024f, 0.037f}, mat(kGripPanel, kBody), rake);
  m.box({-0.0060f, -0.048f, -0.046f}, {0.0060f, -0.042f, 0.004f}, receiver);
  m.box({-0.0060f, -0.048f, -0.052f}, {0.0060f, -0.006f, -0.044f}, receiver);
  const Tilt curl = {0.18f, {0.0f, -0.006f, -0.021f}};
  m.box({-0.0035f, -0.036f, -0.025f}, {0.0035f, -0.007f, -0.018f}, mat(kGrip, kTrigger), curl);

  // Stock with its cheek rest and butt pad.
  m.box({-0.0180f, -0.028f, 0.120f}, {0.0180f, 0.046f, 0.300f}, polymer);
  m.box({-0.0160f, -0.062f, 0.200f}, {0.0160f, -0.027f, 0.300f}, polymer);
  m.box({-0.0150f, 0.046f, 0.170f}, {0.0150f, 0.056f, 0.285f}, dark);
  m.box({-0.0195f, -0.066f, 0.300f}, {0.0195f, 0.050f, 0.316f}, mat(kGripPanel, kBody));
}

// ---- the texture of the textured pistol ---------------------------------------
// 128 x 128 RGBA in sRGB; the first row is texture coordinate v = 0.
std::vector<uint8_t> pistol_texture(int size) {
  std::vector<uint8_t> t(size_t(size) * size * 4);
  uint32_t seed = 12345;
  auto noise = [&]() {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / 16777216.0f;
  };
  std::vector<float> streak(static_cast<size_t>(size));
  for (float& s : streak) s = noise();
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const bool right = x >= size / 2, lower = y >= size / 2;
      float r, g, b;
      if (!lower && !right) {  // brushed metal: streaks along u
        const float v = 0.30f + 0.07f * streak[size_t(y)] + 0.03f * noise();
        r = v;
        g = v + 0.01f;
        b = v + 0.025f;
      } else if (!lower) {  // dark polymer
        const float v = 0.12f + 0.025f * noise();
        r = g = v;
        b = v + 0.01f;
      } else if (!right) {  // stippled grip: a diamond pattern
        const int d = ((x + y) / 4 + (x - y + size) / 4) % 2;
        const float v = (d ? 0.15f : 0.07f) + 0.02f * noise();
        r = g = v;
        b = v + 0.005f;
      } else {  // orange accent
        r = 0.96f;
        g = 0.46f;
        b = 0.10f;
      }
      uint8_t* p = &t[(size_t(y) * size + size_t(x)) * 4];
      p[0] = uint8_t(std::lround(std::fmin(r, 1.0f) * 255));
      p[1] = uint8_t(std::lround(std::fmin(g, 1.0f) * 255));
      p[2] = uint8_t(std::lround(std::fmin(b, 1.0f) * 255));
      p[3] = 255;
    }
  return t;
}

// ---- writing -----------------------------------------------------------------
void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void put_f32(std::string& out, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  put_u32(out, u);
}

bool write_model(const std::string& path, const Mesh& m, V3 muzzle, const std::vector<uint8_t>* texture, int tex_size) {
  std::string out = texture ? "VDGUN001" : "VDGUN002";
  put_u32(out, uint32_t(m.vertices.size()));
  put_u32(out, uint32_t(m.indices.size()));
  if (texture) {
    put_u32(out, uint32_t(tex_size));
    put_u32(out, uint32_t(tex_size));
  }
  put_f32(out, muzzle.x);
  put_f32(out, muzzle.y);
  put_f32(out, muzzle.z);
  for (const Vertex& v : m.vertices) {
    const float head[6] = {v.p.x, v.p.y, v.p.z, v.n.x, v.n.y, v.n.z};
    for (float f : head) put_f32(out, f);
    if (texture) {
      put_f32(out, v.u);
      put_f32(out, v.v);
    } else {
      put_f32(out, v.colour.x);
      put_f32(out, v.colour.y);
      put_f32(out, v.colour.z);
      put_f32(out, v.part);
    }
  }
  for (uint32_t i : m.indices) put_u32(out, i);
  if (texture) out.append(reinterpret_cast<const char*>(texture->data()), texture->size());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gungen OUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  Mesh pistol_mesh, machine_mesh, textured_mesh;
  pistol(pistol_mesh, false);
  machine_gun(machine_mesh);
  pistol(textured_mesh, true);
  const std::vector<uint8_t> texture = pistol_texture(128);
  const bool ok = write_model(dir + "/orsek-gun.vdgun", pistol_mesh, kPistolMuzzle, nullptr, 0) &&
                  write_model(dir + "/machine-gun.vdgun", machine_mesh, kMachineMuzzle, nullptr, 0) &&
                  write_model(dir + "/player-gun.vdgun", textured_mesh, kPistolMuzzle, &texture, 128);
  if (!ok) {
    std::fprintf(stderr, "gungen: cannot write into %s\n", dir.c_str());
    return 1;
  }
  std::printf("pistol %zu vertices, machine gun %zu vertices, textured pistol %zu vertices\n",
              pistol_mesh.vertices.size(), machine_mesh.vertices.size(), textured_mesh.vertices.size());
  return 0;
}
