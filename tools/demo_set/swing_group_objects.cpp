// The swing groups' objects of the stage's second road: one object for each
// of the program's eight swing groups, of a one-record type whose handler is
// the group's head routine (the swing command step and the carried,
// swinging model draw), turned to the group's rest angle before its head
// first runs; and one object that calls the groups' request routines
// through the routine-call command, all in one frame once the heads have
// set up: the request-set, request-clear and pulse routines of every group,
// and after them the request-set routine again for the first four groups.
// So the first four swing out and stay out while their request stands, and
// the last four swing out once on the pulse and back to rest when its hold
// count runs out. The types, models and the order of the calls are this
// set's own choices (they come with a ROM set).
#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {
constexpr u16 kSwingModel = 0x48;
constexpr u32 kFirstSwingType = 501;  // types 501-508
constexpr u16 kCallerId = 0x0E01;
// The frames the caller waits after coming in, so that every head has set
// itself up (its first call) before the requests.
constexpr u32 kCallerWait = 10;

// The groups' routines: head, request-set, request-clear, pulse; and each
// group's rest angle.
struct swing_group {
  u32 head, set, clear, pulse;
  u16 rest;
};
constexpr swing_group kGroups[] = {
    {0x801091D8u, 0x80109268u, 0x80109284u, 0x801092A4u, 0x4000},
    {0x801092DCu, 0x8010936Cu, 0x80109388u, 0x801093A8u, 0xC000},
    {0x801093E0u, 0x80109470u, 0x8010948Cu, 0x801094ACu, 0xC000},
    {0x801094E4u, 0x80109570u, 0x8010958Cu, 0x801095ACu, 0xC000},
    {0x801095E4u, 0x80109674u, 0x80109690u, 0x801096B0u, 0xE000},
    {0x801096E8u, 0x80109778u, 0x80109794u, 0x801097B4u, 0xE000},
    {0x801097ECu, 0x8010987Cu, 0x80109898u, 0x801098B8u, 0x6000},
    {0x801098F0u, 0x80109980u, 0x8010999Cu, 0x801099BCu, 0x6000},
};
constexpr u32 kHeldGroups = 4;  // the groups whose request stands at the end

}  // namespace

std::vector<u32> put_swing_group_objects(guest_image& img) {
  std::vector<u32> keys;
  for (u32 k = 0; k < sizeof kGroups / sizeof kGroups[0]; ++k) {
    const u32 type = kFirstSwingType + k;
    one_record_type(img, type, u16(kSwingModel + k), kGroups[k].head);
    const u32 s = img.alloc(20);
    img.w32(s + 0, command(img, kActivate, type << 16));  // the id: the type
    img.w32(s + 4, kScriptEnd);                           // no action once activated
    img.w32(s + 8, command(img, kSetAngles));             // x 0, y the rest angle, z 0
    img.w32(s + 12, u32(kGroups[k].rest) << 16);
    img.w32(s + 16, wait_here());
    keys.push_back(s);
  }

  // The caller: its id, a wait, then the calls.
  std::vector<u32> calls;
  for (const swing_group& g : kGroups) {
    calls.push_back(g.set);
    calls.push_back(g.clear);
    calls.push_back(g.pulse);
  }
  for (u32 k = 0; k < kHeldGroups; ++k) calls.push_back(kGroups[k].set);
  const u32 s = img.alloc(4 * (2 + 2 * u32(calls.size()) + 1));
  img.w32(s + 0, command(img, kNoOp, u32(kCallerId) << 16));
  img.w32(s + 4, command(img, kWaitFrames, kCallerWait << 16));
  u32 at = s + 8;
  for (u32 r : calls) {
    img.w32(at, command(img, kCallShort));
    img.w32(at + 4, r);
    at += 8;
  }
  img.w32(at, wait_here());
  keys.push_back(s);
  return keys;
}

}  // namespace demo
