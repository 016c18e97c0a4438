// The strip of model pairs that the first two later nodes draw in place of
// the record's tile grid: the first through the strip's entry fed from the
// player records (while their counters are 0 it draws the scenery's turned
// copy and then the strip at position 18,000), the second through its entry
// of a fixed position (1,575,000). Written here: the strip's fourteen
// sections, their step records and the strip matrix, the flip panel rows
// drawn after it, and what the turned copy reads beside the scenery's own
// tables (its pieces from piece 22 on, its constants, the second fixed
// draw matrix). The path, the models and the rows are the set's own (they
// come with a ROM set).
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {

constexpr u32 kPanelRows = 0x8023DEE0u;     // 8 rows of 12 bytes: two slot masks, a phase offset
constexpr u32 kSections = 0x8023DF40u;      // 14 sections of 12 bytes: models A and B, records, step count
constexpr u32 kStripMatrix = 0x8023DFE8u;   // nine Q14 halfwords
constexpr u32 kSecondMatrix = 0x80231898u;  // the turned copy's pieces' matrix
constexpr u32 kSceneryPieces = 0x80231710u;
constexpr u32 kTurnedScale = 0x802C1198u, kTurnedReach = 0x802C119Cu;
constexpr u32 kTurnedFactor = 0x802C11A0u, kTurnedDivisor = 0x802C11A4u;

constexpr u32 kSectionCount = 14;
// Section 0 (only reached by stepping back from section 1) and section 1
// have 90 steps (three segments of 30), the others 30; every section's
// records are the first of one shared run of 91, a straight path ahead,
// drifting right and turning a little at each step.
constexpr u32 kLongSteps = 90, kShortSteps = 30;
constexpr u32 kRecordBytes = 20;

// A turn of 30 degrees about the vertical axis, in Q14.
void turn_matrix(guest_image& img, u32 at) {
  const s16 c = 14189, s = 8192;  // cos 30, sin 30
  const s16 m[9] = {c, 0, s, 0, 0x4000, 0, s16(-s), 0, c};
  for (u32 i = 0; i < 9; ++i) img.w16(at + 2 * i, u16(m[i]));
}

}  // namespace

void put_strip_tables(guest_image& img) {
  const u32 records = img.alloc(kRecordBytes * (kLongSteps + 1));
  for (u32 t = 0; t <= kLongSteps; ++t) {
    const u32 at = records + kRecordBytes * t;
    img.w32(at + 0, 1000 + 64 * t);             // X
    img.w32(at + 8, u32(-256 - 512 * s32(t)));  // Z
    img.w16(at + 14, u16(8 + 16 * t));          // angle
  }
  for (u32 s = 0; s < kSectionCount; ++s) {
    const u32 at = kSections + 12 * s;
    img.w16(at + 0, u16(0x0A00 + 16 * s));  // model A of segment 0
    img.w16(at + 2, u16(0x0A08 + 16 * s));  // model B
    img.w32(at + 4, records);
    img.w16(at + 8, u16(s <= 1 ? kLongSteps : kShortSteps));
  }
  turn_matrix(img, kStripMatrix);
  // The panel rows: alternate slots, shifted by one from row to row, each
  // row a phase of its own.
  for (u32 r = 0; r < 8; ++r) {
    const u32 at = kPanelRows + 12 * r;
    img.w32(at + 0, r % 2 ? 0x2AAAu : 0x1555u);
    img.w32(at + 4, r % 2 ? 0x1555u : 0x2AAAu);
    img.w32(at + 8, 8 * r);
  }
  // The turned copy: pieces 22-24 (their first words not negative), the
  // end at piece 25; its scale, reach and turn conversion as the
  // scenery's own.
  for (u32 i = 22; i < 25; ++i) {
    img.w32(kSceneryPieces + 8 * i, 0);
    img.w32(kSceneryPieces + 8 * i + 4, u32(-16 * s32(i)));
  }
  img.w32(kSceneryPieces + 8 * 25, 0xFFFFFFFFu);
  turn_matrix(img, kSecondMatrix);
  img.wf(kTurnedScale, 1.0f);
  img.wf(kTurnedReach, 8192.0f * 8192.0f);
  img.wf(kTurnedFactor, 32768.0f);
  img.wf(kTurnedDivisor, 180.0f);
}

}  // namespace demo
