// The draws' road's target that shows its points: a multi-part type of a
// head (posed from its relative position) and one part on the head's root,
// placed ahead of the firing spot. As at the stage's targets, the part is
// tested against the shot as a sphere around its position and a hit is
// answered through the response table's entry 0, the head being the
// anchor, whose script flags then carry the point enable bit. Its script
// sets the point value kPoints and, every frame, runs the point award and
// the point display command for the object itself (part 0): in the frame
// after a hit the award scores the value and the display creates an amount
// popup of it where the object lies in this cabinet's view. The object
// projection's constants for that point and the positive popup's constants
// (its x spring, its matrix scale and height scales) are placed here. The
// values are this set's own choices (they come with a ROM set).
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kPopupTargetType = 557;
constexpr u16 kPopupTargetModel = 0x41;
constexpr u32 kPosedHead = 0x8003A9F8u;  // poses the head from its relative position and angles
constexpr u32 kSphereTest = 0x80080F08u;
constexpr s16 kRadius = 0x7000;
constexpr u16 kHitCode = 0x0001;  // class 0: the first hit-effect wrapper
constexpr u32 kSetPoints = 0x800BE158u;
constexpr u32 kAwardPoints = 0x800BDA5Cu;
constexpr u32 kShowPoints = 0x800BDFB0u;  // part number in byte 1
constexpr s16 kPoints = 2000;
// About 3,000 units ahead of the firing spot's eye, left of and above the
// picture's centre, a little farther left than a popup's x target follows.
constexpr s32 kPlace[3] = {-286, 41, 2549};

// The object projection's singles for an object's own point (part 0), as
// the camera projection's: the Q14 matrix scale (negative: view space looks
// along negative z), the projection factor and the limit.
constexpr u32 kProjection = 0x802BFAFCu;
constexpr float kProjectionValues[] = {-1.0f / 16384.0f, 773.0f, 320.0f};

// The positive popup's singles.
constexpr u32 kPopupConstants = 0x802C21C8u;
constexpr float kPopupValues[] = {
    4.0f,             // 0x802C21C8: divisor of the distance to the x target
    2.0f,             // 0x802C21CC: divisor of the velocity
    1.0f / 16384.0f,  // 0x802C21D0: a Q14 element to a factor
    1.0f,             // 0x802C21D4: the steady height scale
    4.0f,             // 0x802C21D8: divisor of the growth
    10.0f,            // 0x802C21DC: divisor of the dip
    1.0f,             // 0x802C21E0: the dip's base
};

}  // namespace

u32 put_point_popup_target(guest_image& img) {
  for (u32 i = 0; i < 3; ++i) img.wf(kProjection + 4 * i, kProjectionValues[i]);
  for (u32 i = 0; i < sizeof kPopupValues / sizeof kPopupValues[0]; ++i)
    img.wf(kPopupConstants + 4 * i, kPopupValues[i]);
  const u32 sphere = img.alloc(4);
  img.w16(sphere + 0, u16(kRadius));
  img.w16(sphere + 2, kHitCode);
  const u32 head = part_entry(img, kPosedHead, kPopupTargetModel);
  const u32 part = part_entry(img, kRootFramePart, kPopupTargetModel, kSphereTest);
  img.w32(part + 12, sphere);  // the hit test's data
  two_record_layout(img, kPopupTargetType, img.alloc(24), head, part);
  // Activate, the point value, then award and show every frame, for good.
  const u32 s = img.alloc(4 * 11);
  img.w32(s + 0, command(img, kActivate, kPopupTargetType << 16));  // the id: the type
  img.w32(s + 4, kScriptEnd);                                       // no action once activated
  img.w32(s + 8, command(img, kSetPosition));
  for (u32 k = 0; k < 3; ++k) img.w32(s + 12 + 4 * k, u32(kPlace[k]));
  img.w32(s + 24, command(img, kSetPoints, u32(u16(kPoints)) << 16));
  img.w32(s + 28, command(img, kAwardPoints));
  img.w32(s + 32, command(img, kShowPoints));  // part 0: the object itself
  img.w32(s + 36, command(img, kWaitFrames, 1u << 16));
  img.w32(s + 40, (u32(u16(-4)) << 16) | (0u << 8) | 0x02u);  // back to the award
  return s;
}

}  // namespace demo
