// The top page of the test menu: seven lines that open the other pages, a
// status row that blinks markers while the cabinet link is faulty or the two
// cabinets disagree, and notices for a link setting that differs from the
// other cabinet's and for backup RAM that was re-initialised.
#include "guest/cabinet_link/cabinet_link.h"
#include "guest/test_pages/test_pages.h"
#include "guest/program_addresses.h"

using namespace test_pages;

namespace {

constexpr u32 kLines = 0x8022A46Cu;
constexpr s32 kLineCount = 7;
using prog::kGameStateAux;  // set when backup RAM was re-initialised
using prog::kSoundTestCode;
using prog::kSoundTestKeyed;

}  // namespace

// The split between the steps is an estimate: the markers' steps 37 words
// (each marker's print 6), a notice's two tests 6 and 4 words, the confirm's
// steps 22 with the page number's load 3; each call its argument moves and
// its jal pair. The call sites are placed by these words.
GUEST_ROUTINE(8000C52C, 8000C7E4) {
  gx::frame fr(48, 40, gx::charged);
  const u32 sp = fr.sp();
  g::wr32(sp + 36, g::r(g::S1));
  g::wr32(sp + 32, g::r(g::S0));
  g::charge(3);
  if (!print(0x8000C550u, 18, 2, 0x802C25F8u, ATTR_NORMAL)) return;
  if (!draw_lines(0x8000C598u, kLines, kLineCount, g::rds16(kCursor))) return;
  if (!print(0x8000C5C0u, 9, 20, 0x802C2600u, ATTR_SELECTED)) return;

  // Link markers, 48 passes of every 64.
  g::charge(4);
  if (g::rd32(kFrameCounter) & 0x30) {
    u32 marks = 0;
    g::charge(3);
    if (g::rd16(prog::kLinkState) != 0) {
      if (!print(0x8000C5F4u, 26, 20, 0x802C2618u, ATTR_SELECTED)) return;
      marks = 1;
    } else {
      gx::skips(6);  // the marker's print
    }
    g::charge(4);
    if (g::rd8(cabinet_link::kSideSetting) == g::rd32(cabinet_link::kPeerSide)) {
      if (!print(0x8000C61Cu, 28, 20, 0x802C261Cu, ATTR_SELECTED)) return;
      ++marks;
    } else {
      gx::skips(6);  // the marker's print
    }
    g::charge(4);
    if (g::rd32(cabinet_link::kOwnStamp) != g::rd32(cabinet_link::kPeerStamp)) {
      if (!print(0x8000C644u, 30, 20, 0x802C2620u, ATTR_SELECTED)) return;
      ++marks;
    } else {
      gx::skips(6);  // the marker's print
    }
    g::charge(2);
    if (marks != 0) {
      if (!print(0x8000C664u, 9, 20, 0x802C2624u, ATTR_SELECTED)) return;
    } else {
      gx::skips(6);  // the label's print
    }
  } else {
    gx::skips(37);  // the markers' steps
  }

  const bool unequal = g::rd8(cabinet_link::kLinkSetting) != g::rd32(cabinet_link::kPeerSetting);
  const bool differs = unequal && ((g::rd32(kFrameCounter) + 10) & 0x30) != 0;
  g::charge(6);
  if (unequal)
    g::charge(4);
  else
    gx::skips(4);  // the phase's test
  if (!print(0x8000C6A4u, 4, 22, differs ? 0x8011A9C4u : 0x8011A9E8u, ATTR_SELECTED)) return;
  const bool reset = g::rd32(kGameStateAux) != 0;
  const bool renewed = reset && ((g::rd32(kFrameCounter) + 20) & 0x30) != 0;
  g::charge(6);
  if (reset)
    g::charge(4);
  else
    gx::skips(4);  // the phase's test
  if (!print(0x8000C6E4u, 7, 24, renewed ? 0x8011AA0Cu : 0x8011AA2Cu, ATTR_SELECTED)) return;
  if (!footer(0x8000C704u)) return;

  cursor_step(kLineCount);
  if (confirmed()) {
    g::wr32(kSoundTestCode, 0);
    g::wr32(kSoundTestKeyed, 0xFFFFFFFFu);
    g::charge(3);
    if (!clear_page(0x8000C784u)) return;
    g::charge(3);
    push(u32(s32(g::rds16(line(kLines, u32(s32(g::rds16(kCursor)))) + LINE_PAGE))));
  } else {
    gx::skips(22);  // the confirm's steps
  }
  g::r(g::S1, g::rd32(sp + 36));
  g::r(g::S0, g::rd32(sp + 32));
  g::charge(3);
  fr.pop();
  g::ret();
}
