// The stage's third road (a game started after still more coins than the
// second road's): objects whose handlers wait on state that no object of
// the other roads gives them. Only this road's list names their types and
// scripts, so the attract cycle and the other roads see none of it.
//
// The switched part: a two-record type whose part waits in the second
// switched pair's set-up routine; the object's script arms that pair's
// field of the part state word once the part is in the pool, and the part
// switches to the pair's per-frame routine and stays driven.
// Which types these are and their models are this set's own choices (they
// come with a ROM set); the layout and part-entry formats are the program's.
#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kPartLayouts = 0x80230360u;  // word per multi-part type 1..584
constexpr u32 kActivate = 0x800BA330u;     // activate now as the type in the upper half
constexpr u32 kWaitFrames = 0x800BA850u;   // waits the frames in its upper half
constexpr u32 kCallShort = 0x800B7810u;    // routine call, a0 only
constexpr u32 kReleasingHead = 0x800FE1C0u;
constexpr u32 kSwitchedSetupB = 0x800D8EE4u;
constexpr u32 kArmFieldB = 0x800D9DE4u;
constexpr u32 kSwitchedType = 520;
constexpr u16 kSwitchedModel = 0x42;
constexpr u32 kArmDelay = 20;  // frames from the activation to the arming

// A part entry: the models and the handler.
u32 part_entry(guest_image& img, u32 handler, u16 model) {
  const u32 e = img.alloc(24);
  img.w16(e + 0, model);
  img.w16(e + 2, 0xFFFF);  // no second model
  img.w32(e + 4, handler);
  return e;
}

u32 put_switched_part(guest_image& img) {
  const u32 items = img.alloc(24);
  img.w32(items + 0, part_entry(img, kReleasingHead, kSwitchedModel));
  img.w16(items + 4, 2);  // records, the head's included
  img.w32(items + 12, part_entry(img, kSwitchedSetupB, kSwitchedModel));
  img.w16(items + 16, 0);  // the parent: the head
  img.w16(items + 18, 1);  // part number
  img.w16(items + 20, 1);
  img.w32(kPartLayouts + 4 * kSwitchedType, items);
  // Activate (the type is also the id), wait for the part to sit in its
  // set-up routine, arm field B, and wait there.
  const u32 s = img.alloc(24);
  img.w32(s + 0, command(img, kActivate, kSwitchedType << 16));
  img.w32(s + 4, kScriptEnd);  // no action once activated
  img.w32(s + 8, command(img, kWaitFrames, kArmDelay << 16));
  img.w32(s + 12, command(img, kCallShort));
  img.w32(s + 16, kArmFieldB);
  img.w32(s + 20, wait_here());
  return s;
}

}  // namespace

u32 put_third_road(guest_image& img) { return key_list(img, {put_switched_part(img)}); }

}  // namespace demo
