// The targets that follow the spheres: one for each of the program's other
// per-record hit tests (the face lists of one, two and eight faces, the
// box, the stored and the distance-scaled cylinder and the two gated
// cylinders, the offset sphere), and one whose part the shot tests against
// its own model, whose hit-code map answers it silently with a sound cue.
// Each stands at the world's origin, ahead of the firing spot, as the
// spheres do, and its volume takes in the picture's centre; the constants
// the tests read, the model's faces and the sound cues' case table are
// written here. Sizes, codes and constants are this set's own choices (they
// come with a ROM set); the formats are the program's.
#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kFirstType = 540;  // types 540-549, clear of the stage's others
constexpr u16 kVolumeModel = 0x42;

// The hit tests, by the address a part entry names.
constexpr u32 kFaces1 = 0x80082384u, kFaces2 = 0x80082808u, kFaces8 = 0x80082CCCu, kBox = 0x800810F4u;
constexpr u32 kCylinder = 0x8007FBA0u, kScaledCylinder = 0x8008036Cu;
constexpr u32 kLinkedCylinder = 0x80080C0Cu, kLinkedCylinderHeld = 0x80080C70u;
constexpr u32 kOffsetSphere = 0x80080CE8u;
constexpr u32 kNoHitHandler = 0x8007FB98u;  // the model-only marker: the part is tested against its model

// ---- the tests' constants ------------------------------------------------------------------------
// Every test's miss band is (-1, 1) around a denominator of 0 (a ray along
// the face or the axis plane), its rounding addend 0.5 and its ray-parameter
// limit 64 directions (the direction is the screen plane's depth long, so
// some 35,000 units).
constexpr float kBandLow = -1.0f, kBandHigh = 1.0f, kRounding = 0.5f, kRayLimit = 64.0f;
// The cylinders: the crossing may lie anywhere across the axis from -1 to
// +1 radius (the lower bound as a fraction of the radius).
constexpr float kCrossLower = -1.0f;
struct cylinder_consts {
  u32 lower, band_lo, band_hi, rounding, limit;
};
constexpr cylinder_consts kCylinderConsts{0x802C0F10u, 0x802C0F14u, 0x802C0F18u, 0x802C0F1Cu, 0x802C2F20u};
constexpr cylinder_consts kScaledConsts{0x802C0F34u, 0x802C0F38u, 0x802C0F3Cu, 0x802C0F40u, 0x802C2F24u};
// The distance scaling: no test for a ray shorter than one unit; the factor
// 0.5 + depth / 1024 (the depth key over the ray's length is the distance
// along the ray), held between 0.5 and 2.
constexpr u32 kShortestRay = 0x802C0F20u, kScaleGain = 0x802C0F24u, kScaleBase = 0x802C0F28u;
constexpr u32 kScaleMin = 0x802C0F2Cu, kScaleMax = 0x802C0F30u;
// The box: its limit, and per face the band edges and the rounding addend.
constexpr u32 kBoxLimit = 0x802C2F28u, kBoxFaces = 0x802C0F44u;
// The face lists: band edges, rounding addend and limit of each size.
struct face_consts {
  u32 band_lo, band_hi, rounding, limit;
};
constexpr face_consts kFaceConsts[3] = {{0x802C0F8Cu, 0x802C0F90u, 0x802C0F94u, 0x802C2F2Cu},
                                        {0x802C0F9Cu, 0x802C0FA0u, 0x802C0F98u, 0x802C2F30u},
                                        {0x802C0FA8u, 0x802C0FACu, 0x802C0FA4u, 0x802C2F34u}};

