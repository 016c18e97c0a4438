// The test menu: the page-handler table (page numbers 0, 10, 12 and 29 are
// fixed by the code; the others are this set's) and the top page's seven
// lines (column, row, text, page opened).
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kPageTable = 0x8022A690u;
constexpr u32 kTopLines = 0x8022A46Cu;  // 7 lines of 12 bytes
constexpr struct {
  u32 page, routine;
} kPages[] = {
    {0, 0x8000C52Cu},   // the top page
    {1, 0x8000C7E8u},   // settings: prices and their texts
    {2, 0x8000CE9Cu},   // settings: lives, link and demo sound
    {3, 0x8000D780u},   // the status menu under the status block
    {4, 0x8000E368u},   // the sound test's menu
    {5, 0x8000E028u},   // the pattern menu
    {6, 0x8000F124u},   // the bookkeeping browser
    {10, 0x8000D780u},  // the direct entry's second page: the status menu
    {12, 0x8000F51Cu},  // the direct entry's page: the free-aim view
    {29, 0x8000F370u},  // clear the bookkeeping? (pushed by the browser)
};
}  // namespace

void put_test_page_tables(guest_image& img) {
  for (const auto& p : kPages) img.w32(kPageTable + 4 * p.page, p.routine);
  static const char* const texts[7] = {"GAME SETTINGS", "PLAY SETTINGS", "STATUS", "SOUND TEST",
                                       "PATTERN TEST",  "BOOKKEEPING",   "EXIT"};
  static const u16 opens[7] = {1, 2, 3, 4, 5, 6, 0};
  for (u32 i = 0; i < 7; ++i) {
    const u32 line = kTopLines + 12 * i;
    img.w16(line + 0, 8);
    img.w16(line + 2, u16(5 + 2 * i));
    img.w32(line + 4, img.alloc_str(texts[i]));
    img.w16(line + 8, opens[i]);
  }
}

}  // namespace demo
