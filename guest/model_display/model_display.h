// Guest data of the turning model group that the system layer's test pages
// show: its three angles, the models, their common position and the
// routines that project, rotate, queue and send them.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace model_display {

constexpr u32 kAngleX = 0x802CEDF0u;  // s16, 0x10000 = a full turn
constexpr u32 kAngleY = 0x802CEDF2u;  // s16: +256 after every draw
constexpr u32 kAngleZ = 0x802CEDF4u;  // s16
constexpr u32 kModels[7] = {0xA45, 0xA40, 0xA41, 0xA3B, 0xA3C, 0xA3D, 0xA3E};
constexpr u32 kPosX = 0, kPosY = 0x00FFE000u, kPosZ = 0x00FE8000u;
constexpr u32 kRotationOrder = 4;

using prog::kProjection;
using prog::kRotationSelect;
constexpr u32 kDrawModel = 0x80005E54u;  // (model, x, y, z), fifth to seventh: angles
constexpr u32 kQueueSend = 0x800033ACu;  // send the 3D command queue now

}  // namespace model_display
