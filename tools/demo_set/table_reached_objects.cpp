// Objects of the draws' road whose routines the program reaches only
// through a table of its data: the object timer step through an entry of
// the shared routine table, and the found-record point draw, and through
// it the scaled draw, through a part entry of a type's layout. The
// values (the routine code, types, models, places, the draw's divisor)
// are this set's own choices (they come with a ROM set).
//
// The timer objects: objects of the default handler (never activated,
// their ids the first halfword) brought in by the create-list command,
// which leaves them local (flag bits 0x30 = 0x10, bit 23 clear): they fail
// the sending test, so the shared routine command runs the routine of its
// code with a0 still the script block, and queues no message. Each sets
// its action frame (+262) and then runs the shared routine of code
// kTimerCode, the object timer step, kTimerCalls times, one command after
// the other in one frame.
//
// The found-point object: a multi-part type of a posed head and two parts
// on the head's root. Part 1's handler is the found-record point draw; its
// part entry's value word (the part's +84) names an id block that asks for
// part number 2, the second part, which sits on the root and so has the
// head's world position. The search from part 1 walks the parts that
// follow the head and finds it. Its world x lies 700 past the draw's mark
// 147,536, so the draw's factor (the squash of the drawn matrix's third
// row) falls to 0x4000 - 8 x 700 and maps through the constants at
// kPointMap to the points' x. The points are equal, but their x and y
// (the id block's y) lie beyond 715,827,882 in size, where three times
// the value wraps in 32 bits: the centroid is not the point, and the
// offset, longer than the threshold at kStretchConstants, stretches the
// draw's fixed rotation. The scaled draw divides the draw word 0x3CE0 by
// the single at kDrawDivisor, placed here.
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kRoutineTable = 0x80150F00u;    // code addresses by routine code
constexpr u32 kSharedRoutine = 0x800BD65Cu;   // runs the shared routine of the code in its upper half
constexpr u32 kActionAndFrame = 0x800C82C0u;  // action halfword := word 1's upper half, frame := its lower
constexpr u32 kPosedHead = 0x8003A9F8u;       // poses the head from its relative position and angles

// The timer objects.
constexpr u32 kTimerStep = 0x800B2AC4u;
constexpr u32 kTimerCode = 0x70;  // a code the program's own commands never pass
constexpr u32 kTimerCalls = 3;
struct timer_object {
  u16 id;
  u16 frame;  // the action frame set before the calls
};
constexpr timer_object kTimerObjects[] = {{624, 10}, {625, 2}};

// The found-point object.
constexpr u32 kFoundPointDraw = 0x800F4458u;
constexpr u32 kFoundPointType = 552;
constexpr u16 kHeadModel = 0x40;                 // below 128: not drawn
constexpr u16 kDrawnModel = 0x1AA;               // the part's model, drawn from 128 up
constexpr u16 kFoundPart = 2;                    // the part number the id block asks for
constexpr s32 kPointY = -1000000000;             // the id block's y of the points: three times it wraps
constexpr s32 kPlace[3] = {148236, -600, 5000};  // x: 700 past the draw's mark
// The map from the factor to the points' x (x = factor x m / n + a), then
// the stretch's threshold T, scale U, normalising numerator V and diagonal
// addend W.
constexpr u32 kPointMap = 0x802C1D40u;
constexpr float kMap[3] = {48000.0f, 7.0f, 900000000.0f};
constexpr u32 kStretchConstants = 0x802C1D4Cu;
constexpr float kStretch[4] = {39000.0f, 21000.0f, 0.75f, 15000.0f};
constexpr u32 kDrawDivisor = 0x802C1D00u;
constexpr float kDivisor = 31168.0f;  // twice the draw word 0x3CE0: the point is pulled halfway to the view

u32 put_timer_object(guest_image& img, const timer_object& t) {
  const u32 s = img.alloc(4 * (2 + kTimerCalls + 1));
  img.w32(s + 0, command(img, kActionAndFrame, u32(t.id) << 16));  // the id
  img.w32(s + 4, t.frame);                                         // action 0, the frame
  for (u32 i = 0; i < kTimerCalls; ++i) img.w32(s + 8 + 4 * i, command(img, kSharedRoutine, kTimerCode << 16));
  img.w32(s + 8 + 4 * kTimerCalls, wait_here());
  return s;
}

u32 put_found_point_object(guest_image& img) {
  img.wf(kDrawDivisor, kDivisor);
  for (u32 k = 0; k < 3; ++k) img.wf(kPointMap + 4 * k, kMap[k]);
  for (u32 k = 0; k < 4; ++k) img.wf(kStretchConstants + 4 * k, kStretch[k]);
  const u32 ids = img.alloc(8);
  img.w32(ids + 0, u32(kPointY));
  img.w16(ids + 4, kFoundPart);
  const u32 head = part_entry(img, kPosedHead, kHeadModel);
  const u32 draw = part_entry(img, kFoundPointDraw, kDrawnModel);
  img.w32(draw + 12, ids);  // the part's +84
  const u32 found = part_entry(img, kRootFramePart, kHeadModel);
  // The layout: the head, then parts 1 and 2, both on the head.
  const u32 items = img.alloc(36);
  img.w32(items + 0, head);
  img.w16(items + 4, 3);  // records, the head's included
  for (u16 k = 1; k <= 2; ++k) {
    img.w32(items + 12 * k, k == 1 ? draw : found);
    img.w16(items + 12 * k + 4, 0);  // the parent: the head
    img.w16(items + 12 * k + 6, k);  // part number
    img.w16(items + 12 * k + 8, k);
  }
  put_type_layout(img, kFoundPointType, items);
  const u32 s = img.alloc(4 * 7);
  img.w32(s + 0, command(img, kActivate, kFoundPointType << 16));
  img.w32(s + 4, kScriptEnd);  // no action once activated
  img.w32(s + 8, command(img, kSetPosition));
  for (u32 k = 0; k < 3; ++k) img.w32(s + 12 + 4 * k, u32(kPlace[k]));
  img.w32(s + 24, wait_here());
  return s;
}

}  // namespace

void put_table_reached_objects(guest_image& img, std::vector<u32>& keys) {
  img.w32(kRoutineTable + 4 * kTimerCode, kTimerStep);
  for (const timer_object& t : kTimerObjects) keys.push_back(put_timer_object(img, t));
  keys.push_back(put_found_point_object(img));
}

}  // namespace demo