// ---- the model test --------------------------------------------------------------------------------
// The model face table: 12 bytes per model from 128, its words the lists of
// triangles, parallelograms and five-vector faces. The tested part's model
// has one parallelogram.
constexpr u32 kModelFaces = 0x8015BF6Cu;
constexpr u16 kTestedModel = 0x1F0;
// Its constants: the start limit (the farthest ray parameter), the
// parallelograms' element scale (Q14 to 1, for vectors beyond 16 bits), band
// and addend, and the cap of the distance it reports.
constexpr u32 kInitialLimit = 0x802C2F1Cu, kParallelogramScale = 0x802C0EF8u;
constexpr u32 kParallelogramBand = 0x802C0EFCu, kParallelogramAddend = 0x802C0F04u;
constexpr u32 kDistanceCap = 0x802C0F0Cu;
constexpr float kCap = 1048576.0f;
// The parallelogram: its tag (the model's hit code), a corner and two
// edges in model space, a square of 0x6000 units in the plane z = -128.
constexpr u8 kFaceTag = 3;
constexpr s32 kFaceCorner[3] = {-0x3000, -0x3000, -128};
constexpr s32 kFaceEdges[2][3] = {{0x6000, 0, 0}, {0, 0x6000, 0}};
// The hit-code map: -1, then the code for each value of the model code's
// low three bits: hit nibble n, class 0, silent (bit 13: the sound cue n
// instead of the link message).
constexpr u16 kSilent = 0x2000;

// ---- the sound cues -------------------------------------------------------------------------------
// The jump table of the cue dispatch: cue n is served by case block n, the
// last two cues by the first two blocks again.
constexpr u32 kCueTable = 0x8011B720u;
constexpr u32 kCueBlocks[6] = {0x800831D8u, 0x800831F0u, 0x80083208u, 0x80083220u, 0x80083238u, 0x80083250u};

// A face entry: corners A and B, the hit code.
u32 face_entry(guest_image& img, u32 at, const s16 a[3], const s16 b[3], u16 code) {
  for (u32 k = 0; k < 3; ++k) img.w16(at + 2 * k, u16(a[k]));
  for (u32 k = 0; k < 3; ++k) img.w16(at + 6 + 2 * k, u16(b[k]));
  img.w16(at + 12, code);
  return at;
}

// A face list of `n` entries: the last one the square of 0x6000 units in
// the plane z = -128 around the part, which a ray near the picture's centre
// crosses; the ones before it squares beside it that the ray misses, each
// with a code of its own (a test that took one would answer with it).
u32 face_list(guest_image& img, u32 n, u16 code) {
  const u32 list = img.alloc(14 * n);
  for (u32 i = 0; i + 1 < n; ++i) {
    const s16 x = s16(0x4000 + 0x800 * s32(i));
    const s16 a[3] = {x, 0x4000, -128}, b[3] = {s16(x + 0x400), 0x4400, 128};
    face_entry(img, list + 14 * i, a, b, u16(code + 1 + i));
  }
  const s16 a[3] = {-0x3000, -0x3000, -128}, b[3] = {0x3000, 0x3000, 128};
  face_entry(img, list + 14 * (n - 1), a, b, code);
  return list;
}

// Three signed 24-bit components, high byte first.
void packed(guest_image& img, u32 at, const s32 v[3]) {
  for (u32 k = 0; k < 3; ++k) {
    img.w8(at + 3 * k, u8(u32(v[k]) >> 16));
    img.w8(at + 3 * k + 1, u8(u32(v[k]) >> 8));
    img.w8(at + 3 * k + 2, u8(v[k]));
  }
}

void put_constants(guest_image& img) {
  for (const cylinder_consts& k : {kCylinderConsts, kScaledConsts}) {
    img.wf(k.lower, kCrossLower);
    img.wf(k.band_lo, kBandLow);
    img.wf(k.band_hi, kBandHigh);
    img.wf(k.rounding, kRounding);
    img.wf(k.limit, kRayLimit);
  }
  img.wf(kShortestRay, 1.0f);
  img.wf(kScaleGain, 1.0f / 1024.0f);
  img.wf(kScaleBase, 0.5f);
  img.wf(kScaleMin, 0.5f);
  img.wf(kScaleMax, 2.0f);
  img.wf(kBoxLimit, kRayLimit);
  for (u32 f = 0; f < 6; ++f) {
    img.wf(kBoxFaces + 12 * f, kBandLow);
    img.wf(kBoxFaces + 12 * f + 4, kBandHigh);
    img.wf(kBoxFaces + 12 * f + 8, kRounding);
  }
  for (const face_consts& k : kFaceConsts) {
    img.wf(k.band_lo, kBandLow);
    img.wf(k.band_hi, kBandHigh);
    img.wf(k.rounding, kRounding);
    img.wf(k.limit, kRayLimit);
  }
  img.wf(kInitialLimit, kRayLimit);
  img.wf(kParallelogramScale, 1.0f / 16384.0f);
  img.wf(kParallelogramBand, kBandLow);
  img.wf(kParallelogramBand + 4, kBandHigh);
  img.wf(kParallelogramAddend, kRounding);
  img.wf(kDistanceCap, kCap);
  for (u32 n = 0; n < 8; ++n) img.w32(kCueTable + 4 * n, kCueBlocks[n % 6]);
}

}  // namespace

