// The game's end: the continue prompt's routine tables (flow states,
// display steps and the gauge's second steps) and its picture data (the
// YES and NO slide, the highlight colours, the gauge's colour groups), and
// the link hand-over's states that the screens after a play run; the name
// entry's tables and the rankings' defaults; the results screens' tile
// table.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kFlowStates = 0x8022A78Cu;    // 6 routines by flow state
constexpr u32 kDisplaySteps = 0x8022A760u;  // 8 routines by display step
constexpr u32 kSecondSteps = 0x8022A780u;   // 3 routines by second display step
constexpr u32 kFlowStateRoutines[6] = {0x80017024u, 0x800166D4u, 0x8001685Cu, 0x80016938u, 0x80017090u, 0x800170BCu};
// Step 0 of each table is one of the two empty routines.
constexpr u32 kDisplayStepRoutines[8] = {0x80016E8Cu, 0x80016E94u, 0x80015C30u, 0x80015D24u,
                                         0x80016EACu, 0x80015F88u, 0x80016F64u, 0x80016084u};
constexpr u32 kSecondStepRoutines[3] = {0x8001701Cu, 0x80016180u, 0x800162D0u};

// The link hand-over after a play: its wait state, then its answer state.
constexpr u32 kHandoverStates = 0x8022A750u;
constexpr u32 kHandoverWait = 0x80014E50u, kHandoverAnswer = 0x80014F3Cu;

// Name entry and rankings: the cell models, the character map, the
// controller's steps by state, and the two ranking tables' defaults.
constexpr u32 kCellModels = 0x8022A930u;  // 32 halfwords: the model of each grid cell
constexpr u32 kCharMap = 0x8022A970u;     // 32 bytes: the character of each name code
constexpr u32 kNameSteps = 0x8011AF20u;   // 5 code addresses by name-entry state
constexpr u32 kNameStepTargets[5] = {0x800235B8u, 0x800237CCu, 0x800235D4u, 0x800235E8u, 0x8002362Cu};
constexpr u32 kRankingDefaults[2] = {0x801510E0u, 0x80151270u};  // 20 rows of 20 bytes each
constexpr u32 kRows = 20, kRowSize = 20;
constexpr u32 kNameFloats = 0x802BF8A0u;  // the board's and cells' single-precision constants

constexpr u32 kSlide = 0x8011AC78u;           // 18 s32: the YES picture's left column by animation step
constexpr u32 kHighlights = 0x8011AC60u;      // 3 pairs: YES colour, NO colour (0x00RRGGBB)
constexpr u32 kGaugeGroups = 0x8011ACC0u;     // 6 words: first palette entry of each group of ten
constexpr u32 kDepthConstants = 0x802BF880u;  // 4 floats: the prompt model's depth from the projection

// The results screens' text-layer mode (mode 3): its tile table, 32-bit
// entries that the block routines draw as glyph entry + 91, for the
// entries 0-840 that the statistics screen draws.
constexpr u32 kModeThreeTiles = 0x801FDE68u, kModeThreeTileEntries = 841;
constexpr u32 kModeThreeGlyphCount = 468;  // glyphs 91-558 the mode loads
}  // namespace

