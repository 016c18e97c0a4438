// The view tools' status page (four labelled values and two viewpoint
// records on the text layer) and two small switches of the top-level mode.
#include "guest/view_tools/view_tools.h"

using namespace view_tools;

namespace {

constexpr u32 kShownFlag = 0x802D0088u;    // not 0: one string, 0: the other
constexpr u32 kNamedRecord = 0x802D0090u;  // a record whose word +4 names a string
constexpr u32 kShownNumber = 0x802D0100u;  // s16
constexpr u32 kShownBits = 0x802D00F4u;    // bit 0 chooses a string
constexpr u32 kFirstView = 0x802D0098u;    // two viewpoint records
constexpr u32 kSecondView = 0x802D0070u;
constexpr u32 kRowLabels[4] = {0x8011B0F4u, 0x8011B10Cu, 0x8011B114u, 0x8011B11Cu};
constexpr u32 kFlagOn = 0x8011B104u, kFlagOff = 0x8011B0FCu;
constexpr u32 kBitOn = 0x8011B124u, kBitOff = 0x8011B12Cu;
constexpr u32 kFirstViewLabel = 0x8011B0FCu, kSecondViewLabel = 0x8011B134u;

}  // namespace

// The status page.
GUEST_ROUTINE(8002A4FC, 8002A648) {
  gx::frame fr(32, 28);
  g::wr32(fr.sp() + 24, g::r(g::S0));
  g::charge(3);  // the frame's sp move, the ra and s0 stores
  if (!print(0x8002A518u, 1, 1, kRowLabels[0], kAttrBlock)) return;
  g::charge(4);
  if (!print(0x8002A540u, 6, 1, g::rd32(kShownFlag) != 0 ? kFlagOn : kFlagOff, kAttrValue)) return;
  if (!print(0x8002A558u, 1, 2, kRowLabels[1], kAttrBlock)) return;
  const u32 name = g::rd32(g::rd32(kNamedRecord) + 4);
  g::charge(3);
  if (!print(0x8002A57Cu, 7, 2, name, kAttrValue)) return;
  if (!print(0x8002A594u, 1, 3, kRowLabels[2], kAttrBlock)) return;
  g::charge(2);
  if (!print_dec(0x8002A5B8u, 7, 3, half(g::rd16(kShownNumber)), 3, kAttrValue)) return;
  if (!print(0x8002A5D0u, 1, 4, kRowLabels[3], kAttrBlock)) return;
  g::charge(4);
  if (!print(0x8002A5F8u, 8, 4, (g::rd32(kShownBits) & 1u) ? kBitOn : kBitOff, kAttrValue)) return;
  if (!gx::call4(kViewReadout, 0x8002A610u, 1, 6, kFirstViewLabel, kFirstView)) return;
  if (!gx::call4(kViewReadout, 0x8002A628u, 1, 14, kSecondViewLabel, kSecondView)) return;
  g::charge(5);
  fr.pop();
  g::ret();
}

// Top-level mode 30.
GUEST_ROUTINE(8002A64C, 8002A65C) {
  g::pc(0x8002A64Cu);
  g::wr32(controls::kTopMode, 30);
  g::charge(3);
  g::ret();
}

// Top-level mode 3 when player 1 newly presses button 0x100.
GUEST_ROUTINE(8002A660, 8002A680) {
  g::pc(0x8002A660u);
  g::charge(5);
  if (g::rd16(controls::kP1New) & 0x100) {
    g::wr32(controls::kTopMode, 3);
    g::charge(2);
  }
  g::ret();
}
