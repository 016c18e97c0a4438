// Guest data of the view-facing part: a part that takes over the pose of the
// record it hangs from and draws its model with an angle toward the viewer.
#pragma once
#include "guest/gx.h"
#include "guest/multipart_models/multipart_models.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace view_facing_parts {

using g::fs;
using namespace multipart_models;  // the part and object fields

using object_record::VIEW_FACING_COUNTER;  // u16: unpaused calls, up to 16
constexpr u32 kViewFacingPart = 0x800FA870u;
constexpr u32 kAngleScale = 0x802C1E9Cu;    // single: K1
constexpr u32 kAngleDivisor = 0x802C1EA0u;  // single: K2
using prog::kPlaneAngle;
constexpr u32 kParamPacket = 0x80004C90u;  // model packet with two parameters: a3 and sp + 16
using prog::kCameraOrigin;                 // the view origin

}  // namespace view_facing_parts