void put_game_end_tables(guest_image& img) {
  for (u32 i = 0; i < 6; ++i) img.w32(kFlowStates + 4 * i, kFlowStateRoutines[i]);
  for (u32 i = 0; i < 8; ++i) img.w32(kDisplaySteps + 4 * i, kDisplayStepRoutines[i]);
  for (u32 i = 0; i < 3; ++i) img.w32(kSecondSteps + 4 * i, kSecondStepRoutines[i]);
  img.w32(kHandoverStates + 0, kHandoverWait);
  img.w32(kHandoverStates + 4, kHandoverAnswer);
  // The name entry: codes 0-25 are the letters, 26-29 four signs, 30 the
  // blank and 31 the delete key; the cells show models of the point ROM.
  const char chars[33] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.-!? ";
  for (u32 c = 0; c < 32; ++c) img.w8(kCharMap + c, u8(chars[c]));
  for (u32 i = 0; i < 32; ++i) img.w16(kCellModels + 2 * i, u16(i & 15));
  for (u32 i = 0; i < 5; ++i) img.w32(kNameSteps + 4 * i, kNameStepTargets[i]);
  // The board and its cells (the set's own values): Q14 matrices scaled to
  // 1.0, a unit wobble axis, the ease value (0-0x4000) scaled to 0-1; the
  // board slides up from 300,000 below and turns a quarter turn into its
  // rest 773,000 ahead of the view (the pose the other states hold), and
  // its offset is taken in thousandths.
  const float q14 = 1.0f / 16384.0f;
  const float name_floats[] = {
      q14,       1.0f,       16384.0f, q14,  // cells' matrix scale, axis scale, Q14 unit; the ease scale
      0.0f,      0.0f,                       // x offset: span, start
      300000.0f, -300000.0f,                 // y offset
      0.0f,      -773000.0f,                 // z offset
      0.0f,      0.0f,                       // angle +110
      -16384.0f, 16384.0f,                   // angle +112
      0.0f,      0.0f,                       // angle +114
      1000.0f,   1.0f,       1.0f,           // offset units: divide, multiply, divide
      q14,                                   // the board's matrix scale
  };
  for (u32 i = 0; i < sizeof name_floats / sizeof name_floats[0]; ++i) img.wf(kNameFloats + 4 * i, name_floats[i]);
  // The rankings' defaults (a set's own): ten named rows with falling keys
  // and times, then ten empty rows (blank names, key 0, the longest time)
  // that any finished game ranks above.
  for (u32 t = 0; t < 2; ++t) {
    for (u32 k = 0; k < kRows; ++k) {
      const u32 row = kRankingDefaults[t] + kRowSize * k;
      const bool named = k < 10;
      for (u32 n = 0; n < 2; ++n) {
        for (u32 i = 0; i < 3; ++i) img.w8(row + 4 * n + i, u8(named ? 'A' + (k + i + n) % 26 : ' '));
        img.w8(row + 4 * n + 3, 0);
      }
      img.w32(row + 8, named ? 100000u - 10000u * k : 0u);          // key: higher first
      img.w32(row + 12, named ? 180000u + 6000u * k : 599999u);     // hundredths of a second
      img.w8(row + 16, named ? u8(0x20 | (t ? 0x10 | 2 : 1)) : 0);  // names given, their count
    }
  }
  // The pictures' content comes with a ROM set; these are plausible. The
  // YES picture slides in from the left one column a step to its resting
  // column 2 (the NO picture mirrors it from the right).
  for (u32 s = 0; s < 18; ++s) img.w32(kSlide + 4 * s, u32(s32(s) - 15));
  const u32 highlights[6] = {0x0000FF40u, 0x00FF4000u, 0x0040FF80u, 0x00FF8040u, 0x00FFFFFFu, 0x00FFFFFFu};
  for (u32 i = 0; i < 6; ++i) img.w32(kHighlights + 4 * i, highlights[i]);
  // Six groups of ten segments, each starting one palette entry on, so that
  // every segment's entry lies in the 16-colour table.
  for (u32 g = 0; g < 6; ++g) img.w32(kGaugeGroups + 4 * g, g);
  // The prompt model's depth: the projection setting (1440, sixteenths of
  // a degree of the view's width) times pi / 180 / 32 is the half angle in
  // radians; the model stands where 240 half-picture units fill that angle.
  const float depth[4] = {3.14159265f, 180.0f, 32.0f, 240.0f};
  for (u32 i = 0; i < 4; ++i) img.wf(kDepthConstants + 4 * i, depth[i]);
  // The results screens' pictures come with a ROM set; here every entry
  // names a glyph of its own among those the mode loads, in entry order
  // (wrapping around them), so that each block of entries lands in the text
  // layer as its own run of glyphs.
  for (u32 e = 0; e < kModeThreeTileEntries; ++e) img.w32(kModeThreeTiles + 4 * e, e % kModeThreeGlyphCount);
}

}  // namespace demo
