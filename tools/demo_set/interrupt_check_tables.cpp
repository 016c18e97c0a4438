// The power-on interrupt check's tables: which five sources it checks, their
// names and places, the line of each source in Cause, and the case tables
// of its clear, verify, raise and wait switches; with its strings.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kSources = 0x802BF800u;
constexpr u32 kNames = 0x802BF7A4u;
constexpr u32 kPlaces = 0x802BF7C8u;
constexpr u32 kSourceLines = 0x802BF760u;
constexpr u32 kLineMasks = 0x802BF784u;
constexpr u32 kClearCases = 0x801E2418u;
constexpr u32 kVerifyCases = 0x801E2460u;
constexpr u32 kRaiseCases = 0x801E2488u;
constexpr u32 kWaitCases = 0x801E24B0u;

// The set's source numbering (it comes with a ROM set): software 0 and 1,
// vertical blank, raster, sound sub-CPU, geometry chip, link, timer, and
// one spare number whose cases only return.
enum : u32 { SOFT0, SOFT1, VBLANK, RASTER, SOUND, K3P7, LINK, TIMER, SPARE, SOURCES };
struct source_cases {
  u32 line;  // Cause line 0..7 (the board's wiring of each device)
  u32 clear, verify, raise, wait;
};
constexpr u32 kClearReturn = 0x80119424u, kVerifyTest = 0x80119584u, kRaiseReturn = 0x8011974Cu;
constexpr u32 kWaitReturn = 0x80119804u, kWaitStatusB = 0x801197DCu;
constexpr source_cases kCases[SOURCES] = {
    {0, 0x8011936Cu, 0x801194D0u, 0x80119674u, kWaitReturn},
    {1, 0x80119384u, 0x801194E8u, 0x8011968Cu, kWaitReturn},
    {2, 0x8011939Cu, 0x80119500u, kRaiseReturn, kWaitReturn},
    // Raster and sound CPU share line 3. The board sets status bit 0x0400
    // while the raster interrupt is pending, so the status wait on that bit
    // accepts the line only while the sound CPU, not the raster, holds it:
    // it belongs to the sound CPU; the raster takes the plain wait.
    {3, 0x801193ACu, 0x80119510u, 0x801196A4u, kWaitReturn},
    {3, 0x801193ACu, 0x80119510u, 0x801196C4u, kWaitStatusB},
    {4, 0x801193E0u, 0x80119540u, 0x801196DCu, kWaitReturn},
    {5, 0x801193FCu, 0x80119558u, 0x801196FCu, kWaitReturn},
    {7, 0x80119418u, 0x80119574u, 0x80119734u, kWaitReturn},
    {6, kClearReturn, kVerifyTest, kRaiseReturn, kWaitReturn},
};
}  // namespace

void put_interrupt_check_tables(guest_image& img, bool chip_checks) {
  for (u32 n = 0; n < SOURCES; ++n) {
    img.w32(kSourceLines + 4 * n, kCases[n].line);
    img.w32(kClearCases + 4 * n, kCases[n].clear);
    img.w32(kVerifyCases + 4 * n, kCases[n].verify);
    img.w32(kRaiseCases + 4 * n, kCases[n].raise);
    img.w32(kWaitCases + 4 * n, kCases[n].wait);
  }
  for (u32 k = 0; k < 8; ++k) img.w32(kLineMasks + 4 * k, 0x100u << k);
  struct checked_source {
    u32 source;
    const char* name;
  };
  // Not the timer: the system layer's timer handler, enabled all along,
  // takes and clears it before the check's wait sees the line, so the
  // check fails and waits for player 1. The second form checks it all the
  // same, with the geometry chip and the link in place of the two software
  // interrupts.
  const checked_source plain[5] = {
      {SOFT0, "SOFTWARE 0"}, {SOFT1, "SOFTWARE 1"}, {VBLANK, "V-BLANK"}, {RASTER, "RASTER"}, {SOUND, "SOUND CPU"}};
  const checked_source chips[5] = {
      {K3P7, "GEOMETRY"}, {LINK, "LINK"}, {TIMER, "TIMER"}, {RASTER, "RASTER"}, {SOUND, "SOUND CPU"}};
  const checked_source* checked = chip_checks ? chips : plain;
  for (u32 i = 0; i < 5; ++i) {
    img.w32(kSources + 4 * i, checked[i].source);
    img.w32(kNames + 4 * i, img.alloc_str(checked[i].name));
    img.w32(kPlaces + 8 * i, 6);
    img.w32(kPlaces + 8 * i + 4, 8 + 2 * i);
  }
  img.str(0x801E23E8u, "INTERRUPT TEST");  // title, 16 bytes
  img.str(0x801E23F8u, "STUCK");           // line did not drop
  img.str(0x801E2400u, "PUSH TRIGGER");    // prompt after a failure
  img.str(0x801E243Cu, "LINE CLEARED");    // over the progress line
  img.str(0x801E24D4u, "NG");              // fail mark
  img.str(0x801E24D8u, "OK");              // pass mark
}

}  // namespace demo
