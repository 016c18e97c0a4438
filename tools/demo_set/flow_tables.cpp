// The game flow's routine tables and the data of its demonstration plays:
// the 14-state machine's state routines, the panel strip of the flow steps'
// screens, and the route nodes the timed game states give the two player
// records. Which prompt each state shows comes with a ROM set; this set
// gives states 0-10 the prompt and credit panel screens in address order,
// state 11 the credit line (as the machine's fixed entry for state 11 does)
// and states 12 and 13 the two fraction displays.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kStateTable = 0x8022A880u;
constexpr u32 kStates[14] = {
    0x8001B7B8u, 0x8001BA88u, 0x8001BD58u, 0x8001C028u, 0x8001C350u, 0x8001C67Cu, 0x8001C9A8u,
    0x8001CC78u, 0x8001CF88u, 0x8001D298u, 0x8001D5C8u, 0x8001D958u, 0x8001B4B0u, 0x8001B634u,
};

// The panel strip of the second play's screen (and of the game state
// 0x802CF004's, which the set's flow does not run): entries of {width,
// code}, the width of a panel entry written back by the strip's start. It
// ends before the state table, so it has room for eight entries. The set's
// strip: a gap of 3 columns, the five printers' panels (routine_panels.cpp,
// 2, 2, 3, 2 and 1 columns apart), the start prompt's one-piece panel
// (0x1B, 14 columns), the end. The strip's start draws whole the panels
// that end left of the columns its position shows (18 of them from the
// second play's -736): the printers; the step draws column by column, and
// only one-piece panels, so the prompt scrolls in and the printers' cells
// stay as the start left them until they scroll out.
constexpr u32 kStripList = 0x8022A860u;
constexpr struct {
  s16 width;
  s16 code;
} kStrip[] = {{3, -3},
              {0, s16(kStripLargeDigitsPanel)},
              {0, s16(kStripMediumDigitsPanel)},
              {0, s16(kStripTimePanel)},
              {0, s16(kStripNamePanel)},
              {0, s16(kStripMarksPanel)},
              {0, 0x1B},
              {0, -8}};

// The records' route nodes of the timed game states: the first play's
// (0x802CF000) own and other record, 92 bytes apart, and the second
// play's pair table (0x802CEFF8), three entries of two node addresses, one
// entry a start by the game cycle count. The plays run on the linked
// route's way, which never ends: each node here is a copy of the linked
// route's first or second node (id, tracks, scenes), placed at its own
// address, so that which node a record took shows in its node word, and
// the two nodes of a play lead to each other as the linked ones do. The
// plays create no objects (no key): the stage's objects are the game's.
constexpr u32 kFirstPlayNodes[2] = {0x8014B638u, 0x8014B694u};
constexpr u32 kSecondPlayPairs = 0x8022A8D0u;
constexpr u32 kNodeBytes = 92;  // the nodes' spacing in the program data
constexpr u32 kSelectorEntries = 0x8023FD84u;
// The selector's last entry: the linked way's first node (the entry before
// it, the first character's linked node, ends the route).
constexpr u32 kLinkedFirstNode = 24, kNodeKey = 20, kNodeNext = 72;

void copy_node(guest_image& img, u32 from, u32 to, u32 next) {
  for (u32 k = 0; k < kNodeBytes; k += 4) img.w32(to + k, img.r32(from + k));
  img.w32(to + kNodeKey, 0xFFFFFFFFu);
  img.w32(to + kNodeNext, next);
}
}  // namespace

void put_flow_tables(guest_image& img) {
  for (u32 s = 0; s < 14; ++s) img.w32(kStateTable + 4 * s, kStates[s]);
  u32 at = kStripList;
  for (const auto& e : kStrip) {
    img.w16(at, u16(e.width));
    img.w16(at + 2, u16(e.code));
    at += 4;
  }
}

void put_demo_play_nodes(guest_image& img) {
  const u32 first = img.r32(kSelectorEntries + kLinkedFirstNode);
  const u32 second = img.r32(first + kNodeNext);
  copy_node(img, first, kFirstPlayNodes[0], kFirstPlayNodes[1]);
  copy_node(img, second, kFirstPlayNodes[1], kFirstPlayNodes[0]);
  // Entry k: {word 0, word 1}, word 0 the first node's copy, word 1 the
  // second's; six copies, every word its own.
  for (u32 k = 0; k < 3; ++k) {
    const u32 a = img.alloc(kNodeBytes), b = img.alloc(kNodeBytes);
    copy_node(img, first, a, b);
    copy_node(img, second, b, a);
    img.w32(kSecondPlayPairs + 8 * k, a);
    img.w32(kSecondPlayPairs + 8 * k + 4, b);
  }
}

}  // namespace demo
