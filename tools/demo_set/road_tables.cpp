// Roads of the route that the other tables leave untaken: the stage node
// gives the player record a progress byte, which the continue prompt's
// gauge shows; the first later
// node of single play (the node after the stage node) asks for the music
// code that takes the second start form, and gives the record a companion
// object whose script plays a sound number with bit 15 set (stop all
// sounds first) and then takes its announce value from an entry of its
// own. Written after the route, over the node the route tables made; what
// a node's music and companions are comes with a ROM set (chosen).
#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {
constexpr u32 kSelectorEntries = 0x8023FD84u;  // entry 0: +12 the local record's first node
constexpr u32 kNone = 0xFFFFFFFFu;
// Node (parameter block) fields.
constexpr u32 kNodeCompanion = 12, kNodeMusic = 68, kNodeFlags = 70, kNodeNext = 72;
// The flags' high byte: the record's progress byte, unless 0xFF (which
// keeps the record's own). As the end-of-track fade mode, 1 to 100 is no
// fade, as 0xFF is. 47 progress units fill 47 / 5 = 9 of the 20 segments
// of the current part in the continue prompt's gauge.
constexpr u8 kStageProgress = 47;
// The music code started with the second start form (0x6000 + its sound
// number), dropped as wanted once channel 0 falls idle.
constexpr u16 kSecondFormMusic = 0x110;
// The script sound command: halfword +0 the sound number, byte +2 the
// delay (0xFF for none). Sound 0x22 with bit 15: all sounds stop, and the
// request that follows, of a negative code, is ignored.
constexpr u32 kSoundCommand = 0x800C85D0u;
constexpr u16 kStopAllSound = 0x8022;
// The entry-value command: word +4 an 8-byte entry (its halfword +2 the
// value for a player record with bit 1 of +880 clear, +6 for one with it
// set), word +8 an action number or -1; it waits there until bit 6 of the
// object's script flags is set.
constexpr u32 kEntryValue = 0x800BD7B4u;
constexpr u16 kEntryValues[2] = {0x0123, 0x0456};
constexpr u16 kCompanionId = 0x0F80;
}  // namespace

void put_road_tables(guest_image& img) {
  const u32 stage = img.r32(kSelectorEntries + 12);
  img.w8(stage + kNodeFlags, kStageProgress);
  const u32 later = img.r32(stage + kNodeNext);
  if (later == kNone) return;
  img.w16(later + kNodeMusic, kSecondFormMusic);
  if (img.r32(later + kNodeCompanion) == kNone) {
    const u32 entry = img.alloc(8);
    img.w16(entry + 0, 0xAAAA);  // not read
    img.w16(entry + 2, kEntryValues[0]);
    img.w16(entry + 4, 0xBBBB);  // not read
    img.w16(entry + 6, kEntryValues[1]);
    const u32 s = img.alloc(24);
    img.w32(s + 0, command(img, kNoOp, u32(kCompanionId) << 16));
    img.w32(s + 4, command(img, kSoundCommand, u32(kStopAllSound) << 16 | 0xFFu << 8));
    img.w32(s + 8, command(img, kEntryValue));
    img.w32(s + 12, entry);
    img.w32(s + 16, kNone);  // no action
    img.w32(s + 20, kScriptEnd);
    img.w32(later + kNodeCompanion, s);
  }
}

}  // namespace demo