u32 put_volume_targets(guest_image& img) {
  put_constants(img);
  // The hit volumes, in the order the targets come in. Hit nibbles 1-9,
  // class 0 (the first hit-effect wrapper), counted as the spheres' are.
  const u32 faces1 = face_list(img, 1, 0x0001);
  const u32 faces2 = face_list(img, 2, 0x0002);
  const u32 faces8 = face_list(img, 8, 0x0003);
  const s16 box_a[3] = {-0x3000, -0x3000, -0x100}, box_b[3] = {0x3000, 0x3000, 0x100};
  const u32 box = face_entry(img, img.alloc(14), box_a, box_b, 0x0004);
  // Cylinders about the part's y axis: from 0x3000 above to 0x3000 below
  // its position, radius 0x3000; the scaled one's sizes 0x2000, which its
  // factor (about 1 at the firing spot's distance, 0.5 + 514 / 1024) scales.
  auto cylinder = [&](s16 h0, s16 h2, s16 radius, u16 code) {
    const u32 d = img.alloc(8);
    img.w16(d + 0, u16(h0));
    img.w16(d + 2, u16(h2));
    img.w16(d + 4, u16(radius));
    img.w16(d + 6, code);
    return d;
  };
  const u32 cyl = cylinder(0x3000, -0x3000, 0x3000, 0x0005);
  const u32 scaled = cylinder(0x2000, -0x2000, 0x2000, 0x0006);
  const u32 linked = cylinder(0x3000, -0x3000, 0x3000, 0x0007);
  const u32 held = cylinder(0x3000, -0x3000, 0x3000, 0x0008);
  // The offset sphere: centre (0x100, -0x80, 0x40) in the part's frame,
  // radius 0x3000.
  const u32 offset = img.alloc(10);
  const s16 sphere[5] = {0x100, -0x80, 0x40, 0x3000, 0x0009};
  for (u32 k = 0; k < 5; ++k) img.w16(offset + 2 * k, u16(sphere[k]));

  // The model-tested part: the model's one parallelogram, its hit-code map.
  const u32 faces = img.alloc(28 + 1);
  img.w8(faces, kFaceTag);
  packed(img, faces + 1, kFaceCorner);
  packed(img, faces + 10, kFaceEdges[0]);
  packed(img, faces + 19, kFaceEdges[1]);
  img.w8(faces + 28, 0xFF);  // the list's end
  const u32 entry = kModelFaces + 12 * (kTestedModel - 128u);
  img.w32(entry + 0, 0);
  img.w32(entry + 4, faces);
  img.w32(entry + 8, 0);
  const u32 map = img.alloc(18);
  img.w16(map, 0xFFFF);
  for (u32 n = 0; n < 8; ++n) img.w16(map + 2 + 2 * n, u16(kSilent | n));

  struct volume {
    u32 test, data;
    u16 model;
  };
  const volume volumes[] = {
      {kFaces1, faces1, kVolumeModel},         {kFaces2, faces2, kVolumeModel},
      {kFaces8, faces8, kVolumeModel},         {kBox, box, kVolumeModel},
      {kCylinder, cyl, kVolumeModel},          {kScaledCylinder, scaled, kVolumeModel},
      {kLinkedCylinder, linked, kVolumeModel}, {kLinkedCylinderHeld, held, kVolumeModel},
      {kOffsetSphere, offset, kVolumeModel},   {kNoHitHandler, map, kTestedModel},
  };
  u32 next = 0;
  for (u32 i = sizeof volumes / sizeof volumes[0]; i-- > 0;)
    next = put_target(img, kFirstType + i, volumes[i].model, volumes[i].test, volumes[i].data, false, next);
  return next;
}

}  // namespace demo
