// The world model a shot can meet: the third placed model of the scenery
// (scenery_tables.cpp places it 2,048 units ahead of the later nodes'
// firing spots; the first later node draws the scenery beside its strip,
// the seventh in place of its tile grid, so that the scenery's drawn-model
// list names it to the shot's world search) has one face in the model face
// table, whose tag 7 the world search returns as the hit code. A world hit
// of code bits 7 runs the random spawner (a new object of kind 0x1C or 0x20
// at the hit point) and plays the sound cue 7 there. Written here: the
// face, the random spawner's heading conversion and the single its
// direction is made of. The face's size and place are this set's own
// choices (they come with a ROM set); the formats are the program's.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {

constexpr u32 kModelFaces = 0x8015BF6Cu;  // 12 bytes per model from 128: three face lists
// The face: its tag (the hit code's low bits), a corner and two edges in
// model space, 0x800 units across and 0x1000 high in the model's plane
// z = 0: from the model's position 1,024 units to each side.
constexpr u8 kTag = 7;
constexpr s32 kCorner[3] = {-0x400, -0x800, 0};
constexpr s32 kEdges[2][3] = {{0x800, 0, 0}, {0, 0x1000, 0}};
// The random spawner's conversion of the arctangent into a 16-bit angle
// (radians: x 32768 / pi, the unsigned bound 2^31), and the single that all
// three components of its direction are (the heading of (1, 1, 1), which
// the shot resolution does not use).
constexpr u32 kHeadingFactor = 0x802C1008u, kHeadingDivisor = 0x802C100Cu, kHeadingBound = 0x802C1010u;
constexpr u32 kDirectionSingle = 0x802C1030u;

// Three signed 24-bit components, high byte first.
void packed(guest_image& img, u32 at, const s32 v[3]) {
  for (u32 k = 0; k < 3; ++k) {
    img.w8(at + 3 * k, u8(u32(v[k]) >> 16));
    img.w8(at + 3 * k + 1, u8(u32(v[k]) >> 8));
    img.w8(at + 3 * k + 2, u8(v[k]));
  }
}

}  // namespace

void put_world_model_face(guest_image& img) {
  // One parallelogram, then the list's end.
  const u32 faces = img.alloc(28 + 1);
  img.w8(faces, kTag);
  packed(img, faces + 1, kCorner);
  packed(img, faces + 10, kEdges[0]);
  packed(img, faces + 19, kEdges[1]);
  img.w8(faces + 28, 0xFF);
  const u32 entry = kModelFaces + 12 * (kWorldModel - 128u);
  img.w32(entry + 0, 0);
  img.w32(entry + 4, faces);
  img.w32(entry + 8, 0);
  img.wf(kHeadingFactor, 32768.0f);
  img.wf(kHeadingDivisor, 3.14159274f);
  img.wf(kHeadingBound, 2147483648.0f);
  img.wf(kDirectionSingle, 1.0f);
}

}  // namespace demo
