// The stage's scenery: the tile grid a route node names (drawn around the
// viewer from the cell offset list of the heading's sector), the sixteen
// sectors' offset lists, and the tables the fixed scenes read (the tile grid
// pair, the fixed grid scene's and the marker scene's grids, the scenery's
// pieces and placed models, the swaying models, the markers and the markers' animation). The
// grid and its models are the set's own: 16 x 16 cells of 512 units, each
// drawn as one of the point ROM's models. Where the fixed scenes' models
// stand and how fast they sway come with a ROM set; the set's values are
// its own.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kSectorTable = 0x80231690u;  // 16 x {list address, flags}
// The tile grid pair that one fixed scene draws: the scenery's grid, then a
// second grid over the same cells that this set leaves without models.
constexpr u32 kGridPair = 0x8014223Cu;  // two grids of 28 bytes
constexpr u32 kGridSize = 28;
// The grids that the fixed grid scene and the marker scene draw: the
// scenery's cells (the marker scene takes its cells' models from a run of
// its own), and the marker scene's swaying models and markers.
constexpr u32 kFixedSceneGrid = 0x8013C48Cu, kMarkerSceneGrid = 0x80142220u;
constexpr u32 kSwayScene = 0x80232BA4u, kSwaySceneCount = 5;
constexpr u32 kMarkersScene = 0x80232BF4u, kMarkersSceneCount = 11;
// The scenery that one scene draws beside its tile grid: scenery pieces
// {x, z} in units of 128 (a negative x ends the table), each drawn as its
// near or far model by its squared distance, and placed models {model, -,
// x, y, z, turn} (model -1 ends the table), drawn within a squared reach;
// the limits, the placed models' scale and the turn's conversion (degrees
// to 16-bit angle units).
constexpr u32 kSceneryPieces = 0x80231710u, kPlacedModels = 0x80136480u;
constexpr u32 kNearLimit = 0x802C1180u, kFarLimit = 0x802C1184u, kPlacedScale = 0x802C1188u;
constexpr u32 kPlacedReach = 0x802C118Cu, kTurnFactor = 0x802C1190u, kTurnDivisor = 0x802C1194u;
// Swaying-model records {x, y, z, sway rate} and marker records {x, y, z,
// kind}, 16 bytes each.
constexpr u32 kOneMarker = 0x80232B94u;
constexpr u32 kSwayA = 0x80232CA4u, kSwayACount = 3;
constexpr u32 kMarkersA = 0x80232CD4u, kMarkersACount = 4;
constexpr u32 kSwayB = 0x80232D14u, kSwayBCount = 4;
constexpr u32 kMarkersB = 0x80232D54u, kMarkersBCount = 18;
// An animated marker's model offsets from 0x820, one per phase.
constexpr u32 kMarkerPhases = 0x80232E74u, kPhaseCount = 16;
constexpr s32 kAnimatedMarker = 2;

void grid(guest_image& img, u32 at, u16 layer_a) {
  img.w32(at + 0, u32(-4096));  // origin x
  img.w32(at + 4, u32(-4096));  // origin z
  img.w32(at + 8, 512);         // cell width
  img.w32(at + 12, 512);        // cell depth
  img.w16(at + 16, 16);         // columns
  img.w16(at + 18, 16);         // rows
  img.w16(at + 24, layer_a);    // layer A: models layer_a + cell index, 0xFFFF none
  img.w16(at + 26, 0xFFFF);     // no layer B
}

void record(guest_image& img, u32 at, s32 x, s32 y, s32 z, s32 last) {
  img.w32(at + 0, u32(x));
  img.w32(at + 4, u32(y));
  img.w32(at + 8, u32(z));
  img.w32(at + 12, u32(last));
}

// The swaying models stand on a circle around the grid's centre; each sways
// at its own rate (angle units a frame-clock count).
void sway_set(guest_image& img, u32 at, u32 n, s32 radius) {
  for (u32 i = 0; i < n; ++i) {
    const s32 x = i % 2 ? radius : -radius, z = i / 2 % 2 ? radius : -radius;
    record(img, at + 16 * i, x, 0, z, s32(0x100 + 0x80 * i));
  }
}

