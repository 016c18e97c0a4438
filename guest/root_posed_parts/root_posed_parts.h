// Guest data of the parts posed from their root record each frame: parts
// that turn in sixths of a turn on the root's step requests, parts that
// morph in from a second model on the root's switch bits, animated parts, a
// part at a fixed offset, and parts posed from the root's mode, progress and
// lean. They share the placement and draw steps of the hinged parts.
#pragma once
#include "guest/hinged_parts/hinged_parts.h"

namespace root_posed_parts {

using namespace hinged_parts;

// ---- part record fields, by kind ----------------------------------------------------------------
// The six-step parts' STEP_* and the morph-in and animated parts' MORPH_*
// views of the layout; STEP_REQUEST in the root's OBJ_STATE_FLAGS.
constexpr s32 kSixth = 10923;  // a sixth of a turn, rounded up

// ---- program data --------------------------------------------------------------------------------
constexpr u32 kStepScale = 0x802C241Cu;      // single: placement scale of the forward six-step part
constexpr u32 kStepBackScale = 0x802C2420u;  // single: placement scale of the backward one
constexpr u32 kFixedScale = 0x802C2424u;     // single: placement scale of the fixed-offset part
constexpr u32 kYawScale = 0x802C2444u;       // single: placement scale of the yawing part
constexpr u32 kLiftTravel = 0x802C2448u;     // single K1: travel along y in mode 1
constexpr u32 kLiftStart = 0x802C244Cu;      // single K2: y at the start of mode 1
constexpr u32 kThrustReach = 0x802C2450u;    // single K3: reach of the thrust
constexpr u32 kThrustY = 0x802C2454u;        // single K4: y added to the thrust
constexpr u32 kThrustZ = 0x802C2458u;        // single K5: z added to the thrust
constexpr u32 kTiltScale = 0x802C245Cu;      // single: placement scale of the tilting part

// ---- routines of this topic -------------------------------------------------------------------
constexpr u32 kRamp = 0x8010BC24u;       // (part, switch bit, length): v0 = -1 waiting, else the level
constexpr u32 kMorphBody = 0x8010BD54u;  // (part, switch bit, length)

// The pose every morph-in and animated part takes: no local offset or
// angles, the parent's position and orientation copied as they are.
void copy_parent_pose(u32 part, const pose& f);

}  // namespace root_posed_parts
