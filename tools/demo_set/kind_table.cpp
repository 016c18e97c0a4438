// The kind table the spawners and the creation by type read (a data word
// for the new record's +28 and a handler for its +0, per kind 1..461), the
// model sequence every kind plays (also at the addresses the effect spawns
// and drawn records name), the effect spawns' rotation builders, and the
// type jump table of the creation by type (types 26..39). The contents come with a ROM set; this set gives
// every kind one short sequence of four models that ends after 60 frames,
// and hands the kinds out in turn to the program's sequence-drawing
// handlers, or to none (0), with which each spawner installs its own
// default; the kinds whose spawners store the handler as they find it get
// one of the drawing handlers. Types 26 and 27 set the creation marker to
// 2222, 28 and 29 to 7777, the others leave it.
#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {
constexpr u32 kKinds = 461;
constexpr u32 kTypeJumps = 0x8011B430u;  // code addresses for types 26..39
constexpr u32 kMarker2222 = 0x80033424u, kMarker7777 = 0x8003342Cu, kMarkerNone = 0x80033434u;

// Handlers handed out in turn; 0 leaves the spawner's default.
constexpr u32 kSequenceHandlers[] = {
    0, 0x80085500u, 0x80086F70u, 0x800870BCu, 0, 0x80085874u, 0x80085A50u, 0x80087424u, 0, 0x8008778Cu,
};
// Kinds whose spawners store the handler word unchanged.
constexpr u32 kStoredKinds[] = {0x1C, 0x20, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B};
constexpr u32 kStoredHandler = 0x80085500u;  // plays the sequence at +28

// Model sequences the effect spawns and drawn records name by address
// (0x2C bytes apart), each given this set's sequence.
constexpr u32 kNamedSequences[] = {0x8014CC80u, 0x8014CCACu, 0x8014CCD8u, 0x8014CD88u, 0x8014CDB4u, 0x8014CDE0u};
// The effect spawns' rotation-builder words (chosen): three of the Q14
// rotation builders, (x, y, z angles, matrix).
constexpr u32 kBuilderWords[][2] = {{0x8011B510u, 0x8008F8F4u}, {0x8011B518u, 0x8008FBECu}, {0x8011B520u, 0x8008FD64u}};

}  // namespace

void put_kind_table(guest_image& img) {
  // The sequence: {start frame, model}, a negative model ends it. Read from
  // +2 on, the same halfwords make the particle steps' {model, limit} pairs.
  const s16 steps[][2] = {{0, 0x80}, {15, 0x81}, {30, 0x82}, {45, 0x83}, {60, -1}};
  auto sequence = [&](u32 at) {
    for (u32 i = 0; i < 5; ++i) {
      img.w16(at + 4 * i, u16(steps[i][0]));
      img.w16(at + 4 * i + 2, u16(steps[i][1]));
    }
  };
  const u32 seq = img.alloc(sizeof steps);
  sequence(seq);
  for (u32 at : kNamedSequences) sequence(at);
  for (const auto& b : kBuilderWords) img.w32(b[0], b[1]);
  constexpr u32 n = sizeof kSequenceHandlers / sizeof kSequenceHandlers[0];
  for (u32 k = 1; k <= kKinds; ++k) {
    img.w32(kKindTable + 8 * k, seq);
    img.w32(kKindTable + 8 * k + 4, kSequenceHandlers[k % n]);
  }
  for (u32 k : kStoredKinds) img.w32(kKindTable + 8 * k + 4, kStoredHandler);

  for (u32 t = 26; t <= 39; ++t)
    img.w32(kTypeJumps + 4 * (t - 26), t <= 27 ? kMarker2222 : t <= 29 ? kMarker7777 : kMarkerNone);
}

}  // namespace demo
