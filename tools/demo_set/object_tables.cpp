// The stage's objects: the script-command table, the condition arms of the
// script machine, the common frame script, the part layouts of the
// multi-part types and the object scripts a route node names.
//
// The route node's key is a stage script that brings in every object of a
// list. Each listed object's script activates it as one multi-part type
// (its parameter), which turns its record into the head of that type's
// object: the head takes the handler of the type's layout entry, so each
// type runs one object handler of the program. Which command code selects
// which handler, the condition arms' order, the types' handlers, models and
// the scripts are this set's own choices (they come with a ROM set).
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {

constexpr u32 kCommandTable = 0x8023F6F0u;  // 256 handler addresses by command code
constexpr u32 kConditionArms = 0x80135B40u; // 16 arm entries by condition code
constexpr u32 kFrameScript = 0x8023FC40u;   // run before every object's own script
constexpr u32 kPartLayouts = 0x80230360u;   // word per multi-part type 1..584
constexpr u32 kTypeCount = 584;
constexpr u32 kDefaultHandler = 0x80030DA0u;  // runs the object's script each frame

// Command codes of this set (chosen).
enum : u32 {
  C_NOP = 0x01,        // no operation
  C_BRANCH = 0x02,     // conditional branch
  C_ACTIVATE = 0x03,   // activate now with parameter A (the multi-part type)
  C_CREATE_LIST = 0x04, // create every entry of a list
  C_RESUME = 0x05,      // the common frame script's end: the object's own script resumes
};
constexpr u32 kCommands[][2] = {
    {C_NOP, 0x800B751Cu},
    {C_BRANCH, 0x800B79E4u},
    {C_ACTIVATE, 0x800BA330u},
    {C_CREATE_LIST, 0x800B9C4Cu},
    {C_RESUME, 0x800B7710u},
};

// Condition arms in code order (chosen): T, F, HI, LS, CC, CS, NE, EQ, VC,
// VS, PL, MI, GE, LT, GT, LE.
constexpr u32 kArms[16] = {0x800B7334u, 0x800B732Cu, 0x800B731Cu, 0x800B7314u, 0x800B730Cu, 0x800B7304u,
                           0x800B72FCu, 0x800B72F4u, 0x800B72ECu, 0x800B72E4u, 0x800B72DCu, 0x800B72D4u,
                           0x800B72BCu, 0x800B729Cu, 0x800B726Cu, 0x800B7258u};
constexpr u32 kAlways = 0;

// Object handlers the stage's types run, one type each (a head without
// parts); the first types of the table.
constexpr u32 kTypeHandlers[] = {
    kDefaultHandler,
};

// "Branch always" to the command itself: the script waits there.
u32 wait_here() { return (0xFFFFu << 16) | (kAlways << 8) | C_BRANCH; }

// A one-record layout: item 0 names an entry with the handler and a model.
u32 layout(guest_image& img, u32 handler, u16 model) {
  const u32 entry = img.alloc(24);
  img.w16(entry + 0, model);
  img.w16(entry + 2, 0xFFFF);  // no second model
  img.w32(entry + 4, handler);
  img.w32(entry + 8, 0);  // no contact routine
  img.w32(entry + 12, 0);
  img.w32(entry + 16, 0);
  img.w32(entry + 20, 0);
  const u32 items = img.alloc(12);
  img.w32(items + 0, entry);
  img.w16(items + 4, 1);  // one record
  img.w16(items + 6, 0);  // part number
  img.w16(items + 8, 0);
  return items;
}

}  // namespace

u32 put_object_tables(guest_image& img) {
  for (const auto& c : kCommands) img.w32(kCommandTable + 4 * c[0], c[1]);
  for (u32 i = 0; i < 16; ++i) img.w32(kConditionArms + 4 * i, kArms[i]);
  img.w32(kFrameScript, C_RESUME);

  // Every type has a layout; those past the handler list keep running
  // their scripts under the default handler.
  const u32 plain = layout(img, kDefaultHandler, 0x10);
  for (u32 t = 1; t <= kTypeCount; ++t) img.w32(kPartLayouts + 4 * t, plain);
  const u32 n = sizeof kTypeHandlers / sizeof kTypeHandlers[0];
  for (u32 i = 0; i < n; ++i) img.w32(kPartLayouts + 4 * (i + 1), layout(img, kTypeHandlers[i], u16(i & 15)));

  // One object per type: its script activates it as that type (the type is
  // also the object's id, the command word's upper half), then waits.
  const u32 list = img.alloc(4 * (n + 1));
  for (u32 i = 0; i < n; ++i) {
    const u32 s = img.alloc(12);
    img.w32(s + 0, ((i + 1) << 16) | C_ACTIVATE);
    img.w32(s + 4, 0xFFFFFFFFu);  // no action once activated
    img.w32(s + 8, wait_here());
    img.w32(list + 4 * i, s);
  }
  img.w32(list + 4 * n, 0xFFFFFFFFu);

  // The stage script: id 0x0FFF, brings in the list, then waits.
  const u32 stage = img.alloc(12);
  img.w32(stage + 0, (0x0FFFu << 16) | C_CREATE_LIST);
  img.w32(stage + 4, list);
  img.w32(stage + 8, wait_here());
  return stage;
}

}  // namespace demo
