// The settings screen's entry and its two value tables: defaults from the
// definition entries, and the settings image kept as backup-RAM block 0
// behind an 8-byte tag (table B's value word 1 and both words of table A).
#include "guest/settings_screen/settings_screen.h"

using namespace settings_screen;

namespace {

// The split between the steps of the block routines is an estimate, from
// their loops' starts and call sites (the ranges are all the layout gives).
// The defaults: 4 before the walk of the two descriptors; a descriptor's
// pass of 22 (5 up to its entries, an entry's pass of 14, the step to the
// next descriptor, its bound and the branch back with its slot) and the
// return.
constexpr int kEntryPass = 14, kTablePass = 5 + kEntryPass + 3;

// The defaults of the table that the descriptor `desc` names, last entry
// first; nothing for a count of 0 or less.
void table_defaults(u32 desc, bool again) {
  g::pc(0x80028064u);
  const s32 n = g::rds16(desc + DESC_COUNT);
  g::charge(5);
  if (n <= 0) gx::skips(kEntryPass);  // the entries' walk
  for (s32 i = n - 1; i >= 0; --i) {
    g::pc(0x80028078u);
    const u32 def = g::rd32(desc + DESC_DEFS) + kDefSize * u32(i);
    const u32 value = g::rd32(desc + DESC_VALUES) + kValueSize * u32(i);
    g::wr32(value, g::rd32(def + kDefWord0));
    g::wr32(value + 4, g::rd32(def + kDefWord1));
    gx::pass_end(i > 0, kEntryPass, kEntryPass);
  }
  gx::pass_end(again, 3, kTablePass);
}

}  // namespace

// Entry: projection and view set, the text page cleared, the settings
// loaded, the screen state zeroed, then mode 26 from the next frame.
GUEST_ROUTINE(80027FDC, 80028050) {
  gx::frame fr(32, 24);
  // Words of the frame and of the moves around its calls that no charge
  // held (the count is the range's; their place here an estimate, and so
  // are the call sites placed by the words).
  g::charge(4);
  g::wr32(fr.sp() + 20, 0);
  g::charge(1);
  if (!gx::call5(kProjection, 0x80028004u, 1440, 320, 240, 0, 0)) return;
  if (!gx::call_args(kProjection2, 0x80028018u, 3, 0, 0, 0)) return;
  if (!g::call(kClearPage, 0x80028020u)) return;
  if (!g::call(kLoad, 0x80028028u)) return;
  g::wr32(kToolState0, 0);
  g::wr32(kToolState1, 0);
  g::wr32(kToolState2, 0);
  g::wr32(kTopMode, kSettingsMode);
  g::charge(7);
  fr.pop();
  g::ret();
}

// Load: defaults first; then, from an intact block with the right tag,
// table B's value word 1 and both words of table A. Its words (an estimate,
// as above): the frame and the defaults' call (4), the read's four moves and
// its pair, the answer's test with its slot (2), the tag walk's 3 before it
// and its pass of 8 (the test that leaves at the first differing byte comes
// after 6 of them), table B's walk of 4 and a pass of 8, table A's of 4 and a
// pass of 11, the return of 5.
GUEST_ROUTINE(80027F00, 80027FD8) {
  constexpr int kTagPass = 8, kBPass = 8, kAPass = 11;
  constexpr int kTables = 4 + kBPass + 4 + kAPass;
  gx::frame fr(24, 16);
  g::charge(2);
  if (!g::call(kDefaults, 0x80027F08u)) return;
  if (!gx::call4(kBlockRead, 0x80027F20u, kBlock, kImage, kImageBytes, 0)) return;
  auto leave = [&] {
    g::charge(3);
    fr.pop();
    g::ret();
  };
  g::pc(0x80027F28u);
  g::charge(2);
  if (g::r(g::V0) != 0) {
    gx::skips(3 + kTagPass + kTables);  // the tag's test and the tables
    return leave();
  }
  g::charge(3);
  for (s32 i = kTagBytes - 1; i >= 0; --i) {
    g::pc(0x80027F3Cu);
    g::charge(6);
    if (g::rd8(kImage + u32(i)) != g::rd8(kTag + u32(i))) {
      gx::skips(kTagPass - 6 + kTables);  // the rest of the pass and the tables
      return leave();
    }
    gx::pass_end(i > 0, 2, kTagPass);
  }
  g::charge(4);
  for (s32 i = kEntriesB - 1; i >= 0; --i) {
    g::pc(0x80027F70u);
    g::wr32(g::rd32(kTableB) + kValueSize * u32(i) + 4, g::rd32(kImage + kImageB + 4 * u32(i)));
    gx::pass_end(i > 0, kBPass, kBPass);
  }
  g::charge(4);
  for (s32 i = kEntriesA - 1; i >= 0; --i) {
    g::pc(0x80027FA0u);
    const u32 value = g::rd32(kTableA) + kValueSize * u32(i);
    g::wr32(value, g::rd32(kImage + kImageA + 8 * u32(i)));
    g::wr32(value + 4, g::rd32(kImage + kImageA + 8 * u32(i) + 4));
    gx::pass_end(i > 0, kAPass, kAPass);
  }
  leave();
}

// Defaults of table A, then of table B.
GUEST_ROUTINE(80028054, 800280C0) {
  g::charge(4);
  table_defaults(kDescriptorA, true);
  table_defaults(kDescriptorB, false);
  g::ret();
}

// Save: the tag and both tables into the image, then the image as block 0.
// Its words (an estimate, as above): 4 before the tag's walk, the tag's walk
// of 3 and a pass of 5, table B's of 4 and a pass of 8, table A's of 5 and a
// pass of 11, the write's two moves and its pair, the return of 5.
GUEST_ROUTINE(800280C4, 80028184) {
  gx::frame fr(24, 16);
  g::charge(4 + 3);
  for (s32 i = kTagBytes - 1; i >= 0; --i) {
    g::wr8(kImage + u32(i), g::rd8(kTag + u32(i)));
    gx::pass_end(i > 0, 5, 5);
  }
  g::charge(4);
  for (s32 i = kEntriesB - 1; i >= 0; --i) {
    g::wr32(kImage + kImageB + 4 * u32(i), g::rd32(g::rd32(kTableB) + kValueSize * u32(i) + 4));
    gx::pass_end(i > 0, 8, 8);
  }
  g::charge(5);
  for (s32 i = kEntriesA - 1; i >= 0; --i) {
    const u32 value = g::rd32(kTableA) + kValueSize * u32(i);
    g::wr32(kImage + kImageA + 8 * u32(i), g::rd32(value));
    g::wr32(kImage + kImageA + 8 * u32(i) + 4, g::rd32(value + 4));
    gx::pass_end(i > 0, 11, 11);
  }
  if (!gx::call_args(kBlockWrite, 0x8002816Cu, 2, kBlock, kImage)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}