// Markers in a row along z, 1,024 units apart and 2,048 above the ground;
// every third one animated, the others of kinds 0 and 1.
void marker_run(guest_image& img, u32 at, u32 n, s32 x) {
  for (u32 i = 0; i < n; ++i)
    record(img, at + 16 * i, x, -2048, s32(1024 * i) - 8192, i % 3 == 2 ? kAnimatedMarker : s32(i % 3));
}
}  // namespace

u32 put_scenery_tables(guest_image& img) {
  // Offsets (column byte, row byte) around the probe cell, the probe cell
  // first; a zero entry after the first ends the list.
  static const u16 offsets[] = {0x0000, 0x0100, 0x0001, 0x0101, 0xFF00, 0x00FF, 0xFFFF,
                                0x01FF, 0xFF01, 0x0200, 0x0002, 0x0202, 0x0000};
  const u32 n = sizeof offsets / sizeof offsets[0];
  const u32 list = img.alloc(2 * n);
  for (u32 i = 0; i < n; ++i) img.w16(list + 2 * i, offsets[i]);
  // Sector k: the same list, mirrored by the flags as the heading turns
  // (bit 1 negates the column offsets, bit 0 the row offsets).
  for (u32 k = 0; k < 16; ++k) {
    img.w32(kSectorTable + 8 * k, list);
    img.w16(kSectorTable + 8 * k + 4, u16((k >> 2) & 3));
  }
  grid(img, kGridPair, 16);  // layer A: models 16 + cell index
  grid(img, kGridPair + kGridSize, 0xFFFF);
  grid(img, kFixedSceneGrid, 0xFFFF);
  grid(img, kMarkerSceneGrid, 0xFFFF);
  sway_set(img, kSwayScene, kSwaySceneCount, 2560);
  marker_run(img, kMarkersScene, kMarkersSceneCount, 0);
  // Three pieces at 2,048, 4,096 and 8,192 units ahead, then the end.
  const s32 pieces[3][2] = {{0, -16}, {16, -32}, {-16, -64}};
  for (u32 i = 0; i < 3; ++i) {
    img.w32(kSceneryPieces + 8 * i, u32(pieces[i][0]));
    img.w32(kSceneryPieces + 8 * i + 4, u32(pieces[i][1]));
  }
  img.w32(kSceneryPieces + 24, 0xFFFFFFFFu);
  // Two placed models (boxes 3 and 5) beside the approach, turned by 45
  // and 90 degrees; then the world model a shot can meet (its face in
  // world_model_hit.cpp), 2,048 units ahead of the later nodes' firing
  // spots and not turned, so that its face stands square across the view's
  // axis there; then the end.
  const float placed[3][5] = {{3, 1024.0f, 0.0f, -2048.0f, 45.0f},
                              {5, -1024.0f, 0.0f, -3072.0f, 90.0f},
                              {float(kWorldModel), 1024.0f, 0.0f, 2048.0f, 0.0f}};
  for (u32 i = 0; i < 3; ++i) {
    const u32 e = kPlacedModels + 20 * i;
    img.w16(e, u16(placed[i][0]));
    for (u32 k = 1; k < 5; ++k) img.wf(e + 4 * k, placed[i][k]);
  }
  img.w16(kPlacedModels + 60, 0xFFFF);
  img.wf(kNearLimit, 4096.0f * 4096.0f);
  img.wf(kFarLimit, 16384.0f * 16384.0f);
  img.wf(kPlacedScale, 1.0f);
  img.wf(kPlacedReach, 8192.0f * 8192.0f);
  img.wf(kTurnFactor, 32768.0f);
  img.wf(kTurnDivisor, 180.0f);

  record(img, kOneMarker, 0, -2048, 4096, 0);
  sway_set(img, kSwayA, kSwayACount, 3072);
  marker_run(img, kMarkersA, kMarkersACount, 2048);
  sway_set(img, kSwayB, kSwayBCount, 2048);
  marker_run(img, kMarkersB, kMarkersBCount, -2048);
  for (u32 p = 0; p < kPhaseCount; ++p) img.w32(kMarkerPhases + 4 * p, p % 4);
  return kGridPair;
}

}  // namespace demo
